// Proxy scripts in a capped Duktape heap.
#include "network/proxy_script.h"

#include "network/host_resolve.h"
#include "platform/windows/system_interface.h"

#include <duktape.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct ProxyScript {
    duk_context* context = nullptr;
    size_t allocated = 0;
    // The end of the running call's time; 0 while nothing runs.
    double deadline = 0;
};

ProxyScript* s_script = nullptr;

// Every block carries its size ahead of it, so that the heap's total is known.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(void* data, duk_size_t size) {
    auto* script = static_cast<ProxyScript*>(data);
    if (size == 0) return nullptr;
    if (size > kXoProxyScriptHeapLimit || script->allocated + size > kXoProxyScriptHeapLimit) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    script->allocated += size;
    return block + kHeader;
}

void Free(void* data, void* pointer) {
    if (pointer == nullptr) return;
    auto* script = static_cast<ProxyScript*>(data);
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    script->allocated -= size;
    std::free(block);
}

void* Reallocate(void* data, void* pointer, duk_size_t size) {
    if (pointer == nullptr) return Allocate(data, size);
    if (size == 0) {
        Free(data, pointer);
        return nullptr;
    }
    auto* script = static_cast<ProxyScript*>(data);
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    size_t old_size = 0;
    std::memcpy(&old_size, block, sizeof old_size);
    if (size > kXoProxyScriptHeapLimit || script->allocated - old_size + size > kXoProxyScriptHeapLimit)
        return nullptr;
    auto* moved = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, &size, sizeof size);
    script->allocated = script->allocated - old_size + size;
    return moved + kHeader;
}

// Only reached for an error outside every protected call, which the calls below never leave.
[[noreturn]] void Fatal(void*, const char*) {
    std::abort();
}

// __dnsResolve(host): the first IPv4 address, or undefined.
duk_ret_t DnsResolve(duk_context* context) {
    if (duk_get_top(context) != 1 || !duk_is_string(context, 0)) return 0;
    std::string host = duk_get_string(context, 0);
    std::vector<in_addr> addresses;
    if (!XoResolveHostNameSync(XoSocketNameHost(host), addresses, kXoProxyScriptLookupSeconds)) return 0;
    duk_push_string(context, XoAddressToString(addresses.front()).c_str());
    return 1;
}

// __myIpAddress(): the address of the first interface that is up and not the loopback one.
duk_ret_t MyIpAddress(duk_context* context) {
    if (duk_get_top(context) != 0) return 0;
    ifaddrs* interfaces = nullptr;
    std::string address;
    if (getifaddrs(&interfaces) == 0) {
        for (ifaddrs* entry = interfaces; entry != nullptr && address.empty(); entry = entry->ifa_next)
            if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET &&
                (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0)
                address = XoAddressToString(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr);
        freeifaddrs(interfaces);
    }
    duk_push_string(context, address.c_str());
    return 1;
}

void Arm(ProxyScript* script) {
    script->deadline = XoSystemGetCurrentTime() + kXoProxyScriptSeconds;
}

} // namespace

extern "C" int XoProxyScriptTimedOut(void* data) {
    auto* script = static_cast<ProxyScript*>(data);
    return script != nullptr && script->deadline > 0 && XoSystemGetCurrentTime() > script->deadline ? 1 : 0;
}

void XoProxyScriptRelease() {
    if (s_script == nullptr) return;
    if (s_script->context != nullptr) duk_destroy_heap(s_script->context);
    delete s_script;
    s_script = nullptr;
}

bool XoProxyScriptLoad(const std::string& text) {
    XoProxyScriptRelease();
    if (text.empty()) return true;
    auto* script = new (std::nothrow) ProxyScript();
    if (script == nullptr) return false;
    script->context = duk_create_heap(Allocate, Reallocate, Free, script, Fatal);
    if (script->context == nullptr) {
        delete script;
        return false;
    }
    duk_context* context = script->context;
    duk_push_global_object(context);
    duk_push_c_function(context, DnsResolve, DUK_VARARGS);
    bool defined = duk_put_prop_string(context, -2, "__dnsResolve") == 1;
    duk_push_c_function(context, MyIpAddress, DUK_VARARGS);
    defined = duk_put_prop_string(context, -2, "__myIpAddress") == 1 && defined;
    duk_pop(context);
    Arm(script);
    bool ran = defined && duk_peval_lstring(context, text.data(), text.size()) == 0;
    script->deadline = 0;
    duk_pop(context);
    if (!ran) {
        duk_destroy_heap(context);
        delete script;
        return false;
    }
    s_script = script;
    return true;
}

std::string XoProxyScriptFind(const std::string& url, const std::string& host) {
    if (s_script == nullptr) return {};
    duk_context* context = s_script->context;
    std::string answer;
    if (duk_get_global_string(context, "__FindProxyForURL") && duk_is_function(context, -1)) {
        duk_push_lstring(context, url.data(), url.size());
        duk_push_lstring(context, host.data(), host.size());
        Arm(s_script);
        if (duk_pcall(context, 2) == DUK_EXEC_SUCCESS && duk_is_string(context, -1))
            answer = duk_get_string(context, -1);
        s_script->deadline = 0;
    }
    duk_pop(context);
    return answer;
}

// Proxy scripts in a capped JavaScript environment of their own.
#include "network/proxy_script.h"

#include "network/host_resolve.h"
#include "platform/windows/script_environment.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <string>
#include <vector>

namespace {

// Keeps at most one proxy script environment in s_script and answers proxy questions from it.
// XoProxyScriptLoad releases the old environment, builds a new one with its two natives and
// publishes it only after the text has run. XoProxyScriptFind calls into that environment, and the
// natives run while a script is executing.
XoScriptEnvironment* s_script = nullptr;

// __dnsResolve(host): the first IPv4 address, or undefined.
bool DnsResolve(void*, const std::vector<std::string>& arguments, std::string& r_result) {
    if (arguments.size() != 1) return false;
    std::vector<in_addr> addresses;
    // The script waits here while the lookup runs, for at most the lookup cap passed in. On
    // failure r_result is left untouched.
    if (!XoResolveHostNameSync(XoSocketNameHost(arguments[0]), addresses, kXoProxyScriptLookupSeconds))
        return false;
    r_result = XoAddressToString(addresses.front());
    return true;
}

// __myIpAddress(): the address of the first interface that is up and not the loopback one.
bool MyIpAddress(void*, const std::vector<std::string>& arguments, std::string& r_result) {
    if (!arguments.empty()) return false;
    ifaddrs* interfaces = nullptr;
    r_result.clear();
    if (getifaddrs(&interfaces) == 0) {
        // The loop stops at the first match because r_result is then no longer empty. Entries may
        // carry no address, so the null test must precede the family test.
        for (ifaddrs* entry = interfaces; entry != nullptr && r_result.empty(); entry = entry->ifa_next)
            if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET &&
                (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0)
                r_result = XoAddressToString(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr);
        freeifaddrs(interfaces);
    }
    return true;
}

} // namespace

void XoProxyScriptRelease() {
    if (s_script == nullptr) return;
    s_script->release();
    s_script = nullptr;
}

bool XoProxyScriptLoad(const std::string& text) {
    XoProxyScriptRelease();
    if (text.empty()) return true;
    // Kept in a local until the natives and the text have succeeded; a failure releases it and
    // leaves s_script null, with the previous script already gone.
    XoScriptEnvironment* script =
        XoScriptEnvironmentCreate("javascript", {kXoProxyScriptSeconds, kXoProxyScriptHeapLimit});
    if (script == nullptr) return false;
    std::string ignored;
    if (!script->defineFunction("__dnsResolve", DnsResolve, nullptr) ||
        !script->defineFunction("__myIpAddress", MyIpAddress, nullptr) || !script->evaluate(text, ignored)) {
        script->release();
        return false;
    }
    s_script = script;
    return true;
}

std::string XoProxyScriptFind(const std::string& url, const std::string& host) {
    std::string answer;
    if (s_script == nullptr || !s_script->call("__FindProxyForURL", {url, host}, answer)) return {};
    return answer;
}

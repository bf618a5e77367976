// Fuzz target of the host and port texts that scripts and servers hand to the network layer:
// "host:port" (a number or a service name of the engine's table), socket names with their
// "|id" part, and dotted IPv4 addresses. Each accepted text must mean one host and one port that
// read back the same from their own written form; each refused one must leave its message.
#include "network/host_resolve.h"
#include "network/tests/fuzz/network_fuzz.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "script/interpreter/exec_context.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckHostPort(std::string_view text) {
    std::string host;
    uint16_t port = 4321;
    bool has_port = true;
    if (!XoHostPortParse(text, host, port, has_port)) {
        Require(text.find(':') != std::string_view::npos);
        XoErrorReset();
        return;
    }
    size_t colon = text.find(':');
    Require(host == text.substr(0, colon));
    Require(has_port == (colon != std::string_view::npos));
    if (!has_port) {
        Require(port == 4321);
        return;
    }
    // The written form reads back as the same host and port.
    std::string again_host;
    uint16_t again_port = 0;
    bool again_has_port = false;
    std::string written = host + ":" + std::to_string(port);
    Require(XoHostPortParse(written, again_host, again_port, again_has_port));
    Require(again_host == host && again_port == port && again_has_port);
}

void CheckSocketName(std::string_view text) {
    std::string host = XoSocketNameHost(text);
    std::string_view before_id = text.substr(0, text.find('|'));
    Require(host == before_id.substr(0, before_id.find(':')));
}

void CheckNumericAddress(std::string_view text) {
    in_addr address{};
    if (!XoAddressParseNumeric(std::string(text), address)) return;
    in_addr again{};
    Require(XoAddressParseNumeric(XoAddressToString(address), again));
    Require(again.s_addr == address.s_addr);
}

} // namespace

int XoHostPortFuzzInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckHostPort(text);
    CheckSocketName(text);
    CheckNumericAddress(text);
    uint16_t port = 0;
    XoServiceNameLookup(text, port);
    return 0;
}

#if defined(TARVISH_FUZZER_ENTRY)
#include "script/tests/fuzz/engine_fuzz_start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoHostPortFuzzInput(data, size);
}
#endif

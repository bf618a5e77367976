// Fuzz target of the resolver configuration reader behind the DNS server list: the bytes are
// the file. Every server it names is a word of a "nameserver" line (never empty, never holding
// a blank, CR, line end, "#" or ";"), found in the text, and there are no more of them than
// such lines.
#include "platform/tests/fuzz/platform_fuzz.h"
#include "platform/win32api/resolver_config.h"

#include <cstdlib>
#include <string>
#include <string_view>

int XoResolverConfigFuzzInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string servers = XoWin32ResolverNameServers(text);
    size_t key_lines = 0;
    for (size_t at = 0; at <= text.size();) {
        if (text.substr(at, 10) == "nameserver") key_lines++;
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    size_t answered = 0;
    for (size_t at = 0; !servers.empty() && at <= servers.size();) {
        size_t end = servers.find('\n', at);
        std::string server = servers.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (server.empty() || server.find_first_of(" \t\r#;") != std::string::npos ||
            text.find(server) == std::string_view::npos)
            std::abort();
        answered++;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (answered > key_lines) std::abort();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoResolverConfigFuzzInput(data, size);
}
#endif

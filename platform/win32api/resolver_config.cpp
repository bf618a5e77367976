// The "nameserver" lines of a resolver configuration.
#include "platform/win32api/resolver_config.h"

// Walks the text line by line and joins the words it finds with newlines, in text order and with
// repeats kept. Text with no usable line gives an empty string.
std::string XoWin32ResolverNameServers(std::string_view text) {
    static constexpr std::string_view kKey = "nameserver";
    std::string servers;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, kKey.size()) != kKey) continue;
        size_t first = line.find_first_not_of(" \t", kKey.size());
        // A longer word such as "nameservers" has no blank at index 10, so the search stops right
        // there and the line is skipped.
        if (first == kKey.size() || first == std::string_view::npos) continue;
        size_t last = line.find_first_of(" \t\r#;", first);
        if (last == first) continue;
        if (!servers.empty()) servers += '\n';
        servers += line.substr(first, last == std::string_view::npos ? std::string_view::npos : last - first);
    }
    return servers;
}

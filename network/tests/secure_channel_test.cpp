// The host-name match of certificate names.
#include "network/secure_channel.h"

#include <gtest/gtest.h>

namespace {

TEST(SecureChannel, HostNameMatch) {
    struct Case {
        const char* pattern;
        const char* host;
        bool matches;
    };
    const Case cases[] = {
        {"example.com", "example.com", true},           {"*.example.com", "www.example.com", true},
        {"*.example.com", "example.com", false},        // the bare domain
        {"*.example.com", "a.b.example.com", false},    // two more labels
        {"example.com", "EXAMPLE.COM", false},          // exact comparison
        {"w*.example.com", "www.example.com", true},    // a run within the label
        {"w*w.example.com", "ww.example.com", true},    // the run may be empty
        {"*w.example.com", "www.example.com.x", false}, // both must end together
        {"www.example.com", "www.example.co", false},   {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.host);
        EXPECT_EQ(XoSslMatchHostName(c.pattern, c.host), c.matches);
    }
}

} // namespace

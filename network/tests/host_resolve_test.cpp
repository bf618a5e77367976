// "host:port" parsing, the service-name table and the synchronous lookups.
#include "network/host_resolve.h"

#include "network/tests/fuzz/network_fuzz.h"
#include "network/tests/network_test_support.h"

#include "foundation/tests/fuzz/seed_corpus.h"

#include <arpa/inet.h>

namespace {

// Checks host and port parsing against a table, then whole socket names through the synchronous
// lookup, and last the seed corpus of the fuzz target. The parser's outputs are filled with marker
// values first, which shows what a call leaves untouched.
TEST_F(NetworkTest, HostPortParse) {
    struct Case {
        const char* text;
        const char* host; // null: the parse fails with `result`
        int port;         // -1: no port
        const char* result;
    };
    // Service names are matched by case, so "ftp" gives 21 and "FTP" is refused. An empty host is
    // accepted, an empty port is not.
    const Case cases[] = {
        {"example.com", "example.com", -1, ""},
        {"a:80", "a", 80, ""},
        {"a:0", "a", 0, ""},
        {"a:65535", "a", 65535, ""},
        {":21", "", 21, ""},
        {"a:ftp", "a", 21, ""},
        {"a:echo", "a", 7, ""}, // the first of its two rows
        {"a:https", "a", 443, ""},
        {"a:swat", "a", 901, ""}, // the last row
        {"a:FTP", nullptr, 0, "not a valid port"},
        {"a:65536", nullptr, 0, "not a valid port"},
        {"a:-1", nullptr, 0, "not a valid port"},
        {"a:8.5", nullptr, 0, "not a valid port"},
        {"a:", nullptr, 0, "not a valid port"},
        {"a:80:90", nullptr, 0, "not a valid port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        context.clearResult();
        // A failed parse must leave this text in place.
        std::string host = "kept";
        uint16_t port = 1234;
        bool has_port = true;
        bool parsed = XoHostPortParse(c.text, host, port, has_port);
        EXPECT_EQ(parsed, c.host != nullptr);
        EXPECT_EQ(Result(), c.result);
        if (!parsed) {
            EXPECT_EQ(host, "kept");
            continue;
        }
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(has_port, c.port >= 0);
        // Without a port the caller's value survives: "example.com" leaves 1234.
        EXPECT_EQ(port, c.port >= 0 ? c.port : 1234);
    }
    EXPECT_EQ(XoServiceNameTableCount(), 204u);
}

TEST_F(NetworkTest, SocketNamesResolve) {
    // The host ends at the first colon or bar, so in "host|id:9" the colon belongs to the id.
    EXPECT_EQ(XoSocketNameHost("127.0.0.1:80|one"), "127.0.0.1");
    EXPECT_EQ(XoSocketNameHost("host|id:9"), "host");
    struct Case {
        const char* name;
        bool resolves;
        int port;
    };
    // ":80" fails here although the parser accepts an empty host, since there is nothing to look
    // up.
    const Case cases[] = {
        {"127.0.0.1", true, 80}, // no port: 80
        {"127.0.0.1:8080|a", true, 8080}, {"localhost:ssh", true, 22},
        {"127.0.0.1:nope", false, 0},     {":80", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sockaddr_in address{};
        // The address is checked only for names that should resolve.
        ASSERT_EQ(XoSocketAddressResolveSync(c.name, address), c.resolves);
        if (!c.resolves) continue;
        EXPECT_EQ(address.sin_family, AF_INET);
        EXPECT_EQ(ntohs(address.sin_port), c.port);
        EXPECT_EQ(XoAddressToString(address.sin_addr), "127.0.0.1");
    }
    // A reverse lookup answers a name (or the numeric form) for the loopback address.
    sockaddr_in loopback{};
    ASSERT_TRUE(XoHostResolveToSockaddr("127.0.0.1", 0, loopback));
    std::string name;
    EXPECT_TRUE(XoResolveAddressSync(loopback, name));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(XoAddressWithPortToString(loopback), "127.0.0.1:0");
}

TEST_F(NetworkTest, EveryHostPortSeedRunsThroughTheFuzzTarget) {
    // Requires at least one seed, so a missing or empty corpus does not pass unnoticed.
    EXPECT_GT(XoRunSeedCorpus(TARVISH_NETWORK_CORPORA "/host_port_corpus", XoHostPortFuzzInput), 0u);
}

} // namespace

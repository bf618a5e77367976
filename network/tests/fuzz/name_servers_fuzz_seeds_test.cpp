// The resolver configuration fuzz target's seed corpus run as an ordinary test, and the lines
// that name no server: each gives nothing, not an empty or partial server.
#include "network/network_services.h"
#include "network/tests/fuzz/name_servers_fuzz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs each file of the seed corpus through the fuzz entry, then checks XoNetworkNameServers on a
// table of exact texts. Servers come back joined by line feeds, without a trailing one, and an
// empty string stands for none.
TEST(NameServersFuzz, SeedCorpusRuns) {
    int seeds = 0;
    for (const auto& file : std::filesystem::directory_iterator(TARVISH_NAME_SERVERS_CORPUS)) {
        SCOPED_TRACE(file.path().filename().string());
        std::ifstream in(file.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(XoNameServersFuzzInput(bytes.data(), bytes.size()), 0);
        ++seeds;
    }
    // An empty corpus directory would otherwise pass without running a single seed.
    EXPECT_GT(seeds, 0);
}

TEST(NameServersFuzz, LinesThatNameNoServerGiveNothing) {
    struct Case {
        const char* text;
        const char* servers;
    };
    // The keyword must start the line and be followed by a space or tab; a comment or carriage
    // return ends the address. The last row shows that an empty entry adds no blank line before
    // the next server.
    const Case kCases[] = {
        {"nameserver 192.0.2.1\nnameserver\t2001:db8::1 # second\r\nsearch example.org\n",
         "192.0.2.1\n2001:db8::1"},
        {"nameserver 192.0.2.7\r\n", "192.0.2.7"},
        {"nameserver #commented\n", ""},
        {"nameserver \t \n", ""},
        {"nameserver", ""},
        {"nameservers 192.0.2.1\n", ""},
        {"nameserver192.0.2.1\n", ""},
        {" nameserver 192.0.2.1\n", ""},
        {"# nameserver 192.0.2.1\n", ""},
        {"nameserver \r\nnameserver 192.0.2.2", "192.0.2.2"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XoNetworkNameServers(c.text), c.servers);
    }
}

} // namespace

// The colour-text fuzz target's seed corpus run as an ordinary test, in a binary of its own
// since each fuzz target defines the one entry point.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ColourTextFuzz, SeedCorpusRuns) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TARVISH_COLOUR_TEXT_CORPUS)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

} // namespace

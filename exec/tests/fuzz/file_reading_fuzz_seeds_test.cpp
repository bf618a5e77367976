// The reading engine's fuzz target over its committed seed corpus, under the sanitizers, in a
// binary of its own since each fuzz target defines the one entry point.
#include "foundation/values/error.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(FileReadingFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TARVISH_FILE_READING_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        EXPECT_FALSE(XoErrorIsPending()) << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}

} // namespace

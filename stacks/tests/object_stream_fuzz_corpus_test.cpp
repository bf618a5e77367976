// The object input stream's fuzz target over its committed seed corpus, under the sanitizers.
#include "foundation/values/error.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ObjectStreamFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    namespace fs = std::filesystem;
    size_t seeds = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(TARVISH_OBJECT_STREAM_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        EXPECT_FALSE(XoErrorIsPending()) << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}

} // namespace

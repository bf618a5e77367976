// The tokenizer's fuzz seeds run as an ordinary test: every seed file goes through the fuzz
// entry point, which aborts on any broken invariant.
#include "script_test_support.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(TokenizerFuzzSeeds, EverySeedReadsToTheEnd) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TARVISH_TOKENIZER_CORPUS)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        seeds++;
    }
    EXPECT_GT(seeds, 0);
    const uint8_t empty[1] = {0};
    EXPECT_EQ(LLVMFuzzerTestOneInput(empty, 0), 0);
    EXPECT_EQ(LLVMFuzzerTestOneInput(empty, 1), 0);
}

} // namespace

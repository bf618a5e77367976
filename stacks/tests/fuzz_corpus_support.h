// Runs every seed of a fuzz target's committed corpus through its entry point under the
// sanitizers: each must answer 0 and leave no error pending.
#pragma once

#include "foundation/values/error.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace stacks_test {

inline void RunFuzzCorpus(const char* folder) {
    size_t seeds = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        EXPECT_FALSE(XoErrorIsPending()) << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}

} // namespace stacks_test

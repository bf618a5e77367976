// Runs every seed of a fuzz target's committed corpus through its entry point under the
// sanitizers: each must answer 0 and leave no error pending.
#pragma once

#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/error.h"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace stacks_test {

inline int RunOneSeed(const uint8_t* data, size_t size) {
    int answer = LLVMFuzzerTestOneInput(data, size);
    EXPECT_FALSE(XoErrorIsPending());
    return answer;
}

inline void RunFuzzCorpus(const char* folder) {
    XoRunSeedCorpus(folder, RunOneSeed);
}

} // namespace stacks_test

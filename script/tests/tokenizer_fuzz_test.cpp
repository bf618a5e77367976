// The tokenizer's fuzz seeds run as an ordinary test: every seed file goes through the fuzz
// entry point, which aborts on any broken invariant.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "script_test_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(TokenizerFuzzSeeds, EverySeedReadsToTheEnd) {
    XoRunSeedCorpus(TARVISH_TOKENIZER_CORPUS, LLVMFuzzerTestOneInput);
    const uint8_t empty[1] = {0};
    EXPECT_EQ(LLVMFuzzerTestOneInput(empty, 0), 0);
    EXPECT_EQ(LLVMFuzzerTestOneInput(empty, 1), 0);
}

} // namespace

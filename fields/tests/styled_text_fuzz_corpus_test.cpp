// The styled text records' fuzz target over its committed seed corpus, under the sanitizers.
#include "foundation/tests/fuzz/seed_corpus.h"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(StyledTextFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_STYLED_TEXT_CORPUS, LLVMFuzzerTestOneInput);
}

} // namespace

// The colour-text fuzz target's seed corpus run as an ordinary test, in a binary of its own
// since each fuzz target defines the one entry point.
#include "foundation/tests/fuzz/seed_corpus.h"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ColourTextFuzz, SeedCorpusRuns) {
    XoRunSeedCorpus(TARVISH_COLOUR_TEXT_CORPUS, LLVMFuzzerTestOneInput);
}

} // namespace

// The script-only reader's fuzz target over its committed seed corpus, under the sanitizers, in
// a binary of its own since each fuzz target defines the one entry point.
#include "foundation/tests/fuzz/seed_corpus.h"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ScriptOnlyFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_SCRIPT_ONLY_CORPUS, LLVMFuzzerTestOneInput);
}

} // namespace

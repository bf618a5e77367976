// The object input stream's fuzz target over its committed seed corpus, under the sanitizers.
#include "foundation/tests/fuzz/seed_corpus.h"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ObjectStreamFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_OBJECT_STREAM_CORPUS, LLVMFuzzerTestOneInput);
}

} // namespace

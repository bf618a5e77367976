// The styled-array fuzz target over its committed seed corpus, under the sanitizers. The seeds
// are encoded arrays (the bytes of arrayEncode): styled arrays with every paragraph and run key,
// the old flat form of runs, lists, line feeds inside runs, sequences nested in sequences past
// the nesting limit, and arrays of the wrong shape.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "script/tests/script_test_support.h"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

class StyledArrayCorpus : public ScriptErrorsFixture {};

TEST_F(StyledArrayCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_STYLED_ARRAY_CORPUS, LLVMFuzzerTestOneInput);
}

} // namespace

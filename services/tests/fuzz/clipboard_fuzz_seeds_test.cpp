// The clipboard's fuzz target over its committed seed corpus, under the sanitizers. The seeds
// are styled text the engine pickles (plain, styled runs, lists), damaged and truncated
// pickles, pickles of other object kinds, URI lists with hostile lines, and text in both
// encodings with odd line endings and malformed UTF-8.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "script/tests/script_test_support.h"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

class ClipboardCorpus : public ScriptErrorsFixture {};

TEST_F(ClipboardCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_CLIPBOARD_CORPUS, LLVMFuzzerTestOneInput);
}

} // namespace

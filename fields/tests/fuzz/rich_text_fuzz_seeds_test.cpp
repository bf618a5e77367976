// A rich-text reader's fuzz target (HTML or RTF, by the binary) over its committed seed corpus,
// under the sanitizers. The seeds are documents of the engine's own writers, of other programs'
// style, and hostile ones: deep nesting, unclosed tags and groups, huge parameters, binary runs
// past the end, unknown words and entities, invalid UTF-8.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "script/tests/script_test_support.h"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

class RichTextCorpus : public ScriptErrorsFixture {};

TEST_F(RichTextCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_RICH_TEXT_CORPUS, LLVMFuzzerTestOneInput);
}

} // namespace

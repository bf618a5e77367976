// The paragraph layout fuzz target over its committed seed corpus, under the sanitizers: plain,
// wrapped and unwrapped text, long words, tabs, right-to-left and mixed scripts, runs of other
// sizes and styles, widths of nothing and first indents past the width.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "script/tests/script_test_support.h"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

int XoParagraphLayoutFuzzInput(const uint8_t* data, size_t size);

namespace {

class ParagraphLayoutCorpus : public ScriptErrorsFixture {};

TEST_F(ParagraphLayoutCorpus, EverySeedRunsThroughTheFuzzTarget) {
    EXPECT_GT(XoRunSeedCorpus(TARVISH_PARAGRAPH_LAYOUT_CORPUS, XoParagraphLayoutFuzzInput), 0u);
}

} // namespace

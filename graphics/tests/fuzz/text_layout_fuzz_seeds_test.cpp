// The text layout fuzz target's seed corpus runs as an ordinary test, over the tests' fonts.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "graphics/tests/font_test_support.h"
#include "graphics/tests/fuzz/text_layout_fuzz.h"

#include <gtest/gtest.h>

namespace {

class TextLayoutFuzz : public testing::Test {
  protected:
    static void SetUpTestSuite() { TestFonts::Start(); }
    static void TearDownTestSuite() { TestFonts::Stop(); }
};

TEST_F(TextLayoutFuzz, EverySeedRunsThroughTheFuzzTarget) {
    EXPECT_GT(XoRunSeedCorpus(TARVISH_GRAPHICS_CORPORA "/text_layout_corpus", XoTextLayoutFuzzInput), 0u);
}

} // namespace

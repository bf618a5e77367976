// The chunk offset functions: the number of the chunk that holds (or, with wholeMatches, equals)
// the needle, counted from the first chunk after the skipped ones, for paragraphs, sentences,
// words, true words, tokens, code points and code units.
#include "exec/library_strings.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OffsetOperation = void (*)(XoExecContext&, XoStringRef, XoStringRef, uint32_t, uint32_t&);

// The expected number counts from the first chunk after the skipped ones, and zero means that no
// chunk matched. The views point at string literals, so a row stays valid for the whole run.
struct OffsetCase {
    const char* name;
    OffsetOperation operation;
    std::u16string_view needle;
    std::u16string_view haystack;
    uint32_t skip;
    bool whole_matches;
    uint32_t expected;
};

class ChunkOffsetTest : public ScriptErrorsFixture {};

// A row traced: U+1F600 is one code point but two code units. In "codepoint after skip" one code
// point is passed over, "ab" remains, and b is number 2 there; without the skip it is number 3.
// The "whole" rows pair with rows that differ in wholeMatches, such as "hre", which lies inside
// "three" (3) but equals no word (0).
TEST_F(ChunkOffsetTest, NumberOfTheChunkAfterTheSkippedOnes) {
    const OffsetCase cases[] = {
        {"paragraph", XoStringsEvalParagraphOffset, u"b", u"a\nb\nb", 0, false, 2},
        {"paragraph after skip", XoStringsEvalParagraphOffset, u"b", u"a\nb\nb", 2, false, 1},
        {"paragraph whole", XoStringsEvalParagraphOffset, u"b", u"abc\nb", 0, true, 2},
        {"paragraph contained", XoStringsEvalParagraphOffset, u"b", u"abc\nb", 0, false, 1},
        {"paragraph missing", XoStringsEvalParagraphOffset, u"z", u"a\nb", 0, false, 0},
        {"sentence", XoStringsEvalSentenceOffset, u"two", u"One. Two. Three.", 0, false, 2},
        {"sentence after skip", XoStringsEvalSentenceOffset, u"t", u"One. Two. Three.", 1, false, 1},
        {"word", XoStringsEvalWordOffset, u"two", u"one two three", 0, false, 2},
        {"word caseless", XoStringsEvalWordOffset, u"TWO", u"one two three", 0, false, 2},
        {"word part", XoStringsEvalWordOffset, u"hre", u"one two three", 0, false, 3},
        {"word part whole", XoStringsEvalWordOffset, u"hre", u"one two three", 0, true, 0},
        {"quoted word", XoStringsEvalWordOffset, u"\"b c\"", u"a \"b c\" d", 0, true, 2},
        {"word skip past the end", XoStringsEvalWordOffset, u"a", u"a b", 7, false, 0},
        {"trueword", XoStringsEvalTruewordOffset, u"there", u"Hi, there - you", 0, true, 2},
        {"trueword after skip", XoStringsEvalTruewordOffset, u"you", u"Hi, there - you", 1, false, 2},
        {"token", XoStringsEvalTokenOffset, u"into", u"put 1 into x", 0, true, 3},
        {"token literal", XoStringsEvalTokenOffset, u"a b", u"put \"a b\" into x", 0, true, 2},
        {"codepoint", XoStringsEvalCodepointOffset, u"b", u"\U0001F600ab", 0, false, 3},
        {"codepoint after skip", XoStringsEvalCodepointOffset, u"b", u"\U0001F600ab", 1, false, 2},
        {"codepoint plain text", XoStringsEvalCodepointOffset, u"c", u"abcabc", 3, false, 3},
        {"codeunit", XoStringsEvalCodeunitOffset, u"c", u"abcabc", 0, false, 3},
        {"codeunit after skip", XoStringsEvalCodeunitOffset, u"c", u"abcabc", 3, false, 3},
        {"codeunit run", XoStringsEvalCodeunitOffset, u"bc", u"abcabc", 0, false, 2},
        {"codeunit run whole", XoStringsEvalCodeunitOffset, u"bc", u"abcabc", 0, true, 0},
        {"codeunit empty haystack", XoStringsEvalCodeunitOffset, u"a", u"", 0, false, 0},
    };
    for (const auto& c : cases) {
        // A new context for each row keeps wholeMatches and any error of one row out of the next.
        XoExecContext context;
        context.wholeMatches = c.whole_matches;
        // No row expects 99, so an operation that returns without writing its output fails even
        // where the expected number is zero.
        uint32_t offset = 99;
        // The temporary strings live until the end of this full expression, which keeps the plain
        // references from get() valid during the call.
        c.operation(context, MakeString(c.needle).get(), MakeString(c.haystack).get(), c.skip, offset);
        EXPECT_FALSE(context.hasError()) << c.name << ": " << ExecErrors();
        EXPECT_EQ(offset, c.expected) << c.name;
    }
}

TEST_F(ChunkOffsetTest, CaseSensitiveContext) {
    XoExecContext context;
    // Without this the needle would already match "two", word 2, as the "word caseless" row above
    // shows. With it the match moves on to "TWO", word 3.
    context.setCaseSensitive(true);
    uint32_t offset = 99;
    XoStringsEvalWordOffset(context, MakeString(u"TWO").get(), MakeString(u"one two TWO").get(), 0, offset);
    EXPECT_EQ(offset, 3u);
}

} // namespace

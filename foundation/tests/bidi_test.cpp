// Bidirectional levels: explicit embeddings and isolates, the weak, neutral and implicit
// rules, the first-strong test and the overflow of the status stack.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/bidi.h"
#include "foundation/values/memory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Gathers the resolved levels into a vector so that a test can compare them in one expression. The
// resolver hands over a buffer that its caller must free, so the levels are copied out before it
// is deallocated. There is one level per unit of the text, hence the check against the string's
// length.
std::vector<int> Levels(XoStringRef text, int32_t paragraph_level) {
    uint8_t* levels;
    uint32_t count;
    EXPECT_TRUE(XoBidiResolveLevels(text, paragraph_level, levels, count));
    EXPECT_EQ(count, XoStringGetLength(text));
    std::vector<int> result(levels, levels + count);
    XoMemoryDeallocate(levels);
    return result;
}

// The temporary holder lives until the end of the full expression, so the reference stays valid
// for the whole call.
std::vector<int> Levels(std::u16string_view text, int32_t paragraph_level) {
    return Levels(MakeUnicode(text).get(), paragraph_level);
}

TEST(Bidi, ResolvesLevels) {
    struct Case {
        const char* name;
        std::u16string text;
        int32_t paragraph_level;
        std::vector<int> levels;
    };
    // A paragraph level of -1 has the resolver find the level from the text; 0 and 1 set it. Even
    // levels run left to right and odd ones right to left, so text against its embedding rises by
    // one. In the RLE row the paragraph is at 1, the embedding takes the next odd level, 3, and
    // the Latin a inside it rises to 4; after the PDF the level is 1 again and b rises to 2.
    const Case cases[] = {
        {"Hebrew finds a right-to-left paragraph", u"\u05D0\u05D1\u05D2", -1, {1, 1, 1}},
        {"Latin finds a left-to-right paragraph", u"ab\u05D0", -1, {0, 0, 1}},
        {"an isolate does not decide the paragraph", u"\u2067\u05D0\u2069a", -1, {0, 1, 0, 0}},
        {"Hebrew after Latin", u"ab\u05D0\u05D1", 0, {0, 0, 1, 1}},
        {"digits in right-to-left text", u"\u05D0\u05D1 12", 1, {1, 1, 1, 2, 2}},
        {"a terminator before a number joins it", u"\u05D0\u05D1$5", 0, {1, 1, 2, 2}},
        {"a terminator after a number joins it", u"\u05D0 5%", 1, {1, 1, 2, 2}},
        {"digits after an Arabic letter are Arabic numbers", u"\u0627 12", 0, {1, 1, 2, 2}},
        {"a separator joins two Arabic numbers", u"\u0661,\u0662", 0, {2, 2, 2}},
        {"a separator joins two European numbers", u"1,2", 1, {2, 2, 2}},
        {"a lone separator is neutral", u"\u05D01,\u05D0", 0, {1, 2, 1, 1}},
        {"European numbers after Latin are Latin", u"a1\u05D0", 0, {0, 0, 1}},
        {"a mark takes the class before it", u"\u05D0\u0301a", 0, {1, 1, 0}},
        {"embedding: RLE, a, PDF, b", u"\u202Ba\u202Cb", 1, {3, 4, 1, 2}},
        {"left-to-right override", u"\u202D\u05D0\u05D1\u202C", 0, {2, 2, 2, 0}},
        {"right-to-left override", u"\u202Eab\u202Cc", 0, {1, 1, 1, 0, 0}},
        {"a paragraph separator keeps the embedding", u"\u202Ba\u2029b", 0, {1, 2, 0, 2}},
        {"a right-to-left isolate", u"a\u2067b\u2069c", 0, {0, 0, 2, 0, 0}},
        {"a PDI without an isolate is neutral", u"a\u2069\u05D0", 0, {0, 0, 1}},
        {"a PDF cannot close an isolate", u"\u2066\u202C\u05D0\u2069", 0, {0, 2, 3, 0}},
        {"neutrals between opposite directions take the embedding", u"a \u05D0", 0, {0, 0, 1}},
        {"empty text", u"", -1, {}},
    };
    // Expectations, not assertions, so that one failing row does not hide the rows after it.
    for (const Case& c : cases)
        EXPECT_EQ(Levels(c.text, c.paragraph_level), c.levels) << c.name;
}

// A first-strong isolate takes its direction from its own content, not from the text after it.
TEST(Bidi, FirstStrongIsolateReadsItsOwnContent) {
    // The Hebrew content makes the isolate right-to-left at level 1, while the two isolate marks
    // keep the level outside them, 0.
    EXPECT_EQ(Levels(u"\u2068\u05D0\u2069a", 0), (std::vector<int>{0, 1, 0, 0}));
    // Latin content makes the isolate left-to-right, and the next even level above 0 is 2. In the
    // nested case below, the inner isolate is passed over and leaves nothing strong, so the outer
    // one is at 2 as well; the inner content is then at 4, where Hebrew rises to 5.
    EXPECT_EQ(Levels(u"\u2068a\u2069\u05D0", 0), (std::vector<int>{0, 2, 0, 1}));
    // Content that ends at the matching PDI, with nested isolates skipped.
    EXPECT_EQ(Levels(u"\u2068\u2066\u05D0\u2069\u2069\u05D0", 0), (std::vector<int>{0, 2, 5, 2, 0, 1}));
}

TEST(Bidi, StatusStackOverflow) {
    // 130 nested RLEs: 125 are pushed, 5 overflow; the first 5 PDFs only use up the overflow.
    std::u16string text(130, u'\u202B');
    // The units lie at fixed places: the RLEs at 0 to 129, a at 130, the PDFs at 131 to 260 and b
    // at 261. Each pushed RLE moves to the next odd level, so the nth gives 2n - 1 and the 125th
    // gives 249.
    text += u'a';
    text += std::u16string(130, u'\u202C');
    text += u'b';
    std::vector<int> levels = Levels(text, 0);
    // An assertion, because the indexes below would read past the end of a shorter vector.
    ASSERT_EQ(levels.size(), 262u);
    EXPECT_EQ(levels[0], 1);
    EXPECT_EQ(levels[124], 249);
    EXPECT_EQ(levels[129], 249);
    EXPECT_EQ(levels[130], 250); // a: L at odd level 249
    EXPECT_EQ(levels[131], 249);
    EXPECT_EQ(levels[135], 249);
    EXPECT_EQ(levels[136], 247); // the sixth PDF pops
    EXPECT_EQ(levels[260], 0);
    EXPECT_EQ(levels[261], 0);

    // Isolates overflow too; their PDIs then close nothing that was pushed.
    std::u16string isolates(130, u'\u2067');
    isolates += std::u16string(130, u'\u2069');
    levels = Levels(isolates, 0);
    // An isolate mark carries the level outside it, unlike an RLE, which carries the new one. The
    // mark at 125 is therefore the first to show 249, after 125 pushes. The PDIs at 130 to 134 use
    // up the overflow, and the one at 135 pops to 247.
    EXPECT_EQ(levels[125], 249);
    EXPECT_EQ(levels[129], 249);
    EXPECT_EQ(levels[130], 249);
    EXPECT_EQ(levels[134], 249);
    EXPECT_EQ(levels[135], 247);
    EXPECT_EQ(levels[259], 0);
}

TEST(Bidi, NativeTextIsWidenedAndLeftToRight) {
    XoStringHolder native = MakeNative("a 1.5");
    EXPECT_EQ(Levels(native.get(), -1), (std::vector<int>{0, 0, 0, 0, 0}));
    // At level 1 both the Latin letter and the number rise to 2, and the space between them
    // follows its neighbours.
    EXPECT_EQ(Levels(native.get(), 1), (std::vector<int>{2, 2, 2, 2, 2}));
    // Resolving must leave the text itself as it was.
    EXPECT_EQ(UnitsOf(native.get()), u"a 1.5");
}

TEST(Bidi, RefusesParagraphLevelsAboveOne) {
    XoStringHolder text = MakeNative("a");
    uint8_t* levels = nullptr;
    // A value that no result for this text would give, so that a count written before the refusal
    // would show.
    uint32_t count = 7;
    EXPECT_FALSE(XoBidiResolveLevels(text.get(), 2, levels, count));
    EXPECT_EQ(levels, nullptr);
    EXPECT_EQ(count, 7u);
    EXPECT_TRUE(XoErrorIsPending());
    // The refusal leaves its error pending; clearing it keeps it out of the tests that follow.
    XoErrorReset();
}

TEST(Bidi, FirstStrongDirection) {
    struct Case {
        std::u16string text;
        uint32_t start;
        bool rtl;
    };
    // The scan begins at the given start, passes over isolates with their content, and answers
    // false when it meets nothing strong. In the first row the Hebrew letter is inside an isolate,
    // so the a after it decides. A start beyond the end, 5 in a text of one unit, also gives
    // false. U+1E900 takes two units, which must be read as one character to be found strong.
    const Case cases[] = {
        {u"\u2067\u05D0\u2069a", 0, false},
        {u"\u05D0a", 0, true},
        {u"a\u05D0", 0, false},
        {u"a\u05D0", 1, true},
        {u"123 \u0627", 0, true},
        {u"123", 0, false},
        {u"\u2069\u05D0", 0, true},
        {u"\U0001E900", 0, true},
        {u"\u05D0", 5, false},
        {u"\u2068\u2066a\u2069", 0, false},
        {u"\u2066\u2067\u2069\u05D0\u2069a", 0, false},
    };
    for (const Case& c : cases) {
        XoStringHolder text = MakeUnicode(c.text);
        EXPECT_EQ(XoBidiFirstStrongIsRightToLeft(text.get(), c.start), c.rtl);
    }
    XoStringHolder native = MakeNative("abc");
    EXPECT_FALSE(XoBidiFirstStrongIsRightToLeft(native.get(), 0));
    // Asking for the direction must not turn a native string into a Unicode one.
    EXPECT_TRUE(XoStringIsNative(native.get()));

    EXPECT_TRUE(XoStringResolvesLeftToRight(native.get()));
    EXPECT_TRUE(XoStringResolvesLeftToRight(MakeUnicode(u"abc").get()));
    EXPECT_TRUE(XoStringResolvesLeftToRight(MakeUnicode(u"\u4E2D").get()));
    EXPECT_FALSE(XoStringResolvesLeftToRight(MakeUnicode(u" \u05D0").get()));
}

#ifdef TARVISH_FAULT_INJECTION

TEST(BidiFaults, AllocationFailuresFreeEverything) {
    // Each round lets one more allocation succeed than the last, so every allocation of the
    // resolver gets its turn to fail, until a round needs no more than it is given.
    for (long n = 0;; ++n) {
        // Bounds the loop, which would otherwise run forever if resolving never succeeded.
        ASSERT_LT(n, 20);
        XoStringHolder text = MakeNative("abc def");
        uint8_t* levels = nullptr;
        uint32_t count = 0;
        // Armed only after the text is made, so that the failure falls in the resolver and not in
        // the setup.
        XoMemoryFailAfter(n);
        bool resolved = XoBidiResolveLevels(text.get(), -1, levels, count);
        // Disarmed before anything is checked, since the checks may allocate too.
        XoMemoryFailAfter(-1);
        if (resolved) {
            EXPECT_EQ(count, 7u);
            XoMemoryDeallocate(levels);
            break;
        }
        EXPECT_EQ(levels, nullptr);
        EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
    }
}

#endif

} // namespace

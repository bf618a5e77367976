// Regular expressions: the compiled-pattern cache, runs over ranges, the execution limits, and
// the matchText, matchChunk and replaceText operations.
#include "exec/library_strings.h"
#include "exec/regex.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <string>
#include <vector>

namespace {

class RegexTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        XoRegexCacheFlush();
    }
    void TearDown() override {
        XoRegexCacheFlush();
        XoRegexSetLimits(kXoRegexTimeLimit, kXoRegexStackLimit);
        ScriptErrorsFixture::TearDown();
    }

    // Compiles, runs over [start, start + length) and answers the whole match as "start-end",
    // "none" for no match, "failed" for a run that did not complete, "bad" for a bad pattern.
    std::string Run(std::u16string_view pattern, std::u16string_view subject, uint32_t start, uint32_t length,
                    bool case_sensitive = true) {
        XoRegexMatch* match = nullptr;
        if (!XoRegexCompile(MakeString(pattern).get(), case_sensitive, match)) return "bad";
        bool matched = false;
        std::string out;
        if (!XoRegexExecute(match, MakeString(subject).get(), start, length, matched)) {
            out = "failed";
        } else if (!matched) {
            out = "none";
        } else {
            uint32_t from = 0, to = 0;
            EXPECT_TRUE(XoRegexGetGroup(match, 0, from, to));
            out = std::to_string(from);
            out += '-';
            out += std::to_string(to);
        }
        XoRegexMatchDelete(match);
        return out;
    }

    // The slots' texts joined by "|" after a match operation, or "error <codes>".
    using MatchOperation = void (*)(XoExecContext&, XoStringRef, XoStringRef, XoValueRef*, uint32_t, bool&);
    std::string Match(MatchOperation operation, std::u16string_view text, std::u16string_view pattern,
                      uint32_t count, bool& r_matched) {
        std::vector<XoValueRef> slots(count, nullptr);
        r_matched = false;
        operation(context, MakeString(text).get(), MakeString(pattern).get(), slots.data(), count, r_matched);
        std::string out;
        if (context.hasError()) {
            out = "error ";
            out += ErrorCodes(Xoexecerrors);
        } else {
            for (uint32_t i = 0; i < count; i++) {
                if (i > 0) out += '|';
                XoStringRef string = nullptr;
                EXPECT_TRUE(context.convertToString(slots[i], string));
                out += Utf8(string);
                XoValueRelease(string);
            }
        }
        for (XoValueRef slot : slots)
            XoValueRelease(slot);
        context.status = kXoExecStatusNormal;
        return out;
    }

    XoExecContext context;
};

TEST_F(RegexTest, CacheReusesEqualPatternsAndEvictsBeyondItsSize) {
    EXPECT_EQ(Run(u"b+", u"abbc", 0, 4), "1-3");
    EXPECT_EQ(Run(u"b+", u"abbc", 0, 4), "1-3");
    EXPECT_EQ(XoRegexCacheGetCount(), 1u);
    // The same text compiled caselessly is another pattern.
    EXPECT_EQ(Run(u"B+", u"abbc", 0, 4, false), "1-3");
    EXPECT_EQ(XoRegexCacheGetCount(), 2u);
    for (int i = 0; i < 30; i++) {
        std::u16string pattern = u"x";
        pattern += static_cast<char16_t>(u'0' + i / 10);
        pattern += static_cast<char16_t>(u'0' + i % 10);
        EXPECT_EQ(Run(pattern, pattern, 0, 3), "0-3");
    }
    EXPECT_EQ(XoRegexCacheGetCount(), 20u);
    // The newest pattern is still there and still right after the evictions.
    EXPECT_EQ(Run(u"b+", u"abbbc", 0, 5), "1-4");
    XoRegexCacheFlush();
    EXPECT_EQ(XoRegexCacheGetCount(), 0u);
}

TEST_F(RegexTest, RunsSeeTheirRangeAsTheWholeSubject) {
    struct Case {
        std::u16string_view pattern;
        std::u16string_view subject;
        uint32_t start;
        uint32_t length;
        const char* expected;
    } cases[] = {
        {u"^b", u"abc", 1, 2, "1-2"},                                       // "^" at the range start
        {u"c$", u"abcd", 0, 3, "2-3"},                                      // "$" at the range end
        {u"d", u"abcd", 0, 3, "none"},                                      // nothing beyond the range
        {u"a", u"abcd", 1, 100, "none"},        {u"", u"abc", 5, 1, "3-3"}, // clamped to the subject
        {u"\u00e9", u"caf\u00e9", 0, 4, "3-4"}, {u"(", u"abc", 0, 3, "bad"}, {u"[a-", u"abc", 0, 3, "bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.pattern).get()));
        EXPECT_EQ(Run(c.pattern, c.subject, c.start, c.length), c.expected);
    }
}

TEST_F(RegexTest, GroupsThatTakeNoPartAreReportedAsSuch) {
    XoRegexMatch* match = nullptr;
    ASSERT_TRUE(XoRegexCompile(MakeString(u"(a)(x)?(c)").get(), true, match));
    EXPECT_EQ(XoRegexGetGroupCount(match), 3u);
    bool matched = false;
    ASSERT_TRUE(XoRegexExecute(match, MakeString(u"zac").get(), 0, 3, matched));
    EXPECT_TRUE(matched);
    uint32_t start = 0, end = 0;
    EXPECT_TRUE(XoRegexGetGroup(match, 1, start, end));
    EXPECT_EQ(start, 1u);
    EXPECT_FALSE(XoRegexGetGroup(match, 2, start, end));
    EXPECT_TRUE(XoRegexGetGroup(match, 3, start, end));
    EXPECT_EQ(end, 3u);
    EXPECT_FALSE(XoRegexGetGroup(match, 50, start, end));
    XoRegexMatchDelete(match);
}

TEST_F(RegexTest, PathologicalPatternsFailInsteadOfHanging) {
    XoRegexSetLimits(50, kXoRegexStackLimit);
    EXPECT_EQ(Run(u"(a+)+b", std::u16string(40, u'a'), 0, 40), "failed");
    XoRegexSetLimits(0, 64 * 1024);
    EXPECT_EQ(Run(u"(a|b)*c", std::u16string(200000, u'a'), 0, 200000), "failed");
    // The operations report the failure as their error rather than as "no match".
    XoRegexSetLimits(50, kXoRegexStackLimit);
    bool matched = true;
    EXPECT_EQ(Match(XoStringsEvalMatchText, std::u16string(40, u'a'), u"(a+)+b", 1, matched), "error 301");
    XoStringRef result = nullptr;
    XoStringsEvalReplaceText(context, MakeString(std::u16string(40, u'a')).get(), MakeString(u"(a+)+b").get(),
                             kXoEmptyString, result);
    EXPECT_TRUE(context.hasError());
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "301,501");
}

TEST_F(RegexTest, MatchTextFillsTheVariablesWithTheGroups) {
    struct Case {
        std::u16string_view text;
        std::u16string_view pattern;
        uint32_t count;
        bool matched;
        const char* slots;
    } cases[] = {
        {u"key=value", u"(\\w+)=(\\w+)", 2, true, "key|value"},
        {u"ac", u"(a)(b)?", 2, true, "a|"}, // the optional group did not take part
        {u"xyz", u"(a)", 1, false, ""},
        {u"xyz", u"(a)(b)", 2, false, "|"},
        {u"ABC", u"(?i)(b)", 1, true, "B"},
        {u"ABC", u"(b)", 1, false, ""},  // case-sensitive without "(?i)"
        {u"ab", u"(a)", 3, true, "a||"}, // more variables than groups
        {u"a1", u"[0-9]", 0, true, ""},
        {u"caf\u00e9!", u"(\u00e9)", 1, true, "\u00e9"},
        {u"x", u"(", 1, false, "error 301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.pattern).get()));
        ASSERT_TRUE(Xoexecerrors.clear());
        bool matched = !c.matched;
        EXPECT_EQ(Match(XoStringsEvalMatchText, c.text, c.pattern, c.count, matched), c.slots);
        EXPECT_EQ(matched, c.matched);
    }
}

TEST_F(RegexTest, MatchTextGivesTheWholeMatchAfterTheLastGroup) {
    bool matched = false;
    std::string slots = Match(XoStringsEvalMatchText, u"abc", u"(b)", kXoRegexGroupLimit, matched);
    EXPECT_TRUE(matched);
    // Slot 49 receives group 0, the whole match; the slots between receive empty text.
    std::string expected = "b";
    expected += std::string(kXoRegexGroupLimit - 2, '|');
    expected += "|b";
    EXPECT_EQ(slots, expected);
}

TEST_F(RegexTest, MatchChunkGivesCharacterPositions) {
    struct Case {
        std::u16string_view text;
        std::u16string_view pattern;
        uint32_t count;
        bool matched;
        const char* slots;
    } cases[] = {
        {u"abbc", u"(b+)", 2, true, "2|3"},       {u"abbc", u"(b+)(c)", 4, true, "2|3|4|4"},
        {u"abc", u"(x)?b", 2, true, "|"},       // the group took no part
        {u"abc", u"a()", 2, true, "2|1"},       // an empty group ends before it starts
        {u"abc", u"(b)", 3, true, "2|2|"},      // the odd last variable is emptied
        {u"e\u0301xb", u"(x)", 2, true, "2|2"}, // positions count characters, not code units
        {u"\U0001F600b", u"(b)", 2, true, "2|2"}, {u"abc", u"(z)", 2, false, "|"},
        {u"abc", u"[", 2, false, "error 301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.pattern).get()));
        ASSERT_TRUE(Xoexecerrors.clear());
        bool matched = !c.matched;
        EXPECT_EQ(Match(XoStringsEvalMatchChunk, c.text, c.pattern, c.count, matched), c.slots);
        EXPECT_EQ(matched, c.matched);
    }
}

TEST_F(RegexTest, ReplaceTextReplacesNonEmptyMatchesLiterally) {
    struct Case {
        std::u16string_view text;
        std::u16string_view pattern;
        std::u16string_view replacement;
        const char* expected;
    } cases[] = {
        {u"abcabc", u"b", u"X", "aXcaXc"},
        {u"aaa", u"^a", u"X", "Xaa"},  // anchored: at most once
        {u"abc", u"x*", u"-", "abc"},  // empty matches replace nothing
        {u"abbc", u"b*", u"-", "a-c"}, // ... but the non-empty ones after them are replaced
        {u"abc", u"^x*", u"-", "abc"},
        {u"aaa", u"\\Aa", u"X", "Xaa"},   // later searches still see the start of the text
        {u"aa a", u"\\ba", u"X", "Xa X"}, // and the text before them
        {u"\u00e9b", u"b?", u"-", "\xc3\xa9-"},
        {u"abc", u"(b)", u"\\1", "a\\1c"}, // no group references in the replacement
        {u"abc", u"c", u"", "ab"},
        {u"", u"a", u"X", ""},
        {u"a.b.c", u"\\.", u"::", "a::b::c"},
        {u"x", u"(", u"y", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.pattern).get()));
        ASSERT_TRUE(Xoexecerrors.clear());
        context.status = kXoExecStatusNormal;
        XoStringRef result = nullptr;
        XoStringsEvalReplaceText(context, MakeString(c.text).get(), MakeString(c.pattern).get(),
                                 MakeString(c.replacement).get(), result);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(ErrorCodes(Xoexecerrors), "501");
        } else {
            EXPECT_FALSE(context.hasError()) << ExecErrors();
            EXPECT_EQ(Utf8(result), c.expected);
        }
        XoValueRelease(result);
    }
}

} // namespace

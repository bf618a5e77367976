// The filter of the lines or items of a text by wildcard, regular expression or condition, and
// the native wildcard matcher.
#include "exec/library_strings.h"
#include "exec/regex.h"
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"

#include <string>

namespace {

// Checks the wildcard matcher on native text directly, then the three filter functions through one
// helper that turns a result or its error codes into a single string. The filter tests share the
// fixture's context: delimiters and options set by a test hold for its later calls, and the helper
// puts back only the status. Compiled matchers are also tried on array keys and elements, and a
// regular expression is run against a short time limit. Where fault injection is built in, a last
// test moves a failing allocation through the filters, text replacement and the two match
// functions.
TEST(WildcardNativeTest, MatchesStarsQuestionMarksAndSets) {
    // For "abcbd" and "*b?", the first "b" leaves "cbd" for a single "?", so the star must stretch
    // to "abc" and let the second "b" match, with "d" for the "?". In "mississippi", "m*iss*ppi"
    // fits with an empty first star and "issi" for the second; with "ppx" no split can help, as
    // the text ends in "i".
    struct Case {
        const char* text;
        const char* pattern;
        bool caseless;
        bool expected;
    } cases[] = {
        {"", "", false, true},
        {"", "***", false, true},
        {"", "?", false, false},
        {"abc", "abc", false, true},
        {"abc", "ab", false, false},
        {"abc", "*", false, true},
        {"abc", "a*", false, true},
        {"abc", "*c", false, true},
        {"abc", "*b*", false, true},
        {"abc", "a**c", false, true},
        {"abc", "*x*", false, false},
        {"abcbd", "*b?", false, true},  // the later "b" is the one that fits
        {"abcbc", "a*bc", false, true}, // the star must give back what it took first
        {"mississippi", "m*iss*ppi", false, true},
        {"mississippi", "m*iss*ppx", false, false},
        {"a?c", "a?c", false, true},
        {"abc", "a?", false, false},
        {"dx", "[!a-c]x", false, true},
        {"bx", "[!a-c]x", false, false},
        {"]", "[]]", false, true},
        {"a", "[]a]", false, true},
        {"-", "[a-]", false, true}, // a "-" before the "]" is a member
        {"b", "[a-]", false, false},
        {"a", "[a", false, false}, // no closing "]": nothing matches
        {"ab", "[ab", false, false},
        {"ABC", "abc", true, true},
        {"ABC", "abc", false, false},
        {"Abc", "[a]bc", true, false}, // sets stay case-sensitive
        {"abc", "[a]BC", true, true},
        {"\xe9", "\xc9", true, false}, // lowering follows the ASCII rules only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        // The matcher is given explicit lengths in bytes, so the empty text and the empty pattern
        // are passed as length 0.
        EXPECT_EQ(XoWildcardMatchNative(
                      c.text, static_cast<uint32_t>(std::char_traits<char>::length(c.text)), c.pattern,
                      static_cast<uint32_t>(std::char_traits<char>::length(c.pattern)), c.caseless),
                  c.expected);
    }
}

TEST(WildcardNativeTest, ManyStarsStayFast) {
    // A backtracking matcher that revisits every star would take exponential time here.
    std::string text(5000, 'a');
    // Ends up 402 characters long: 200 times "*a", then "*b".
    std::string pattern;
    for (int i = 0; i < 200; i++)
        pattern += "*a";
    // The text holds no "b", so the match must fail, but only after 200 stars have found an "a". A
    // failing match is the costly case, because a backtracking matcher goes on to try the other
    // placements.
    pattern += "*b";
    EXPECT_FALSE(XoWildcardMatchNative(text.data(), static_cast<uint32_t>(text.size()), pattern.data(),
                                       static_cast<uint32_t>(pattern.size()), false));
}

// A condition that holds when "each" begins with "a", and fails outright when it is "boom".
class EachCondition : public XoExpression {
  public:
    // Reads the global variable "each", which has to hold the current piece when the filter
    // evaluates the condition. The answer is written to r_value only when the piece could be
    // judged: "apple" gives 1, "pear" gives 0, and "boom" raises an error and leaves r_value as it
    // was.
    void eval(XoExecContext& context, XoExecValue& r_value) override {
        XoVariable* each = XoVariableFindGlobal(XoNAME("each"));
        XoStringRef text = nullptr;
        ASSERT_NE(each, nullptr);
        // The converted text is a reference this method must release, on the "boom" path as well
        // as at the end.
        ASSERT_TRUE(context.convertToString(each->getValue(), text));
        if (XoStringIsEqualToCString(text, "boom", kXoStringOptionsExact)) {
            XoValueRelease(text);
            context.raiseError(77, nullptr);
            return;
        }
        r_value.payload.boolValue = XoStringBeginsWithCString(text, "a", kXoStringOptionsExact) ? 1 : 0;
        // The type tells the caller which payload member holds the answer, so both are set
        // together.
        r_value.type = kXoExecValueTypeBool;
        XoValueRelease(text);
    }
};

class StringFilterTest : public ScriptErrorsFixture {
  protected:
    // Chooses which of the three filter functions the helper calls.
    enum Kind { kWildcard, kRegex, kCondition };

    // The filtered text, or "error <codes>".
    std::string Filter(Kind kind, std::u16string_view text, std::u16string_view pattern, bool without,
                       bool lines) {
        // Starts at null, so that the check for a failed filter can tell whether something was
        // handed back.
        XoStringRef result = nullptr;
        XoAutoRef<XoString> source = MakeString(text);
        // Built for every kind, but a condition does not use it; those rows pass an empty pattern.
        XoAutoRef<XoString> pattern_string = MakeString(pattern);
        if (kind == kWildcard)
            XoStringsExecFilterWildcard(context, source.get(), pattern_string.get(), without, lines, result);
        else if (kind == kRegex)
            XoStringsExecFilterRegex(context, source.get(), pattern_string.get(), without, lines, result);
        else
            XoStringsExecFilterExpression(context, source.get(), &condition, without, lines, result);
        std::string out;
        if (context.hasError()) {
            // An unclosed "(" as the pattern therefore reads "error 301", which lets a table row
            // expect a failure in the same way as a text.
            out = "error ";
            out += ErrorCodes(Xoexecerrors);
            EXPECT_EQ(result, nullptr);
        } else {
            out = Utf8(result);
        }
        XoValueRelease(result);
        // The context outlives the call, so an error status left here would make the next call
        // look failed. The list of error codes is not emptied here; a caller that expects an error
        // has to clear it.
        context.status = kXoExecStatusNormal;
        return out;
    }

    XoExecContext context;
    EachCondition condition;
};

TEST_F(StringFilterTest, KeepsOrDropsTheMatchingPieces) {
    // "a,b," has three items, the last one empty. "*" accepts the empty item and the text comes
    // back whole, while "?" needs one character and drops it, which gives "a,b". Kept pieces are
    // joined by the delimiter, with none after the last.
    struct Case {
        Kind kind;
        std::u16string_view text;
        std::u16string_view pattern;
        // Turns the choice round: "a*" over apple, pear and avocado keeps the first and third when
        // false and only "pear" when true. A piece whose condition fails counts as not matching,
        // so "boom" is dropped when this is false and kept when it is true.
        bool without;
        // True splits the text at the line delimiter, false at the item delimiter.
        bool lines;
        const char* expected;
    } cases[] = {
        {kWildcard, u"a,b,", u"*", false, false, "a,b,"}, // the empty last item is kept
        {kWildcard, u"a,b,", u"?", false, false, "a,b"},
        {kWildcard, u"apple\npear\navocado", u"a*", false, true, "apple\navocado"},
        {kWildcard, u"apple\npear\navocado", u"a*", true, true, "pear"},
        {kWildcard, u"apple\npear", u"x*", false, true, ""},
        {kWildcard, u"", u"*", false, true, ""},
        {kWildcard, u"ABC,abd", u"abc", false, false, "ABC"},   // caseless by default
        {kWildcard, u"Abc,abc", u"[a]bc", false, false, "abc"}, // sets stay case-sensitive
        {kWildcard, u"caf\u00e9,cafe", u"caf?", false, false, "caf\xc3\xa9,cafe"},
        {kWildcard, u"\u0100x,bx", u"[!a-c]x", false, false, "\xc4\x80x"}, // UTF-16 text
        {kRegex, u"apple\npear\navocado", u"^a", false, true, "apple\navocado"},
        {kRegex, u"apple\npear\navocado", u"e$", true, true, "pear\navocado"},
        {kRegex, u"x1,y,z22", u"[0-9]", false, false, "x1,z22"},
        {kRegex, u"ABC,xyz", u"b", false, false, "ABC"}, // compiled caselessly by default
        {kRegex, u"a,b", u"(", false, false, "error 301"},
        {kCondition, u"apple\nboom\navocado\npear", u"", false, true, "apple\navocado"},
        {kCondition, u"apple\nboom\npear", u"", true, true, "boom\npear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.text).get()) + " / " + Utf8(MakeString(c.pattern).get()));
        // The row with the bad pattern leaves its code in the list, and a later failure would then
        // report both. Because of this clearing, the check after the loop sees just what the last
        // row left, and that row includes a "boom" piece.
        ASSERT_TRUE(Xoexecerrors.clear());
        EXPECT_EQ(Filter(c.kind, c.text, c.pattern, c.without, c.lines), c.expected);
    }
    // A condition that fails for a piece leaves no error behind.
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(StringFilterTest, FollowsTheContextsDelimitersAndOptions) {
    // A delimiter of two characters splits the text into ab, cd and ax, and the same two
    // characters join the kept items again.
    context.setItemDelimiter(MakeString(u"::").get());
    EXPECT_EQ(Filter(kWildcard, u"ab::cd::ax", u"a*", false, false), "ab::ax");
    // From here "AB" no longer fits "a*". The next two checks show that wildcard and regular
    // expression both read the option from the context.
    context.setCaseSensitive(true);
    EXPECT_EQ(Filter(kWildcard, u"AB::ab", u"a*", false, false), "ab");
    EXPECT_EQ(Filter(kRegex, u"AB::ab", u"a", false, false), "ab");
    context.setCaseSensitive(false);
    // The item delimiter is still "::", so this check also shows that the line filter uses its own
    // delimiter. "^" matches at the start of each line, which keeps "two" and "three".
    context.setLineDelimiter(MakeString(u";").get());
    EXPECT_EQ(Filter(kRegex, u"one;two;three", u"^t", false, true), "two;three");
    // Not form-sensitive: composed and decomposed forms match each other.
    context.setFormSensitive(false);
    // The first line is decomposed at its start and composed at its end, while the pattern is
    // composed. The result repeats the line in its own spelling, so normalizing affects the match
    // and not the text handed back.
    EXPECT_EQ(Filter(kRegex, u"e\u0301t\u00e9;x", u"^\u00e9t", false, true), "e\xcc\x81t\xc3\xa9");
    // The same the other way round: a decomposed pattern finds composed text.
    EXPECT_EQ(Filter(kRegex, u"\u00e9;x", u"e\u0301", false, true), "\xc3\xa9");
}

TEST_F(StringFilterTest, MatchesArrayKeysAndElements) {
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoArrayCreateMutable(array.out()));
    // Two keys that differ only in case, each with its own element.
    ASSERT_TRUE(XoArrayStoreValue(array.get(), true, XoNAME("K"), MakeNativeString("apple").get()));
    // The key that was stored first must keep "apple"; the rows below look both keys up.
    ASSERT_TRUE(XoArrayStoreValue(array.get(), true, XoNAME("k"), MakeNativeString("pear").get()));
    // The options are the context's defaults, which ignore case in patterns. The lookup of a key
    // must still tell "K" from "k", or row two would find "apple" and match.
    XoWildcardMatcher wildcard(MakeNativeString("a*").get(), context.getStringOptions());
    XoRegexMatcher regex(MakeString(u"^\u00e9").get(), context.getStringOptions());
    // Both matchers are compiled once and then used for several matches.
    ASSERT_TRUE(wildcard.compile(context));
    ASSERT_TRUE(regex.compile(context));
    struct Case {
        XoPatternMatcher* matcher;
        const char* key;
        // True matches the element stored under the key, false the key itself. With "a*", "K"
        // matches through its element "apple" but not as a key.
        bool elements;
        bool expected;
    } cases[] = {
        {&wildcard, "K", true, true},
        {&wildcard, "k", true, false}, // its own element, not the one of "K"
        {&wildcard, "K", false, false},
        {&wildcard, "missing", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Starts as the opposite of the expected answer, so a call that writes nothing fails the
        // check.
        bool matched = !c.expected;
        // The call must succeed for "missing" as well: a key without an element is a plain
        // non-match and not an error.
        ASSERT_TRUE(c.matcher->matchKeyOrElement(context, array.get(), XoNAME(c.key), c.elements, matched));
        EXPECT_EQ(matched, c.expected);
    }
    // A regular expression sees the composed form of a key.
    XoAutoRef<XoName> decomposed;
    // This key is never stored in the array. The match below asks for the key and not for its
    // element, so the text of the name is enough.
    ASSERT_TRUE(XoNameCreate(MakeString(u"e\u0301t\u00e9").get(), decomposed.out()));
    bool matched = false;
    ASSERT_TRUE(regex.matchKeyOrElement(context, array.get(), decomposed.get(), false, matched));
    EXPECT_TRUE(matched);
}

TEST_F(StringFilterTest, PathologicalRegexIsAnErrorNotAHang) {
    // The limits stay in force after the call, so the lowered time limit would reach later tests
    // if it were not put back at the end.
    XoRegexSetLimits(50, kXoRegexStackLimit);
    // A run of 40 "a" can be divided among the repeats of "(a+)+" in 2 to the power of 39 ways,
    // and each one fails for want of a "b" on this line.
    std::u16string text(40, u'a');
    text += u"\nb";
    // An expectation rather than an assertion, so the limits are restored even when it fails. The
    // code is the one a pattern that does not compile gives.
    EXPECT_EQ(Filter(kRegex, text, u"(a+)+b$", false, true), "error 301");
    XoRegexSetLimits(kXoRegexTimeLimit, kXoRegexStackLimit);
}

} // namespace

#ifdef TARVISH_FAULT_INJECTION

#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <functional>

namespace {

class MatchFaultsTest : public ScriptErrorsFixture {};

// Each operation runs with its nth allocation failing for n = 0, 1, ... until it succeeds: a
// failure hands nothing back and leaves the status at error, and nothing leaks.
TEST_F(MatchFaultsTest, EveryAllocationFailureFailsCleanly) {
    // The text ends with a line break, yet the expected results do not: "apple" and "avocado" are
    // joined by a single break.
    XoAutoRef<XoString> lines = MakeNativeString("apple\npear\navocado\n");
    XoAutoRef<XoString> wide = MakeString(u"\u00e9a,b,\u00e9c");
    XoAutoRef<XoString> star = MakeNativeString("a*");
    XoAutoRef<XoString> regex = MakeNativeString("^a");
    XoAutoRef<XoString> wide_star = MakeString(u"\u00e9*");
    XoAutoRef<XoString> dash = MakeNativeString("-");
    XoAutoRef<XoString> plus = MakeNativeString("+");
    XoAutoRef<XoString> text = MakeNativeString("a-b-c");
    XoAutoRef<XoString> groups = MakeNativeString("(a)-(b)");
    using Operation = std::function<XoStringRef(XoExecContext&)>;
    struct Case {
        const char* name;
        Operation operation;
        // The one text accepted from a pass without an error; a partial result fails the test.
        const char* expected;
    } cases[] = {
        {"wildcard filter",
         [&](XoExecContext& context) {
             XoStringRef result = nullptr;
             XoStringsExecFilterWildcard(context, lines.get(), star.get(), false, true, result);
             return result;
         },
         "apple\navocado"},
        {"wide wildcard filter",
         [&](XoExecContext& context) {
             XoStringRef result = nullptr;
             XoStringsExecFilterWildcard(context, wide.get(), wide_star.get(), true, false, result);
             return result;
         },
         "b"},
        {"regex filter",
         [&](XoExecContext& context) {
             XoStringRef result = nullptr;
             XoStringsExecFilterRegex(context, lines.get(), regex.get(), false, true, result);
             return result;
         },
         "apple\navocado"},
        {"replaceText",
         [&](XoExecContext& context) {
             XoStringRef result = nullptr;
             XoStringsEvalReplaceText(context, text.get(), dash.get(), plus.get(), result);
             return result;
         },
         "a+b+c"},
        {"matchText",
         [&](XoExecContext& context) -> XoStringRef {
             // Both slots start at null, so that they hold a known value when the match stops
             // before filling them.
             XoValueRef slots[2] = {nullptr, nullptr};
             bool matched = false;
             XoStringsEvalMatchText(context, text.get(), groups.get(), slots, 2, matched);
             XoStringRef joined = nullptr;
             // The join runs while the injection is still active and may be the step that fails.
             // Setting the status makes the loop count that as a failure of the operation. After a
             // failed match the slots are not joined.
             if (!context.hasError() &&
                 !XoStringCreateWithStrings(joined, reinterpret_cast<XoStringRef>(slots[0]),
                                            reinterpret_cast<XoStringRef>(slots[1])))
                 context.status = kXoExecStatusError;
             // The slots are released whether the match and the join worked or not; only the
             // joined text goes back to the loop.
             XoValueRelease(slots[0]);
             XoValueRelease(slots[1]);
             return joined;
         },
         "ab"},
        {"matchChunk",
         [&](XoExecContext& context) -> XoStringRef {
             // Here the slots take a start and an end instead of two captures. The first group
             // matches "a", from character 1 to character 1, which joins to "11"; the second group
             // finds no slot left. The join relies on the positions coming back as strings.
             XoValueRef slots[2] = {nullptr, nullptr};
             bool matched = false;
             XoStringsEvalMatchChunk(context, text.get(), groups.get(), slots, 2, matched);
             XoStringRef joined = nullptr;
             if (!context.hasError() &&
                 !XoStringCreateWithStrings(joined, reinterpret_cast<XoStringRef>(slots[0]),
                                            reinterpret_cast<XoStringRef>(slots[1])))
                 context.status = kXoExecStatusError;
             XoValueRelease(slots[0]);
             XoValueRelease(slots[1]);
             return joined;
         },
         "11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long failures = 0;
        for (long n = 0; n < 200; n++) {
            // The status of a failed pass must not carry over, so each pass gets its own context.
            XoExecContext context;
            XoMemoryFailAfter(n);
            XoStringRef result = c.operation(context);
            XoMemoryFailAfter(-1);
            XoErrorReset();
            if (context.hasError()) {
                EXPECT_EQ(result, nullptr) << "allocation " << n;
                XoValueRelease(result);
                // Drops the codes this failure may have added, so that they do not pile up over
                // the passes.
                ASSERT_TRUE(Xoexecerrors.clear());
                failures++;
                continue;
            }
            ASSERT_NE(result, nullptr) << "allocation " << n;
            EXPECT_EQ(Utf8(result), c.expected) << "allocation " << n;
            XoValueRelease(result);
            break;
        }
        // Every operation allocates, so the first failing allocation must have stopped it.
        EXPECT_GT(failures, 0);
    }
}

} // namespace

#endif

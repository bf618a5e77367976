// The string operations behind the text functions and operators: "is among the (chunk)s of"
// under the context's delimiters and case option, case conversion, length in characters,
// "is ascii", containment on character boundaries, the replace command and bidiDirection.
#include "exec/library_strings.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <string>

namespace {

using AmongOperation = void (*)(XoExecContext&, XoStringRef, XoStringRef, bool&);

// Drives the text operators and functions one after another on a shared context and compares their
// answers with tables. Rows that hold a function pointer let one loop run several operations of
// the same signature, and the "is among" tests for text go through a helper that also checks for
// errors. Delimiter and case option stay set on the context for the rest of a test, so the order
// of checks matters wherever one of them is changed.
class StringsTest : public ScriptErrorsFixture {
  protected:
    // The part comes first and the whole second, the reverse of the containment functions tested
    // further down.
    bool Among(AmongOperation operation, std::u16string_view part, std::u16string_view whole) {
        bool result = false;
        operation(context, MakeString(part).get(), MakeString(whole).get(), result);
        EXPECT_FALSE(context.hasError()) << ExecErrors();
        return result;
    }

    XoExecContext context;
};

TEST_F(StringsTest, IsAmongMatchesWholeChunksOnly) {
    // "a,,c" has an empty item between the commas, while "a,c," has just a and c, so an empty
    // needle is found only in the first. A quoted run is one word with its quotes, so "\"b c\"" is
    // found and "b" is not. For code units a needle of several units is found as a run, as "bc" in
    // "abcd".
    struct Case {
        AmongOperation operation;
        std::u16string_view part;
        std::u16string_view whole;
        // The operator's own answer: for the "is not among" rows true means that the part was not
        // found.
        bool expected;
    } cases[] = {
        {XoStringsEvalIsAmongTheItemsOf, u"b", u"a,b,c", true},
        {XoStringsEvalIsAmongTheItemsOf, u"B", u"a,b,c", true}, // caseless by default
        {XoStringsEvalIsAmongTheItemsOf, u"b", u"a,bc", false},
        {XoStringsEvalIsAmongTheItemsOf, u"", u"a,,c", true},  // an empty item
        {XoStringsEvalIsAmongTheItemsOf, u"", u"a,c,", false}, // a trailing comma makes none
        {XoStringsEvalIsAmongTheLinesOf, u"two", u"one\ntwo\n", true},
        {XoStringsEvalIsAmongTheWordsOf, u"\"b c\"", u"a \"b c\" d", true},
        {XoStringsEvalIsAmongTheWordsOf, u"b", u"a \"b c\" d", false},
        {XoStringsEvalIsAmongTheWordsOf, u"", u"a b", false},
        {XoStringsEvalIsAmongTheCodepointsOf, u"\u0301", u"e\u0301", true},
        {XoStringsEvalIsAmongTheCodeunitsOf, u"bc", u"abcd", true},
        {XoStringsEvalIsAmongTheTruewordsOf, u"world", u"Hello, world!", true},
        {XoStringsEvalIsAmongTheTokensOf, u"into", u"put 1 into x", true},
        {XoStringsEvalIsAmongTheTokensOf, u"in", u"put 1 into x", false},
        {XoStringsEvalIsNotAmongTheItemsOf, u"d", u"a,b,c", true},
        {XoStringsEvalIsNotAmongTheLinesOf, u"one", u"one\ntwo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.part).get()) + " in " + Utf8(MakeString(c.whole).get()));
        EXPECT_EQ(Among(c.operation, c.part, c.whole), c.expected);
    }
}

TEST_F(StringsTest, IsAmongFollowsTheDelimiterAndTheCaseOption) {
    context.setItemDelimiter(MakeNativeString("::").get());
    // With "::" as delimiter "b,c" is a single item, comma included.
    EXPECT_TRUE(Among(XoStringsEvalIsAmongTheItemsOf, u"b,c", u"a::b,c::d"));
    // The next check differs from the one above in its capitals and in this option, and capitals
    // alone are ignored by default.
    context.setCaseSensitive(true);
    EXPECT_FALSE(Among(XoStringsEvalIsAmongTheItemsOf, u"B,C", u"a::b,c::d"));
}

TEST_F(StringsTest, IsAmongTheBytesNeedsANonEmptyNeedle) {
    const uint8_t bytes[] = {1, 2, 3};
    XoAutoRef<XoData> whole, part, empty;
    ASSERT_TRUE(XoDataCreateWithBytes(bytes, 3, whole.out()));
    // Bytes 2 and 3, a run that starts inside the whole rather than at its first byte.
    ASSERT_TRUE(XoDataCreateWithBytes(bytes + 1, 2, part.out()));
    ASSERT_TRUE(XoDataCreateWithBytes(bytes, 0, empty.out()));
    bool result = false;
    XoStringsEvalIsAmongTheBytesOf(context, part.get(), whole.get(), result);
    EXPECT_TRUE(result);
    // The result is still true from the call before, so the false checked here must come from this
    // call. The negated call after it finds false and must write true.
    XoStringsEvalIsAmongTheBytesOf(context, empty.get(), whole.get(), result);
    EXPECT_FALSE(result);
    XoStringsEvalIsNotAmongTheBytesOf(context, empty.get(), whole.get(), result);
    EXPECT_TRUE(result);
}

TEST_F(StringsTest, CaseLengthAndAscii) {
    XoAutoRef<XoString> upper;
    XoStringsEvalToUpper(context, MakeString(u"\u00e9t\u00e9").get(), upper.out());
    EXPECT_EQ(Utf8(upper.get()), "\u00c9T\u00c9");
    XoAutoRef<XoString> lower;
    XoStringsEvalToLower(context, MakeString(u"ABC").get(), lower.out());
    EXPECT_EQ(Utf8(lower.get()), "abc");

    int32_t length = 0;
    XoStringsEvalLength(context, MakeString(u"e\u0301\r\n").get(), length);
    EXPECT_EQ(length, 3) << "a combining sequence is one character, CR LF two";

    // Starts at true because the empty text must answer false: having no character outside ASCII
    // is not enough.
    bool ascii = true;
    XoStringsEvalIsAnAsciiString(context, MakeString(u"").get(), ascii);
    EXPECT_FALSE(ascii);
    XoStringsEvalIsAnAsciiString(context, MakeString(u"plain").get(), ascii);
    EXPECT_TRUE(ascii);
    XoStringsEvalIsNotAnAsciiString(context, MakeString(u"caf\u00e9").get(), ascii);
    EXPECT_TRUE(ascii);
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoArrayCreateMutable(array.out()));
    // The operation takes values other than strings; an array is answered with false.
    XoStringsEvalIsAnAsciiString(context, array.get(), ascii);
    EXPECT_FALSE(ascii);
}

TEST_F(StringsTest, CaseUsesTheFullMappings) {
    using CaseOperation = void (*)(XoExecContext&, XoStringRef, XoStringRef&);
    // Upper case may lengthen the text: six letters with a sharp s become the seven of "STRASSE".
    // Native 0xFF maps to U+0178, which no longer fits in one byte. In lower case a sigma depends
    // on its place: the inner one becomes U+03C3, the last one the final form U+03C2.
    struct Case {
        CaseOperation operation;
        // The row owns its text, since native bytes and 16-bit literals need different helpers. In
        // the first row the literal is split after \xDF because a hexadecimal escape would take
        // the following "e" as another digit.
        XoAutoRef<XoString> text;
        std::string expected;
    } cases[] = {
        {XoStringsEvalToUpper,
         MakeNativeString("stra\xDF"
                          "e"),
         "STRASSE"},
        {XoStringsEvalToUpper, MakeString(u"\u00DF\u4E2D"), "SS\u4E2D"},
        {XoStringsEvalToUpper, MakeNativeString("\xFF"), "\u0178"},
        {XoStringsEvalToLower, MakeString(u"\u039F\u03A3\u039F\u03A3"), "\u03BF\u03C3\u03BF\u03C2"},
        {XoStringsEvalToLower, MakeNativeString("\xC9T\xC9"), "\u00E9t\u00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        XoAutoRef<XoString> mapped;
        c.operation(context, c.text.get(), mapped.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(Utf8(mapped.get()), c.expected);
    }
}

TEST_F(StringsTest, ContainmentMatchesWholeCharacters) {
    // An empty part is not contained, yet the whole begins and ends with it. In the row with two
    // e's the first carries an accent and does not count as "e"; the second stands alone, so the
    // text contains "e" and ends with it but does not begin with it.
    struct Case {
        std::u16string_view whole;
        std::u16string_view part;
        bool contains;
        bool begins;
        bool ends;
    } cases[] = {
        {u"abc", u"b", true, false, false},
        {u"abc", u"", false, true, true},
        {u"e\u0301", u"e", false, false, false}, // the needle ends inside a combining sequence
        {u"e\u0301x", u"\u0301x", false, false, false},
        {u"e\u0301 e", u"e", true, false, true}, // a later occurrence on whole characters counts
        {u"e\u0301", u"e\u0301", true, true, true},
        {u"ABC", u"abc", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.part).get()) + " in " + Utf8(MakeString(c.whole).get()));
        XoAutoRef<XoString> whole = MakeString(c.whole), part = MakeString(c.part);
        // Set to the wrong answer first, so that the call has to write the right one.
        bool result = !c.contains;
        XoStringsEvalContains(context, whole.get(), part.get(), result);
        EXPECT_EQ(result, c.contains);
        XoStringsEvalDoesNotContain(context, whole.get(), part.get(), result);
        // The negated operator must be the exact opposite, which makes it true for the empty part.
        EXPECT_EQ(result, !c.contains);
        XoStringsEvalBeginsWith(context, whole.get(), part.get(), result);
        EXPECT_EQ(result, c.begins);
        XoStringsEvalEndsWith(context, whole.get(), part.get(), result);
        EXPECT_EQ(result, c.ends);
    }
}

TEST_F(StringsTest, ReplaceChangesTheContainerText) {
    // Inserted text is not searched again: "+-" contains the pattern "-", yet "a-b-c" ends as
    // "a+-b+-c". Matches are taken from the left without overlap, so "aaa" with "aa" becomes "ba".
    // An empty pattern changes nothing.
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        bool case_sensitive;
        const char* expected;
    } cases[] = {
        {"a-b-c", "-", "+-", false, "a+-b+-c"}, {"Abcabc", "ABC", "x", false, "xx"},
        {"Abcabc", "abc", "x", true, "Abcx"},   {"abc", "", "x", false, "abc"},
        {"aaa", "aa", "b", false, "ba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set for each row, because the third row turns the option on and the context would keep
        // it.
        context.setCaseSensitive(c.case_sensitive);
        XoAutoRef<XoString> text;
        // The replace changes the string it is given, so it gets a mutable copy, which is also
        // where the result is read.
        ASSERT_TRUE(XoStringMutableCopy(MakeNativeString(c.text).get(), text.out()));
        XoStringsExecReplace(context, MakeNativeString(c.pattern).get(),
                             MakeNativeString(c.replacement).get(), text.get());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(Utf8(text.get()), c.expected);
    }
}

TEST_F(StringsTest, BidiDirectionFollowsTheFirstStrongCharacter) {
    struct Case {
        std::u16string_view text;
        const char* expected;
    } cases[] = {
        {u"", "ltr"}, {u"abc", "ltr"}, {u"123 \u05D0", "rtl"}, {u"\u0627b", "rtl"}, {u"a\u0627", "ltr"},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoString> direction;
        XoStringsEvalBidiDirection(context, MakeString(c.text).get(), direction.out());
        EXPECT_EQ(Utf8(direction.get()), c.expected) << Utf8(MakeString(c.text).get());
    }
}

} // namespace

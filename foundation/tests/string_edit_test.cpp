// Editing mutable strings: the edits in either storage, widening only when needed, the facts
// after an edit, case mapping, line endings, and allocation failures.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/locale.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/memory.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Runs edits on mutable strings and compares the UTF-16 units that result with an expected text,
// along with whether the storage is still native. The table tests share one shape: a row supplies
// a start text and a callable, the loop builds a string, applies the callable in place and reads
// the same string back. Refused edits must return false, leave an error to be caught and keep the
// text. With fault injection compiled in, the edits are repeated with one more allocation allowed
// each time until they succeed, so that each failure point is visited in turn.
XoStringHolder MutableOf(XoStringRef source) {
    XoStringHolder copy;
    EXPECT_TRUE(XoStringMutableCopy(source, copy.out()));
    return copy;
}

// One row of the edit table. The start text is written as UTF-16 even for native rows, where each
// unit is narrowed to one byte, so a native row must start with plain ASCII. The storage expected
// afterwards is given apart from the text, because the same units can be held in either form.
struct EditCase {
    const char* name;
    bool unicode; // start from UTF-16 storage
    std::u16string start;
    std::function<bool(XoStringRef)> edit;
    std::u16string expected;
    bool expect_native;
};

// Positions and ranges count UTF-16 units and are clamped to the text: removing (2, 100) from six
// units leaves "ab", and replacing (7, 7) in "abc" becomes an append. An argument that is the
// edited string itself is read as it was before the edit, so "abc" inserted into itself at 1 gives
// a + abc + bc. The last number of a pad is a repeat count, not a target length: "xy" three times
// at 1 turns "ab" into "axyxyxyb". The native byte 0x80 stands for U+20AC, which is why that unit
// does not widen a native string.
const EditCase kEdits[] = {
    {"append a unit without a native form widens", false, u"ab",
     [](XoStringRef s) { return XoStringAppendChar(s, u'\u4E2D'); }, u"ab\u4E2D", false},
    {"append native text to UTF-16 keeps UTF-16", true, u"\u4E2D",
     [](XoStringRef s) { return XoStringAppendNativeChars(s, "c\x80", 2); }, u"\u4E2Dc\u20AC", false},
    {"append native characters with room for them", false, u"ab",
     [](XoStringRef s) { return XoStringAppendNativeChars(s, "cd", 2); }, u"abcd", true},
    {"append native characters past the room", false, u"ab",
     [](XoStringRef s) { return XoStringAppendNativeChars(s, std::string(300, 'x').c_str(), 300); },
     u"ab" + std::u16string(300, u'x'), true},
    {"append the string's own characters", false, u"abc",
     [](XoStringRef s) { return XoStringAppendNativeChars(s, XoStringGetNativeCharPtr(s), 2); }, u"abcab",
     true},
    {"a unit with a native form stays native", false, u"ab",
     [](XoStringRef s) { return XoStringInsertChar(s, 1, u'\u20AC'); }, u"a\u20ACb", true},
    {"insert beyond the length appends", false, u"ab",
     [](XoStringRef s) { return XoStringInsertNativeChars(s, 99, "cd", 2); }, u"abcd", true},
    {"insert a string into itself", false, u"abc", [](XoStringRef s) { return XoStringInsert(s, 1, s); },
     u"aabcbc", true},
    {"insert itself into UTF-16", true, u"x\u4E2D", [](XoStringRef s) { return XoStringInsert(s, 2, s); },
     u"x\u4E2Dx\u4E2D", false},
    {"prepend a substring", false, u"ab",
     [](XoStringRef s) { return XoStringPrependSubstring(s, MakeNative("xyz").get(), XoRangeMake(1, 2)); },
     u"yzab", true},
    {"prepend UTF-16 into native", false, u"ab",
     [](XoStringRef s) { return XoStringPrepend(s, MakeUnicode(u"\u4E2D").get()); }, u"\u4E2Dab", false},
    {"prepend native characters", true, u"\u4E2D",
     [](XoStringRef s) { return XoStringPrependNativeChar(s, '\x80'); }, u"\u20AC\u4E2D", false},
    {"code points above U+FFFF take a pair", false, u"ab",
     [](XoStringRef s) { return XoStringInsertCodepoint(s, 1, 0x1F600) && XoStringPrependCodepoint(s, 'z'); },
     u"za\U0001F600b", false},
    {"append a code point", false, u"a", [](XoStringRef s) { return XoStringAppendCodepoint(s, 0xE9); },
     u"a\u00E9", true},
    {"remove a clamped range", false, u"abcdef",
     [](XoStringRef s) { return XoStringRemove(s, XoRangeMake(2, 100)); }, u"ab", true},
    {"remove beyond the end", true, u"ab\u4E2D",
     [](XoStringRef s) { return XoStringRemove(s, XoRangeMake(9, 2)); }, u"ab\u4E2D", false},
    {"keep a range", false, u"abcdef", [](XoStringRef s) { return XoStringSubstring(s, XoRangeMake(1, 3)); },
     u"bcd", true},
    {"keep to the end", true, u"ab\u4E2Dd",
     [](XoStringRef s) { return XoStringSubstring(s, XoRangeMake(2, kXoRangeToEnd)); }, u"\u4E2Dd", false},
    {"replace growing", false, u"abcd",
     [](XoStringRef s) { return XoStringReplace(s, XoRangeMake(1, 2), MakeNative("XYZ").get()); }, u"aXYZd",
     true},
    {"replace shrinking", false, u"abcd",
     [](XoStringRef s) { return XoStringReplace(s, XoRangeMake(0, 3), MakeNative("Z").get()); }, u"Zd", true},
    {"replace with UTF-16 widens", false, u"abcd",
     [](XoStringRef s) { return XoStringReplace(s, XoRangeMake(1, 1), MakeUnicode(u"\u4E2D\u4E2E").get()); },
     u"a\u4E2D\u4E2Ecd", false},
    {"replace with native text into UTF-16", true, u"\u4E2D\u4E2E",
     [](XoStringRef s) { return XoStringReplace(s, XoRangeMake(1, 5), MakeNative("\x80!").get()); },
     u"\u4E2D\u20AC!", false},
    {"replace with itself", false, u"abc",
     [](XoStringRef s) { return XoStringReplace(s, XoRangeMake(1, 1), s); }, u"aabcc", true},
    {"replace a clamped range", false, u"abc",
     [](XoStringRef s) { return XoStringReplace(s, XoRangeMake(7, 7), MakeNative("!").get()); }, u"abc!",
     true},
    {"pad", false, u"ab", [](XoStringRef s) { return XoStringPad(s, 1, 3, MakeNative("xy").get()); },
     u"axyxyxyb", true},
    {"pad UTF-16 text into native", false, u"ab",
     [](XoStringRef s) { return XoStringPad(s, 5, 2, MakeUnicode(u"\u4E2D").get()); }, u"ab\u4E2D\u4E2D",
     false},
    {"pad with itself", false, u"ab", [](XoStringRef s) { return XoStringPad(s, 0, 2, s); }, u"ababab", true},
    {"pad nothing", false, u"ab", [](XoStringRef s) { return XoStringPad(s, 1, 0, MakeNative("x").get()); },
     u"ab", true},
};

TEST(StringEdit, Edits) {
    for (const EditCase& c : kEdits) {
        SCOPED_TRACE(c.name);
        // The narrowing copies unit by unit and converts nothing, which holds only for ASCII start
        // texts.
        XoStringHolder string =
            c.unicode ? MutableUnicode(c.start) : MakeMutable(std::string(c.start.begin(), c.start.end()));
        // The starting storage is checked first; if the helper returned the other form, a row
        // about widening or staying native would pass without testing it.
        ASSERT_EQ(XoStringIsNative(string.get()), !c.unicode);
        // A refused edit ends the whole test here, so the rows after it are not run.
        ASSERT_TRUE(c.edit(string.get()));
        EXPECT_EQ(UnitsOf(string.get()), c.expected);
        EXPECT_EQ(XoStringIsNative(string.get()), c.expect_native);
        // A successful edit must not leave an error behind from some step it recovered from.
        EXPECT_FALSE(XoErrorIsPending());
    }
}

// A mutable copy may go on reading the characters of its source until it is edited, so the first
// edit has to give it text of its own. Here the inserted string is that very source, which makes
// the two overlap at the worst moment.
TEST(StringEdit, EditingAnIndirectStringLeavesItsSourceAlone) {
    XoStringHolder source = MakeNative("abc");
    XoStringHolder copy = MutableOf(source.get());
    ASSERT_TRUE(XoStringInsert(copy.get(), 1, source.get()));
    // The copy is "aabcbc" by now; padding it at 0 with itself, once, doubles it.
    ASSERT_TRUE(XoStringPad(copy.get(), 0, 1, copy.get()));
    EXPECT_EQ(UnitsOf(copy.get()), u"aabcbcaabcbc");
    EXPECT_EQ(UnitsOf(source.get()), u"abc");
}

// Each refusal is caught before the next call, so that an error left from one step cannot be
// mistaken for the result of another.
TEST(StringEdit, RefusedEdits) {
    XoStringHolder immutable = MakeNative("abc");
    EXPECT_FALSE(XoStringInsertChar(immutable.get(), 0, u'x'));
    // Filled in by the catch below, which hands the error over to the caller; each one caught has
    // to be released.
    XoErrorRef error;
    ASSERT_TRUE(XoErrorCatch(error));
    XoValueRelease(error);
    EXPECT_EQ(UnitsOf(immutable.get()), u"abc");

    XoStringHolder string = MakeMutable("ab");
    // 0x10FFFF is the last Unicode code point, so this is the first value out of range.
    EXPECT_FALSE(XoStringAppendCodepoint(string.get(), 0x110000));
    ASSERT_TRUE(XoErrorCatch(error));
    XoValueRelease(error);
    // Two units repeated 0x40000000 times would need 0x80000000 units. The size is refused as out
    // of memory, before the text is touched.
    EXPECT_FALSE(XoStringPad(string.get(), 0, 0x40000000, MakeNative("ab").get()));
    EXPECT_TRUE(CatchOutOfMemory());
    // One check covers both refusals above: neither the bad code point nor the oversized pad left
    // a partial edit.
    EXPECT_EQ(UnitsOf(string.get()), u"ab");
}

// The facts after edits are those of the text, whichever way it got there. (They may be
// conservative: only text that could be native is claimed basic and trivial.)
TEST(StringEdit, FactsFollowTheText) {
    // A single string goes through all the steps, so a fact left stale by one edit shows up after
    // the next.
    XoStringHolder string = MakeMutable("ab");
    // The combining accent lands between the letters and has no native form, so this one unit both
    // widens the string and ends its being trivial.
    ASSERT_TRUE(XoStringInsertChar(string.get(), 1, u'\u0301'));
    EXPECT_FALSE(XoStringIsTrivial(string.get()));
    EXPECT_FALSE(XoStringCanBeNative(string.get()));
    // The code point takes a surrogate pair, so the text is now five units: two for the pair, then
    // a, U+0301 and b.
    ASSERT_TRUE(XoStringInsertCodepoint(string.get(), 0, 0x1F600));
    EXPECT_FALSE(XoStringIsBasic(string.get()));
    // Three units cover the whole pair and the a. The accent is now first and still keeps the text
    // from being trivial.
    ASSERT_TRUE(XoStringRemove(string.get(), XoRangeMake(0, 3)));
    EXPECT_EQ(UnitsOf(string.get()), u"\u0301b");
    EXPECT_FALSE(XoStringIsTrivial(string.get()));
    // Only "b" is left. The facts must be worked out again from what remains, as the text once
    // held both an accent and a pair.
    ASSERT_TRUE(XoStringRemove(string.get(), XoRangeMake(0, 1)));
    EXPECT_TRUE(XoStringIsTrivial(string.get()));
    EXPECT_TRUE(XoStringIsBasic(string.get()));
    EXPECT_TRUE(XoStringCanBeNative(string.get()));
    // Text that could be native stays so through native edits.
    ASSERT_TRUE(XoStringInsertNativeChars(string.get(), 0, "\x80", 1));
    EXPECT_TRUE(XoStringCanBeNative(string.get()));
    // Replaces the U+20AC just inserted with a surrogate pair, so a replacement has to bring in
    // the facts of the new text as well as drop those of the old.
    ASSERT_TRUE(XoStringReplace(string.get(), XoRangeMake(0, 1), MakeUnicode(u"\U0001F600").get()));
    EXPECT_FALSE(XoStringCanBeNative(string.get()));
    EXPECT_FALSE(XoStringIsBasic(string.get()));
}

// Maps case in place, in native and UTF-16 storage, with the basic locale, a Turkish one, and
// folding under different comparison options.
TEST(StringEdit, CaseMapping) {
    struct Case {
        const char* name;
        // A factory and not a string, since the mapping changes the string it is given.
        std::function<XoStringHolder()> make;
        std::function<bool(XoStringRef)> map;
        std::u16string expected;
    };
    XoLocaleRef turkish = nullptr;
    // Created before the table because one row captures this variable by reference; it has to stay
    // alive until the loop is done.
    ASSERT_TRUE(XoLocaleCreateWithName(MakeNative("tr_TR").get(), turkish));
    const Case cases[] = {
        {"native upper of 0xFF is 0x9F, 0xDF stays",
         [] {
             return MakeMutable("\xFF\xDF"
                                "a");
         },
         [](XoStringRef s) { return XoStringUppercase(s, kXoBasicLocale); }, u"\u0178\u00DFA"},
        {"native lower",
         [] {
             return MakeMutable("\xC0"
                                "B\x8A");
         },
         [](XoStringRef s) { return XoStringLowercase(s, kXoBasicLocale); }, u"\u00E0b\u0161"},
        {"full upper case changes the length", [] { return MutableUnicode(u"stra\u00DFe\u4E2D"); },
         [](XoStringRef s) { return XoStringUppercase(s, kXoBasicLocale); }, u"STRASSE\u4E2D"},
        {"lower case follows the locale", [] { return MutableUnicode(u"I\u4E2D"); },
         [&turkish](XoStringRef s) { return XoStringLowercase(s, turkish); }, u"\u0131\u4E2D"},
        {"fold under options 2", [] { return MutableUnicode(u"\u00C0\u03A3\u4E2D"); },
         [](XoStringRef s) { return XoStringFold(s, kXoStringOptionsCaseless); }, u"\u00E0\u03C3\u4E2D"},
        {"fold native under options 3", [] { return MakeMutable("ABC\xDE"); },
         [](XoStringRef s) { return XoStringFold(s, kXoStringOptionsNormalizedCaseless); }, u"abc\u00FE"},
        {"no fold under options 1", [] { return MakeMutable("ABC"); },
         [](XoStringRef s) { return XoStringFold(s, kXoStringOptionsNormalized); }, u"ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XoStringHolder string = c.make();
        ASSERT_TRUE(c.map(string.get()));
        EXPECT_EQ(UnitsOf(string.get()), c.expected);
    }
    XoLocaleRelease(turkish);
}

// Checks the converted text and the style reported for the source, which is a separate output and
// does not depend on the target.
TEST(StringEdit, LineEndings) {
    struct Case {
        std::u16string text;
        bool unicode;
        XoLineEndingStyle target;
        uint32_t options;
        std::u16string expected;
        XoLineEndingStyle found;
    };
    // The style found is that of the first CR, LF or CRLF: "a\rb\nc" reports CR. U+2029 and U+2028
    // do not count, and text with no ending reports LF. A CRLF is one ending, so "\r\n\r\n"
    // becomes two CRs and not four. Options 0 keeps both separators, 1 turns U+2029 into the
    // target ending, and 3 also turns U+2028 into U+000B.
    const Case cases[] = {
        {u"a\r\nb\rc", false, kXoLineEndingLF, 0, u"a\nb\nc", kXoLineEndingCRLF},
        {u"a\nb", false, kXoLineEndingCRLF, 0, u"a\r\nb", kXoLineEndingLF},
        {u"a\rb", false, kXoLineEndingLF, 0, u"a\nb", kXoLineEndingCR},
        {u"a\rb\nc", false, kXoLineEndingCR, 0, u"a\rb\rc", kXoLineEndingCR},
        {u"a\nb\rc", false, kXoLineEndingLF, 0, u"a\nb\nc", kXoLineEndingLF},
        {u"a\r", false, kXoLineEndingCRLF, 0, u"a\r\n", kXoLineEndingCR},
        {u"\r\n\r\n", false, kXoLineEndingCR, 0, u"\r\r", kXoLineEndingCRLF},
        {u"", false, kXoLineEndingCRLF, 0, u"", kXoLineEndingLF},
        // Native text already in line-feed form comes back as it is.
        {u"a\nb\n", false, kXoLineEndingLF, 3, u"a\nb\n", kXoLineEndingLF},
        {u"ab", false, kXoLineEndingLF, 0, u"ab", kXoLineEndingLF},
        {u"a\u2029b\u2028c\r\n", true, kXoLineEndingCRLF, 3, u"a\r\nb\u000Bc\r\n", kXoLineEndingCRLF},
        {u"a\u2029b\u2028c", true, kXoLineEndingCRLF, 0, u"a\u2029b\u2028c", kXoLineEndingLF},
        {u"\u4E2D\u2029\r", true, kXoLineEndingLF, 1, u"\u4E2D\n\n", kXoLineEndingCR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text.begin(), c.text.end())));
        XoStringHolder source =
            c.unicode ? MakeUnicode(c.text) : MakeNative(std::string(c.text.begin(), c.text.end()));
        XoStringHolder result;
        // Starts at a value that no row expects, so a call that forgets to write the style fails
        // the comparison.
        XoLineEndingStyle found = XoLineEndingStyle(9);
        ASSERT_TRUE(XoStringNormalizeLineEndings(source.get(), c.target, c.options, result.out(), &found));
        EXPECT_EQ(UnitsOf(result.get()), c.expected);
        EXPECT_EQ(found, c.found);
        EXPECT_FALSE(XoStringIsMutable(result.get()));
    }
    // A mutable text in line-feed form gives an immutable copy; the text stays as it was.
    XoStringHolder editable = MakeMutable("a\nb");
    XoStringHolder result;
    // The style output is optional; null asks for the text alone.
    ASSERT_TRUE(XoStringNormalizeLineEndings(editable.get(), kXoLineEndingLF, 0, result.out(), nullptr));
    EXPECT_EQ(UnitsOf(result.get()), u"a\nb");
    EXPECT_FALSE(XoStringIsMutable(result.get()));
    // Editing the source afterwards shows that the result does not share its characters, even
    // though no ending had to change.
    ASSERT_TRUE(XoStringAppendNativeChars(editable.get(), "c", 1));
    EXPECT_EQ(UnitsOf(result.get()), u"a\nb");
}

#ifdef TARVISH_FAULT_INJECTION

// Every edit fails cleanly at every allocation it makes: false, out-of-memory pending, the
// text unchanged (and nothing leaked, which LeakSanitizer checks at exit).
TEST(StringEditFaults, EveryAllocationFailureLeavesTheTextAlone) {
    // Rows hold a factory so that each attempt starts from a new string, with the text expected
    // once the edit finally succeeds.
    struct Case {
        const char* name;
        std::function<XoStringHolder()> make;
        std::function<bool(XoStringRef)> edit;
        std::u16string expected;
    };
    // These two are built before any failure is armed, so only allocations made by the edit itself
    // are counted. The rows capture them by reference.
    XoStringHolder wide = MakeUnicode(std::u16string(200, u'\u4E2D'));
    XoStringHolder native = MakeNative(std::string(300, 'n'));
    const Case cases[] = {
        {"insert widening an indirect string", [] { return MutableOf(MakeNative("ab").get()); },
         [&](XoStringRef s) { return XoStringInsert(s, 1, wide.get()); },
         u"a" + std::u16string(200, u'\u4E2D') + u"b"},
        {"prepend itself", [] { return MakeMutable("abc"); },
         [](XoStringRef s) { return XoStringPrepend(s, s); }, u"abcabc"},
        {"replace growing", [] { return MakeMutable("abc"); },
         [&](XoStringRef s) { return XoStringReplace(s, XoRangeMake(1, 1), native.get()); },
         u"a" + std::u16string(300, u'n') + u"c"},
        {"pad", [] { return MakeMutable("ab"); },
         [&](XoStringRef s) { return XoStringPad(s, 1, 3, wide.get()); },
         u"a" + std::u16string(600, u'\u4E2D') + u"b"},
        {"upper case", [] { return MutableUnicode(u"\u00DF\u4E2D"); },
         [](XoStringRef s) { return XoStringUppercase(s, kXoBasicLocale); }, u"SS\u4E2D"},
        {"fold", [] { return MutableUnicode(u"A\u4E2D"); },
         [](XoStringRef s) { return XoStringFold(s, kXoStringOptionsCaseless); }, u"a\u4E2D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With n at 0 the first allocation fails, with 1 the second, and so on. The loop ends at
        // the first n that lets the edit succeed, so the number of allocations need not be known.
        for (long n = 0;; ++n) {
            // Bounds the loop in case an edit keeps failing however many allocations it is
            // granted.
            ASSERT_LT(n, 200) << "never succeeded";
            XoStringHolder string = c.make();
            std::u16string before = UnitsOf(string.get());
            // Armed only around the edit: building the string and reading its text come before,
            // and the checks come after failures are switched off again.
            XoMemoryFailAfter(n);
            bool succeeded = c.edit(string.get());
            XoMemoryFailAfter(-1);
            if (succeeded) {
                EXPECT_EQ(UnitsOf(string.get()), c.expected);
                break;
            }
            EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
            // An edit that widens, grows or maps in several steps must not show any of them until
            // the last allocation has succeeded.
            EXPECT_EQ(UnitsOf(string.get()), before);
        }
    }
    // The same walk for line endings, which make a new string instead of editing one.
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 20);
        XoStringHolder source = MakeUnicode(u"a\r\nb\u2029");
        // A plain reference, starting at null, shows whether a failed call wrote to its output; on
        // success the test has to release it.
        XoStringRef result = nullptr;
        XoMemoryFailAfter(n);
        bool made = XoStringNormalizeLineEndings(source.get(), kXoLineEndingCRLF, 1, result, nullptr);
        XoMemoryFailAfter(-1);
        if (made) {
            // The CRLF is kept as one ending and options 1 turns U+2029 into a second.
            EXPECT_EQ(UnitsOf(result), u"a\r\nb\r\n");
            XoValueRelease(result);
            break;
        }
        EXPECT_TRUE(CatchOutOfMemory());
        EXPECT_EQ(result, nullptr);
    }
}

#endif

} // namespace

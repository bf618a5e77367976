// The offset functions: counting from the chunk after the skipped ones, the wholeMatches rule
// of lineOffset and itemOffset, characters rather than code units, and byte offsets.
#include "exec/library_strings.h"
#include "foundation/values/data.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <string>

namespace {

using OffsetOperation = void (*)(XoExecContext&, XoStringRef, XoStringRef, uint32_t, uint32_t&);

// Calls the offset functions with a needle, a haystack and a number of chunks to skip, and checks
// the position they write: 1 for the first chunk after the skipped ones, 0 for not found. Line,
// item and character offsets share one signature and go through a helper, while byte offsets take
// data values and are called directly. The fixture's context carries delimiter, case option and
// the whole-match rule from one call to the next within a test.
class StringOffsetsTest : public ScriptErrorsFixture {
  protected:
    uint32_t Offset(OffsetOperation operation, std::u16string_view needle, std::u16string_view haystack,
                    uint32_t skip) {
        // No row expects this value, so an operation that leaves the offset unwritten is noticed.
        uint32_t offset = 12345;
        // The temporary strings live until the end of this statement, so the references taken from
        // them stay valid for the whole call.
        operation(context, MakeString(needle).get(), MakeString(haystack).get(), skip, offset);
        EXPECT_FALSE(context.hasError()) << ExecErrors();
        return offset;
    }

    XoExecContext context;
};

// One row for the line, item and character tests. The whole-match flag is read only by the test of
// lines and items.
struct OffsetCase {
    OffsetOperation operation;
    std::u16string_view needle;
    std::u16string_view haystack;
    uint32_t skip;
    bool whole_matches;
    uint32_t expected;
};

TEST_F(StringOffsetsTest, DelimitedOffsets) {
    // In "bb,ab,b,c" the needle "b" begins item 1 and ends item 2, but only item 3 equals it, so a
    // whole match gives 3. Skipping one item leaves "ab,b,c" and gives 2. Without the whole-match
    // rule "abc,b" gives 1, as containing the needle is enough.
    const OffsetCase cases[] = {
        {XoStringsEvalLineOffset, u"b", u"a\nb\nc", 0, false, 2},
        {XoStringsEvalLineOffset, u"x", u"a\nxb\nx", 2, false, 1}, // lines 2 and 3, after skipping 2
        {XoStringsEvalLineOffset, u"x", u"a\nxb\nx", 1, false, 1},
        {XoStringsEvalLineOffset, u"x", u"a\nb", 5, false, 0}, // skipped beyond the text
        {XoStringsEvalLineOffset, u"", u"a\nb", 0, false, 0},
        {XoStringsEvalLineOffset, u"B", u"a\nb", 0, false, 2}, // caseless by default
        {XoStringsEvalItemOffset, u"b", u"abc,b", 0, false, 1},
        {XoStringsEvalItemOffset, u"b", u"abc,b", 0, true, 2},
        {XoStringsEvalItemOffset, u"b", u"bb,ab,b,c", 0, true, 3}, // a later part of a chunk is not whole
        {XoStringsEvalItemOffset, u"b", u"bb,ab,b,c", 1, true, 2},
        {XoStringsEvalItemOffset, u"b", u"bb,ab", 0, true, 0},
        {XoStringsEvalItemOffset, u"b", u"a,,b", 0, true, 3}, // an empty chunk is counted
        {XoStringsEvalItemOffset, u"b", u"b", 0, true, 1},
        {XoStringsEvalItemOffset, u"c", u"a,b,c", 1, true, 2},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.needle).get()) + " in " + Utf8(MakeString(c.haystack).get()) +
                     ", skip " + std::to_string(c.skip) + (c.whole_matches ? ", whole" : ""));
        // Set for every row, because the context keeps the value of the row before.
        context.wholeMatches = c.whole_matches;
        EXPECT_EQ(Offset(c.operation, c.needle, c.haystack, c.skip), c.expected);
    }
}

TEST_F(StringOffsetsTest, ItemOffsetFollowsTheDelimiter) {
    context.setItemDelimiter(MakeNativeString("::").get());
    // The comma is ordinary text now: the items are "a,b" and "c".
    EXPECT_EQ(Offset(XoStringsEvalItemOffset, u"c", u"a,b::c", 0), 2u);
    context.wholeMatches = 1;
    // "a,b" contains the needle without being equal to it, so the second item is the first whole
    // match.
    EXPECT_EQ(Offset(XoStringsEvalItemOffset, u"b", u"a,b::b::c", 0), 2u);
}

TEST_F(StringOffsetsTest, CharacterOffsetsCountCharacters) {
    // Skipping 3 in "abcabc" leaves "abc", where "c" is at 3 and not at 6. Skipping counts
    // characters too: in the row that skips 2, the accented e and the x are passed over as two
    // characters although they take three units, and the remaining "x" is again character 2.
    const OffsetCase cases[] = {
        {XoStringsEvalOffset, u"c", u"abc", 0, false, 3},
        {XoStringsEvalOffset, u"c", u"abcabc", 3, false, 3}, // counted from after the skipped characters
        {XoStringsEvalOffset, u"a", u"abc", 1, false, 0},
        {XoStringsEvalOffset, u"", u"abc", 0, false, 0},
        {XoStringsEvalOffset, u"x", u"e\u0301x", 0, false, 2}, // a combining sequence is one character
        {XoStringsEvalOffset, u"x", u"e\u0301xe\u0301x", 2, false, 2},
        {XoStringsEvalOffset, u"x", u"\U0001F600x", 0, false, 2}, // so is a surrogate pair
        {XoStringsEvalOffset, u"X", u"abx", 0, false, 3},
        {XoStringsEvalOffset, u"b", u"ab", 9, false, 0},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.needle).get()) + " in " + Utf8(MakeString(c.haystack).get()) +
                     ", skip " + std::to_string(c.skip));
        EXPECT_EQ(Offset(c.operation, c.needle, c.haystack, c.skip), c.expected);
    }
    // Comes after the loop because a row above expects "X" to find "x".
    context.setCaseSensitive(true);
    EXPECT_EQ(Offset(XoStringsEvalOffset, u"X", u"abx", 0), 0u);
}

TEST_F(StringOffsetsTest, ByteOffsets) {
    // Skipping 2 bytes of "abcabc" leaves "cabc", with "bc" at 3. "A" is not found in "abc"
    // although the context ignores case, since bytes are compared by value.
    struct Case {
        std::string needle;
        std::string haystack;
        uint32_t skip;
        uint32_t expected;
    } cases[] = {
        {"c", "abc", 0, 3}, {"bc", "abcabc", 2, 3}, {"a", "abc", 1, 0},
        {"", "abc", 0, 0},  {"A", "abc", 0, 0},     {"c", "abc", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle + " in " + c.haystack);
        XoAutoRef<XoData> needle, haystack;
        // The size is passed explicitly, so the empty needle becomes data of length 0.
        ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(c.needle.data()),
                                          uint32_t(c.needle.size()), needle.out()));
        ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(c.haystack.data()),
                                          uint32_t(c.haystack.size()), haystack.out()));
        uint32_t offset = 12345;
        XoStringsEvalByteOffset(context, needle.get(), haystack.get(), c.skip, offset);
        EXPECT_EQ(offset, c.expected);
    }
}

} // namespace

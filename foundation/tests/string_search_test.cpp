// Searching: index searches, finding, counting and dividing in every pairing of storages;
// splitting, delimited chunks, find-and-replace and wildcard matching with their edge cases;
// allocation failures.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/string_edit.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Found by argument-dependent lookup, so at namespace scope; internal to this file.
static bool operator==(const XoRange& a, const XoRange& b) {
    // The offset matters even when the length is 0: the delimiter cases tell an empty range at the
    // start of the text from one at its end.
    return a.offset == b.offset && a.length == b.length;
}

// Used by GoogleTest when a range comparison fails, so the message shows the two numbers.
static void PrintTo(const XoRange& range, std::ostream* os) {
    *os << "{" << range.offset << ", " << range.length << "}";
}

namespace {

constexpr XoStringOptions kExact = kXoStringOptionsExact;
constexpr XoStringOptions kNormalized = kXoStringOptionsNormalized;
constexpr XoStringOptions kCaseless = kXoStringOptionsCaseless;
constexpr XoStringOptions kBoth = kXoStringOptionsNormalizedCaseless;

// The text in native storage when it has a native form, and in UTF-16 storage.
std::vector<XoStringHolder> Storages(std::u16string_view text) {
    // The UTF-16 form is present for any text. MakeChars picks the storage itself, so its result
    // is added only when it came out native: "abc" gives two forms, text with U+4E2D gives one.
    std::vector<XoStringHolder> forms{MakeUnicode(text)};
    XoStringHolder chars = MakeChars(text);
    if (XoStringIsNative(chars.get())) forms.push_back(chars);
    return forms;
}

using Index = std::optional<uint32_t>;

// Runs a search over every pairing of storages and checks they all agree with `expected`.
void ExpectEverywhere(std::u16string_view hay, std::u16string_view needle,
                      const std::function<Index(XoStringRef, XoStringRef)>& search, Index expected) {
    // Up to four runs for one case. The trace names the pairing, because the storages are the only
    // difference between the runs.
    for (const XoStringHolder& h : Storages(hay))
        for (const XoStringHolder& n : Storages(needle)) {
            SCOPED_TRACE(testing::Message()
                         << (XoStringIsNative(h.get()) ? "native" : "UTF-16") << " haystack, "
                         << (XoStringIsNative(n.get()) ? "native" : "UTF-16") << " needle");
            // Comparing optionals checks both facts at once: whether there was a match and, if so,
            // where.
            EXPECT_EQ(search(h.get(), n.get()), expected);
        }
}

// The search is stored as a function so that first, last, ranged and counting searches share one
// table. For a counting search expected holds the count, not an index.
struct IndexCase {
    const char* name;
    std::u16string hay, needle;
    std::function<Index(XoStringRef, XoStringRef)> search;
    Index expected;
};

// Turns the library's style, a bool result with an index written through a reference, into an
// optional. The callable is captured by value because the returned function outlives this call.
template <typename F> std::function<Index(XoStringRef, XoStringRef)> Searching(F f) {
    return [f](XoStringRef h, XoStringRef n) -> Index {
        // The seed makes a success that wrote no index visible as a wrong position.
        uint32_t index = 0xDEAD;
        if (!f(h, n, index)) return std::nullopt;
        return index;
    };
}

// Here and in the helpers below the capture must be by copy: the parameters are gone by the time a
// table row runs its search.
auto FirstFrom(uint32_t offset, XoStringOptions options) {
    return Searching([=](XoStringRef h, XoStringRef n, uint32_t& i) {
        return XoStringFirstIndexOf(h, n, offset, options, i);
    });
}
// The offset bounds the end of the match, not its start. In "abcab" the last "ab" covers units 3
// to 5, so LastBefore(5) finds 3 while LastBefore(4) has to fall back to 0.
auto LastBefore(uint32_t offset, XoStringOptions options) {
    return Searching([=](XoStringRef h, XoStringRef n, uint32_t& i) {
        return XoStringLastIndexOf(h, n, offset, options, i);
    });
}
// The whole match must lie inside the range, but the index reported is counted from the start of
// the string: "ca" in "abcabcab" within {3, 5} is found at 5.
auto FirstIn(XoRange range, XoStringOptions options) {
    return Searching([=](XoStringRef h, XoStringRef n, uint32_t& i) {
        return XoStringFirstIndexOfStringInRange(h, n, range, options, i);
    });
}
// {1, 6} ends at unit 7, so in "abcabcab" the "ab" at 6 sticks out and the one at 3 is the answer.
auto LastIn(XoRange range, XoStringOptions options) {
    return Searching([=](XoStringRef h, XoStringRef n, uint32_t& i) {
        return XoStringLastIndexOfStringInRange(h, n, range, options, i);
    });
}
// Not wrapped in Searching, since a count has no failure to report: no match is 0, not an empty
// optional.
auto Counting(XoRange range, XoStringOptions options) {
    return [=](XoStringRef h, XoStringRef n) -> Index { return XoStringCount(h, range, n, options); };
}

TEST(StringSearch, IndexSearchesAgreeAcrossStorages) {
    // The slash rows start from a character without case and hold near misses. In "/x/cO/y/Con"
    // the search from 1 meets "/cO/" at 2, which fails on its last character, and goes on to 7.
    // The row with range {0, 4} leaves one unit of the needle outside and finds nothing. Counts do
    // not overlap: "aaaa" holds "aa" twice, and from unit 1 just once. An empty needle is not
    // found and counts 0.
    const IndexCase cases[] = {
        {"first from 1", u"abcab", u"ab", FirstFrom(1, kExact), 3},
        {"last before 5", u"abcab", u"ab", LastBefore(5, kExact), 3},
        {"last before 4", u"abcab", u"ab", LastBefore(4, kExact), 0},
        {"first from beyond", u"abcab", u"ab", FirstFrom(9, kExact), std::nullopt},
        {"empty needle", u"abc", u"", FirstFrom(0, kExact), std::nullopt},
        {"needle longer than the range", u"abcab", u"cab", FirstIn({2, 2}, kExact), std::nullopt},
        {"within a range", u"abcabcab", u"ca", FirstIn({3, 5}, kExact), 5},
        {"last within a range", u"abcabcab", u"ab", LastIn({1, 6}, kExact), 3},
        {"caseless", u"xABcAb", u"ab", FirstFrom(2, kCaseless), 4},
        {"caseless last", u"xABcAb", u"aB", LastBefore(6, kBoth), 4},
        {"case matters", u"xABcAb", u"ab", FirstFrom(0, kExact), std::nullopt},
        {"caseless native letters", u"x\u00C9\u0160", u"\u00E9\u0161", FirstFrom(0, kCaseless), 1},
        {"caseless from a slash", u"/x/cO/y/Con", u"/con", FirstFrom(1, kCaseless), 7},
        {"caseless from a slash at the end", u"ab/CD", u"/cd", FirstFrom(0, kCaseless), 2},
        {"caseless from a slash too near the end", u"ab/c/", u"/cd", FirstFrom(0, kCaseless), std::nullopt},
        {"caseless from a slash past the range", u"ab/cd", u"/cd", FirstIn({0, 4}, kCaseless), std::nullopt},
        {"caseless from a digit", u"1a 2B 2b", u"2b", FirstFrom(0, kCaseless), 3},
        {"one unit", u"a.b.c", u".", LastBefore(5, kExact), 3},
        {"euro", u"1\u20AC2", u"\u20AC", FirstFrom(0, kExact), 1},
        {"count", u"aaaa", u"aa", Counting({0, kXoRangeToEnd}, kExact), 2},
        {"count in a range", u"aaaa", u"aa", Counting({1, 3}, kExact), 1},
        {"count caseless", u"AbAbab", u"AB", Counting({0, kXoRangeToEnd}, kCaseless), 3},
        {"count nothing", u"abc", u"", Counting({0, kXoRangeToEnd}, kExact), 0},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectEverywhere(c.hay, c.needle, c.search, c.expected);
    }
}

TEST(StringSearch, UnicodeText) {
    // Indexes are in code units, so in the first two rows the pairs sit at 1 and 4 of a six-unit
    // text. Under normalisation a match may start at a composed or a decomposed spelling: the
    // counting row has é decomposed, composed and decomposed, three matches. The Greek row pairs
    // capital and small sigma in both orders. A lone high surrogate must not match the first half
    // of a whole pair.
    const IndexCase cases[] = {
        {"pair", u"a\U0001F600b\U0001F600", u"\U0001F600b", FirstFrom(0, kExact), 1},
        {"last pair", u"a\U0001F600b\U0001F600", u"\U0001F600", LastBefore(6, kExact), 4},
        {"decomposed found by precomposed", u"xe\u0301y", u"\u00E9", FirstFrom(0, kNormalized), 1},
        {"not under options 0", u"xe\u0301y", u"\u00E9", FirstFrom(0, kExact), std::nullopt},
        {"precomposed found by decomposed", u"x\u00E9y", u"e\u0301y", FirstFrom(0, kNormalized), 1},
        {"last decomposed", u"e\u0301xe\u0301", u"\u00C9", LastBefore(5, kBoth), 3},
        {"caseless Greek", u"\u03A3\u03C3", u"\u03C3\u03A3", FirstFrom(0, kCaseless), 0},
        {"count normalised", u"e\u0301\u00E9e\u0301", u"\u00E9", Counting({0, kXoRangeToEnd}, kNormalized),
         3},
        {"half a pair is not the pair", u"\U0001F600", u"\xD83D", FirstFrom(0, kExact), std::nullopt},
        {"native haystack, UTF-16 needle", u"abc", u"\u4E2D", FirstFrom(0, kCaseless), std::nullopt},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectEverywhere(c.hay, c.needle, c.search, c.expected);
    }
}

TEST(StringSearch, FindReportsTheUnitsCovered) {
    // The found range gives the units covered in the haystack, which need not equal the length of
    // the needle. One-unit é covers {0, 2} of a decomposed text, and a two-unit needle covers {2,
    // 1} of a composed one. In "abcabc" the second "bc" ends at 6, so {2, 4} contains it and {2,
    // 3} does not.
    struct Case {
        std::u16string hay, needle;
        XoRange range;
        XoStringOptions options;
        std::optional<XoRange> found;
    };
    const Case cases[] = {
        {u"e\u0301x", u"\u00E9", {0, kXoRangeToEnd}, kNormalized, XoRange{0, 2}},
        {u"e\u0301x", u"\u00E9", {0, kXoRangeToEnd}, kExact, std::nullopt},
        {u"xy\u00E9", u"E\u0301", {0, kXoRangeToEnd}, kBoth, XoRange{2, 1}},
        {u"abcabc", u"BC", {2, 4}, kCaseless, XoRange{4, 2}},
        {u"abcabc", u"bc", {2, 3}, kExact, std::nullopt},
        {u"a.b", u".", {0, kXoRangeToEnd}, kBoth, XoRange{1, 1}},
        // Every unit is tried: half a pair is found where the walks of a whole haystack
        // would not see it.
        {u"\U0001F600", u"\xDE00", {0, kXoRangeToEnd}, kExact, XoRange{1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u32string(c.hay.begin(), c.hay.end())));
        for (const XoStringHolder& h : Storages(c.hay))
            for (const XoStringHolder& n : Storages(c.needle)) {
                // The seed shows up in the comparison if a successful search leaves the range
                // unwritten.
                XoRange found = {99, 99};
                bool ok = XoStringFind(h.get(), c.range, n.get(), c.options, found);
                EXPECT_EQ(ok, c.found.has_value());
                // A disagreement has been reported just above; this guard keeps an empty optional
                // from being dereferenced.
                if (ok && c.found) {
                    EXPECT_EQ(found, *c.found);
                }
            }
    }
}

TEST(StringSearch, Characters) {
    // Byte 0x80 is the euro sign in native text, so the four units are a, B, euro and b. The
    // literal is in two parts because b is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    XoStringHolder native = MakeNative("aB\x80"
                                       "b");
    uint32_t index = 0;
    EXPECT_TRUE(XoStringFirstIndexOfChar(native.get(), 0x20AC, 0, kExact, index));
    EXPECT_EQ(index, 2u);
    // Characters that native text cannot hold are simply not found; the second one would even need
    // two UTF-16 units.
    EXPECT_FALSE(XoStringFirstIndexOfChar(native.get(), 0x4E2D, 0, kExact, index));
    EXPECT_FALSE(XoStringFirstIndexOfChar(native.get(), 0x1F600, 0, kExact, index));
    EXPECT_TRUE(XoStringFirstIndexOfChar(native.get(), 'b', 0, kCaseless, index));
    EXPECT_EQ(index, 1u);
    // As with strings, the offset is the end of the searched part: 4 includes the b at index 3,
    // and 3 leaves it out and reaches back to the B at index 1.
    EXPECT_TRUE(XoStringLastIndexOfChar(native.get(), 'B', 4, kCaseless, index));
    EXPECT_EQ(index, 3u);
    EXPECT_TRUE(XoStringLastIndexOfChar(native.get(), 'B', 3, kCaseless, index));
    EXPECT_EQ(index, 1u);
    // The one a is at index 0, before the range.
    EXPECT_FALSE(XoStringFirstIndexOfCharInRange(native.get(), 'a', {1, 3}, kExact, index));
    EXPECT_EQ(XoStringCountChar(native.get(), {0, kXoRangeToEnd}, 'B', kCaseless), 2u);

    // The units are x, B, the pair at 2 and 3, b at 4 and U+4E2D at 5, six in all.
    XoStringHolder wide = MakeUnicode(u"xB\U0001F600b\u4E2D");
    EXPECT_TRUE(XoStringFirstIndexOfChar(wide.get(), 0x1F600, 0, kExact, index));
    EXPECT_EQ(index, 2u);
    EXPECT_TRUE(XoStringLastIndexOfChar(wide.get(), 0x1F600, 6, kExact, index));
    EXPECT_EQ(index, 2u);
    // An offset of 3 cuts through the pair, so it does not count as a match.
    EXPECT_FALSE(XoStringLastIndexOfChar(wide.get(), 0x1F600, 3, kExact, index));
    // 99 is clamped to the length.
    EXPECT_TRUE(XoStringLastIndexOfChar(wide.get(), 'B', 99, kCaseless, index));
    EXPECT_EQ(index, 4u);
    EXPECT_EQ(XoStringCountChar(wide.get(), {0, kXoRangeToEnd}, 'b', kCaseless), 2u);
    EXPECT_EQ(XoStringCountChar(wide.get(), {0, kXoRangeToEnd}, 0x1F600, kExact), 1u);
    XoStringHolder decomposed = MakeUnicode(u"e\u0301");
    // The single code point is matched by two units, e and the accent, and the index is that of
    // the first.
    EXPECT_TRUE(XoStringFirstIndexOfChar(decomposed.get(), 0xE9, 0, kNormalized, index));
    EXPECT_EQ(index, 0u);
}

TEST(StringSearch, Dividing) {
    for (const XoStringHolder& s : Storages(u"a:b:c")) {
        XoStringHolder head, tail;
        // Only the first delimiter divides; later ones stay in the tail.
        ASSERT_TRUE(XoStringDivideAtChar(s.get(), ':', kExact, head.out(), tail.out()));
        EXPECT_EQ(UnitsOf(head.get()), u"a");
        EXPECT_EQ(UnitsOf(tail.get()), u"b:c");
        // With no delimiter present the call still succeeds: the head gets the whole text and the
        // tail is the shared empty string itself, checked by identity.
        ASSERT_TRUE(XoStringDivideAtChar(s.get(), ';', kExact, head.out(), tail.out()));
        EXPECT_EQ(UnitsOf(head.get()), u"a:b:c");
        EXPECT_EQ(tail.get(), kXoEmptyString);
        // The unit at the index is dropped as if it were a delimiter, so index 1 gives "a" and
        // "b:c". An index past the end puts everything in the head.
        ASSERT_TRUE(XoStringDivideAtIndex(s.get(), 1, head.out(), tail.out()));
        EXPECT_EQ(UnitsOf(head.get()), u"a");
        EXPECT_EQ(UnitsOf(tail.get()), u"b:c");
        ASSERT_TRUE(XoStringDivideAtIndex(s.get(), 40, head.out(), tail.out()));
        EXPECT_EQ(UnitsOf(head.get()), u"a:b:c");
        EXPECT_EQ(UnitsOf(tail.get()), u"");
    }
    // A match under normalisation divides after every unit it covers.
    XoStringHolder head, tail;
    // The match covers units 1 and 2. If just one unit were skipped, the tail would start with the
    // accent instead of y.
    ASSERT_TRUE(
        XoStringDivideAtChar(MakeUnicode(u"xe\u0301y").get(), 0xE9, kNormalized, head.out(), tail.out()));
    EXPECT_EQ(UnitsOf(head.get()), u"x");
    EXPECT_EQ(UnitsOf(tail.get()), u"y");
}

TEST(StringSearch, BreakIntoChunks) {
    struct Case {
        std::u16string text;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
    };
    // A delimiter at the end opens no further chunk, while empty chunks elsewhere are kept:
    // "a,b,,c," has an empty one at 4 and none after the last comma. Empty text and a lone comma
    // both give one empty chunk.
    const Case cases[] = {
        {u"a,b,,c,", {{0, 1}, {2, 1}, {4, 0}, {5, 1}}},
        {u"", {{0, 0}}},
        {u",", {{0, 0}}},
        {u",a", {{0, 0}, {1, 1}}},
        {u"\u4E2D,\u4E2E", {{0, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        for (const XoStringHolder& s : Storages(c.text)) {
            // The call allocates the array of ranges and the caller owns it.
            XoRange* ranges = nullptr;
            uint32_t count = 0;
            ASSERT_TRUE(XoStringBreakIntoChunks(s.get(), ',', kExact, ranges, count));
            // The ranges are copied out before the array is freed, since the comparison comes
            // afterwards.
            std::vector<std::pair<uint32_t, uint32_t>> got;
            for (uint32_t i = 0; i < count; ++i)
                got.emplace_back(ranges[i].offset, ranges[i].length);
            XoMemoryDeleteArray(ranges);
            EXPECT_EQ(got, c.ranges);
        }
    }
}

// The array's entries as text, key by key.
std::map<std::u16string, std::u16string> Entries(XoArrayRef array) {
    std::map<std::u16string, std::u16string> entries;
    // Iteration begins with position 0; XoArrayIterate updates it on each call and returns false
    // once the entries are used up.
    uintptr_t position = 0;
    XoNameRef key;
    XoValueRef value;
    while (XoArrayIterate(array, position, key, value))
        entries[UnitsOf(XoNameGetString(key))] = UnitsOf(static_cast<XoStringRef>(value));
    // A std::map is sorted by key, so the comparison covers the keys and values but not the order
    // the array holds them in.
    return entries;
}

TEST(StringSearch, Split) {
    // Without a key delimiter the keys are the positions, counted from 1 and read back as text.
    struct Case {
        std::u16string text, delimiter;
        std::optional<std::u16string> key_delimiter;
        XoStringOptions options;
        std::map<std::u16string, std::u16string> entries;
    };
    // As in chunking, a trailing delimiter adds no entry. With a key delimiter, a part that lacks
    // it becomes a key with an empty value, as "kb" does. Repeated keys keep the last value, and
    // keys differ by case even so: "K=1;k=2;K=3" leaves K as 3 and k as 2. Under normalisation a
    // key keeps the spelling it had in the text. An empty delimiter gives the whole text as entry
    // 1.
    const Case cases[] = {
        {u"a,b,", u",", std::nullopt, kExact, {{u"1", u"a"}, {u"2", u"b"}}},
        {u",a", u",", std::nullopt, kExact, {{u"1", u""}, {u"2", u"a"}}},
        {u"a,,b", u",", std::nullopt, kExact, {{u"1", u"a"}, {u"2", u""}, {u"3", u"b"}}},
        {u"ka=va;kb", u";", u"=", kExact, {{u"ka", u"va"}, {u"kb", u""}}},
        {u"K=1;k=2;K=3", u";", u"=", kExact, {{u"K", u"3"}, {u"k", u"2"}}},
        {u"aXbxc", u"x", std::nullopt, kCaseless, {{u"1", u"a"}, {u"2", u"b"}, {u"3", u"c"}}},
        {u"a\u4E2Db\u4E2D", u"\u4E2D", std::nullopt, kExact, {{u"1", u"a"}, {u"2", u"b"}}},
        {u"e\u0301=1,\u00E9x", u",", u"=", kNormalized, {{u"e\u0301", u"1"}, {u"\u00E9x", u""}}},
        {u"abc", u"", std::nullopt, kExact, {{u"1", u"abc"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u32string(c.text.begin(), c.text.end())));
        for (const XoStringHolder& s : Storages(c.text)) {
            XoStringHolder delimiter = MakeChars(c.delimiter);
            // An empty holder passes null, which means that there is no key delimiter.
            XoStringHolder key_delimiter = c.key_delimiter ? MakeChars(*c.key_delimiter) : XoStringHolder();
            XoAutoRef<XoArray> array;
            ASSERT_TRUE(XoStringSplit(s.get(), delimiter.get(), key_delimiter.get(), c.options, array.out()));
            EXPECT_FALSE(XoArrayIsMutable(array.get()));
            EXPECT_EQ(Entries(array.get()), c.entries);
        }
    }
    XoAutoRef<XoArray> empty;
    // Empty text gives no entries at all, unlike XoStringBreakIntoChunks, which reports one empty
    // chunk for it. The result is the shared empty array, checked by identity.
    ASSERT_TRUE(XoStringSplit(kXoEmptyString, kXoCommaString, nullptr, kExact, empty.out()));
    EXPECT_EQ(empty.get(), kXoEmptyArray);
}

TEST(StringSearch, SplitByDelimiter) {
    auto elements = [](XoStringRef string, XoStringRef delimiter) {
        XoAutoRef<XoProperList> list;
        // EXPECT and not ASSERT, because ASSERT returns without a value and the lambda has to
        // return a vector.
        EXPECT_TRUE(XoStringSplitByDelimiter(string, delimiter, kExact, list.out()));
        std::vector<std::u16string> texts;
        for (uint32_t i = 0; i < XoProperListGetLength(list.get()); ++i)
            texts.push_back(
                UnitsOf(static_cast<XoStringRef>(XoProperListFetchElementAtIndex(list.get(), i))));
        return texts;
    };
    // The same treatment of edges as splitting into an array: the trailing delimiter adds nothing,
    // ",," is two empty elements, an empty delimiter leaves the text whole and empty text gives an
    // empty list.
    EXPECT_EQ(elements(MakeNative("a,b,").get(), kXoCommaString), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(elements(MakeNative(",,").get(), kXoCommaString), (std::vector<std::u16string>{u"", u""}));
    EXPECT_EQ(elements(MakeNative("a,b").get(), kXoEmptyString), (std::vector<std::u16string>{u"a,b"}));
    EXPECT_EQ(elements(kXoEmptyString, kXoCommaString), (std::vector<std::u16string>{}));
}

TEST(StringSearch, DelimitedOffset) {
    // offset is the number of the chunk that holds the needle. before and after are the delimiters
    // around that chunk, or empty ranges where the searched text begins or ends.
    struct Case {
        std::u16string text, needle;
        uint32_t skip;
        XoRange range;
        std::optional<uint32_t> offset;
        XoRange found, before, after;
    };
    // For c in "a,b,c" the chunk is 2, the match {4, 1}, the comma before it {3, 1}, and after is
    // {5, 0} at the end. Skipped chunks are still counted, so skipping one leaves the answer at 2.
    // In "x,ab,ab" the needle is inside its chunk: the match is at 6 but before is the comma at 4.
    // With range {2, 4} chunks are numbered from the start of the range, so c is chunk 1, while
    // the ranges still refer to the whole string.
    const Case cases[] = {
        {u"a,b,c", u"c", 0, {0, kXoRangeToEnd}, 2, {4, 1}, {3, 1}, {5, 0}},
        {u"a,b,c", u"b", 0, {0, kXoRangeToEnd}, 1, {2, 1}, {1, 1}, {3, 1}},
        {u"a,b,c", u"a", 0, {0, kXoRangeToEnd}, 0, {0, 1}, {0, 0}, {1, 1}},
        {u"a,b,c", u"c", 1, {0, kXoRangeToEnd}, 2, {4, 1}, {3, 1}, {5, 0}},
        // The match is the first thing after the skipped chunks: the delimiter before it is
        // the last one skipped, whatever the storage.
        {u"a,b,c", u"c", 2, {0, kXoRangeToEnd}, 2, {4, 1}, {3, 1}, {5, 0}},
        {u"a,b,c", u"a", 1, {0, kXoRangeToEnd}, std::nullopt, {}, {}, {}},
        {u"a,b,c", u"c", 3, {0, kXoRangeToEnd}, std::nullopt, {}, {}, {}},
        {u"x,ab,ab", u"B", 2, {0, kXoRangeToEnd}, 2, {6, 1}, {4, 1}, {7, 0}},
        {u"a,b,c,d", u"c", 0, {2, 4}, 1, {4, 1}, {3, 1}, {5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.text.begin(), c.text.end()))
                                        << " skip " << c.skip);
        for (const XoStringHolder& s : Storages(c.text)) {
            XoStringHolder needle = MakeChars(c.needle);
            uint32_t offset = 99;
            XoRange found, before, after;
            bool ok = XoStringDelimitedOffset(s.get(), c.range, needle.get(), kXoCommaString, c.skip,
                                              kCaseless, offset, &found, &before, &after);
            // ASSERT, because the comparisons below make sense only when the result and the
            // expectation agree that there is a match.
            ASSERT_EQ(ok, c.offset.has_value());
            if (!ok) continue;
            EXPECT_EQ(offset, *c.offset);
            EXPECT_EQ(found, c.found);
            EXPECT_EQ(before, c.before);
            EXPECT_EQ(after, c.after);
        }
    }
    uint32_t offset;
    // A missing needle and an empty one are both reported as not found.
    EXPECT_FALSE(XoStringDelimitedOffset(kXoCommaString, {0, 1}, nullptr, kXoCommaString, 0, kExact, offset,
                                         nullptr, nullptr, nullptr));
    EXPECT_FALSE(XoStringDelimitedOffset(kXoCommaString, {0, 1}, kXoEmptyString, kXoCommaString, 0, kExact,
                                         offset, nullptr, nullptr, nullptr));
}

TEST(StringSearch, ForwardDelimitedRegion) {
    struct Case {
        uint32_t first, count;
        XoRange range, region;
    };
    // The region runs from the first chunk asked for to the last, with the delimiters between them
    // but not those outside: two chunks from 0 are {0, 3}. A count that is too large stops at the
    // last chunk. A first chunk beyond the last gives an empty region at the end of the searched
    // range, {5, 0} for the whole text and {4, 0} for range {0, 4}. A count of 0 gives {0, 0}.
    const Case cases[] = {
        {1, 1, {0, kXoRangeToEnd}, {2, 1}},
        {0, 2, {0, kXoRangeToEnd}, {0, 3}},
        {5, 1, {0, kXoRangeToEnd}, {5, 0}},
        {1, 0, {0, kXoRangeToEnd}, {0, 0}},
        {2, 5, {0, kXoRangeToEnd}, {4, 1}},
        {0, 1, {2, 3}, {2, 1}},
        {2, 1, {0, 4}, {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.count);
        for (const XoStringHolder& s : Storages(u"a,b,c")) {
            // A result left at {99, 99} means that the call succeeded without setting the region.
            XoRange region = {99, 99};
            ASSERT_TRUE(XoStringForwardDelimitedRegion(s.get(), c.range, kXoCommaString, c.first, c.count,
                                                       kExact, region));
            EXPECT_EQ(region, c.region);
        }
    }
}

// unicode selects the storage in which the text starts. expect_native is one-sided: true requires
// native storage afterwards, false makes no check.
struct ReplaceCase {
    const char* name;
    std::u16string text;
    bool unicode;
    std::u16string pattern, replacement;
    XoStringOptions options;
    std::u16string expected;
    bool expect_native;
};

XoStringHolder MutableText(std::u16string_view text, bool unicode) {
    XoStringHolder string;
    EXPECT_TRUE(XoStringCreateMutable(0, string.out()));
    // U+4E2D has no native form, so appending it takes the string out of native storage, and
    // removing it again leaves the string empty. That lets text that would fit native storage be
    // tested in UTF-16.
    if (unicode) {
        EXPECT_TRUE(XoStringAppendChars(string.get(), u"\u4E2D", 1));
        EXPECT_TRUE(XoStringRemove(string.get(), XoRangeMake(0, 1)));
    }
    // The length is passed explicitly, so a zero inside the text would not cut it short.
    EXPECT_TRUE(XoStringAppendChars(string.get(), text.data(), uint32_t(text.size())));
    return string;
}

TEST(StringSearch, FindAndReplace) {
    // The rows cover replacements that are longer, shorter, equal in length or empty. An empty
    // pattern, or one with a character that native text cannot hold, is a success that changes
    // nothing. Matches do not overlap, so "aaaa" with "aa" to "b" gives "bb". A replacement
    // without a native form widens the string. In the normalised row both spellings of é become E.
    const ReplaceCase cases[] = {
        {"caseless rebuild", u"aXbx", false, u"x", u"yy", kCaseless, u"ayybyy", true},
        {"one character in place", u"a.b.c", false, u".", u"/", kExact, u"a/b/c", true},
        {"one character caseless", u"aAb", false, u"A", u"-", kCaseless, u"--b", true},
        {"empty pattern", u"abc", false, u"", u"x", kExact, u"abc", true},
        {"pattern that native text cannot hold", u"abc", false, u"\u4E2D", u"x", kExact, u"abc", true},
        {"UTF-16 replacement widens", u"a,b", false, u",", u"\u4E2D", kExact, u"a\u4E2Db", false},
        {"no overlap", u"aaaa", false, u"aa", u"b", kExact, u"bb", true},
        {"UTF-16 text", u"\u4E2Dxx\u4E2D", true, u"\u4E2D", u"-", kExact, u"-xx-", false},
        {"normalised", u"e\u0301 \u00E9", true, u"\u00E9", u"E", kNormalized, u"E E", false},
        {"shrinks to nothing", u"abab", false, u"ab", u"", kExact, u"", true},
        {"long text", std::u16string(5000, u'a') + u"\u4E2D", true, u"a", u"bc", kExact,
         [] {
             // Builds the expected text of the long row: 5000 times "bc" and the final character,
             // 10001 units grown from 5001, so the result cannot fit in the room that the input
             // took.
             std::u16string s;
             for (int i = 0; i < 5000; ++i)
                 s += u"bc";
             return s + u"\u4E2D";
         }(),
         false},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        XoStringHolder string = MutableText(c.text, c.unicode);
        // The temporary holders live until the end of the full expression, so the pattern and
        // replacement stay valid for the whole call.
        ASSERT_TRUE(XoStringFindAndReplace(string.get(), MakeChars(c.pattern).get(),
                                           MakeChars(c.replacement).get(), c.options));
        EXPECT_EQ(UnitsOf(string.get()), c.expected);
        if (c.expect_native) {
            EXPECT_TRUE(XoStringIsNative(string.get()));
        }
        EXPECT_FALSE(XoErrorIsPending());
    }
}

TEST(StringSearch, FindAndReplaceWithItself) {
    XoStringHolder string = MakeMutable("ab");
    XoStringHolder pattern = MakeNative("b");
    // The string is its own replacement, so it must be read as it was before the edit: b becomes
    // the old "ab" and the result is "aab".
    ASSERT_TRUE(XoStringFindAndReplace(string.get(), pattern.get(), string.get(), kExact));
    EXPECT_EQ(UnitsOf(string.get()), u"aab");
    XoStringHolder wide = MutableText(u"x\u4E2D", true);
    // Here the string is its own pattern. It matches itself once, as a whole, and is replaced by
    // y.
    ASSERT_TRUE(XoStringFindAndReplace(wide.get(), wide.get(), MakeNative("y").get(), kExact));
    EXPECT_EQ(UnitsOf(wide.get()), u"y");
    // The facts follow once asked for: the rebuilt text could be native again.
    EXPECT_TRUE(XoStringIsTrivial(wide.get()));
    EXPECT_TRUE(XoStringCanBeNative(wide.get()));
    // A shared source is left alone.
    XoStringHolder source = MakeNative("a-b");
    XoStringHolder copy;
    ASSERT_TRUE(XoStringMutableCopy(source.get(), copy.out()));
    // The copy may share its characters with the source, so an edit in place would show up in
    // both; the checks below look at each.
    ASSERT_TRUE(XoStringFindAndReplace(copy.get(), MakeNative("-").get(), MakeNative("+").get(), kExact));
    EXPECT_EQ(UnitsOf(copy.get()), u"a+b");
    EXPECT_EQ(UnitsOf(source.get()), u"a-b");
    // An immutable string is refused.
    EXPECT_FALSE(XoStringFindAndReplace(source.get(), MakeNative("-").get(), MakeNative("+").get(), kExact));
    XoErrorRef error;
    // Refusal leaves an error pending. It has to be caught and released here, or it would leak and
    // the tests that expect no pending error could see it.
    ASSERT_TRUE(XoErrorCatch(error));
    XoValueRelease(error);
}

TEST(StringSearch, FindAndReplaceChar) {
    struct Case {
        std::u16string text;
        bool unicode;
        XoCodepoint from, to;
        XoStringOptions options;
        std::u16string expected;
    };
    // A replacement may need more units than the original or fewer: U+1F600 to b turns three units
    // into two. Replacing the lone surrogate 0xD83D must leave the same value alone where it is
    // the first half of a pair. Under normalisation é is replaced along with its separate accent,
    // giving "e!" and not a leftover mark.
    const Case cases[] = {
        {u"a.b.", false, '.', ',', kExact, u"a,b,"},
        {u"a.b", false, '.', 0x4E2D, kExact, u"a\u4E2Db"},
        {u"ab", false, 0x4E2D, 'x', kExact, u"ab"},
        {u"aAb", false, 'a', 'x', kCaseless, u"xxb"},
        {u"x\u4E2Dy\u4E2D", true, 0x4E2D, 0x20AC, kExact, u"x\u20ACy\u20AC"},
        {u"\U0001F600\xD83D", true, 0xD83D, '?', kExact, u"\U0001F600?"},
        {u"a\U0001F600", true, 0x1F600, 'b', kExact, u"ab"},
        {u"e\u0301!", true, 0xE9, 'e', kNormalized, u"e!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u32string(c.text.begin(), c.text.end())));
        XoStringHolder string = MutableText(c.text, c.unicode);
        ASSERT_TRUE(XoStringFindAndReplaceChar(string.get(), c.from, c.to, c.options));
        EXPECT_EQ(UnitsOf(string.get()), c.expected);
    }
}

// The matcher exactly as its rules read, by recursion: the reference for the iterative one.
bool ReferenceMatch(const std::u32string& t, size_t ti, const std::u32string& p, size_t pi) {
    // Each pass consumes one pattern element, and for all but a star, one text character too. The
    // function calls itself for a star alone.
    for (;;) {
        // With the text used up, the rest of the pattern can match only if it is nothing but
        // stars.
        if (ti == t.size()) {
            while (pi < p.size() && p[pi] == U'*')
                ++pi;
            return pi == p.size();
        }
        if (pi == p.size()) return false;
        char32_t c = p[pi];
        if (c == U'*') {
            // A run of stars means the same as one star, and a star that ends the pattern accepts
            // any rest.
            while (pi < p.size() && p[pi] == U'*')
                ++pi;
            if (pi == p.size()) return true;
            // Tries each position where the star could stop. The comparison with the next pattern
            // character saves hopeless calls without changing the result. Stopping at the end of
            // the text would be pointless, since what follows the star needs at least one
            // character.
            for (size_t i = ti; i < t.size(); ++i)
                if ((t[i] == p[pi] || p[pi] == U'?' || p[pi] == U'[') && ReferenceMatch(t, i, p, pi))
                    return true;
            return false;
        }
        if (c == U'?') {
            ++ti;
            ++pi;
            continue;
        }
        if (c == U'[') {
            size_t q = pi + 1;
            // An exclamation mark negates the set only directly after the bracket; further on it
            // is an ordinary member.
            bool negate = q < p.size() && p[q] == U'!';
            if (negate) ++q;
            bool member = false, first = true;
            // first is true for the first member alone. It lets a closing bracket stand as a
            // member there, so "[]]x" matches "]x" and "[!]]" means anything but a closing
            // bracket.
            for (;; first = false) {
                // A set that is not closed matches nothing, so "[a" fails against "a".
                if (q >= p.size()) return false;
                char32_t low = p[q++];
                if (low == U']' && !first) break;
                char32_t high = low;
                // A hyphen makes a range only between two members. Before the closing bracket it
                // is a plain character: "[a-]" holds a and the hyphen, and "[!]-]" excludes the
                // closing bracket and the hyphen.
                if (q + 1 < p.size() && p[q] == U'-' && p[q + 1] != U']') {
                    high = p[q + 1];
                    q += 2;
                }
                // The scan goes on after a hit, because q must reach the closing bracket to know
                // where the pattern continues. A range whose ends are reversed contains nothing.
                if (t[ti] >= low && t[ti] <= high) member = true;
            }
            // Fails when the character is missing from a plain set or present in a negated one.
            if (member == negate) return false;
            ++ti;
            pi = q;
            continue;
        }
        // A zero in the pattern ends the match at once: the text must have a zero at this place,
        // and whatever follows in either is ignored. "a" followed by zero thus matches "a", zero,
        // "b", but not "ab".
        if (c == 0) return t[ti] == 0;
        if (c != t[ti]) return false;
        ++ti;
        ++pi;
    }
}

bool Wildcard(std::u16string_view text, std::u16string_view pattern, XoStringOptions options = kExact,
              XoRange range = {0, kXoRangeToEnd}) {
    // Every pairing of storages must give the same answer. The first run has nothing to be
    // compared with, and later ones are checked against the run before.
    bool result = false;
    bool first = true;
    for (const XoStringHolder& t : Storages(text))
        for (const XoStringHolder& p : Storages(pattern)) {
            bool matched = XoStringWildcardMatch(t.get(), range, p.get(), options);
            if (!first) {
                EXPECT_EQ(matched, result) << "storages disagree";
            }
            result = matched;
            first = false;
        }
    return result;
}

TEST(StringWildcard, EdgeCases) {
    struct Case {
        std::u16string text, pattern;
        XoStringOptions options;
        bool matches;
    };
    // The question mark takes one code point, so it matches a surrogate pair. It matches e with a
    // separate accent only under normalisation, where the two compose to one. The last two rows
    // set seven stars against a long run of a; in the second there is no b to find, and a matcher
    // that retried every star in turn would need an enormous number of steps to say so.
    const Case cases[] = {
        {u"abbc", u"a*c", kExact, true},
        {u"dx", u"[!a-c]x", kExact, true},
        {u"bx", u"[!a-c]x", kExact, false},
        {u"]x", u"[]]x", kExact, true},
        {u"a", u"a?", kExact, false},
        {u"", u"*", kExact, true},
        {u"", u"", kExact, true},
        {u"", u"?", kExact, false},
        {u"a", u"a**", kExact, true},
        {u"ab", u"a", kExact, false},
        {u"a", u"[a", kExact, false},
        {u"-", u"[a-]", kExact, true},
        {u"-", u"[!]-]", kExact, false},
        {u"]", u"[!]]", kExact, false},
        {u"b", u"[!]]", kExact, true},
        {u"ABC", u"a*", kCaseless, true},
        {u"ABC", u"a*", kExact, false},
        {u"xAy", u"*[a-c]*", kBoth, true},
        {u"e\u0301", u"\u00E9", kNormalized, true},
        {u"e\u0301", u"?", kNormalized, true},
        {u"e\u0301", u"?", kExact, false},
        {u"\U0001F600", u"?", kExact, true},
        {std::u16string(u"a\0b", 3), std::u16string(u"a\0", 2), kExact, true},
        {std::u16string(u"ab", 2), std::u16string(u"a\0", 2), kExact, false},
        {std::u16string(u"xy\0", 3), std::u16string(u"*\0", 2), kExact, true},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*b", kExact, true},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", u"*a*a*a*a*a*a*b", kExact, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u32string(c.text.begin(), c.text.end())) + " ~ " +
                     testing::PrintToString(std::u32string(c.pattern.begin(), c.pattern.end())));
        EXPECT_EQ(Wildcard(c.text, c.pattern, c.options), c.matches);
    }
    // The range is clamped to the string.
    EXPECT_TRUE(Wildcard(u"xabc", u"a*", kExact, {1, 100}));
    // A range that starts past the end is an empty text, which matches the empty pattern.
    EXPECT_TRUE(Wildcard(u"xabc", u"", kExact, {9, 1}));
    // Starting exactly at the end is empty as well, and the question mark needs a character.
    EXPECT_FALSE(Wildcard(u"xabc", u"?", kExact, {4, 1}));
}

TEST(StringWildcard, AgreesWithTheRecursiveRules) {
    // Small alphabets make matches and special sequences frequent. The text also draws bracket,
    // exclamation mark, hyphen and zero, so that these are met as plain characters and as set
    // members.
    const char32_t text_alphabet[] = {U'a', U'b', U'-', U']', U'!', 0};
    const char32_t pattern_alphabet[] = {U'a', U'b', U'*', U'?', U'[', U']', U'!', U'-', 0};
    std::mt19937 random(1128);
    for (int round = 0; round < 20000; ++round) {
        std::u32string text, pattern;
        // The length, 0 to 7, is drawn once when the loop starts. Empty texts and patterns are
        // included, and lengths this short keep the recursive reference fast.
        for (int i = std::uniform_int_distribution<int>(0, 7)(random); i > 0; --i)
            text +=
                text_alphabet[std::uniform_int_distribution<size_t>(0, std::size(text_alphabet) - 1)(random)];
        for (int i = std::uniform_int_distribution<int>(0, 7)(random); i > 0; --i)
            pattern += pattern_alphabet[std::uniform_int_distribution<size_t>(0, std::size(pattern_alphabet) -
                                                                                     1)(random)];
        std::u16string text16(text.begin(), text.end()), pattern16(pattern.begin(), pattern.end());
        // Every character of the alphabets is below 128, so narrowing to char loses nothing, and
        // std::string keeps the zeros.
        XoStringHolder t = MakeNative(std::string(text.begin(), text.end()));
        XoStringHolder p = MakeNative(std::string(pattern.begin(), pattern.end()));
        // Stops at the first disagreement instead of repeating it over the remaining rounds, and
        // prints the pair that caused it.
        ASSERT_EQ(XoStringWildcardMatch(t.get(), {0, kXoRangeToEnd}, p.get(), kExact),
                  ReferenceMatch(text, 0, pattern, 0))
            << testing::PrintToString(std::string(text.begin(), text.end())) << " ~ "
            << testing::PrintToString(std::string(pattern.begin(), pattern.end()));
    }
}

#ifdef TARVISH_FAULT_INJECTION

// Each operation that allocates fails cleanly at every allocation: false, out-of-memory
// pending, a mutable input unchanged (LeakSanitizer checks for leaks at exit).
TEST(StringSearchFaults, EveryAllocationFailureFailsCleanly) {
    XoStringHolder items = MakeUnicode(u"k1=a;k2=\u4E2D;k3");
    XoStringHolder semicolon = MakeNative(";"), equals = MakeNative("=");
    XoStringHolder long_text = MakeNative(std::string(1000, 'a'));
    // 300 stars and an a against 1000 times a: a pattern and a text long enough to go beyond any
    // small fixed buffer, and still a match.
    XoStringHolder long_pattern = MakeNative(std::string(300, '*') + "a");
    XoStringHolder wide = MakeUnicode(u"\u4E2D"), dashes = MakeNative("--");
    // Rows without make have no mutable input; run then receives null and ignores it, working on
    // the strings captured above. expected is compared only where there is an input.
    struct Case {
        const char* name;
        std::function<XoStringHolder()> make; // the mutable input, if any
        std::function<bool(XoStringRef)> run;
        std::u16string expected;
    };
    const Case cases[] = {
        {"replace in UTF-16", [] { return MakeMutable("a,b,c"); },
         [&](XoStringRef s) { return XoStringFindAndReplace(s, kXoCommaString, wide.get(), kExact); },
         u"a\u4E2Db\u4E2Dc"},
        {"replace in native", [] { return MakeMutable("a,b,c"); },
         [&](XoStringRef s) { return XoStringFindAndReplace(s, kXoCommaString, dashes.get(), kExact); },
         u"a--b--c"},
        {"replace a code point", [] { return MakeMutable("a,b"); },
         [](XoStringRef s) { return XoStringFindAndReplaceChar(s, ',', 0x1F600, kExact); }, u"a\U0001F600b"},
        {"split with keys", nullptr,
         [&](XoStringRef) {
             XoArrayRef array;
             // On failure there is no array to release, so the callback returns at once; the same
             // order holds in the callbacks below.
             if (!XoStringSplit(items.get(), semicolon.get(), equals.get(), kExact, array)) return false;
             XoValueRelease(array);
             return true;
         },
         u""},
        {"split by index", nullptr,
         [&](XoStringRef) {
             XoArrayRef array;
             if (!XoStringSplit(items.get(), semicolon.get(), nullptr, kExact, array)) return false;
             // The count is taken before the array is released. A short array would make the
             // callback return false without a pending error, which the loop then reports.
             bool whole = XoArrayGetCount(array) == 3;
             XoValueRelease(array);
             return whole;
         },
         u""},
        {"split into a list", nullptr,
         [&](XoStringRef) {
             XoProperListRef list;
             if (!XoStringSplitByDelimiter(items.get(), semicolon.get(), kExact, list)) return false;
             XoValueRelease(list);
             return true;
         },
         u""},
        {"chunks", nullptr,
         [&](XoStringRef) {
             XoRange* ranges;
             uint32_t count;
             // A false result leaves the array unset, so it is freed only after success.
             if (!XoStringBreakIntoChunks(items.get(), ';', kExact, ranges, count)) return false;
             XoMemoryDeleteArray(ranges);
             return true;
         },
         u""},
        {"divide", nullptr,
         [&](XoStringRef) {
             XoStringRef head, tail;
             if (!XoStringDivideAtChar(items.get(), ';', kExact, head, tail)) return false;
             // Both halves belong to the caller, so each is released separately.
             XoValueRelease(head);
             XoValueRelease(tail);
             return true;
         },
         u""},
        {"wildcard over long text", nullptr,
         [&](XoStringRef) {
             bool matched =
                 XoStringWildcardMatch(long_text.get(), {0, kXoRangeToEnd}, long_pattern.get(), kExact);
             // The matcher's result cannot tell a mismatch from a failure; the pending error can.
             // The run therefore counts as failed only if there is no match and an error is
             // pending.
             return matched || !XoErrorIsPending();
         },
         u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round lets the failure strike one allocation later, until the operation completes
        // without meeting it. The limit of 200 turns an operation that never completes into a test
        // failure instead of an endless loop.
        for (long n = 0;; ++n) {
            ASSERT_LT(n, 200) << "never succeeded";
            // The input is rebuilt for each round and created before the failure is armed, so the
            // allocations counted belong to the operation under test.
            XoStringHolder input = c.make ? c.make() : XoStringHolder();
            std::u16string before = input ? UnitsOf(input.get()) : u"";
            XoMemoryFailAfter(n);
            bool succeeded = c.run(input.get());
            // Disarmed before the checks, which must not run into the injected failure themselves.
            XoMemoryFailAfter(-1);
            // Success ends the loop: the operation got through with no allocation refused, so a
            // larger n would repeat the same run.
            if (succeeded) {
                if (input) {
                    EXPECT_EQ(UnitsOf(input.get()), c.expected);
                }
                EXPECT_FALSE(XoErrorIsPending());
                break;
            }
            EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
            if (input) {
                EXPECT_EQ(UnitsOf(input.get()), before);
            }
        }
    }
}

#endif

} // namespace

// Index mapping: code points, grapheme clusters, true words and sentences to code units and
// back, the boundary walks, and clamping of ranges that reach beyond the text.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/locale.h"
#include "foundation/text/string_index.h"
#include "foundation/values/data.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

// Found by argument-dependent lookup, so at namespace scope; internal to this file.
static bool operator==(const XoRange& a, const XoRange& b) {
    // Both fields count, so two empty ranges at different offsets differ. The clamping cases rely
    // on this: {3, 0} is a right answer for "abc" and {2, 0} would not be.
    return a.offset == b.offset && a.length == b.length;
}

// GoogleTest calls this for a failed comparison and for testing::PrintToString in the traces,
// which would otherwise show a range as raw bytes.
static void PrintTo(const XoRange& range, std::ostream* os) {
    *os << "{" << range.offset << ", " << range.length << "}";
}

namespace {

XoRange Map(XoStringRef string, uint32_t unit, XoRange range) {
    // The seed is a range that no case expects, so a call that reports success without writing its
    // result still fails the caller's comparison.
    XoRange out = {0xDEAD, 0xBEEF};
    EXPECT_TRUE(XoStringMapIndices(string, unit, range, out));
    return out;
}

XoRange Unmap(XoStringRef string, uint32_t unit, XoRange range) {
    // Seeded as in Map, but the directions are swapped: the range goes in as code units and comes
    // back counted in the given unit.
    XoRange out = {0xDEAD, 0xBEEF};
    EXPECT_TRUE(XoStringUnmapIndices(string, unit, range, out));
    return out;
}

// With unmap false, in is counted in unit and out in code units; with unmap true it is the other
// way round.
struct MapCase {
    std::u16string text;
    uint32_t unit;
    bool unmap;
    XoRange in;
    XoRange out;
};

TEST(StringIndex, MapsAndUnmaps) {
    // U+1F600 takes two code units, so in the code point rows x is code point 1 at code unit 2,
    // and {1, 1} maps to {2, 1}. Unmapping {1, 2} starts on the second half of the pair, which is
    // not counted, and gives {1, 1} for x alone. In the grapheme rows e and its accent form
    // cluster 0, so x is cluster 1 at unit 2. A start beyond the last unit gives an empty range at
    // the end of the text.
    const MapCase cases[] = {
        // Code units: clamped.
        {u"abc", kXoStringUnitCodeUnit, false, {2, 100}, {2, 1}},
        {u"abc", kXoStringUnitCodeUnit, true, {7, 1}, {3, 0}},
        // Code points.
        {u"\U0001F600xy", kXoStringUnitCodepoint, false, {1, 1}, {2, 1}},
        {u"\U0001F600xy", kXoStringUnitCodepoint, false, {0, 1}, {0, 2}},
        {u"\U0001F600xy", kXoStringUnitCodepoint, false, {2, kXoRangeToEnd}, {3, 1}},
        {u"\U0001F600xy", kXoStringUnitCodepoint, false, {5, 1}, {4, 0}},
        {u"\U0001F600xy", kXoStringUnitCodepoint, true, {2, 1}, {1, 1}},
        {u"\U0001F600xy", kXoStringUnitCodepoint, true, {1, 2}, {1, 1}},
        {u"\U0001F600xy", kXoStringUnitCodepoint, true, {2, 100}, {1, 2}},
        {u"abc", kXoStringUnitCodepoint, false, {1, 100}, {1, 2}},
        // Grapheme clusters.
        {u"e\u0301x", kXoStringUnitGrapheme, false, {1, 1}, {2, 1}},
        {u"e\u0301x", kXoStringUnitGrapheme, false, {0, 1}, {0, 2}},
        {u"e\u0301x", kXoStringUnitGrapheme, false, {0, kXoRangeToEnd}, {0, 3}},
        {u"e\u0301x", kXoStringUnitGrapheme, false, {2, 1}, {3, 0}},
        {u"e\u0301x", kXoStringUnitGrapheme, false, {5, 1}, {3, 0}},
        {u"e\u0301x", kXoStringUnitGrapheme, true, {2, 1}, {1, 1}},
        {u"e\u0301x", kXoStringUnitGrapheme, true, {1, 2}, {1, 2}},
        {u"e\u0301x", kXoStringUnitGrapheme, true, {0, 100}, {0, 2}},
        {u"e\u0301x", 7, false, {1, 1}, {2, 1}},
        {u"\r\n", kXoStringUnitGrapheme, false, {1, 1}, {1, 1}},
        {u"\u1100\u1161\u11A8!", kXoStringUnitGrapheme, false, {1, 1}, {3, 1}},
    };
    for (const MapCase& c : cases) {
        // The text is widened unit by unit, not decoded, so a surrogate pair shows up in the trace
        // as two values.
        SCOPED_TRACE(testing::Message()
                     << "unit " << c.unit << (c.unmap ? " unmap " : " map ") << testing::PrintToString(c.in)
                     << " of " << testing::PrintToString(std::u32string(c.text.begin(), c.text.end())));
        XoStringHolder string = MakeChars(c.text);
        EXPECT_EQ(c.unmap ? Unmap(string.get(), c.unit, c.in) : Map(string.get(), c.unit, c.in), c.out);
    }
}

// Cluster by cluster, mapping and unmapping agree with each other and with the boundary walks,
// in either storage.
TEST(StringIndex, GraphemeWalksAgree) {
    // The pieces are chosen to join or to refuse to: combining marks, CR and LF, Hangul jamo, a
    // regional indicator, and two lone surrogates that become one code point when drawn one after
    // the other.
    const char16_t* pieces[] = {u"a",      u"e",          u"\u0301", u"\r",     u"\n",     u"\u1100",
                                u"\u1161", u"\U0001F1E6", u"\xD800", u"\xDC00", u"\u20AC", u"\u0903"};
    // A fixed seed repeats the same texts on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(3);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 300; ++round) {
        std::u16string text;
        // Rounds cycle through one to nine pieces, so the text is never empty.
        for (int i = 0; i < 1 + round % 9; ++i)
            text += pieces[pick(random)];
        SCOPED_TRACE(testing::PrintToString(std::u32string(text.begin(), text.end())));
        for (XoStringHolder string : {MakeChars(text), MakeUnicode(text)}) {
            uint32_t length = XoStringGetLength(string.get());
            // Unmapping the whole text yields the number of clusters as the length, which bounds
            // the loop below.
            XoRange all = Unmap(string.get(), kXoStringUnitGrapheme, {0, length});
            uint32_t start = 0;
            // At the top of each pass start is where the previous cluster ended. Requiring
            // units.offset to equal it proves that the clusters follow one another without gap or
            // overlap.
            for (uint32_t cluster = 0; cluster < all.length; ++cluster) {
                XoRange units = Map(string.get(), kXoStringUnitGrapheme, {cluster, 1});
                EXPECT_EQ(units.offset, start);
                EXPECT_TRUE(units.length > 0);
                EXPECT_TRUE(XoStringIsGraphemeClusterBoundary(string.get(), units.offset));
                for (uint32_t inside = units.offset + 1; inside < units.offset + units.length; ++inside)
                    EXPECT_FALSE(XoStringIsGraphemeClusterBoundary(string.get(), inside));
                // The round trip: the code units of one cluster must come back as exactly that
                // cluster.
                EXPECT_EQ(Unmap(string.get(), kXoStringUnitGrapheme, units), (XoRange{cluster, 1}));
                uint32_t end = units.offset + units.length;
                // Both walks answer -1 at the edge of the text instead of the edge itself. The
                // casts keep the conditional signed, so that -1 is not converted to a large
                // unsigned value.
                EXPECT_EQ(XoStringGetNextGraphemeBoundary(string.get(), units.offset),
                          end == length ? -1 : int32_t(end));
                EXPECT_EQ(XoStringGetPreviousGraphemeBoundary(string.get(), end),
                          units.offset == 0 ? -1 : int32_t(units.offset));
                start = end;
            }
            // Together with the offset check in the loop, this shows that no units are left over
            // after the last cluster.
            EXPECT_EQ(start, length);
        }
    }
}

TEST(StringIndex, Boundaries) {
    // CR and LF count as separate clusters here, and the accent does not attach to LF, so each of
    // the three units stands alone. From 2 the next boundary would be 3, the length, hence -1.
    XoStringHolder crlf = MakeUnicode(u"\r\n\u0301");
    EXPECT_EQ(XoStringGetNextGraphemeBoundary(crlf.get(), 0), 1);
    EXPECT_EQ(XoStringGetNextGraphemeBoundary(crlf.get(), 1), 2);
    EXPECT_EQ(XoStringGetNextGraphemeBoundary(crlf.get(), 2), -1);
    EXPECT_EQ(XoStringGetNextGraphemeBoundary(MakeNative("\r\n").get(), 0), 1);

    // The clusters are {0, 2} and {2, 1}. Offset 99 is treated as the end of the text: the
    // previous boundary is 2, there is no next one, and the position itself counts as a boundary.
    XoStringHolder accent = MakeUnicode(u"e\u0301x");
    EXPECT_EQ(XoStringGetPreviousGraphemeBoundary(accent.get(), 3), 2);
    EXPECT_EQ(XoStringGetPreviousGraphemeBoundary(accent.get(), 2), -1);
    EXPECT_EQ(XoStringGetPreviousGraphemeBoundary(accent.get(), 99), 2);
    EXPECT_EQ(XoStringGetNextGraphemeBoundary(accent.get(), 99), -1);
    EXPECT_FALSE(XoStringIsGraphemeClusterBoundary(accent.get(), 1));
    EXPECT_TRUE(XoStringIsGraphemeClusterBoundary(accent.get(), 2));
    EXPECT_TRUE(XoStringIsGraphemeClusterBoundary(accent.get(), 99));
    EXPECT_FALSE(XoStringIsGraphemeClusterBoundary(MakeUnicode(u"\U0001F600").get(), 1));

    // Trivial text answers as the walk does: -1 where the previous boundary would be 0.
    XoStringHolder plain = MakeNative("abc");
    EXPECT_EQ(XoStringGetPreviousGraphemeBoundary(plain.get(), 1), -1);
    EXPECT_EQ(XoStringGetPreviousGraphemeBoundary(plain.get(), 2), 1);
    EXPECT_EQ(XoStringGetPreviousGraphemeBoundary(plain.get(), 0), -1);
    EXPECT_EQ(XoStringGetNextGraphemeBoundary(plain.get(), 1), 2);
    EXPECT_EQ(XoStringGetNextGraphemeBoundary(plain.get(), 2), -1);
}

TEST(StringIndex, TrueWords) {
    // The words are "Hello" at {0, 5} and "world" at {7, 5}; punctuation and spaces belong to no
    // word. Mapping words {0, 2} therefore spans the comma and space between them, {0, 12}, but
    // leaves out the final mark. Word 2 does not exist and maps to the end, {13, 0}.
    XoStringHolder text = MakeNative("Hello, world!");
    struct Case {
        bool unmap;
        XoRange in;
        XoRange out;
    };
    const Case cases[] = {
        {false, {0, 1}, {0, 5}},  {false, {1, 1}, {7, 5}},
        {false, {0, 2}, {0, 12}}, {false, {1, 5}, {7, 5}},
        {false, {2, 1}, {13, 0}}, {false, {1, 0}, {7, 0}},
        {true, {7, 5}, {1, 1}},   {true, {0, 13}, {0, 2}},
        {true, {5, 8}, {1, 1}},   {true, {0, kXoRangeToEnd}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        XoRange out;
        // ASSERT ends the test on failure, so out is not compared after a call that did not fill
        // it.
        ASSERT_TRUE(c.unmap ? XoStringUnmapTrueWordIndices(text.get(), kXoBasicLocale, c.in, out)
                            : XoStringMapTrueWordIndices(text.get(), kXoBasicLocale, c.in, out));
        EXPECT_EQ(out, c.out);
    }
    // Unlike the mapping direction, unmapping does not clamp: {0, 14} ends one past the 13 units
    // and is refused. The refusal leaves out untouched and raises no error.
    XoRange out = {9, 9};
    EXPECT_FALSE(XoStringUnmapTrueWordIndices(text.get(), kXoBasicLocale, {0, 14}, out));
    EXPECT_EQ(out, (XoRange{9, 9}));
    EXPECT_FALSE(XoErrorIsPending());
}

TEST(StringIndex, Sentences) {
    // A sentence includes the space after it, so the three are {0, 5}, {5, 5} and {10, 6}.
    // Unmapping {6, 10} starts inside the second one, which is then not counted, and gives {2, 1}.
    XoStringHolder text = MakeNative("One. Two. Three.");
    struct Case {
        bool unmap;
        XoRange in;
        XoRange out;
    };
    const Case cases[] = {
        {false, {1, 1}, {5, 5}},  {false, {0, kXoRangeToEnd}, {0, 16}},
        {false, {5, 1}, {16, 0}}, {false, {2, 0}, {10, 0}},
        {true, {5, 5}, {1, 1}},   {true, {0, 16}, {0, 3}},
        {true, {6, 10}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        XoRange out;
        ASSERT_TRUE(c.unmap ? XoStringUnmapSentenceIndices(text.get(), kXoBasicLocale, c.in, out)
                            : XoStringMapSentenceIndices(text.get(), kXoBasicLocale, c.in, out));
        EXPECT_EQ(out, c.out);
    }
    XoRange out;
    // 10 + 7 ends at 17, one past the 16 units, so the range is refused as for words.
    EXPECT_FALSE(XoStringUnmapSentenceIndices(text.get(), kXoBasicLocale, {10, 7}, out));
}

TEST(StringIndex, WordPartsAndDataLengths) {
    // Digits and letters of other scripts count, here an Arabic-Indic digit and a Chinese
    // character, while the underscore and superscript two (0xB2) do not.
    for (XoCodepoint cp : {XoCodepoint('a'), XoCodepoint('5'), XoCodepoint(0x0663), XoCodepoint(0x4E2D)})
        EXPECT_TRUE(XoStringCodepointIsWordPart(cp)) << cp;
    for (XoCodepoint cp : {XoCodepoint('_'), XoCodepoint(' '), XoCodepoint(0xB2), XoCodepoint('!')})
        EXPECT_FALSE(XoStringCodepointIsWordPart(cp)) << cp;

    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>("0123456789"), 10, data.out()));
    // A null range stands for the whole data.
    EXPECT_EQ(XoDataGetLengthInRange(data.get(), nullptr), 10u);
    // {8, 5} keeps the 2 bytes that remain, and a start at or past the end gives 0 instead of a
    // wrapped subtraction.
    const std::pair<XoRange, uint32_t> cases[] = {
        {{2, 3}, 3}, {{8, 5}, 2}, {{10, 1}, 0}, {{20, 5}, 0}, {{0, kXoRangeToEnd}, 10}};
    for (const auto& [range, expected] : cases)
        EXPECT_EQ(XoDataGetLengthInRange(data.get(), &range), expected) << testing::PrintToString(range);
}

} // namespace

// The Unicode services strings rest on: the grapheme-cluster rule, NFC of buffers, properties
// and the native table.
#include "foundation/text/unicode.h"
#include "foundation/values/memory.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The rule looks at two neighbouring codepoints and nothing before them, so each row is one
// complete question. That is why two regional indicators simply never break: a run of four would
// need a count of the earlier ones to be split into two flags.
TEST(StringUnicode, GraphemeBreaksFollowThePairRule) {
    struct Case {
        XoCodepoint first, second;
        bool boundary;
    };
    const Case cases[] = {
        {0x0065, 0x0301, false},                           // a mark extends its letter
        {0x000D, 0x000A, true},                            // CR and LF are two clusters
        {0x000A, 0x0301, true},                            // controls always break
        {0x1100, 0x1161, false},                           // jamo L + V
        {0xAC00, 0x11A8, false},                           // LV + T
        {0x11A8, 0x1161, true},                            // T + V
        {0x1F1E6, 0x1F1E7, false},                         // regional indicators pair
        {0x0915, 0x093E, false},                           // spacing mark
        {0x0061, 0x0062, true},    {0x0061, 0x200D, true}, // no zero-width-joiner rule
        {0x1F600, 0x1F600, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XoUnicodeIsGraphemeBreak(c.first, c.second), c.boundary)
            << std::hex << c.first << " " << c.second;
}

TEST(StringUnicode, NormalizesBuffersToNFC) {
    // Five units become three: e + U+0301 gives U+00E9, A + U+030A gives U+00C5, and the single
    // U+212B is itself replaced by U+00C5.
    const std::u16string decomposed = u"e\u0301A\u030A\u212B";
    XoUnichar* units;
    uint32_t count;
    ASSERT_TRUE(XoUnicodeNormalizeNFC(decomposed.data(), uint32_t(decomposed.size()), units, count));
    EXPECT_EQ(std::u16string(units, count), u"\u00E9\u00C5\u00C5");
    // A zero unit follows the text and is not included in the count.
    EXPECT_EQ(units[count], 0);
    // The caller owns the returned buffer and has to release it.
    XoMemoryDeallocate(units);
}

TEST(StringUnicode, PropertiesByFoundationNumber) {
    EXPECT_TRUE(XoUnicodeHasBinaryProperty('A', kXoUnicodePropertyGraphemeBase));
    EXPECT_FALSE(XoUnicodeHasBinaryProperty(0x0301, kXoUnicodePropertyGraphemeBase));
    EXPECT_TRUE(XoUnicodeHasBinaryProperty(0x3000, kXoUnicodePropertyWhiteSpace));
    EXPECT_FALSE(XoUnicodeHasBinaryProperty('A', 200));
    EXPECT_EQ(XoUnicodeGetIntegerProperty(0x05D0, kXoUnicodePropertyBidiClass), 1);
    EXPECT_EQ(XoUnicodeGetIntegerProperty('A', kXoUnicodePropertyBidiClass), 0);
    EXPECT_EQ(XoUnicodeGetIntegerProperty(0x000D, kXoUnicodePropertyGraphemeClusterBreak), 2);
    // The Kelvin sign folds to a plain k and the micro sign to Greek mu, so folding can leave the
    // block a character came from.
    EXPECT_EQ(XoUnicodeGetCodepointProperty(0x212A, kXoUnicodePropertySimpleCaseFolding), 'k');
    EXPECT_EQ(XoUnicodeGetCodepointProperty(0x00B5, kXoUnicodePropertySimpleCaseFolding), 0x03BC);
    EXPECT_EQ(XoUnicodeGetCodepointProperty('a', kXoUnicodePropertySimpleUppercase), 'A');
    EXPECT_EQ(XoUnicodeGetCodepointProperty('(', kXoUnicodePropertyBidiMirroringGlyph), ')');
    // A codepoint lookup can answer -1, which is no codepoint, so a caller has to test for it
    // before using the result.
    EXPECT_EQ(XoUnicodeGetCodepointProperty('a', 90), -1);
}

TEST(StringUnicode, NativeTableRoundTrips) {
    int reversible = 0;
    for (int b = 0x80; b <= 0x9F; ++b) {
        XoCodepoint cp = XoUnicodeWindows1252ToCodepoint(uint8_t(b));
        uint8_t back = 0;
        // Five of the 32 bytes have no Windows-1252 character and come back as their own number.
        // The reverse lookup refuses those codepoints, which leaves 32 - 5 = 27 that round-trip.
        if (cp == XoCodepoint(b)) {
            EXPECT_FALSE(XoUnicodeLookupWindows1252Byte(cp, back)) << b; // the C1 stand-ins
            continue;
        }
        ASSERT_TRUE(XoUnicodeLookupWindows1252Byte(cp, back)) << b;
        EXPECT_EQ(back, b);
        ++reversible;
    }
    EXPECT_EQ(reversible, 27);
    uint8_t byte;
    EXPECT_FALSE(XoUnicodeLookupWindows1252Byte(0x20AD, byte));
    EXPECT_EQ(XoUnicodeWindows1252ToCodepoint(0x41), 0x41u);
}

} // namespace

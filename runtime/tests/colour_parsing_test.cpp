// Colour texts: the numeric, palette, "#" and name forms with their exact channels; the named
// table's order and rows; both palettes; the display's name hand-back and name list.
#include "runtime/colour_parsing.h"
#include "runtime/display.h"

#include "foundation/text/string.h"
#include "foundation/values/value_record.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Checks colour parsing from the text forms down to the tables behind them, then through
// XoHeadlessDisplay. Most tests walk a table of cases and start each from the kUnset colour, so a
// call that wrongly writes, or fails to write, a result shows up. SCOPED_TRACE names the failing
// case. Channels are 16 bits wide, and an 8-bit value v appears as v * 257, so 255 becomes 65535.
bool operator==(const XoColor& a, const XoColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::string Lowered(const char* text) {
    std::string lowered(text);
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // which a signed char could yield.
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// No case expects this colour from a successful parse, so finding it unchanged proves that nothing
// was written.
constexpr XoColor kUnset = {1, 2, 3};

struct ParseCase {
    const char* text;
    XoColourTextForm form;
    // On failure the test also requires the caller's colour to be untouched, not merely the right
    // form.
    XoColor colour; // kUnset where the parse fails and leaves the colour alone
};

TEST(ColourParsing, Forms) {
    using enum XoColourTextForm;
    // Channels wrap rather than clamp: 300 * 257 = 77100, less 65536 gives 11564, and -5 * 257 =
    // -1285 wraps to 64251. Short "#" digits are repeated until 16 bits are full, so "abc" becomes
    // 0xABCA. The "#" forms report kNamed just as names do, which decides whether the display
    // hands a name back.
    const ParseCase cases[] = {
        // Three numbers, each channel times 257 kept in 16 bits (numbers beyond 2^32 read as 2^32).
        {"255,0,0", kNumbers, {65535, 0, 0}},
        {"1,2,3", kNumbers, {257, 514, 771}},
        {" 10 , 20 , 30 ", kNumbers, {2570, 5140, 7710}},
        {"200,10,300", kNumbers, {51400, 2570, 11564}},
        {"300,-5,128", kNumbers, {11564, 64251, 32896}},
        {"99999999999,0,0", kNumbers, {0, 0, 0}},
        {"1,2", kNone, kUnset},
        {"1,2,3,4", kNone, kUnset},
        {"1,2,3x", kNone, kUnset},
        {"1,,3", kNone, kUnset},
        {"1.5", kNone, kUnset},
        {"7 red", kNone, kUnset},
        // One number: an entry of the single-number palette, limited to 1..256.
        {"1", kNumbers, {65535, 65535, 65535}},
        {"7", kNumbers, {65535, 52428, 65535}},
        {"0", kNumbers, {65535, 65535, 65535}},
        {"-4", kNumbers, {65535, 65535, 65535}},
        {"215", kNumbers, {0, 0, 13107}},
        {"216", kNumbers, {61166, 0, 0}},
        {"255", kNumbers, {4369, 4369, 4369}},
        {"256", kNumbers, {0, 0, 0}},
        {"9999", kNumbers, {0, 0, 0}},
        // "#" forms: 1 to 4 digits per channel repeated to 16 bits, any case.
        {"#F00", kNamed, {65535, 0, 0}},
        {"#1a2", kNamed, {0x1111, 0xAAAA, 0x2222}},
        {"#12AB3C", kNamed, {0x1212, 0xABAB, 0x3C3C}},
        {"#abc123def", kNamed, {0xABCA, 0x1231, 0xDEFD}},
        {"#0123456789AB", kNamed, {0x0123, 0x4567, 0x89AB}},
        {"#", kNone, kUnset},
        {"#12345", kNone, kUnset},
        {"#1234567", kNone, kUnset},
        {"#GG0000", kNone, kUnset},
        {"# 00000", kNone, kUnset},
        {"#ff000", kNone, kUnset},
        // Names: white space removed, case ignored.
        {"AliceBlue", kNamed, {61423, 63479, 65535}},
        {"alice blue", kNamed, {61423, 63479, 65535}},
        {" ALICE\tBLUE ", kNamed, {61423, 63479, 65535}},
        {"antiquewhite1", kNamed, {65278, 60909, 54998}},
        {"Yellow 3", kNamed, {51914, 50629, 5911}},
        {"yellowgreen", kNamed, {39578, 52685, 12850}},
        {"black", kNamed, {0, 0, 0}},
        {"red", kNamed, {65535, 0, 0}},
        {"transparent", kNamed, {0, 0, 0}},
        {"grey", kNone, kUnset},
        {"AliceBlu", kNone, kUnset},
        {"AliceBlueX", kNone, kUnset},
        {"", kNone, kUnset},
        {"   ", kNone, kUnset},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Reset for every case, so that a result from the previous one cannot hide a missing
        // write.
        XoColor colour = kUnset;
        EXPECT_EQ(XoColourParseText(c.text, colour), c.form);
        EXPECT_TRUE(colour == c.colour) << colour.red << "," << colour.green << "," << colour.blue;
    }
}

// Strictly increasing lower-case names prove order and uniqueness at once: two names differing
// only in case would compare equal and fail.
TEST(NamedColours, TableIsSortedCompleteAndUnique) {
    std::span<const XoNamedColour> table = XoNamedColourTable();
    // ASSERT rather than EXPECT, since front and back are undefined on an empty span.
    ASSERT_EQ(table.size(), 552u);
    EXPECT_STREQ(table.front().name, "AliceBlue");
    EXPECT_STREQ(table.back().name, "YellowGreen");
    // Starts at 1 because each row is compared with the one before it.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(Lowered(table[i - 1].name), Lowered(table[i].name)) << "at row " << i;
    // Every row is found by its own name in any case.
    for (const XoNamedColour& row : table) {
        // Compares addresses, not contents: the lookup must return the row inside the table
        // itself, which the neighbour test relies on.
        EXPECT_EQ(XoNamedColourFind(row.name), &row);
        EXPECT_EQ(XoNamedColourFind(Lowered(row.name)), &row);
    }
}

// The rows hold 8-bit channels. Yellow3's red of 202 is the 51914 that the parsing test expects
// for "Yellow 3", as 202 * 257 = 51914.
TEST(NamedColours, KnownRowsAndNeighbours) {
    struct Row {
        size_t at;
        const char* name;
        int red, green, blue;
    };
    // Picks both ends of the table and rows with numbered names, so a missing or shifted row
    // between them shows up as a wrong index.
    const Row rows[] = {
        {0, "AliceBlue", 239, 247, 255},     {1, "AntiqueWhite", 249, 232, 210},
        {2, "AntiqueWhite1", 254, 237, 214}, {549, "Yellow3", 202, 197, 23},
        {551, "YellowGreen", 154, 205, 50},
    };
    std::span<const XoNamedColour> table = XoNamedColourTable();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(table[row.at].name, row.name);
        EXPECT_EQ(table[row.at].red, row.red);
        EXPECT_EQ(table[row.at].green, row.green);
        EXPECT_EQ(table[row.at].blue, row.blue);
    }
    // The mixed-case names and their caseless order: "CornflowerBlue" before "CornSilk", the
    // numbered greys in text order.
    const XoNamedColour* cornflower = XoNamedColourFind("cornflowerblue");
    // Must stop the test on null, because the next line indexes from this pointer.
    ASSERT_NE(cornflower, nullptr);
    // Ignoring case, f sorts before s. Comparing raw bytes would put the capital S first and swap
    // these two rows.
    EXPECT_STREQ(cornflower[1].name, "CornSilk");
    const XoNamedColour* gray = XoNamedColourFind("gray");
    ASSERT_NE(gray, nullptr);
    EXPECT_STREQ(gray[1].name, "Gray0");
    EXPECT_STREQ(gray[2].name, "Gray1");
    EXPECT_STREQ(gray[3].name, "Gray10");
    EXPECT_STREQ(gray[4].name, "Gray100");
}

// For n up to 215, n - 1 is read as three base-6 digits counting steps of 13107 down from 65535.
// For 214, 213 = 5 * 36 + 5 * 6 + 3, so red and green are 0 and blue is 65535 - 3 * 13107 = 26214.
// Four ramps of ten entries follow, starting at 216, 226, 236 and 246, and 256 is black.
TEST(Palettes, SingleNumberPalette) {
    // The cube from white down, blue fastest, without black; then the four ramps and black.
    EXPECT_TRUE(XoColourFromNumberPalette(1) == (XoColor{65535, 65535, 65535}));
    EXPECT_TRUE(XoColourFromNumberPalette(2) == (XoColor{65535, 65535, 52428}));
    EXPECT_TRUE(XoColourFromNumberPalette(6) == (XoColor{65535, 65535, 0}));
    EXPECT_TRUE(XoColourFromNumberPalette(36) == (XoColor{65535, 0, 0}));
    EXPECT_TRUE(XoColourFromNumberPalette(37) == (XoColor{52428, 65535, 65535}));
    EXPECT_TRUE(XoColourFromNumberPalette(214) == (XoColor{0, 0, 26214}));
    EXPECT_TRUE(XoColourFromNumberPalette(225) == (XoColor{4369, 0, 0}));
    EXPECT_TRUE(XoColourFromNumberPalette(226) == (XoColor{0, 61166, 0}));
    EXPECT_TRUE(XoColourFromNumberPalette(236) == (XoColor{0, 0, 61166}));
    EXPECT_TRUE(XoColourFromNumberPalette(246) == (XoColor{61166, 61166, 61166}));
    EXPECT_TRUE(XoColourFromNumberPalette(256) == (XoColor{0, 0, 0}));
    // Numbers outside 1 to 256 take the nearest end instead of failing.
    EXPECT_TRUE(XoColourFromNumberPalette(0) == XoColourFromNumberPalette(1));
    EXPECT_TRUE(XoColourFromNumberPalette(257) == XoColourFromNumberPalette(256));
}

// Here the cube rises from black at index 10, blue fastest: 16 is 10 + 6, one green step, and 46
// is 10 + 36, one red step; 225 is 10 + 215, white. Unlike the single-number palette, an index
// past 255 gives black rather than the last entry, which is white.
TEST(Palettes, IndexedPalette) {
    struct Entry {
        uint32_t index;
        uint32_t rgb;
    };
    const Entry entries[] = {
        {0, 0x000000},   {1, 0x800000},          {7, 0xC0C0C0},   {9, 0xA6CAF0},   {10, 0x000000},
        {11, 0x000033},  {16, 0x003300},         {46, 0x330000},  {225, 0xFFFFFF}, {226, 0x101010},
        {245, 0xF4F4F4}, {246, 0xFFF6F0},        {247, 0xA0A0A4}, {249, 0xFF0000}, {255, 0xFFFFFF},
        {256, 0x000000}, {0xFFFFFFFF, 0x000000},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        XoColor colour = kUnset;
        XoColorFromPaletteIndex(e.index, colour);
        // Unpacks 0xRRGGBB and widens each byte: 0xA6 is 166, and 166 * 257 = 42662, or 0xA6A6.
        // The largest product, 65535, still fits in 16 bits.
        XoColor expected = {static_cast<uint16_t>(((e.rgb >> 16) & 0xFF) * 257),
                            static_cast<uint16_t>(((e.rgb >> 8) & 0xFF) * 257),
                            static_cast<uint16_t>((e.rgb & 0xFF) * 257)};
        EXPECT_TRUE(colour == expected) << colour.red << "," << colour.green << "," << colour.blue;
    }
}

XoAutoRef<XoString> Text(const char* text) {
    XoAutoRef<XoString> string;
    // EXPECT, because ASSERT returns without a value and would not compile in a function that
    // returns a string.
    EXPECT_TRUE(XoStringCreateWithCString(text, string.out()));
    return string;
}

// A numeric text parses but gives no name, so a null name alone does not mean failure; the return
// value must be checked too.
TEST(DisplayColours, NamesAreHandedBackForNamedFormsOnly) {
    XoHeadlessDisplay display;
    struct Case {
        const char* text;
        int parsed;
        bool named;
    };
    const Case cases[] = {
        {"Alice Blue", 1, true}, {"#f00", 1, true},    {"10,20,30", 1, false},
        {"12", 1, false},        {"nosuch", 0, false}, {"#f0", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XoAutoRef<XoString> text = Text(c.text);
        XoColor colour = kUnset;
        // Null for every case, so the check for no name cannot see a string left over from an
        // earlier one.
        XoStringRef name = nullptr;
        EXPECT_EQ(display.parseColorString(text.get(), colour, &name), c.parsed);
        EXPECT_EQ(display.parseColor(text.get(), colour), c.parsed == 1);
        if (c.named) {
            ASSERT_NE(name, nullptr);
            // The name is the text as entered, with its space and case: "Alice Blue" comes back,
            // not the table's "AliceBlue".
            EXPECT_TRUE(XoStringIsEqualToCString(name, c.text, kXoStringOptionsExact));
            // The caller owns the returned name and has to release it.
            XoValueRelease(name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
    }
    // A character outside single-byte text never names a colour.
    XoAutoRef<XoString> wide;
    // The first three units spell a valid colour, so the parse would succeed if the last unit were
    // dropped or treated as removable white space.
    const XoUnichar units[] = {u'r', u'e', u'd', 0x2000};
    ASSERT_TRUE(XoStringCreateWithChars(units, 4, wide.out()));
    XoColor colour = kUnset;
    EXPECT_FALSE(display.parseColor(wide.get(), colour));
}

TEST(DisplayColours, NameListIsTheTableOneNamePerLine) {
    XoHeadlessDisplay display;
    XoAutoRef<XoString> list;
    // Stops here on failure, since the list is read below.
    ASSERT_TRUE(display.listColorNames(list.out()));
    std::string expected;
    for (const XoNamedColour& row : XoNamedColourTable()) {
        // The separator goes before every name but the first, so the expected list has no trailing
        // line feed.
        if (!expected.empty()) expected.push_back('\n');
        expected.append(row.name);
    }
    EXPECT_STREQ(XoStringGetCString(list.get()), expected.c_str());
}

} // namespace

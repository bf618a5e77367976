// The text style helpers and the text attributes: names of weights, widths and slants, the style
// ids, and each attribute's parse (with its error and hint) and format.
#include "rendering/text_style.h"

#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/number.h"
#include "rendering/tests/fuzz/rendering_fuzz.h"
#include "script/parse/property_ids.h"
#include "script/tests/script_test_support.h"

#include <string>

namespace {

using TextStyleTest = ScriptErrorsFixture;

// Turns a formatted value into text, so that one table of expected strings serves both the number
// and the string properties. A null value becomes a marker that no expected string equals.
std::string Text(XoValueRef value) {
    if (value == nullptr) return "<none>";
    XoStringRef string = nullptr;
    double number = 0;
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeNumber) {
        number = XoNumberFetchAsReal(static_cast<XoNumberRef>(value));
        // The cast drops a fraction, which loses nothing here: the formatter makes its numbers
        // from integers.
        return std::to_string(int(number));
    }
    // The cast is unchecked. It holds because XoTextAttributeFormat gives a number, a string or
    // null, and the first two tests above have taken the other cases.
    string = static_cast<XoStringRef>(value);
    return Utf8(string);
}

TEST_F(TextStyleTest, NamesOfWeightsWidthsAndSlants) {
    EXPECT_STREQ(XoTextStyleGetWeightName(0x57), "bold");
    EXPECT_STREQ(XoTextStyleGetWeightName(0x5C), "undefined"); // a nibble above 9
    EXPECT_STREQ(XoTextStyleGetExpandName(0x35), "condensed");
    EXPECT_EQ(XoTextStyleGetExpand(0x75), 7);
    // The low nibble is the weight and the next one the width, so 0x55 is medium weight at normal
    // width with no slant or decoration bits.
    uint16_t style = 0x55;
    EXPECT_TRUE(XoTextStyleSetWeightByName(style, MakeNativeString("ExtraBold").get()));
    EXPECT_EQ(style, 0x58);
    // A refused name must leave the whole word as it was, hence the second check for 0x58.
    EXPECT_FALSE(XoTextStyleSetWeightByName(style, MakeNativeString("heavy").get()));
    EXPECT_EQ(style, 0x58);
    EXPECT_TRUE(XoTextStyleSetExpandByName(style, MakeNativeString("semiexpanded").get()));
    EXPECT_EQ(style, 0x68);
    EXPECT_FALSE(XoTextStyleSetExpandByName(style, MakeNativeString("wide").get()));
    // The word is 0x68 here: no slant bit is set, so the code is "r" while the name is empty.
    EXPECT_STREQ(XoTextStyleGetSlantCode(style), "r");
    EXPECT_STREQ(XoTextStyleGetSlantName(style), "");
    EXPECT_TRUE(XoTextStyleSetSlantByName(style, MakeNativeString("oblique").get()));
    EXPECT_STREQ(XoTextStyleGetSlantCode(style), "o");
    // Setting italic does not clear oblique. Both bits are now set (0x368), and the getters answer
    // for italic.
    EXPECT_TRUE(XoTextStyleSetSlantByName(style, MakeNativeString("ITALIC").get()));
    EXPECT_STREQ(XoTextStyleGetSlantCode(style), "i"); // italic wins
    EXPECT_STREQ(XoTextStyleGetSlantName(style), "italic");
    // No word takes the slant away again; "roman" is refused like an unknown name.
    EXPECT_FALSE(XoTextStyleSetSlantByName(style, MakeNativeString("roman").get()));
}

TEST_F(TextStyleTest, StyleIdsTestAndChangeOneProperty) {
    struct {
        const char* word;
        XoTextStyleId id;
        uint16_t on; // 0x55 with the id set
    } cases[] = {
        {"bold", kXoTextStyleIdBold, 0x57},
        {"Condensed", kXoTextStyleIdCondensed, 0x35},
        {"expanded", kXoTextStyleIdExpanded, 0x75},
        {"italic", kXoTextStyleIdItalic, 0x155},
        {"oblique", kXoTextStyleIdOblique, 0x255},
        {"box", kXoTextStyleIdBox, 0x455},
        {"threedbox", kXoTextStyleIdThreeDBox, 0x855},
        {"underline", kXoTextStyleIdUnderline, 0x1055},
        {"strikeout", kXoTextStyleIdStrikeout, 0x2055},
        {"group", kXoTextStyleIdLink, 0x4055},
        {"LINK", kXoTextStyleIdLink, 0x4055},
    };
    // Takes each word through parse, set, test and clear. Starting at 0x55 makes the round trip
    // exact, because clearing bold, condensed or expanded writes the value 5 back into its nibble.
    for (const auto& c : cases) {
        XoExecContext context;
        XoTextStyleId id = kXoTextStyleIdNone;
        // An assertion that ends the test, since the checks below mean nothing without a parsed
        // id.
        ASSERT_TRUE(XoTextStyleParse(context, MakeNativeString(c.word).get(), id)) << c.word;
        EXPECT_EQ(id, c.id) << c.word;
        uint16_t on = XoTextStyleSet(0x55, id, true);
        EXPECT_EQ(on, c.on) << c.word;
        EXPECT_TRUE(XoTextStyleIsSet(on, id)) << c.word;
        EXPECT_FALSE(XoTextStyleIsSet(0x55, id)) << c.word;
        EXPECT_EQ(XoTextStyleSet(on, id, false), 0x55) << c.word;
    }
    // "group" and "link" parse to the same id, so the way back can give just one of them.
    EXPECT_STREQ(XoTextStyleToName(kXoTextStyleIdLink), "link");
    // Link is id 10, the last one; 11 checks that the bounds are tested before the tables are
    // indexed.
    EXPECT_STREQ(XoTextStyleToName(XoTextStyleId(11)), "");
    // With all bits set, false can come only from the range check on the id.
    EXPECT_FALSE(XoTextStyleIsSet(0xFFFF, XoTextStyleId(11)));
    XoExecContext context;
    XoTextStyleId id = kXoTextStyleIdNone;
    EXPECT_FALSE(XoTextStyleParse(context, MakeNativeString("heavy").get(), id));
    // The last field is the hint, here the refused word itself.
    EXPECT_EQ(ExecErrors(), "346,0,0,heavy");
}

TEST_F(TextStyleTest, AttributesParseAndFormat) {
    struct {
        uint32_t property;
        const char* text;
        const char* formatted; // null: the parse fails
        const char* errors;
    } cases[] = {
        {kXoPropertyIdTextalign, "center", "center", ""},
        {kXoPropertyIdTextalign, "", "left", ""},
        {kXoPropertyIdTextalign, "JUSTIFY", "justify", ""},
        {kXoPropertyIdTextalign, "middle", nullptr, "342,0,0,middle"},
        {kXoPropertyIdTextfont, "Arial", "Arial", ""},
        {kXoPropertyIdTextfont, "12,Courier New", "Courier New", ""},
        {kXoPropertyIdTextheight, "14.5", "15", ""},
        {kXoPropertyIdTextheight, "tall", nullptr, "362,0,0,tall"},
        {kXoPropertyIdTextsize, "", "0", ""},
        {kXoPropertyIdTextsize, "12", "12", ""},
        {kXoPropertyIdTextsize, "big", nullptr, "363,0,0,big"},
        {kXoPropertyIdTextstyle, "bold, italic", "bold,italic", ""},
        {kXoPropertyIdTextstyle, " bold,box,threedbox", "bold,threedbox", ""},
        {kXoPropertyIdTextstyle, "plain", "plain", ""},
        {kXoPropertyIdTextstyle, "bold,italic,underline", "bold,italic,underline", ""},
        {kXoPropertyIdTextstyle, "bold,heavy", nullptr, "346,0,0,bold,heavy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Errors gather in a global list, so it is emptied for each row; otherwise a failing row
        // would spoil the empty list the next one expects.
        Xoexecerrors.clear();
        XoExecContext context;
        XoTextAttributes values;
        // Both alignment bits (0x600) are set along with unrelated bits (0x9001), so a parse that
        // forgets to clear the old alignment or that harms its neighbours shows up.
        values.flags = 0x9601;
        bool parsed = XoTextAttributeParse(context, c.property, MakeNativeString(c.text).get(), values);
        EXPECT_EQ(parsed, c.formatted != nullptr);
        // Also checked when the parse succeeds: a good value must leave no error behind.
        EXPECT_EQ(ExecErrors(), c.errors);
        if (parsed) {
            XoValueRef value = nullptr;
            ASSERT_TRUE(XoTextAttributeFormat(c.property, values, value));
            EXPECT_EQ(Text(value), c.formatted);
            // The formatter hands over a reference in every case, also for the font, so it is
            // released here.
            XoValueRelease(value);
        }
        if (c.property == kXoPropertyIdTextalign && parsed) {
            // Leaves out the alignment bits, whose value is checked by the format above; the rest
            // must still be 0x9001.
            EXPECT_EQ(values.flags & ~kXoTextAlignMask, 0x9001u);
        }
        // The font parse stores a name that the holder of the attributes owns.
        XoValueRelease(values.font);
    }
    // The style words the parse gives.
    XoExecContext context;
    XoTextAttributes values;
    ASSERT_TRUE(XoTextAttributeParse(context, kXoPropertyIdTextstyle,
                                     MakeNativeString(" bold,box,threedbox").get(), values));
    // 0x857 is bold (7), normal width (5) and the threedbox bit 0x800. The box bit 0x400 is
    // absent: the later box word replaced the earlier one.
    EXPECT_EQ(values.style, 0x857);
    ASSERT_TRUE(XoTextAttributeParse(context, kXoPropertyIdTextstyle, MakeNativeString("").get(), values));
    // Empty text replaces the style left by the parse above with 0, not with the medium and normal
    // 0x55.
    EXPECT_EQ(values.style, 0);
    // Other properties do nothing.
    EXPECT_TRUE(
        XoTextAttributeParse(context, kXoPropertyIdTextalign + 100, MakeNativeString("x").get(), values));
    EXPECT_EQ(XoRangeMakeFromStartEnd(3, 7).length, 4u);
    // Ends in the wrong order give an empty range at the smaller position.
    EXPECT_EQ(XoRangeMakeFromStartEnd(7, 3).offset, 3u);
    EXPECT_EQ(XoRangeMakeFromStartEnd(7, 3).length, 0u);
}

TEST_F(TextStyleTest, AttributeSeedsRun) {
    // The macro must expand to a string literal, since the compiler joins it to the folder name
    // that follows.
    XoRunSeedCorpus(TARVISH_RENDERING_CORPORA "/text_attribute_corpus", XoTextAttributeFuzzInput);
}

} // namespace

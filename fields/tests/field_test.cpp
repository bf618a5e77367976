// The field control without a stack: its record written and read back byte for byte (text
// records per card or one shared record, tab stops, the extended block, embedded scrollbars, old
// files' rectangles), layout against the Liberation Mono advances (6 pixels a character at 10
// pixels), the scroll clamps, pages, and the text forms of tab lists and alignments.
#include "fields/field.h"
#include "fields/tests/fields_test_support.h"

#include "controls/scrollbar.h"
#include "foundation/values/name.h"
#include "script/tests/script_test_support.h"
#include "stacks/card_layers.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

// Drives XoField directly, with no stack around it. Shape gives a field its geometry and font,
// setText and the setters fill it, and Save and Load carry it through bytes in memory. Record
// tests work on closed fields and compare a second field, read from the bytes, with the first.
// Layout, scrolling and page tests set the text, then measure between open and close.
class FieldTest : public ScriptErrorsFixture {
  protected:
    // A closed field 100 by 100 in the tests' monospaced font.
    static void Shape(XoField& field) {
        field.setRectAndGeometry({0, 0, 100, 100});
        // A failed ASSERT_TRUE here returns from Shape alone: the calling test is marked failed
        // but runs on.
        ASSERT_TRUE(field.setFontAttributes(1 | 4, Name("Liberation Mono").get(), 10, 0));
    }
    // getText hands out a reference that is released here once copied. The check is EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    static std::string Text(XoField& field, uint32_t card = 0) {
        XoStringRef text = nullptr;
        EXPECT_TRUE(field.getText(card, text));
        std::string out = UTF8(text);
        XoValueRelease(text);
        return out;
    }
    static Bytes Save(XoField& field, uint32_t version) {
        return Written([&](XoObjectOutputStream& stream) { return field.save(stream, 0, false, version); });
    }
    // Reads a record written by Save (its kind byte first).
    static uint32_t Load(XoField& field, const Bytes& bytes, uint32_t version) {
        // load starts after the kind byte, so the first byte is dropped; the bytes must therefore
        // not be empty. One zero byte follows the record in the stream.
        Input input(Bytes(bytes.begin() + 1, bytes.end()) + B({0}));
        return field.load(*input, version);
    }
};

TEST_F(FieldTest, ANewFieldHasItsDefaults) {
    XoField field;
    EXPECT_TRUE(field.hasFlag(kXoObjectFlagTraversalOn | kXoFieldFlagFixedLineHeight));
    EXPECT_EQ(field.getLeftMargin(), 8);
    EXPECT_EQ(field.getTopMargin(), 8);
    EXPECT_EQ(field.getStyle(), kXoFieldStyleRectangle);
    EXPECT_EQ(field.getTextDirectionValue(), -1);
    EXPECT_EQ(field.getScrollbarWidth(), 20);
    // A closed field has no font: tabs every 64 pixels.
    const uint16_t* stops = nullptr;
    uint16_t count = 0;
    // The stops are lent by the field: nothing is released afterwards.
    field.getTabStops(stops, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(stops[0], 64);
}

TEST_F(FieldTest, TheRecordReadsBackAndWritesTheSameBytes) {
    XoField field;
    Shape(field);
    ASSERT_TRUE(field.setText(1002, StrUTF8("one\ntwo").get(), false));
    // Text outside ASCII (U+00E9 twice) on a second card, so the record has to keep both the
    // characters and the card each text belongs to.
    ASSERT_TRUE(field.setText(1003, StrUTF8("\xC3\xA9t\xC3\xA9").get(), false));
    const uint16_t stops[] = {40, 100};
    ASSERT_TRUE(field.setTabStops(stops, 2));
    const int32_t aligns[] = {0, 2};
    ASSERT_TRUE(field.setTabAligns(aligns, 2));
    field.setTextDirectionValue(1);
    field.setMobileTypes(0x23);
    field.setFirstIndentValue(-12);
    field.setShowScrollbar(false, true);
    for (uint32_t version : {2400u, 5500u, 7000u, 8100u}) {
        Bytes first = Save(field, version);
        // A new field for each version, so no value left by an earlier reading can satisfy the
        // checks.
        XoField back;
        ASSERT_EQ(Load(back, first, version), kXoIOStatusOk) << version;
        EXPECT_EQ(Text(back, 1002), "one\ntwo") << version;
        EXPECT_EQ(Text(back, 1003), "\xC3\xA9t\xC3\xA9") << version;
        EXPECT_EQ(back.getTabCount(), 2) << version;
        EXPECT_EQ(back.getFirstIndentValue(), -12) << version;
        EXPECT_NE(back.getVScrollbar(), nullptr) << version;
        // At 2400 these three values are not compared one by one; the byte comparison below still
        // runs.
        if (version >= 5500) {
            EXPECT_EQ(back.getTextDirectionValue(), 1) << version;
            EXPECT_EQ(back.getTabAlignCount(), 2) << version;
            EXPECT_EQ(back.getMobileTypes(), 0x23u) << version;
        }
        // Writing the read field again also covers what no getter above looks at: a value lost or
        // altered in reading would change the bytes.
        EXPECT_EQ(Save(back, version), first) << version;
    }
}

TEST_F(FieldTest, SharedTextWritesOnlyTheSharedRecord) {
    XoField field;
    Shape(field);
    ASSERT_TRUE(field.setText(1002, StrUTF8("card text").get(), false));
    // The flag is set after card 1002 has its own text, so the field holds a card record that must
    // stay out of the file.
    field.setFlag(true, kXoFieldFlagSharedText);
    // With shared text the card number does not select a record: text set for card 7 is what card
    // 1002 reads.
    ASSERT_TRUE(field.setText(7, StrUTF8("shared").get(), false));
    EXPECT_EQ(Text(field, 1002), "shared") << "every card reads the shared record";
    Bytes bytes = Save(field, 8100);
    XoField back;
    ASSERT_EQ(Load(back, bytes, 8100), kXoIOStatusOk);
    uint32_t records = 0;
    // The records form a ring, so the walk ends on coming back to the head; the null test covers
    // an empty list. With one record, next() is the head itself and the count stays 1.
    for (XoCardData* record = back.getCardDataList(); record != nullptr;) {
        ++records;
        EXPECT_EQ(record->getId(), 0u);
        record = static_cast<XoCardData*>(record->next());
        if (record == back.getCardDataList()) break;
    }
    EXPECT_EQ(records, 1u);
    EXPECT_EQ(Text(back), "shared");
}

TEST_F(FieldTest, OldFilesShrinkTheRectangleAndAreWrittenBackAsTheyWere) {
    XoField field;
    Shape(field);
    // The record holds the rectangle grown by the focus border; reading takes it off again.
    Bytes old = Save(field, 2000);
    XoField back;
    ASSERT_EQ(Load(back, old, 2000), kXoIOStatusOk);
    EXPECT_EQ(back.getRect().x, 0);
    EXPECT_EQ(back.getRect().width, 100);
    EXPECT_EQ(Save(back, 2000), old);
    // The rectangle as stored: x and y at bytes of the base record, found by their values.
    Bytes grown = B({0xFF, 0xFE, 0xFF, 0xFE, 0x00, 0x68, 0x00, 0x68});
    EXPECT_NE(std::search(old.begin(), old.end(), grown.begin(), grown.end()), old.end());
}

TEST_F(FieldTest, HostileRecordsAreRefused) {
    XoField field;
    Shape(field);
    ASSERT_TRUE(field.setText(1002, StrUTF8("abc").get(), false));
    const uint16_t stops[] = {40, 100};
    ASSERT_TRUE(field.setTabStops(stops, 2));
    Bytes good = Save(field, 8100);
    // Tries every third length. The longest cut still lacks at least two bytes of the record, and
    // a cut of 1 leaves nothing after the kind byte.
    for (size_t cut = 1; cut + 1 < good.size(); cut += 3) {
        XoField back;
        Bytes part(good.begin(), good.begin() + ptrdiff_t(cut));
        // Built by hand because Load would add a zero byte; here the stream ends exactly at the
        // cut.
        Input input(Bytes(part.begin() + 1, part.end()));
        EXPECT_NE(back.load(*input, 8100), kXoIOStatusOk) << cut;
    }
}

TEST_F(FieldTest, LayoutMeasuresTheTextWithTheFieldsFont) {
    XoField field;
    Shape(field);
    ASSERT_TRUE(field.setText(0, StrUTF8("Hello world, this is a test").get(), false));
    field.open();
    // The text area is 100 + 4 - 2 x 2 wide; less the margins, lines wrap at 84 = 14 characters.
    EXPECT_EQ(field.getLayoutWidth(), 84);
    XoStringRef formatted = nullptr;
    ASSERT_TRUE(field.getFormattedText(formatted));
    // "Hello world, " is 13 characters and "this" would make 17, so the line breaks after the
    // space, which stays on the first line. The second line is exactly 14 characters and still
    // fits.
    EXPECT_EQ(UTF8(formatted), "Hello world, \nthis is a test");
    XoValueRelease(formatted);
    EXPECT_EQ(field.getTextWidth(), 84);
    // Fixed line heights: four thirds of the size, 13.
    EXPECT_EQ(field.getFixedHeight(), 13);
    EXPECT_EQ(field.getTextHeight(), 26);
    field.close();
}

TEST_F(FieldTest, ScrollingClampsToTheLastFullView) {
    XoField field;
    Shape(field);
    std::string text;
    // The last newline is followed by an empty line, which makes 21 lines from 20 words.
    for (int i = 0; i < 20; ++i)
        text += "line\n";
    ASSERT_TRUE(field.setText(0, StrUTF8(text).get(), false));
    field.open();
    // 21 lines of 13; the visible height is the text rectangle's, 96.
    ASSERT_EQ(field.getTextHeight(), 21 * 13);
    // 273 + 16 - 12 - 96 = 181.
    int32_t limit = 21 * 13 + 8 + 8 - 12 - 96;
    EXPECT_TRUE(field.vscroll(10000, false));
    EXPECT_EQ(field.getVScroll(), limit);
    // The argument is a distance from the current position, not a target: at 181, five more pixels
    // are clamped away and the call returns false.
    EXPECT_FALSE(field.vscroll(5, false)) << "nothing changes past the end";
    EXPECT_TRUE(field.vscroll(-100000, false));
    EXPECT_EQ(field.getVScroll(), 0);
    EXPECT_FALSE(field.hscroll(50, false)) << "text narrower than the view does not scroll";
    field.close();
}

TEST_F(FieldTest, PagesHoldTheLinesThatFitTheTextArea) {
    XoField field;
    Shape(field);
    std::string text;
    for (int i = 0; i < 15; ++i)
        text += "line\n";
    text += "end";
    ASSERT_TRUE(field.setText(0, StrUTF8(text).get(), false));
    field.open();
    std::vector<int32_t> heights;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    ASSERT_TRUE(field.getPageHeights(heights, &ranges));
    // The page is the text area, 100 high: 7 lines of 13 each.
    EXPECT_EQ(heights, (std::vector<int32_t>{91, 91, 26}));
    ASSERT_EQ(ranges.size(), 3u);
    // Ranges count characters from 1, both ends included, with the newline as part of its line: 7
    // x 5 = 35.
    EXPECT_EQ(ranges[0], (std::pair<int32_t, int32_t>{1, 35}));
    EXPECT_EQ(ranges[2].second, 15 * 5 + 3);
    field.close();
}

TEST_F(FieldTest, OpeningTheFieldLendsItTheCardsParagraphsAndClosingGivesThemBack) {
    XoField field;
    Shape(field);
    ASSERT_TRUE(field.setText(0, StrUTF8("a\nb").get(), false));
    field.open();
    ASSERT_TRUE(field.isShowingText());
    EXPECT_EQ(field.getParagraphs()->getOwner(), &field);
    EXPECT_TRUE(field.getParagraphs()->isOpen());
    // Set while open, so the text has to reach both the paragraphs on show and, after close, the
    // card's record.
    ASSERT_TRUE(field.setText(0, StrUTF8("c").get(), false));
    EXPECT_EQ(Text(field), "c");
    field.close();
    EXPECT_FALSE(field.isShowingText());
    EXPECT_EQ(Text(field), "c");
    XoField copy(field);
    EXPECT_EQ(Text(copy), "c");
}

TEST_F(FieldTest, TabListsAndAlignmentsHaveTheirTextForms) {
    struct Case {
        const char* text;
        bool widths;
        std::vector<uint32_t> stops;
    };
    // A list that falls is read as widths even when widths is false: "20,10" gives 20 and 20 + 10
    // = 30. A rising list such as "10,20,30" is kept as positions.
    const Case cases[] = {
        {"20,10", false, {20, 30}},        {"20,10", true, {20, 30}}, {"100,50", false, {100, 150}},
        {"10,20,30", false, {10, 20, 30}}, {"", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> stops;
        EXPECT_TRUE(XoFieldParseTabList(c.widths, StrUTF8(c.text).get(), stops)) << c.text;
        EXPECT_EQ(stops, c.stops) << c.text << " " << c.widths;
    }
    std::vector<uint32_t> none;
    // One entry that is not a number refuses the whole list.
    EXPECT_FALSE(XoFieldParseTabList(false, StrUTF8("20,x").get(), none));
    const uint16_t stops[] = {20, 30};
    XoStringRef text = nullptr;
    ASSERT_TRUE(XoFieldFormatTabList(false, stops, 2, text));
    EXPECT_EQ(UTF8(text), "20,30");
    XoValueRelease(text);
    // As widths, each stop is written as its distance from the one before: 20, then 30 - 20 = 10.
    ASSERT_TRUE(XoFieldFormatTabList(true, stops, 2, text));
    EXPECT_EQ(UTF8(text), "20,10");
    XoValueRelease(text);

    std::vector<int32_t> aligns;
    EXPECT_TRUE(XoFieldParseTabAlignments(StrUTF8("left,Center,RIGHT").get(), aligns));
    EXPECT_EQ(aligns, (std::vector<int32_t>{0, 1, 2}));
    // "justify" is refused when read, although code 3 is written as that word below.
    EXPECT_FALSE(XoFieldParseTabAlignments(StrUTF8("left,justify").get(), aligns));
    const int32_t codes[] = {0, 3};
    ASSERT_TRUE(XoFieldFormatTabAlignments(codes, 2, text));
    EXPECT_EQ(UTF8(text), "left,justify");
    XoValueRelease(text);
    // Code 4 has no word, so formatting fails and no text is released afterwards.
    const int32_t bad[] = {4};
    EXPECT_FALSE(XoFieldFormatTabAlignments(bad, 1, text));
}

} // namespace

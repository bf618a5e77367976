// Drawing a field through a raster context over white pixels, in Liberation Mono at 10 pixels
// (6 pixels a character, lines 13 high, the first line's top at y 4, the text's left at x 8):
// the selection hilite over the selected characters only, the selected text in the look's
// colour, a selection that runs on to the next paragraph filled to the text area's edge, link
// runs in the link colour with their underline, boxes and 3-D boxes of runs, the composition's
// underline, a list's 3-D hilite, a paragraph's background colour, a transparent field, and
// golden pictures of them.
#include "fields/field.h"
#include "fields/tests/fields_test_support.h"

#include "fields/paragraph_attributes.h"
#include "foundation/values/name.h"
#include "objects/object_drawing.h"
#include "rendering/drawing_context.h"
#include "rendering/object_painting.h"
#include "rendering/tests/drawing_test_support.h"
#include "script/tests/script_test_support.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGray = 0xFF808080;
constexpr uint32_t kRed = 0xFFFF0000;

class FieldDraw : public ScriptErrorsFixture {
  protected:
    static constexpr uint32_t kWidth = 120, kHeight = 60;

    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        pixels.assign(size_t(kWidth) * kHeight, kWhite);
        context = new XoRasterContext(kWidth, kHeight, kWidth * 4, pixels.data(), true);
        ASSERT_TRUE(context->isValid());
        field.setRectAndGeometry({0, 0, uint16_t(kWidth), uint16_t(kHeight)});
        ASSERT_TRUE(field.setFontAttributes(1 | 4, Name("Liberation Mono").get(), 10, 0));
        field.setOwnColor(0, XoColor{0, 0, 0}, nullptr);
        field.setOwnColor(1, XoColor{0xFFFF, 0xFFFF, 0xFFFF}, nullptr);
        field.setOwnColor(2, XoColor{0xFFFF, 0xFFFF, 0}, nullptr);
        field.setFlag(false, kXoObjectFlagShowBorder);
    }
    void TearDown() override {
        if (field.getOpenCount() > 0) field.close();
        delete context;
        ScriptErrorsFixture::TearDown();
    }
    void Open(const std::string& text) {
        ASSERT_TRUE(field.setText(0, StrUTF8(text).get(), false));
        field.open();
    }
    void Draw() { field.draw(context, field.getRect(), false, false); }
    uint32_t Pixel(uint32_t x, uint32_t y) const { return pixels[size_t(y) * kWidth + x]; }
    void ExpectGolden(const std::string& name) {
        XoImageBitmap bitmap = {kWidth, kHeight, kWidth * 4, pixels.data(), false, false};
        XoTestExpectGoldenBitmap(&bitmap, name);
    }
    // Whether any pixel of the box has the colour (within a tolerance).
    bool AnyNear(uint32_t colour, int x0, int y0, int x1, int y1, int tolerance = 40) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (XoTestPixelNear(Pixel(uint32_t(x), uint32_t(y)), colour, tolerance)) return true;
        return false;
    }

    // Whether a pixel of the box is clearly blue (antialiased glyphs in the link colour).
    bool AnyBluish(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint32_t p = Pixel(uint32_t(x), uint32_t(y));
                int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                if (b > 150 && r < b - 80 && g < b - 80) return true;
            }
        return false;
    }

    std::vector<uint32_t> pixels;
    XoRasterContext* context = nullptr;
    XoField field;
};

TEST_F(FieldDraw, TheSelectionHilitesOnlyTheSelectedCharacters) {
    Open("abc def");
    // "def" is 4..7: x 32 to 50, the line's rows 4 to 16.
    field.placeCaret(field.getParagraphs(), 4, false);
    field.placeCaret(field.getParagraphs(), 7, true);
    Draw();
    EXPECT_EQ(Pixel(33, 4), kYellow) << "above the glyphs, inside the hilite";
    EXPECT_EQ(Pixel(49, 16), kYellow);
    EXPECT_EQ(Pixel(31, 4), kWhite) << "the space before is not selected";
    EXPECT_EQ(Pixel(51, 4), kWhite) << "nor what follows the text";
    EXPECT_TRUE(AnyNear(kBlack, 8, 4, 26, 17)) << "the unselected text is drawn";
    EXPECT_TRUE(AnyNear(kWhite, 32, 4, 50, 17, 60))
        << "and the selected text over its hilite, in the back colour";
    EXPECT_FALSE(AnyNear(kBlack, 32, 4, 50, 17, 60));
}

TEST_F(FieldDraw, ASelectionRunningOnFillsToTheTextAreasEdge) {
    Open("ab\ncd");
    field.placeCaret(field.getParagraphs(), 1, false);
    field.placeCaret(field.getParagraphs()->next(), 1, true);
    Draw();
    // The first line from "b" to the right edge of the text area (the field less its border).
    EXPECT_EQ(Pixel(15, 4), kYellow);
    EXPECT_EQ(Pixel(100, 4), kYellow);
    EXPECT_EQ(Pixel(13, 4), kWhite);
    // The second line from the left edge to the end of "c".
    EXPECT_EQ(Pixel(3, 17), kYellow);
    EXPECT_EQ(Pixel(13, 17), kYellow);
    EXPECT_EQ(Pixel(15, 17), kWhite);
}

TEST_F(FieldDraw, LinksDrawInTheLinkColourWithTheirUnderline) {
    Open("go here");
    XoParagraph* paragraph = field.getParagraphs();
    XoBlock* run = paragraph->getBlockAt(3, false, false);
    XoBlock* link = nullptr;
    ASSERT_TRUE(run->split(3, link));
    ASSERT_TRUE(link->setTextStyle(0x4000));
    ASSERT_TRUE(link->setLinkText(StrUTF8("here").get()));
    field.relayout(true);
    Draw();
    // The baseline lies at 4 + 13 - 3 - 1; the underline 1 below it, as thick as ascent / 16.
    uint32_t underline = 0;
    for (uint32_t y = 13; y < 17 && underline == 0; ++y)
        if (XoTestPixelNear(Pixel(30, y), 0xFF0000EE, 2)) underline = y;
    EXPECT_NE(underline, 0u) << "an underline in the link colour under the link";
    EXPECT_TRUE(AnyBluish(26, 4, 50, 13)) << "the link's glyphs";
    EXPECT_FALSE(AnyBluish(8, 4, 20, 17)) << "the text before is not a link";
    // With "go" selected and a second paragraph, as a picture.
    field.placeCaret(paragraph, 0, false);
    field.placeCaret(paragraph, 2, true);
    Draw();
    ExpectGolden("field_selection_link");
}

TEST_F(FieldDraw, ParagraphBackgroundsAndTransparentFields) {
    Open("one\ntwo");
    XoParagraph* second = field.getParagraphs()->next();
    XoParagraphAttributes* attributes = second->editAttributes();
    ASSERT_NE(attributes, nullptr);
    attributes->flags |= kXoParagraphHasBackgroundColor;
    attributes->backgroundColor = 0xFF00FF00;
    field.relayout(true);
    Draw();
    EXPECT_EQ(Pixel(100, 20), 0xFF00FF00) << "the background spans the paragraph's width";
    EXPECT_EQ(Pixel(100, 8), kWhite);
    ExpectGolden("field_background");

    // A transparent field leaves what lies under its text area.
    std::fill(pixels.begin(), pixels.end(), 0xFF808080);
    field.setFlag(false, kXoObjectFlagOpaque);
    Draw();
    EXPECT_EQ(Pixel(100, 8), 0xFF808080);
}

// The look of an edit field is sunken: in the Windows 95 look the outer top-left edge takes the
// look's gray and the inner one black; the lower edges are the face and white. Every edge lies
// on the rectangle's own rows and columns (the outer top row and left column too).
TEST_F(FieldDraw, TheThreeDBorderIsSunkenAndCoversEveryEdgeRow) {
    uint16_t look = Xolookandfeel;
    Xolookandfeel = kXoLookAndFeelWindows95;
    field.setFlag(true, kXoObjectFlagShowBorder);
    field.setFlag(true, kXoObjectFlagThreeD);
    field.setOwnColor(1, XoColor{0xC0C0, 0xC0C0, 0xC0C0}, nullptr);
    field.setOwnColor(4, XoColor{0xFFFF, 0xFFFF, 0xFFFF}, nullptr);
    Open("");
    Draw();
    struct Case {
        uint32_t x, y, colour;
        const char* edge;
    };
    const Case cases[] = {
        {60, 0, kGray, "outer top row"},
        {0, 30, kGray, "outer left column"},
        {60, 1, kBlack, "inner top row"},
        {1, 30, kBlack, "inner left column"},
        {60, kHeight - 2, 0xFFC0C0C0, "inner bottom row"},
        {kWidth - 2, 30, 0xFFC0C0C0, "inner right column"},
        {60, kHeight - 1, kWhite, "outer bottom row"},
        {kWidth - 1, 30, kWhite, "outer right column"},
        {60, 2, 0xFFC0C0C0, "the text area"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.edge;

    // A raised border (a button's) keeps black for the outer shadow and gray for the inner one.
    XoContextDrawObject3DBorder(context, &field, XoRectangle{10, 10, 40, 20}, 1, 2);
    EXPECT_EQ(Pixel(30, 29), kBlack) << "outer bottom row";
    EXPECT_EQ(Pixel(30, 28), kGray) << "inner bottom row";
    EXPECT_EQ(Pixel(49, 20), kBlack) << "outer right column";
    EXPECT_EQ(Pixel(48, 20), kGray) << "inner right column";
    EXPECT_EQ(Pixel(30, 11), kWhite) << "inner top row";
    // A bottom colour the object sets is used as it is.
    field.setOwnColor(5, XoColor{0, 0, 0xFFFF}, nullptr);
    XoContextDrawObject3DBorder(context, &field, XoRectangle{10, 10, 40, 20}, 1, 2);
    EXPECT_EQ(Pixel(30, 28), 0xFF0000FF);
    Xolookandfeel = look;
}

TEST_F(FieldDraw, TheFoundBoxFramesTheFoundRange) {
    Open("abc def\ngh");
    field.setFound(4, 7);
    Draw();
    // "def" runs from x 32 to 50 on the line's rows 4 to 16.
    EXPECT_EQ(Pixel(40, 4), kBlack) << "top rule";
    EXPECT_EQ(Pixel(40, 16), kBlack) << "bottom rule";
    EXPECT_EQ(Pixel(32, 10), kBlack) << "left side";
    EXPECT_EQ(Pixel(50, 10), kBlack) << "right side";
    EXPECT_EQ(Pixel(28, 4), kWhite) << "before the range";
    EXPECT_EQ(Pixel(56, 4), kWhite) << "after it";
    // A range running into the next paragraph: open on the right of the first part, on the left
    // of the second.
    std::fill(pixels.begin(), pixels.end(), kWhite);
    field.setFound(4, 9);
    Draw();
    EXPECT_EQ(Pixel(32, 10), kBlack) << "the range starts in the first line";
    EXPECT_EQ(Pixel(50, 10), kWhite) << "and has no right side there";
    EXPECT_EQ(Pixel(10, 17), kBlack) << "the second paragraph's part has its top rule";
    EXPECT_EQ(Pixel(8, 18), kWhite) << "and no left side";
    EXPECT_EQ(Pixel(14, 23), kBlack) << "and its right side after the found \"g\"";
    field.clearFound();
    std::fill(pixels.begin(), pixels.end(), kWhite);
    Draw();
    EXPECT_EQ(Pixel(40, 4), kWhite) << "cleared";
}

TEST_F(FieldDraw, ParagraphBordersFrameTheParagraphInItsBorderColour) {
    Open("ab\ncd\nef");
    XoParagraph* second = field.getParagraphs()->next();
    XoParagraphAttributes* attributes = second->editAttributes();
    ASSERT_NE(attributes, nullptr);
    attributes->flags |= kXoParagraphHasBorderWidth | kXoParagraphHasBorderColor;
    attributes->borderWidth = 2;
    attributes->borderColor = 0xFFFF0000;
    field.relayout(true);
    Draw();
    // The second paragraph starts at y 17: two border rows, its line (13), two border rows.
    for (uint32_t y : {17u, 18u, 32u, 33u})
        EXPECT_EQ(Pixel(60, y), kRed) << "border row " << y;
    for (uint32_t x : {8u, 9u})
        EXPECT_EQ(Pixel(x, 25), kRed) << "left border column " << x;
    EXPECT_EQ(Pixel(60, 16), kWhite) << "the paragraph above is not framed";
    EXPECT_EQ(Pixel(60, 34), kWhite) << "nor the one below";
    EXPECT_EQ(Pixel(10, 19), kWhite) << "inside the frame";
    EXPECT_TRUE(AnyNear(kBlack, 10, 19, 24, 32)) << "the text moved inside the frame";
    ExpectGolden("field_paragraph_border");
}

TEST_F(FieldDraw, GridsRuleEveryLineAndEveryTabStop) {
    field.setFlag(true, kXoFieldFlagHGrid);
    field.setFlag(true, kXoFieldFlagVGrid);
    uint16_t stops[] = {30, 60};
    ASSERT_TRUE(field.setTabStops(stops, 2));
    Open("a\tb\nc\td");
    field.setOwnColor(3, XoColor{0xFFFF, 0, 0}, nullptr);
    Draw();
    // Each paragraph's bottom row is its rule across the text area, and the rules go on below
    // the last paragraph at the same spacing.
    std::vector<uint32_t> rules;
    for (uint32_t y = 0; y < kHeight; ++y)
        if (Pixel(3, y) == kRed && Pixel(110, y) == kRed) rules.push_back(y);
    ASSERT_GE(rules.size(), 3u);
    uint32_t step = rules[1] - rules[0];
    EXPECT_GT(step, 10u);
    for (size_t i = 1; i < rules.size(); ++i)
        EXPECT_EQ(rules[i] - rules[i - 1], step) << "rule " << i;
    // Vertical lines at each stop less 1 from the cell's left, then every 30 pixels.
    std::vector<uint32_t> columns;
    for (uint32_t x = 0; x < kWidth; ++x)
        if (Pixel(x, rules[0] - 3) == kRed && Pixel(x, kHeight - 4) == kRed) columns.push_back(x);
    ASSERT_GE(columns.size(), 3u);
    EXPECT_EQ(columns[1] - columns[0], 30u);
    EXPECT_EQ(columns[2] - columns[1], 30u);
    ExpectGolden("field_grid");
}

// Selected text by look: outside the Macintosh look in the selected-text colour (the back
// colour's slot), even for a run of its own colour; in the Macintosh look in the text colour or
// the run's own colour, or in the back colour where the text colour is the hilite colour, and a
// field that arms its lines keeps the run's own colour there.
TEST_F(FieldDraw, SelectedTextTakesTheColourOfTheLook) {
    uint16_t look = Xolookandfeel;
    constexpr uint32_t kWhitish = kWhite, kRedText = kRed;
    struct Case {
        const char* what;
        uint16_t look;
        bool own_red, hilite_black, autoarm;
        uint32_t selected;
    } cases[] = {
        {"Windows 95", kXoLookAndFeelWindows95, false, false, false, kWhitish},
        {"Motif", kXoLookAndFeelMotif, false, false, false, kWhitish},
        {"Windows 95, a run of its own colour", kXoLookAndFeelWindows95, true, false, false, kWhitish},
        {"the native look, a run of its own colour", kXoLookAndFeelAppearanceManager, true, false, false,
         kWhitish},
        {"Macintosh", kXoLookAndFeelMacintosh, false, false, false, kBlack},
        {"Macintosh, a run of its own colour", kXoLookAndFeelMacintosh, true, false, false, kRedText},
        {"Macintosh, the text colour is the hilite", kXoLookAndFeelMacintosh, true, true, false, kWhitish},
        {"Macintosh, armed lines", kXoLookAndFeelMacintosh, true, true, true, kRedText},
    };
    Open("abc def");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Xolookandfeel = c.look;
        ASSERT_TRUE(field.setText(0, StrUTF8("abc def").get(), false));
        if (c.own_red) {
            XoBlock* run = nullptr;
            ASSERT_TRUE(field.getParagraphs()->getBlockAt(4, false, false)->split(4, run));
            const XoColor red{0xFFFF, 0, 0};
            ASSERT_TRUE(run->setTextColor(&red));
            field.relayout(true);
        }
        field.setOwnColor(2, c.hilite_black ? XoColor{0, 0, 0} : XoColor{0xFFFF, 0xFFFF, 0}, nullptr);
        field.setFlag(c.autoarm, kXoFieldFlagAutoArm);
        // "def" (x 32 to 50) selected with the "c" before it (x 20 to 26).
        field.placeCaret(field.getParagraphs(), 2, false);
        field.placeCaret(field.getParagraphs(), 7, true);
        std::fill(pixels.begin(), pixels.end(), kWhite);
        Draw();
        EXPECT_TRUE(AnyNear(c.selected, 32, 4, 50, 17, 60)) << "the selected glyphs";
        uint32_t hilite = c.hilite_black ? kBlack : kYellow;
        for (uint32_t other : {kWhite, kBlack, kRed}) {
            if (other == c.selected || other == hilite) continue;
            EXPECT_FALSE(AnyNear(other, 33, 5, 49, 16, 60))
                << "no glyph in another colour " << std::hex << other;
        }
        EXPECT_TRUE(AnyNear(kBlack, 8, 4, 19, 17, 60)) << "the text before the selection keeps its colour";
    }
    Xolookandfeel = look;
}

// Boxed runs: neighbours of one box style share one box in the border colour (no side between
// them); a 3-D box is raised, its top and left in the top colour, its bottom and right in the
// bottom colour.
TEST_F(FieldDraw, BoxedRunsShareOneBoxAndThreeDBoxesAreRaised) {
    uint16_t look = Xolookandfeel;
    Xolookandfeel = kXoLookAndFeelWindows95;
    constexpr uint32_t kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;
    field.setOwnColor(3, XoColor{0, 0, 0xFFFF}, nullptr);
    field.setOwnColor(4, XoColor{0, 0xFFFF, 0}, nullptr);
    field.setOwnColor(5, XoColor{0xFFFF, 0, 0}, nullptr);
    // "bbb" (x 32 to 50) and " ccc" (50 to 74) boxed, "ddd" (80 to 98) in a 3-D box.
    Open("aaa bbb ccc ddd");
    XoParagraph* paragraph = field.getParagraphs();
    XoBlock *b = nullptr, *c = nullptr, *rest = nullptr, *d = nullptr;
    ASSERT_TRUE(paragraph->getBlockAt(4, false, false)->split(4, b));
    ASSERT_TRUE(b->split(7, c));
    ASSERT_TRUE(c->split(11, rest));
    ASSERT_TRUE(rest->split(12, d));
    ASSERT_TRUE(b->setTextStyle(0x0400) && c->setTextStyle(0x0400) && d->setTextStyle(0x0800));
    // A colour of its own keeps the second boxed run a run of its own.
    const XoColor almost_black{0x1000, 0x1000, 0x1000};
    ASSERT_TRUE(c->setTextColor(&almost_black));
    field.relayout(true);
    Draw();
    std::vector<uint32_t> rows;
    for (uint32_t y = 0; y < 20; ++y)
        if (Pixel(60, y) == kBlue) rows.push_back(y);
    ASSERT_EQ(rows.size(), 2u) << "the top and the bottom of the shared box";
    uint32_t middle = (rows[0] + rows[1]) / 2;
    EXPECT_EQ(Pixel(31, middle), kBlue) << "its left side, a pixel before the first run";
    EXPECT_EQ(Pixel(74, middle), kBlue) << "its right side, after the last";
    EXPECT_NE(Pixel(50, middle), kBlue) << "no side where the two runs meet";
    EXPECT_NE(Pixel(49, middle), kBlue);
    EXPECT_NE(Pixel(30, middle), kBlue);
    EXPECT_EQ(Pixel(40, rows[0] - 1), kWhite) << "nothing above the box";
    // The 3-D box over the same rows: first and last painted pixels of its row and column.
    auto first = [&](bool along_row, uint32_t at, uint32_t from, uint32_t to, bool forward) {
        for (uint32_t i = 0; i < to - from; ++i) {
            uint32_t v = forward ? from + i : to - 1 - i;
            uint32_t p = along_row ? Pixel(v, at) : Pixel(at, v);
            if (p == kGreen || p == kRed) return p;
        }
        return kWhite;
    };
    EXPECT_EQ(first(true, middle, 76, 102, true), kGreen) << "left side";
    EXPECT_EQ(first(true, middle, 76, 102, false), kRed) << "right side";
    EXPECT_EQ(first(false, 90, 0, 22, true), kGreen) << "top";
    EXPECT_EQ(first(false, 90, 0, 22, false), kRed) << "bottom";
    EXPECT_EQ(first(false, 60, 0, 22, true), kWhite) << "the plain box has no 3-D edges";
    // With "cc dd" selected, as a picture.
    field.placeCaret(paragraph, 9, false);
    field.placeCaret(paragraph, 14, true);
    std::fill(pixels.begin(), pixels.end(), kWhite);
    Draw();
    ExpectGolden("field_run_boxes");
    Xolookandfeel = look;
}

// An input method's composition: a grey rule along the line's bottom row under the composed
// text, the converted clause over it in black two rows thick.
TEST_F(FieldDraw, TheCompositionIsUnderlinedInGreyAndItsConvertedClauseInBlack) {
    Open("ab");
    field.placeCaret(field.getParagraphs(), 1, false);
    const std::u16string composed = u"xyz";
    ASSERT_TRUE(field.replaceCompositionText(composed.data(), uint32_t(composed.size())));
    field.setConvertedClause(1, 2);
    Draw();
    // "axyzb": the composition from x 14 to 32, its clause "y" from 20 to 26; the line's bottom
    // row is 16.
    EXPECT_EQ(Pixel(16, 16), kGray);
    EXPECT_EQ(Pixel(30, 16), kGray);
    EXPECT_EQ(Pixel(23, 16), kBlack);
    EXPECT_EQ(Pixel(23, 15), kBlack) << "the clause two rows thick";
    EXPECT_NE(Pixel(16, 15), kGray) << "the rest one row";
    EXPECT_EQ(Pixel(11, 16), kWhite) << "not under the text before";
    EXPECT_EQ(Pixel(35, 16), kWhite) << "nor after";
    ExpectGolden("field_composition");
    field.cancelComposition(false);
}

// The list marker of a paragraph selected from its start (other than the field's first) draws
// in the back colour over the hilite.
TEST_F(FieldDraw, TheMarkerOfASelectedListParagraphTakesTheBackColour) {
    Open("one\ntwo");
    for (XoParagraph* p : {field.getParagraphs(), field.getParagraphs()->next()})
        ASSERT_TRUE(p->setListStyle(1));
    field.relayout(true);
    field.placeCaret(field.getParagraphs(), 0, false);
    field.placeCaret(field.getParagraphs()->next(), 3, true);
    Draw();
    EXPECT_TRUE(AnyNear(kBlack, 0, 5, 60, 16, 60)) << "the first paragraph's bullet stays black";
    EXPECT_FALSE(AnyNear(kBlack, 0, 18, 60, 29, 60)) << "the second's bullet and text are light";
    EXPECT_TRUE(AnyNear(kYellow, 0, 18, 60, 29, 0)) << "over the hilite";
}

// A hilited line of a list field with threeDHilite is framed by a raised 3-D border of the
// field's border width across the text area: its top in the top colour, its bottom in the bottom
// colour; without the setting the hilite is flat.
TEST_F(FieldDraw, ThreeDHiliteFramesAListsHilitedLine) {
    uint16_t look = Xolookandfeel;
    Xolookandfeel = kXoLookAndFeelWindows95;
    constexpr uint32_t kGreen = 0xFF00FF00;
    field.setOwnColor(4, XoColor{0, 0xFFFF, 0}, nullptr);
    field.setOwnColor(5, XoColor{0xFFFF, 0, 0}, nullptr);
    XoExecContext exec;
    field.SetBorderWidth(exec, 1);
    field.setFlag(true, kXoFieldFlagListBehavior | kXoFieldFlagLockText | kXoFieldFlagThreeDHilite);
    Open("one\ntwo\nthree");
    uint32_t two = 2;
    field.setHilitedLines(&two, 1, false);
    Draw();
    // The second line's rows: the first and last rows of yellow or frame at x 60.
    std::vector<uint32_t> framed;
    for (uint32_t y = 0; y < kHeight; ++y)
        if (Pixel(60, y) != kWhite) framed.push_back(y);
    ASSERT_GE(framed.size(), 10u);
    EXPECT_EQ(Pixel(60, framed.front()), kGreen) << "the top in the top colour";
    EXPECT_EQ(Pixel(60, framed.back()), kRed) << "the bottom in the bottom colour";
    EXPECT_EQ(Pixel(60, framed.front() + 3), kYellow) << "the hilite inside";
    field.setFlag(false, kXoFieldFlagThreeDHilite);
    std::fill(pixels.begin(), pixels.end(), kWhite);
    Draw();
    EXPECT_EQ(Pixel(60, framed.front()), kYellow) << "flat without threeDHilite";
    Xolookandfeel = look;
}

} // namespace

// Drawing a field through a raster context over white pixels, in Liberation Mono at 10 pixels
// (6 pixels a character, lines 13 high, the first line's top at y 4, the text's left at x 8):
// the selection hilite over the selected characters only, a selection that runs on to the next
// paragraph filled to the text area's edge, link runs in the link colour with their underline,
// a paragraph's background colour, a transparent field, and a golden picture of it all.
#include "fields/field.h"
#include "fields/tests/fields_test_support.h"

#include "foundation/values/name.h"
#include "rendering/drawing_context.h"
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
    EXPECT_TRUE(AnyNear(kBlack, 32, 4, 50, 17)) << "and the selected text over its hilite";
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

} // namespace

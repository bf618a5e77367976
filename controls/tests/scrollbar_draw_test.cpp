// The drawing of scrollbars, scales and progress bars and of the colour palette through a raster
// context over white pixels: the progress bar's filled part at 0, 37 and 100 percent, the
// slider's groove and tick marks, the plain bar's stippled track and arrows, the palette's cells
// and the outline of the picked one, and golden pictures of every style in each look.
#include "controls/colour_palette.h"
#include "controls/scrollbar.h"
#include "controls/tests/raster_fixture.h"
#include "foundation/text/string.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "runtime/colour_parsing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kWhitePixel = kXoTestWhitePixel;
constexpr uint32_t kBlackPixel = 0xFF000000;
constexpr uint32_t kGreyPixel = 0xFF808080;
constexpr XoColor kTrough = {0xE0E0, 0xE0E0, 0xE0E0};
constexpr uint32_t kTroughPixel = 0xFFE0E0E0;
constexpr XoColor kOrange = {0xFFFF, 0x8080, 0};
constexpr uint32_t kOrangePixel = 0xFFFF8000;

class ScrollbarDrawTest : public XoRasterFixture<240, 150> {
  protected:
    void SetUp() override {
        XoRasterFixture::SetUp();
        saved_look = Xolookandfeel;
    }
    void TearDown() override {
        Xolookandfeel = saved_look;
        XoRasterFixture::TearDown();
    }

    static void SetText(XoScrollbar& bar, bool end, const char* text) {
        XoStringRef value = nullptr;
        ASSERT_TRUE(XoStringCreateWithCString(text, value));
        EXPECT_TRUE(bar.setRangeValue(end, value));
        XoValueRelease(value);
    }

    // A bar of the style at the rectangle with the range 0..100 at the value.
    static void Prepare(XoScrollbar& bar, XoScrollbarStyle style, XoRectangle rect, double value) {
        bar.setStyle(style);
        bar.setRectAndGeometry(rect);
        bar.updateOrientation();
        SetText(bar, false, "0");
        SetText(bar, true, "100");
        if (style == kXoScrollbarStyleScrollbar) {
            bar.setThumbSize(10);
        } else {
            bar.setPageInc(20);
            bar.setLineInc(0);
        }
        bar.update(value, "scrollbarDrag");
    }

    void Draw(XoControl& control) { control.draw(context, control.getRect(), false, false); }

    // Every style in the current look: progress bars at 0, 37 and 100 percent, a slider with its
    // ticks, one showing its value, plain bars across and upright, one inactive.
    void DrawEveryStyle() {
        const double percents[3] = {0, 37, 100};
        for (int i = 0; i < 3; i++) {
            XoScrollbar progress;
            Prepare(progress, kXoScrollbarStyleProgress, {10, int16_t(8 + 22 * i), 180, 18}, percents[i]);
            Draw(progress);
        }
        XoScrollbar slider;
        Prepare(slider, kXoScrollbarStyleScale, {10, 74, 180, 36}, 40);
        Draw(slider);
        XoScrollbar labelled;
        Prepare(labelled, kXoScrollbarStyleScale, {10, 106, 100, 42}, 75);
        labelled.setFlag(true, kXoScrollbarFlagShowValue);
        labelled.computeBarSize();
        Draw(labelled);
        XoScrollbar across;
        Prepare(across, kXoScrollbarStyleScrollbar, {114, 126, 110, 18}, 30);
        Draw(across);
        XoScrollbar upright;
        Prepare(upright, kXoScrollbarStyleScrollbar, {200, 8, 18, 110}, 60);
        Draw(upright);
        XoScrollbar inactive;
        Prepare(inactive, kXoScrollbarStyleScrollbar, {222, 8, 16, 110}, 0);
        inactive.setFlag(true, kXoObjectFlagDisabled);
        Draw(inactive);
    }

    uint16_t saved_look = 0;
};

TEST_F(ScrollbarDrawTest, TheProgressBarFillsItsBlocksUpToItsValue) {
    // Inside the border (2) and one more pixel: 194 by 14 from (13, 13); blocks of 9 with gaps of
    // 2, the last one begun before the end drawn whole.
    struct Case {
        double percent;
        int32_t last_filled; // -1: nothing
    } cases[] = {{0, -1}, {37, 87}, {100, 206}};
    for (const Case& c : cases) {
        Clear();
        XoScrollbar bar;
        Prepare(bar, kXoScrollbarStyleProgress, {10, 10, 200, 20}, c.percent);
        bar.setOwnColor(6, kTrough, nullptr);
        bar.setOwnColor(2, kOrange, nullptr);
        Draw(bar);
        SCOPED_TRACE(c.percent);
        if (c.last_filled < 0) {
            EXPECT_EQ(Pixel(13, 20), kTroughPixel) << "nothing filled at the start";
            EXPECT_EQ(Pixel(120, 20), kTroughPixel);
            continue;
        }
        EXPECT_EQ(Pixel(13, 20), kOrangePixel) << "the first block at the left edge";
        EXPECT_EQ(Pixel(21, 20), kOrangePixel);
        EXPECT_EQ(Pixel(22, 20), kTroughPixel) << "a gap of two";
        EXPECT_EQ(Pixel(23, 20), kTroughPixel);
        EXPECT_EQ(Pixel(24, 20), kOrangePixel);
        EXPECT_EQ(Pixel(uint32_t(c.last_filled), 13), kOrangePixel) << "the last block, whole";
        EXPECT_EQ(Pixel(uint32_t(c.last_filled), 26), kOrangePixel);
        EXPECT_EQ(Pixel(uint32_t(c.last_filled) + 1, 20), kTroughPixel) << "after the last block";
        EXPECT_EQ(Pixel(uint32_t(c.last_filled), 11), kBlackPixel) << "above the blocks: the sunken border";
        EXPECT_EQ(Pixel(uint32_t(c.last_filled), 12), kTroughPixel) << "and the trough between";
    }
    // Without colours of its own: the display's selection colour over the shadow colour.
    Clear();
    XoScrollbar plain;
    Prepare(plain, kXoScrollbarStyleProgress, {10, 10, 200, 20}, 50);
    Draw(plain);
    EXPECT_EQ(Pixel(14, 20), XoTestPixelOf(Xosystemhilitecolor));
    EXPECT_EQ(Pixel(200, 20), kBlackPixel);
}

TEST_F(ScrollbarDrawTest, TheSliderHasItsGrooveThumbAndTicks) {
    XoScrollbar slider;
    Prepare(slider, kXoScrollbarStyleScale, {10, 40, 200, 40}, 0);
    slider.setOwnColor(6, kOrange, nullptr);
    Draw(slider);
    // The groove 8 below the top: grey, black and twice the top colour (white).
    EXPECT_EQ(Pixel(150, 48), kGreyPixel);
    EXPECT_EQ(Pixel(150, 49), kBlackPixel);
    EXPECT_EQ(Pixel(150, 50), kWhitePixel);
    EXPECT_EQ(Pixel(150, 47), kWhitePixel);
    // The thumb, 11 by 20 at the start, filled in the shadow colour, pointing down.
    EXPECT_EQ(Pixel(15, 50), kOrangePixel);
    EXPECT_EQ(Pixel(15, 55), kOrangePixel) << "the point";
    EXPECT_NE(Pixel(12, 57), kOrangePixel) << "beside the point";
    // Five inner ticks (100 / (20 - 0)), three pixels long, from 2 below the thumb; the end
    // ticks four long at the thumb's half-width from each end.
    for (uint32_t x : {46u, 78u, 110u, 141u, 173u}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(Pixel(x, 61), kWhitePixel);
        EXPECT_EQ(Pixel(x, 62), kBlackPixel);
        EXPECT_EQ(Pixel(x, 64), kBlackPixel);
        EXPECT_EQ(Pixel(x, 65), kWhitePixel);
        EXPECT_EQ(Pixel(x + 1, 63), kWhitePixel);
    }
    for (uint32_t x : {15u, 205u}) {
        EXPECT_EQ(Pixel(x, 65), kBlackPixel) << x;
        EXPECT_EQ(Pixel(x, 66), kWhitePixel) << x;
    }
    // A page step the range does not hold leaves only the end ticks.
    Clear();
    slider.setPageInc(500);
    Draw(slider);
    EXPECT_EQ(Pixel(46, 62), kWhitePixel);
    EXPECT_EQ(Pixel(15, 62), kBlackPixel);
    // Half way the thumb starts at 10 + (200 - 11) / 2.
    Clear();
    slider.update(50, "scrollbarDrag");
    Draw(slider);
    EXPECT_EQ(Pixel(109, 50), kOrangePixel);
    EXPECT_NE(Pixel(15, 50), kOrangePixel);
}

TEST_F(ScrollbarDrawTest, APlainBarHasArrowsAStippledTrackAndARaisedThumb) {
    XoScrollbar bar;
    Prepare(bar, kXoScrollbarStyleScrollbar, {220, 10, 16, 120}, 0);
    Draw(bar);
    // Inside the border: 12 wide from (222, 12). The up arrow's square 12 high: its triangle's
    // base at y 18 from x 225 to 229, its tip at (227, 16).
    EXPECT_EQ(Pixel(227, 17), kBlackPixel) << "the up arrow";
    XoColor face{};
    XoObjectDefaultColour(1, false, &bar, face);
    EXPECT_EQ(Pixel(227, 15), XoTestPixelOf(face)) << "above the tip: the square's face";
    EXPECT_EQ(Pixel(227, 122), kBlackPixel) << "the down arrow";
    // The track below the thumb alternates the display's grey and white.
    uint32_t a = Pixel(228, 110), b = Pixel(229, 110), below = Pixel(228, 111);
    EXPECT_TRUE((a == kGreyPixel && b == kWhitePixel) || (a == kWhitePixel && b == kGreyPixel))
        << a << " " << b;
    EXPECT_EQ(below, b);
    // The thumb at the start of the track, in the back colour.
    EXPECT_EQ(Pixel(228, 30), XoTestPixelOf(face));
    // Pressing the down arrow shows it pressed: a plain one-pixel border instead of the bevel.
    uint32_t unpressed = Pixel(223, 120);
    Clear();
    bar.setState(true, kXoObjectStatePressed);
    uint32_t saved = Xoscrollbartrackmode;
    Xoscrollbartrackmode = kXoScrollbarTrackLineInc;
    Draw(bar);
    Xoscrollbartrackmode = saved;
    EXPECT_NE(Pixel(223, 120), unpressed);
}

TEST_F(ScrollbarDrawTest, EveryStyleInEachLook) {
    DrawEveryStyle();
    ExpectGolden("scrollbar_windows");
    Clear();
    Xolookandfeel = kXoLookAndFeelMotif;
    DrawEveryStyle();
    ExpectGolden("scrollbar_motif");
    Clear();
    Xolookandfeel = kXoLookAndFeelMacintosh;
    DrawEveryStyle();
    ExpectGolden("scrollbar_macintosh");
}

TEST_F(ScrollbarDrawTest, ThePaletteShowsEveryCellAndOutlinesThePickedOne) {
    XoColourPalette palette;
    palette.setRectAndGeometry({0, 0, 164, 148});
    palette.setFlag(false, kXoObjectFlagShowBorder);
    Draw(palette);
    // 16 by 16 cells over the rectangle less the border width (2): 10 by 9 from (2, 2).
    XoColor first{}, last{}, picked{};
    XoColorFromPaletteIndex(0, first);
    XoColorFromPaletteIndex(255, last);
    XoColorFromPaletteIndex(37, picked);
    EXPECT_EQ(Pixel(2, 2), XoTestPixelOf(first));
    EXPECT_EQ(Pixel(161, 145), XoTestPixelOf(last));
    EXPECT_EQ(Pixel(2 + 5 * 10 + 5, 2 + 2 * 9 + 4), XoTestPixelOf(picked));
    EXPECT_EQ(Pixel(1, 1), kWhitePixel) << "no border";
    // A pick outlines its cell with a sunken border and leaves its centre.
    uint32_t saved_buttons = Xobuttonstate;
    Xobuttonstate = 1;
    palette.setMousePosition(2 + 5 * 10 + 5, 2 + 2 * 9 + 4);
    ASSERT_TRUE(palette.handleMouseDown(1));
    palette.handleMouseUp(1, false);
    Xobuttonstate = saved_buttons;
    Draw(palette);
    EXPECT_NE(Pixel(2 + 5 * 10 + 1, 2 + 2 * 9 + 1), XoTestPixelOf(picked)) << "the outline";
    EXPECT_EQ(Pixel(2 + 5 * 10 + 5, 2 + 2 * 9 + 4), XoTestPixelOf(picked));
    EXPECT_EQ(Pixel(2 + 6 * 10, 2 + 2 * 9), [] {
        XoColor next{};
        XoColorFromPaletteIndex(38, next);
        return XoTestPixelOf(next);
    }()) << "the next cell keeps its colour";
    palette.setFlag(true, kXoObjectFlagShowBorder);
    Draw(palette);
    ExpectGolden("colour_palette");
}

} // namespace

// A group's drawing with controls inside: its back colour, its children cut to its content, its
// own scrollbars, its etched border with the gap its label sits in, the selection handles of
// selected children; and a golden picture of a labelled group holding a progress bar, a slider
// and a palette.
#include "controls/colour_palette.h"
#include "controls/scrollbar.h"
#include "controls/tests/raster_fixture.h"
#include "foundation/text/string.h"
#include "objects/object_drawing.h"
#include "script/interpreter/exec_context.h"
#include "stacks/group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWhitePixel = kXoTestWhitePixel;
constexpr uint32_t kBlackPixel = 0xFF000000;
constexpr XoColor kRed = {0xFFFF, 0, 0};
constexpr XoColor kBlue = {0, 0, 0xFFFF};
constexpr XoColor kPale = {0xF0F0, 0xF0F0, 0xE0E0};
constexpr uint32_t kRedPixel = 0xFFFF0000;
constexpr uint32_t kBluePixel = 0xFF0000FF;
constexpr uint32_t kPalePixel = 0xFFF0F0E0;

class GroupDrawTest : public XoRasterFixture<240, 160> {
  protected:
    void Draw(XoControl& control) { control.draw(context, control.getRect(), false, false); }

    // A group at the rectangle (its location locked: it keeps it), with top and bottom colours red and blue.
    static XoGroup* MakeGroup(XoRectangle rect) {
        auto* group = new XoGroup();
        group->setFlag(true, kXoObjectFlagLockLocation);
        group->setRectAndGeometry(rect);
        group->setOwnColor(4, kRed, nullptr);
        group->setOwnColor(5, kBlue, nullptr);
        return group;
    }

    static XoScrollbar* Progress(XoRectangle rect, double value) {
        auto* bar = new XoScrollbar();
        bar->setStyle(kXoScrollbarStyleProgress);
        bar->setRectAndGeometry(rect);
        bar->updateOrientation();
        bar->update(value, "scrollbarDrag");
        return bar;
    }
};

TEST_F(GroupDrawTest, AnOpaqueGroupFillsItselfAndCutsItsChildrenToItsContent) {
    XoGroup* group = MakeGroup({20, 20, 120, 80});
    group->setFlag(true, kXoObjectFlagOpaque);
    group->setFlag(true, kXoObjectFlagShowBorder);
    group->setOwnColor(1, kPale, nullptr);
    // A child reaching out of the group's right edge.
    XoScrollbar* bar = Progress({100, 40, 80, 20}, 65535);
    bar->setOwnColor(2, kRed, nullptr);
    group->addChild(bar, nullptr);
    group->open();
    Draw(*group);
    EXPECT_EQ(Pixel(40, 80), kPalePixel) << "the back colour";
    EXPECT_EQ(Pixel(104, 50), kRedPixel) << "the child's blocks inside the group";
    EXPECT_EQ(Pixel(150, 50), kWhitePixel) << "the child is cut at the group's edge";
    EXPECT_NE(Pixel(138, 50), kRedPixel) << "under the group's border";
    // Sunken 3-D border of width 2: its outer top row in the bottom colour, its outer bottom row
    // in the top colour.
    EXPECT_EQ(Pixel(60, 20), kBluePixel);
    EXPECT_EQ(Pixel(60, 99), kRedPixel);
    group->close();
    delete group;
}

TEST_F(GroupDrawTest, TheLabelSitsInAGapOfTheEtchedBorder) {
    XoGroup* group = MakeGroup({20, 20, 160, 100});
    group->setFlag(true, kXoObjectFlagShowBorder);
    group->setFlag(true, kXoGroupFlagShowName);
    XoStringRef label = nullptr;
    ASSERT_TRUE(XoStringCreateWithCString("Options", label));
    group->setLabelValue(label);
    group->open();
    Draw(*group);
    XoNameRef family = nullptr;
    uint16_t size = 0, style = 0;
    group->getFontAttributes(family, size, style);
    XoFont* font = nullptr;
    ASSERT_TRUE(XoFontsStartPlatform());
    ASSERT_TRUE(XoFontCreate(family, XoFontStyleFromTextStyle(style), size, font));
    int32_t a = int32_t(XoFontGetAscent(font));
    int32_t width = XoFontMeasureText(font, label, XoGAffineTransformMakeIdentity());
    XoFontRelease(font);
    XoValueRelease(label);
    // The frame's top runs at half the ascent below the group's top: the outline in the bottom
    // colour, the line inside it in the top colour (etched); the gap from the label's start
    // (left + border + 6) to its end (start + text width + 4).
    uint32_t top = uint32_t(20 + a / 2);
    int32_t start = 20 + 2 + 6, end = start + width + 4;
    EXPECT_EQ(Pixel(24, top), kBluePixel) << "the outline left of the label";
    EXPECT_EQ(Pixel(24, top + 1), kRedPixel) << "the etched line";
    EXPECT_EQ(Pixel(uint32_t(end - 1), top), kWhitePixel) << "the gap after the text";
    EXPECT_EQ(Pixel(uint32_t(end + 2), top), kBluePixel) << "the outline right of the label";
    EXPECT_EQ(Pixel(20, top - 2), kWhitePixel) << "above the frame";
    EXPECT_EQ(Pixel(20, 60), kBluePixel) << "the left side";
    EXPECT_EQ(Pixel(21, 60), kRedPixel);
    EXPECT_EQ(Pixel(179, 60), kRedPixel) << "the right side: outer top colour";
    EXPECT_EQ(Pixel(178, 60), kBluePixel) << "inner bottom colour";
    // Some of the label's ink lies between its start and its end.
    bool inked = false;
    for (int32_t x = start + 2; x < start + 2 + width && !inked; x++)
        for (uint32_t y = 20; y < uint32_t(20 + a) && !inked; y++)
            inked = Pixel(uint32_t(x), y) != kWhitePixel;
    EXPECT_TRUE(inked);
    group->close();
    delete group;
}

TEST_F(GroupDrawTest, AWideBorderIsDrawnInPasses) {
    // Border width 4 without a label: a sunken 3-D border of width 4.
    XoGroup* group = MakeGroup({10, 10, 100, 60});
    group->setFlag(true, kXoObjectFlagShowBorder);
    XoExecContext exec;
    group->SetBorderWidth(exec, 4);
    group->open();
    Draw(*group);
    EXPECT_EQ(Pixel(50, 10), kBluePixel);
    EXPECT_EQ(Pixel(50, 13), kBluePixel);
    EXPECT_EQ(Pixel(50, 14), kWhitePixel);
    EXPECT_EQ(Pixel(50, 69), kRedPixel);
    // With a label: two outline passes in the bottom colour, two of the segments in the top one.
    Clear();
    group->setFlag(true, kXoGroupFlagShowName);
    group->setNameFromCString("Frame");
    Draw(*group);
    EXPECT_EQ(Pixel(10, 50), kBluePixel);
    EXPECT_EQ(Pixel(11, 50), kBluePixel);
    EXPECT_EQ(Pixel(12, 50), kRedPixel);
    EXPECT_EQ(Pixel(13, 50), kRedPixel);
    group->close();
    delete group;
}

TEST_F(GroupDrawTest, SelectedChildrenDrawTheirHandles) {
    XoGroup* group = MakeGroup({20, 20, 150, 100});
    auto* palette = new XoColourPalette();
    palette->setRectAndGeometry({40, 40, 64, 48});
    group->addChild(palette, nullptr);
    group->open();
    group->drawSelectionHandles(context);
    EXPECT_EQ(Pixel(40, 40), kWhitePixel) << "nothing while nothing is selected";
    palette->setState(true, kXoObjectStateSelected);
    group->drawSelectionHandles(context);
    // Eight handles of 8: the top-left one centred on the corner, the bottom-right one too,
    // filled in the selection handle colour (black).
    EXPECT_EQ(Pixel(40, 40), kBlackPixel);
    EXPECT_EQ(Pixel(103, 87), kBlackPixel);
    EXPECT_EQ(Pixel(72, 40), kBlackPixel) << "top middle";
    EXPECT_EQ(Pixel(72, 64), kWhitePixel) << "no handle in the centre";
    group->close();
    delete group;
}

TEST_F(GroupDrawTest, ALabelledGroupOfControls) {
    XoGroup* group = MakeGroup({8, 8, 224, 144});
    group->setOwnColor(4, kXoDisplayWhite, nullptr);
    group->setOwnColor(5, kXoDisplayGray, nullptr);
    group->setOwnColor(1, kXoDisplayBackground, nullptr);
    group->setFlag(true, kXoObjectFlagOpaque);
    group->setFlag(true, kXoObjectFlagShowBorder);
    group->setFlag(true, kXoGroupFlagShowName);
    group->setNameFromCString("Installing");
    XoScrollbar* progress = Progress({20, 36, 200, 20}, 65535 * 0.37);
    progress->setOwnColor(6, kXoDisplayWhite, nullptr);
    group->addChild(progress, nullptr);
    auto* slider = new XoScrollbar();
    slider->setStyle(kXoScrollbarStyleScale);
    slider->setRectAndGeometry({20, 64, 200, 36});
    slider->updateOrientation();
    slider->setPageInc(8192);
    slider->setLineInc(0);
    slider->update(20000, "scrollbarDrag");
    slider->setOwnColor(6, kXoDisplayBackground, nullptr);
    group->addChild(slider, nullptr);
    auto* palette = new XoColourPalette();
    palette->setRectAndGeometry({20, 104, 200, 40});
    group->addChild(palette, nullptr);
    group->open();
    Draw(*group);
    ExpectGolden("group_controls");
    group->close();
    delete group;
}

} // namespace

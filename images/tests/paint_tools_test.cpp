// The paint tools on an editable picture, driven through the mouse entry points as the image
// control drives them (card coordinates; the picture here lies at the card's origin): the pixels
// each tool leaves against hand-computed values, undo, the selection and the transforms.
#include "exec/interface_settings.h"
#include "images/image.h"
#include "images/image_transforms.h"
#include "images/mutable_image_rep.h"
#include "images/paint_support.h"
#include "objects/input_state.h"
#include "rendering/drawing_context.h"
#include "rendering/tests/drawing_test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Pixels are written as alpha, red, green, blue from the top byte down. The fixture makes the pen
// red and the brush blue, so the colour of a pixel tells an outline from a fill.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// The tests hand most of these bitmaps to an XoMutableImageRep and do not destroy them afterwards;
// a bitmap that is not handed over must be destroyed by its test. EXPECT is used because ASSERT
// cannot appear in a function that returns a value.
XoImageBitmap* Filled(uint32_t width, uint32_t height, uint32_t pixel) {
    XoImageBitmap* bitmap = nullptr;
    EXPECT_TRUE(XoImageBitmapCreate(width, height, bitmap));
    XoImageBitmapFill(bitmap, pixel);
    XoImageBitmapCheckTransparency(bitmap);
    return bitmap;
}

uint32_t At(const XoImageBitmap* bitmap, int32_t x, int32_t y) {
    return XoImageBitmapGetPixel(bitmap, x, y);
}

class PaintTools : public ::testing::Test {
  protected:
    // The tool settings are globals that keep their values from one test to the next. They are all
    // set here, and a test changes only what it needs afterwards. Colour channels have 16 bits, so
    // 65535 becomes 0xFF in a pixel.
    void SetUp() override {
        Xogrid = false;
        Xogridsize = 4;
        Xolinesize = 1;
        Xofilled = false;
        Xocentered = false;
        Xopolysides = 4;
        Xoslices = 16;
        Xodashcount = 0;
        Xoroundends = false;
        Xomodifierstate = 0;
        Xopencolor.colour = {65535, 0, 0};
        Xobrushcolor.colour = {0, 0, 65535};
        // The getter returns a reference, so this assignment replaces the shared state itself.
        XoPaintStateGet() = XoPaintState{};
    }

    // A press at the first point, moves to the others, a release at the last.
    void Drag(XoMutableImageRep& rep, uint32_t tool, std::initializer_list<XoPoint> points,
              uint16_t button = 1) {
        auto it = points.begin();
        // mouseDown and mouseUp take no position and act at the last one given by mouseMove, so
        // the move has to come before the press.
        rep.mouseMove(tool, it->x, it->y);
        // A failed ASSERT leaves only this helper; the test that called it goes on to its own
        // checks.
        ASSERT_TRUE(rep.mouseDown(tool, button));
        // Starts at the second point. A list of one point is thus a press and a release on the
        // spot, which is how the bucket and brush tests use it.
        for (++it; it != points.end(); ++it)
            rep.mouseMove(tool, it->x, it->y);
        rep.mouseUp(tool, button);
    }
    // Sends no release. That suits the polygon tool, which stays active between clicks.
    void Click(XoMutableImageRep& rep, uint32_t tool, XoPoint point, uint16_t button = 1) {
        rep.mouseMove(tool, point.x, point.y);
        rep.mouseDown(tool, button);
    }
};

TEST_F(PaintTools, PencilCoversBothEndsAndNothingBeyond) {
    XoMutableImageRep rep(nullptr, Filled(10, 5, kWhite));
    Drag(rep, kXoPaintToolPencil, {{2, 2}, {6, 2}});
    // Both ends belong to the line: from 2 to 6 makes five red pixels, and columns 1 and 7 stay
    // white.
    for (int32_t x = 0; x < 10; x++)
        EXPECT_EQ(At(rep.getBitmap(), x, 2), x >= 2 && x <= 6 ? kRed : kWhite) << x;
    EXPECT_EQ(At(rep.getBitmap(), 4, 1), kWhite);
    // A diagonal visits one pixel per column.
    Drag(rep, kXoPaintToolPencil, {{0, 0}, {3, 3}});
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(At(rep.getBitmap(), i, i), kRed);
    // A line that moved across and then down would have touched this pixel beside the diagonal.
    EXPECT_EQ(At(rep.getBitmap(), 1, 0), kWhite);
}

TEST_F(PaintTools, LinesCenteredAndOnTheGrid) {
    // The fields first and last are the end pixels the line should have, which differ from the
    // mouse points when it is centred or snapped to the grid.
    struct Case {
        bool grid, centered;
        XoPoint from, to, first, last;
    } cases[] = {
        {false, false, {10, 10}, {15, 10}, {10, 10}, {15, 10}},
        {false, true, {10, 10}, {15, 10}, {5, 10}, {15, 10}},
        // On a grid of 4: 10 becomes 12, 15 becomes 16.
        {true, false, {10, 10}, {15, 10}, {12, 12}, {16, 12}},
    };
    for (const Case& c : cases) {
        // Set before the drag begins, since the tool works from these globals. In the centred case
        // the press is the middle of the line: 10 - (15 - 10) = 5 is the left end.
        Xogrid = c.grid;
        Xocentered = c.centered;
        XoMutableImageRep rep(nullptr, Filled(24, 24, kWhite));
        Drag(rep, kXoPaintToolLine, {c.from, c.to});
        const XoImageBitmap* b = rep.getBitmap();
        EXPECT_EQ(At(b, c.first.x, c.first.y), kRed) << c.grid << c.centered;
        EXPECT_EQ(At(b, c.last.x, c.last.y), kRed) << c.grid << c.centered;
        // The pixels just beyond each end must be untouched, so a line that is one pixel too long
        // fails as well.
        EXPECT_EQ(At(b, c.first.x - 1, c.first.y), kWhite) << c.grid << c.centered;
        EXPECT_EQ(At(b, c.last.x + 1, c.last.y), kWhite) << c.grid << c.centered;
    }
}

TEST_F(PaintTools, CenteredDiagonalLineRunsThroughTheMirroredStart) {
    Xocentered = true;
    XoMutableImageRep rep(nullptr, Filled(24, 24, kWhite));
    Drag(rep, kXoPaintToolLine, {{10, 10}, {15, 12}});
    // The drag goes 5 across and 2 down, so the mirrored start is (10 - 5, 10 - 2) = (5, 8). The
    // slanted line is only required to be opaque and not white there, which leaves its exact shade
    // open.
    EXPECT_EQ(At(rep.getBitmap(), 5, 8) >> 24, 0xFFu);
    EXPECT_NE(At(rep.getBitmap(), 5, 8), kWhite);
    EXPECT_NE(At(rep.getBitmap(), 15, 12), kWhite);
    // Lies past the mirrored start, so the line must not run on to it.
    EXPECT_EQ(At(rep.getBitmap(), 3, 7), kWhite);
}

TEST_F(PaintTools, RectanglesOutlinedFilledOrNothing) {
    {
        // Without an outline or a fill the picture stays as it was.
        Xolinesize = 0;
        XoMutableImageRep rep(nullptr, Filled(12, 12, kWhite));
        // Xofilled is still false from SetUp, so with a line size of 0 there is nothing left to
        // draw.
        Drag(rep, kXoPaintToolRectangle, {{1, 1}, {8, 6}});
        for (int32_t y = 0; y < 12; y++)
            for (int32_t x = 0; x < 12; x++)
                ASSERT_EQ(At(rep.getBitmap(), x, y), kWhite);
    }
    for (bool filled : {false, true}) {
        Xolinesize = 1;
        Xofilled = filled;
        XoMutableImageRep rep(nullptr, Filled(12, 12, kWhite));
        Drag(rep, kXoPaintToolRectangle, {{1, 1}, {8, 6}});
        const XoImageBitmap* b = rep.getBitmap();
        // The four corners and a point on the top and left sides. The outline lies on both mouse
        // points, so the box spans columns 1 to 8 and rows 1 to 6 inclusive.
        for (XoPoint p :
             {XoPoint{1, 1}, XoPoint{8, 1}, XoPoint{1, 6}, XoPoint{8, 6}, XoPoint{4, 1}, XoPoint{1, 4}})
            EXPECT_EQ(At(b, p.x, p.y), kRed) << filled << " " << p.x << "," << p.y;
        // An inner pixel takes the brush colour only when filling is on. The outline is in the pen
        // colour both times.
        EXPECT_EQ(At(b, 4, 3), filled ? kBlue : kWhite);
        EXPECT_EQ(At(b, 9, 6), kWhite);
        EXPECT_EQ(At(b, 8, 7), kWhite);
        EXPECT_EQ(At(b, 0, 0), kWhite);
    }
}

TEST_F(PaintTools, ShiftMakesASquareOfTheShorterExtent) {
    Xomodifierstate = kXoEventModifierShift;
    XoMutableImageRep rep(nullptr, Filled(30, 30, kWhite));
    // The drag is 20 wide and 5 high, so the side becomes 5 and the far corner is (5, 5) instead
    // of (20, 5). Column 6 must stay white.
    Drag(rep, kXoPaintToolRectangle, {{0, 0}, {20, 5}});
    EXPECT_EQ(At(rep.getBitmap(), 5, 5), kRed);
    EXPECT_EQ(At(rep.getBitmap(), 5, 0), kRed);
    EXPECT_EQ(At(rep.getBitmap(), 6, 0), kWhite);
    EXPECT_EQ(At(rep.getBitmap(), 6, 5), kWhite);
}

TEST_F(PaintTools, RubberBandLeavesOnlyTheLastShape) {
    XoMutableImageRep rep(nullptr, Filled(30, 30, kWhite));
    // The drag goes out to (25, 25) and back to (10, 10). Each move must first restore what the
    // previous shape covered, or the larger outline would remain.
    Drag(rep, kXoPaintToolRectangle, {{2, 2}, {25, 25}, {10, 10}});
    EXPECT_EQ(At(rep.getBitmap(), 25, 25), kWhite);
    EXPECT_EQ(At(rep.getBitmap(), 10, 10), kRed);
}

TEST_F(PaintTools, RegularPolygonVerticesOnTheAxes) {
    XoMutableImageRep rep(nullptr, Filled(41, 41, kWhite));
    // The press is the centre and the release a vertex, although Xocentered is off. With 4 sides
    // and a radius of 10 the other vertices lie a quarter turn apart, at (20, 30), (10, 20) and
    // (20, 10).
    Drag(rep, kXoPaintToolRegularPolygon, {{20, 20}, {30, 20}});
    const XoImageBitmap* b = rep.getBitmap();
    for (XoPoint p : {XoPoint{30, 20}, XoPoint{20, 30}, XoPoint{10, 20}, XoPoint{20, 10}})
        EXPECT_NE(At(b, p.x, p.y), kWhite) << p.x << "," << p.y;
    // The centre stays white because filling is off, and (31, 20) because the shape ends at its
    // vertex.
    EXPECT_EQ(At(b, 20, 20), kWhite);
    EXPECT_EQ(At(b, 31, 20), kWhite);
}

TEST_F(PaintTools, OvalFilledInsideItsBox) {
    Xofilled = true;
    Xolinesize = 0;
    XoMutableImageRep rep(nullptr, Filled(30, 30, kWhite));
    // The box spans columns 0 to 19 and rows 0 to 9. Its corners lie outside the oval and stay
    // white, while (10, 5) is near the middle. With no line size, only the brush colour appears.
    Drag(rep, kXoPaintToolOval, {{0, 0}, {19, 9}});
    EXPECT_EQ(At(rep.getBitmap(), 10, 5), kBlue);
    EXPECT_EQ(At(rep.getBitmap(), 0, 0), kWhite);
    EXPECT_EQ(At(rep.getBitmap(), 19, 9), kWhite);
    EXPECT_EQ(At(rep.getBitmap(), 25, 5), kWhite);
}

TEST_F(PaintTools, CurveIsStrokedEvenWithoutALineSize) {
    Xolinesize = 0;
    XoMutableImageRep rep(nullptr, Filled(20, 20, kWhite));
    Drag(rep, kXoPaintToolCurve, {{2, 5}, {6, 5}, {10, 5}});
    // Only the inner columns are checked; how the stroke ends at 2 and 10 is left open. All three
    // points are on row 5, so the curve is a straight line there.
    for (int32_t x = 3; x <= 9; x++)
        EXPECT_EQ(At(rep.getBitmap(), x, 5), kRed) << x;
    EXPECT_EQ(At(rep.getBitmap(), 6, 7), kWhite);
}

TEST_F(PaintTools, PolygonClosesOnItsFirstPointAndFills) {
    Xofilled = true;
    XoMutableImageRep rep(nullptr, Filled(20, 20, kWhite));
    Click(rep, kXoPaintToolPolygon, {2, 2});
    // Letting the button go after the first click must not finish the polygon; it only collects
    // points until one of them meets the first.
    rep.mouseUp(kXoPaintToolPolygon, 1);
    EXPECT_TRUE(rep.isDragging());
    Click(rep, kXoPaintToolPolygon, {12, 2});
    Click(rep, kXoPaintToolPolygon, {12, 12});
    Click(rep, kXoPaintToolPolygon, {2, 12});
    EXPECT_TRUE(rep.isDragging());
    // Landing on the first point again closes the shape and ends the drag. The side from (2, 12)
    // back to (2, 2) exists only through this click, and the red pixel at (2, 7) shows that it was
    // drawn.
    Click(rep, kXoPaintToolPolygon, {2, 2});
    EXPECT_FALSE(rep.isDragging());
    EXPECT_EQ(At(rep.getBitmap(), 7, 7), kBlue);
    EXPECT_EQ(At(rep.getBitmap(), 2, 7), kRed);
    EXPECT_EQ(At(rep.getBitmap(), 15, 15), kWhite);
}

TEST_F(PaintTools, BucketFillsExactlyEqualConnectedPixels) {
    XoImageBitmap* bitmap = Filled(10, 10, kWhite);
    // A wall at column 5, and one pixel a unit off in blue at (2, 2).
    for (uint32_t y = 0; y < 10; y++)
        XoImageBitmapSetPixel(bitmap, 5, y, 0xFF000000);
    // One unit of blue is enough to keep this pixel out of the fill, so there is no tolerance. It
    // does not stop the fill, which goes round it.
    XoImageBitmapSetPixel(bitmap, 2, 2, 0xFFFFFFFE);
    XoMutableImageRep rep(nullptr, bitmap);
    Drag(rep, kXoPaintToolBucket, {{1, 1}});
    const XoImageBitmap* b = rep.getBitmap();
    for (int32_t y = 0; y < 10; y++)
        for (int32_t x = 0; x < 10; x++) {
            // The wall keeps its black, everything to its right stays white because the fill
            // cannot cross, and the left side turns blue except for the odd pixel.
            uint32_t expected = x == 5               ? 0xFF000000
                                : x > 5              ? kWhite
                                : (x == 2 && y == 2) ? 0xFFFFFFFE
                                                     : kBlue;
            ASSERT_EQ(At(b, x, y), expected) << x << "," << y;
        }
}

TEST_F(PaintTools, BucketFillsAWindingRegionWhole) {
    // A comb: the fill must come back up every tooth.
    XoImageBitmap* bitmap = Filled(21, 10, kWhite);
    // Walls stand in the odd columns. Those at 1, 5, 9 and so on cover rows 0 to 8 and leave a gap
    // at the bottom; those at 3, 7, 11 leave one at the top. The fill has to go down column 0, up
    // column 2, down column 4, and so on to column 20.
    for (uint32_t x = 1; x < 21; x += 2)
        for (uint32_t y = (x % 4 == 1) ? 0 : 1; y < ((x % 4 == 1) ? 9u : 10u); y++)
            XoImageBitmapSetPixel(bitmap, x, y, 0xFF000000);
    XoMutableImageRep rep(nullptr, bitmap);
    Drag(rep, kXoPaintToolBucket, {{0, 0}});
    for (int32_t y = 0; y < 10; y++)
        for (int32_t x = 0; x < 21; x += 2)
            ASSERT_EQ(At(rep.getBitmap(), x, y), kBlue) << x << "," << y;
}

TEST_F(PaintTools, EraserClearsToTransparent) {
    XoMutableImageRep rep(nullptr, Filled(40, 40, kWhite));
    Drag(rep, kXoPaintToolEraser, {{10, 20}, {30, 20}});
    // Erased pixels become 0 in all four channels, alpha included, not merely white.
    EXPECT_EQ(At(rep.getBitmap(), 10, 20), 0u);
    EXPECT_EQ(At(rep.getBitmap(), 20, 20), 0u);
    EXPECT_EQ(At(rep.getBitmap(), 30, 20), 0u);
    EXPECT_EQ(At(rep.getBitmap(), 20, 2), kWhite);
    // The picture began fully opaque, so the flag must be brought up to date by the drawing
    // itself.
    EXPECT_TRUE(rep.getBitmap()->has_transparency);
}

TEST_F(PaintTools, BrushStampsItsShapeInTheBrushColour) {
    XoMutableImageRep rep(nullptr, Filled(40, 40, kWhite));
    Drag(rep, kXoPaintToolBrush, {{20, 20}});
    // The default brush is round, 10 pixels across, centred on the point.
    EXPECT_EQ(At(rep.getBitmap(), 20, 20), kBlue);
    // Four pixels to the left is within the radius of 5, six to the right is not. (15, 15) is
    // inside the 10 pixel square but about 7.1 from the centre, so a square brush would fail
    // there.
    EXPECT_EQ(At(rep.getBitmap(), 16, 20), kBlue);
    EXPECT_EQ(At(rep.getBitmap(), 26, 20), kWhite);
    EXPECT_EQ(At(rep.getBitmap(), 15, 15), kWhite);
    // The right button erases.
    Drag(rep, kXoPaintToolBrush, {{20, 20}}, 3);
    EXPECT_EQ(At(rep.getBitmap(), 20, 20), 0u);
}

TEST_F(PaintTools, UndoRestoresThePixelsAndRedoes) {
    XoImageBitmap* before = Filled(16, 16, kWhite);
    XoImageBitmapSetPixel(before, 3, 3, 0xFF123456);
    XoImageBitmap* original = nullptr;
    // The representation paints into the bitmap it was given, so an independent copy is needed to
    // compare with after the undo.
    ASSERT_TRUE(XoImageBitmapCopy(before, original));
    XoMutableImageRep rep(nullptr, before);
    Drag(rep, kXoPaintToolBucket, {{0, 0}});
    EXPECT_EQ(At(rep.getBitmap(), 0, 0), kBlue);
    rep.undo();
    // Compares 16 pixels of 4 bytes in each row, one row at a time, so nothing depends on how the
    // rows are spaced in memory. The marked pixel at (3, 3) makes this more than a check for plain
    // white.
    for (uint32_t y = 0; y < 16; y++)
        EXPECT_EQ(0, memcmp(XoImageBitmapRow(rep.getBitmap(), y), XoImageBitmapRow(original, y), 16 * 4));
    // There is one step that swaps back and forth: a second undo brings the fill back.
    rep.undo();
    EXPECT_EQ(At(rep.getBitmap(), 0, 0), kBlue);
    XoImageBitmapDestroy(original);
}

// Selection.

TEST_F(PaintTools, TinySelectionIsDropped) {
    XoMutableImageRep rep(nullptr, Filled(20, 20, kWhite));
    // Both points count, so this is 2 wide and 10 high and is dropped for its width alone. The
    // next one, from 2 to 6, is 5 wide and stays.
    Drag(rep, kXoPaintToolSelect, {{2, 2}, {3, 11}});
    EXPECT_FALSE(rep.hasSelection());
    Drag(rep, kXoPaintToolSelect, {{2, 2}, {6, 11}});
    ASSERT_TRUE(rep.hasSelection());
    EXPECT_EQ(rep.getSelectionRect().width, 5);
    EXPECT_EQ(rep.getSelectionRect().height, 10);
}

TEST_F(PaintTools, MovedSelectionStopsAtTheEdgeAndStaysUnderThePointer) {
    XoImageBitmap* bitmap = Filled(20, 20, kWhite);
    XoImageBitmapSetPixel(bitmap, 5, 5, kRed);
    XoMutableImageRep rep(nullptr, bitmap);
    Drag(rep, kXoPaintToolSelect, {{5, 5}, {9, 9}});
    ASSERT_TRUE(rep.hasSelection());
    // Press inside, go 10 to the left (the selection stops at 0), then 3 back to the right.
    rep.mouseMove(kXoPaintToolSelect, 6, 6);
    // The press falls inside the selection and so picks it up instead of starting a new one. It is
    // 1 pixel right of the selection's left edge at 5, and that distance is kept for the whole
    // drag.
    rep.mouseDown(kXoPaintToolSelect, 1);
    // The pointer asks for a left edge of -4 - 1 = -5, which is held at 0.
    rep.mouseMove(kXoPaintToolSelect, -4, 6);
    EXPECT_EQ(rep.getSelectionRect().x, 0);
    rep.mouseMove(kXoPaintToolSelect, 2, 6);
    // Worked out from the pointer, 2 - 1 = 1. Adding the 6 pixels of movement to the held position
    // would give 6 and let the selection drift away from the pointer.
    EXPECT_EQ(rep.getSelectionRect().x, 1);
    rep.mouseUp(kXoPaintToolSelect, 1);
    // Releasing the button leaves the moved pixels floating above the picture. They become part of
    // it only when dropped.
    EXPECT_TRUE(rep.isFloating());
    // The source was cleared; dropping stamps the pixels at the new place.
    EXPECT_EQ(At(rep.getBitmap(), 5, 5), 0u);
    rep.dropSelection();
    EXPECT_EQ(At(rep.getBitmap(), 1, 5), kRed);
    // The dropped selection now covers columns 1 to 5, so this hole is filled by what was at (9,
    // 5), which was white.
    EXPECT_EQ(At(rep.getBitmap(), 5, 5), kWhite);
    EXPECT_FALSE(rep.hasSelection());
}

TEST_F(PaintTools, ControlMoveLeavesTheSourceInPlace) {
    XoImageBitmap* bitmap = Filled(20, 20, kWhite);
    XoImageBitmapSetPixel(bitmap, 5, 5, kRed);
    XoMutableImageRep rep(nullptr, bitmap);
    Drag(rep, kXoPaintToolSelect, {{4, 4}, {8, 8}});
    // Must be set before the press, since the drag that moves the selection begins there. The move
    // is 10 both ways, so the red pixel should appear at (15, 15) and also stay at (5, 5).
    Xomodifierstate = kXoEventModifierControl;
    Drag(rep, kXoPaintToolSelect, {{5, 5}, {15, 15}});
    Xomodifierstate = 0;
    rep.dropSelection();
    EXPECT_EQ(At(rep.getBitmap(), 5, 5), kRed);
    EXPECT_EQ(At(rep.getBitmap(), 15, 15), kRed);
}

TEST_F(PaintTools, PasteCentresInThePicture) {
    XoMutableImageRep rep(nullptr, Filled(25, 25, kWhite));
    XoImageBitmap* pasted = Filled(10, 10, kRed);
    uint32_t tool = kXoPaintToolBrush;
    // The tool is passed by reference and comes back as the select tool, while the one in use
    // before is remembered in return_tool.
    ASSERT_TRUE(rep.paste(pasted, tool));
    // The caller still owns the pasted bitmap. Destroying it before the drop shows that the
    // selection has pixels of its own.
    XoImageBitmapDestroy(pasted);
    EXPECT_EQ(tool, uint32_t(kXoPaintToolSelect));
    EXPECT_EQ(XoPaintStateGet().return_tool, uint32_t(kXoPaintToolBrush));
    // (25 - 10) / 2 is 7.5, rounded down to 7, so the pasted square covers 7 to 16 in both
    // directions.
    EXPECT_EQ(rep.getSelectionRect().x, 7);
    EXPECT_EQ(rep.getSelectionRect().y, 7);
    rep.dropSelection();
    EXPECT_EQ(At(rep.getBitmap(), 7, 7), kRed);
    EXPECT_EQ(At(rep.getBitmap(), 6, 7), kWhite);
    EXPECT_EQ(At(rep.getBitmap(), 16, 16), kRed);
    EXPECT_EQ(At(rep.getBitmap(), 17, 16), kWhite);
}

TEST_F(PaintTools, RotatingATransparentSelectionLeavesItCleared) {
    XoMutableImageRep rep(nullptr, Filled(20, 20, 0));
    rep.selectRect(XoRectangle{2, 2, 8, 8});
    // Turning by 45 degrees brings in areas that no source pixel covers. Neither they nor the old
    // place may pick up a colour, so the whole picture must still be 0.
    ASSERT_TRUE(rep.rotate(45, false, true));
    rep.dropSelection();
    for (int32_t y = 0; y < 20; y++)
        for (int32_t x = 0; x < 20; x++)
            ASSERT_EQ(At(rep.getBitmap(), x, y), 0u);
}

TEST_F(PaintTools, FlipSelectionMirrorsItsPixels) {
    XoImageBitmap* bitmap = Filled(6, 4, kWhite);
    XoImageBitmapSetPixel(bitmap, 1, 1, kRed);
    XoMutableImageRep rep(nullptr, bitmap);
    rep.selectRect(XoRectangle{1, 1, 3, 2});
    // Swaps left and right within columns 1 to 3, so the red pixel goes from 1 to 3 and a white
    // one takes its place.
    rep.flip(true);
    rep.dropSelection();
    EXPECT_EQ(At(rep.getBitmap(), 3, 1), kRed);
    EXPECT_EQ(At(rep.getBitmap(), 1, 1), kWhite);
    rep.selectRect(XoRectangle{0, 0, 6, 4});
    // Now swaps top and bottom over the whole picture: with 4 rows, row 1 becomes 3 - 1 = 2.
    rep.flip(false);
    rep.dropSelection();
    EXPECT_EQ(At(rep.getBitmap(), 3, 2), kRed);
}

// Transforms of whole bitmaps.

std::vector<uint32_t> Pixels(const XoImageBitmap* b) {
    // Collects the pixels row by row through At, so the result can be compared with a plain list
    // whatever the layout of the rows in memory.
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < b->height; y++)
        for (uint32_t x = 0; x < b->width; x++)
            out.push_back(At(b, int32_t(x), int32_t(y)));
    return out;
}

TEST(ImageTransforms, QuarterTurnsMovePixelsExactly) {
    // 3 × 2: a b c / d e f.
    XoImageBitmap* source = Filled(3, 2, 0);
    // The pixels are numbered 1 to 6 with full alpha, so each can be recognised after the turn.
    for (uint32_t i = 0; i < 6; i++)
        XoImageBitmapSetPixel(source, i % 3, i / 3, 0xFF000000 | (i + 1));
    // Angles turn counterclockwise: at 90 the right column 3, 6 becomes the top row, and at 270
    // the left column does, read from the bottom as 4, 1. Quarter turns swap width and height.
    struct Case {
        int32_t degrees;
        uint32_t width;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {90, 2, {3, 6, 2, 5, 1, 4}},
        {180, 3, {6, 5, 4, 3, 2, 1}},
        {270, 2, {4, 1, 5, 2, 6, 3}},
        {0, 3, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        XoImageBitmap* turned = nullptr;
        ASSERT_TRUE(XoImageBitmapRotate(source, c.degrees, false, 0, turned));
        EXPECT_EQ(turned->width, c.width) << c.degrees;
        std::vector<uint32_t> expected;
        for (uint32_t v : c.pixels)
            expected.push_back(0xFF000000 | v);
        EXPECT_EQ(Pixels(turned), expected) << c.degrees;
        // The result is a separate bitmap even for 0 degrees, so it is destroyed on every round
        // and the source only after the loop.
        XoImageBitmapDestroy(turned);
    }
    XoImageBitmapDestroy(source);
}

TEST(ImageTransforms, ThirtyDegreesLeavesCornersInTheBackground) {
    XoImageBitmap* source = Filled(20, 10, kWhite);
    // Size, corners and centre must come out the same with the flag off and on.
    for (bool good : {false, true}) {
        XoImageBitmap* turned = nullptr;
        ASSERT_TRUE(XoImageBitmapRotate(source, 30, good, 0, turned));
        // ceil(20 cos 30 + 10 sin 30) by ceil(20 sin 30 + 10 cos 30).
        EXPECT_EQ(turned->width, 23u);
        // 20 x 0.866 + 10 x 0.5 = 22.3 gives 23 columns, and 20 x 0.5 + 10 x 0.866 = 18.7 gives 19
        // rows.
        EXPECT_EQ(turned->height, 19u);
        EXPECT_EQ(At(turned, 0, 0), 0u);
        EXPECT_EQ(At(turned, 22, 18), 0u);
        // The middle of the 23 x 19 result lies well inside the turned picture, so it keeps the
        // exact source colour.
        EXPECT_EQ(At(turned, 11, 9), kWhite);
        EXPECT_TRUE(turned->has_transparency);
        XoImageBitmapDestroy(turned);
    }
    XoImageBitmapDestroy(source);
}

TEST(ImageTransforms, OpaqueBoundsOfOnePixel) {
    XoImageBitmap* bitmap = Filled(10, 10, 0);
    XoImageBitmapSetPixel(bitmap, 3, 5, kRed);
    XoImageBitmapCheckTransparency(bitmap);
    XoRectangle r = XoImageBitmapGetOpaqueBounds(bitmap, 0);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 5);
    EXPECT_EQ(r.width, 1);
    EXPECT_EQ(r.height, 1);
    XoImageBitmapSetPixel(bitmap, 3, 5, 0);
    // With no opaque pixel left the bounds have a width of 0, which is how an empty picture shows
    // itself.
    EXPECT_EQ(XoImageBitmapGetOpaqueBounds(bitmap, 0).width, 0);
    XoImageBitmapDestroy(bitmap);
}

} // namespace

namespace {

// The magnifier shows the marquee's pixels as squares of the factor, and the mouse in it paints
// at the image pixel under it.
TEST(ImageMagnifier, EnlargesTheMarqueeAndPaintsThroughIt) {
    XoImage image;
    image.setRectAndGeometry(XoRectangle{0, 0, 40, 40});
    // Has to come before getEditableRep, whose bitmap is used from here on. That bitmap belongs to
    // the image and is not destroyed by the test.
    ASSERT_TRUE(image.makeEditable());
    XoImageBitmap* bitmap = image.getEditableRep()->getBitmap();
    XoImageBitmapFill(bitmap, kWhite);
    XoImageBitmapSetPixel(bitmap, 20, 20, kRed);
    // A window of 80 × 80 at the factor 8 shows 10 × 10 pixels centred on (20, 20).
    image.beginMagnifying(XoPoint{20, 20}, 80, 80);
    ASSERT_EQ(XoImageMagnified(), &image);
    XoRectangle marquee = XoImageMagnifyMarquee();
    // 80 / 8 = 10 pixels are shown, and 20 - 10 / 2 = 15 is the first of them.
    EXPECT_EQ(marquee.x, 15);
    EXPECT_EQ(marquee.y, 15);
    EXPECT_EQ(marquee.width, 10);
    std::vector<uint32_t> pixels(80 * 80, 0);
    {
        // Draws straight into the vector, with rows of 80 x 4 bytes. The block ends the context
        // before the pixels are read.
        XoRasterContext context(80, 80, 80 * 4, pixels.data(), true);
        image.drawMagnified(&context, XoRectangle{0, 0, 80, 80}, XoRectangle{0, 0, 80, 80});
    }
    // Image pixel (20, 20) is the square from (40, 40) to (47, 47).
    EXPECT_EQ(pixels[40 * 80 + 40], kRed);
    EXPECT_EQ(pixels[47 * 80 + 47], kRed);
    // Window row 48 belongs to image row 15 + 48 / 8 = 21, and row 39 to 15 + 39 / 8 = 19, both
    // white. The red square is therefore exactly 8 pixels high.
    EXPECT_EQ(pixels[48 * 80 + 47], kWhite);
    EXPECT_EQ(pixels[39 * 80 + 40], kWhite);
    // A pencil click at (13, 21) in the magnifier paints image pixel (15 + 1, 15 + 2).
    Xopencolor.colour = {0, 0, 65535};
    XoPaintStateGet() = XoPaintState{};
    Xomodifierstate = 0;
    // Converts the window position and passes it on to the editable representation, which is why
    // the press and release can go there directly.
    image.magnifiedMouseMove(13, 21);
    image.getEditableRep()->mouseDown(kXoPaintToolPencil, 1);
    image.getEditableRep()->mouseUp(kXoPaintToolPencil, 1);
    EXPECT_EQ(At(image.getEditableRep()->getBitmap(), 16, 17), kBlue);
    // The image is a local variable and the magnifier keeps a global pointer to it, so it has to
    // be closed before the test ends.
    image.closeMagnifier(false);
    EXPECT_EQ(XoImageMagnified(), nullptr);
}

} // namespace

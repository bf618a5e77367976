// The integer geometry of objects: rectangle arithmetic, the hit tests, outline points, grid
// snapping and mask bits.
#include "foundation/values/memory.h"
#include "graphics/object_geometry.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

void ExpectRect(const XoRectangle& r, int x, int y, int width, int height) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, width);
    EXPECT_EQ(r.height, height);
}

TEST(ObjectGeometry, RectangleArithmetic) {
    const XoRectangle r = {10, 20, 30, 40};
    ExpectRect(XoRectOffset(r, -5, 5), 5, 25, 30, 40);
    // Each edge moves in by 4, so the sizes lose 8. A negative inset grows the rectangle the same
    // way.
    ExpectRect(XoRectInset(r, 4), 14, 24, 22, 32);
    ExpectRect(XoRectInset(r, 20), 30, 40, 0, 0); // sizes stop at 0
    ExpectRect(XoRectInset(r, -2), 8, 18, 34, 44);
    ExpectRect(XoRectScale(r, 2), 20, 40, 60, 80);
    // A negative scale divides: -2 halves every field.
    ExpectRect(XoRectScale(r, -2), 5, 10, 15, 20);
    // The corners may come in any order and both are included: 5 - 2 + 1 = 4 wide and 9 - 3 + 1 =
    // 7 high.
    ExpectRect(XoRectFromPoints(5, 9, 2, 3), 2, 3, 4, 7);
    // Both positions fall on 19.5, for instance (2 × 20 + 40 - 41) / 2 for y, and come out as 19.
    // Halving the leftover of -1 towards zero would give 20 instead.
    ExpectRect(XoRectCenterSize(r, 11, 41), 19, 19, 11, 41);
    // The right edge would be at 110, so x moves back by 10; the size is kept.
    ExpectRect(XoRectConstrainTo({90, -5, 20, 10}, {0, 0, 100, 100}), 80, 0, 20, 10);
    ExpectRect(XoRectConstrainTo({90, 0, 200, 10}, {0, 0, 100, 100}), 0, 0, 200, 10); // the left edge wins
    ExpectRect(XoRectClipTo(r, {0, 0, 15, 100}), 10, 20, 5, 40);
    // Disjoint rectangles give size 0, not the negative difference 40 - 100.
    ExpectRect(XoRectClipTo(r, {100, 100, 5, 5}), 100, 100, 0, 0);
    ExpectRect(XoRectIntersect({0, 0, 0, 5}, r), 0, 0, 0, 5); // an empty rectangle answers itself
    ExpectRect(XoRectUnion({0, 0, 0, 5}, r), 10, 20, 30, 40);
    ExpectRect(XoRectUnion({0, 0, 5, 5}, r), 0, 0, 40, 60);
    ExpectRect(XoStackRectToGlobal({200, 100, 640, 480}, r), 210, 120, 30, 40);
    EXPECT_TRUE(XoRectContainsPoint(r, 10, 20));
    EXPECT_FALSE(XoRectContainsPoint(r, 40, 20)) << "half-open";
    EXPECT_TRUE(XoRectIsWithin({10, 20, 30, 40}, r));
    EXPECT_FALSE(XoRectIsWithin({10, 20, 31, 40}, r));
    // Column 39 is the last one inside, since 10 + 30 = 40 is excluded.
    EXPECT_TRUE(XoRectTouches(r, {39, 30, 0, 0})) << "a point inside touches";
    EXPECT_FALSE(XoRectTouches(r, {40, 30, 0, 0}));
}

TEST(ObjectGeometry, HitTests) {
    const XoPoint line[3] = {{0, 0}, {100, 0}, {100, 100}};
    EXPECT_TRUE(XoPolylineHitTest(line, 3, 50, 3, 1)) << "within 4 pixels";
    EXPECT_FALSE(XoPolylineHitTest(line, 3, 50, 5, 1));
    // The same point missed at width 1; a wider line extends the reach.
    EXPECT_TRUE(XoPolylineHitTest(line, 3, 50, 5, 8));
    EXPECT_TRUE(XoPolylineHitTest(line, 3, 103, 50, 1));
    EXPECT_FALSE(XoPolylineHitTest(line, 3, -5, 0, 1)) << "beyond the end point";
    // The first point is repeated to close the outline, hence five points for four corners.
    const XoPoint square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_TRUE(XoPolygonContainsPoint(square, 5, 5, 5));
    EXPECT_FALSE(XoPolygonContainsPoint(square, 5, 15, 5));
    EXPECT_FALSE(XoPolygonContainsPoint(square, 5, -1, 5));
    EXPECT_FALSE(XoPolygonContainsPoint(square, 1, 5, 5));
    // Moving the separator would turn it into an ordinary point and join the two outlines.
    XoPoint moved[3] = {{1, 2}, kXoPointSeparator, {3, 4}};
    XoPointsOffset(moved, 3, 10, 20);
    EXPECT_EQ(moved[0].x, 11);
    EXPECT_EQ(moved[1].x, kXoPointSeparator.x) << "separators stay";
    EXPECT_EQ(moved[2].y, 24);
}

TEST(ObjectGeometry, OutlinePoints) {
    const XoPoint* table = XoQuarterCircleTable();
    EXPECT_EQ(table[0].x, 0);
    EXPECT_EQ(table[0].y, 0);
    EXPECT_EQ(table[90].x, 32767);
    EXPECT_EQ(table[90].y, 32767);
    XoPoint* points = nullptr;
    uint32_t count = 0;
    // Two zero angles ask for the whole oval. The last column is 20 and the middle row 5, because
    // the 21 × 11 size counts pixels.
    ASSERT_TRUE(XoArcPoints(points, count, {0, 0, 21, 11}, 100, 0, 0, 0));
    // An oval: three o'clock first, then counter-clockwise; every point inside the rectangle.
    EXPECT_EQ(points[0].x, 20);
    EXPECT_EQ(points[0].y, 5);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_TRUE(points[i].x >= 0 && points[i].x <= 20 && points[i].y >= 0 && points[i].y <= 10);
        if (i > 0) {
            EXPECT_FALSE(points[i].x == points[i - 1].x && points[i].y == points[i - 1].y);
        }
    }
    // The call allocates the array, so it must be freed before the pointer is reused.
    XoMemoryDeallocate(points);
    // A quarter arc as a wedge: the other degrees collapse into the centre.
    ASSERT_TRUE(XoArcPoints(points, count, {0, 0, 21, 21}, 100, 0, 90, kXoArcPointsWedge));
    EXPECT_EQ(points[count - 1].x, 10);
    EXPECT_EQ(points[count - 1].y, 10);
    XoMemoryDeallocate(points);
    // Wrapping past 360.
    ASSERT_TRUE(XoArcPoints(points, count, {0, 0, 21, 21}, 100, 300, 120, 0));
    // The arc covers 300 to 360 and 0 to 60, and its points come in order of degree, not from the
    // start angle.
    EXPECT_EQ(points[0].x, 20) << "degree 0 comes first";
    XoMemoryDeallocate(points);
}

TEST(ObjectGeometry, GridAndMasks) {
    // Half a step is added before dividing: (13 + 4) / 8 = 2 steps, while (11 + 4) / 8 = 1.
    EXPECT_EQ(XoGridSnap(13, true, 8), 16);
    EXPECT_EQ(XoGridSnap(11, true, 8), 8);
    EXPECT_EQ(XoGridSnap(-13, true, 8), -8) << "(4 - 13) / 8 divides towards zero";
    EXPECT_EQ(XoGridSnap(13, false, 8), 13);
    uint32_t shift = 0, count = 0;
    XoMaskBits(0x0000FF00, shift, count);
    EXPECT_EQ(shift, 8u);
    EXPECT_EQ(count, 8u);
    XoMaskBits(0, shift, count);
    // An empty mask gives a shift of 32, which must not be used to shift a 32-bit value.
    EXPECT_EQ(shift, 32u);
    EXPECT_EQ(count, 0u);
    XoMaskBits(0x80000000, shift, count);
    EXPECT_EQ(shift, 31u);
    EXPECT_EQ(count, 1u);
}

} // namespace

// Logical and device pixels: the scale factor from the larger resolution, points truncated
// toward zero, rectangles by the floor one way and the ceiling the other, and clamping.
#include "platform/x11/x11_screen.h"

#include <gtest/gtest.h>

namespace {

bool Same(const XoRectangle& a, const XoRectangle& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(PixelScaleTest, TheLargerResolutionGivesTheScale) {
    EXPECT_EQ(XoScaleFactorForResolution(96, 96), 1.0);
    EXPECT_EQ(XoScaleFactorForResolution(144, 96), 1.5);
    EXPECT_EQ(XoScaleFactorForResolution(120, 96), 1.25);
    EXPECT_EQ(XoScaleFactorForResolution(96, 192), 2.0);
}

TEST(PixelScaleTest, PointsAndRectanglesConvertBothWays) {
    XoPoint device = XoScaleLogicalToDevicePoint({10, 10}, 1.5);
    EXPECT_EQ(device.x, 15);
    XoPoint back = XoScaleDeviceToLogicalPoint(device, 1.5);
    EXPECT_EQ(back.x, 10);
    EXPECT_EQ(XoScaleDeviceToLogicalPoint({-5, 7}, 2.0).x, -2); // toward zero
    EXPECT_TRUE(Same(XoScaleLogicalToDeviceRect({0, 0, 101, 101}, 1.5), {0, 0, 151, 151}));
    EXPECT_TRUE(Same(XoScaleDeviceToLogicalRect({1, 1, 3, 3}, 1.5), {1, 1, 2, 2}));
    EXPECT_TRUE(Same(XoScaleLogicalToDeviceRect({100, 100, 100, 100}, 1.5), {150, 150, 150, 150}));
    // Results beyond 16 bits are clamped.
    XoRectangle huge = XoScaleLogicalToDeviceRect({30000, -30000, 60000, 60000}, 2.0);
    EXPECT_TRUE(Same(huge, {32767, -32768, 65535, 65535}));
    EXPECT_EQ(XoScaleLogicalToDevicePoint({30000, -30000}, 2.0).y, -32768);
}

} // namespace

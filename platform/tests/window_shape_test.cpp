// The shape of a window from an image's alpha: which pictures shape a window and how (none, a
// region, an alpha mask), the runs of the outline, and the alpha applied to a window's pixels.
#include "platform/x11/window_shape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

XoWindowShapePixels Pixels(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    XoWindowShapePixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.argb = argb;
    return pixels;
}

TEST(WindowShape, TheKindOfMaskFollowsThePicturesAlpha) {
    struct Case {
        const char* what;
        std::vector<uint32_t> argb;
        bool made;
        XoWindowShapeKind kind;
    } cases[] = {
        {"opaque", {0xFF102030, 0xFF000000, 0xFFFFFFFF, 0xFF808080}, false, kXoWindowShapeNone},
        {"opaque and transparent",
         {0xFF102030, 0x00000000, 0x00FFFFFF, 0xFF808080},
         true,
         kXoWindowShapeRegion},
        {"all transparent", {0, 0, 0, 0}, true, kXoWindowShapeRegion},
        {"partial alpha", {0xFF102030, 0x80000000, 0x00FFFFFF, 0x01808080}, true, kXoWindowShapeAlpha},
    };
    for (const Case& c : cases) {
        XoWindowShapeMask mask;
        EXPECT_EQ(XoWindowShapeMaskFromPixels(Pixels(2, 2, c.argb), mask), c.made) << c.what;
        EXPECT_EQ(mask.kind, c.kind) << c.what;
        if (c.kind == kXoWindowShapeAlpha) {
            EXPECT_EQ(mask.alpha, (std::vector<uint8_t>{0xFF, 0x80, 0x00, 0x01})) << c.what;
        } else {
            EXPECT_TRUE(mask.alpha.empty()) << c.what;
        }
    }
    XoWindowShapeMask mask;
    EXPECT_FALSE(XoWindowShapeMaskFromPixels(Pixels(0, 0, {}), mask));
    // Fewer pixels than the size says: refused, not read past.
    EXPECT_FALSE(XoWindowShapeMaskFromPixels(Pixels(4, 4, {0, 0}), mask));
}

TEST(WindowShape, TheOutlineIsTheRunsOfPixelsThatAreNotTransparent) {
    // Row 0: ## . # ; row 1: nothing ; row 2: # ###
    const uint32_t o = 0xFF000000, t = 0;
    XoWindowShapeMask mask;
    ASSERT_TRUE(
        XoWindowShapeMaskFromPixels(Pixels(5, 3, {o, o, t, o, t, t, t, t, t, t, o, t, o, o, o}), mask));
    ASSERT_EQ(mask.runs.size(), 4u);
    auto same = [](const XoRectangle& a, XoRectangle b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    EXPECT_TRUE(same(mask.runs[0], {0, 0, 2, 1}));
    EXPECT_TRUE(same(mask.runs[1], {3, 0, 1, 1}));
    EXPECT_TRUE(same(mask.runs[2], {0, 2, 1, 1}));
    EXPECT_TRUE(same(mask.runs[3], {2, 2, 3, 1}));

    // A row of 4001 pixels alternating opaque and transparent: 2001 one-pixel runs.
    std::vector<uint32_t> row(4001);
    for (size_t i = 0; i < row.size(); i += 2)
        row[i] = o;
    ASSERT_TRUE(XoWindowShapeMaskFromPixels(Pixels(4001, 1, row), mask));
    ASSERT_EQ(mask.runs.size(), 2001u);
    EXPECT_TRUE(same(mask.runs[2000], {4000, 0, 1, 1}));
}

TEST(WindowShape, AnAlphaMaskWeightsTheWindowsPixelsAndClearsWhatLiesOutsideIt) {
    // A 3 x 1 mask (0, 128, 255) over a 4 x 2 window of one colour.
    XoWindowShapeMask mask;
    ASSERT_TRUE(XoWindowShapeMaskFromPixels(Pixels(3, 1, {0x00000000, 0x80FFFFFF, 0xFFFFFFFF}), mask));
    ASSERT_EQ(mask.kind, kXoWindowShapeAlpha);
    std::vector<uint32_t> window(8, 0xFFC86432);
    XoWindowShapeApplyAlpha(reinterpret_cast<uint8_t*>(window.data()), 16, {0, 0, 4, 2}, mask);
    EXPECT_EQ(window[0], 0x00000000u); // alpha 0: transparent
    EXPECT_EQ(window[1], 0x80643219u); // 128: each channel c × 128 / 255, rounded
    EXPECT_EQ(window[2], 0xFFC86432u); // 255: the colour kept
    for (size_t i = 3; i < 8; i++)
        EXPECT_EQ(window[i], 0u) << i; // beyond the mask

    // A pixel with alpha of its own keeps the product of both.
    std::vector<uint32_t> translucent(8, 0x80402010);
    XoWindowShapeApplyAlpha(reinterpret_cast<uint8_t*>(translucent.data()), 16, {1, 0, 1, 1}, mask);
    EXPECT_EQ(translucent[1], 0x40201008u);

    // Only the area asked for changes.
    std::vector<uint32_t> part(8, 0xFFC86432);
    XoWindowShapeApplyAlpha(reinterpret_cast<uint8_t*>(part.data()), 16, {1, 0, 1, 1}, mask);
    EXPECT_EQ(part[0], 0xFFC86432u);
    EXPECT_EQ(part[1], 0x80643219u);
    EXPECT_EQ(part[2], 0xFFC86432u);
    EXPECT_EQ(part[4], 0xFFC86432u);
}

} // namespace

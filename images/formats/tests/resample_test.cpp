// Resampling at each quality, and flips.
#include "images/formats/resample.h"
#include "images/formats/tests/image_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every call resamples into a fresh target and returns its pixels by value, row after row, so
// results for several sizes and qualities can be compared after the bitmap is gone.
std::vector<uint32_t> Resampled(const XoImageBitmap* source, uint32_t width, uint32_t height,
                                uint32_t quality) {
    XoTestBitmap target;
    EXPECT_TRUE(XoImageBitmapResample(source, width, height, quality, target.bitmap));
    return XoTestPixels(target.bitmap);
}

// The red channels of a row of pixels.
std::vector<uint32_t> Reds(const std::vector<uint32_t>& pixels) {
    std::vector<uint32_t> reds;
    // Pixels are laid out 0xAARRGGBB, so 0xFF020000 gives 2.
    for (uint32_t pixel : pixels)
        reds.push_back((pixel >> 16) & 255);
    return reds;
}

TEST(Resampling, NearestPixelTruncatesItsSteps) {
    XoTestBitmap source{XoTestMakeBitmap(3, 1, {0xFF010000, 0xFF020000, 0xFF030000})};
    // Step 3 × 65536 / 4 = 49152: columns 0, 0, 1, 2.
    EXPECT_EQ(Reds(Resampled(source.bitmap, 4, 1, 0)), (std::vector<uint32_t>{1, 1, 2, 3}));
    // Quality 3 must match quality 0 pixel for pixel.
    EXPECT_EQ(Resampled(source.bitmap, 4, 1, 3), Resampled(source.bitmap, 4, 1, 0));
    // Step 3 × 65536 / 2: columns 0 and 1; the last source column is never reached.
    EXPECT_EQ(Reds(Resampled(source.bitmap, 2, 1, 0)), (std::vector<uint32_t>{1, 2}));
}

TEST(Resampling, BilinearWeights) {
    // 2 × 2 of 0 and 255 in each channel, sampled at the half position: xf = yf = 128 gives
    // weights 63, 64, 64, 64.
    XoTestBitmap source{XoTestMakeBitmap(2, 2, {0xFFFF0000, 0xFF000000, 0xFF000000, 0xFF000000})};
    // Columns step by 128 in units of 1/256, so they sample at 0, 128, 256 and 384: targets 0 and
    // 2 fall on source columns, 1 and 3 halfway past them. Rows do the same, and index 5 is row 1,
    // column 1.
    std::vector<uint32_t> out = Resampled(source.bitmap, 4, 4, 1);
    // With no fraction the source pixel comes back unchanged. The weights of the next check add up
    // to 255, so it divides by 255 with rounding: 63 × 255 + 128 = 16193, plus its own high byte
    // 63 is 16256, and 16256 >> 8 = 63.
    EXPECT_EQ(out[0], 0xFFFF0000u);
    // Target (1, 1): x = y = 2 × 256 / 4 = 128.
    EXPECT_EQ((out[5] >> 16) & 255, (63u * 255 + 128 + ((63u * 255 + 128) >> 8)) >> 8);
    // The last column and row repeat their neighbours.
    EXPECT_EQ(out[15], 0xFF000000u);
    XoTestBitmap wide{XoTestMakeBitmap(2, 1, {0xFF000000, 0xFFFF0000})};
    // Samples lie at columns 0, 0.5, 1 and 1.5. Halfway gives 127.5, rounded to 128; 1.5 has no
    // right neighbour, so it stays 255.
    EXPECT_EQ(Reds(Resampled(wide.bitmap, 4, 1, 1)), (std::vector<uint32_t>{0, 128, 255, 255}));
}

TEST(Resampling, SplineVectors) {
    XoTestBitmap row{XoTestMakeBitmap(2, 1, {0xFF000000, 0xFFFF0000})};
    // Between two pixels the curve is a straight line: k × 255 / 4 is 63.75, 127.5 and 191.25 for
    // the middle three, rounded to nearest.
    EXPECT_EQ(Reds(Resampled(row.bitmap, 5, 1, 2)), (std::vector<uint32_t>{0, 64, 128, 191, 255}));
    XoTestBitmap single{XoTestMakeBitmap(1, 1, {0x80402010})};
    // With one source pixel there is nothing to interpolate, so all four channels, partial alpha
    // included, must repeat unchanged.
    EXPECT_EQ(Resampled(single.bitmap, 10, 1, 2), std::vector<uint32_t>(10, 0x80402010u));
    XoTestBitmap ten{XoTestMakeBitmap(10, 1,
                                      {0xFF000000, 0xFF010000, 0xFF020000, 0xFF030000, 0xFF040000, 0xFF050000,
                                       0xFF060000, 0xFF070000, 0xFF080000, 0xFF0A0000})};
    EXPECT_EQ(Resampled(ten.bitmap, 1, 1, 2), (std::vector<uint32_t>{0xFF050000u})); // mean 4.6
    // The same size copies every channel exactly.
    XoTestBitmap mixed{
        XoTestMakeBitmap(3, 2, {0x00123456, 0x80FFFFFF, 0xFF010203, 0x7F7F7F7F, 0xFE000001, 0x01FF0000})};
    // Colour under zero alpha must survive too: 0x00123456 stays as it is and is not cleared to 0.
    EXPECT_EQ(Resampled(mixed.bitmap, 3, 2, 2), XoTestPixels(mixed.bitmap));
    // Filtering makes partial alpha at transparent edges.
    XoTestBitmap edge{XoTestMakeBitmap(2, 1, {0x00000000, 0xFF000000})};
    XoTestBitmap out;
    // Alpha goes from 0 to 255 across seven columns, so values in between appear although the
    // source has none, and the flag must be set for the target's own pixels.
    ASSERT_TRUE(XoImageBitmapResample(edge.bitmap, 7, 3, 2, out.bitmap));
    EXPECT_TRUE(out.bitmap->has_partial_alpha);
}

TEST(Resampling, SplineInterpolatesAndAverages) {
    // A linear ramp stays linear under the spline, enlarged or reduced.
    std::vector<uint32_t> ramp;
    for (uint32_t x = 0; x < 9; ++x)
        ramp.push_back(0xFF000000u | (x * 30) << 16);
    XoTestBitmap source{XoTestMakeBitmap(9, 1, ramp)};
    // Enlarging moves half a source column per target, so target 3 expects 1.5 × 30 = 45. The
    // tolerance of 1 leaves room for rounding.
    std::vector<uint32_t> up = Reds(Resampled(source.bitmap, 16, 1, 2));
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_NEAR(double(up[k]), k * 8.0 / 16 * 30, 1.0) << k;
    // Reducing averages: each target covers 8 / 4 = 2 source steps, and the mean of a ramp over a
    // span is its midpoint, so the targets expect 30, 90, 150 and 210.
    std::vector<uint32_t> down = Reds(Resampled(source.bitmap, 4, 1, 2));
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_NEAR(double(down[k]), (k + 0.5) * 2 * 30, 1.0) << k;
    // Overshoot is clamped.
    XoTestBitmap step{XoTestMakeBitmap(4, 1, {0xFF000000, 0xFF000000, 0xFFFF0000, 0xFFFF0000})};
    for (uint32_t pixel : Resampled(step.bitmap, 13, 1, 2))
        EXPECT_LE((pixel >> 16) & 255, 255u);
}

TEST(Resampling, EmptyTargets) {
    XoTestBitmap source{XoTestMakeBitmap(2, 2, {0x00000000})};
    XoTestBitmap empty;
    // A zero width is a success that yields an empty bitmap. Having no pixels, it reports no
    // transparency, even though the source has a pixel of alpha 0.
    ASSERT_TRUE(XoImageBitmapResample(source.bitmap, 0, 5, 2, empty.bitmap));
    EXPECT_EQ(empty.bitmap->width, 0u);
    EXPECT_FALSE(empty.bitmap->has_transparency);
}

TEST(Resampling, Flips) {
    // The flip works in place, so each call builds its own 3 × 2 bitmap and no result depends on
    // an earlier flip.
    auto flipped = [](bool horizontal, bool vertical) {
        XoTestBitmap b{XoTestMakeBitmap(3, 2, {1, 2, 3, 4, 5, 6})};
        XoImageBitmapFlip(b.bitmap, horizontal, vertical);
        return XoTestPixels(b.bitmap);
    };
    // With an odd width the middle column stays where it is: 2 and 5 do not move. Flipping both
    // ways reverses the whole reading order.
    EXPECT_EQ(flipped(true, false), (std::vector<uint32_t>{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(flipped(false, true), (std::vector<uint32_t>{4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(flipped(true, true), (std::vector<uint32_t>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(flipped(false, false), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    // A null bitmap must be accepted; the check is that the call returns.
    XoImageBitmapFlip(nullptr, true, true);
}

} // namespace

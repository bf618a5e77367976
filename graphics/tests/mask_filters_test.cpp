// The mask filters: blur radii, box-blur passes, the elliptical spread, the blur with spread
// against a plain reference, and the stipple filter.
#include "graphics/mask_filters.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A mask over the caller's bytes.
XoGMask MaskOf(Bytes& bytes, int32_t left, int32_t top, int32_t width, int32_t height) {
    return {bytes.data(), {left, top, left + width, top + height}, uint32_t(width), kXoGMaskFormatA8};
}

Bytes ImageOf(const XoGMask& mask) {
    size_t size = XoGMaskComputeImageSize(mask);
    return Bytes(mask.image, mask.image + size);
}

// One box pass written plainly: output k = floor(sum of in[k − 2r .. k] × (2^24 / (2r + 1)) / 2^24).
Bytes ReferencePass(const Bytes& in, int32_t width, int32_t height, int32_t r, int32_t& r_width) {
    int32_t out_width = width + 2 * r;
    uint64_t scale = (uint64_t{1} << 24) / uint64_t(2 * r + 1);
    Bytes out(size_t(out_width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t k = 0; k < out_width; ++k) {
            uint64_t sum = 0;
            for (int32_t i = k - 2 * r; i <= k; ++i)
                if (i >= 0 && i < width) sum += in[size_t(y) * size_t(width) + size_t(i)];
            out[size_t(y) * size_t(out_width) + size_t(k)] = uint8_t((sum * scale) >> 24);
        }
    r_width = out_width;
    return out;
}

Bytes Transpose(const Bytes& in, int32_t width, int32_t height) {
    Bytes out(in.size());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            out[size_t(x) * size_t(height) + size_t(y)] = in[size_t(y) * size_t(width) + size_t(x)];
    return out;
}

// The spread written plainly: 255 where some non-zero source pixel lies strictly inside the
// ellipse of radii gx and gy around the pixel (a zero radius: on the same row or column, strictly
// within the other radius).
Bytes ReferenceSpread(const Bytes& in, int32_t width, int32_t height, int32_t gx, int32_t gy) {
    int32_t w = width + 2 * gx, h = height + 2 * gy;
    Bytes out(size_t(w) * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t sy = 0; sy < height && !out[size_t(y) * size_t(w) + size_t(x)]; ++sy)
                for (int32_t sx = 0; sx < width; ++sx) {
                    if (in[size_t(sy) * size_t(width) + size_t(sx)] == 0) continue;
                    int64_t dx = x - gx - sx, dy = y - gy - sy;
                    bool inside;
                    if (gx == 0)
                        inside = dx == 0 && std::abs(dy) < gy;
                    else if (gy == 0)
                        inside = dy == 0 && std::abs(dx) < gx;
                    else
                        inside = dy * dy * gx * gx + dx * dx * gy * gy < int64_t{gx} * gx * gy * gy;
                    if (inside) {
                        out[size_t(y) * size_t(w) + size_t(x)] = 255;
                        break;
                    }
                }
    return out;
}

Bytes RandomShape(std::mt19937& random, int32_t width, int32_t height) {
    Bytes bytes(size_t(width) * size_t(height));
    std::uniform_int_distribution<int> pick(0, 9);
    for (uint8_t& b : bytes) {
        int p = pick(random);
        b = p < 6 ? 0 : p < 8 ? 255 : uint8_t(p * 20);
    }
    return bytes;
}

} // namespace

TEST(MaskFiltersTest, RadiiOfEachAxis) {
    struct Case {
        float size, spread;
        int32_t spread_radius, blur, p1, p2, p3;
    };
    const Case cases[] = {
        {10, 0, 0, 10, 4, 3, 3},   {10, 0.5f, 5, 5, 2, 2, 1},  {300, 1, 254, 46, 16, 15, 15},
        {2.5f, 0, 0, 3, 1, 1, 1},  {1, 0, 0, 1, 1, 0, 0},      {0, 0.5f, 0, 0, 0, 0, 0},
        {-4, 0.5f, 0, 0, 0, 0, 0}, {NAN, 0.5f, 0, 0, 0, 0, 0}, {7, 2, 7, 0, 0, 0, 0},
        {7, -1, 0, 7, 3, 2, 2},    {7, NAN, 0, 7, 3, 2, 2},
    };
    for (const Case& c : cases) {
        XoGBlurRadii r = XoGBlurComputeRadii(c.size, c.spread);
        EXPECT_EQ(r.spread, c.spread_radius) << c.size << " " << c.spread;
        EXPECT_EQ(r.blur, c.blur) << c.size << " " << c.spread;
        EXPECT_EQ(r.passes[0], c.p1) << c.size;
        EXPECT_EQ(r.passes[1], c.p2) << c.size;
        EXPECT_EQ(r.passes[2], c.p3) << c.size;
    }
}

TEST(MaskFiltersTest, BoxBlurPasses) {
    // Radius 0 copies; the rows stay apart.
    Bytes in = {1, 2, 3, 250, 0, 255};
    Bytes out(6);
    EXPECT_EQ(XoGBoxBlurPass(in.data(), 3, out.data(), 0, 0, 3, 2, false), 3);
    EXPECT_EQ(out, in);

    // Radius 1 over a lone 255: three outputs of 255 × (2^24 / 3) >> 24 = 84, truncated.
    Bytes one = {255};
    Bytes three(3);
    EXPECT_EQ(XoGBoxBlurPass(one.data(), 1, three.data(), 1, 1, 1, 1, false), 3);
    EXPECT_EQ(three, (Bytes{84, 84, 84}));

    // Against the plain sum over random rows of every width around the kernel's, with a source
    // stride wider than the rows, and transposed.
    std::mt19937 random(8114);
    for (int32_t r : {1, 2, 5, 9}) {
        for (int32_t width : {1, 3, 2 * r, 2 * r + 1, 40}) {
            int32_t height = 3;
            Bytes shape = RandomShape(random, width, height);
            Bytes padded(size_t(width + 7) * size_t(height), 0xAA);
            for (int32_t y = 0; y < height; ++y)
                std::copy_n(shape.begin() + y * width, width, padded.begin() + y * (width + 7));
            int32_t expected_width;
            Bytes expected = ReferencePass(shape, width, height, r, expected_width);
            Bytes plain(expected.size()), turned(expected.size());
            EXPECT_EQ(
                XoGBoxBlurPass(padded.data(), uint32_t(width + 7), plain.data(), r, r, width, height, false),
                expected_width);
            EXPECT_EQ(plain, expected) << "radius " << r << " width " << width;
            XoGBoxBlurPass(padded.data(), uint32_t(width + 7), turned.data(), r, r, width, height, true);
            EXPECT_EQ(turned, Transpose(expected, expected_width, height))
                << "radius " << r << " width " << width;
        }
    }

    // Unequal radii pad the shorter side with zero outputs.
    Bytes lopsided(6);
    EXPECT_EQ(XoGBoxBlurPass(one.data(), 1, lopsided.data(), 0, 2, 1, 1, false), 5);
    EXPECT_EQ(Bytes(lopsided.begin(), lopsided.begin() + 5), (Bytes{0, 0, 84, 84, 84}));
}

TEST(MaskFiltersTest, SpreadIsAnEllipticalDilation) {
    // A lone pixel: radius 2 gives the central 3 × 3 of 5 × 5 (offsets of 2 fail the strict test),
    // radius 3 the central 5 × 5 of 7 × 7 (offset (2, 2) passes: 8 < 9).
    struct Case {
        int32_t g;
        int32_t inner;
    };
    for (Case c : {Case{2, 3}, Case{3, 5}}) {
        Bytes pixel = {255};
        int32_t size = 2 * c.g + 1;
        Bytes out(size_t(size * size), 0x55);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(XoGSpreadMask(pixel.data(), 1, out.data(), c.g, c.g, 1, 1, width, height));
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
        int32_t border = (size - c.inner) / 2;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                bool inner = x >= border && x < size - border && y >= border && y < size - border;
                EXPECT_EQ(out[size_t(y * size + x)], inner ? 255 : 0) << c.g << ": " << x << ", " << y;
            }
    }

    // Random shapes with partial coverage, against the plain ellipse test, for round, flat and
    // one-axis ellipses (a zero radius dilates along the other axis only, instead of erasing).
    std::mt19937 random(35);
    struct Radii {
        int32_t gx, gy;
    };
    for (Radii g : {Radii{1, 1}, Radii{4, 2}, Radii{1, 6}, Radii{3, 0}, Radii{0, 2}, Radii{7, 7}}) {
        int32_t width = 13, height = 9;
        Bytes shape = RandomShape(random, width, height);
        for (uint8_t& b : shape)
            if (b != 0 && random() % 3 != 0) b = 0; // sparser, so that the ellipses show
        Bytes expected = ReferenceSpread(shape, width, height, g.gx, g.gy);
        Bytes out(expected.size(), 0x55);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(
            XoGSpreadMask(shape.data(), uint32_t(width), out.data(), g.gx, g.gy, width, height, w, h));
        EXPECT_EQ(w, width + 2 * g.gx);
        EXPECT_EQ(h, height + 2 * g.gy);
        EXPECT_EQ(out, expected) << g.gx << " × " << g.gy;
    }
}

TEST(MaskFiltersTest, BlurMatchesThreeReferencePassesPerAxis) {
    std::mt19937 random(2026);
    struct Case {
        float size_x, size_y, spread;
    };
    for (Case c : {Case{1, 1, 0}, Case{4, 2.5f, 0}, Case{10, 10, 0.5f}, Case{6, 0.4f, 0.5f}, Case{0, 3, 0}}) {
        int32_t width = 11, height = 7;
        Bytes shape = RandomShape(random, width, height);
        XoGMask source = MaskOf(shape, 100, -20, width, height);
        XoGMask blurred;
        ASSERT_TRUE(XoGBlurMaskWithSpread({&source, c.size_x, c.size_y, c.spread, c.spread}, blurred));

        XoGBlurRadii x = XoGBlurComputeRadii(c.size_x, c.spread);
        XoGBlurRadii y = XoGBlurComputeRadii(c.size_y, c.spread);
        int32_t grow_x = x.spread + x.blur, grow_y = y.spread + y.blur;
        EXPECT_EQ(blurred.bounds.left, 100 - grow_x);
        EXPECT_EQ(blurred.bounds.right, 100 + width + grow_x);
        EXPECT_EQ(blurred.bounds.top, -20 - grow_y);
        EXPECT_EQ(blurred.bounds.bottom, -20 + height + grow_y);
        EXPECT_EQ(blurred.rowBytes, uint32_t(width + 2 * grow_x));
        EXPECT_EQ(blurred.format, kXoGMaskFormatA8);

        Bytes work = shape;
        int32_t w = width, h = height;
        if (x.spread != 0 || y.spread != 0) {
            work = ReferenceSpread(shape, width, height, x.spread, y.spread);
            w += 2 * x.spread;
            h += 2 * y.spread;
        }
        for (int32_t r : x.passes)
            work = ReferencePass(work, w, h, r, w);
        work = Transpose(work, w, h);
        for (int32_t r : y.passes)
            work = ReferencePass(work, h, w, r, h);
        work = Transpose(work, h, w);
        EXPECT_EQ(ImageOf(blurred), work) << c.size_x << " × " << c.size_y << " spread " << c.spread;
        XoGMaskFreeImage(blurred);
    }

    // A lone pixel blurred by 1: 84 per pass of three, then 84 × (2^24 / 3) >> 24 = 27 everywhere.
    Bytes pixel = {255};
    XoGMask source = MaskOf(pixel, 0, 0, 1, 1);
    XoGMask blurred;
    ASSERT_TRUE(XoGBlurMaskWithSpread({&source, 1, 1, 0, 0}, blurred));
    EXPECT_EQ(ImageOf(blurred), Bytes(9, 27));
    XoGMaskFreeImage(blurred);
}

TEST(MaskFiltersTest, BlurBoundsAndRefusals) {
    // Without an image only the bounds are made: size 10 grows by 10 with or without spread.
    for (float spread : {0.0f, 0.5f}) {
        XoGMask source = {nullptr, {0, 0, 4, 4}, 4, kXoGMaskFormatA8};
        XoGMask blurred;
        ASSERT_TRUE(XoGBlurMaskWithSpread({&source, 10, 10, spread, spread}, blurred));
        EXPECT_EQ(blurred.image, nullptr);
        EXPECT_EQ(blurred.bounds.left, -10);
        EXPECT_EQ(blurred.bounds.bottom, 14);
        EXPECT_EQ(blurred.rowBytes, 24u);
    }
    Bytes pixel = {255};
    XoGMask marker = {reinterpret_cast<uint8_t*>(&pixel), {7, 7, 7, 7}, 7, 7};
    const XoGMask refused[] = {
        {pixel.data(), {0, 0, 1, 1}, 1, 1},                               // not A8
        {nullptr, {INT32_MAX - 2, 0, INT32_MAX, 1}, 2, kXoGMaskFormatA8}, // grows beyond 32 bits
        {pixel.data(), {0, 0, 1, 1}, 0, kXoGMaskFormatA8},                // rows shorter than the mask
    };
    for (const XoGMask& source : refused) {
        XoGMask blurred = marker;
        EXPECT_FALSE(XoGBlurMaskWithSpread({&source, 3, 3, 0, 0}, blurred));
        EXPECT_EQ(blurred.image, marker.image);
    }
    // An empty source makes an empty destination with size 0, and a non-empty one with a size.
    XoGMask empty = {nullptr, {0, 0, 0, 0}, 0, kXoGMaskFormatA8};
    XoGMask blurred = marker;
    EXPECT_FALSE(XoGBlurMaskWithSpread({&empty, 0, 0, 0, 0}, blurred));
    ASSERT_TRUE(XoGBlurMaskWithSpread({&empty, 1, 1, 0, 0}, blurred));
    EXPECT_EQ(blurred.bounds.right - blurred.bounds.left, 2);
    // A size far beyond any allocation fails instead of overflowing.
    XoGMask source = MaskOf(pixel, 0, 0, 1, 1);
    blurred = marker;
    EXPECT_FALSE(XoGBlurMaskWithSpread({&source, 1e30f, 1e30f, 0, 0}, blurred));
    EXPECT_FALSE(XoGBlurMaskWithSpread({&source, 60000, 60000, 0, 0}, blurred));
    EXPECT_EQ(blurred.image, marker.image);
}

TEST(MaskFiltersTest, StippleKeepsACheckerboard) {
    XoGMaskFilter* filter = nullptr;
    ASSERT_TRUE(SkStippleMaskFilter::Create(filter));
    EXPECT_STREQ(filter->getDescription(), "SkStippleMaskFilter: ()");
    EXPECT_EQ(filter->getFormat(), kXoGMaskFormatA8);

    Bytes square = {255, 255, 255, 255};
    XoGMask source = MaskOf(square, 5, 9, 2, 2);
    XoGMask out;
    XoGMaskMargin margin = {3, 3};
    ASSERT_TRUE(filter->filterMask(out, source, XoGAffineTransformMakeIdentity(), &margin));
    EXPECT_EQ(ImageOf(out), (Bytes{0, 255, 255, 0}));
    EXPECT_EQ(out.bounds.left, 5);
    EXPECT_EQ(out.bounds.top, 9);
    EXPECT_EQ(margin.x, 0);
    EXPECT_EQ(margin.y, 0);
    XoGMaskFreeImage(out);

    // Partial coverage becomes full; the phase follows the mask's own corner; rows of a wider
    // stride are read by it.
    Bytes rows = {1, 0, 128, 99, 40, 40, 0, 99};
    XoGMask wide = {rows.data(), {-3, 0, 0, 2}, 4, kXoGMaskFormatA8};
    ASSERT_TRUE(filter->filterMask(out, wide, XoGAffineTransformMakeIdentity(), nullptr));
    EXPECT_EQ(out.rowBytes, 3u);
    EXPECT_EQ(ImageOf(out), (Bytes{0, 0, 0, 255, 0, 0}));
    XoGMaskFreeImage(out);

    // Bounds only, a format it refuses, and the factory's fresh instance.
    XoGMask bounds_only = {nullptr, {0, 0, 6, 6}, 6, kXoGMaskFormatA8};
    ASSERT_TRUE(filter->filterMask(out, bounds_only, XoGAffineTransformMakeIdentity(), nullptr));
    EXPECT_EQ(out.image, nullptr);
    EXPECT_EQ(out.rowBytes, 6u);
    XoGMask other = {square.data(), {0, 0, 1, 1}, 4, 1};
    EXPECT_FALSE(filter->filterMask(out, other, XoGAffineTransformMakeIdentity(), nullptr));
    XoGMaskFilter* again = nullptr;
    ASSERT_TRUE(filter->getFactory()(again));
    EXPECT_NE(again, filter);
    EXPECT_STREQ(again->getDescription(), "SkStippleMaskFilter: ()");
    again->release();
    filter->release();
}

#ifdef TARVISH_FAULT_INJECTION
TEST(MaskFiltersTest, FailedAllocationsLeaveNoImage) {
    Bytes shape(64, 255);
    XoGMask source = MaskOf(shape, 0, 0, 8, 8);
    bool done = false;
    for (long n = 0; n < 8 && !done; ++n) {
        XoGMask blurred = {nullptr, {0, 0, 0, 0}, 0, 0};
        XoMemoryFailAfter(n);
        done = XoGBlurMaskWithSpread({&source, 4, 4, 0.5f, 0.5f}, blurred);
        XoMemoryFailAfter(-1);
        XoErrorReset();
        EXPECT_EQ(done, blurred.image != nullptr) << n;
        XoGMaskFreeImage(blurred);
    }
    EXPECT_TRUE(done);
}
#endif

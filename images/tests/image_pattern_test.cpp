// Image patterns: a pattern's size through its transform, a rotated representation pattern
// rendered once per frame density, a tiled fill through the drawing context, and the cache's
// sharing by image with its use counts.
#include "images/image_pattern.h"

#include "images/formats/png_codec.h"
#include "images/formats/tests/image_test_support.h"
#include "images/image.h"
#include "images/image_rep.h"
#include "rendering/drawing_context.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both colours are 0xAARRGGBB with full alpha, so premultiplying leaves them as they are and
// raster pixels can be compared with them directly.
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

// Encodes the pixels, given row by row, with the engine's own PNG writer into memory, so the tests
// need no files on disk.
std::vector<uint8_t> PNGOf(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    XoTestBitmap bitmap(XoTestMakeBitmap(width, height, pixels));
    return XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
        return XoImageWritePNG(bitmap.bitmap, nullptr, nullptr, stream, written);
    });
}

// An image already loaded and placed. The constructor checks with EXPECT because gtest's ASSERT
// macros return from the function, which a constructor does not allow.
struct PictureImage {
    XoImage image;
    explicit PictureImage(const std::vector<uint8_t>& png, XoRectangle rect) {
        EXPECT_TRUE(image.setResidentData(png.data(), uint32_t(png.size())));
        image.setRectAndGeometry(rect);
    }
};

TEST(ImagePattern, SizeThroughTheTransform) {
    std::vector<uint32_t> pixels(100, kRed);
    PictureImage picture(PNGOf(10, 10, pixels), XoRectangle{0, 0, 10, 10});
    struct Case {
        const char* name;
        XoGAffineTransform transform;
        uint32_t width, height;
    };
    // The size is that of the box around the transformed picture, in whole pixels. Scaling gives
    // 10 × 1.5 = 15; a 45 degree turn gives the diagonal, 10 × 1.414 = 14.14, rounded up to 15.
    const Case cases[] = {
        {"identity", XoGAffineTransformMakeIdentity(), 10, 10},
        {"scaled by 1.5", XoGAffineTransformMakeScale(1.5f, 1.5f), 15, 15},
        {"turned by 45 degrees", XoGAffineTransformMakeRotation(45), 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XoImagePattern* pattern = XoImagePattern::CreateWithImageRep(picture.image.getRep(), c.transform, 0);
        ASSERT_NE(pattern, nullptr);
        uint32_t width = 0, height = 0;
        pattern->getSize(width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Holds for the identity case too, although each pixel of the picture has alpha 0xFF: the
        // pattern does not claim opacity from its pixels.
        EXPECT_FALSE(pattern->isOpaque());
        XoPatternRelease(pattern);
    }
}

TEST(ImagePattern, ARotatedPatternIsRenderedOncePerDensity) {
    std::vector<uint32_t> pixels(16, kBlue);
    PictureImage picture(PNGOf(4, 4, pixels), XoRectangle{0, 0, 4, 4});
    XoImagePattern* pattern =
        XoImagePattern::CreateWithImageRep(picture.image.getRep(), XoGAffineTransformMakeRotation(45), 0);
    ASSERT_NE(pattern, nullptr);
    XoGImage* first = nullptr;
    XoGImage* second = nullptr;
    XoGAffineTransform transform;
    // Both locks pass the same identity transform, so they ask for the same density and the second
    // can reuse what the first rendered.
    ASSERT_TRUE(pattern->lockForTransform(XoGAffineTransformMakeIdentity(), first, transform));
    EXPECT_TRUE(pattern->hasCachedImage());
    // The turned picture holds the square's diagonal: about 5.66 pixels each way.
    EXPECT_EQ(XoGImageGetWidth(first), 6u);
    // The rendered picture has to stay with the pattern after this unlock, since the next lock is
    // expected to return the same pointer.
    pattern->unlock(first);
    ASSERT_TRUE(pattern->lockForTransform(XoGAffineTransformMakeIdentity(), second, transform));
    EXPECT_EQ(first, second); // the same rendered picture again
    pattern->unlock(second);
    XoPatternRelease(pattern);

    // An axis-aligned pattern lends the frame itself, with no rendering.
    XoImagePattern* plain =
        XoImagePattern::CreateWithImageRep(picture.image.getRep(), XoGAffineTransformMakeScale(2, 2), 0);
    ASSERT_TRUE(plain->lockForTransform(XoGAffineTransformMakeIdentity(), first, transform));
    EXPECT_FALSE(plain->hasCachedImage());
    // The frame keeps its own 4 pixels and the doubling is left to the returned transform: a is 2,
    // so a tile covers 4 × 2 = 8 units.
    EXPECT_EQ(XoGImageGetWidth(first), 4u);
    EXPECT_EQ(transform.a, 2.0f);
    plain->unlock(first);
    XoPatternRelease(plain);
}

TEST(ImagePattern, TiledFillRepeatsThePicture) {
    // A 2 × 1 picture, red then blue, tiled over a 5 × 2 area from the origin 1, 0.
    PictureImage picture(PNGOf(2, 1, {kRed, kBlue}), XoRectangle{0, 0, 2, 1});
    XoPattern* pattern = picture.image.createPattern();
    ASSERT_NE(pattern, nullptr);
    std::vector<uint32_t> pixels(10, 0);
    XoRasterContext context(5, 2, 5 * 4, pixels.data(), true);
    ASSERT_TRUE(context.isValid());
    // The origin shifts the tiling: column x shows picture column (x - 1) modulo 2, so column 0 is
    // blue and column 1 red.
    context.setFillStyle(kXoFillStyleTiled, pattern, 1, 0);
    context.fillRect(XoRectangle{0, 0, 5, 2}, false);
    // Takes the pattern out of the context before it is released below, so the fill style no
    // longer refers to it.
    context.setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
    // The picture is one pixel high, so both rows of five are alike. The raster began as zeros, so
    // a pixel the fill missed would show up as 0.
    EXPECT_EQ(pixels,
              (std::vector<uint32_t>{kBlue, kRed, kBlue, kRed, kBlue, kBlue, kRed, kBlue, kRed, kBlue}));
    XoPatternRelease(pattern);
}

TEST(ImagePattern, AnImageWithoutAPictureGivesAClearPatternOfItsSize) {
    XoImage image;
    image.setRectAndGeometry(XoRectangle{0, 0, 3, 2});
    // createPattern returns the base type; the cast gives access to getSize.
    XoImagePattern* pattern = static_cast<XoImagePattern*>(image.createPattern());
    ASSERT_NE(pattern, nullptr);
    uint32_t width = 0, height = 0;
    pattern->getSize(width, height);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    XoPatternRelease(pattern);
}

TEST(ImagePattern, ReleasingAPatternTheCacheDoesNotHoldLeavesTheSlot) {
    XoImage image;
    image.setRectAndGeometry(XoRectangle{0, 0, 3, 2});
    XoPattern* stray = image.createPattern();
    XoPattern* slot = stray;
    // This pattern came straight from createPattern, not from the cache. The slot must keep its
    // pointer, and the test still has its own reference to release afterwards.
    XoPatternCache::release(slot);
    EXPECT_EQ(slot, stray);
    XoPatternRelease(stray);
    XoPattern* empty = nullptr;
    // An empty slot is accepted and stays empty.
    XoPatternCache::release(empty);
    EXPECT_EQ(empty, nullptr);
    // Built-in patterns and no pattern have no picture here.
    EXPECT_EQ(XoObjectAcquirePattern(&image, 0), nullptr);
    EXPECT_EQ(XoObjectAcquirePattern(&image, 140), nullptr);
}

} // namespace

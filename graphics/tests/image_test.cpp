// Rasters and images: premultiplication, the three raster modes, the raster view and its
// formats, single pixels and partial transparency, shared pixel storage, and clean failure.
#include "foundation/tests/string_test_support.h"
#include "foundation/values/memory.h"
#include "graphics/image.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// An image released at the end of the scope.
struct ImageHolder {
    XoGImage* image = nullptr;
    // A failed ASSERT leaves the test at once, so the release sits in the destructor. A holder
    // that was never filled passes null, which release ignores.
    ~ImageHolder() { XoGImageRelease(image); }
};

uint32_t Premultiplied(uint32_t pixel) {
    uint32_t out = 0;
    XoGPremultiplyPixels(&pixel, &out, 1);
    return out;
}

TEST(Images, PremultiplicationRoundsEachChannel) {
    // Half alpha on full red gives 255 × 128 / 255 = 128, or 0x80. In the next case alpha is 127
    // and 0x80 becomes 63.75, rounded to 64 (0x40); truncation would give 0x3F. Zero alpha clears
    // the colour and full alpha leaves it unchanged.
    EXPECT_EQ(Premultiplied(0x80FF0000), 0x80800000u);
    EXPECT_EQ(Premultiplied(0x7F804020), 0x7F402010u);
    EXPECT_EQ(Premultiplied(0x00FFFFFF), 0x00000000u);
    EXPECT_EQ(Premultiplied(0xFF123456), 0xFF123456u);
    // Against the exact formula for every alpha and a spread of channel values.
    for (uint32_t alpha = 0; alpha < 256; ++alpha)
        for (uint32_t channel = 0; channel < 256; channel += 17) {
            // This is channel × alpha / 255 rounded to nearest in integers: for 17 and 128, (4352
            // + 255) / 510 = 9, where the exact value is 8.53. A tie cannot occur, since 2 ×
            // channel × alpha is even and an odd multiple of 255 is odd. Steps of 17 reach both 0
            // and 255.
            uint32_t expected = (channel * alpha * 2 + 255) / 510;
            uint32_t pixel = Premultiplied(alpha << 24 | channel << 16 | channel << 8 | channel);
            ASSERT_EQ(pixel >> 24, alpha);
            ASSERT_EQ((pixel >> 16) & 0xFF, expected) << alpha << " " << channel;
            ASSERT_EQ((pixel >> 8) & 0xFF, expected);
            ASSERT_EQ(pixel & 0xFF, expected);
        }
}

TEST(Images, RasterModesCopyBorrowOrTakeThePixels) {
    // Rows are stored one after another, two pixels each, so index 4 is pixel (0, 2) and index 5
    // is (1, 2). Indices 0 and 4 have partial alpha and are the ones that change when
    // premultiplied.
    uint32_t pixels[2 * 3] = {0x80FF0000, 0xFF00FF00, 0, 0, 0x7F804020, 0xFFFFFFFF};
    const XoGRaster unpremultiplied = {kXoGRasterFormatUnpremultiplied, 2, 3, 8, pixels};

    // Borrowing an unpremultiplied raster copies it: the caller's pixels stay as they were.
    ImageHolder borrowed;
    ASSERT_TRUE(XoGImageCreateWithRasterNoCopy(unpremultiplied, borrowed.image));
    EXPECT_EQ(pixels[0], 0x80FF0000u);
    uint32_t pixel = 0;
    ASSERT_TRUE(XoGImageGetPixel(borrowed.image, 0, 0, pixel));
    EXPECT_EQ(pixel, 0x80800000u);
    XoGRaster view;
    ASSERT_TRUE(XoGImageGetRaster(borrowed.image, view));
    EXPECT_NE(view.pixels, static_cast<void*>(pixels));
    EXPECT_EQ(view.format, kXoGRasterFormatPremultiplied);

    // A premultiplied raster borrowed is the caller's memory itself.
    ImageHolder shared;
    // The same words are now declared premultiplied, so there is nothing to convert and the
    // address can stay the same. The array must outlive the image, which holds here because it is
    // declared first.
    ASSERT_TRUE(
        XoGImageCreateWithRasterNoCopy({kXoGRasterFormatPremultiplied, 2, 3, 8, pixels}, shared.image));
    ASSERT_TRUE(XoGImageGetRaster(shared.image, view));
    EXPECT_EQ(view.pixels, static_cast<void*>(pixels));

    // Taking premultiplies in place, in the caller's (now the image's) buffer.
    uint32_t* heap = static_cast<uint32_t*>(std::malloc(sizeof pixels));
    std::memcpy(heap, pixels, sizeof pixels);
    ImageHolder taken;
    ASSERT_TRUE(
        XoGImageCreateWithRasterAndRelease({kXoGRasterFormatUnpremultiplied, 2, 3, 8, heap}, taken.image));
    ASSERT_TRUE(XoGImageGetRaster(taken.image, view));
    EXPECT_EQ(view.pixels, static_cast<void*>(heap));
    // Index 4 held 0x7F804020. The unchanged address together with the changed value shows that
    // the conversion happened in place.
    EXPECT_EQ(heap[4], 0x7F402010u);

    // Copying reads row by row with the raster's stride and packs the rows.
    uint8_t padded[3 * 12] = {};
    for (int y = 0; y < 3; ++y)
        std::memcpy(padded + y * 12, pixels + y * 2, 8);
    ImageHolder copied;
    ASSERT_TRUE(XoGImageCreateWithRaster({kXoGRasterFormatPremultiplied, 2, 3, 12, padded}, copied.image));
    ASSERT_TRUE(XoGImageGetRaster(copied.image, view));
    EXPECT_EQ(view.stride, 8u);
    // Pixel (1, 2) lies at byte 2 × 12 + 4 = 28. Reading with a packed stride of 8 would land on
    // byte 20, which is padding, and give 0.
    ASSERT_TRUE(XoGImageGetPixel(copied.image, 1, 2, pixel));
    EXPECT_EQ(pixel, 0xFFFFFFFFu);
}

TEST(Images, FormatsKindsAndQueries) {
    // Two rows with a stride of 16 need exactly these 32 bytes.
    uint8_t bytes[4 * 4 * 2] = {};
    // The last field is the format the raster view reports, which can differ from the one passed
    // in: 7 and 0xFFFFFFFF both read back as 3.
    struct Case {
        uint32_t format;
        bool opaque;
        uint32_t view;
    } cases[] = {{0, true, 0}, {1, false, 1}, {7, false, 3}, {0xFFFFFFFF, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ImageHolder image;
        ASSERT_TRUE(XoGImageCreateWithRaster({c.format, 2, 2, 16, bytes}, image.image));
        EXPECT_EQ(XoGImageIsOpaque(image.image), c.opaque);
        XoGRaster view;
        ASSERT_TRUE(XoGImageGetRaster(image.image, view));
        EXPECT_EQ(view.format, c.view);
        XoGSize size = XoGImageGetSize(image.image);
        EXPECT_EQ(size.width, 2);
        EXPECT_EQ(size.height, 2);
        uint32_t pixel = 0;
        // Valid coordinates are 0 and 1 on each axis. The converted -1 is the largest unsigned
        // value, so an upper bound check has to catch it; (1, 1) is the last pixel that answers.
        EXPECT_FALSE(XoGImageGetPixel(image.image, 2, 0, pixel));
        EXPECT_FALSE(XoGImageGetPixel(image.image, 0, 2, pixel));
        EXPECT_FALSE(XoGImageGetPixel(image.image, uint32_t(-1), 0, pixel));
        EXPECT_TRUE(XoGImageGetPixel(image.image, 1, 1, pixel));
    }
    // Null images answer nothing; retain and release of null do nothing.
    EXPECT_FALSE(XoGImageIsValid(nullptr));
    EXPECT_FALSE(XoGImageIsOpaque(nullptr));
    EXPECT_FALSE(XoGImageHasPartialTransparency(nullptr));
    EXPECT_EQ(XoGImageGetSize(nullptr).width, 0);
    EXPECT_EQ(XoGImageRetain(nullptr), nullptr);
    XoGImageRelease(nullptr);
}

TEST(Images, PartialTransparency) {
    // For format 1, only alphas from 1 to 254 count as partial. Format 0 ignores alpha, so 128 is
    // not partial there. Format 3 reports partial even though the top byte of each word is 0 or
    // 255.
    struct Case {
        uint32_t format;
        uint32_t alpha;
        bool partial;
    } cases[] = {{1, 0, false}, {1, 255, false}, {1, 1, true}, {1, 254, true}, {0, 128, false}, {3, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        std::vector<uint32_t> pixels(16, 0xFF000000);
        // One fully transparent pixel is present in every case, so a zero alpha beside opaque
        // pixels must not count as partial for format 1.
        pixels[3] = 0;
        pixels[13] = c.alpha << 24;
        ImageHolder image;
        ASSERT_TRUE(XoGImageCreateWithRasterNoCopy({c.format, 4, 4, 16, pixels.data()}, image.image));
        EXPECT_EQ(XoGImageHasPartialTransparency(image.image), c.partial);
    }
}

TEST(Images, BitmapsShareTheirStorage) {
    XoGBitmap bitmap;
    ASSERT_TRUE(bitmap.allocate(3, 2, XoGPixelKind::kAlpha8, XoGAlphaKind::kPremultiplied));
    EXPECT_EQ(bitmap.stride(), 4u) << "alpha rows are word-aligned";
    // Freshly allocated storage must read as zero before anything is drawn.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.row(y)[x], 0);
    ImageHolder image;
    ASSERT_TRUE(XoGImageCreateWithBitmap(bitmap, image.image));
    EXPECT_TRUE(XoGImageGetBitmap(image.image).sharesPixelsWith(bitmap));
    bitmap.row(1)[2] = 77;
    uint32_t pixel = 0;
    ASSERT_TRUE(XoGImageGetPixel(image.image, 2, 1, pixel));
    EXPECT_EQ(pixel, 77u) << "a snapshot shows what is drawn later";
    // Resetting drops only the bitmap's hold on the storage; the image still has its own.
    bitmap.reset();
    ASSERT_TRUE(XoGImageGetPixel(image.image, 2, 1, pixel)) << "the image keeps the pixels";
    // This pair must balance, because the holder still owns one reference and releases it at the
    // end of the scope.
    XoGImage* second = XoGImageRetain(image.image);
    XoGImageRelease(second);
    EXPECT_TRUE(XoGImageIsValid(image.image));
}

TEST(Images, BadRastersAreRefused) {
    uint32_t pixels[4] = {};
    XoGImage* image = nullptr;
    // Each entry breaks one rule and keeps the others: 160000 is the right stride for 40000
    // pixels, and a stride of 6 is long enough for one 4-byte pixel.
    const XoGRaster refused[] = {
        {1, 2, 2, 4, pixels},          // a stride shorter than a row
        {1, 2, 2, 8, nullptr},         // no pixels
        {1, 40000, 1, 160000, pixels}, // beyond the dimension limit
        {1, 1, 1, 6, pixels},          // 32-bit rows not word-aligned
    };
    for (const XoGRaster& raster : refused) {
        // Take mode is left out because a refusal frees the buffer, and this one is on the stack.
        for (XoGRasterMode mode : {XoGRasterMode::kBorrow, XoGRasterMode::kCopy}) {
            EXPECT_FALSE(XoGImageCreateWithRasterMode(raster, mode, image));
            EXPECT_EQ(image, nullptr);
        }
    }
    // A refused buffer given to take over is freed all the same (the leak checker sees it).
    void* heap = std::malloc(16);
    EXPECT_FALSE(XoGImageCreateWithRasterAndRelease({1, 2, 2, 4, heap}, image));
    EXPECT_EQ(image, nullptr);
}

#ifdef TARVISH_FAULT_INJECTION
TEST(Images, CreationFailsCleanlyWithoutMemory) {
    uint32_t pixels[16] = {0x80FF0000};
    for (XoGRasterMode mode : {XoGRasterMode::kBorrow, XoGRasterMode::kTake, XoGRasterMode::kCopy}) {
        // Allocation n is made to fail, with n rising from 0 until creation succeeds, so each
        // allocation on the way gets its turn to fail.
        for (long n = 0;; ++n) {
            XoGRaster raster = {kXoGRasterFormatUnpremultiplied, 4, 4, 16, pixels};
            if (mode == XoGRasterMode::kTake) {
                // Every round needs a new block, since the call consumes it even when it fails. It
                // is allocated before the failure is armed.
                raster.pixels = std::malloc(sizeof pixels);
                std::memcpy(raster.pixels, pixels, sizeof pixels);
            }
            XoGImage* image = nullptr;
            XoMemoryFailAfter(n);
            bool made = XoGImageCreateWithRasterMode(raster, mode, image);
            // Disarmed before the checks, so that their own allocations are not affected.
            XoMemoryFailAfter(-1);
            if (made) {
                uint32_t pixel = 0;
                EXPECT_TRUE(XoGImageGetPixel(image, 0, 0, pixel));
                EXPECT_EQ(pixel, 0x80800000u);
                XoGImageRelease(image);
                break;
            }
            EXPECT_EQ(image, nullptr);
            EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
        }
    }
}
#endif

} // namespace

// Image bitmaps: transparency scans, premultiplication, copies and blits, masks, raster views,
// indexed conversions and the recognition of image data.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/image_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Owns the bitmap and destroys it at the end of the scope. Do not copy a holder: both copies would
// destroy the same bitmap. Creating functions fill `bitmap` by reference, and a call that takes
// the bitmap over sets it to null.
struct BitmapHolder {
    XoImageBitmap* bitmap = nullptr;
    ~BitmapHolder() { XoImageBitmapDestroy(bitmap); }
};

// The same ownership rule for indexed bitmaps, which have their own destroy function.
struct IndexedHolder {
    XoIndexedImageBitmap* bitmap = nullptr;
    ~IndexedHolder() { XoIndexedImageBitmapDestroy(bitmap); }
};

// A bitmap of the given pixels, rows top first, scanned.
XoImageBitmap* Make(uint32_t width, uint32_t height, std::initializer_list<uint32_t> pixels) {
    XoImageBitmap* bitmap;
    EXPECT_TRUE(XoImageBitmapCreate(width, height, bitmap));
    std::vector<uint32_t> words(pixels);
    // Pads a short list with opaque black and cuts a long one, so the copy below moves exactly
    // width × height words. Make(2, 2, {}) gives four opaque black pixels.
    words.resize(size_t{width} * height, 0xFF000000u);
    std::memcpy(bitmap->pixels, words.data(), words.size() * 4);
    // The scan sets the transparency flags that later calls go by. Without it, a bitmap with clear
    // pixels could be treated as opaque.
    XoImageBitmapCheckTransparency(bitmap);
    return bitmap;
}

TEST(ImageBitmaps, TransparencyScanSetsBothFlagsExactly) {
    struct Case {
        std::initializer_list<uint32_t> pixels;
        // `transparent` means some alpha is below 255; `partial` means some alpha lies strictly
        // between 0 and 255. A bitmap with only clear and opaque pixels is therefore transparent
        // but not partial.
        bool transparent, partial;
    };
    for (const Case& c :
         {Case{{0xFF000000, 0xFF123456}, false, false}, Case{{0xFF000000, 0x00123456}, true, false},
          Case{{0x00000000, 0x80FFFFFF}, true, true}}) {
        BitmapHolder b{Make(2, 1, c.pixels)};
        // Starts as true so that the first two cases show the call really writes false.
        bool partial = true;
        EXPECT_EQ(XoImageBitmapGetTransparency(b.bitmap, partial), c.transparent);
        EXPECT_EQ(partial, c.partial);
        // The second argument asks for premultiplied pixels. It makes a difference only for
        // bitmaps with transparency; an opaque one gets the opaque format either way.
        XoGRaster raster = XoImageBitmapToRaster(b.bitmap, true);
        EXPECT_EQ(raster.format, c.transparent ? kXoGRasterFormatPremultiplied : kXoGRasterFormatOpaque);
        EXPECT_EQ(XoImageBitmapToRaster(b.bitmap, false).format,
                  c.transparent ? kXoGRasterFormatUnpremultiplied : kXoGRasterFormatOpaque);
    }
    bool partial;
    // A null bitmap is accepted: it counts as having no transparency, and its pixels read as 0.
    EXPECT_FALSE(XoImageBitmapGetTransparency(nullptr, partial));
    EXPECT_EQ(XoImageBitmapGetPixel(nullptr, 0, 0), 0u);
}

TEST(ImageBitmaps, PremultiplyRoundsAndUnpremultiplyTruncates) {
    BitmapHolder b{Make(4, 1, {0x80FF0000, 0x00FFFFFF, 0xFF804020, 0x7F804020})};
    XoImageBitmapPremultiply(b.bitmap);
    EXPECT_EQ(b.bitmap->pixels[0], 0x80800000u);
    EXPECT_EQ(b.bitmap->pixels[1], 0u);
    EXPECT_EQ(b.bitmap->pixels[2], 0xFF804020u);
    // Alpha 0x7F is 127: 128 × 127 / 255 = 63.75 rounds up to 64 (0x40). Truncating would give
    // 0x7F3F1F0F instead.
    EXPECT_EQ(b.bitmap->pixels[3], 0x7F402010u);
    XoImageBitmapUnpremultiply(b.bitmap);
    EXPECT_EQ(b.bitmap->pixels[0], 0x80FF0000u);
    // 64 × 255 / 127 = 128.5 is cut to 128 (0x80). Rounding here would give 0x81 and break the
    // round trip.
    EXPECT_EQ(b.bitmap->pixels[3], 0x7F804020u);
    // Channels above their alpha: saturated, or clamped to the alpha.
    b.bitmap->pixels[0] = 0x40FF2010;
    XoImageBitmapUnpremultiplySaturating(b.bitmap);
    // With alpha 64, red would be 255 × 255 / 64 = 1016 and is held at 255; green is 32 × 255 / 64
    // = 127.5, cut to 0x7F; blue is 63.75, cut to 0x3F.
    EXPECT_EQ(b.bitmap->pixels[0], 0x40FF7F3Fu);
    b.bitmap->pixels[0] = 0x40FF2010;
    XoImageBitmapClampToAlpha(b.bitmap);
    // Only red exceeds the alpha of 0x40 and is lowered to it; green and blue stay as they are.
    EXPECT_EQ(b.bitmap->pixels[0], 0x40402010u);
    // Nothing is done for an opaque bitmap.
    BitmapHolder opaque{Make(1, 1, {0xFF102030})};
    // Written after the scan, so the flags still say opaque. The untouched pixel shows that
    // premultiplication goes by the flag and does not look at the alphas again.
    opaque.bitmap->pixels[0] = 0x80FF0000;
    XoImageBitmapPremultiply(opaque.bitmap);
    EXPECT_EQ(opaque.bitmap->pixels[0], 0x80FF0000u);
}

TEST(ImageBitmaps, CopiesBlitsAndClears) {
    // Colours 1 to 6 in reading order, except that the pixel at (1, 1) is clear, which makes
    // copies easy to trace.
    BitmapHolder source{
        Make(3, 2, {1 | 0xFF000000, 2 | 0xFF000000, 3 | 0xFF000000, 4 | 0xFF000000, 0, 6 | 0xFF000000})};
    BitmapHolder whole;
    ASSERT_TRUE(XoImageBitmapCopyRect(source.bitmap, {0, 0, 3, 2}, whole.bitmap));
    // Six pixels of 4 bytes.
    EXPECT_EQ(std::memcmp(whole.bitmap->pixels, source.bitmap->pixels, 24), 0);
    EXPECT_TRUE(whole.bitmap->has_transparency);
    EXPECT_FALSE(whole.bitmap->has_partial_alpha);
    BitmapHolder part;
    ASSERT_TRUE(XoImageBitmapCopyRect(source.bitmap, {1, 0, 2, 1}, part.bitmap));
    EXPECT_EQ(part.bitmap->pixels[0], 0xFF000002u);
    EXPECT_EQ(part.bitmap->pixels[1], 0xFF000003u);
    // The flags describe the copied area and not the source: the clear pixel at (1, 1) lies
    // outside this rectangle.
    EXPECT_FALSE(part.bitmap->has_transparency);

    BitmapHolder target{Make(2, 2, {})};
    // A destination origin at the right edge copies nothing; a negative source origin counts as 0.
    XoImageBitmapCopyPixels(source.bitmap, target.bitmap, 0, 0, 2, 0, 2, 2);
    EXPECT_EQ(target.bitmap->pixels[0], 0xFF000000u);
    // Source origin first, then destination origin, then size. The source x of -5 is moved to 0
    // without narrowing the one-pixel width, so column 0 (colours 1 and 4) arrives.
    XoImageBitmapCopyPixels(source.bitmap, target.bitmap, -5, 0, 0, 0, 1, 2);
    EXPECT_EQ(target.bitmap->pixels[0], 0xFF000001u);
    EXPECT_EQ(target.bitmap->pixels[2], 0xFF000004u);
    // A blit clips both rectangles.
    XoImageBitmapBlit(target.bitmap, source.bitmap, 1, 1, 1, 1, 5, 5);
    // The 5 × 5 request shrinks to the single pixel at (1, 1) in both bitmaps. The clear source
    // pixel replaces the opaque black one instead of being blended over it, and the target's flag
    // is updated.
    EXPECT_EQ(target.bitmap->pixels[3], 0u);
    EXPECT_TRUE(target.bitmap->has_transparency);
    XoImageBitmapClearRect(target.bitmap, {0, 0, 1, 1});
    EXPECT_EQ(target.bitmap->pixels[0], 0u);
    EXPECT_EQ(target.bitmap->pixels[2], 0xFF000004u);
}

TEST(ImageBitmaps, MasksAndPremultipliedCopies) {
    BitmapHolder b{Make(9, 1, {0xFF000001, 0x00000002, 0x10000003, 0xFF000004})};
    // Filled with a pattern so that bits the call fails to write would show up.
    uint8_t mask[2] = {0xAA, 0xAA};
    // Two bytes a row hold nine pixels, the leftmost in the top bit. The pixel with alpha 0x10
    // gets a set bit, and the seven unused bits of the second byte are cleared.
    XoImageBitmapCreateMask(b.bitmap, mask, 2, 0);
    EXPECT_EQ(mask[0], 0xBF); // the first pixel, not the second, then 7 opaque
    EXPECT_EQ(mask[1], 0x80);
    // Only the second pixel's bit is set. Applying the mask replaces the alpha: a clear pixel
    // becomes opaque and an opaque one clear, while the colour bits stay, as 0x00000001 shows.
    uint8_t apply[2] = {0x40, 0x00};
    XoImageBitmapApplyMask(b.bitmap, apply, 2);
    EXPECT_EQ(b.bitmap->pixels[0], 0x00000001u);
    EXPECT_EQ(b.bitmap->pixels[1], 0xFF000002u);
    EXPECT_TRUE(b.bitmap->has_transparency);
    // The pixel with alpha 0x10 was masked out, so no partial alpha is left and the flag has to
    // drop.
    EXPECT_FALSE(b.bitmap->has_partial_alpha);

    BitmapHolder p{Make(2, 2, {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF})};
    uint32_t block[9];
    std::fill(std::begin(block), std::end(block), 0x12345678u);
    // A 3 × 3 block read from (-1, -1), with rows of 12 bytes. Bitmap pixel (0, 0) lands at block
    // index 4 and (1, 1) at index 8; cells outside the bitmap are left unwritten, so index 0 keeps
    // its fill value.
    XoImageBitmapCopyPremultiplied(p.bitmap, -1, -1, 3, 3, 12, block);
    EXPECT_EQ(block[0], 0x12345678u);
    EXPECT_EQ(block[4], 0x80800000u);
    EXPECT_EQ(block[5], 0xFF00FF00u);
    EXPECT_EQ(block[8], 0u);
}

TEST(ImageBitmaps, ExactIndexedConversionKeepsEveryColourOrFails) {
    // Fully transparent pixels take one transparent entry.
    BitmapHolder b{Make(3, 1, {0xFFFF0000, 0x00000000, 0xFFFF0000})};
    IndexedHolder indexed;
    ASSERT_TRUE(XoImageBitmapToIndexedExact(b.bitmap, indexed.bitmap));
    EXPECT_EQ(indexed.bitmap->palette_count, 2u);
    // Entries are added in order of first use: red is 0, the clear pixel is 1, and the second red
    // reuses 0.
    EXPECT_EQ(indexed.bitmap->transparent_index, 1u);
    // Palette channels are 16 bits wide, so 0xFF is widened to 0xFFFF.
    EXPECT_EQ(indexed.bitmap->palette[0].red, 0xFFFF);
    EXPECT_EQ(indexed.bitmap->palette[1].green, 0xFFFF);
    EXPECT_EQ(indexed.bitmap->indices[2], 0);
    BitmapHolder back;
    ASSERT_TRUE(XoIndexedImageBitmapToImageBitmap(indexed.bitmap, back.bitmap));
    // Clear pixels come back as zero words, although the transparent palette entry holds a
    // non-zero green.
    EXPECT_EQ(std::memcmp(back.bitmap->pixels, b.bitmap->pixels, 12), 0);
    EXPECT_TRUE(back.bitmap->has_transparency);

    // 256 opaque colours fit; one more colour, or a transparent pixel beside them, does not.
    for (uint32_t extra : {0u, 1u, 2u}) {
        XoImageBitmap* bitmap;
        ASSERT_TRUE(XoImageBitmapCreate(257, 1, bitmap));
        BitmapHolder holder{bitmap};
        // The first 256 pixels have different blues and the last repeats black, so without an
        // extra there are exactly 256 colours in 257 pixels.
        for (uint32_t x = 0; x < 257; ++x)
            bitmap->pixels[x] = 0xFF000000u | (x < 256 ? x : 0);
        if (extra == 1) bitmap->pixels[256] = 0x00000000;
        if (extra == 2) bitmap->pixels[256] = 0xFFFFFFFF;
        IndexedHolder out;
        EXPECT_EQ(XoImageBitmapToIndexedExact(bitmap, out.bitmap), extra == 0) << extra;
    }
    // A palette entry is either opaque or fully transparent, so a half-transparent pixel cannot be
    // kept exactly, even alone.
    BitmapHolder partial{Make(1, 1, {0x80000000})};
    IndexedHolder none;
    EXPECT_FALSE(XoImageBitmapToIndexedExact(partial.bitmap, none.bitmap));
}

TEST(ImageBitmaps, OutOfRangeIndicesGiveOpaqueBlack) {
    IndexedHolder indexed;
    ASSERT_TRUE(XoIndexedImageBitmapCreate(2, 1, indexed.bitmap));
    indexed.bitmap->palette[0] = {0xFFFF, 0, 0};
    // An index is checked against this count and not against the room in the palette, so 200 is
    // out of range with one entry. Index 0 was not set here and still reads as red, so a new
    // bitmap starts with zeroed indices.
    indexed.bitmap->palette_count = 1;
    indexed.bitmap->indices[1] = 200;
    BitmapHolder out;
    ASSERT_TRUE(XoIndexedImageBitmapToImageBitmap(indexed.bitmap, out.bitmap));
    EXPECT_EQ(out.bitmap->pixels[0], 0xFFFF0000u);
    EXPECT_EQ(out.bitmap->pixels[1], 0xFF000000u);
    EXPECT_FALSE(out.bitmap->has_transparency);
}

TEST(ImageBitmaps, PixelWordOrders) {
    struct Case {
        uint32_t format;
        uint8_t red, green, blue, alpha;
    };
    for (const Case& c :
         {Case{0, 0x33, 0x22, 0x11, 0x44}, Case{1, 0x11, 0x22, 0x33, 0x44}, Case{2, 0x44, 0x33, 0x22, 0x11},
          Case{3, 0x22, 0x33, 0x44, 0x11}, Case{4, 0, 0, 0, 0}}) {
        uint8_t r, g, b, a;
        // Each byte of the word differs, so a swapped channel shows at once. In format 0, alpha is
        // the top byte, then red, green and blue; format 2 has red on top and alpha at the bottom.
        // The unknown format 4 gives four zeros.
        XoImagePixelDecode(c.format, 0x44332211u, r, g, b, a);
        EXPECT_EQ(r, c.red) << c.format;
        EXPECT_EQ(g, c.green) << c.format;
        EXPECT_EQ(b, c.blue) << c.format;
        EXPECT_EQ(a, c.alpha) << c.format;
    }
}

TEST(ImageBitmaps, ImageDataIsRecognisedByItsFirstBytes) {
    struct Case {
        const char* bytes;
        // The length is given separately because some of the samples contain zero bytes, where a
        // string length would stop early.
        size_t length;
        bool jpeg, png, gif, bmp;
    };
    const Case cases[] = {
        {"\xFF\xD8\xFF\xE0\0\0\0\0\0", 9, true, false, false, false},
        {"\xFF\xD8\xFF\xE0\0\0\0\0", 8, false, false, false, false},
        {"\xFF\xD8\xFF\xE1\0\0\0\0\0", 9, false, false, false, false},
        {"\x89PNG\r\n\x1a\n", 8, false, true, false, false},
        {"GIF89a", 6, false, false, true, false},
        {"GIF87a", 6, false, false, true, false},
        {"GIF88a", 6, false, false, false, false},
        {"GIF89", 5, false, false, false, false},
        {"BM", 2, false, false, false, true},
        {"B", 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c.bytes);
        SCOPED_TRACE(c.bytes);
        // JPEG needs nine bytes and 0xE0 as the fourth, so the same start with eight bytes or with
        // 0xE1 is refused. The other formats need only their full signature.
        EXPECT_EQ(XoImageBytesAreJPEG(bytes, c.length), c.jpeg);
        EXPECT_EQ(XoImageBytesArePNG(bytes, c.length), c.png);
        EXPECT_EQ(XoImageBytesAreGIF(bytes, c.length), c.gif);
        EXPECT_EQ(XoImageBytesAreBMP(bytes, c.length), c.bmp);
    }
}

TEST(ImageBitmaps, GraphicsImagesCopyOrTakeThePixels) {
    XoImageBitmap* b = Make(2, 1, {0x80FF0000, 0xFF00FF00});
    XoGImage* copied;
    // A copy leaves `b` with the test, which is why it can be handed over below. The image holds
    // premultiplied pixels, so half-transparent red reads 0x80800000.
    ASSERT_TRUE(XoImageBitmapCopyAsGImage(b, false, copied));
    uint32_t pixel;
    ASSERT_TRUE(XoGImageGetPixel(copied, 0, 0, pixel));
    EXPECT_EQ(pixel, 0x80800000u);
    XoGImageRelease(copied);
    XoGImage* taken;
    ASSERT_TRUE(XoImageBitmapTakeAsGImage(b, false, taken));
    // Taking clears the caller's pointer, because the image now owns the pixels; destroying the
    // bitmap here as well would free them twice.
    EXPECT_EQ(b, nullptr);
    ASSERT_TRUE(XoGImageGetPixel(taken, 1, 0, pixel));
    EXPECT_EQ(pixel, 0xFF00FF00u);
    XoGImageRelease(taken);
}

TEST(ImageBitmaps, ATakenBitmapKeepsItsPixelsInPlace) {
    XoImageBitmap* b = Make(2, 1, {0x80FF0000, 0xFF00FF00});
    // Remembered before the call, since `b` is null afterwards.
    const uint32_t* pixels = b->pixels;
    XoGImage* taken;
    ASSERT_TRUE(XoImageBitmapTakeAsGImage(b, false, taken));
    XoGRaster raster;
    ASSERT_TRUE(XoGImageGetRaster(taken, raster));
    // The unpremultiplied pixels were premultiplied where they were: no copy was made.
    EXPECT_EQ(raster.pixels, pixels);
    EXPECT_EQ(static_cast<const uint32_t*>(raster.pixels)[0], 0x80800000u);
    XoGImageRelease(taken);
}

#ifdef TARVISH_FAULT_INJECTION
TEST(ImageBitmaps, ABitmapNotTakenStaysAsItWas) {
    // Moves the injected failure on by one each round until the call succeeds, so each point where
    // memory can run out is tried.
    for (long n = 0;; ++n) {
        // Made before the failure is armed, so that the bitmap itself can be created.
        BitmapHolder holder{Make(2, 1, {0x80FF0000, 0xFF00FF00})};
        XoMemoryFailAfter(n);
        XoGImage* taken = nullptr;
        bool ok = XoImageBitmapTakeAsGImage(holder.bitmap, false, taken);
        // Disarmed before anything else runs, so the checks and the release are not hit by the
        // failure.
        XoMemoryFailAfter(-1);
        if (ok) {
            EXPECT_EQ(holder.bitmap, nullptr);
            XoGImageRelease(taken);
            break;
        }
        EXPECT_TRUE(XoErrorIsPendingOutOfMemory()) << n;
        // Clears the error so that the next round's pending check sees only its own failure.
        XoErrorReset();
        // On failure the caller still owns the bitmap, and its pixels are still unpremultiplied.
        // Premultiplying in place must therefore not be visible unless the whole call succeeds.
        ASSERT_NE(holder.bitmap, nullptr);
        EXPECT_EQ(holder.bitmap->pixels[0], 0x80FF0000u) << n;
        EXPECT_EQ(holder.bitmap->pixels[1], 0xFF00FF00u) << n;
        // Ends the loop if the call never succeeds, instead of running forever.
        ASSERT_LT(n, 20);
    }
}
#endif

} // namespace

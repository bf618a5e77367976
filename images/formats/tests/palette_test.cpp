// Palettes: nearest entries, the web-safe and optimal palettes, mapping with and without
// dithering, alpha dithering and the conversion with a fallback palette.
#include "foundation/values/memory.h"
#include "images/formats/palette.h"
#include "images/formats/tests/image_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Palette channels have 16 bits, and multiplying by 257 repeats the byte: 0x12 becomes 0x1212 and
// 255 becomes 65535. Arguments must stay within 0 to 255, or the cast drops their high bits.
XoPaletteEntry Entry(uint32_t red, uint32_t green, uint32_t blue) {
    return {uint16_t(red * 257), uint16_t(green * 257), uint16_t(blue * 257)};
}

TEST(Palettes, NearestEntryPrefersTheFirstOfEquals) {
    const XoPaletteEntry palette[] = {Entry(0, 0, 0), Entry(100, 0, 0), Entry(200, 0, 0), Entry(150, 0, 0)};
    // 0x96 is 150, an exact match in the last entry, so the search must not stop at the close 100
    // or 200 before it.
    EXPECT_EQ(XoPaletteFindNearest(0xFF960000, palette, 4), 3u);
    EXPECT_EQ(XoPaletteFindNearest(0xFF320000, palette, 4), 0u); // 50: equally near 0 and 100
    EXPECT_EQ(XoPaletteFindNearest(0xFFFF0000, palette, 4), 2u);
    // An empty palette also answers 0, so a caller cannot tell that from a match with the first
    // entry.
    EXPECT_EQ(XoPaletteFindNearest(0xFFFF0000, palette, 0), 0u);
}

TEST(Palettes, WebSafeOrder) {
    uint32_t count;
    XoPaletteEntry* palette;
    ASSERT_TRUE(XoPaletteCreateWebSafe(count, palette));
    EXPECT_EQ(count, 216u);
    // Compares all 16 bits of each channel, so a palette that filled only the high byte would not
    // pass.
    auto is = [](const XoPaletteEntry& e, uint32_t r, uint32_t g, uint32_t b) {
        return e.red == r * 257 && e.green == g * 257 && e.blue == b * 257;
    };
    // Each channel has six levels, 255 down to 0 in steps of 51, and 6 * 6 * 6 is 216. Blue
    // changes fastest: entry 1 lowers blue by one step, and entry 6 is the first with a lower
    // green. The order is fixed here because indices stand for these colours.
    EXPECT_TRUE(is(palette[0], 255, 255, 255));
    EXPECT_TRUE(is(palette[1], 255, 255, 204));
    EXPECT_TRUE(is(palette[6], 255, 204, 255));
    EXPECT_TRUE(is(palette[215], 0, 0, 0));
    // The palette is allocated by the call and belongs to the caller.
    XoMemoryDelete(palette);
}

TEST(Palettes, OptimalPaletteByMedianCut) {
    // Fewer colours than asked: the colours, then black.
    XoTestBitmap two{XoTestMakeBitmap(3, 1, {0xFF0000FF, 0xFFFF0000, 0x00FFFFFF})};
    // A null pointer asks for a new palette, which the caller frees; a pointer that is already set
    // is filled in place, as with given below.
    XoPaletteEntry* palette = nullptr;
    ASSERT_TRUE(XoPaletteCreateOptimal(two.bitmap, 4, palette));
    EXPECT_EQ(palette[0].blue, 0xFFFF);
    EXPECT_EQ(palette[1].red, 0xFFFF);
    // Only two colours are counted, so the transparent white pixel takes no entry. The OR is 0
    // only if all three channels are.
    EXPECT_EQ(palette[2].red | palette[2].green | palette[2].blue, 0);
    EXPECT_EQ(palette[3].red | palette[3].green | palette[3].blue, 0);
    XoMemoryDelete(palette);

    XoTestBitmap one{XoTestMakeBitmap(1, 1, {0xFF123456})};
    XoPaletteEntry given[2];
    XoPaletteEntry* into = given;
    ASSERT_TRUE(XoPaletteCreateOptimal(one.bitmap, 2, into));
    // The pointer must come back unchanged: had the call allocated, the array on the stack would
    // have stayed empty.
    EXPECT_EQ(into, given);
    EXPECT_EQ(given[0].red, 0x1212);
    EXPECT_EQ(given[0].blue, 0x5656);

    // Four grey levels into two boxes: the cut splits at the weighted median, each box's
    // colour is its count-weighted mean.
    XoTestBitmap greys{XoTestMakeBitmap(
        8, 1,
        {0xFF000000, 0xFF000000, 0xFF000000, 0xFF101010, 0xFFF0F0F0, 0xFFF0F0F0, 0xFFFFFFFF, 0xFFFFFFFF})};
    // The pointer still holds the address freed above. Without this reset the call would take it
    // for a buffer to fill.
    palette = nullptr;
    ASSERT_TRUE(XoPaletteCreateOptimal(greys.bitmap, 2, palette));
    // The high bytes are compared, so the means can be checked as 8-bit values. The brighter box
    // comes first.
    std::vector<uint32_t> got = {uint32_t(palette[0].red >> 8), uint32_t(palette[1].red >> 8)};
    XoMemoryDelete(palette);
    // Box {0 ×3, 16}: (16 + 2) / 4 = 4; box {240 ×2, 255 ×2}: (990 + 2) / 4 = 248.
    EXPECT_EQ(got, (std::vector<uint32_t>{248, 4}));
}

TEST(Palettes, MappingWithoutAndWithDithering) {
    const XoPaletteEntry black_white[] = {Entry(0, 0, 0), Entry(255, 255, 255)};
    XoImageBitmap* grey;
    ASSERT_TRUE(XoImageBitmapCreate(16, 16, grey));
    XoTestBitmap holder{grey};
    XoImageBitmapFill(grey, 0xFF808080);
    XoTestIndexed plain, dithered;
    // 0x80 is 128, which is 127 away from white and 128 from black, so without dithering every
    // pixel becomes white.
    ASSERT_TRUE(XoImageBitmapMapToPalette(grey, black_white, 2, false, true, plain.bitmap));
    ASSERT_TRUE(XoImageBitmapMapToPalette(grey, black_white, 2, true, true, dithered.bitmap));
    uint32_t plain_white = 0, dithered_white = 0;
    // The indices are 0 for black and 1 for white, so their sum is the number of white pixels.
    for (uint32_t i = 0; i < 256; ++i) {
        plain_white += plain.bitmap->indices[i];
        dithered_white += dithered.bitmap->indices[i];
    }
    EXPECT_EQ(plain_white, 256u);
    // No error has been passed to the first pixel yet, so it is white as in the plain mapping.
    EXPECT_EQ(dithered.bitmap->indices[0], 1);
    // A level of 128 out of 255 over 256 pixels asks for about 128 white ones. The tolerance
    // allows for error that is lost at the edges.
    EXPECT_NEAR(double(dithered_white), 128.0, 8.0);
    EXPECT_FALSE(XoIndexedImageBitmapHasTransparency(dithered.bitmap));

    // Pixels that are palette colours stay as they are under dithering.
    XoTestBitmap exact{XoTestMakeBitmap(4, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF})};
    XoTestIndexed exact_map;
    ASSERT_TRUE(XoImageBitmapMapToPalette(exact.bitmap, black_white, 2, true, true, exact_map.bitmap));
    // Only five of the eight pixels are given above; the remaining three are expected as index 0.
    // A stray error carried from an exact match would show up as a flipped index.
    EXPECT_EQ(std::vector<uint8_t>(exact_map.bitmap->indices, exact_map.bitmap->indices + 8),
              (std::vector<uint8_t>{0, 1, 1, 0, 1, 0, 0, 0}));
}

TEST(Palettes, TransparentPixelsNeedARoomInThePalette) {
    // With 256 entries all values of a byte index are in use, which leaves none for transparency.
    std::vector<XoPaletteEntry> full(256);
    for (uint32_t i = 0; i < 256; ++i)
        full[i] = Entry(i, i, i);
    XoTestBitmap opaque{XoTestMakeBitmap(2, 1, {0xFF050505, 0xFFFAFAFA})};
    XoTestBitmap clear{XoTestMakeBitmap(2, 1, {0xFF050505, 0x00000000})};
    XoTestIndexed a, b, c;
    EXPECT_TRUE(XoImageBitmapMapToPalette(opaque.bitmap, full.data(), 256, false, true, a.bitmap));
    // Entry i is grey i, so 0xFA must map to 250 exactly.
    EXPECT_EQ(a.bitmap->indices[1], 250);
    // The same full palette is refused once a pixel is transparent, because that pixel needs an
    // entry of its own.
    EXPECT_FALSE(XoImageBitmapMapToPalette(clear.bitmap, full.data(), 256, true, true, b.bitmap));
    ASSERT_TRUE(XoImageBitmapMapToPalette(clear.bitmap, full.data(), 255, true, true, c.bitmap));
    // The transparent entry is added behind the 255 given ones, so their indices do not move. Its
    // colour is white.
    EXPECT_EQ(c.bitmap->transparent_index, 255u);
    EXPECT_EQ(c.bitmap->indices[1], 255);
    EXPECT_EQ(c.bitmap->palette[255].red, 0xFFFF);
}

TEST(Palettes, FallbackMappingForTooManyColours) {
    XoImageBitmap* many;
    ASSERT_TRUE(XoImageBitmapCreate(300, 1, many));
    XoTestBitmap holder{many};
    // 300 different colours: blues 0 to 149, then yellow with blue 0 to 149. That is more than
    // 256, so no exact palette can hold them.
    for (uint32_t x = 0; x < 300; ++x)
        many->pixels[x] = 0xFF000000u | (x < 150 ? x : 0xFFFF00u + (x - 150));
    const XoPaletteEntry fallback[] = {Entry(0, 0, 0), Entry(255, 255, 255)};
    XoTestIndexed out;
    ASSERT_TRUE(XoImageBitmapToIndexed(many, false, fallback, 2, out.bitmap));
    // Two entries mean the fallback palette was used. The first pixel is black, and the last,
    // 0xFFFF95, is far closer to white.
    EXPECT_EQ(out.bitmap->palette_count, 2u);
    EXPECT_EQ(out.bitmap->indices[0], 0);
    EXPECT_EQ(out.bitmap->indices[299], 1);
    XoTestBitmap few{XoTestMakeBitmap(2, 1, {0xFF010203, 0xFF010203})};
    XoTestIndexed exact;
    ASSERT_TRUE(XoImageBitmapToIndexed(few.bitmap, false, fallback, 2, exact.bitmap));
    // Two equal pixels need one entry, so the exact palette is kept and the fallback is not used.
    EXPECT_EQ(exact.bitmap->palette_count, 1u);
}

TEST(Palettes, AlphaDitheringMakesHalfOpaque) {
    XoImageBitmap* half;
    ASSERT_TRUE(XoImageBitmapCreate(16, 16, half));
    XoTestBitmap holder{half};
    XoImageBitmapFill(half, 0x80336699);
    // The fill changes pixels only by value; this call brings the transparency flags in line with
    // them before the alpha is dithered.
    XoImageBitmapCheckTransparency(half);
    ASSERT_TRUE(XoImageBitmapDitherAlpha(half));
    uint32_t opaque = 0;
    for (uint32_t pixel : XoTestPixels(half)) {
        // Dithering leaves only alpha 0 and 255, and the colour bits must survive even in pixels
        // that end up transparent.
        EXPECT_TRUE(pixel >> 24 == 0 || pixel >> 24 == 255);
        EXPECT_EQ(pixel & 0xFFFFFF, 0x336699u);
        opaque += pixel >> 24 == 255;
    }
    // The first pixel has no error added yet, and 0x80 lies just above the middle, so it becomes
    // opaque.
    EXPECT_EQ(half->pixels[0] >> 24, 255u);
    EXPECT_NEAR(double(opaque), 128.0, 8.0);
    // The flags must follow the new pixels: no partial alpha is left, but transparent pixels still
    // are.
    EXPECT_FALSE(half->has_partial_alpha);
    EXPECT_TRUE(half->has_transparency);
}

} // namespace

// Image bitmaps: the image library's raw pixel buffer (32-bit words, alpha 24-31, red 16-23,
// green 8-15, blue 0-7, straight channels unless the holder says otherwise) with its two
// transparency flags, the 8-bit palette form made for the palette writers, the decoding of pixel
// words given in one of four byte orders, the recognition of compressed image data by its first
// bytes, and the description of a bitmap as a raster or image of the graphics layer. Plain
// functions over plain records; a false result means nothing was created and the foundation's
// out-of-memory error is pending where memory ran out.
#pragma once

#include "foundation/values/data.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

#include <cstddef>
#include <cstdint>

struct XoImageBitmap {
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    uint32_t* pixels;
    bool has_transparency;
    bool has_partial_alpha;
};

// One palette entry: 16-bit components, an 8-bit value v stored as v × 257.
struct XoPaletteEntry {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

inline constexpr uint32_t kXoPaletteSize = 256;
// The transparent index of an indexed bitmap that has no transparent entry.
inline constexpr uint32_t kXoNoTransparentIndex = 256;

struct XoIndexedImageBitmap {
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    uint8_t* indices;
    uint32_t palette_count;
    uint32_t transparent_index;
    XoPaletteEntry* palette;
};

bool XoImageBitmapCreate(uint32_t width, uint32_t height, XoImageBitmap*& r_bitmap);
void XoImageBitmapDestroy(XoImageBitmap* bitmap);
bool XoImageBitmapCopy(const XoImageBitmap* bitmap, XoImageBitmap*& r_copy);
bool XoImageBitmapCopyRect(const XoImageBitmap* bitmap, const XoRectangle& rect, XoImageBitmap*& r_copy);
void XoImageBitmapClear(XoImageBitmap* bitmap);
// The rectangle lies inside the bitmap (callers clip it first).
void XoImageBitmapClearRect(XoImageBitmap* bitmap, const XoRectangle& rect);
void XoImageBitmapFill(XoImageBitmap* bitmap, uint32_t pixel);
void XoImageBitmapCopyPixels(const XoImageBitmap* source, XoImageBitmap* destination, int32_t source_x,
                             int32_t source_y, int32_t destination_x, int32_t destination_y, int32_t width,
                             int32_t height);
void XoImageBitmapCheckTransparency(XoImageBitmap* bitmap);
bool XoImageBitmapHasTransparency(const XoImageBitmap* bitmap);
bool XoImageBitmapGetTransparency(const XoImageBitmap* bitmap, bool& r_has_partial_alpha);
uint32_t XoImageBitmapGetPixel(const XoImageBitmap* bitmap, int32_t x, int32_t y);
void XoImageBitmapSetPixel(XoImageBitmap* bitmap, uint32_t x, uint32_t y, uint32_t pixel);
// Row y of the bitmap.
inline uint32_t* XoImageBitmapRow(const XoImageBitmap* bitmap, uint32_t y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(bitmap->pixels) +
                                       size_t{y} * bitmap->stride);
}

// The alpha a palette format can hold: a pixel of alpha 0 becomes 0 (transparent) when
// transparency is kept, else opaque black; a partly transparent pixel is composited over black
// (each channel × alpha / 255) and made opaque. Afterwards the bitmap has transparency only when
// it is kept, and never partial alpha.
void XoImageBitmapFlattenAlpha(XoImageBitmap* bitmap, bool keep_transparency);
void XoImageBitmapPremultiply(XoImageBitmap* bitmap);
void XoImageBitmapUnpremultiply(XoImageBitmap* bitmap);
void XoImageBitmapUnpremultiplySaturating(XoImageBitmap* bitmap);
void XoImageBitmapClampToAlpha(XoImageBitmap* bitmap);
// One straight pixel premultiplied: each channel c × alpha / 255 rounded to the nearest.
uint32_t XoPixelPremultiply(uint32_t pixel);
// The buffer stands for the block x, y, width, height; the part of the block inside the bitmap
// is copied to its place, premultiplied.
void XoImageBitmapCopyPremultiplied(const XoImageBitmap* bitmap, int32_t x, int32_t y, uint32_t width,
                                    uint32_t height, uint32_t destination_stride, void* destination);
void XoImageBitmapApplyMask(XoImageBitmap* bitmap, const uint8_t* mask, uint32_t mask_stride);
void XoImageBitmapCreateMask(const XoImageBitmap* bitmap, uint8_t* mask, uint32_t mask_stride,
                             uint8_t threshold);
// 1-bit mask rows (bit 7 of a row's first byte for the leftmost pixel): a bit is 1 where alpha is
// above the threshold; only the bytes that hold a pixel's bit are written.
void XoAlphaToMaskBits(const uint32_t* pixels, uint32_t stride, uint8_t* mask, uint32_t mask_row_size,
                       uint32_t width, uint32_t height, uint8_t threshold);
// Where the mask bit (counted from `first_bit` in each row) is 1 the pixel's alpha becomes 255,
// colour kept; where it is 0 the pixel becomes 0.
void XoMaskBitsToAlpha(uint32_t* pixels, uint32_t stride, const uint8_t* mask, uint32_t mask_row_size,
                       uint32_t first_bit, uint32_t width, uint32_t height);
// Each pixel's alpha into a byte buffer.
void XoAlphaToBytes(const uint32_t* pixels, uint32_t stride, uint8_t* buffer, uint32_t buffer_row_size,
                    uint32_t width, uint32_t height);
void XoImageBitmapBlit(XoImageBitmap* destination, const XoImageBitmap* source, int32_t destination_x,
                       int32_t destination_y, int32_t source_x, int32_t source_y, int32_t width,
                       int32_t height);

// The bitmap as a graphics-layer raster sharing its pixels: format opaque without transparency,
// else premultiplied or unpremultiplied as the flag says.
XoGRaster XoImageBitmapToRaster(const XoImageBitmap* bitmap, bool premultiplied);
// A record describing the raster's pixels, neither copied nor owned (never destroy it).
XoImageBitmap XoImageBitmapFromRaster(const XoGRaster& raster);
bool XoImageBitmapCopyAsGImage(const XoImageBitmap* bitmap, bool premultiplied, XoGImage*& r_image);
// The image takes the pixel buffer over; on success the header is freed and `x_bitmap` set to
// null, on failure the bitmap is left as it was.
bool XoImageBitmapTakeAsGImage(XoImageBitmap*& x_bitmap, bool premultiplied, XoGImage*& r_image);

bool XoIndexedImageBitmapCreate(uint32_t width, uint32_t height, XoIndexedImageBitmap*& r_bitmap);
void XoIndexedImageBitmapDestroy(XoIndexedImageBitmap* bitmap);
bool XoIndexedImageBitmapHasTransparency(const XoIndexedImageBitmap* bitmap);
bool XoIndexedImageBitmapAddTransparentColor(XoIndexedImageBitmap* bitmap);
// An index at or beyond the palette count gives opaque black.
bool XoIndexedImageBitmapToImageBitmap(const XoIndexedImageBitmap* indexed, XoImageBitmap*& r_bitmap);
// Exact: fails on a partially transparent pixel and on a 257th palette entry.
bool XoImageBitmapToIndexedExact(const XoImageBitmap* bitmap, XoIndexedImageBitmap*& r_indexed);

// The pixel word byte orders of raw pixel data.
enum : uint32_t {
    kXoImagePixelFormatBGRA = 0,
    kXoImagePixelFormatRGBA = 1,
    kXoImagePixelFormatABGR = 2,
    kXoImagePixelFormatARGB = 3,
};
void XoImagePixelDecode(uint32_t format, uint32_t word, uint8_t& r_red, uint8_t& r_green, uint8_t& r_blue,
                        uint8_t& r_alpha);

bool XoImageBytesAreJPEG(const uint8_t* bytes, size_t length);
bool XoImageBytesArePNG(const uint8_t* bytes, size_t length);
bool XoImageBytesAreGIF(const uint8_t* bytes, size_t length);
bool XoImageBytesAreBMP(const uint8_t* bytes, size_t length);
bool XoImageDataIsJPEG(XoDataRef data);
bool XoImageDataIsPNG(XoDataRef data);
bool XoImageDataIsGIF(XoDataRef data);
bool XoImageDataIsBMP(XoDataRef data);

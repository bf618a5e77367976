// Image bitmaps and indexed bitmaps: creation, copies, transparency, premultiplication, masks,
// block copies, graphics-layer views, and the exact conversion to a palette.
#include "images/formats/image_bitmap.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Doubles as the pixel value of opaque black, which is how the flattening and the palette
// expansion use it.
constexpr uint32_t kAlphaMask = 0xFF000000u;

uint32_t AlphaOf(uint32_t pixel) {
    return pixel >> 24;
}

// Works on a straight pixel and gives the rounded c × alpha / 255 without a division: add 128, add
// the sum's own high byte, then drop the low byte. For c = 200 and alpha 128: 25600 + 128 = 25728,
// plus 100 is 25828, shifted right by 8 is 100.
uint32_t PremultiplyPixel(uint32_t pixel) {
    uint32_t alpha = AlphaOf(pixel);
    if (alpha == 0) return 0;
    if (alpha == 255) return pixel;
    // Red and blue in one word, green alone: no channel carries into the next.
    uint32_t red_blue = (pixel & 0x00FF00FFu) * alpha + 0x00800080u;
    // The largest product is 255 × 254 = 64770; with 128 and the high byte added it reaches 65151,
    // still within the 16 bits each channel has here. The masks drop the bits that the shift moves
    // from red's half into blue's.
    red_blue = ((red_blue + ((red_blue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    // Green stays at bits 8-15, so its rounding term is 128 shifted left by 8, and the low byte
    // that the next line's shift adds falls below the masked result.
    uint32_t green = (pixel & 0x0000FF00u) * alpha + 0x8000u;
    green = ((green + (green >> 8)) >> 8) & 0x0000FF00u;
    return (pixel & kAlphaMask) | red_blue | green;
}

// The division truncates, so a round trip through PremultiplyPixel can lose a step: 200 at alpha
// 128 is stored as 100, and 100 × 255 / 128 gives 199. Alpha 0 has no colour to recover and would
// divide by zero, hence the early return.
uint32_t UnpremultiplyPixel(uint32_t pixel, bool saturate) {
    uint32_t alpha = AlphaOf(pixel);
    if (alpha == 0) return 0;
    if (alpha == 255) return pixel;
    uint32_t out = pixel & kAlphaMask;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t channel = (pixel >> shift) & 0xFFu;
        // A channel above alpha is not valid premultiplied data; its quotient would exceed a byte
        // (200 at alpha 100 gives 510) and spill into the next channel. It ends as 255 with either
        // setting of the flag.
        uint32_t value = channel > alpha ? (saturate ? 255u : std::min(255u, channel * 255 / alpha))
                                         : channel * 255 / alpha;
        out |= value << shift;
    }
    return out;
}

// Goes row by row through the stride, so bytes between the end of a row's pixels and the next row
// are never touched. The transparency flags are not updated; that is left to the caller.
template <typename Function> void ForEachPixel(XoImageBitmap* bitmap, Function function) {
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        uint32_t* row = XoImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; ++x)
            row[x] = function(row[x]);
    }
}

// The length is tested first, so memcmp never reads past the end of short data.
bool BytesStartWith(const uint8_t* bytes, size_t length, const char* prefix, size_t prefix_length) {
    return length >= prefix_length && std::memcmp(bytes, prefix, prefix_length) == 0;
}

} // namespace

uint32_t XoPixelPremultiply(uint32_t pixel) {
    return PremultiplyPixel(pixel);
}

bool XoImageBitmapCreate(uint32_t width, uint32_t height, XoImageBitmap*& r_bitmap) {
    uint64_t bytes = uint64_t{width} * 4 * height;
    // The width test also guards the product above: with a stride that fits 32 bits, stride ×
    // height cannot wrap 64 bits. A width of 0x40000000 gives a stride of 2^32 and is refused;
    // 0x3FFFFFFF gives 0xFFFFFFFC and passes this first test.
    if (uint64_t{width} * 4 > UINT32_MAX || bytes > SIZE_MAX / 2) {
        XoErrorThrowOutOfMemory();
        return false;
    }
    void* header;
    if (!XoMemoryNew(sizeof(XoImageBitmap), header)) return false;
    void* pixels = nullptr;
    // A bitmap of zero width or height is valid and has null pixels, so code that touches the
    // buffer directly must allow for that. The pixels are not cleared here; a caller that doesn't
    // overwrite them all has to do it.
    if (bytes != 0 && !XoMemoryAllocate(static_cast<size_t>(bytes), pixels)) {
        XoMemoryDelete(header);
        return false;
    }
    // The two transparency flags are not assigned here, so they start as XoMemoryNew leaves them.
    // The result is handed out only after everything has succeeded.
    XoImageBitmap* bitmap = static_cast<XoImageBitmap*>(header);
    bitmap->width = width;
    bitmap->height = height;
    bitmap->stride = width * 4;
    bitmap->pixels = static_cast<uint32_t*>(pixels);
    r_bitmap = bitmap;
    return true;
}

// The pixels and the header come from different allocation calls, and each must go back through
// its own counterpart. Null pixels occur for empty bitmaps and after the buffer has been given to
// an image.
void XoImageBitmapDestroy(XoImageBitmap* bitmap) {
    if (bitmap == nullptr) return;
    XoMemoryDeallocate(bitmap->pixels);
    XoMemoryDelete(bitmap);
}

// A null source gives false without raising an error, unlike a failed allocation.
bool XoImageBitmapCopy(const XoImageBitmap* bitmap, XoImageBitmap*& r_copy) {
    if (bitmap == nullptr) return false;
    XoImageBitmap* copy;
    if (!XoImageBitmapCreate(bitmap->width, bitmap->height, copy)) return false;
    // Row by row because the source's stride may be wider than its pixels, as with a record made
    // from a raster, while the copy's rows are packed.
    for (uint32_t y = 0; y < bitmap->height; ++y)
        std::memcpy(XoImageBitmapRow(copy, y), XoImageBitmapRow(bitmap, y), size_t{bitmap->width} * 4);
    copy->has_transparency = bitmap->has_transparency;
    copy->has_partial_alpha = bitmap->has_partial_alpha;
    r_copy = copy;
    return true;
}

bool XoImageBitmapCopyRect(const XoImageBitmap* bitmap, const XoRectangle& rect, XoImageBitmap*& r_copy) {
    if (bitmap == nullptr) return false;
    // The whole-bitmap case needs no clearing and no scan: XoImageBitmapCopy carries both flags
    // over.
    if (rect.x == 0 && rect.y == 0 && rect.width == bitmap->width && rect.height == bitmap->height)
        return XoImageBitmapCopy(bitmap, r_copy);
    XoImageBitmap* copy;
    if (!XoImageBitmapCreate(rect.width, rect.height, copy)) return false;
    // Pixels the rectangle takes from outside the source are transparent black.
    if (copy->pixels != nullptr) std::memset(copy->pixels, 0, size_t{copy->stride} * copy->height);
    XoImageBitmapCopyPixels(bitmap, copy, rect.x, rect.y, 0, 0, rect.width, rect.height);
    if (bitmap->has_transparency) XoImageBitmapCheckTransparency(copy);
    r_copy = copy;
    return true;
}

void XoImageBitmapClear(XoImageBitmap* bitmap) {
    for (uint32_t y = 0; y < bitmap->height; ++y)
        std::memset(XoImageBitmapRow(bitmap, y), 0, size_t{bitmap->width} * 4);
    bitmap->has_transparency = true;
}

void XoImageBitmapClearRect(XoImageBitmap* bitmap, const XoRectangle& rect) {
    for (uint32_t y = 0; y < rect.height; ++y)
        std::memset(XoImageBitmapRow(bitmap, uint32_t(rect.y) + y) + rect.x, 0, size_t{rect.width} * 4);
    bitmap->has_transparency = true;
}

// Both transparency flags stay as they were; XoImageBitmapCheckTransparency brings them in line
// with the new pixels.
void XoImageBitmapFill(XoImageBitmap* bitmap, uint32_t pixel) {
    ForEachPixel(bitmap, [pixel](uint32_t) { return pixel; });
}

void XoImageBitmapCopyPixels(const XoImageBitmap* source, XoImageBitmap* destination, int32_t source_x,
                             int32_t source_y, int32_t destination_x, int32_t destination_y, int32_t width,
                             int32_t height) {
    int64_t sx = std::max(source_x, 0), sy = std::max(source_y, 0);
    int64_t dx = std::max(destination_x, 0), dy = std::max(destination_y, 0);
    // Computed in 64 bits so that a start beyond the bitmap's edge gives a negative extent, caught
    // below, instead of wrapping to a huge unsigned one.
    int64_t w = std::min({int64_t{width}, int64_t{source->width} - sx, int64_t{destination->width} - dx});
    int64_t h = std::min({int64_t{height}, int64_t{source->height} - sy, int64_t{destination->height} - dy});
    if (w <= 0 || h <= 0) return;
    // The rows go through memcpy, so source and destination must not share the pixels being
    // copied; XoImageBitmapBlit uses memmove.
    for (int64_t row = 0; row < h; ++row)
        std::memcpy(XoImageBitmapRow(destination, uint32_t(dy + row)) + dx,
                    XoImageBitmapRow(source, uint32_t(sy + row)) + sx, size_t(w) * 4);
    // The whole destination is scanned, not just the block, because the copy may have overwritten
    // its last transparent pixel. With both sides flagged opaque nothing can have changed and the
    // scan is skipped.
    if (source->has_transparency || destination->has_transparency)
        XoImageBitmapCheckTransparency(destination);
}

// Derives both flags afresh from the pixels. The first partly transparent pixel settles both, so
// the scan stops there; a pixel of alpha 0 settles only one, and the scan goes on. A fully opaque
// bitmap is read to the end.
void XoImageBitmapCheckTransparency(XoImageBitmap* bitmap) {
    if (bitmap == nullptr) return;
    bitmap->has_transparency = false;
    bitmap->has_partial_alpha = false;
    if (bitmap->pixels == nullptr) return;
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        const uint32_t* row = XoImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; ++x) {
            uint32_t alpha = AlphaOf(row[x]);
            if (alpha == 255) continue;
            bitmap->has_transparency = true;
            if (alpha != 0) {
                bitmap->has_partial_alpha = true;
                return;
            }
        }
    }
}

void XoImageBitmapFlattenAlpha(XoImageBitmap* bitmap, bool keep_transparency) {
    bool transparent = false;
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        uint32_t* row = XoImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; ++x) {
            uint32_t pixel = row[x], alpha = AlphaOf(pixel);
            if (alpha == 0) {
                row[x] = keep_transparency ? 0 : kAlphaMask;
                transparent = keep_transparency;
            } else if (alpha < 255) {
                // Truncates where PremultiplyPixel rounds: 201 at alpha 128 becomes 100 here and
                // 101 there.
                uint32_t red = (pixel >> 16 & 0xFF) * alpha / 255, green = (pixel >> 8 & 0xFF) * alpha / 255,
                         blue = (pixel & 0xFF) * alpha / 255;
                row[x] = kAlphaMask | red << 16 | green << 8 | blue;
            }
        }
    }
    // The loop has seen every pixel, so no rescan is needed. Transparency is reported only if a
    // pixel of alpha 0 was met, even when it was to be kept.
    bitmap->has_transparency = transparent;
    bitmap->has_partial_alpha = false;
}

bool XoImageBitmapHasTransparency(const XoImageBitmap* bitmap) {
    return bitmap != nullptr && bitmap->has_transparency;
}

bool XoImageBitmapGetTransparency(const XoImageBitmap* bitmap, bool& r_has_partial_alpha) {
    if (bitmap == nullptr) return false;
    r_has_partial_alpha = bitmap->has_partial_alpha;
    return bitmap->has_transparency;
}

uint32_t XoImageBitmapGetPixel(const XoImageBitmap* bitmap, int32_t x, int32_t y) {
    // The casts turn a negative coordinate into a huge one (-1 becomes 4294967295), so one
    // comparison covers both ends. The 0 returned outside the bitmap can't be told from a
    // transparent black pixel.
    if (bitmap == nullptr || uint32_t(x) >= bitmap->width || uint32_t(y) >= bitmap->height) return 0;
    return XoImageBitmapRow(bitmap, uint32_t(y))[x];
}

// Unlike the getter this has no range check: x and y must lie inside the bitmap. The transparency
// flags are not updated either.
void XoImageBitmapSetPixel(XoImageBitmap* bitmap, uint32_t x, uint32_t y, uint32_t pixel) {
    XoImageBitmapRow(bitmap, y)[x] = pixel;
}

// Opaque pixels are unchanged by premultiplying, so an unflagged bitmap is skipped; the flag must
// therefore be current. Nothing records that the bitmap is now premultiplied, and a second call
// would darken it again.
void XoImageBitmapPremultiply(XoImageBitmap* bitmap) {
    if (bitmap->has_transparency) ForEachPixel(bitmap, PremultiplyPixel);
}

void XoImageBitmapUnpremultiply(XoImageBitmap* bitmap) {
    if (bitmap->has_transparency)
        ForEachPixel(bitmap, [](uint32_t pixel) { return UnpremultiplyPixel(pixel, false); });
}

// Runs whatever the flag says, so it also suits a bitmap whose flags have not been worked out yet.
void XoImageBitmapUnpremultiplySaturating(XoImageBitmap* bitmap) {
    ForEachPixel(bitmap, [](uint32_t pixel) { return UnpremultiplyPixel(pixel, true); });
}

// Lowers each channel to at most alpha, the limit that premultiplied pixels must keep: 0x80FF4020
// becomes 0x80804020. Pixels of alpha 0 lose any leftover colour.
void XoImageBitmapClampToAlpha(XoImageBitmap* bitmap) {
    if (!bitmap->has_transparency) return;
    ForEachPixel(bitmap, [](uint32_t pixel) {
        uint32_t alpha = AlphaOf(pixel);
        // The suffix matters: all returns of the lambda must deduce the same unsigned type.
        if (alpha == 0) return 0u;
        if (alpha == 255) return pixel;
        uint32_t out = pixel & kAlphaMask;
        for (int shift = 0; shift < 24; shift += 8)
            out |= std::min((pixel >> shift) & 0xFFu, alpha) << shift;
        return out;
    });
}

void XoImageBitmapCopyPremultiplied(const XoImageBitmap* bitmap, int32_t x, int32_t y, uint32_t width,
                                    uint32_t height, uint32_t destination_stride, void* destination) {
    // Clipped in 64 bits, where x + width cannot overflow. For x = -2 and width 5 on a wide enough
    // bitmap, columns 0 to 2 are read and land at places 2 to 4 of the buffer's row; places 0 and
    // 1 are left as the caller had them.
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t{x} + width, bitmap->width);
    int64_t bottom = std::min<int64_t>(int64_t{y} + height, bitmap->height);
    for (int64_t row = top; row < bottom; ++row) {
        const uint32_t* from = XoImageBitmapRow(bitmap, uint32_t(row));
        // The destination stride is in bytes, so the row is found on a byte pointer. Subtracting y
        // makes the row relative to the block, not to the bitmap.
        uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(destination) +
                                                   size_t(row - y) * destination_stride);
        for (int64_t column = left; column < right; ++column)
            to[column - x] = PremultiplyPixel(from[column]);
    }
}

// The mask replaces the alpha outright, whatever it was before. Where a bit is clear only the
// alpha goes and the colour bits stay, while XoMaskBitsToAlpha zeroes the whole pixel.
void XoImageBitmapApplyMask(XoImageBitmap* bitmap, const uint8_t* mask, uint32_t mask_stride) {
    bool any_clear = false;
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        uint32_t* row = XoImageBitmapRow(bitmap, y);
        const uint8_t* bits = mask + size_t{y} * mask_stride;
        for (uint32_t x = 0; x < bitmap->width; ++x) {
            // The leftmost pixel is the high bit of its byte: x = 10 reads byte 1 with mask 0x20.
            bool set = (bits[x >> 3] & (0x80u >> (x & 7))) != 0;
            row[x] = set ? (row[x] | kAlphaMask) : (row[x] & ~kAlphaMask);
            any_clear |= !set;
        }
    }
    bitmap->has_partial_alpha = false;
    bitmap->has_transparency = any_clear;
}

void XoImageBitmapCreateMask(const XoImageBitmap* bitmap, uint8_t* mask, uint32_t mask_stride,
                             uint8_t threshold) {
    XoAlphaToMaskBits(bitmap->pixels, bitmap->stride, mask, mask_stride, bitmap->width, bitmap->height,
                      threshold);
}

void XoAlphaToMaskBits(const uint32_t* pixels, uint32_t stride, uint8_t* mask, uint32_t mask_row_size,
                       uint32_t width, uint32_t height, uint8_t threshold) {
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + size_t{y} * stride);
        uint8_t* bits = mask + size_t{y} * mask_row_size;
        // The bits are only ORed in below, so the row must start at zero. Width 10 clears 2 bytes;
        // padding up to the row size is not touched.
        std::memset(bits, 0, (size_t{width} + 7) / 8);
        // The comparison is strict: threshold 0 marks every pixel that is not fully transparent,
        // and threshold 255 marks none.
        for (uint32_t x = 0; x < width; ++x)
            if (AlphaOf(row[x]) > threshold) bits[x >> 3] |= uint8_t(0x80u >> (x & 7));
    }
}

void XoMaskBitsToAlpha(uint32_t* pixels, uint32_t stride, const uint8_t* mask, uint32_t mask_row_size,
                       uint32_t first_bit, uint32_t width, uint32_t height) {
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + size_t{y} * stride);
        const uint8_t* bits = mask + size_t{y} * mask_row_size;
        for (uint32_t x = 0; x < width; ++x) {
            // The first bit may lie beyond the first byte, since byte and bit are both taken from
            // the sum: first bit 3 and x = 6 give bit 9, which is byte 1, mask 0x40.
            uint32_t bit = first_bit + x;
            row[x] = (bits[bit >> 3] & (0x80u >> (bit & 7))) != 0 ? row[x] | kAlphaMask : 0;
        }
    }
}

void XoAlphaToBytes(const uint32_t* pixels, uint32_t stride, uint8_t* buffer, uint32_t buffer_row_size,
                    uint32_t width, uint32_t height) {
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + size_t{y} * stride);
        uint8_t* out = buffer + size_t{y} * buffer_row_size;
        for (uint32_t x = 0; x < width; ++x)
            out[x] = uint8_t(AlphaOf(row[x]));
    }
}

void XoImageBitmapBlit(XoImageBitmap* destination, const XoImageBitmap* source, int32_t destination_x,
                       int32_t destination_y, int32_t source_x, int32_t source_y, int32_t width,
                       int32_t height) {
    // Each rectangle clipped to its bitmap.
    auto clip = [](int64_t origin, int64_t extent, int64_t size, int64_t& r_origin) {
        // Both ends are clamped, so a rectangle wholly outside gives an extent of 0. Origin -10
        // with extent 30 on a size of 100 gives start 0 and extent 20.
        int64_t start = std::clamp<int64_t>(origin, 0, size);
        int64_t end = std::clamp<int64_t>(origin + extent, 0, size);
        r_origin = start;
        return std::max<int64_t>(end - start, 0);
    };
    int64_t dx, dy, sx, sy;
    // The smaller of the two clipped extents is copied. Clipping one rectangle does not move the
    // other's start: a destination cut at its left edge still receives pixels from the source's
    // own clipped start.
    int64_t w = std::min(clip(destination_x, width, destination->width, dx),
                         clip(source_x, width, source->width, sx));
    int64_t h = std::min(clip(destination_y, height, destination->height, dy),
                         clip(source_y, height, source->height, sy));
    if (w <= 0 || h <= 0) return;
    for (int64_t row = 0; row < h; ++row)
        std::memmove(XoImageBitmapRow(destination, uint32_t(dy + row)) + dx,
                     XoImageBitmapRow(source, uint32_t(sy + row)) + sx, size_t(w) * 4);
    if (source->has_transparency || destination->has_transparency)
        XoImageBitmapCheckTransparency(destination);
}

XoGRaster XoImageBitmapToRaster(const XoImageBitmap* bitmap, bool premultiplied) {
    XoGRaster raster{};
    // The flag alone decides, without a look at the pixels, so a bitmap whose flag is wrongly
    // false has its alpha described as opaque.
    raster.format = !bitmap->has_transparency ? kXoGRasterFormatOpaque
                    : premultiplied           ? kXoGRasterFormatPremultiplied
                                              : kXoGRasterFormatUnpremultiplied;
    raster.width = bitmap->width;
    raster.height = bitmap->height;
    raster.stride = bitmap->stride;
    // The raster only points at the bitmap's buffer, so the bitmap must outlive its use unless the
    // buffer is handed over.
    raster.pixels = bitmap->pixels;
    return raster;
}

XoImageBitmap XoImageBitmapFromRaster(const XoGRaster& raster) {
    XoImageBitmap bitmap{};
    bitmap.width = raster.width;
    bitmap.height = raster.height;
    bitmap.stride = raster.stride;
    bitmap.pixels = static_cast<uint32_t*>(raster.pixels);
    // Set from the format without reading pixels, so the flags may claim more than is there;
    // XoImageBitmapCheckTransparency narrows them. Whether the pixels are premultiplied is not
    // kept in the record, so the caller has to remember it.
    bitmap.has_transparency = bitmap.has_partial_alpha = raster.format != kXoGRasterFormatOpaque;
    return bitmap;
}

bool XoImageBitmapCopyAsGImage(const XoImageBitmap* bitmap, bool premultiplied, XoGImage*& r_image) {
    return XoGImageCreateWithRaster(XoImageBitmapToRaster(bitmap, premultiplied), r_image);
}

bool XoImageBitmapTakeAsGImage(XoImageBitmap*& x_bitmap, bool premultiplied, XoGImage*& r_image) {
    // The bitmap's pixels come from the foundation's allocator, which the image frees them with.
    XoImageBitmap* bitmap = x_bitmap;
    if (bitmap->pixels == nullptr) return XoImageBitmapCopyAsGImage(bitmap, premultiplied, r_image);
    XoGImage* image;
    if (!XoGImageCreateWithRasterMode(XoImageBitmapToRaster(bitmap, premultiplied), XoGRasterMode::kAdopt,
                                      image))
        return false;
    // The image owns the buffer from here on. Clearing the pointer first makes the destroy call
    // free only the header; otherwise the image would be left with freed pixels.
    bitmap->pixels = nullptr;
    XoImageBitmapDestroy(bitmap);
    x_bitmap = nullptr;
    r_image = image;
    return true;
}

bool XoIndexedImageBitmapCreate(uint32_t width, uint32_t height, XoIndexedImageBitmap*& r_bitmap) {
    // The product of two 32-bit numbers always fits 64 bits, so this size needs no separate width
    // test.
    uint64_t bytes = uint64_t{width} * height;
    if (bytes > SIZE_MAX / 2) {
        XoErrorThrowOutOfMemory();
        return false;
    }
    void* header;
    if (!XoMemoryNew(sizeof(XoIndexedImageBitmap), header)) return false;
    XoIndexedImageBitmap* bitmap = static_cast<XoIndexedImageBitmap*>(header);
    void* indices = nullptr;
    void* palette = nullptr;
    // The palette always gets room for 256 entries, whatever the later count, so adding an entry
    // never reallocates.
    if ((bytes != 0 && !XoMemoryNew(size_t(bytes), indices)) ||
        !XoMemoryNew(kXoPaletteSize * sizeof(XoPaletteEntry), palette)) {
        XoMemoryDelete(indices);
        XoMemoryDelete(header);
        return false;
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->stride = width;
    bitmap->indices = static_cast<uint8_t*>(indices);
    bitmap->palette = static_cast<XoPaletteEntry*>(palette);
    // The palette count never passes 256 in the code that adds entries, so this index stays
    // outside even a full palette. The count itself is not assigned here and starts as XoMemoryNew
    // leaves it.
    bitmap->transparent_index = kXoNoTransparentIndex;
    r_bitmap = bitmap;
    return true;
}

void XoIndexedImageBitmapDestroy(XoIndexedImageBitmap* bitmap) {
    if (bitmap == nullptr) return;
    XoMemoryDelete(bitmap->palette);
    XoMemoryDelete(bitmap->indices);
    XoMemoryDelete(bitmap);
}

bool XoIndexedImageBitmapHasTransparency(const XoIndexedImageBitmap* bitmap) {
    return bitmap->transparent_index < bitmap->palette_count;
}

// Safe to repeat: once there is a transparent entry it is reused. With 5 entries, the new one gets
// index 5 and the count becomes 6. A full palette gives false and leaves the bitmap unchanged.
bool XoIndexedImageBitmapAddTransparentColor(XoIndexedImageBitmap* bitmap) {
    if (XoIndexedImageBitmapHasTransparency(bitmap)) return true;
    if (bitmap->palette_count >= kXoPaletteSize) return false;
    bitmap->transparent_index = bitmap->palette_count;
    // The white is only a placeholder, as expansion to pixels replaces this entry with 0.
    bitmap->palette[bitmap->palette_count++] = {0xFFFF, 0xFFFF, 0xFFFF};
    return true;
}

bool XoIndexedImageBitmapToImageBitmap(const XoIndexedImageBitmap* indexed, XoImageBitmap*& r_bitmap) {
    XoImageBitmap* bitmap;
    if (!XoImageBitmapCreate(indexed->width, indexed->height, bitmap)) return false;
    // Indices at or beyond the count give opaque black.
    uint32_t table[kXoPaletteSize];
    // The table covers all 256 byte values, so the pixel loop needs no range check. Taking the
    // high byte undoes the × 257 storage exactly: 0x80 is stored as 0x8080 and comes back as 0x80.
    for (uint32_t i = 0; i < kXoPaletteSize; ++i) {
        const XoPaletteEntry& e = indexed->palette[i];
        table[i] = i < indexed->palette_count
                       ? kAlphaMask | uint32_t(e.red >> 8) << 16 | uint32_t(e.green >> 8) << 8 | (e.blue >> 8)
                       : kAlphaMask;
    }
    bool transparent = XoIndexedImageBitmapHasTransparency(indexed);
    if (transparent) table[indexed->transparent_index] = 0;
    for (uint32_t y = 0; y < indexed->height; ++y) {
        const uint8_t* from = indexed->indices + size_t{y} * indexed->stride;
        uint32_t* to = XoImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < indexed->width; ++x) {
            to[x] = table[from[x]];
            // The flag is raised only when a pixel really uses the transparent entry; merely
            // having one in the palette is not enough.
            if (transparent && from[x] == indexed->transparent_index) bitmap->has_transparency = true;
        }
    }
    r_bitmap = bitmap;
    return true;
}

// Builds the palette in order of first appearance, in one pass, looking each opaque colour up in a
// small hash table. False means either that memory ran out or that the picture doesn't fit; in the
// second case this function raises no error.
bool XoImageBitmapToIndexedExact(const XoImageBitmap* bitmap, XoIndexedImageBitmap*& r_indexed) {
    XoIndexedImageBitmap* indexed;
    if (!XoIndexedImageBitmapCreate(bitmap->width, bitmap->height, indexed)) return false;
    // Chained buckets of the colours seen; at most 256 nodes, so they live in one array.
    constexpr uint32_t kBuckets = 719;
    struct Node {
        int32_t next;
        uint32_t pixel;
        // Kept apart from the node's own position because the transparent entry takes a palette
        // index but no node. With an opaque colour, then a transparent pixel, then a second
        // colour, that last one is node 1 but palette index 2.
        uint32_t index;
    };
    int32_t heads[kBuckets];
    std::fill(std::begin(heads), std::end(heads), -1);
    Node nodes[kXoPaletteSize];
    uint32_t node_count = 0;
    bool ok = true;
    for (uint32_t y = 0; y < bitmap->height && ok; ++y) {
        const uint32_t* row = XoImageBitmapRow(bitmap, y);
        uint8_t* out = indexed->indices + size_t{y} * indexed->stride;
        for (uint32_t x = 0; x < bitmap->width; ++x) {
            uint32_t pixel = row[x];
            uint32_t alpha = AlphaOf(pixel);
            // All pixels of alpha 0 share one entry whatever their colour bits, so those bits are
            // not preserved.
            if (alpha == 0) {
                if (!XoIndexedImageBitmapAddTransparentColor(indexed)) {
                    ok = false;
                    // Leaves only the inner loop; the outer one stops because it tests the flag as
                    // well.
                    break;
                }
                out[x] = uint8_t(indexed->transparent_index);
                continue;
            }
            if (alpha != 255) {
                ok = false;
                break;
            }
            uint32_t bucket = pixel % kBuckets;
            int32_t node = heads[bucket];
            while (node >= 0 && nodes[node].pixel != pixel)
                node = nodes[node].next;
            if (node < 0) {
                // This also bounds the node array, since each node comes with a palette entry and
                // the nodes can't outnumber them.
                if (indexed->palette_count >= kXoPaletteSize) {
                    ok = false;
                    break;
                }
                uint32_t index = indexed->palette_count++;
                indexed->palette[index] = {uint16_t(((pixel >> 16) & 0xFF) * 257),
                                           uint16_t(((pixel >> 8) & 0xFF) * 257),
                                           uint16_t((pixel & 0xFF) * 257)};
                // The new node goes to the front of its chain, so it must take the old head before
                // the next line overwrites it.
                nodes[node_count] = {heads[bucket], pixel, index};
                heads[bucket] = int32_t(node_count);
                node = int32_t(node_count++);
            }
            out[x] = uint8_t(nodes[node].index);
        }
    }
    if (!ok) {
        XoIndexedImageBitmapDestroy(indexed);
        return false;
    }
    r_indexed = indexed;
    return true;
}

// Byte 0 is the least significant one, so the format names list the bytes from the low end up. The
// word 0x11223344 read as BGRA gives blue 0x44, green 0x33, red 0x22 and alpha 0x11; as ARGB it
// gives alpha 0x44 and blue 0x11.
void XoImagePixelDecode(uint32_t format, uint32_t word, uint8_t& r_red, uint8_t& r_green, uint8_t& r_blue,
                        uint8_t& r_alpha) {
    auto byte = [word](int i) { return uint8_t(word >> (8 * i)); };
    switch (format) {
    case kXoImagePixelFormatBGRA:
        r_blue = byte(0), r_green = byte(1), r_red = byte(2), r_alpha = byte(3);
        break;
    case kXoImagePixelFormatRGBA:
        r_red = byte(0), r_green = byte(1), r_blue = byte(2), r_alpha = byte(3);
        break;
    case kXoImagePixelFormatABGR:
        r_alpha = byte(0), r_blue = byte(1), r_green = byte(2), r_red = byte(3);
        break;
    case kXoImagePixelFormatARGB:
        r_alpha = byte(0), r_red = byte(1), r_green = byte(2), r_blue = byte(3);
        break;
    default:
        // An unknown format decodes to transparent black, with no sign of failure to the caller.
        r_red = r_green = r_blue = r_alpha = 0;
        break;
    }
}

bool XoImageBytesAreJPEG(const uint8_t* bytes, size_t length) {
    // The length test must come first, as it keeps the indexed reads in range. After the start
    // marker, only a quantization table (0xDB) or an APP0 segment (0xE0) is accepted as the first
    // segment.
    return length > 8 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF &&
           (bytes[3] == 0xDB || bytes[3] == 0xE0);
}

bool XoImageBytesArePNG(const uint8_t* bytes, size_t length) {
    return length > 7 && BytesStartWith(bytes, length, "\x89PNG\r\n\x1a\n", 8);
}

bool XoImageBytesAreGIF(const uint8_t* bytes, size_t length) {
    return length > 5 &&
           (BytesStartWith(bytes, length, "GIF87a", 6) || BytesStartWith(bytes, length, "GIF89a", 6));
}

bool XoImageBytesAreBMP(const uint8_t* bytes, size_t length) {
    // Just two bytes are examined, so any data that begins with these letters passes; a match
    // suggests the format but does not show that the data will decode.
    return length > 1 && bytes[0] == 'B' && bytes[1] == 'M';
}

// Empty or short data gives false here, because the byte test checks the length before reading
// anything.
bool XoImageDataIsJPEG(XoDataRef data) {
    return XoImageBytesAreJPEG(XoDataGetBytePtr(data), XoDataGetLength(data));
}
bool XoImageDataIsPNG(XoDataRef data) {
    return XoImageBytesArePNG(XoDataGetBytePtr(data), XoDataGetLength(data));
}
bool XoImageDataIsGIF(XoDataRef data) {
    return XoImageBytesAreGIF(XoDataGetBytePtr(data), XoDataGetLength(data));
}
bool XoImageDataIsBMP(XoDataRef data) {
    return XoImageBytesAreBMP(XoDataGetBytePtr(data), XoDataGetLength(data));
}

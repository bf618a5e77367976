// Rasters, their conversion into pixel storage, and images.
#include "graphics/image.h"

#include "foundation/values/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// Turns raster descriptions into pixel storage and wraps that storage in reference-counted images.
// The create functions go through XoGRasterToBitmap, which borrows, adopts or copies the memory
// and premultiplies where needed; the resulting bitmap becomes part of an XoGImage that starts
// with one reference. Retain and release move the atomic count, and the last release destroys the
// image along with its hold on the pixels. The readers work on the stored bitmap directly, so
// rasters and bitmaps they hand out are usable only while the image lives.
struct XoGImage {
    XoGBitmap bitmap;
    std::atomic<uint32_t> references{1};
    bool valid = false;
};

namespace {

// Relies on the numeric order of the formats: 0 to 2 are 32-bit, and a larger value, even an
// unknown one, is read as one byte per pixel.
XoGPixelKind KindOf(uint32_t format) {
    return format <= kXoGRasterFormatUnpremultiplied ? XoGPixelKind::kColour32 : XoGPixelKind::kAlpha8;
}

// Unpremultiplied input is labelled premultiplied here because XoGRasterToBitmap multiplies the
// pixels before handing the bitmap out.
XoGAlphaKind AlphaOf(uint32_t format) {
    return format == kXoGRasterFormatOpaque ? XoGAlphaKind::kOpaque : XoGAlphaKind::kPremultiplied;
}

} // namespace

// Reads a pixel fully before writing it, which is what permits source and destination to be the
// same memory. Example: 0x80FF0000 has alpha 128, red gives 255 × 128 + 128 = 32768, then (32768 +
// 128) >> 8 = 128, so the result is 0x80800000.
void XoGPremultiplyPixels(const uint32_t* source, uint32_t* destination, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t pixel = source[i];
        uint32_t alpha = pixel >> 24;
        // Red and blue in one word, green alone (its neighbour alpha is kept as it is):
        // t = channel × alpha + 128, then (t + (t >> 8)) >> 8.
        uint32_t rb = (pixel & 0x00FF00FF) * alpha + 0x00800080;
        // A lane holds at most 255 × 255 + 128 = 65153, so blue cannot carry into red.
        rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        uint32_t g = ((pixel >> 8) & 0xFF) * alpha + 0x80;
        g = ((g + (g >> 8)) >> 8) & 0xFF;
        destination[i] = (alpha << 24) | (g << 8) | rb;
    }
}

// Builds into a local bitmap and moves it out at the end, so r_bitmap is untouched on failure.
bool XoGRasterToBitmap(const XoGRaster& raster, XoGRasterMode mode, XoGBitmap& r_bitmap) {
    XoGPixelKind kind = KindOf(raster.format);
    XoGAlphaKind alpha = AlphaOf(raster.format);
    bool unpremultiplied = raster.format == kXoGRasterFormatUnpremultiplied;
    // Premultiplying borrowed memory would change the caller's pixels, so that case falls back to
    // a copy.
    if (unpremultiplied && mode != XoGRasterMode::kTake && mode != XoGRasterMode::kAdopt)
        mode = XoGRasterMode::kCopy;
    uint32_t row_bytes = XoGBitmap::MinimumStride(raster.width, kind);
    XoGBitmap bitmap;
    switch (mode) {
    case XoGRasterMode::kBorrow:
        if (!bitmap.installPixels(raster.width, raster.height, kind, alpha, raster.pixels, raster.stride))
            return false;
        break;
    case XoGRasterMode::kTake:
    case XoGRasterMode::kAdopt:
        if (mode == XoGRasterMode::kTake
                ? !bitmap.adoptPixels(raster.width, raster.height, kind, alpha, raster.pixels, raster.stride)
                : !bitmap.adoptAllocatedPixels(raster.width, raster.height, kind, alpha, raster.pixels,
                                               raster.stride))
            return false;
        // Done after the adoption has succeeded: a refused buffer in adopt mode goes back to the
        // caller with its pixels unchanged.
        if (unpremultiplied)
            for (uint32_t y = 0; y < raster.height; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(bitmap.row(y));
                XoGPremultiplyPixels(row, row, raster.width);
            }
        break;
    case XoGRasterMode::kCopy:
    default:
        // 32-bit rows are read as words in every mode.
        if (kind == XoGPixelKind::kColour32 &&
            (raster.stride % 4 != 0 || reinterpret_cast<uintptr_t>(raster.pixels) % 4 != 0))
            return false;
        // A null pointer passes only when there is nothing to read. A stride shorter than a row
        // would make the loop below read past the end of the last row.
        if ((raster.pixels == nullptr && raster.height > 0 && row_bytes > 0) || raster.stride < row_bytes ||
            !bitmap.allocate(raster.width, raster.height, kind, alpha))
            return false;
        // The two sides step by their own strides, and row padding in the source is not copied.
        for (uint32_t y = 0; y < raster.height; ++y) {
            const uint8_t* from = static_cast<const uint8_t*>(raster.pixels) + size_t{y} * raster.stride;
            if (unpremultiplied)
                XoGPremultiplyPixels(reinterpret_cast<const uint32_t*>(from),
                                     reinterpret_cast<uint32_t*>(bitmap.row(y)), raster.width);
            else
                std::memcpy(bitmap.row(y), from, row_bytes);
        }
        break;
    }
    r_bitmap = std::move(bitmap);
    return true;
}

bool XoGImageCreateWithBitmap(const XoGBitmap& bitmap, XoGImage*& r_image) {
    if (bitmap.isNull()) return false;
    void* block = nullptr;
    // The block is raw memory, hence the placement new here and the explicit destructor call in
    // XoGImageRelease.
    if (!XoMemoryNew(sizeof(XoGImage), block)) return false;
    XoGImage* image = new (block) XoGImage;
    image->bitmap = bitmap;
    image->valid = true;
    r_image = image;
    return true;
}

bool XoGImageCreateWithRasterMode(const XoGRaster& raster, XoGRasterMode mode, XoGImage*& r_image) {
    if (mode == XoGRasterMode::kAdopt) {
        // The image first, so that nothing can fail once the buffer is adopted.
        void* block = nullptr;
        if (!XoMemoryNew(sizeof(XoGImage), block)) return false;
        XoGImage* image = new (block) XoGImage;
        // The image is still unshared here, so it is destroyed directly; the buffer remains the
        // caller's.
        if (!XoGRasterToBitmap(raster, mode, image->bitmap)) {
            image->~XoGImage();
            XoMemoryDelete(image);
            return false;
        }
        image->valid = true;
        r_image = image;
        return true;
    }
    XoGBitmap bitmap;
    if (!XoGRasterToBitmap(raster, mode, bitmap)) return false;
    // If this fails, the local bitmap drops the pixels on return, which in take mode frees the
    // adopted buffer.
    return XoGImageCreateWithBitmap(bitmap, r_image);
}

bool XoGImageCreateWithRaster(const XoGRaster& raster, XoGImage*& r_image) {
    return XoGImageCreateWithRasterMode(raster, XoGRasterMode::kCopy, r_image);
}

bool XoGImageCreateWithRasterNoCopy(const XoGRaster& raster, XoGImage*& r_image) {
    return XoGImageCreateWithRasterMode(raster, XoGRasterMode::kBorrow, r_image);
}

bool XoGImageCreateWithRasterAndRelease(const XoGRaster& raster, XoGImage*& r_image) {
    return XoGImageCreateWithRasterMode(raster, XoGRasterMode::kTake, r_image);
}

XoGImage* XoGImageRetain(XoGImage* image) {
    // Relaxed order is enough, since the caller already holds a reference that keeps the image
    // alive.
    if (image != nullptr) image->references.fetch_add(1, std::memory_order_relaxed);
    return image;
}

void XoGImageRelease(XoGImage* image) {
    // fetch_sub returns the count before the subtraction, so 1 marks the last holder.
    // Acquire-release order makes the other threads' earlier use of the image visible before it is
    // destroyed.
    if (image == nullptr || image->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    image->~XoGImage();
    XoMemoryDelete(image);
}

bool XoGImageIsValid(const XoGImage* image) {
    return image != nullptr && image->valid;
}

// Unlike XoGImageGetSize, this and the height reader dereference the image unchecked, so it must
// not be null.
uint32_t XoGImageGetWidth(const XoGImage* image) {
    return image->bitmap.width();
}

uint32_t XoGImageGetHeight(const XoGImage* image) {
    return image->bitmap.height();
}

XoGSize XoGImageGetSize(const XoGImage* image) {
    if (!XoGImageIsValid(image)) return {0, 0};
    return {static_cast<float>(image->bitmap.width()), static_cast<float>(image->bitmap.height())};
}

bool XoGImageIsOpaque(const XoGImage* image) {
    return XoGImageIsValid(image) && image->bitmap.alpha() == XoGAlphaKind::kOpaque;
}

bool XoGImageGetRaster(const XoGImage* image, XoGRaster& r_raster) {
    if (!XoGImageIsValid(image)) return false;
    const XoGBitmap& bitmap = image->bitmap;
    uint32_t format = bitmap.kind() == XoGPixelKind::kAlpha8    ? kXoGRasterFormatAlpha
                      : bitmap.alpha() == XoGAlphaKind::kOpaque ? kXoGRasterFormatOpaque
                                                                : kXoGRasterFormatPremultiplied;
    r_raster = {format, bitmap.width(), bitmap.height(), bitmap.stride(), bitmap.pixels()};
    return true;
}

bool XoGImageGetPixel(const XoGImage* image, uint32_t x, uint32_t y, uint32_t& r_pixel) {
    XoGRaster raster;
    if (!XoGImageGetRaster(image, raster) || x >= raster.width || y >= raster.height) return false;
    // Widened to size_t before multiplying, so a large image does not wrap at 32 bits.
    const uint8_t* row = static_cast<const uint8_t*>(raster.pixels) + size_t{y} * raster.stride;
    if (raster.format == kXoGRasterFormatAlpha) {
        r_pixel = row[x];
    } else {
        uint32_t pixel;
        // Copied by bytes, so the read does not depend on the row's alignment.
        std::memcpy(&pixel, row + size_t{x} * 4, 4);
        r_pixel = pixel;
    }
    return true;
}

bool XoGImageHasPartialTransparency(const XoGImage* image) {
    // Opaque images are answered without looking at their fourth byte.
    if (image == nullptr || image->bitmap.alpha() == XoGAlphaKind::kOpaque) return false;
    XoGRaster raster;
    if (!XoGImageGetRaster(image, raster)) return false;
    if (raster.format == kXoGRasterFormatAlpha) return true;
    for (uint32_t y = 0; y < raster.height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(raster.pixels) + size_t{y} * raster.stride;
        for (uint32_t x = 0; x < raster.width; ++x) {
            // Pixels are little-endian words, so byte 3 is the alpha. The scan stops at the first
            // value strictly between 0 and 255.
            uint8_t alpha = row[x * 4 + 3];
            if (alpha != 0 && alpha != 255) return true;
        }
    }
    return false;
}

const XoGBitmap& XoGImageGetBitmap(const XoGImage* image) {
    return image->bitmap;
}

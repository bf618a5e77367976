// Rasters and images. A raster describes caller-owned pixel memory; an image is an immutable,
// reference-counted picture made from a raster (copied, borrowed or taken over) or from a
// bitmap, which the graphics context draws, uses as a pattern and returns as a snapshot. Image
// pixels are premultiplied or opaque, never unpremultiplied: an unpremultiplied raster is
// premultiplied as it is converted.
#pragma once

#include "graphics/bitmap.h"
#include "graphics/geometry.h"

#include <cstdint>

// Raster formats; every value above 2 is 8-bit alpha-only pixels.
inline constexpr uint32_t kXoGRasterFormatOpaque = 0;
inline constexpr uint32_t kXoGRasterFormatPremultiplied = 1;
inline constexpr uint32_t kXoGRasterFormatUnpremultiplied = 2;
inline constexpr uint32_t kXoGRasterFormatAlpha = 3;

// Caller-owned pixels: 32-bit pixels are little-endian u32 words (bytes B, G, R, A in memory).
struct XoGRaster {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    void* pixels;
};

// How a raster's pixels become a bitmap.
enum class XoGRasterMode : uint32_t {
    kBorrow = 0, // the raster's memory itself; the caller keeps it alive and unchanged
    kTake = 1,   // the raster's buffer (of the system heap) is adopted, freed with the last holder
    kCopy = 2,   // new pixels
    kAdopt = 3,  // the raster's buffer (of XoMemoryAllocate) is adopted; the caller's on failure
};

// The raster conversion: pixel storage for the raster in the mode (an unpremultiplied raster is
// copied even when borrowed, and premultiplied in place when taken). False when the raster does
// not describe its pixels (no pixels, a stride shorter than a row, a size beyond the dimension
// limit) or memory runs out; in take mode the buffer is then freed, in adopt mode it is left as it
// was.
bool XoGRasterToBitmap(const XoGRaster& raster, XoGRasterMode mode, XoGBitmap& r_bitmap);
// Premultiplies `count` unpremultiplied pixels from `source` into `destination` (which may be the
// same memory): each colour channel becomes channel × alpha / 255 rounded to the nearest.
void XoGPremultiplyPixels(const uint32_t* source, uint32_t* destination, uint32_t count);

struct XoGImage;

bool XoGImageCreateWithRaster(const XoGRaster& raster, XoGImage*& r_image);
bool XoGImageCreateWithRasterNoCopy(const XoGRaster& raster, XoGImage*& r_image);
bool XoGImageCreateWithRasterAndRelease(const XoGRaster& raster, XoGImage*& r_image);
bool XoGImageCreateWithRasterMode(const XoGRaster& raster, XoGRasterMode mode, XoGImage*& r_image);
// A new image sharing the bitmap's pixels (no copy).
bool XoGImageCreateWithBitmap(const XoGBitmap& bitmap, XoGImage*& r_image);

XoGImage* XoGImageRetain(XoGImage* image);
void XoGImageRelease(XoGImage* image);
bool XoGImageIsValid(const XoGImage* image);
uint32_t XoGImageGetWidth(const XoGImage* image);
uint32_t XoGImageGetHeight(const XoGImage* image);
// (0, 0) for a null or invalid image.
XoGSize XoGImageGetSize(const XoGImage* image);
bool XoGImageIsOpaque(const XoGImage* image);
// True for alpha-only images and for images with an alpha byte other than 0 and 255.
bool XoGImageHasPartialTransparency(const XoGImage* image);
// The image's own pixels (format 0, 1 or 3), no copy.
bool XoGImageGetRaster(const XoGImage* image, XoGRaster& r_raster);
// One premultiplied pixel, or the alpha byte of an alpha-only image; false outside the image.
bool XoGImageGetPixel(const XoGImage* image, uint32_t x, uint32_t y, uint32_t& r_pixel);
// The pixel storage the context draws from.
const XoGBitmap& XoGImageGetBitmap(const XoGImage* image);

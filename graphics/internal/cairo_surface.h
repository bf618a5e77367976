// Image surfaces of the raster back end over the layer's pixel storage.
#pragma once

#include "graphics/bitmap.h"

#include <cairo.h>

// A surface drawing into, or reading from, the bitmap's pixels without a copy: ARGB32 for
// premultiplied 32-bit pixels, RGB24 for opaque ones, A8 for alpha. One surface serves each pixel
// storage and is freed (finished) with it, so a caller keeps a bitmap of the pixels for as long as
// it uses the surface. Alpha rows whose stride the back end cannot take (not a multiple of 4) are
// copied into a surface of its own, for reading only. A new reference, or null when the surface
// cannot be made.
cairo_surface_t* XoGBitmapCreateSurface(const XoGBitmap& bitmap);
cairo_format_t XoGBitmapSurfaceFormat(const XoGBitmap& bitmap);

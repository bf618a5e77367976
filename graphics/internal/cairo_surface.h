// Image surfaces of the raster back end over the layer's pixel storage.
#pragma once

#include "graphics/bitmap.h"

#include <cairo.h>

// A surface drawing into, or reading from, the bitmap's pixels without a copy: ARGB32 for
// premultiplied 32-bit pixels, RGB24 for opaque ones, A8 for alpha. The surface holds a copy of
// the bitmap (so the pixels stay alive while the surface does). Alpha rows whose stride the back
// end cannot take (not a multiple of 4) are copied into a surface of their own, which is then
// for reading only. Null when the surface cannot be made.
cairo_surface_t* XoGBitmapCreateSurface(const XoGBitmap& bitmap);
cairo_format_t XoGBitmapSurfaceFormat(const XoGBitmap& bitmap);

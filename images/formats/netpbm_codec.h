// The older formats of the X Window world: Netpbm (format code 8: PBM, PGM and PPM, plain and
// raw) with its raw PPM and PBM-mask writers, XBM (6), XPM (7) and XWD (9, and 0: data that no
// other test recognised). Each reader yields one frame.
#pragma once

#include "images/formats/image_loader.h"

#include <cstdint>

// "P6\n<width> <height>\n255\n" and the red, green and blue bytes of every pixel.
bool XoImageWritePPM(const XoImageBitmap* bitmap, XoStreamRef stream, uint32_t& r_written);
// "P4\n<width> <height>\n" and the mask rows: a bit is 1 where the pixel's alpha is above 0.
bool XoImageWritePBMMask(const XoImageBitmap* bitmap, XoStreamRef stream, uint32_t& r_written);
// Reads a Netpbm picture's one bitmap (mask files).
bool XoImageReadNetpbmBitmap(XoStreamRef stream, XoImageBitmap*& r_bitmap);

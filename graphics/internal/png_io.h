// PNG files of bitmaps through the raster back end, for snapshots that tests and people look at.
#pragma once

#include "graphics/bitmap.h"

// Writes a 32-bit bitmap as a PNG file; false when it cannot.
bool XoGBitmapWritePng(const XoGBitmap& bitmap, const char* path);
// Reads a PNG file into new premultiplied pixels; false when it cannot.
bool XoGBitmapReadPng(const char* path, XoGBitmap& r_bitmap);

// Whole-bitmap transforms of the image editor: rotation by any angle (exact quarter turns, then
// an 8.8 fixed-point resampling for the remainder), flips in place, and the bounds of the pixels
// whose alpha passes a threshold.
#pragma once

#include "graphics/geometry.h"
#include "images/formats/image_bitmap.h"

#include <cstdint>

// A new bitmap turned counter-clockwise by the degrees (0-359); `good` blends the four pixels
// around each sample, else the nearest is taken; samples outside are the background.
bool XoImageBitmapRotate(const XoImageBitmap* bitmap, int32_t degrees, bool good, uint32_t background,
                         XoImageBitmap*& r_bitmap);
// Mirrors the rectangle of the bitmap in place, left to right or top to bottom.
void XoImageBitmapFlipRect(XoImageBitmap* bitmap, const XoRectangle& rect, bool horizontal);
// The bounds of the pixels with alpha above the threshold (the whole bitmap without
// transparency); empty when there are none.
XoRectangle XoImageBitmapGetOpaqueBounds(const XoImageBitmap* bitmap, uint8_t threshold);
// Source-over of a premultiplied bitmap onto a premultiplied one at (x, y).
void XoImageBitmapCompositeOver(XoImageBitmap* destination, const XoImageBitmap* source, int32_t x,
                                int32_t y);

// Bitmap resampling and flips. Quality 0 and 3: nearest pixel; 1: bilinear with 8-bit weights;
// 2: a separable natural cubic spline that interpolates when enlarging and averages the spline
// exactly over each output pixel when reducing. Every method works on the straight channels,
// each of red, green, blue and alpha on its own.
#pragma once

#include "images/formats/image_bitmap.h"

#include <cstdint>

enum : uint32_t {
    kXoResampleNearest = 0,
    kXoResampleBilinear = 1,
    kXoResampleSpline = 2,
};

// A new bitmap of the target size; false when it (or the spline's working memory) cannot be had.
bool XoImageBitmapResample(const XoImageBitmap* source, uint32_t width, uint32_t height, uint32_t quality,
                           XoImageBitmap*& r_target);
void XoImageBitmapFlip(XoImageBitmap* bitmap, bool horizontal, bool vertical);
void XoImageBitmapFlipHorizontal(XoImageBitmap* bitmap);
void XoImageBitmapFlipVertical(XoImageBitmap* bitmap);
void XoImageBitmapRotate180(XoImageBitmap* bitmap);

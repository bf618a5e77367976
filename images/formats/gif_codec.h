// GIF: the loader (format code 1) reads every image through giflib's record loop and composes
// each on a canvas of the logical screen's size (disposal, transparency) into a full-size frame
// with its delay; the writers encode one picture as a single-image GIF from a palette bitmap.
#pragma once

#include "images/formats/image_loader.h"

#include <cstdint>

// The most frames one GIF yields.
inline constexpr uint32_t kXoGIFMaxFrames = 65535;

// Converts the bitmap with the exact palette when it can, else with the options' fallback
// palette (the web-safe palette without one), dithered when asked, and writes it.
bool XoImageWriteGIF(const XoImageBitmap* bitmap, bool dither, const XoImageCodecOptions* options,
                     XoStreamRef stream, uint32_t& r_written);
bool XoImageWriteGIFIndexed(const XoIndexedImageBitmap* bitmap, XoStreamRef stream, uint32_t& r_written);

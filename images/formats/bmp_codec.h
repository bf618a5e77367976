// BMP: the loader (format code 5) reads Windows and OS/2 bitmap files of 1, 2, 4, 8, 16, 24 and
// 32 bits per pixel, uncompressed, run-length compressed (RLE8, RLE4) or with bit-field masks,
// bottom-up and top-down; the writer produces uncompressed files with the smallest palette depth
// that holds the colours (1, 4 or 8 bits), else 24 bits. The raw writers of the export command
// (pixels, or packed palette indices, with no header) share its packing rules.
#pragma once

#include "images/formats/image_loader.h"

#include <cstdint>

enum : uint32_t {
    kXoRawPixelsARGB = 18,
    kXoRawPixelsABGR = 19,
    kXoRawPixelsRGBA = 20,
    kXoRawPixelsBGRA = 21,
};

bool XoImageWriteBMP(const XoImageBitmap* bitmap, XoStreamRef stream, uint32_t& r_written);
bool XoImageWriteRawPixels(const XoImageBitmap* bitmap, XoStreamRef stream, uint32_t order,
                           uint32_t& r_written);
// False when the picture has more than 256 colours or a partially transparent pixel.
bool XoImageWriteRawIndices(const XoImageBitmap* bitmap, XoStreamRef stream, uint32_t& r_written);
bool XoImageWriteRawIndexedBitmap(const XoIndexedImageBitmap* bitmap, XoStreamRef stream,
                                  uint32_t& r_written);

// The stored picture record: a picture in its stored form (the bytes of a GIF, JPEG or PNG
// file, the engine's drawing-format bytes, or the legacy run-length form with its palette,
// mask and planes). The record owns every buffer it points to; a copy owns its own copies.
#pragma once

#include "images/formats/image_bitmap.h"

#include <cstdint>

enum : uint32_t {
    kXoCompressedImageRLE = 0,
    kXoCompressedImageGIF = 0x20000,
    kXoCompressedImageJPEG = 0x40000,
    kXoCompressedImagePNG = 0x60000,
    kXoCompressedImageDrawing = 0x400000,
};

struct XoCompressedImage {
    uint32_t code;
    uint8_t* data;
    uint32_t length;
    uint32_t width;
    uint32_t height;
    XoPaletteEntry* palette;
    uint32_t color_count;
    uint8_t* mask;
    uint32_t mask_length;
    uint8_t** planes;
    uint32_t* plane_lengths;
};

bool XoCompressedImageCreate(uint32_t code, XoCompressedImage*& r_image);
bool XoCompressedImageCopy(const XoCompressedImage* image, XoCompressedImage*& r_copy);
void XoCompressedImageDestroy(XoCompressedImage* image);

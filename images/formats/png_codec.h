// PNG: the loader (format code 2) reads every colour type, bit depth and interlacing into one
// 32-bit frame; the writers encode a bitmap as an 8-bit palette PNG when its colours allow it,
// else as 8-bit RGB or RGBA, and an indexed bitmap as a palette PNG. Over libpng.
#pragma once

#include "images/formats/image_loader.h"

#include <cstdint>

// Writes one PNG at the stream's position and answers the bytes written. `metadata` may be
// null (no density); `options` gives the screen gamma of the gAMA chunk.
bool XoImageWritePNG(const XoImageBitmap* bitmap, const XoImageMetadata* metadata,
                     const XoImageCodecOptions* options, XoStreamRef stream, uint32_t& r_written);
bool XoImageWritePNGIndexed(const XoIndexedImageBitmap* bitmap, const XoImageMetadata* metadata,
                            const XoImageCodecOptions* options, XoStreamRef stream, uint32_t& r_written);
// The text of the last libpng error on this thread ("pnglib read error", ...), for tests.
const char* XoPNGLastError();

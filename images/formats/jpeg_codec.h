// JPEG: the loader (format code 3) decodes baseline and progressive files in RGB, greyscale,
// CMYK or YCCK into one 32-bit frame, honouring the density, an embedded ICC profile (through
// the options' colour-transform callback) and the EXIF orientation; the writer encodes a bitmap
// as an RGB JPEG at the options' quality. Over libjpeg-turbo.
#pragma once

#include "images/formats/image_loader.h"

#include <cstddef>
#include <cstdint>

// The most scans a progressive file may have.
inline constexpr int kXoJPEGMaxScans = 500;

bool XoImageWriteJPEG(const XoImageBitmap* bitmap, const XoImageMetadata* metadata,
                      const XoImageCodecOptions* options, XoStreamRef stream, uint32_t& r_written);

// The EXIF orientation (1 to 8) of an APP1 marker's data, 0 when it gives none.
uint32_t XoJPEGExifOrientation(const uint8_t* data, size_t length);
// Reorients a decoded bitmap by an EXIF orientation, in place.
void XoImageBitmapApplyOrientation(XoImageBitmap* bitmap, uint32_t orientation);

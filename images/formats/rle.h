// The legacy run-length form of stored pictures (code 0 of the stored picture record): true
// colour as runs of 4-byte pixels, more than 8 colours as runs of packed palette indices, 1 to 8
// colours as one run-length bit plane per colour, each with an optional run-length mask.
//
// Byte code: runs, each a header byte h with n = h & 0x7F; h & 0x80 set: one byte follows that
// stands for n copies of itself; clear: n literal bytes follow. The 4-byte code has the same
// headers over pixels of 4 bytes, most significant first (alpha, red, green, blue). Bit rows are
// (width + 7) / 8 bytes rounded up to a multiple of 4, the leftmost pixel in bit 7.
#pragma once

#include "images/formats/compressed_image.h"
#include "images/formats/image_bitmap.h"

#include <cstddef>
#include <cstdint>

// The bitmap has no partially transparent pixel.
bool XoImageCompressRLE(const XoImageBitmap* bitmap, XoCompressedImage*& r_image);
bool XoIndexedImageCompressRLE(const XoIndexedImageBitmap* bitmap, XoCompressedImage*& r_image);
// Fails on a record that breaks the code's rules or a size past the pixel budget.
bool XoImageDecompressRLE(const XoCompressedImage* image, XoImageBitmap*& r_bitmap);

// Encoders: new buffers (free with XoMemoryDeallocate) sized to fit exactly.
bool XoRLEEncodeBytes(const uint8_t* bytes, size_t length, uint8_t*& r_code, uint32_t& r_length);
bool XoRLEEncodeRows(const uint8_t* bytes, uint32_t row_size, uint32_t row_count, uint8_t*& r_code,
                     uint32_t& r_length);
bool XoRLEEncodePixels(const uint32_t* pixels, size_t byte_length, uint8_t*& r_code, uint32_t& r_length);
// Decoders: fail on a run that does not fit the output or that the input ends inside; output
// the code does not reach is left as it was.
bool XoRLEDecodeBytes(const uint8_t* code, size_t length, uint8_t* output, size_t output_size);
bool XoRLEDecodeRows(const uint8_t* code, size_t length, uint32_t row_size, uint32_t row_count,
                     uint8_t* output, size_t output_size);
bool XoRLEDecodePixels(const uint8_t* code, size_t length, uint32_t* output, size_t output_size);

// The bytes of one bit row of a plane or mask for a width.
uint32_t XoRLEBitRowSize(uint32_t width);
// One bit plane per index from `first`, stored one after another (free with XoMemoryDeallocate).
bool XoIndexedImageBitmapGetPlanes(const XoIndexedImageBitmap* bitmap, uint32_t first, uint32_t count,
                                   uint8_t*& r_planes, uint32_t& r_row_size);

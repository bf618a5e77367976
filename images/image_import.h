// Pictures in and out of images: import recognises a stream's format and keeps GIF, PNG, JPEG
// and drawing-format bytes as they are (decoded when drawn) while it decodes the other formats
// into a bitmap; export writes a bitmap in one of the export formats, through a palette when
// asked, with an optional 1-bit mask file; file references resolve to representations.
#pragma once

#include "foundation/io/stream.h"
#include "foundation/values/value.h"
#include "images/formats/image_loader.h"
#include "images/image_rep.h"

#include <cstdint>

class XoImage;
class XoObject;

// The export format codes.
enum : uint32_t {
    kXoImageExportGIF = 4,
    kXoImageExportJPEG = 5,
    kXoImageExportNetpbm = 6,
    kXoImageExportPNG = 7,
    kXoImageExportRaw = 17,
    kXoImageExportARGB = 18,
    kXoImageExportABGR = 19,
    kXoImageExportRGBA = 20,
    kXoImageExportBGRA = 21,
    kXoImageExportRawIndices = 26,
    kXoImageExportBMP = 27,
};
bool XoImageFormatIsRaw(uint32_t format);

// Palette settings of an export: kind 0 none, 1 standard (web-safe), 2 optimized (count
// colours by median cut), 3 custom (the first count of the given colours).
struct XoImagePaletteSettings {
    uint32_t kind = 0;
    const XoPaletteEntry* colours = nullptr;
    uint32_t count = 0;
};

// What an import gives: a stored picture (its bytes kept) or a decoded bitmap, with the hot
// spot and the name the file carries.
struct XoImageImportResult {
    XoCompressedImage* compressed = nullptr;
    XoImageBitmap* bitmap = nullptr;
    uint32_t hot_x = 1, hot_y = 1;
    XoStringRef name = nullptr;
    void clear();
};
// The picture of the stream from its position to its end; `mask` (Netpbm only, else ignored)
// makes every pixel whose mask pixel is not opaque white transparent.
bool XoImageImport(XoStreamRef stream, XoStreamRef mask, XoImageImportResult& r_result);
// The width and height of a drawing-format header at the stream's position (kept).
bool XoImageDrawingReadSize(XoStreamRef stream, uint32_t& r_width, uint32_t& r_height);

// Makes the imported picture the image's (a stored one as it is, a decoded one compressed by the
// paint compression); false when the bytes are no picture.
bool XoImageImportData(XoImage* image, XoDataRef data, bool fit);
// A new image made from the template image for the card (not yet on it) holding the picture of
// the bytes, its size the picture's; null when the bytes are no picture or memory runs out.
XoImage* XoImageCreateWithData(XoObject* card, XoDataRef data);
// The import command's road: the picture (and mask) of the streams, the hot spot, the size and
// the name the file carries (else the path's last part). 0 on success, 2 on failure.
uint32_t XoImageImportFromStream(XoImage* image, XoStringRef path, XoStreamRef stream, XoStreamRef mask);

// Writes the bitmap in the format (through the palette when its kind is not 0) and, when a mask
// stream is given, its 1-bit mask.
bool XoImageExport(const XoImageBitmap* bitmap, uint32_t format, const XoImagePaletteSettings* palette,
                   bool dither, const XoImageMetadata* metadata, XoStreamRef stream, XoStreamRef mask);
bool XoImageWriteTrueColor(const XoImageBitmap* bitmap, uint32_t format, bool dither,
                           const XoImageMetadata* metadata, XoStreamRef stream);
bool XoImageWriteIndexed(const XoIndexedImageBitmap* bitmap, uint32_t format, const XoImageMetadata* metadata,
                         XoStreamRef stream);
// The bitmap flattened (alpha 0 kept as transparent with `keep_transparency`, else black; partial
// alpha over black) and mapped onto the palette of the settings.
bool XoImageBitmapQuantize(const XoImageBitmap* bitmap, const XoImagePaletteSettings& settings, bool dither,
                           bool keep_transparency, XoIndexedImageBitmap*& r_indexed);
// "P4" with the size, then rows of bits, most significant first, set where alpha is above 0.
bool XoImageWriteMask(const XoImageBitmap* bitmap, XoStreamRef stream);
bool XoImageBitmapToPNGData(const XoImageBitmap* bitmap, XoDataRef& r_data);
// "density" of the array, when it converts to a number.
void XoImageMetadataFromArray(XoArrayRef array, XoImageMetadata& r_metadata);

// A file reference: "file:" and "binfile:" are dropped; an http(s) URL is a referenced
// representation by that name; any other text is a path with its density versions, a relative
// one resolved beside the stack's file first and then against the current folder. False with no
// representation when nothing is found.
bool XoImageRepCreateFromReference(XoStringRef reference, XoObject* stack, XoImageRep*& r_rep);

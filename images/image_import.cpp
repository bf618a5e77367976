// Import and export of pictures, and the resolution of file references.
#include "images/image_import.h"

#include "foundation/io/system_files.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "images/formats/bmp_codec.h"
#include "images/formats/gif_codec.h"
#include "images/formats/jpeg_codec.h"
#include "images/formats/netpbm_codec.h"
#include "images/formats/palette.h"
#include "images/formats/png_codec.h"
#include "images/image.h"
#include "objects/template_objects.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// The bytes from the stream's position to its end.
bool ReadRest(XoStreamRef stream, uint8_t*& r_bytes, uint32_t& r_length) {
    // The amount available is asked once and then read whole. An empty stream succeeds with null
    // bytes and length 0. On success the buffer passes to the caller; a short read frees it and
    // leaves the out parameters untouched.
    uint32_t available = 0;
    if (!XoStreamGetAvailableForRead(stream, available)) return false;
    uint8_t* bytes = nullptr;
    if (available != 0) {
        if (!XoMemoryNewTyped(available, bytes)) return false;
        if (!XoStreamRead(stream, bytes, available)) {
            XoMemoryDelete(bytes);
            return false;
        }
    }
    r_bytes = bytes;
    r_length = available;
    return true;
}

// A memory stream over data (kept alive by the caller).
struct DataStream {
    XoStreamRef stream = nullptr;
    explicit DataStream(XoDataRef data) {
        // A failed creation is recorded as a null stream, since a constructor returns nothing;
        // users must test `stream` before reading.
        if (!XoMemoryInputStreamCreate(XoDataGetBytePtr(data), XoDataGetLength(data), stream))
            stream = nullptr;
    }
    ~DataStream() {
        if (stream != nullptr) XoValueRelease(stream);
    }
};

} // namespace

// Frees what the result still owns and then resets every field, so no pointer to freed memory
// stays behind and the struct can take another import.
void XoImageImportResult::clear() {
    XoCompressedImageDestroy(compressed);
    XoImageBitmapDestroy(bitmap);
    XoValueRelease(name);
    *this = XoImageImportResult{};
}

// The first test relies on the codes from kXoImageExportRaw to kXoImageExportBGRA being contiguous
// (17 to 21). The raw indices code, 26, lies outside that run and needs its own test.
bool XoImageFormatIsRaw(uint32_t format) {
    return (format >= kXoImageExportRaw && format <= kXoImageExportBGRA) ||
           format == kXoImageExportRawIndices;
}

// Peeks at 12 bytes: a 4-byte signature, then width and height as two floats taken in the
// machine's byte order. The out parameters are set only on success.
bool XoImageDrawingReadSize(XoStreamRef stream, uint32_t& r_width, uint32_t& r_height) {
    uint64_t position = 0;
    if (!XoStreamTell(stream, position)) return false;
    uint8_t header[12];
    bool read = XoImageStreamRead(stream, header, 12);
    // The seek comes first in the chain, so the position is restored even when the read came up
    // short; the header is compared only once it is known to be filled.
    if (!XoStreamSeek(stream, position) || !read || std::memcmp(header, "TvD\0", 4) != 0) return false;
    float sides[2];
    std::memcpy(sides, header + 4, 8);
    for (float side : sides)
        if (!(side >= 0.0f && side <= 65535.0f)) return false;
    // Rounded up so that a fractional side still fits whole: 100.2 becomes 101. The upper bound is
    // itself whole, so rounding cannot pass 65535.
    r_width = uint32_t(std::ceil(sides[0]));
    r_height = uint32_t(std::ceil(sides[1]));
    return true;
}

// Takes one of two roads by format: a format with a compression code keeps its bytes, any other is
// decoded and only its first frame is used. On success the caller owns what the result holds and
// must clear it; on failure the result stays empty.
bool XoImageImport(XoStreamRef stream, XoStreamRef mask, XoImageImportResult& r_result) {
    // Overwrites without freeing, so the caller must pass a result that is new or already cleared.
    r_result = XoImageImportResult{};
    uint32_t format = kXoImageFormatUnknown;
    if (!XoImageLoaderIdentify(stream, format)) return false;
    if (uint32_t code = XoImageFormatToCompression(format); code != 0) {
        uint32_t width = 0, height = 0;
        // Only the drawing format has its size read here; the others are stored with width and
        // height 0. The size reader puts the position back, so the bytes kept below still include
        // the header.
        if (format == kXoImageFormatDrawing && !XoImageDrawingReadSize(stream, width, height)) return false;
        XoCompressedImage* image;
        if (!XoCompressedImageCreate(code, image)) return false;
        // The buffer goes straight into the compressed image, which owns it from here on.
        if (!ReadRest(stream, image->data, image->length)) {
            XoCompressedImageDestroy(image);
            return false;
        }
        image->width = width;
        image->height = height;
        r_result.compressed = image;
        return true;
    }
    XoImageLoader* loader;
    if (!XoImageLoaderCreate(stream, format, XoImageEngineCodecOptions(), loader)) return false;
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0, hot_x = 1, hot_y = 1;
    XoStringRef name = nullptr;
    // The steps run in order and stop at the first failure. A loader that succeeds but yields no
    // frames counts as a failure as well.
    bool ok = loader->getHotSpot(hot_x, hot_y) && loader->copyName(name) &&
              loader->takeFrames(frames, count) && count != 0;
    XoImageLoaderDestroy(loader);
    if (!ok) {
        XoImageBitmapFramesDestroy(frames, count);
        XoValueRelease(name);
        return false;
    }
    XoImageBitmap* bitmap = frames[0].bitmap;
    // Detaches the first bitmap from the frame array, so that freeing the frames does not free the
    // picture about to be returned.
    frames[0].bitmap = nullptr;
    XoImageBitmapFramesDestroy(frames, count);

    if (mask != nullptr && format == kXoImageFormatNetpbm) {
        XoImageLoader* mask_loader = nullptr;
        XoImageBitmapFrame* mask_frames = nullptr;
        uint32_t mask_count = 0;
        // The mask must decode and match the picture's width and height exactly; the row loop
        // below indexes both bitmaps with the same coordinates. The && order ensures that frame 0
        // is looked at only when there is one.
        ok = XoImageLoaderCreate(mask, kXoImageFormatNetpbm, nullptr, mask_loader) &&
             mask_loader->takeFrames(mask_frames, mask_count) && mask_count != 0 &&
             mask_frames[0].bitmap->width == bitmap->width && mask_frames[0].bitmap->height == bitmap->height;
        XoImageLoaderDestroy(mask_loader);
        if (ok) {
            for (uint32_t y = 0; y < bitmap->height; ++y) {
                uint32_t* row = XoImageBitmapRow(bitmap, y);
                const uint32_t* mask_row = XoImageBitmapRow(mask_frames[0].bitmap, y);
                for (uint32_t x = 0; x < bitmap->width; ++x)
                    if (mask_row[x] != 0xFFFFFFFFu) row[x] &= 0x00FFFFFFu;
            }
            // The loop changed alpha bytes directly, so the bitmap's transparency record has to be
            // worked out again.
            XoImageBitmapCheckTransparency(bitmap);
        }
        XoImageBitmapFramesDestroy(mask_frames, mask_count);
        // A mask that cannot be used fails the whole import; the picture is not returned without
        // it.
        if (!ok) {
            XoImageBitmapDestroy(bitmap);
            XoValueRelease(name);
            return false;
        }
    }
    // Ownership of the bitmap and the name moves to the result here, past the last point that can
    // fail.
    r_result.bitmap = bitmap;
    r_result.hot_x = hot_x;
    r_result.hot_y = hot_y;
    r_result.name = name;
    return true;
}

namespace {

// A successful import sets exactly one of the two pointers, so a null `compressed` means there is
// a bitmap. The result keeps its pointers, and the callers clear it afterwards whether or not this
// succeeds.
bool TakeResult(XoImage* image, const XoImageImportResult& result) {
    if (result.compressed != nullptr) return image->setCompressedImage(result.compressed);
    return image->setBitmap(result.bitmap, false);
}

} // namespace

// Decodes from memory without a mask, and leaves the hot spot and the name alone, unlike
// XoImageImportFromStream. With `fit` the rectangle takes the picture's size, unless the image's
// location is locked.
bool XoImageImportData(XoImage* image, XoDataRef data, bool fit) {
    DataStream in(data);
    if (in.stream == nullptr) return false;
    XoImageImportResult result;
    bool ok = XoImageImport(in.stream, nullptr, result) && TakeResult(image, result);
    // Clearing before the fit is fine because the size is asked of the image, not of the result.
    // It also runs after a failure, when the result may still hold a picture the image refused.
    result.clear();
    if (ok && fit) {
        uint32_t width, height;
        if (!image->hasFlag(kXoObjectFlagLockLocation) && image->getNaturalSize(width, height)) {
            XoRectangle rect = image->getRect();
            // Rectangle sides are 16 bits wide, so a larger size is held at the limit instead of
            // wrapping: 70000 becomes 65535, not 4464. The top left corner stays where it was.
            rect.width = uint16_t(width > 65535 ? 65535 : width);
            rect.height = uint16_t(height > 65535 ? 65535 : height);
            image->setRect(rect);
        }
    }
    return ok;
}

XoImage* XoImageCreateWithData(XoObject* card, XoDataRef data) {
    XoImage* templ = XoImage::From(XoTemplateObjectGet(kXoTemplateImage));
    if (templ == nullptr) return nullptr;
    // The shared template has the card as its parent only while the copy is made. It is reset
    // before the null check, so it is detached on the failure path too.
    templ->setParent(card);
    XoImage* image = new (std::nothrow) XoImage(*templ);
    templ->setParent(nullptr);
    if (image == nullptr) return nullptr;
    image->setParent(card);
    if (!XoImageImportData(image, data, true)) {
        delete image;
        // A picture that cannot be read is reported by the null result alone, so its error is
        // dropped; a pending out of memory error is left for the caller to see.
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        return nullptr;
    }
    return image;
}

// After the picture is in the image, the remaining steps cannot turn success into failure: a size
// that cannot be had or a name that cannot be made is simply skipped.
uint32_t XoImageImportFromStream(XoImage* image, XoStringRef path, XoStreamRef stream, XoStreamRef mask) {
    XoImageImportResult result;
    if (!XoImageImport(stream, mask, result) || !TakeResult(image, result)) {
        result.clear();
        return 2;
    }
    // The result's unsigned coordinates are held at 32767, the largest value the signed 16-bit
    // parameter can carry.
    image->setHotSpot(int16_t(result.hot_x > 32767 ? 32767 : result.hot_x),
                      int16_t(result.hot_y > 32767 ? 32767 : result.hot_y));
    uint32_t width, height;
    if (!image->hasFlag(kXoObjectFlagLockLocation) && image->getNaturalSize(width, height)) {
        XoRectangle rect = image->getRect();
        rect.width = uint16_t(width > 65535 ? 65535 : width);
        rect.height = uint16_t(height > 65535 ? 65535 : height);
        image->setRect(rect);
    }
    // More than one frame means an animation, which is asked to start at once through the state
    // flag.
    if (image->getRep() != nullptr && image->getRep()->getFrameCount() > 1) {
        // A count marked as given beforehand is kept; otherwise it becomes -1. The mark is then
        // cleared, so it protects the count for this import only, and the clearing must follow the
        // test.
        if (!image->hasFlag(kXoImageFlagHasRepeatCount)) image->setRepeatCount(-1);
        image->setFlag(false, kXoImageFlagHasRepeatCount);
        image->setState(true, kXoImageStateStartAnimation);
    }
    // The import counts as done by now, so an error left by the steps above is dropped, except out
    // of memory.
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
    // A name the image already has is never replaced.
    if (XoNameIsEmpty(image->getName())) {
        // Takes a reference of its own, because the release at the end of this block and the one
        // in result.clear() are separate.
        XoStringRef name = result.name != nullptr ? XoValueRetainAs(result.name) : nullptr;
        if ((name == nullptr || XoStringIsEmpty(name)) && path != nullptr) {
            XoValueRelease(name);
            name = nullptr;
            uint32_t slash = 0;
            // For "/pics/cat.png", 13 characters long, the last slash is at 5, so the range starts
            // at 6 with length 7 and gives "cat.png". A path with no slash is used whole.
            if (XoStringLastIndexOfChar(path, '/', UINT32_MAX, kXoStringOptionsExact, slash))
                XoStringCopySubstring(path, XoRange{slash + 1, XoStringGetLength(path) - slash - 1}, name);
            else
                name = XoValueRetainAs(path);
        }
        XoNameRef as_name = nullptr;
        if (name != nullptr && XoNameCreate(name, as_name)) {
            image->setNameValue(as_name);
            XoValueRelease(as_name);
        }
        XoValueRelease(name);
    }
    result.clear();
    return 0;
}

// Export.

bool XoImageWriteTrueColor(const XoImageBitmap* bitmap, uint32_t format, bool dither,
                           const XoImageMetadata* metadata, XoStreamRef stream) {
    const XoImageCodecOptions* options = XoImageEngineCodecOptions();
    uint32_t written = 0;
    switch (format) {
    case kXoImageExportGIF:
        return XoImageWriteGIF(bitmap, dither, options, stream, written);
    case kXoImageExportJPEG:
        return XoImageWriteJPEG(bitmap, metadata, options, stream, written);
    case kXoImageExportPNG:
        return XoImageWritePNG(bitmap, metadata, options, stream, written);
    case kXoImageExportARGB:
    case kXoImageExportABGR:
    case kXoImageExportRGBA:
    case kXoImageExportBGRA:
        return XoImageWriteRawPixels(bitmap, stream, format, written);
    case kXoImageExportRawIndices: {
        XoIndexedImageBitmap* indexed;
        // The raw index format needs an indexed bitmap, so one is made for the call; if the
        // conversion fails, nothing is written.
        if (!XoImageBitmapToIndexedExact(bitmap, indexed)) return false;
        bool ok = XoImageWriteRawIndexedBitmap(indexed, stream, written);
        XoIndexedImageBitmapDestroy(indexed);
        return ok;
    }
    case kXoImageExportBMP:
        return XoImageWriteBMP(bitmap, stream, written);
    // kXoImageExportNetpbm has no case of its own and is written here, as is any code not listed
    // above.
    default:
        return XoImageWritePPM(bitmap, stream, written);
    }
}

// The counterpart of XoImageWriteTrueColor for a bitmap already reduced to a palette.
bool XoImageWriteIndexed(const XoIndexedImageBitmap* bitmap, uint32_t format, const XoImageMetadata* metadata,
                         XoStreamRef stream) {
    uint32_t written = 0;
    switch (format) {
    case kXoImageExportGIF:
        return XoImageWriteGIFIndexed(bitmap, stream, written);
    case kXoImageExportPNG:
        return XoImageWritePNGIndexed(bitmap, metadata, XoImageEngineCodecOptions(), stream, written);
    case kXoImageExportRawIndices:
        return XoImageWriteRawIndexedBitmap(bitmap, stream, written);
    default: {
        // The remaining formats have no indexed writer, so the pixels are expanded and handed on.
        // Dithering is off because the colours were already reduced.
        XoImageBitmap* plain;
        if (!XoIndexedImageBitmapToImageBitmap(bitmap, plain)) return false;
        bool ok = XoImageWriteTrueColor(plain, format, false, metadata, stream);
        XoImageBitmapDestroy(plain);
        return ok;
    }
    }
}

bool XoImageBitmapQuantize(const XoImageBitmap* bitmap, const XoImagePaletteSettings& settings, bool dither,
                           bool keep_transparency, XoIndexedImageBitmap*& r_indexed) {
    XoImageBitmap* copy;
    // Flattening changes pixels in place, so it works on a copy and the caller's bitmap stays as
    // it was.
    if (!XoImageBitmapCopy(bitmap, copy)) return false;
    if (copy->has_transparency) XoImageBitmapFlattenAlpha(copy, keep_transparency);
    // Read again after flattening, which may have removed the transparency.
    bool transparent = keep_transparency && copy->has_transparency;
    uint32_t wanted = settings.count == 0 ? 256 : settings.count;
    // The wanted count is rounded up to an index depth of 1, 2, 4 or 8 bits, and one index of that
    // depth is set aside for transparency. With 16 colours and transparency the limit is 15; with
    // 10 colours the depth holds 16, so all 10 stay. A count of 0 asks for 256.
    uint32_t bits = wanted <= 2 ? 1 : wanted <= 4 ? 2 : wanted <= 16 ? 4 : 8;
    uint32_t limit = (1u << bits) - (transparent ? 1 : 0);
    if (wanted < limit) limit = wanted;

    XoPaletteEntry* palette = nullptr;
    uint32_t count = 0;
    bool made = true, ok = true;
    if (settings.kind == 1) {
        ok = XoPaletteCreateWebSafe(count, palette);
    } else if (settings.kind == 2) {
        ok = XoPaletteCreateOptimal(copy, limit, palette);
        count = limit;
    } else {
        // A custom palette belongs to the caller. `made` keeps it from being freed below, and the
        // const cast only lets it share the variable.
        made = false;
        palette = const_cast<XoPaletteEntry*>(settings.colours);
        count = settings.count < limit ? settings.count : limit;
    }
    ok = ok && XoImageBitmapMapToPalette(copy, palette, count, dither, transparent, r_indexed);
    if (made) XoMemoryDelete(palette);
    XoImageBitmapDestroy(copy);
    return ok;
}

bool XoImageWriteMask(const XoImageBitmap* bitmap, XoStreamRef stream) {
    char header[32];
    int length = std::snprintf(header, sizeof header, "P4\n%u %u\n", bitmap->width, bitmap->height);
    if (!XoStreamWrite(stream, header, uint32_t(length))) return false;
    // Rows are padded to whole bytes: a width of 10 takes 2 bytes.
    std::string row((bitmap->width + 7) / 8, '\0');
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        // The buffer is reused for each row and bits are only ever set, so the previous row's bits
        // must go first.
        std::fill(row.begin(), row.end(), '\0');
        const uint32_t* pixels = XoImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; ++x)
            if ((pixels[x] >> 24) != 0) row[x / 8] = char(uint8_t(row[x / 8]) | (0x80u >> (x % 8)));
        if (!XoStreamWrite(stream, row.data(), uint32_t(row.size()))) return false;
    }
    return true;
}

bool XoImageExport(const XoImageBitmap* bitmap, uint32_t format, const XoImagePaletteSettings* palette,
                   bool dither, const XoImageMetadata* metadata, XoStreamRef stream, XoStreamRef mask) {
    bool ok;
    if (palette != nullptr && palette->kind != 0) {
        XoIndexedImageBitmap* indexed = nullptr;
        // Only GIF and PNG keep transparent pixels through the palette; for other formats
        // quantizing flattens them.
        bool keep = format == kXoImageExportGIF || format == kXoImageExportPNG;
        ok = XoImageBitmapQuantize(bitmap, *palette, dither, keep, indexed) &&
             XoImageWriteIndexed(indexed, format, metadata, stream);
        XoIndexedImageBitmapDestroy(indexed);
    } else {
        ok = XoImageWriteTrueColor(bitmap, format, dither, metadata, stream);
    }
    // The mask comes from the original bitmap, not the quantized copy, so it holds the
    // transparency even when the format itself loses it. It is written only after the picture
    // succeeded.
    if (ok && mask != nullptr) ok = XoImageWriteMask(bitmap, mask);
    return ok;
}

bool XoImageBitmapToPNGData(const XoImageBitmap* bitmap, XoDataRef& r_data) {
    XoStreamRef stream;
    if (!XoMemoryOutputStreamCreate(stream)) return false;
    uint32_t written = 0;
    void* bytes = nullptr;
    uint32_t length = 0;
    // Finishing the stream hands over its buffer, which is why the bytes outlive the stream's
    // release and have to be deallocated here once the data is made.
    bool ok = XoImageWritePNG(bitmap, nullptr, XoImageEngineCodecOptions(), stream, written) &&
              XoMemoryOutputStreamFinish(stream, bytes, length);
    XoValueRelease(stream);
    if (!ok) return false;
    ok = XoDataCreateWithBytes(static_cast<const uint8_t*>(bytes), length, r_data);
    XoMemoryDeallocate(bytes);
    return ok;
}

// Stored bytes are passed on unchanged where there are any; otherwise the picture is drawn into a
// bitmap and encoded as PNG.
bool XoImage::getTransferData(XoDataRef& r_data) {
    r_data = nullptr;
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    getStoredBytes(bytes, length);
    const XoCompressedImage* record = getRep() != nullptr ? XoImageRepGetCompressed(getRep()) : nullptr;
    // Run-length planes are no file format another program reads: those go as PNG.
    bool planes = record != nullptr && record->data == nullptr;
    if (bytes != nullptr && length != 0 && !planes) return XoDataCreateWithBytes(bytes, length, r_data);
    XoImageBitmap* bitmap = nullptr;
    if (!copyBitmap(bitmap)) return false;
    bool ok = XoImageBitmapToPNGData(bitmap, r_data);
    XoImageBitmapDestroy(bitmap);
    return ok;
}

void XoImageMetadataFromArray(XoArrayRef array, XoImageMetadata& r_metadata) {
    // Starts from the defaults, so a missing array, a missing key or an unusable value leaves no
    // density flag set.
    r_metadata = XoImageMetadata{};
    XoValueRef value = nullptr;
    if (array == nullptr || !XoArrayFetchValue(array, false, XoNAME("density"), value)) return;
    double density = 0;
    bool number = false;
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeNumber) {
        density = XoNumberFetchAsReal(static_cast<XoNumberRef>(value));
        number = true;
    } else if (XoValueGetTypeCode(value) == kXoValueTypeCodeString) {
        XoStringRef text = static_cast<XoStringRef>(value);
        uint32_t length = XoStringGetLength(text);
        std::string chars;
        // At most 64 characters are looked at. One outside ASCII becomes '?', which stops the
        // parse below and so cannot pass as part of a number.
        for (uint32_t i = 0; i < length && i < 64; ++i) {
            XoUnichar unit = XoStringGetCharAtIndex(text, i);
            chars.push_back(unit < 0x80 ? char(unit) : '?');
        }
        char* end = nullptr;
        density = std::strtod(chars.c_str(), &end);
        // The parse must reach the end of the text: "72" is accepted, while "72 dpi" stops at the
        // space and is refused.
        number = !chars.empty() && end != nullptr && *end == '\0';
    }
    if (number) {
        r_metadata.flags = kXoImageMetadataDensity;
        r_metadata.density = density;
    }
}

// File references.

bool XoImageRepCreateFromReference(XoStringRef reference, XoObject* stack_object, XoImageRep*& r_rep) {
    r_rep = nullptr;
    // `path` holds one owned reference throughout. Each step that replaces it releases the old one
    // first, and each return releases the current one.
    XoStringRef path = XoValueRetainAs(reference);
    for (const char* prefix : {"binfile:", "file:"}) {
        if (XoStringBeginsWithCString(path, prefix, kXoStringOptionsCaseless)) {
            uint32_t skip = uint32_t(std::strlen(prefix));
            XoStringRef rest;
            if (!XoStringCopySubstring(path, XoRange{skip, XoStringGetLength(path) - skip}, rest)) {
                XoValueRelease(path);
                return false;
            }
            XoValueRelease(path);
            path = rest;
            // At most one prefix is dropped; the text after it is not searched for another.
            break;
        }
    }
    // Only files and the web are sources of pictures: other URL schemes are refused.
    for (const char* scheme : {"http://", "https://"}) {
        if (XoStringBeginsWithCString(path, scheme, kXoStringOptionsCaseless)) {
            bool ok = XoImageRepCreateWithFileName(path, r_rep);
            XoValueRelease(path);
            return ok;
        }
    }
    if (XoStringBeginsWithCString(path, "ftp://", kXoStringOptionsCaseless) || XoStringIsEmpty(path)) {
        XoValueRelease(path);
        return false;
    }
    // Absolute means a leading slash or a colon as the second character, as in "C:/a.png". The
    // length test guards the look at index 1.
    bool absolute = XoStringBeginsWithCString(path, "/", kXoStringOptionsExact) ||
                    (XoStringGetLength(path) > 1 && XoStringGetCharAtIndex(path, 1) == ':');
    if (!absolute) {
        XoStack* stack = XoStack::From(stack_object);
        XoStringRef beside = nullptr;
        XoSFileType type;
        // The path beside the stack is taken only when it names an existing plain file; a folder
        // of that name does not count.
        if (stack != nullptr && stack->resolveRelativePath(path, beside) &&
            XoSFileGetType(beside, true, type) && type == kXoSFileTypeFile) {
            XoValueRelease(path);
            path = beside;
        } else {
            // The original path stays in use and goes to the call below as it is. The failed
            // lookup is no failure yet, so its error is dropped, except out of memory.
            XoValueRelease(beside);
            if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        }
    }
    bool ok = XoResolutionImageRepCreateWithPath(path, r_rep);
    XoValueRelease(path);
    return ok;
}

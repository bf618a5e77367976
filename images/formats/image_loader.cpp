// The loader base, identification by content and the factory.
#include "images/formats/image_loader.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/compressed_image.h"
#include "images/formats/image_codecs.h"

#include <cmath>
#include <cstring>
#include <new>

// Holds the state shared by the picture loaders and picks a loader for a stream. Identification
// probes the leading bytes and restores the position, and the factory then makes the loader for
// that code. From there reading is lazy: a getter triggers the header read, and taking frames
// triggers the header and then the frame read through the subclass's virtual methods. The results
// are cached in the loader, which owns the frames until they are taken and frees whatever is left
// when it is destroyed.
void XoImageBitmapFramesDestroy(XoImageBitmapFrame* frames, uint32_t count) {
    if (frames == nullptr) return;
    for (uint32_t i = 0; i < count; ++i)
        XoImageBitmapDestroy(frames[i].bitmap);
    XoMemoryDelete(frames);
}

// Null options, a NaN, an infinity, zero or a negative gamma all come out as 2.2, so callers can
// divide by the result.
double XoImageScreenGamma(const XoImageCodecOptions* options) {
    double gamma = options != nullptr ? options->screen_gamma : 2.2;
    return std::isfinite(gamma) && gamma > 0 ? gamma : 2.2;
}

// The options record is copied, so it may go away after construction, but what its pointers refer
// to must outlive the loader. The stream is not retained here nor released by the destructor, so
// it has to stay valid while anything can still be read.
XoImageLoader::XoImageLoader(XoStreamRef stream, const XoImageCodecOptions* options)
    : m_stream(stream), m_options(options != nullptr ? *options : XoImageCodecOptions{}) {}

XoImageLoader::~XoImageLoader() {
    XoImageBitmapFramesDestroy(m_frames, m_frame_count);
    if (m_name != nullptr) XoValueRelease(m_name);
}

bool XoImageLoader::frameCount(uint32_t& r_count) {
    if (!ensureHeader()) return false;
    r_count = m_frame_count;
    return true;
}

// Runs the subclass's readHeader at most once: success sets m_header_read, and failure clears
// m_usable so that later calls fail without touching the stream again.
bool XoImageLoader::ensureHeader() {
    if (m_header_read) return true;
    if (!m_usable) return false;
    Header header{};
    bool ok = readHeader(header, m_metadata);
    m_header_read = m_usable = ok;
    if (ok) {
        m_width = header.width;
        m_height = header.height;
        m_hot_x = header.hot_x;
        m_hot_y = header.hot_y;
        m_frame_count = header.frame_count;
        if (m_name != nullptr) XoValueRelease(m_name);
        m_name = header.name != nullptr ? XoValueRetainAs(header.name) : nullptr;
    }
    // readHeader hands over a reference of its own and the field above took a second one, so this
    // one is dropped on success and on failure alike.
    if (header.name != nullptr) XoValueRelease(header.name);
    return ok;
}

bool XoImageLoader::ensureFrames() {
    if (m_frames_read) return true;
    if (!ensureHeader()) return false;
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    bool ok = readFrames(frames, count);
    m_frames_read = m_usable = ok;
    if (ok) {
        // The count from the header gives way to the number of frames actually decoded, since the
        // destructor and takeFrames walk the array by m_frame_count.
        m_frames = frames;
        m_frame_count = count;
    }
    return ok;
}

bool XoImageLoader::getGeometry(uint32_t& r_width, uint32_t& r_height) {
    if (!ensureHeader()) return false;
    r_width = m_width;
    r_height = m_height;
    return true;
}

bool XoImageLoader::getHotSpot(uint32_t& r_x, uint32_t& r_y) {
    if (!ensureHeader()) return false;
    r_x = m_hot_x;
    r_y = m_hot_y;
    return true;
}

// The caller gets a reference of its own to release, also when the picture has no name and the
// shared empty string stands in.
bool XoImageLoader::copyName(XoStringRef& r_name) {
    if (!ensureHeader()) return false;
    r_name = XoValueRetainAs(m_name != nullptr ? m_name : kXoEmptyString);
    return true;
}

bool XoImageLoader::getMetadata(XoImageMetadata& r_metadata) {
    if (!ensureHeader()) return false;
    r_metadata = m_metadata;
    return true;
}

bool XoImageLoader::takeFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count) {
    if (!ensureFrames()) return false;
    r_frames = m_frames;
    r_count = m_frames != nullptr ? m_frame_count : 0;
    // Clearing both fields passes ownership on: the destructor finds nothing to free, and a second
    // call yields null with a count of 0.
    m_frames = nullptr;
    m_frame_count = 0;
    return true;
}

bool XoImageStreamRead(XoStreamRef stream, void* buffer, uint32_t count) {
    if (count == 0) return true;
    if (XoStreamRead(stream, buffer, count)) return true;
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
    return false;
}

bool XoImageSingleFrame(XoImageBitmap* bitmap, XoImageBitmapFrame*& r_frames, uint32_t& r_count) {
    XoImageBitmapFrame* frames;
    if (!XoMemoryNewTyped(1, frames)) {
        XoImageBitmapDestroy(bitmap);
        return false;
    }
    frames[0] = {bitmap, 0, 0.0f, 0.0f};
    r_frames = frames;
    r_count = 1;
    return true;
}

namespace {

// Compares as many bytes as the text has, so the buffer must hold at least that many; the longest
// text used here, "#define", needs 7 of the 8 probed. A text containing a NUL would be cut short
// by strlen, hence the plain memcmp for the drawing signature.
bool Starts(const uint8_t* bytes, const char* text) {
    return std::memcmp(bytes, text, std::strlen(text)) == 0;
}

} // namespace

bool XoImageLoaderIdentify(XoStreamRef stream, uint32_t& r_format) {
    uint64_t start;
    if (!XoStreamTell(stream, start)) {
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        return false;
    }
    // Seeks back even after a short read, so both probes start at the same byte. The result tells
    // whether the position was restored; r_read tells separately whether the bytes arrived.
    auto probe = [&](uint8_t* bytes, uint32_t count, bool& r_read) {
        r_read = XoImageStreamRead(stream, bytes, count);
        if (XoStreamSeek(stream, start)) return true;
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        return false;
    };
    uint8_t b[8], drawing[12];
    bool read;
    if (!probe(b, 8, read) || !read) return false;
    uint32_t format = kXoImageFormatUnknown;
    if (Starts(b, "GIF87a") || Starts(b, "GIF89a"))
        format = kXoImageFormatGIF;
    else if (Starts(b, "\x89PNG"))
        format = kXoImageFormatPNG;
    else if (b[0] == 0xFF && b[1] == 0xD8)
        format = kXoImageFormatJPEG;
    else {
        // A picture of 8 to 11 bytes fails this longer read but can still match one of the shorter
        // signatures below, so only a failed seek ends the search. The read flag keeps the
        // unfilled buffer from being compared.
        if (!probe(drawing, 12, read)) return false;
        if (read && std::memcmp(drawing, "TvD\0", 4) == 0)
            format = kXoImageFormatDrawing;
        else if (b[0] == 'B' && b[1] == 'M')
            format = kXoImageFormatBMP;
        else if (Starts(b, "#define"))
            format = kXoImageFormatXBM;
        else if (Starts(b, "/* XPM"))
            format = kXoImageFormatXPM;
        else if (b[0] == 'P' && b[1] >= '1' && b[1] <= '6')
            format = kXoImageFormatNetpbm;
    }
    r_format = format;
    return true;
}

bool XoImageLoaderCreate(XoStreamRef stream, uint32_t format, const XoImageCodecOptions* options,
                         XoImageLoader*& r_loader) {
    XoImageLoader* loader = XoImageCodecCreateLoader(stream, format, options);
    if (loader == nullptr) return false;
    r_loader = loader;
    return true;
}

bool XoImageLoaderCreateForStream(XoStreamRef stream, const XoImageCodecOptions* options,
                                  XoImageLoader*& r_loader) {
    uint32_t format;
    // The order matters: format is set only when identification succeeds, and the short circuit
    // keeps the factory from seeing it otherwise.
    return XoImageLoaderIdentify(stream, format) && XoImageLoaderCreate(stream, format, options, r_loader);
}

void XoImageLoaderDestroy(XoImageLoader* loader) {
    delete loader;
}

uint32_t XoImageFormatToCompression(uint32_t format) {
    switch (format) {
    case kXoImageFormatGIF:
        return kXoCompressedImageGIF;
    case kXoImageFormatPNG:
        return kXoCompressedImagePNG;
    case kXoImageFormatJPEG:
        return kXoCompressedImageJPEG;
    case kXoImageFormatDrawing:
        return kXoCompressedImageDrawing;
    default:
        return 0;
    }
}

// PNG over libpng. libpng reports errors by a long jump back into the operation that set the
// jump buffer, so the functions that set one keep everything they must free in the loader or in
// plain state records, never in objects with destructors.
#include "images/formats/png_codec.h"

#include "foundation/values/error.h"
#include "images/formats/image_budget.h"
#include "images/formats/image_codecs.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Reads a PNG into one 32-bit frame and writes bitmaps as palette or true-colour PNGs through
// libpng. Loading has two stages on one loader: readHeader creates the libpng structs, reads up to
// the image data and keeps the depth and colour type, then readFrames sets the conversions and
// reads the rows. Bytes arrive through ReadCallback, which follows the chunk structure alongside
// libpng. Writing goes from StartWrite through WriteHeader to the rows, with WriteCallback
// counting the bytes. A libpng error leaves its text in this per-thread buffer and jumps back to
// the running operation, which then returns false.
thread_local char g_last_error[128];

// Chunks beyond the image data (text, profiles) are bounded; the image size is checked
// against the pixel budget after the header.
constexpr png_alloc_size_t kChunkLimit = png_alloc_size_t{16} << 20;

// Must not return, because libpng treats its error call as final. The jump lands in the function
// that last ran setjmp on this struct, so that function must still be active.
[[noreturn]] void ErrorHandler(png_structp png, png_const_charp message) {
    std::snprintf(g_last_error, sizeof g_last_error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped, so they neither stop a load nor overwrite the last error text.
void WarningHandler(png_structp, png_const_charp) {}

// What the read callback knows of the chunk structure: libpng allocates a chunk's whole data
// as soon as it has read the chunk's length, so every length is checked as its header passes,
// before libpng sees it. A chunk may not claim more than the stream holds after its header (its
// data and CRC), nor, for a chunk libpng keeps whole (anything but image data), more than the
// pixel budget's memory when the stream cannot tell what it holds.
struct ReadState {
    XoStreamRef stream = nullptr;
    // Signature bytes still to pass, then the header bytes gathered and the bytes of the
    // current chunk's data and CRC still to pass.
    uint32_t signature_left = 8;
    // Goes back to 0 when the eighth byte arrives, so it is below 8 whenever a new step is chosen.
    uint32_t header_have = 0;
    uint8_t header[8] = {};
    uint64_t chunk_left = 0;
};

constexpr uint64_t kChunkMemoryLimit = kXoImageMaxPixels * 4;

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

bool ChunkFits(const ReadState& state) {
    // Widened to 64 bits so that adding the 4 CRC bytes cannot wrap: a claimed length of
    // 0xFFFFFFFF gives 0x100000003.
    uint64_t length = BigEndian32(state.header);
    uint32_t available = 0;
    if (XoStreamGetAvailableForRead(state.stream, available)) return length + 4 <= available;
    return std::memcmp(state.header + 4, "IDAT", 4) == 0 || length <= kChunkMemoryLimit;
}

void ReadCallback(png_structp png, png_bytep data, size_t length) {
    ReadState* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // The stream counts in 32 bits, so a longer request fails here before the cast could cut it
    // short.
    if (length > UINT32_MAX || !XoImageStreamRead(state->stream, data, uint32_t(length)))
        png_error(png, "pnglib read error");
    // Follow the chunks through what was read (libpng reads no chunk's header together with
    // other bytes, but nothing here relies on it).
    for (size_t at = 0; at < length;) {
        // Each branch moves at least one byte, so the loop ends. In an ordinary file the first 8
        // bytes use up the signature, the next 8 give the IHDR length of 13, and chunk_left
        // becomes 17 for its data and CRC.
        size_t step;
        if (state->signature_left > 0) {
            step = std::min<size_t>(state->signature_left, length - at);
            state->signature_left -= uint32_t(step);
        } else if (state->chunk_left > 0) {
            step = size_t(std::min<uint64_t>(state->chunk_left, length - at));
            state->chunk_left -= step;
        } else {
            step = std::min<size_t>(8 - state->header_have, length - at);
            std::memcpy(state->header + state->header_have, data + at, step);
            state->header_have += uint32_t(step);
            if (state->header_have == 8) {
                state->header_have = 0;
                if (!ChunkFits(*state)) png_error(png, "pnglib read error");
                // Even an empty chunk leaves its 4 CRC bytes to pass, so they are not mistaken for
                // the next header.
                state->chunk_left = uint64_t{BigEndian32(state->header)} + 4;
            }
        }
        at += step;
    }
}

struct WriteState {
    XoStreamRef stream;
    uint32_t written;
};

void WriteCallback(png_structp png, png_bytep data, size_t length) {
    WriteState* state = static_cast<WriteState*>(png_get_io_ptr(png));
    // The first test keeps the 32-bit byte count from wrapping.
    if (length > UINT32_MAX - state->written || !XoStreamWrite(state->stream, data, uint32_t(length))) {
        // The stream's own error is cleared, leaving the PNG error text to report the failure; a
        // pending out-of-memory error stays for the caller to see.
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        png_error(png, "pnglib write error");
    }
    state->written += uint32_t(length);
}

void FlushCallback(png_structp) {}

class PNGLoader final : public XoImageLoader {
  public:
    using XoImageLoader::XoImageLoader;
    ~PNGLoader() override {
        // Work left over from a read goes first, then the structs. readHeader may have stopped
        // half-way, so the info pointers can still be null, which libpng accepts.
        DiscardPending();
        if (m_png != nullptr) png_destroy_read_struct(&m_png, &m_info, &m_end);
    }
    uint32_t formatCode() const override { return kXoImageFormatPNG; }

  protected:
    bool readHeader(Header& r_header, XoImageMetadata& x_metadata) override;
    bool readFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count) override;

  private:
    // Both pointers are cleared once released, so this can run after a jump, at the end of a good
    // read and again in the destructor without freeing twice.
    void DiscardPending() {
        XoImageBitmapDestroy(m_bitmap);
        m_bitmap = nullptr;
        const XoImageColorTransformer* transformer = options().transformer;
        if (m_transform != nullptr) transformer->release(transformer->context, m_transform);
        m_transform = nullptr;
    }
    bool CreateTransform();

    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    png_infop m_end = nullptr;
    int m_bit_depth = 0;
    int m_color_type = 0;
    // What a frame read has made so far, freed when the library jumps out.
    XoImageBitmap* m_bitmap = nullptr;
    void* m_transform = nullptr;
    // libpng holds a pointer to this record from readHeader on, so it lives in the loader and not
    // in a stack frame.
    ReadState m_read;
};

bool PNGLoader::readHeader(Header& r_header, XoImageMetadata& x_metadata) {
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorHandler, WarningHandler);
    if (m_png == nullptr) return XoErrorThrowOutOfMemory();
    m_info = png_create_info_struct(m_png);
    m_end = png_create_info_struct(m_png);
    // The structs made so far stay in the members, where the destructor frees them.
    if (m_info == nullptr || m_end == nullptr) return XoErrorThrowOutOfMemory();
    if (setjmp(png_jmpbuf(m_png))) return false;
    // The limits must be set before png_read_info, which checks the image header against them.
    png_set_user_limits(m_png, kXoImageMaxDimension, kXoImageMaxDimension);
    png_set_chunk_malloc_max(m_png, kChunkLimit);
    png_set_chunk_cache_max(m_png, 1000);
    m_read.stream = stream();
    png_set_read_fn(m_png, &m_read, ReadCallback);
    png_read_info(m_png, m_info);
    png_uint_32 width, height;
    int interlace, compression, filter;
    png_get_IHDR(m_png, m_info, &width, &height, &m_bit_depth, &m_color_type, &interlace, &compression,
                 &filter);
    if (!XoImageSizeIsWithinBudget(width, height)) {
        std::snprintf(g_last_error, sizeof g_last_error, "image too large");
        return false;
    }
    png_uint_32 x_ppm, y_ppm;
    int unit;
    if (png_get_pHYs(m_png, m_info, &x_ppm, &y_ppm, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
        // Pixels per metre become pixels per inch, rounded: 2835 × 0.0254 = 72.009 gives 72. A
        // pHYs chunk without the metre unit states just an aspect ratio and is passed over.
        x_metadata.density = std::floor(x_ppm * 0.0254 + 0.5);
        x_metadata.flags |= kXoImageMetadataDensity;
    }
    r_header = {width, height, 0, 0, nullptr, 1};
    return true;
}

// Offers the file's colour description to the caller's transformer: the embedded profile first,
// then the sRGB intent, then chromaticities with gamma. False means there is no transformer, no
// such description, or no transform made from it; readFrames then corrects by gamma instead.
bool PNGLoader::CreateTransform() {
    const XoImageColorTransformer* transformer = options().transformer;
    if (transformer == nullptr) return false;
    XoImageColorSpaceInfo info{};
    png_charp name;
    int compression;
    png_bytep profile;
    png_uint_32 profile_length;
    int intent;
    double gamma;
    // The first eight values are the x and y of white, red, green and blue, in that order; the
    // gamma follows as the ninth.
    double* c = info.calibrated;
    if (png_get_iCCP(m_png, m_info, &name, &compression, &profile, &profile_length) != 0) {
        info.kind = 3;
        info.profile = profile;
        info.profile_length = profile_length;
    } else if (png_get_sRGB(m_png, m_info, &intent) != 0) {
        info.kind = 2;
        info.intent = uint32_t(intent);
    } else if (png_get_cHRM(m_png, m_info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) != 0 &&
               png_get_gAMA(m_png, m_info, &gamma) != 0) {
        info.kind = 1;
        c[8] = gamma;
    } else {
        return false;
    }
    return transformer->create(transformer->context, info, m_transform) && m_transform != nullptr;
}

bool PNGLoader::readFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count) {
    // The jump buffer is set again because the one from readHeader died when that method returned.
    // The bitmap and transform are members, so their values survive the jump, which locals changed
    // after setjmp need not.
    if (setjmp(png_jmpbuf(m_png))) {
        DiscardPending();
        return false;
    }
    if (!XoImageBitmapCreate(width(), height(), m_bitmap)) return false;
    std::memset(m_bitmap->pixels, 0, size_t{m_bitmap->stride} * m_bitmap->height);
    // Gives 7 passes for an interlaced file and 1 otherwise; it has to come before
    // png_read_update_info.
    int passes = png_set_interlace_handling(m_png);
    if (m_color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(m_png);
    if (m_color_type == PNG_COLOR_TYPE_GRAY || m_color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(m_png);
    bool has_trns = png_get_valid(m_png, m_info, PNG_INFO_tRNS) != 0;
    if (has_trns) {
        png_set_tRNS_to_alpha(m_png);
        m_bitmap->has_transparency = true;
    }
    if ((m_color_type & PNG_COLOR_MASK_ALPHA) != 0) {
        // Alpha has one source: the colour type, the tRNS chunk or a constant 0xFF. Each way
        // yields the four bytes per pixel that the row size check demands.
        m_bitmap->has_transparency = m_bitmap->has_partial_alpha = true;
    } else if (!has_trns) {
        png_set_add_alpha(m_png, 0xFF, PNG_FILLER_AFTER);
    }
    if (m_bit_depth == 16) png_set_strip_16(m_png);
    png_set_bgr(m_png);
    if (!CreateTransform()) {
        double file_gamma;
        // Without a gAMA chunk the file is taken to be encoded with about 1/2.2.
        if (png_get_gAMA(m_png, m_info, &file_gamma) == 0) file_gamma = 0.45;
        png_set_gamma(m_png, XoImageScreenGamma(&options()), file_gamma);
    }
    png_read_update_info(m_png, m_info);
    // png_read_row writes this many bytes into a bitmap row, so a mismatch stops the read before a
    // row is touched.
    if (png_get_rowbytes(m_png, m_info) != size_t{width()} * 4) png_error(m_png, "unexpected row size");
    // Each interlace pass goes over the rows again and fills in its own pixels, so the rows must
    // keep their contents between passes.
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height(); ++y)
            png_read_row(m_png, reinterpret_cast<png_bytep>(XoImageBitmapRow(m_bitmap, y)), nullptr);
    // Reads the chunks after the image too; an error there discards the frame although its rows
    // are complete.
    png_read_end(m_png, m_end);
    if (m_transform != nullptr)
        options().transformer->apply(options().transformer->context, m_transform, m_bitmap);
    XoImageBitmap* bitmap = m_bitmap;
    // Ownership leaves the member first, so DiscardPending frees the transform and not the
    // finished bitmap.
    m_bitmap = nullptr;
    DiscardPending();
    return XoImageSingleFrame(bitmap, r_frames, r_count);
}

// The chunks both writers put before the palette: header, gamma and density.
void WriteHeader(png_structp png, png_infop info, uint32_t width, uint32_t height, int color_type,
                 const XoImageMetadata* metadata, const XoImageCodecOptions* options) {
    png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_gAMA(png, info, 1.0 / XoImageScreenGamma(options));
    if (metadata != nullptr && (metadata->flags & kXoImageMetadataDensity) != 0 && metadata->density > 0) {
        double ppm = metadata->density / 0.0254;
        // Capped first because casting a double beyond 32 bits is undefined. The cast truncates: a
        // density of 72 becomes 2834, which readHeader rounds back to 72.
        png_uint_32 value = ppm < 4e9 ? png_uint_32(ppm) : 4000000000u;
        png_set_pHYs(png, info, value, value, PNG_RESOLUTION_METER);
    }
}

struct WriteJob {
    png_structp png;
    png_infop info;
    WriteState state;
};

// After success `job` must stay at its address until the struct is destroyed, as libpng points
// into it. After failure the caller has nothing to free.
bool StartWrite(WriteJob& job, XoStreamRef stream) {
    job.state = {stream, 0};
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorHandler, WarningHandler);
    if (job.png == nullptr) return XoErrorThrowOutOfMemory();
    job.info = png_create_info_struct(job.png);
    if (job.info == nullptr) {
        png_destroy_write_struct(&job.png, nullptr);
        return XoErrorThrowOutOfMemory();
    }
    png_set_write_fn(job.png, &job.state, WriteCallback, FlushCallback);
    return true;
}

bool WriteTrueColour(const XoImageBitmap* bitmap, const XoImageMetadata* metadata,
                     const XoImageCodecOptions* options, XoStreamRef stream, uint32_t& r_written) {
    WriteJob job;
    if (!StartWrite(job, stream)) return false;
    // The two pointers were set before setjmp and are not changed until they are destroyed, so
    // they still hold after a jump.
    if (setjmp(png_jmpbuf(job.png))) {
        png_destroy_write_struct(&job.png, &job.info);
        return false;
    }
    WriteHeader(job.png, job.info, bitmap->width, bitmap->height,
                bitmap->has_transparency ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, metadata, options);
    png_write_info(job.png, job.info);
    // Drops the fourth byte of each pixel, which an RGB file has no room for. It comes after
    // png_write_info because libpng must already know the colour type.
    if (!bitmap->has_transparency) png_set_filler(job.png, 0, PNG_FILLER_AFTER);
    png_set_bgr(job.png);
    for (uint32_t y = 0; y < bitmap->height; ++y)
        png_write_row(job.png, reinterpret_cast<png_const_bytep>(XoImageBitmapRow(bitmap, y)));
    png_write_end(job.png, job.info);
    png_destroy_write_struct(&job.png, &job.info);
    r_written = job.state.written;
    return true;
}

} // namespace

XoImageLoader* XoPNGLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options) {
    return new (std::nothrow) PNGLoader(stream, options);
}

const char* XoPNGLastError() {
    return g_last_error;
}

bool XoImageWritePNG(const XoImageBitmap* bitmap, const XoImageMetadata* metadata,
                     const XoImageCodecOptions* options, XoStreamRef stream, uint32_t& r_written) {
    XoIndexedImageBitmap* indexed;
    if (XoImageBitmapToIndexedExact(bitmap, indexed)) {
        bool ok = XoImageWritePNGIndexed(indexed, metadata, options, stream, r_written);
        XoIndexedImageBitmapDestroy(indexed);
        return ok;
    }
    // The exact conversion also fails for a bitmap with too many colours. The pending error tells
    // a lack of memory apart, which has to be reported and not followed by another attempt.
    if (XoErrorIsPendingOutOfMemory()) return false;
    return WriteTrueColour(bitmap, metadata, options, stream, r_written);
}

bool XoImageWritePNGIndexed(const XoIndexedImageBitmap* bitmap, const XoImageMetadata* metadata,
                            const XoImageCodecOptions* options, XoStreamRef stream, uint32_t& r_written) {
    // PNG needs at least one palette entry.
    png_color palette[kXoPaletteSize] = {};
    png_byte alphas[kXoPaletteSize];
    uint32_t count = bitmap->palette_count < 1     ? 1
                     : bitmap->palette_count > 256 ? 256
                                                   : bitmap->palette_count;
    for (uint32_t i = 0; i < bitmap->palette_count && i < kXoPaletteSize; ++i) {
        // Palette channels are 16 bits wide and the high byte is kept, so 0xFFFF becomes 255.
        palette[i] = {png_byte(bitmap->palette[i].red >> 8), png_byte(bitmap->palette[i].green >> 8),
                      png_byte(bitmap->palette[i].blue >> 8)};
        alphas[i] = 255;
    }
    bool transparent = XoIndexedImageBitmapHasTransparency(bitmap);
    if (transparent) alphas[bitmap->transparent_index] = 0;
    WriteJob job;
    if (!StartWrite(job, stream)) return false;
    if (setjmp(png_jmpbuf(job.png))) {
        png_destroy_write_struct(&job.png, &job.info);
        return false;
    }
    WriteHeader(job.png, job.info, bitmap->width, bitmap->height, PNG_COLOR_TYPE_PALETTE, metadata, options);
    png_set_PLTE(job.png, job.info, palette, int(count));
    // The length is palette_count and not `count`, since the alphas are filled for real palette
    // entries and not for the one added to an empty palette.
    if (transparent) png_set_tRNS(job.png, job.info, alphas, int(bitmap->palette_count), nullptr);
    png_write_info(job.png, job.info);
    for (uint32_t y = 0; y < bitmap->height; ++y)
        png_write_row(job.png, bitmap->indices + size_t{y} * bitmap->stride);
    png_write_end(job.png, job.info);
    png_destroy_write_struct(&job.png, &job.info);
    r_written = job.state.written;
    return true;
}

// JPEG over libjpeg-turbo. libjpeg reports fatal errors through its error manager, whose exit
// here jumps back into the operation that set the jump buffer; those functions keep what they
// must free in the loader or in plain records.
#include "images/formats/jpeg_codec.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/image_budget.h"
#include "images/formats/image_codecs.h"
#include "images/formats/resample.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Decodes JPEG pictures into 32-bit bitmaps and encodes such bitmaps as JPEG, with callbacks that
// connect the library to the engine's streams through 4096-byte buffers. On reading, the header
// step sets up the decompressor, collects the ICC profile and Exif orientation and checks the
// size; the frame step continues with the same decompressor, then applies colour conversion and
// finally the orientation. On writing, an outer function owns the memory while an inner one makes
// the library calls. Each operation must set its jump buffer before its first library call,
// because a fatal error does not return to its caller.
constexpr size_t kBufferSize = 4096;
// What the library may allocate for one picture (the coefficients of a progressive file).
constexpr size_t kMemoryLimit = size_t{kXoImageMaxPixels} * 8;

// The base must stay the first member: the library passes back a pointer to it, and ErrorExit
// casts that pointer to the whole record to reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// The function that called setjmp must still be active when this runs. A jump skips destructors,
// so no object that needs one may be alive in the frames it leaves.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Replaces the library's default, which prints warnings and errors to stderr.
void OutputMessage(j_common_ptr) {}

void InstallErrors(ErrorManager& errors) {
    // Fills the whole table with defaults, so it has to come before the two overrides.
    jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = OutputMessage;
}

// As with the error record, base comes first so that the cinfo->src pointer can be cast back to
// the full record.
struct Source {
    jpeg_source_mgr base;
    XoStreamRef stream;
    JOCTET buffer[kBufferSize];
};

// An empty buffer makes the library call FillInput for its first byte.
void InitSource(j_decompress_ptr cinfo) {
    cinfo->src->bytes_in_buffer = 0;
}

// Refills the buffer with what the stream says is available, at most 4096 bytes, so 10000
// available bytes arrive as 4096, 4096 and 1808. It returns TRUE or jumps out; FALSE would tell
// the library to suspend, which the callers here do not handle.
boolean FillInput(j_decompress_ptr cinfo) {
    Source* source = reinterpret_cast<Source*>(cinfo->src);
    uint32_t available = 0, count = 0;
    if (XoStreamGetAvailableForRead(source->stream, available)) {
        count = available < kBufferSize ? available : uint32_t(kBufferSize);
        // The stream promised these bytes, so failing to deliver them is an error and not the end
        // of the picture.
        if (count > 0 && !XoImageStreamRead(source->stream, source->buffer, count))
            ERREXIT(cinfo, JERR_FILE_READ);
    } else {
        // A stream that cannot tell what it holds is read byte by byte up to its end.
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        while (count < kBufferSize && XoImageStreamRead(source->stream, source->buffer + count, 1))
            ++count;
    }
    // Catches memory running out in the byte-by-byte path, where the loop merely stops; without
    // this it would pass for the end of the stream.
    if (XoErrorIsPendingOutOfMemory()) ERREXIT(cinfo, JERR_FILE_READ);
    if (count == 0) {
        // The stream ended inside the picture: an end marker, with a warning, so that the
        // library never sees an empty buffer reported as filled.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = count;
    return TRUE;
}

// Uses up buffered bytes first and skips the rest in the stream itself: a skip of 5000 with 1000
// buffered empties the buffer and moves the stream on by 4000. The library then refills the empty
// buffer when it needs the next byte.
void SkipInput(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    Source* source = reinterpret_cast<Source*>(cinfo->src);
    size_t skip = size_t(count);
    size_t from_buffer = skip < source->base.bytes_in_buffer ? skip : source->base.bytes_in_buffer;
    source->base.next_input_byte += from_buffer;
    source->base.bytes_in_buffer -= from_buffer;
    skip -= from_buffer;
    while (skip > 0) {
        uint32_t available = 0, step;
        if (XoStreamGetAvailableForRead(source->stream, available)) {
            step = skip < available ? uint32_t(skip) : available;
        } else {
            if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
            step = skip < UINT32_MAX ? uint32_t(skip) : UINT32_MAX;
        }
        // A step of 0 means that the stream has nothing left; without this test the loop would
        // never end.
        if (step == 0 || !XoStreamSkip(source->stream, step)) {
            // Skipping past the end: what follows is the end marker.
            if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
            FillInput(cinfo);
            return;
        }
        skip -= step;
    }
}

// Nothing to release. Bytes buffered beyond the end marker are not given back, so the stream may
// stand past the end of the picture after a read.
void TermSource(j_decompress_ptr) {}

struct Destination {
    jpeg_destination_mgr base;
    XoStreamRef stream;
    uint32_t written;
    JOCTET buffer[kBufferSize];
};

void InitDestination(j_compress_ptr cinfo) {
    Destination* destination = reinterpret_cast<Destination*>(cinfo->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = kBufferSize;
}

// Writes the first count bytes of the buffer and adds them to the total. The subtraction tests for
// overflow without causing it, so the total stays within 32 bits; a failed write jumps out and
// does not return.
void Flush(j_compress_ptr cinfo, size_t count) {
    Destination* destination = reinterpret_cast<Destination*>(cinfo->dest);
    if (count == 0) return;
    if (count > UINT32_MAX - destination->written ||
        !XoStreamWrite(destination->stream, destination->buffer, uint32_t(count))) {
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
    destination->written += uint32_t(count);
}

// Called when the buffer is full. The library's contract is to write the whole buffer and ignore
// free_in_buffer, which need not be up to date at this moment.
boolean EmptyOutput(j_compress_ptr cinfo) {
    Flush(cinfo, kBufferSize);
    InitDestination(cinfo);
    return TRUE;
}

// Writes the partly filled last buffer: with 4000 bytes still free, 96 are written.
void TermDestination(j_compress_ptr cinfo) {
    Flush(cinfo, kBufferSize - cinfo->dest->free_in_buffer);
}

// Progressive files: no more than the scan limit.
void Progress(j_common_ptr cinfo) {
    // The library calls this during its passes over the data. A small file can list a great many
    // scans, each costing work over the whole picture, so the limit bounds time where the pixel
    // budget bounds memory. The first test keeps the cast valid.
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kXoJPEGMaxScans)
        ERREXIT1(cinfo, JERR_BAD_SCAN_SCRIPT, kXoJPEGMaxScans);
}

// The bytes 01 12 give 274 in big-endian order and 4609 in little-endian order. The caller
// guarantees two readable bytes.
uint32_t Read16(const uint8_t* p, bool little) {
    return little ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] << 8 | p[1]);
}

// Each byte is widened to unsigned before the shift, since moving a high byte up by 24 as a signed
// int would overflow.
uint32_t Read32(const uint8_t* p, bool little) {
    return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                  : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The ICC profile from the APP2 markers, or an empty vector.
std::vector<uint8_t> AssembleProfile(j_decompress_ptr cinfo) {
    // Each piece starts with 12 identifying bytes, counting the terminating NUL, then its sequence
    // number from 1, then the number of pieces, with the profile data from byte 14. The length
    // test guarantees that the two number bytes exist.
    std::vector<const jpeg_marker_struct*> pieces;
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker != nullptr; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 2 && marker->data_length > 13 &&
            std::memcmp(marker->data, "ICC_PROFILE", 12) == 0)
            pieces.push_back(marker);
    if (pieces.empty()) return {};
    uint32_t count = pieces[0]->data[13];
    if (count == 0 || pieces.size() != count) return {};
    std::vector<const jpeg_marker_struct*> ordered(count, nullptr);
    size_t total = 0;
    for (const jpeg_marker_struct* piece : pieces) {
        uint32_t sequence = piece->data[12];
        // With as many pieces as slots, and each sequence number in range and used once, every
        // slot ends up filled, so the loop that joins them meets no null. Pieces arriving as 2, 3,
        // 1 are joined as 1, 2, 3; a gap or duplicate drops the whole profile.
        if (piece->data[13] != count || sequence < 1 || sequence > count || ordered[sequence - 1] != nullptr)
            return {};
        ordered[sequence - 1] = piece;
        total += piece->data_length - 14;
    }
    if (total == 0) return {};
    std::vector<uint8_t> profile;
    profile.reserve(total);
    for (const jpeg_marker_struct* piece : ordered)
        profile.insert(profile.end(), piece->data + 14, piece->data + piece->data_length);
    return profile;
}

// One decompressor serves both reads: readHeader creates it and leaves it positioned after the
// header, and readFrames carries on from there. It refers to the other records by address, so they
// live in the object beside it and not on the stack.
class JPEGLoader final : public XoImageLoader {
  public:
    using XoImageLoader::XoImageLoader;
    ~JPEGLoader() override {
        Discard();
        if (m_created) jpeg_destroy_decompress(&m_cinfo);
        delete m_source;
    }
    uint32_t formatCode() const override { return kXoImageFormatJPEG; }

  protected:
    bool readHeader(Header& r_header, XoImageMetadata& x_metadata) override;
    bool readFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count) override;

  private:
    // Each pointer is cleared once freed, so the destructor can run this again after a failed
    // read. A non-null m_transform implies a transformer, since only the transformer's create sets
    // it.
    void Discard() {
        XoImageBitmapDestroy(m_bitmap);
        m_bitmap = nullptr;
        std::free(m_row);
        m_row = nullptr;
        const XoImageColorTransformer* transformer = options().transformer;
        if (m_transform != nullptr) transformer->release(transformer->context, m_transform);
        m_transform = nullptr;
    }
    void Convert(uint32_t y);

    jpeg_decompress_struct m_cinfo = {};
    ErrorManager m_errors = {};
    jpeg_progress_mgr m_progress = {};
    Source* m_source = nullptr;
    bool m_created = false;
    std::vector<uint8_t> m_profile;
    uint32_t m_orientation = 0;
    // What a frame read has made so far, freed when the library jumps out.
    XoImageBitmap* m_bitmap = nullptr;
    JSAMPLE* m_row = nullptr;
    void* m_transform = nullptr;
};

bool JPEGLoader::readHeader(Header& r_header, XoImageMetadata& x_metadata) {
    m_source = new (std::nothrow) Source();
    if (m_source == nullptr) return XoErrorThrowOutOfMemory();
    InstallErrors(m_errors);
    m_cinfo.err = &m_errors.base;
    if (setjmp(m_errors.jump)) return false;
    // Set before the create call, so that a jump out of a half-finished creation still leads to
    // jpeg_destroy_decompress, which copes with that state.
    m_created = true;
    jpeg_create_decompress(&m_cinfo);
    m_cinfo.mem->max_memory_to_use = long(kMemoryLimit);
    m_progress.progress_monitor = Progress;
    m_cinfo.progress = &m_progress;
    m_source->stream = stream();
    m_source->base.init_source = InitSource;
    m_source->base.fill_input_buffer = FillInput;
    m_source->base.skip_input_data = SkipInput;
    m_source->base.resync_to_restart = jpeg_resync_to_restart;
    m_source->base.term_source = TermSource;
    m_cinfo.src = &m_source->base;
    // Must be requested before the header is read, because the library otherwise discards these
    // segments. 0xFFFF covers the longest possible segment, so none is truncated.
    jpeg_save_markers(&m_cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&m_cinfo, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&m_cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // Colour files decode straight into the bitmap's byte order: the pixel words 0xAARRGGBB lie
    // in memory as blue, green, red, alpha (alpha 255), libjpeg-turbo's extended BGRA.
    m_cinfo.out_color_space = m_cinfo.jpeg_color_space == JCS_CMYK || m_cinfo.jpeg_color_space == JCS_YCCK
                                  ? JCS_CMYK
                                  : JCS_EXT_BGRA;
    // Computes the output size without starting decompression, so that the budget check comes
    // before the bitmap is allocated.
    jpeg_calc_output_dimensions(&m_cinfo);
    if (!XoImageSizeIsWithinBudget(m_cinfo.output_width, m_cinfo.output_height)) return false;
    if (m_cinfo.density_unit == 1) {
        x_metadata.density = m_cinfo.X_density;
        x_metadata.flags |= kXoImageMetadataDensity;
    } else if (m_cinfo.density_unit == 2) {
        // Dots per centimetre become whole dots per inch, rounded: 118 × 2.54 = 299.72, plus 0.5
        // and truncated, gives 300.
        x_metadata.density = double(uint32_t(m_cinfo.X_density * 2.54 + 0.5));
        x_metadata.flags |= kXoImageMetadataDensity;
    }
    try {
        m_profile = AssembleProfile(&m_cinfo);
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
    for (jpeg_saved_marker_ptr marker = m_cinfo.marker_list; marker != nullptr; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1) {
            // Only the first APP1 segment counts, even when it holds no orientation and yields 0.
            m_orientation = XoJPEGExifOrientation(marker->data, marker->data_length);
            break;
        }
    uint32_t width = m_cinfo.output_width, height = m_cinfo.output_height;
    // Orientations 5 to 8 swap the axes, so a stored 4000 × 3000 picture with orientation 6
    // reports 3000 × 4000, matching the bitmap that readFrames turns later.
    bool turned = m_orientation >= 5 && m_orientation <= 8;
    r_header = {turned ? height : width, turned ? width : height, 0, 0, nullptr, 1};
    return true;
}

// Packs a row of four-byte samples into words with cyan lowest, then magenta, yellow and black on
// top. Files with an Adobe marker store inverted ink values, which the XOR undoes, so afterwards 0
// means no ink and 255 full ink.
void JPEGLoader::Convert(uint32_t y) {
    uint32_t* out = XoImageBitmapRow(m_bitmap, y);
    const JSAMPLE* in = m_row;
    uint32_t invert = m_cinfo.saw_Adobe_marker ? 0xFFFFFFFFu : 0;
    for (uint32_t x = 0; x < m_cinfo.output_width; ++x, in += 4)
        out[x] =
            (uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24) ^ invert;
}

bool JPEGLoader::readFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count) {
    // The jump target set by readHeader died when that function returned, so a new one is needed
    // before any library call here.
    if (setjmp(m_errors.jump)) {
        Discard();
        return false;
    }
    jpeg_start_decompress(&m_cinfo);
    // Every row is decoded before the bitmap is handed out (a file cut short decodes to its end
    // marker), so the bitmap is not cleared first.
    if (!XoImageBitmapCreate(m_cinfo.output_width, m_cinfo.output_height, m_bitmap)) return false;
    if (m_cinfo.out_color_space == JCS_CMYK) {
        m_row = static_cast<JSAMPLE*>(
            std::malloc(size_t{m_cinfo.output_width} * size_t(m_cinfo.output_components)));
        // The bitmap made so far stays in m_bitmap, and the destructor frees it.
        if (m_row == nullptr) return XoErrorThrowOutOfMemory();
        while (m_cinfo.output_scanline < m_cinfo.output_height) {
            uint32_t y = m_cinfo.output_scanline;
            JSAMPROW rows[1] = {m_row};
            // Zero rows would mean no progress and an endless loop, so it counts as an error; the
            // jump lands at the top of this same function.
            if (jpeg_read_scanlines(&m_cinfo, rows, 1) != 1) ERREXIT(&m_cinfo, JERR_FILE_READ);
            Convert(y);
        }
    } else {
        // Straight into the bitmap's rows, as many at a time as the library gives.
        constexpr uint32_t kRows = 16;
        // The library may deliver fewer rows than asked for, so each round starts again from
        // output_scanline. At row 96 of 100 only 4 row pointers are set up and requested.
        while (m_cinfo.output_scanline < m_cinfo.output_height) {
            uint32_t y = m_cinfo.output_scanline;
            uint32_t count = std::min(kRows, m_cinfo.output_height - y);
            JSAMPROW rows[kRows];
            for (uint32_t i = 0; i < count; ++i)
                rows[i] = reinterpret_cast<JSAMPROW>(XoImageBitmapRow(m_bitmap, y + i));
            if (jpeg_read_scanlines(&m_cinfo, rows, count) == 0) ERREXIT(&m_cinfo, JERR_FILE_READ);
        }
    }
    bool transformed = false;
    const XoImageColorTransformer* transformer = options().transformer;
    // Runs while a CMYK picture still holds its ink values, since the embedded profile describes
    // the file's own colour space. If no transform can be made, the plain conversion below takes
    // over.
    if (!m_profile.empty() && transformer != nullptr) {
        XoImageColorSpaceInfo info{};
        info.kind = 3;
        info.profile = m_profile.data();
        info.profile_length = uint32_t(m_profile.size());
        if (transformer->create(transformer->context, info, m_transform) && m_transform != nullptr) {
            transformer->apply(transformer->context, m_transform, m_bitmap);
            transformed = true;
        }
    }
    if (m_cinfo.out_color_space == JCS_CMYK && !transformed)
        for (uint32_t y = 0; y < m_bitmap->height; ++y) {
            uint32_t* row = XoImageBitmapRow(m_bitmap, y);
            for (uint32_t x = 0; x < m_bitmap->width; ++x) {
                uint32_t c = row[x] & 255, m = (row[x] >> 8) & 255, yellow = (row[x] >> 16) & 255,
                         k = row[x] >> 24;
                // Each channel is the light left by its ink and by black: cyan 51 with black 51
                // gives red 204 × 204 / 255 = 163. Alpha becomes 255, replacing the black value
                // held in the top byte.
                row[x] = 0xFF000000u | ((255 - c) * (255 - k) / 255) << 16 |
                         ((255 - m) * (255 - k) / 255) << 8 | (255 - yellow) * (255 - k) / 255;
            }
        }
    // Can still jump out, so the bitmap stays in m_bitmap until this returns. No library call that
    // could raise an error follows, which makes it sound to hold the bitmap in a local afterwards.
    jpeg_finish_decompress(&m_cinfo);
    XoImageBitmap* bitmap = m_bitmap;
    m_bitmap = nullptr;
    Discard();
    XoImageBitmapApplyOrientation(bitmap, m_orientation);
    return XoImageSingleFrame(bitmap, r_frames, r_count);
}

// Owned by XoImageWriteJPEG and filled by Compress, so the buffers remain reachable for freeing
// when a jump cuts Compress short.
struct WriteJob {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    Destination* destination;
    JSAMPLE* row;
};

// Holds only plain locals, because a jump runs no destructors. The caller destroys the compressor
// and frees the buffers whichever way this ends.
bool Compress(WriteJob& job, const XoImageBitmap* bitmap, const XoImageMetadata* metadata,
              const XoImageCodecOptions* options) {
    if (setjmp(job.errors.jump)) return false;
    jpeg_create_compress(&job.cinfo);
    job.destination->base.init_destination = InitDestination;
    job.destination->base.empty_output_buffer = EmptyOutput;
    job.destination->base.term_destination = TermDestination;
    job.cinfo.dest = &job.destination->base;
    job.cinfo.image_width = bitmap->width;
    job.cinfo.image_height = bitmap->height;
    job.cinfo.input_components = 3;
    job.cinfo.in_color_space = JCS_RGB;
    // Derives its settings from in_color_space, so that has to be set first. Quality and density
    // come after it, or the defaults would overwrite them.
    jpeg_set_defaults(&job.cinfo);
    int quality = options != nullptr ? options->jpeg_quality : 100;
    jpeg_set_quality(&job.cinfo, quality < 0 ? 0 : quality > 100 ? 100 : quality, TRUE);
    // Comparing with 1 also rejects a NaN, and the upper bound keeps the conversion to an integer
    // defined. The fraction is dropped: 299.7 is written as 299.
    if (metadata != nullptr && (metadata->flags & kXoImageMetadataDensity) != 0 && metadata->density >= 1 &&
        metadata->density < 4294967296.0) {
        uint16_t density = uint16_t(uint64_t(metadata->density));
        if (density != 0) {
            job.cinfo.density_unit = 1;
            job.cinfo.X_density = job.cinfo.Y_density = density;
        }
    }
    jpeg_start_compress(&job.cinfo, TRUE);
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        const uint32_t* pixels = XoImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; ++x) {
            // Pixel 0xFF102030 becomes the bytes 10, 20, 30 in hexadecimal; the alpha is dropped,
            // as JPEG has none.
            job.row[x * 3] = JSAMPLE(pixels[x] >> 16);
            job.row[x * 3 + 1] = JSAMPLE(pixels[x] >> 8);
            job.row[x * 3 + 2] = JSAMPLE(pixels[x]);
        }
        JSAMPROW rows[1] = {job.row};
        // The row count needs no check: EmptyOutput returns TRUE or jumps, so the library does not
        // suspend and takes the row.
        jpeg_write_scanlines(&job.cinfo, rows, 1);
    }
    // Ends by calling TermDestination, so the byte total is complete only after this.
    jpeg_finish_compress(&job.cinfo);
    return true;
}

} // namespace

// Returns null when memory runs out; XoImageCodecCreateLoader turns that into the pending error.
XoImageLoader* XoJPEGLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options) {
    return new (std::nothrow) JPEGLoader(stream, options);
}

// Returns 1 to 8, or 0 when the data is not Exif, is malformed or has no usable entry. Offsets
// count from the TIFF header after the 6 identifying bytes, and the length test ensures that its 8
// bytes are present.
uint32_t XoJPEGExifOrientation(const uint8_t* data, size_t length) {
    if (length <= 13 || std::memcmp(data, "Exif\0\0", 6) != 0) return 0;
    const uint8_t* tiff = data + 6;
    size_t size = length - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return 0;
    if (Read16(tiff + 2, little) != 42) return 0;
    // Kept in 64 bits, so that adding to an offset near 2^32 cannot wrap round and pass the bounds
    // checks. The second check covers the whole table at 12 bytes an entry, so the loop needs none
    // of its own.
    uint64_t directory = Read32(tiff + 4, little);
    if (directory + 2 > size) return 0;
    uint32_t entries = Read16(tiff + directory, little);
    if (directory + 2 + uint64_t{entries} * 12 > size) return 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* entry = tiff + directory + 2 + size_t{i} * 12;
        if (Read16(entry, little) == 274) {
            uint32_t value = Read16(entry + 8, little);
            return value >= 1 && value <= 8 ? value : 0;
        }
    }
    return 0;
}

// Mirrors and flips in place first, then swaps rows and columns if needed. Orientation 6 is a
// vertical flip followed by a transpose, together a quarter turn clockwise. Values outside 1 to 8
// leave the bitmap alone.
void XoImageBitmapApplyOrientation(XoImageBitmap* bitmap, uint32_t orientation) {
    static constexpr bool kMirror[9] = {false, false, true, true, false, false, false, true, true};
    static constexpr bool kFlip[9] = {false, false, false, true, true, false, true, true, false};
    static constexpr bool kTranspose[9] = {false, false, false, false, false, true, true, true, true};
    if (orientation < 1 || orientation > 8) return;
    if (kMirror[orientation]) XoImageBitmapFlipHorizontal(bitmap);
    if (kFlip[orientation]) XoImageBitmapFlipVertical(bitmap);
    if (!kTranspose[orientation]) return;
    void* block;
    if (!XoMemoryAllocate(size_t{bitmap->width} * bitmap->height * 4 + 1, block)) {
        XoErrorReset();
        return;
    }
    uint32_t* turned = static_cast<uint32_t*>(block);
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        const uint32_t* row = XoImageBitmapRow(bitmap, y);
        // A column of the source becomes a row of the result, whose rows are bitmap->height pixels
        // long: in a 3 × 2 picture the pixel at x 2, y 1 moves to index 2 × 2 + 1 = 5.
        for (uint32_t x = 0; x < bitmap->width; ++x)
            turned[size_t{x} * bitmap->height + y] = row[x];
    }
    XoMemoryDeallocate(bitmap->pixels);
    bitmap->pixels = turned;
    std::swap(bitmap->width, bitmap->height);
    // The new block is packed without padding, so the stride, counted in bytes, follows from the
    // width after the swap.
    bitmap->stride = bitmap->width * 4;
}

bool XoImageWriteJPEG(const XoImageBitmap* bitmap, const XoImageMetadata* metadata,
                      const XoImageCodecOptions* options, XoStreamRef stream, uint32_t& r_written) {
    if (bitmap->width == 0 || bitmap->height == 0 || bitmap->width > JPEG_MAX_DIMENSION ||
        bitmap->height > JPEG_MAX_DIMENSION)
        return false;
    WriteJob job{};
    InstallErrors(job.errors);
    job.cinfo.err = &job.errors.base;
    // The parentheses zero the record, so the written total starts at 0.
    job.destination = new (std::nothrow) Destination();
    job.row = static_cast<JSAMPLE*>(std::malloc(size_t{bitmap->width} * 3));
    bool ok = job.destination != nullptr && job.row != nullptr;
    if (!ok) XoErrorThrowOutOfMemory();
    if (ok) {
        job.destination->stream = stream;
        ok = Compress(job, bitmap, metadata, options);
        jpeg_destroy_compress(&job.cinfo);
    }
    uint32_t written = job.destination != nullptr ? job.destination->written : 0;
    delete job.destination;
    std::free(job.row);
    if (!ok) return false;
    // Set only on success; after a failure the stream may already hold part of the file while
    // r_written keeps its old value.
    r_written = written;
    return true;
}

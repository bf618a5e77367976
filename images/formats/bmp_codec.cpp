// BMP reading and writing, and the raw writers. All multi-byte fields are little-endian.
#include "images/formats/bmp_codec.h"

#include "foundation/values/error.h"
#include "images/formats/image_budget.h"
#include "images/formats/image_codecs.h"

#include <new>
#include <vector>

namespace {

// Turns BMP bytes into a bitmap, and bitmaps into BMP or headerless raw bytes. Loading has two
// steps over one stream: readHeader reduces the headers to depth, compression and masks held in
// members, and readFrames continues from where the stream then stands, so their order is fixed.
// Decode reads the colour table and picks the plain or the run-length decoder. The writers build
// one row at a time and pass it to a Writer, which counts the bytes. The count reaches the caller
// only on success, though a failed write may have left bytes in the stream.
bool Read(XoStreamRef stream, uint8_t* bytes, uint32_t count) {
    return XoImageStreamRead(stream, bytes, count);
}

// Folds from the last byte down, so the first byte ends up lowest: 36 00 01 00 gives 0x00010036.
// The size must be at most 4 for the result to fit.
uint32_t Little(const uint8_t* p, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

// The size must not exceed 4, the length of the buffer. On a failed read r_value keeps its old
// value.
bool ReadLittle(XoStreamRef stream, int size, uint32_t& r_value) {
    uint8_t bytes[4];
    if (!Read(stream, bytes, uint32_t(size))) return false;
    r_value = Little(bytes, size);
    return true;
}

// The bytes left in the stream, for counts read from the file (unbounded for a stream that
// cannot tell: its reads then fail where the data ends).
uint64_t Remaining(XoStreamRef stream) {
    uint32_t available = 0;
    if (!XoStreamGetAvailableForRead(stream, available)) {
        // Not knowing the length is no failure of the load, so the error is cleared. An
        // out-of-memory error stays pending, although the function answers the same way.
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        return UINT64_MAX;
    }
    return available;
}

// One colour channel of a bit-field pixel: the mask, the position of its lowest set bit, and the
// largest value the channel can hold, used to scale it to 0 to 255.
struct Mask {
    uint32_t mask = 0, shift = 0, maximum = 1;
    explicit Mask(uint32_t value = 0) : mask(value) {
        // A zero mask must leave here, because the loop below ends only at a set bit. With shift 0
        // and maximum 1 its channel is then 0 for each pixel.
        if (value == 0) return;
        while ((value >> shift & 1) == 0)
            ++shift;
        maximum = value >> shift;
        if (maximum == 0) maximum = 1;
    }
    // For mask 0x7C00 the shift is 10 and the maximum 31, so a stored 31 gives 255 and a stored 16
    // gives 16 * 255 / 31 = 131, rounded down.
    uint32_t channel(uint32_t pixel) const { return (((pixel & mask) >> shift) & 0xFF) * 255 / maximum; }
};

class BMPLoader final : public XoImageLoader {
  public:
    using XoImageLoader::XoImageLoader;
    uint32_t formatCode() const override { return kXoImageFormatBMP; }

  protected:
    bool readHeader(Header& r_header, XoImageMetadata&) override;
    bool readFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count) override {
        // The decoders allocate vectors; a bad_alloc from them is turned into the engine's pending
        // error here, so it does not leave the loader as an exception.
        try {
            return Decode(r_frames, r_count);
        } catch (const std::bad_alloc&) {
            return XoErrorThrowOutOfMemory();
        }
    }

  private:
    bool Decode(XoImageBitmapFrame*& r_frames, uint32_t& r_count);
    bool DecodeRows(XoImageBitmap* bitmap, const std::vector<uint32_t>& table);
    bool DecodeRunLength(XoImageBitmap* bitmap, const std::vector<uint32_t>& table);
    // Maps the n-th row in the file to its bitmap row. In a bottom-up file of height 10, file row
    // 0 lands in bitmap row 9.
    uint32_t* Row(XoImageBitmap* bitmap, uint32_t y) const {
        return XoImageBitmapRow(bitmap, m_top_down ? y : bitmap->height - 1 - y);
    }

    // Set by readHeader and read by the decoders. The compression is the normalised one:
    // uncompressed 16-bit files are stored here as bit fields (3).
    uint32_t m_bit_count = 0, m_compression = 0, m_colours_used = 0;
    // Red, green, blue and alpha, in this order. An alpha mask of 0 means that the pixels are
    // opaque.
    uint32_t m_masks[4] = {};
    bool m_top_down = false, m_core = false;
};

bool BMPLoader::readHeader(Header& r_header, XoImageMetadata&) {
    XoStreamRef in = stream();
    uint8_t file[14], info[124];
    uint32_t size;
    if (!Read(in, file, 14) || !ReadLittle(in, 4, size)) return false;
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 108 && size != 124) return false;
    // The size field counts its own 4 bytes, which are already read. For the two long headers only
    // the part up to the alpha mask is kept (4 + 52 = 56 bytes) and the rest is skipped below, so
    // the stream ends up just behind the header for each size.
    uint32_t head = size == 108 || size == 124 ? 52 : size - 4;
    if (!Read(in, info, head)) return false;
    if (size > 56 && !XoStreamSkip(in, size - 56)) {
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        return false;
    }
    // Signed 64-bit, so that a height of -2147483648 can be negated below without overflow.
    int64_t width, height;
    uint32_t planes;
    m_core = size == 12;
    if (m_core) {
        width = Little(info, 2), height = Little(info + 2, 2);
        planes = Little(info + 4, 2), m_bit_count = Little(info + 6, 2);
    } else {
        width = int32_t(Little(info, 4)), height = int32_t(Little(info + 4, 4));
        planes = Little(info + 8, 2), m_bit_count = Little(info + 10, 2);
        m_compression = Little(info + 12, 4);
        m_colours_used = Little(info + 28, 4);
        // The header length decides which masks exist: with 40 bytes (head 36) none is read, with
        // 52 the three colours, and from 56 on alpha too.
        for (uint32_t i = 0; i < 4 && 36 + 4 * i + 4 <= head; ++i)
            m_masks[i] = Little(info + 36 + 4 * i, 4);
    }
    if (planes != 1) return false;
    switch (m_bit_count) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    // Uncompressed 16-bit pixels are 5-5-5, so they are given those masks and share the bit-field
    // path instead of needing a decoder branch of their own.
    if (m_compression == 0 && m_bit_count == 16) {
        m_compression = 3;
        m_masks[0] = 0x7C00, m_masks[1] = 0x03E0, m_masks[2] = 0x001F, m_masks[3] = 0;
    } else if (m_compression == 3 && size == 40) {
        // A 40-byte header has no room for masks; they follow it in the file. They must be
        // consumed here, or the pixel data would start 12 bytes too early.
        for (uint32_t i = 0; i < 3; ++i)
            if (!ReadLittle(in, 4, m_masks[i])) return false;
    }
    // Run-length data needs its own depth; bit fields a depth above 8.
    if (m_compression > 3 || (m_compression == 1 && m_bit_count != 8) ||
        (m_compression == 2 && m_bit_count != 4) || (m_compression == 3 && m_bit_count <= 8))
        return false;
    // A negative height marks a file whose first row is the top one. The short header stores its
    // height as an unsigned 16-bit value, so it cannot express this.
    if (height < 0 && !m_core) {
        m_top_down = true;
        height = -height;
    }
    // The width is tested for sign before the cast, which would turn a negative value into a huge
    // one. Nothing has been allocated for pixels yet.
    if (width <= 0 || !XoImageSizeIsWithinBudget(uint64_t(width), uint64_t(height))) return false;
    r_header = {uint32_t(width), uint32_t(height), Little(file + 6, 2), Little(file + 8, 2), nullptr, 1};
    return true;
}

bool BMPLoader::Decode(XoImageBitmapFrame*& r_frames, uint32_t& r_count) {
    XoStreamRef in = stream();
    std::vector<uint32_t> table;
    if (m_bit_count <= 8) {
        // A count of 0 means a full table, for example 16 entries at 4 bits. The value is 64 bits
        // wide because the count comes from the file and is multiplied by the entry size below.
        uint64_t used = m_colours_used == 0 ? 1u << m_bit_count : m_colours_used;
        // The short header's table has 3-byte entries, blue, green, red; the others add a fourth
        // byte, which is read and ignored.
        uint32_t entry = m_core ? 3 : 4;
        // The table is checked against the bytes that remain before anything is read.
        if (used * entry > Remaining(in)) return false;
        // Indices past the entries in the file give opaque black.
        uint32_t kept = used > 256 ? 256 : uint32_t(used);
        table.assign(kept, 0xFF000000u);
        // Entries past the 256 kept are still read, because the pixels begin after the last one.
        for (uint64_t i = 0; i < used; ++i) {
            uint8_t bgr[4];
            if (!Read(in, bgr, entry)) return false;
            if (i < kept) table[i] = 0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
        }
    }
    XoImageBitmap* bitmap;
    if (!XoImageBitmapCreate(width(), height(), bitmap)) return false;
    // Starts from transparent pixels, which matters for run-length data that skips some. The flag
    // set next stays false unless a decoder recomputes it, which is needed only where pixels can
    // end up with an alpha below 255.
    XoImageBitmapClear(bitmap);
    bitmap->has_transparency = false;
    bool ok =
        m_compression == 1 || m_compression == 2 ? DecodeRunLength(bitmap, table) : DecodeRows(bitmap, table);
    // When a decoder returns false, the half-filled bitmap is destroyed and the caller gets no
    // partial picture.
    if (!ok) {
        XoImageBitmapDestroy(bitmap);
        return false;
    }
    return XoImageSingleFrame(bitmap, r_frames, r_count);
}

bool BMPLoader::DecodeRows(XoImageBitmap* bitmap, const std::vector<uint32_t>& table) {
    uint32_t w = bitmap->width;
    // Rows are padded to a multiple of 4 bytes. At 24 bits and width 5, 15 bytes are used: (120 +
    // 31) / 8 = 18, rounded down to 16.
    uint64_t row_size = ((uint64_t{m_bit_count} * w + 31) / 8) & ~uint64_t{3};
    // The whole raster must be present before the row buffer is allocated, so a short file fails
    // early. A stream of unknown length passes and fails at the read that runs out.
    if (row_size * bitmap->height > Remaining(stream())) return false;
    std::vector<uint8_t> row(row_size);
    Mask masks[4] = {Mask(m_masks[0]), Mask(m_masks[1]), Mask(m_masks[2]), Mask(m_masks[3])};
    bool alpha = m_compression == 3 && m_masks[3] != 0;
    // Bytes per pixel for the bit-field branch: 16, 24 and 32 bits give 2, 3 and 4.
    uint32_t bytes = (m_bit_count - 1) / 8 + 1;
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        if (!Read(stream(), row.data(), uint32_t(row_size))) return false;
        uint32_t* out = Row(bitmap, y);
        for (uint32_t x = 0; x < w; ++x) {
            if (m_compression == 3) {
                uint32_t pixel = Little(row.data() + size_t{x} * bytes, int(bytes));
                out[x] = (alpha ? masks[3].channel(pixel) : 255) << 24 | masks[0].channel(pixel) << 16 |
                         masks[1].channel(pixel) << 8 | masks[2].channel(pixel);
            } else if (m_bit_count == 24 || m_bit_count == 32) {
                const uint8_t* p = row.data() + size_t{x} * (m_bit_count / 8);
                out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            } else {
                // Pixels are packed from the top bit of each byte. At 4 bits, pixel 3 starts at
                // bit 12, which is byte 1 with shift 8 - 4 - 4 = 0, its low half.
                uint32_t bit = x * m_bit_count;
                uint32_t index = (row[bit / 8] >> (8 - m_bit_count - bit % 8)) & ((1u << m_bit_count) - 1);
                // An index beyond the table gives opaque black.
                out[x] = index < table.size() ? table[index] : 0xFF000000u;
            }
        }
    }
    if (alpha) XoImageBitmapCheckTransparency(bitmap);
    return true;
}

bool BMPLoader::DecodeRunLength(XoImageBitmap* bitmap, const std::vector<uint32_t>& table) {
    bool four = m_compression == 2;
    // The position is 64 bits wide and may run past the picture, since runs and deltas are not
    // limited by its size.
    uint64_t x = 0, y = 0;
    auto put = [&](uint32_t index) {
        // Pixels outside the picture or with an index beyond the table are dropped, but the
        // position still advances, so later pixels keep their place. Runs do not wrap to the next
        // row; only the end-of-line code and deltas change y.
        if (index < table.size() && x < bitmap->width && y < bitmap->height)
            Row(bitmap, uint32_t(y))[x] = table[index];
        ++x;
    };
    // Only the end-of-bitmap code leaves this loop with success; data that stops before it fails
    // the decode.
    for (;;) {
        uint8_t pair[2];
        if (!Read(stream(), pair, 2)) return false;
        if (pair[0] > 0) {
            // A repeated run. In the 4-bit form the two halves of the byte alternate: 05 12 gives
            // the indices 1, 2, 1, 2, 1.
            for (uint32_t i = 0; i < pair[0]; ++i)
                put(four ? (i % 2 == 0 ? pair[1] >> 4 : pair[1] & 15) : pair[1]);
        } else if (pair[1] == 0) {
            ++y, x = 0;
        } else if (pair[1] == 1) {
            break;
        } else if (pair[1] == 2) {
            uint8_t delta[2];
            if (!Read(stream(), delta, 2)) return false;
            // A delta moves right and on in file order without drawing, so the skipped pixels keep
            // their cleared value.
            x += delta[0], y += delta[1];
        } else {
            uint32_t n = pair[1];
            // Literal pixels are padded to an even number of bytes. Five 4-bit pixels take 3 bytes
            // and one of padding. The longest case, 255 bytes plus padding, just fills the
            // 256-byte buffer.
            uint32_t count = four ? (n + 1) / 2 : n;
            uint8_t run[256];
            if (!Read(stream(), run, count + (count & 1))) return false;
            for (uint32_t i = 0; i < n; ++i)
                put(four ? (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 15) : run[i]);
        }
    }
    // Pixels the runs never reached stay transparent.
    XoImageBitmapCheckTransparency(bitmap);
    return true;
}

// A stream with a count of the bytes it has accepted; a failed put leaves the count as it was.
struct Writer {
    XoStreamRef stream;
    uint32_t written = 0;
    bool put(const std::vector<uint8_t>& bytes) {
        if (bytes.empty()) return true;
        if (!XoStreamWrite(stream, bytes.data(), uint32_t(bytes.size()))) {
            // The caller learns of a failed write from the false result alone; only an
            // out-of-memory error stays pending.
            if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
            return false;
        }
        written += uint32_t(bytes.size());
        return true;
    }
};

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Packs a row of indices most significant bit first into `out` (already zeroed).
void PackIndices(const uint8_t* indices, uint32_t width, uint32_t bits, uint8_t* out) {
    for (uint32_t x = 0; x < width; ++x) {
        // The same layout as the index branch of DecodeRows, in reverse. The bits are combined
        // with OR, so leftovers in the buffer would corrupt the result.
        uint32_t bit = x * bits;
        out[bit / 8] |= uint8_t((indices[x] & ((1u << bits) - 1)) << (8 - bits - bit % 8));
    }
}

bool WriteBMP(const XoImageBitmap* bitmap, const XoIndexedImageBitmap* indexed, Writer& writer) {
    uint32_t n = indexed != nullptr ? indexed->palette_count : 0;
    // No 2-bit files are written: three colours already take 4 bits.
    uint32_t bits = indexed == nullptr ? 24 : n <= 2 ? 1 : n <= 16 ? 4 : 8;
    // A 24-bit picture of 3 by 2 pixels has rows of 9 bytes padded to 12, so the image takes 24
    // bytes and the file 78.
    uint64_t row_size = ((uint64_t{bits} * bitmap->width + 31) / 8) & ~uint64_t{3};
    uint64_t image_size = row_size * bitmap->height;
    // The sums are made in 64 bits and checked before any output, because the file's size fields
    // hold only 32.
    if (image_size + 4 * n + 54 > UINT32_MAX) return false;
    std::vector<uint8_t> header = {'B', 'M'};
    PutLittle(header, uint32_t(image_size) + 4 * n + 54, 4);
    PutLittle(header, 0, 4);
    // The offset of the pixels: 14 bytes of file header, 40 of info header and 4 for each palette
    // entry.
    PutLittle(header, 4 * n + 54, 4);
    // The height is written as a positive number, which promises bottom-up rows; the loop below
    // has to match.
    for (uint32_t value : {40u, bitmap->width, bitmap->height})
        PutLittle(header, value, 4);
    PutLittle(header, 1, 2);
    PutLittle(header, bits, 2);
    for (uint32_t value : {0u, uint32_t(image_size), 0u, 0u, n, 0u})
        PutLittle(header, value, 4);
    for (uint32_t i = 0; i < n; ++i)
        header.insert(header.end(),
                      {uint8_t(indexed->palette[i].blue >> 8), uint8_t(indexed->palette[i].green >> 8),
                       uint8_t(indexed->palette[i].red >> 8), 0});
    if (!writer.put(header)) return false;
    std::vector<uint8_t> row(row_size);
    for (uint32_t k = 0; k < bitmap->height; ++k) {
        uint32_t y = bitmap->height - 1 - k;
        // Clears the previous row's bits for PackIndices.
        std::fill(row.begin(), row.end(), 0);
        if (indexed != nullptr) {
            PackIndices(indexed->indices + size_t{y} * indexed->stride, bitmap->width, bits, row.data());
        } else {
            const uint32_t* pixels = XoImageBitmapRow(bitmap, y);
            for (uint32_t x = 0; x < bitmap->width; ++x) {
                // Bytes go out as blue, green, red. Alpha has no place in the 24-bit form and is
                // dropped.
                row[x * 3] = uint8_t(pixels[x]);
                row[x * 3 + 1] = uint8_t(pixels[x] >> 8);
                row[x * 3 + 2] = uint8_t(pixels[x] >> 16);
            }
        }
        if (!writer.put(row)) return false;
    }
    return true;
}

} // namespace

XoImageLoader* XoBMPLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options) {
    return new (std::nothrow) BMPLoader(stream, options);
}

bool XoImageWriteBMP(const XoImageBitmap* bitmap, XoStreamRef stream, uint32_t& r_written) {
    XoIndexedImageBitmap* indexed = nullptr;
    if (!XoImageBitmapToIndexedExact(bitmap, indexed)) {
        // Having no exact palette form is expected for pictures of many colours and selects the
        // 24-bit form; only lack of memory ends the write.
        if (XoErrorIsPendingOutOfMemory()) return false;
        indexed = nullptr;
    }
    Writer writer{stream};
    bool ok;
    try {
        ok = WriteBMP(bitmap, indexed, writer);
    } catch (const std::bad_alloc&) {
        ok = XoErrorThrowOutOfMemory();
    }
    // Runs after success, failure and a caught exception alike, so it must stay ahead of the
    // return below.
    XoIndexedImageBitmapDestroy(indexed);
    if (!ok) return false;
    r_written = writer.written;
    return true;
}

bool XoImageWriteRawPixels(const XoImageBitmap* bitmap, XoStreamRef stream, uint32_t order,
                           uint32_t& r_written) {
    // The shift of each of bytes 0 to 3 within the pixel word.
    static constexpr int kShifts[4][4] = {{24, 16, 8, 0}, {24, 0, 8, 16}, {16, 8, 0, 24}, {0, 8, 16, 24}};
    // The order is also the table index, so the range has to be checked first.
    if (order < kXoRawPixelsARGB || order > kXoRawPixelsBGRA) return false;
    const int* shifts = kShifts[order - kXoRawPixelsARGB];
    Writer writer{stream};
    try {
        std::vector<uint8_t> row(size_t{bitmap->width} * 4);
        for (uint32_t y = 0; y < bitmap->height; ++y) {
            const uint32_t* pixels = XoImageBitmapRow(bitmap, y);
            for (uint32_t x = 0; x < bitmap->width; ++x)
                for (int b = 0; b < 4; ++b)
                    row[x * 4 + uint32_t(b)] = uint8_t(pixels[x] >> shifts[b]);
            if (!writer.put(row)) return false;
        }
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
    r_written = writer.written;
    return true;
}

bool XoImageWriteRawIndices(const XoImageBitmap* bitmap, XoStreamRef stream, uint32_t& r_written) {
    XoIndexedImageBitmap* indexed;
    if (!XoImageBitmapToIndexedExact(bitmap, indexed)) return false;
    // The indexed copy belongs to this function and is destroyed whether or not the write
    // succeeds.
    bool ok = XoImageWriteRawIndexedBitmap(indexed, stream, r_written);
    XoIndexedImageBitmapDestroy(indexed);
    return ok;
}

bool XoImageWriteRawIndexedBitmap(const XoIndexedImageBitmap* bitmap, XoStreamRef stream,
                                  uint32_t& r_written) {
    uint32_t bits = 1;
    // Picks the smallest of 1, 2, 4 and 8 bits that can number the palette: 3 colours take 2 bits,
    // 5 take 4. Unlike in BMP files, rows are padded only to a whole byte, so 5 pixels at 2 bits
    // take 2 bytes.
    while (bits < 8 && (1u << bits) < bitmap->palette_count)
        bits *= 2;
    Writer writer{stream};
    try {
        std::vector<uint8_t> row((uint64_t{bits} * bitmap->width + 7) / 8);
        for (uint32_t y = 0; y < bitmap->height; ++y) {
            std::fill(row.begin(), row.end(), 0);
            PackIndices(bitmap->indices + size_t{y} * bitmap->stride, bitmap->width, bits, row.data());
            if (!writer.put(row)) return false;
        }
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
    r_written = writer.written;
    return true;
}

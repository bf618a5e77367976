// Netpbm reading and the PPM and PBM-mask writers.
#include "images/formats/netpbm_codec.h"

#include "foundation/values/error.h"
#include "images/formats/image_budget.h"
#include "images/formats/image_codecs.h"
#include "images/formats/text_lines.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Decodes PBM, PGM and PPM streams, plain or raw, into one opaque 32-bit bitmap, and writes
// bitmaps out as raw PPM or as a PBM mask. Reading has two steps that share the token reader and
// the type and maximum fields: the header step fills the fields and leaves the stream on the first
// pixel byte, and the decode step continues from there, so the header has to be read first. The
// writers pass the header and then each row through one counting helper, and report the byte total
// on success alone.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Tokens and raw bytes of a Netpbm stream, read byte by byte so that nothing
// past the header is consumed ahead of the pixel data.
class TokenReader {
  public:
    explicit TokenReader(XoStreamRef stream) : m_stream(stream) {}
    // A token, comments ("#" to the end of its line) removed wherever they start.
    bool token(std::string& r_token) {
        // The single blank that ends a token is consumed and nothing after it, so raw pixel data
        // starts at the next byte read. The end of the stream also ends a token that has
        // characters, which lets a plain file stop right after its last sample.
        r_token.clear();
        char c;
        do {
            if (!XoImageStreamRead(m_stream, &c, 1)) return false;
        } while (IsBlank(c));
        for (;;) {
            if (c == '#') {
                // The comment's line end is dropped with it and does not end a token already
                // begun: "1#a", a newline and "2 " give 12.
                do {
                    if (!XoImageStreamRead(m_stream, &c, 1)) return !r_token.empty();
                } while (c != '\n' && c != '\r');
            } else {
                // Bounds the memory that a long run without blanks can take: a token has at most
                // 255 characters.
                if (r_token.size() >= 255) return false;
                r_token.push_back(c);
            }
            if (!XoImageStreamRead(m_stream, &c, 1)) return !r_token.empty();
            // A comment before any character of the token leaves the blanks after it
            // to skip.
            while (r_token.empty() && IsBlank(c))
                if (!XoImageStreamRead(m_stream, &c, 1)) return false;
            if (IsBlank(c)) return true;
        }
    }
    bool number(uint32_t& r_value) {
        std::string text;
        if (!token(text) || text.empty()) return false;
        uint64_t value = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + uint32_t(c - '0');
            // Tested after each digit, so the 64-bit value cannot wrap however long the token is;
            // 4294967296 is refused.
            if (value > UINT32_MAX) return false;
        }
        r_value = uint32_t(value);
        return true;
    }
    bool bytes(uint8_t* out, uint32_t count) { return XoImageStreamRead(m_stream, out, count); }

  private:
    XoStreamRef m_stream;
};

class NetpbmLoader final : public XoSingleFrameLoader<NetpbmLoader, kXoImageFormatNetpbm> {
  public:
    NetpbmLoader(XoStreamRef stream, const XoImageCodecOptions* options)
        : XoSingleFrameLoader(stream, options), m_reader(stream) {}

  private:
    // Lets the base template reach the private header and decode steps.
    friend XoSingleFrameLoader;
    bool readHeaderOnly(Header& r_header) {
        std::string magic;
        if (!m_reader.token(magic) || magic.size() != 2 || magic[0] != 'P' || magic[1] < '1' ||
            magic[1] > '6')
            return false;
        m_type = uint32_t(magic[1] - '0');
        uint32_t width, height;
        if (!m_reader.number(width) || !m_reader.number(height)) return false;
        // Types 1 and 4 have no maximum in their header, so m_maximum keeps its initial 1 for
        // them. For the others the lower limit of 1 keeps Scale from dividing by zero.
        if (m_type != 1 && m_type != 4 && (!m_reader.number(m_maximum) || m_maximum < 1 || m_maximum > 65535))
            return false;
        if (!XoImageSizeIsWithinBudget(width, height)) return false;
        r_header = {width, height, 0, 0, nullptr, 1};
        return true;
    }
    // Maps a sample to 0 to 255, rounding down: 7 of a maximum of 15 gives 1785 / 15 = 119. In a
    // bitmap a 1 is black, hence the inversion. The value must not exceed m_maximum, which decode
    // checks for samples that can; 65535 * 255 still fits in 32 bits.
    uint32_t Scale(uint32_t value) const {
        return m_maximum == 1 ? (1 - value) * 255 : value * 255 / m_maximum;
    }
    bool decode(XoImageBitmap* bitmap) {
        uint32_t samples = m_type == 3 || m_type == 6 ? 3 : 1;
        uint32_t sample_bytes = m_maximum < 256 ? 1 : 2;
        bool raw = m_type >= 4;
        // Bit rows are padded to whole bytes: a width of 10 takes 2 bytes.
        uint64_t row_size =
            m_type == 4 ? (uint64_t{width()} + 7) / 8 : uint64_t{width()} * samples * sample_bytes;
        // Refuses a truncated raw picture before the row buffers are allocated. Plain pictures
        // have no fixed size, so they fail at the first sample that is absent.
        if (raw && row_size * height() > XoImageStreamRemaining(stream())) return false;
        std::vector<uint8_t> row(raw ? row_size : 0);
        std::vector<uint32_t> values(size_t{width()} * samples);
        for (uint32_t y = 0; y < height(); ++y) {
            if (m_type == 4) {
                if (!m_reader.bytes(row.data(), uint32_t(row_size))) return false;
                // The leftmost pixel is the highest bit: x = 9 reads bit 6 of the second byte.
                for (uint32_t x = 0; x < width(); ++x)
                    values[x] = (row[x / 8] >> (7 - x % 8)) & 1;
            } else if (raw) {
                if (!m_reader.bytes(row.data(), uint32_t(row_size))) return false;
                // Two-byte samples are stored high byte first: 0x01, 0x02 is 258.
                for (size_t i = 0; i < values.size(); ++i)
                    values[i] = sample_bytes == 1 ? row[i] : uint32_t(row[2 * i] << 8 | row[2 * i + 1]);
                for (uint32_t v : values)
                    if (v > m_maximum) return false;
            } else {
                for (uint32_t& v : values)
                    if (!m_reader.number(v) || v > m_maximum) return false;
            }
            uint32_t* out = XoImageBitmapRow(bitmap, y);
            for (uint32_t x = 0; x < width(); ++x) {
                // With one sample per pixel, green and blue repeat the red value, which gives
                // grey.
                uint32_t r = Scale(values[x * samples]), g = r, b = r;
                if (samples == 3) g = Scale(values[x * 3 + 1]), b = Scale(values[x * 3 + 2]);
                out[x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        }
        return true;
    }

    TokenReader m_reader;
    uint32_t m_type = 0;
    uint32_t m_maximum = 1;
};

// Writes the bytes and adds them to the running total, which changes only when the write succeeds.
// A total that would pass 32 bits fails before anything is written. On failure a pending error is
// cleared unless it is out of memory, so other failures show only as the false result.
bool Put(XoStreamRef stream, const void* bytes, size_t count, uint32_t& x_written) {
    if (count == 0) return true;
    if (count > UINT32_MAX - x_written || !XoStreamWrite(stream, bytes, uint32_t(count))) {
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        return false;
    }
    x_written += uint32_t(count);
    return true;
}

} // namespace

XoImageLoader* XoNetpbmLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options) {
    // Gives null when memory runs out, without setting an error; XoImageReadNetpbmBitmap raises it
    // itself.
    return new (std::nothrow) NetpbmLoader(stream, options);
}

bool XoImageWritePPM(const XoImageBitmap* bitmap, XoStreamRef stream, uint32_t& r_written) {
    char header[64];
    int length = std::snprintf(header, sizeof header, "P6\n%u %u\n255\n", bitmap->width, bitmap->height);
    uint32_t written = 0;
    if (!Put(stream, header, size_t(length), written)) return false;
    try {
        std::vector<uint8_t> row(size_t{bitmap->width} * 3);
        for (uint32_t y = 0; y < bitmap->height; ++y) {
            const uint32_t* pixels = XoImageBitmapRow(bitmap, y);
            for (uint32_t x = 0; x < bitmap->width; ++x) {
                // Alpha is dropped and the colour bytes are written as they stand.
                row[x * 3] = uint8_t(pixels[x] >> 16);
                row[x * 3 + 1] = uint8_t(pixels[x] >> 8);
                row[x * 3 + 2] = uint8_t(pixels[x]);
            }
            if (!Put(stream, row.data(), row.size(), written)) return false;
        }
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
    // Set only here, so a failed write leaves the caller's count alone even though part of the
    // picture may already be in the stream.
    r_written = written;
    return true;
}

bool XoImageWritePBMMask(const XoImageBitmap* bitmap, XoStreamRef stream, uint32_t& r_written) {
    char header[64];
    int length = std::snprintf(header, sizeof header, "P4\n%u %u\n", bitmap->width, bitmap->height);
    uint32_t written = 0;
    if (!Put(stream, header, size_t(length), written)) return false;
    try {
        // One packed row, reused for each line; the last byte is padded when the width is not a
        // multiple of 8.
        std::vector<uint8_t> row((size_t{bitmap->width} + 7) / 8);
        for (uint32_t y = 0; y < bitmap->height; ++y) {
            XoAlphaToMaskBits(XoImageBitmapRow(bitmap, y), bitmap->stride, row.data(), uint32_t(row.size()),
                              bitmap->width, 1, 0);
            if (!Put(stream, row.data(), row.size(), written)) return false;
        }
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
    r_written = written;
    return true;
}

bool XoImageReadNetpbmBitmap(XoStreamRef stream, XoImageBitmap*& r_bitmap) {
    XoImageLoader* loader = XoNetpbmLoaderCreate(stream, nullptr);
    if (loader == nullptr) return XoErrorThrowOutOfMemory();
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    // Anything but exactly one frame counts as failure, and r_bitmap is then left untouched.
    bool ok = loader->takeFrames(frames, count) && count == 1;
    XoImageLoaderDestroy(loader);
    if (ok) {
        r_bitmap = frames[0].bitmap;
        // Ownership of the bitmap passes to the caller; without clearing the pointer, destroying
        // the frames below would take the bitmap with them.
        frames[0].bitmap = nullptr;
    }
    XoImageBitmapFramesDestroy(frames, count);
    return ok;
}

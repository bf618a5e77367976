// XWD reading: 25 big-endian header words, the window name, the colour map, the pixel data.
// Also the reader of data no other test recognised.
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "images/formats/image_budget.h"
#include "images/formats/image_codecs.h"
#include "images/formats/text_lines.h"

#include <new>
#include <vector>

namespace {

// Reads an XWD dump whose header words, indexed by these names, drive the rest. readHeader fills
// m_words, rejects counts the buffers cannot take and leaves the stream after the window name;
// Decode goes on there with the colour map and the pixel data, so the order of the two calls is
// fixed. The line length is checked against the width before pixels are read. Each pixel then
// becomes opaque 32-bit colour: black or white, a map entry, masked channels or plain bytes.
enum Word {
    kHeaderSize = 0,
    kFileVersion = 1,
    kDepth = 3,
    kWidth = 4,
    kHeight = 5,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColourCount = 19,
};

// Position and width of the lowest run of set bits in a mask: 0xF800 gives shift 11 and width 5. A
// zero mask keeps both at 0 and makes of() return 0.
struct Channel {
    uint32_t mask, shift = 0, width = 0;
    explicit Channel(uint32_t value) : mask(value) {
        if (value == 0) return;
        while ((value >> shift & 1) == 0)
            ++shift;
        while (shift + width < 32 && (value >> (shift + width) & 1) != 0)
            ++width;
    }
    uint32_t of(uint32_t pixel) const {
        uint32_t value = (pixel & mask) >> shift;
        // Scales to eight bits by shifting only, so a full five-bit channel, 31, becomes 248, not
        // 255.
        return (width <= 8 ? value << (8 - width) : value >> (width - 8)) & 0xFF;
    }
};

class XWDLoader final : public XoImageLoader {
  public:
    using XoImageLoader::XoImageLoader;
    uint32_t formatCode() const override { return kXoImageFormatXWD; }

  protected:
    bool readHeader(Header& r_header, XoImageMetadata&) override {
        uint8_t bytes[100];
        if (!XoImageStreamRead(stream(), bytes, 100)) return false;
        for (int i = 0; i < 25; ++i)
            m_words[i] = uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 |
                         uint32_t(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
        // The 356 limit leaves at most 256 bytes for the name buffer, and the 100 minimum keeps
        // the subtraction below from wrapping.
        if (m_words[kFileVersion] != 7 || m_words[kColourCount] > 256 || m_words[kHeaderSize] < 100 ||
            m_words[kHeaderSize] > 356 || !XoImageSizeIsWithinBudget(m_words[kWidth], m_words[kHeight]))
            return false;
        uint8_t name[256];
        uint32_t length = m_words[kHeaderSize] - 100;
        if (!XoImageStreamRead(stream(), name, length)) return false;
        // A name without a terminator ends with the header.
        uint32_t end = 0;
        while (end < length && name[end] != 0)
            ++end;
        XoStringRef text = nullptr;
        if (!XoStringCreateWithNativeChars(reinterpret_cast<const char*>(name), end, text)) return false;
        r_header = {m_words[kWidth], m_words[kHeight], 0, 0, text, 1};
        return true;
    }
    // The vectors in Decode are allocated before the bitmap, so their bad_alloc leaves no bitmap
    // behind when it becomes an error here.
    bool readFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count) override {
        try {
            return Decode(r_frames, r_count);
        } catch (const std::bad_alloc&) {
            return XoErrorThrowOutOfMemory();
        }
    }

  private:
    bool Decode(XoImageBitmapFrame*& r_frames, uint32_t& r_count) {
        uint32_t colours = m_words[kColourCount];
        std::vector<uint32_t> map(colours);
        for (uint32_t i = 0; i < colours; ++i) {
            uint8_t entry[12];
            if (!XoImageStreamRead(stream(), entry, 12)) return false;
            // The colours are 16-bit big-endian values at bytes 4, 6 and 8, of which the high byte
            // is kept. Entries are placed by their order; the pixel number in front is not used.
            map[i] = 0xFF000000u | uint32_t(entry[4]) << 16 | uint32_t(entry[6]) << 8 | entry[8];
        }
        uint32_t w = width(), h = height(), bpp = m_words[kBitsPerPixel], line = m_words[kBytesPerLine];
        uint32_t depth = m_words[kDepth] == 24 ? 32 : m_words[kDepth];
        // A line must hold the width at the bits per pixel, and the data the lines, before the
        // data is read.
        uint64_t needed = bpp == 1    ? (uint64_t{w} + 7) / 8
                          : bpp == 4  ? (uint64_t{w} + 1) / 2
                          : bpp == 8  ? w
                          : bpp == 16 ? uint64_t{w} * 2
                                      : uint64_t{w} * 4;
        // One-bit data holds a plane for each bit of depth, so depth 4 with 10 lines of 8 bytes is
        // 320 bytes; the loop below draws the first plane.
        uint64_t size = uint64_t{h} * line * (bpp == 1 ? depth : 1);
        if (line < needed || (bpp == 1 && depth == 0) || depth > 32 || size > UINT32_MAX ||
            size > XoImageStreamRemaining(stream()))
            return false;
        std::vector<uint8_t> data(size);
        if (!XoImageStreamRead(stream(), data.data(), uint32_t(size))) return false;
        XoImageBitmap* bitmap;
        if (!XoImageBitmapCreate(w, h, bitmap)) return false;
        Channel red(m_words[kRedMask]), green(m_words[kGreenMask]), blue(m_words[kBlueMask]);
        auto index = [&](uint32_t i) { return i < colours ? map[i] : 0xFF000000u; };
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* row = data.data() + size_t{y} * line;
            uint32_t* out = XoImageBitmapRow(bitmap, y);
            for (uint32_t x = 0; x < w; ++x) {
                switch (bpp) {
                case 1:
                    out[x] = (row[x / 8] >> (7 - x % 8) & 1) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
                    break;
                case 4:
                    // The low half comes first: byte 0x21 gives index 1, then 2.
                    out[x] = index(x % 2 == 0 ? row[x / 2] & 15 : row[x / 2] >> 4);
                    break;
                case 8:
                    out[x] = index(row[x]);
                    break;
                case 16: {
                    // Low byte first: bytes 0x00, 0xF8 give 0xF800.
                    uint32_t value = uint32_t(row[2 * x] | row[2 * x + 1] << 8);
                    out[x] = 0xFF000000u | red.of(value) << 16 | green.of(value) << 8 | blue.of(value);
                    break;
                }
                case 32: {
                    const uint8_t* p = row + size_t{x} * 4;
                    out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                    break;
                }
                default: {
                    // Other values also step four bytes, as the size check assumed, but take blue,
                    // green and red from bytes 1, 2 and 3.
                    const uint8_t* p = row + size_t{x} * 4;
                    out[x] = 0xFF000000u | uint32_t(p[3]) << 16 | uint32_t(p[2]) << 8 | p[1];
                    break;
                }
                }
            }
        }
        return XoImageSingleFrame(bitmap, r_frames, r_count);
    }

    uint32_t m_words[25] = {};
};

} // namespace

XoImageLoader* XoXWDLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options) {
    return new (std::nothrow) XWDLoader(stream, options);
}

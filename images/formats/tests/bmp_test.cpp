// BMP: the writer's depth by colour count, row padding, round trips byte for
// byte, every depth and compression of the reader, top-down rows, bit fields
// with and without alpha, run-length data, the hot spot, the raw writers, and
// hostile files.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/bmp_codec.h"
#include "images/formats/tests/image_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes WriteBMP(const XoImageBitmap* bitmap) {
    return XoTestWritten(
        [bitmap](XoStreamRef stream, uint32_t& written) { return XoImageWriteBMP(bitmap, stream, written); });
}

// `ok` turns true only after geometry, hot spot and exactly one frame have all come through, so
// `pixels` and `transparent` mean nothing while it is false. The sizes and hot spot may already be
// filled by a read that failed later.
struct Decoded {
    bool ok = false;
    uint32_t width = 0, height = 0, hot_x = 0, hot_y = 0;
    std::vector<uint32_t> pixels;
    bool transparent = false;
};

// Lets the loader be picked by content and expects the BMP one. A file that gets no loader returns
// at once with `ok` false. Once a loader exists, success and failure share the same cleanup and
// the check that no error is left pending.
Decoded Read(const Bytes& bytes) {
    Decoded result;
    XoTestStream in;
    EXPECT_TRUE(XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), in.stream));
    XoImageLoader* loader = nullptr;
    if (!XoImageLoaderCreateForStream(in.stream, nullptr, loader)) return result;
    EXPECT_EQ(loader->formatCode(), kXoImageFormatBMP);
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    // `count` is compared last because takeFrames fills it. When an earlier call fails, `frames`
    // and `count` keep their null and zero, which is what the destroy call below then receives.
    if (loader->getGeometry(result.width, result.height) && loader->getHotSpot(result.hot_x, result.hot_y) &&
        loader->takeFrames(frames, count) && count == 1) {
        result.ok = true;
        // The pixels go into the result's own vector here because the frames are destroyed before
        // returning.
        result.pixels = XoTestPixels(frames[0].bitmap);
        result.transparent = frames[0].bitmap->has_transparency;
    }
    XoImageBitmapFramesDestroy(frames, count);
    XoImageLoaderDestroy(loader);
    EXPECT_FALSE(XoErrorIsPending());
    return result;
}

// Appends the low `size` bytes, least significant first, as BMP stores its numbers: 40 in 4 bytes
// becomes 28 00 00 00 in hex. Signed sizes arrive cast to unsigned, so a height of -2 becomes FE
// FF FF FF.
void Put(Bytes& out, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A BMP file of the given header fields, colour table and pixel data.
Bytes File(uint32_t header_size, int32_t width, int32_t height, uint32_t bits, uint32_t compression,
           const Bytes& table, const Bytes& data, std::vector<uint32_t> masks = {}, uint32_t colours = 0,
           uint32_t hot = 0) {
    Bytes out = {'B', 'M'};
    // The file size here and the pixel offset after the hot spot are both written as zero, so each
    // file that decodes also shows that the reader manages without them.
    Put(out, 0, 4);
    Put(out, hot, 4);
    Put(out, 0, 4);
    Put(out, header_size, 4);
    // The 12-byte core header has 16-bit sizes and no fields for compression, colour count or
    // masks, so those arguments have no effect with it.
    if (header_size == 12) {
        Put(out, uint32_t(width), 2), Put(out, uint32_t(height), 2), Put(out, 1, 2), Put(out, bits, 2);
    } else {
        Put(out, uint32_t(width), 4), Put(out, uint32_t(height), 4), Put(out, 1, 2), Put(out, bits, 2);
        Put(out, compression, 4);
        // Image size and the two resolutions, all left at zero.
        for (int i = 0; i < 3; ++i)
            Put(out, 0, 4);
        Put(out, colours, 4), Put(out, 0, 4);
        // The masks start 40 bytes into the header. With a size of 56, four masks fill it exactly;
        // with 124, the loop below adds 68 zero bytes; with 40, masks land after the header and
        // nothing is padded.
        for (uint32_t mask : masks)
            Put(out, mask, 4);
        while (out.size() < 14 + header_size)
            out.push_back(0);
    }
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A core header's 16-entry table of 3-byte entries: red, blue, then black.
Bytes Core16() {
    // Entries are blue, green, red. The core header carries no colour count, so the table is
    // filled up to the full 16 entries of a 4-bit image, 48 bytes.
    Bytes table = {0, 0, 255, 255, 0, 0};
    table.resize(48, 0);
    return table;
}

// Alpha is the top byte, then red, green and blue; K is opaque black.
constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, K = 0xFF000000;

TEST(BMP, TheWriterPicksTheSmallestDepth) {
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        uint32_t width, bits, size;
    };
    std::vector<uint32_t> seventeen, many;
    // One colour more than a 4-bit table holds; the next list is one more than an 8-bit table
    // holds. Multiplying by 3 keeps its values distinct, up to 0x300.
    for (uint32_t i = 0; i < 17; ++i)
        seventeen.push_back(0xFF000000u | i);
    for (uint32_t i = 0; i < 257; ++i)
        many.push_back(0xFF000000u | i * 3);
    // Sizes are 54 bytes of headers, 4 bytes per table entry, then rows padded to a multiple of 4.
    // 17 colours take 68 bytes of table and a 17-byte row padded to 20; 257 pixels at 24 bits take
    // 771 bytes padded to 772. Three colours go to 4 bits, not 2.
    const Case cases[] = {
        {"two colours", {R, G, G, R}, 4, 1, 54 + 8 + 4},
        {"three colours", {R, G, B}, 3, 4, 54 + 12 + 4},
        {"17 colours", seventeen, 17, 8, 54 + 68 + 20},
        {"257 colours", many, 257, 24, 54 + 772},
        {"a partial alpha", {R, 0x80FF0000, B}, 3, 24, 54 + 12},
        {"one pixel, one bit", {R}, 1, 1, 54 + 4 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XoTestBitmap bitmap{XoTestMakeBitmap(c.width, uint32_t(c.pixels.size()) / c.width, c.pixels)};
        Bytes bmp = WriteBMP(bitmap.bitmap);
        // The bit count sits 14 bytes into the info header, which itself starts at 14.
        EXPECT_EQ(bmp[28], c.bits);
        EXPECT_EQ(bmp.size(), c.size);
        // The two low bytes of the size field are enough, as the largest case is 826 bytes.
        EXPECT_EQ(uint32_t(bmp[2] | bmp[3] << 8), c.size);
        Decoded back = Read(bmp);
        ASSERT_TRUE(back.ok);
        // None of the depths written here stores alpha, so 0x80FF0000 comes back as 0xFFFF0000.
        std::vector<uint32_t> expected = c.pixels;
        for (uint32_t& pixel : expected)
            pixel |= 0xFF000000u;
        EXPECT_EQ(back.pixels, expected);
    }
}

TEST(BMP, EveryDepthAndCompression) {
    const Bytes two = {0, 0, 255, 0, 255, 0, 0, 0}; // red, blue
    // Red, blue, green, white, each as blue, green, red and an unused byte.
    const Bytes four = {0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0};
    struct Case {
        const char* name;
        Bytes file;
        std::vector<uint32_t> expected;
        bool transparent;
    };
    // In the first case 0x40 holds indices 0, 1 for the bottom row and 0x80 holds 1, 0 for the
    // top, giving B, R, R, B. In the delta case the bottom row gets three literals (1, 0, 1 and a
    // pad byte), then 0, 0 ends the line, 0, 2, 2, 0 moves two pixels right and 1, 1 draws one.
    // Pixels that no run reaches stay 0, which makes the bitmap transparent. A colour count of 2
    // shortens the 8-bit table from its default 256 entries.
    const Case cases[] = {
        {"1 bit, bottom-up", File(40, 2, 2, 1, 0, two, {0x40, 0, 0, 0, 0x80, 0, 0, 0}), {B, R, R, B}, false},
        {"1 bit, top-down", File(40, 2, -2, 1, 0, two, {0x40, 0, 0, 0, 0x80, 0, 0, 0}), {R, B, B, R}, false},
        {"2 bits", File(40, 4, 1, 2, 0, four, {0x1B, 0, 0, 0}), {R, B, G, W}, false},
        {"4 bits, core header", File(12, 2, 1, 4, 0, Core16(), {0x10, 0, 0, 0}), {B, R}, false},
        {"8 bits, index past the table", File(40, 2, 1, 8, 0, two, {1, 7, 0, 0}, {}, 2), {B, K}, false},
        {"24 bits", File(40, 1, 1, 24, 0, {}, {3, 2, 1, 0}), {0xFF010203}, false},
        {"32 bits ignore the fourth byte", File(40, 1, 1, 32, 0, {}, {3, 2, 1, 9}), {0xFF010203}, false},
        {"16 bits are 5-5-5", File(40, 2, 1, 16, 0, {}, {0xFF, 0x7F, 0x1F, 0}), {W, B}, false},
        {"bit fields 5-6-5",
         File(40, 1, 1, 16, 3, {}, {0xFF, 0xFF, 0, 0}, {0xF800, 0x07E0, 0x001F}),
         {W},
         false},
        {"32-bit bit fields with alpha",
         File(56, 1, 1, 32, 3, {}, {3, 2, 1, 0x80}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
         {0x80010203},
         true},
        {"32-bit bit fields, 124-byte header",
         File(124, 1, 1, 32, 3, {}, {3, 2, 1, 0}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
         {0x00010203},
         true},
        {"RLE8", File(40, 4, 1, 8, 1, two, {3, 1, 0, 1}, {}, 2), {B, B, B, 0}, true},
        {"RLE8 absolute, delta, end of line",
         File(40, 4, 2, 8, 1, two, {0, 3, 1, 0, 1, 0, 0, 0, 0, 2, 2, 0, 1, 1, 0, 1}, {}, 2),
         {0, 0, B, 0, B, R, B, 0},
         true},
        {"RLE4", File(40, 4, 1, 4, 2, two, {4, 0x01, 0, 1}, {}, 2), {R, B, R, B}, false},
        {"a gap before the pixels is not skipped",
         File(40, 1, 1, 24, 0, {}, {3, 2, 1, 0, 9, 9, 9, 9}),
         {0xFF010203},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded back = Read(c.file);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.pixels, c.expected);
        EXPECT_EQ(back.transparent, c.transparent);
    }
    // A 40-byte header with bit fields has no alpha mask.
    Bytes masks = File(40, 1, 1, 32, 3, {}, {}, {});
    // The masks follow the header as plain data, and the pixel's fourth byte, 0x80, must be
    // ignored: the result is opaque.
    for (uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu})
        Put(masks, mask, 4);
    masks.insert(masks.end(), {3, 2, 1, 0x80});
    EXPECT_EQ(Read(masks).pixels, (std::vector<uint32_t>{0xFF010203}));
    // The reserved words are the hot spot.
    Decoded hot = Read(File(40, 1, 1, 24, 0, {}, {0, 0, 0, 0}, {}, 0, 0x00050003));
    // 0x00050003 is stored low word first, so x is 3 and y is 5.
    EXPECT_EQ(hot.hot_x, 3u);
    EXPECT_EQ(hot.hot_y, 5u);
}

TEST(BMP, HostileFilesFailCleanly) {
    const Bytes two = {0, 0, 255, 0, 255, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes file;
    };
    // Eight rows of 24 bytes need 192, so the data ends inside the fifth row.
    Bytes truncated = File(40, 8, 8, 24, 0, {}, Bytes(100, 0));
    // Several cases aim at arithmetic: INT32_MIN has no positive counterpart in 32 bits, and
    // 0x40000000 table entries of 4 bytes make 2^32, which wraps to 0 in 32 bits. The last case
    // stops two bytes into the info header's size field.
    const Case cases[] = {
        {"a header size of 41", File(41, 1, 1, 24, 0, {}, Bytes(8, 0))},
        {"planes 2",
         [] {
             Bytes b = File(40, 1, 1, 24, 0, {}, Bytes(4, 0));
             // Low byte of the plane count, 12 bytes into the info header.
             b[26] = 2;
             return b;
         }()},
        {"compression 4", File(40, 1, 1, 24, 4, {}, Bytes(4, 0))},
        {"bit count 7", File(40, 1, 1, 7, 0, {}, Bytes(4, 0))},
        {"RLE8 at 4 bits", File(40, 1, 1, 4, 1, two, {0, 1}, {}, 2)},
        {"a huge width", File(40, 70000, 1, 24, 0, {}, Bytes(16, 0))},
        {"past the pixel budget", File(40, 65535, 65535, 1, 0, {}, Bytes(16, 0))},
        {"a negative width", File(40, -4, 1, 24, 0, {}, Bytes(16, 0))},
        {"the most negative height", File(40, 1, INT32_MIN, 24, 0, {}, Bytes(16, 0))},
        {"a colour table past the data", File(40, 1, 1, 8, 0, two, {0, 0, 0, 0}, {}, 0x40000000)},
        {"rows past the data", truncated},
        {"RLE without its end", File(40, 4, 4, 8, 1, two, {2, 1, 0, 0, 2, 1}, {}, 2)},
        {"an absolute run past the data", File(40, 4, 4, 8, 1, two, {0, 200, 1}, {}, 2)},
        {"cut inside the header", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(c.file).ok);
    }
}

TEST(BMP, RawWriters) {
    XoTestBitmap bitmap{XoTestMakeBitmap(2, 1, {0x11223344, 0xFF000001})};
    struct Case {
        uint32_t order;
        Bytes bytes;
    };
    // The first pixel has a different value in each channel, so the bytes show the order: 18 is
    // alpha, red, green, blue; 19 alpha, blue, green, red; 20 red, green, blue, alpha; 21 blue,
    // green, red, alpha.
    for (const Case& c : {Case{18, {0x11, 0x22, 0x33, 0x44, 0xFF, 0, 0, 1}},
                          Case{19, {0x11, 0x44, 0x33, 0x22, 0xFF, 1, 0, 0}},
                          Case{20, {0x22, 0x33, 0x44, 0x11, 0, 0, 1, 0xFF}},
                          Case{21, {0x44, 0x33, 0x22, 0x11, 1, 0, 0, 0xFF}}}) {
        Bytes raw = XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
            return XoImageWriteRawPixels(bitmap.bitmap, stream, c.order, written);
        });
        EXPECT_EQ(raw, c.bytes) << c.order;
    }
    // Three colours pack two bits per pixel, most significant first, rows
    // unpadded.
    XoTestBitmap three{XoTestMakeBitmap(5, 2, {R, G, B, R, G, B, B, B, B, B})};
    Bytes indices = XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
        return XoImageWriteRawIndices(three.bitmap, stream, written);
    });
    // R, G and B have indices 0, 1 and 2. The first row is 00 01 10 00 01, giving 0x18 and 0x40;
    // the second is five times 10, giving 0xAA and 0x80. Each row starts on a new byte, with the
    // unused low bits zero.
    EXPECT_EQ(indices, (Bytes{0x18, 0x40, 0xAA, 0x80}));
    // A partially transparent pixel makes the index writer return false.
    XoTestBitmap partial{XoTestMakeBitmap(1, 1, {0x80000000})};
    XoTestStream out;
    ASSERT_TRUE(XoMemoryOutputStreamCreate(out.stream));
    uint32_t written;
    EXPECT_FALSE(XoImageWriteRawIndices(partial.bitmap, out.stream, written));
}

} // namespace

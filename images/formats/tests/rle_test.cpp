// The legacy run-length encoding: byte vectors of both codes, the record's layout for each kind
// of picture, round trips, hostile records, and the stored picture record's copies.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/rle.h"
#include "images/formats/tests/image_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Owns one record and destroys it at the end of the scope, also when an assertion leaves the test
// early. Pass the image member straight to the functions that fill it. Do not copy a holder, since
// both copies would destroy the same record.
struct RecordHolder {
    XoCompressedImage* image = nullptr;
    ~RecordHolder() { XoCompressedImageDestroy(image); }
};

// Takes over a block allocated by an encoder: the bytes are copied out, then the block is freed,
// so the caller must not touch the code pointer afterwards.
Bytes Taken(uint8_t* code, uint32_t length) {
    Bytes bytes(code, code + length);
    XoMemoryDeallocate(code);
    return bytes;
}

Bytes EncodeBytes(const Bytes& input) {
    uint8_t* code;
    uint32_t length;
    EXPECT_TRUE(XoRLEEncodeBytes(input.data(), input.size(), code, length));
    return Taken(code, length);
}

// A control byte with its high bit set repeats the next byte, with the count in the low seven
// bits; without that bit it announces that many literal bytes. So 0x83, 5 is three fives and 1, 7
// is a single 7. Two equal bytes already make a repeat, and 130 of them split into 127 + 3, as
// seven bits hold no more than 127.
TEST(RunLength, ByteCodeVectors) {
    struct Case {
        Bytes input, code;
    };
    const Case cases[] = {
        {{5, 5, 5, 7}, {0x83, 5, 1, 7}},
        {{1, 2, 3}, {3, 1, 2, 3}},
        {{1, 2, 2}, {1, 1, 0x82, 2}},
        {{9}, {1, 9}},
        {{}, {}},
        {Bytes(130, 4), {0xFF, 4, 0x83, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeBytes(c.input), c.code);
        // The filler 0xEE occurs in none of the inputs, so a byte the decoder fails to write shows
        // up in the comparison.
        Bytes out(c.input.size(), 0xEE);
        EXPECT_TRUE(XoRLEDecodeBytes(c.code.data(), c.code.size(), out.data(), out.size()));
        EXPECT_EQ(out, c.input);
    }
    // A literal run is at most 127 bytes.
    Bytes ramp(200);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint8_t(i);
    // No two neighbours are equal, so 200 bytes become literals of 127 and 73. Two control bytes
    // make 202, and the second one sits at index 1 + 127 = 128.
    Bytes code = EncodeBytes(ramp);
    EXPECT_EQ(code.size(), 202u);
    EXPECT_EQ(code[0], 127);
    EXPECT_EQ(code[128], 73);
}

// The control byte is the same as in the byte code but counts whole pixels, each stored as four
// bytes with alpha first, whatever the machine's byte order. The lengths passed to the encoder and
// decoder are in bytes, hence the × 4.
TEST(RunLength, PixelCodeVectors) {
    const uint32_t p1 = 0x11223344, p2 = 0x55667788, p3 = 0x99AABBCC;
    struct Case {
        std::vector<uint32_t> pixels;
        Bytes code;
    };
    const Case cases[] = {
        // The last pixel never joins a literal that started before it.
        {{p1, p2, p3}, {2, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 1, 0x99, 0xAA, 0xBB, 0xCC}},
        {{p1, p1, p2}, {0x82, 0x11, 0x22, 0x33, 0x44, 1, 0x55, 0x66, 0x77, 0x88}},
        {{p1}, {1, 0x11, 0x22, 0x33, 0x44}},
    };
    for (const Case& c : cases) {
        uint8_t* code;
        uint32_t length;
        ASSERT_TRUE(XoRLEEncodePixels(c.pixels.data(), c.pixels.size() * 4, code, length));
        EXPECT_EQ(Taken(code, length), c.code);
        std::vector<uint32_t> out(c.pixels.size());
        EXPECT_TRUE(XoRLEDecodePixels(c.code.data(), c.code.size(), out.data(), out.size() * 4));
        EXPECT_EQ(out, c.pixels);
    }
}

// Two rows of one byte each: every row is filled up with three zeros before encoding, which gives
// 1, 0xA0 for the byte and 0x83, 0 for the padding. Decoding drops the padding again, so the
// output needs room for only the 2 real bytes.
TEST(RunLength, RowsArePaddedToFourBytes) {
    const Bytes rows = {0xA0, 0xB0};
    uint8_t* code;
    uint32_t length;
    ASSERT_TRUE(XoRLEEncodeRows(rows.data(), 1, 2, code, length));
    EXPECT_EQ(Taken(code, length), (Bytes{1, 0xA0, 0x83, 0, 1, 0xB0, 0x83, 0}));
    const Bytes padded = {1, 0xA0, 0x83, 0, 1, 0xB0, 0x83, 0};
    Bytes out(2);
    ASSERT_TRUE(XoRLEDecodeRows(padded.data(), padded.size(), 1, 2, out.data(), out.size()));
    EXPECT_EQ(out, rows);
}

TEST(RunLength, DecodersRefuseBrokenCode) {
    struct Case {
        Bytes code;
        size_t room;
        bool ok;
    };
    // Room is the exact output size offered. The last case fills it completely, 127 + 127 = 254,
    // and must still be accepted, while 0x85 asks for 5 bytes where there are 4.
    const Case cases[] = {
        {{0x85, 1}, 4, false},         // a repeat past the output
        {{3, 1, 2}, 4, false},         // the input ends inside a literal
        {{0x82}, 4, false},            // a repeat without its byte
        {{0, 0x80, 2, 1, 2}, 2, true}, // empty runs produce nothing
        {{0xFF, 1, 0xFF, 1}, 254, true},
    };
    for (const Case& c : cases) {
        Bytes out(c.room);
        EXPECT_EQ(XoRLEDecodeBytes(c.code.data(), c.code.size(), out.data(), out.size()), c.ok);
    }
    // One repeated pixel needs four bytes after the control byte, and only three follow.
    const Bytes short_pixel = {0x81, 1, 2, 3};
    uint32_t pixel;
    EXPECT_FALSE(XoRLEDecodePixels(short_pixel.data(), short_pixel.size(), &pixel, 4));
}

// The caller owns the returned record. A failed compression is reported but does not stop the
// test, and the result then stays whatever the call left, null at the start.
XoCompressedImage* Compress(const XoImageBitmap* bitmap) {
    XoCompressedImage* image = nullptr;
    EXPECT_TRUE(XoImageCompressRLE(bitmap, image));
    return image;
}

// The pixels as a decoder gives them back: transparent pixels are 0.
std::vector<uint32_t> Expected(const XoImageBitmap* bitmap) {
    std::vector<uint32_t> pixels = XoTestPixels(bitmap);
    for (uint32_t& pixel : pixels)
        if (pixel >> 24 == 0) pixel = 0;
    return pixels;
}

// Planes and mask hold one bit per pixel, leftmost pixel in the highest bit. Red, transparent, red
// is 101, so the row byte is 0xA0, padded to four bytes. The mask has ones where pixels are
// opaque, so here it equals the plane of the only colour.
TEST(RunLength, OneColourAndATransparentPixel) {
    XoTestBitmap bitmap{XoTestMakeBitmap(3, 1, {0xFFFF0000, 0x00000000, 0xFFFF0000})};
    RecordHolder record{Compress(bitmap.bitmap)};
    XoCompressedImage* image = record.image;
    EXPECT_EQ(image->code, 0u);
    // The transparent colour takes a palette entry after the real ones but is not counted here,
    // which is why palette[1] is valid with a count of 1.
    EXPECT_EQ(image->color_count, 1u);
    EXPECT_EQ(image->data, nullptr);
    EXPECT_EQ(image->palette[0].red, 0xFFFF);
    EXPECT_EQ(image->palette[0].green, 0);
    EXPECT_EQ(image->palette[1].green, 0xFFFF); // the transparent colour, last
    EXPECT_EQ(Bytes(image->planes[0], image->planes[0] + image->plane_lengths[0]), (Bytes{1, 0xA0, 0x83, 0}));
    EXPECT_EQ(Bytes(image->mask, image->mask + image->mask_length), (Bytes{1, 0xA0, 0x83, 0}));
    XoTestBitmap back;
    ASSERT_TRUE(XoImageDecompressRLE(image, back.bitmap));
    EXPECT_EQ(XoTestPixels(back.bitmap), Expected(bitmap.bitmap));
    EXPECT_TRUE(back.bitmap->has_transparency);
}

// The table pins the storage form: pictures of up to 8 colours use planes, those of 12 and 17 use
// data with a palette, and 300 colours are stored in data with a colour count of 0. A mask is
// present exactly when there are transparent pixels.
TEST(RunLength, EachKindOfPictureRoundTrips) {
    struct Case {
        uint32_t colours;
        bool transparent;
        uint32_t color_count;
        bool data, planes;
    };
    const Case cases[] = {
        {1, false, 1, false, true},   {5, true, 5, false, true},    {8, false, 8, false, true},
        {12, false, 12, true, false}, {12, true, 12, true, false},  {17, false, 17, true, false},
        {17, true, 17, true, false},  {300, false, 0, true, false}, {300, true, 0, true, false},
        {0, true, 1, false, true}, // wholly transparent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        XoImageBitmap* b;
        // A width of 37 is not a multiple of 8 or 4: a row of bits takes 5 bytes and is padded to
        // 8, so errors in row length show up.
        ASSERT_TRUE(XoImageBitmapCreate(37, 17, b));
        XoTestBitmap bitmap{b};
        for (uint32_t i = 0; i < 37 * 17; ++i) {
            // 7 shares no factor with any of the counts, so the 629 pixels run through every
            // colour. The odd multiplier below keeps colours distinct within 24 bits.
            uint32_t colour = c.colours == 0 ? 0 : (i * 7) % c.colours;
            b->pixels[i] = 0xFF000000u | (colour * 0x9E3779u & 0xFFFFFF);
            // Transparent pixels carry a nonzero colour on purpose: decoding must return 0 for
            // them, not 0x00ABCDEF.
            if (c.colours == 0 || (c.transparent && i % 11 == 3)) b->pixels[i] = 0x00ABCDEF;
        }
        // The pixels were written directly into the bitmap, so its transparency has to be worked
        // out again before it is compressed.
        XoImageBitmapCheckTransparency(b);
        RecordHolder record{Compress(b)};
        EXPECT_EQ(record.image->color_count, c.color_count);
        EXPECT_EQ(record.image->data != nullptr, c.data);
        EXPECT_EQ(record.image->planes != nullptr, c.planes);
        EXPECT_EQ(record.image->mask != nullptr, c.transparent);
        XoTestBitmap back;
        ASSERT_TRUE(XoImageDecompressRLE(record.image, back.bitmap));
        EXPECT_EQ(XoTestPixels(back.bitmap), Expected(b));
        EXPECT_EQ(back.bitmap->has_transparency, c.transparent);

        // The copy needs planes of its own: both holders destroy their records at the end of each
        // pass, so a shared block would be freed twice. Decoding the copy then shows that its
        // contents came along too.
        RecordHolder copy;
        ASSERT_TRUE(XoCompressedImageCopy(record.image, copy.image));
        if (c.planes) {
            EXPECT_NE(copy.image->planes[0], record.image->planes[0]);
        }
        XoTestBitmap again;
        ASSERT_TRUE(XoImageDecompressRLE(copy.image, again.bitmap));
        EXPECT_EQ(XoTestPixels(again.bitmap), Expected(b));
    }
}

// The code repeats the pixel 0x10203040 twice. Without a mask its stored alpha byte 0x10 is
// ignored and both pixels come back with alpha 0xFF.
TEST(RunLength, TrueColourWithoutMaskIsOpaque) {
    RecordHolder record;
    ASSERT_TRUE(XoCompressedImageCreate(kXoCompressedImageRLE, record.image));
    record.image->width = 2;
    record.image->height = 1;
    const Bytes code = {0x82, 0x10, 0x20, 0x30, 0x40};
    void* data;
    // The record gets an allocated block and not the vector's own storage, because the holder
    // destroys the record together with its data while the vector frees its bytes itself.
    ASSERT_TRUE(XoMemoryAllocateCopy(code.data(), code.size(), data));
    record.image->data = static_cast<uint8_t*>(data);
    record.image->length = uint32_t(code.size());
    XoTestBitmap back;
    ASSERT_TRUE(XoImageDecompressRLE(record.image, back.bitmap));
    EXPECT_EQ(XoTestPixels(back.bitmap), (std::vector<uint32_t>{0xFF203040, 0xFF203040}));
    EXPECT_FALSE(back.bitmap->has_transparency);
}

TEST(RunLength, HostileRecordsFailCleanly) {
    struct Case {
        uint32_t width, height, colours;
        Bytes code;
    };
    // The first three cases fail on their size alone; 65535 is allowed as a dimension, but 65535 ×
    // 65535 is over four billion pixels. The others have a valid size and break in the code, for
    // example 0x83 giving 3 pixels to a picture of 2.
    const Case cases[] = {
        {70000, 1, 0, {}},             // past the largest dimension
        {65535, 65535, 0, {}},         // past the pixel budget
        {0, 5, 0, {}},                 // no pixels
        {2, 1, 0, {0x83, 1, 2, 3, 4}}, // runs past the picture
        {2, 1, 12, {0x7F, 1}},         // literal past its input
        {4, 1, 20, {0xFF, 1}},         // repeat past the index stream
    };
    for (const Case& c : cases) {
        RecordHolder record;
        ASSERT_TRUE(XoCompressedImageCreate(kXoCompressedImageRLE, record.image));
        record.image->width = c.width;
        record.image->height = c.height;
        record.image->color_count = c.colours;
        void* block;
        ASSERT_TRUE(XoMemoryAllocateCopy(c.code.empty() ? nullptr : c.code.data(), c.code.size(), block));
        record.image->data = static_cast<uint8_t*>(block);
        record.image->length = uint32_t(c.code.size());
        // 64 entries are more than the 12 and 20 colours claimed, so those cases do not fail for
        // want of a palette.
        ASSERT_TRUE(XoMemoryNew(64 * sizeof(XoPaletteEntry), block));
        record.image->palette = static_cast<XoPaletteEntry*>(block);
        XoImageBitmap* bitmap = nullptr;
        EXPECT_FALSE(XoImageDecompressRLE(record.image, bitmap)) << c.width << "x" << c.height;
        // A refused record must leave no bitmap behind, since nothing here would free one.
        EXPECT_EQ(bitmap, nullptr);
        // Clears the error raised by this case before the next one starts.
        XoErrorReset();
    }
    // A plane table without planes for every colour.
    RecordHolder planes;
    ASSERT_TRUE(XoCompressedImageCreate(kXoCompressedImageRLE, planes.image));
    planes.image->width = planes.image->height = 1;
    // Two colours call for the plane form, but no planes are ever set, so the decoder has to
    // notice that before reading them.
    planes.image->color_count = 2;
    XoImageBitmap* bitmap = nullptr;
    EXPECT_FALSE(XoImageDecompressRLE(planes.image, bitmap));
}

// A record that was only created has no data or planes. Copying it must succeed, keep the code and
// leave the missing planes null.
TEST(StoredPictures, CreateCopyDestroy) {
    RecordHolder bare;
    ASSERT_TRUE(XoCompressedImageCreate(kXoCompressedImagePNG, bare.image));
    EXPECT_EQ(bare.image->code, 0x60000u);
    EXPECT_EQ(bare.image->data, nullptr);
    RecordHolder bare_copy;
    ASSERT_TRUE(XoCompressedImageCopy(bare.image, bare_copy.image));
    EXPECT_EQ(bare_copy.image->code, 0x60000u);
    EXPECT_EQ(bare_copy.image->planes, nullptr);
}

#ifdef TARVISH_FAULT_INJECTION
// Runs compress, copy and decompress again and again, letting one more allocation succeed each
// time, until the whole chain passes. Each allocation on the way is thus made to fail once, and
// every failure must end in a pending out-of-memory error.
TEST(RunLength, EveryAllocationFailureFailsCleanly) {
    XoImageBitmap* b;
    ASSERT_TRUE(XoImageBitmapCreate(9, 3, b));
    XoTestBitmap bitmap{b};
    // Every fourth pixel is transparent and the rest use three colours, so the record has both
    // planes and a mask, which means more separate allocations to fail.
    for (uint32_t i = 0; i < 27; ++i)
        b->pixels[i] = i % 4 == 0 ? 0 : 0xFF000000u | (i % 3) * 0x405060u;
    XoImageBitmapCheckTransparency(b);
    for (long n = 0;; ++n) {
        XoMemoryFailAfter(n);
        XoCompressedImage* image = nullptr;
        bool ok = XoImageCompressRLE(b, image);
        XoCompressedImage* copy = nullptr;
        XoImageBitmap* back = nullptr;
        // Stops at the first step that fails; the results of later steps keep their initial null.
        if (ok) ok = XoCompressedImageCopy(image, copy) && XoImageDecompressRLE(copy, back);
        // Failures are switched off before the clean-up and the checks, so that only the three
        // calls under test are affected. The destroy calls then run for every outcome, also on
        // results that are still null.
        XoMemoryFailAfter(-1);
        XoImageBitmapDestroy(back);
        XoCompressedImageDestroy(copy);
        XoCompressedImageDestroy(image);
        if (ok) break;
        EXPECT_TRUE(XoErrorIsPendingOutOfMemory()) << n;
        XoErrorReset();
        // Ends the loop if the chain never succeeds.
        ASSERT_LT(n, 200);
    }
}
#endif

} // namespace

// PNG: identification, the writers' choice of colour type, round trips byte for
// byte, every colour type and bit depth of the reader, interlacing, density,
// gamma, and hostile files.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/png_codec.h"
#include "images/formats/tests/image_test_support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the bytes of the written file. With no metadata the file carries no density, and with no
// options it still carries a gamma, as the round trip test checks.
Bytes WritePNG(const XoImageBitmap* bitmap, const XoImageMetadata* metadata = nullptr,
               const XoImageCodecOptions* options = nullptr) {
    return XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
        return XoImageWritePNG(bitmap, metadata, options, stream, written);
    });
}

// transparent and partial are kept apart: an image with only alpha 0 and 255 is transparent but
// not partial.
struct Decoded {
    bool ok = false;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool transparent = false, partial = false;
    XoImageMetadata metadata = {};
};

// Asks for the metadata and then takes the frames, without calling getGeometry first, so the
// loader must read the header on its own. The size comes from the decoded bitmap and not from the
// header.
Decoded Read(const Bytes& bytes, const XoImageCodecOptions* options = nullptr) {
    Decoded result;
    XoTestStream in;
    EXPECT_TRUE(XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), in.stream));
    XoImageLoader* loader = nullptr;
    if (!XoImageLoaderCreateForStream(in.stream, options, loader)) return result;
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    // A refusal in either call leaves frames null and count 0, which the clean-up below accepts.
    if (loader->getMetadata(result.metadata) && loader->takeFrames(frames, count) && count == 1) {
        result.ok = true;
        result.width = frames[0].bitmap->width;
        result.height = frames[0].bitmap->height;
        result.pixels = XoTestPixels(frames[0].bitmap);
        result.transparent = frames[0].bitmap->has_transparency;
        result.partial = frames[0].bitmap->has_partial_alpha;
    }
    XoImageBitmapFramesDestroy(frames, count);
    XoImageLoaderDestroy(loader);
    EXPECT_FALSE(XoErrorIsPending());
    return result;
}

// The colour type byte of the IHDR chunk.
int ColourType(const Bytes& png) {
    // Offset 25 is 8 bytes of signature, 4 of length, 4 of type, 4 each of width and height, and 1
    // of bit depth. A file too short to have it answers -1, which equals no colour type.
    return png.size() > 25 ? png[25] : -1;
}

bool HasChunk(const Bytes& png, const char* type) {
    // Looks for the four letters anywhere in the file and does not walk the chunks, so type must
    // have at least four characters.
    return std::search(png.begin(), png.end(), type, type + 4) != png.end();
}

// A PNG of raw rows made with libpng itself, for every colour type and bit
// depth.
struct Raw {
    // The cases fill this struct by position, so the order of the fields matters. The ones with
    // defaults come last so that a case can leave them out.
    uint32_t width, height;
    int depth, type;
    bool interlace;
    // Rows are in PNG's own packing: small samples start at the top bits of a byte, and 16-bit
    // samples have the high byte first. libpng gets bare pointers, so there must be height rows
    // and each must be long enough for width and depth.
    std::vector<Bytes> rows;
    std::vector<png_color> palette = {};
    Bytes trns = {};
    int grey_key = -1; // the transparent grey sample
};

// Called by libpng for each piece of output, possibly many times per file, so it appends. The
// pointer is the vector given to png_set_write_fn.
void Collect(png_structp png, png_bytep data, size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes Encode(const Raw& raw) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    // The handler must free both structs itself and hands back an empty file, which makes the
    // reading test fail too.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng refused the test picture";
        return {};
    }
    png_set_write_fn(png, &out, Collect, nullptr);
    // The header has to be set before the palette and transparency, since libpng checks those
    // against the colour type and depth.
    png_set_IHDR(png, info, raw.width, raw.height, raw.depth, raw.type,
                 raw.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!raw.palette.empty()) png_set_PLTE(png, info, raw.palette.data(), int(raw.palette.size()));
    if (!raw.trns.empty()) png_set_tRNS(png, info, raw.trns.data(), int(raw.trns.size()), nullptr);
    png_color_16 key{};
    // A grey_key of -1 turns into 65535 here, but the next line passes the key on only if it is 0
    // or more.
    key.gray = png_uint_16(raw.grey_key);
    if (raw.grey_key >= 0) png_set_tRNS(png, info, nullptr, 0, &key);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    // png_write_image wants pointers that are not const although it only reads the rows. It also
    // makes the passes itself, so interlaced pictures need nothing more here.
    for (const Bytes& row : raw.rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(PNG, WritersChooseTheColourTypeAndRoundTrip) {
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        int colour_type;
        bool trns;
    };
    std::vector<uint32_t> many;
    // 257 colours are one more than a PNG palette can hold. The multiplier is odd, so the low 24
    // bits differ for each i; from i = 255 on the product runs into the alpha byte, which the OR
    // keeps at 0xFF.
    for (uint32_t i = 0; i < 257; ++i)
        many.push_back(0xFF000000u | i * 0x010203u);
    std::vector<uint32_t> many_clear = many;
    // This leaves 256 opaque colours, which alone would fit a palette, plus a transparent pixel
    // that needs one entry more.
    many_clear[3] = 0x00000000;
    // Type 3 is palette, 2 is RGB and 6 is RGBA. A palette is chosen if the opaque colours and one
    // transparent entry fit and no alpha lies between 0 and 255. A tRNS chunk is expected only
    // with a palette, since RGBA carries its own alpha.
    const Case cases[] = {
        {"few opaque colours", {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000}, 3, false},
        {"colours and transparent pixels", {0xFFFF0000, 0x00123456, 0xFF0000FF, 0x00000000}, 3, true},
        {"a partial alpha", {0xFFFF0000, 0x80123456, 0xFF0000FF, 0x00000000}, 6, false},
        {"257 opaque colours", many, 2, false},
        {"257 colours and a transparent pixel", many_clear, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The four-pixel cases are 2 by 2, and the long ones are a single row of 257.
        uint32_t width = c.pixels.size() > 4 ? 257 : 2;
        XoTestBitmap bitmap{XoTestMakeBitmap(width, uint32_t(c.pixels.size()) / width, c.pixels)};
        Bytes png = WritePNG(bitmap.bitmap);
        EXPECT_EQ(ColourType(png), c.colour_type);
        EXPECT_EQ(HasChunk(png, "tRNS"), c.trns);
        EXPECT_TRUE(HasChunk(png, "gAMA"));
        EXPECT_FALSE(HasChunk(png, "pHYs"));
        Decoded back = Read(png);
        ASSERT_TRUE(back.ok);
        // In a palette the transparent pixels share one entry, so 0x00123456 loses its colour,
        // while RGBA must return every pixel unchanged.
        std::vector<uint32_t> expected = c.pixels;
        // The palette writer's transparent entry is white.
        if (c.colour_type == 3)
            for (uint32_t& pixel : expected)
                if (pixel >> 24 == 0) pixel = 0x00FFFFFF;
        EXPECT_EQ(back.pixels, expected);
        EXPECT_EQ(back.transparent, bitmap.bitmap->has_transparency);
    }
}

TEST(PNG, TheTransparencyFlagDecidesBetweenRGBAndRGBA) {
    std::vector<uint32_t> many;
    for (uint32_t i = 0; i < 300; ++i)
        many.push_back(0xFF000000u | i * 0x010203u);
    XoTestBitmap bitmap{XoTestMakeBitmap(300, 1, many)};
    bitmap.bitmap->has_transparency = true; // claimed, not scanned
    Bytes png = WritePNG(bitmap.bitmap);
    // The writer goes by the flag and does not look at the pixels again: RGBA is written although
    // each alpha is 255. A caller who leaves the flag set pays only in size, as the pixels read
    // back the same.
    EXPECT_EQ(ColourType(png), 6);
    EXPECT_EQ(Read(png).pixels, many);
}

TEST(PNG, DensityAndGamma) {
    XoTestBitmap bitmap{XoTestMakeBitmap(1, 1, {0xFF808080})};
    // The density is in dots per inch, while pHYs stores dots per metre: 72 / 0.0254 is 2834.6,
    // cut to 2834 = 0x0B12.
    XoImageMetadata at72{kXoImageMetadataDensity, 72};
    Bytes png = WritePNG(bitmap.bitmap, &at72);
    // Finds the chunk type; the data start 4 bytes later with the horizontal density in 4 bytes,
    // then the vertical one, and the unit is at offset 12.
    auto phys = std::search(png.begin(), png.end(), "pHYs", "pHYs" + 4);
    ASSERT_NE(phys, png.end());
    EXPECT_EQ((Bytes{phys[4], phys[5], phys[6], phys[7], phys[12]}),
              (Bytes{0, 0, 0x0B, 0x12, 1})); // 2834, metre
    Decoded back = Read(png);
    EXPECT_EQ(back.metadata.flags, kXoImageMetadataDensity);
    // 2834 per metre is 71.98 per inch, so the reader has to round to give back 72.
    EXPECT_EQ(back.metadata.density, 72.0);
    // The flag says that a density is present, but 0 is no usable one, so no chunk is written.
    XoImageMetadata none{kXoImageMetadataDensity, 0};
    EXPECT_FALSE(HasChunk(WritePNG(bitmap.bitmap, &none), "pHYs"));
    // A screen gamma that is not finite and positive writes as 2.2 (gAMA 45455).
    for (double gamma : {0.0, -1.0, double(NAN), double(INFINITY), 2.2}) {
        XoImageCodecOptions options;
        options.screen_gamma = gamma;
        Bytes written = WritePNG(bitmap.bitmap, nullptr, &options);
        auto gama = std::search(written.begin(), written.end(), "gAMA", "gAMA" + 4);
        ASSERT_NE(gama, written.end()) << gamma;
        // 1 / 2.2 is 0.45455, stored times 100000 as 45455 = 0xB18F.
        EXPECT_EQ((Bytes{gama[4], gama[5], gama[6], gama[7]}), (Bytes{0, 0, 0xB1, 0x8F})) << gamma;
        // The reader gets the same options and must cope with the unusable gammas too: the grey
        // has to come back unchanged.
        EXPECT_EQ(Read(written, &options).pixels, (std::vector<uint32_t>{0xFF808080}));
    }
}

TEST(PNG, EveryColourTypeAndBitDepth) {
    // Two pixels per picture: the darkest and the brightest sample, then a middle
    // one.
    struct Case {
        const char* name;
        Raw raw;
        std::vector<uint32_t> expected;
        bool transparent, partial;
    };
    // In hex these are 0A141E and C86432, the two colours expected in the palette cases.
    const std::vector<png_color> two = {{10, 20, 30}, {200, 100, 50}};
    // Small grey samples are stretched to the full range: 0x70 holds the 2-bit samples 1 and 3,
    // which become 0x55 and 0xFF. 16-bit samples keep their high byte, so 0x12FF gives 0x12. A
    // grey equal to the tRNS key gets alpha 0 but keeps its colour. Palette indices are not
    // stretched: 0x10 at 4 bits is entries 1 and 0. In the last case tRNS has one alpha for two
    // colours, so the second stays opaque; partial is expected false there although one alpha is
    // 0x80.
    const Case cases[] = {
        {"grey 1", {2, 1, 1, PNG_COLOR_TYPE_GRAY, false, {{0x40}}}, {0xFF000000, 0xFFFFFFFF}, false, false},
        {"grey 2", {2, 1, 2, PNG_COLOR_TYPE_GRAY, false, {{0x70}}}, {0xFF555555, 0xFFFFFFFF}, false, false},
        {"grey 4", {2, 1, 4, PNG_COLOR_TYPE_GRAY, false, {{0x3F}}}, {0xFF333333, 0xFFFFFFFF}, false, false},
        {"grey 8",
         {2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {{0x12, 0xFE}}},
         {0xFF121212, 0xFFFEFEFE},
         false,
         false},
        {"grey 16",
         {2, 1, 16, PNG_COLOR_TYPE_GRAY, false, {{0x12, 0xFF, 0xAB, 0x00}}},
         {0xFF121212, 0xFFABABAB},
         false,
         false},
        {"grey 8 with tRNS",
         {2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {{0x12, 0x34}}, {}, {}, 0x12},
         {0x00121212, 0xFF343434},
         true,
         false},
        {"grey alpha 8",
         {2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {{0x12, 0x80, 0x34, 0xFF}}},
         {0x80121212, 0xFF343434},
         true,
         true},
        {"grey alpha 16",
         {1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, {{0x12, 0x00, 0x80, 0x11}}},
         {0x80121212},
         true,
         true},
        {"RGB 8", {1, 1, 8, PNG_COLOR_TYPE_RGB, false, {{1, 2, 3}}}, {0xFF010203}, false, false},
        {"RGB 16", {1, 1, 16, PNG_COLOR_TYPE_RGB, false, {{1, 9, 2, 9, 3, 9}}}, {0xFF010203}, false, false},
        {"RGBA 8", {1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, {{1, 2, 3, 4}}}, {0x04010203}, true, true},
        {"RGBA 16",
         {1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, {{1, 0, 2, 0, 3, 0, 0x80, 0}}},
         {0x80010203},
         true,
         true},
        {"palette 1",
         {2, 1, 1, PNG_COLOR_TYPE_PALETTE, false, {{0x40}}, two},
         {0xFF0A141E, 0xFFC86432},
         false,
         false},
        {"palette 2",
         {2, 1, 2, PNG_COLOR_TYPE_PALETTE, false, {{0x10}}, two},
         {0xFF0A141E, 0xFFC86432},
         false,
         false},
        {"palette 4",
         {2, 1, 4, PNG_COLOR_TYPE_PALETTE, false, {{0x10}}, two},
         {0xFFC86432, 0xFF0A141E},
         false,
         false},
        {"palette 8 with partial tRNS",
         {2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {{0, 1}}, two, {0x80}},
         {0x800A141E, 0xFFC86432},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded back = Read(Encode(c.raw));
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.pixels, c.expected);
        EXPECT_EQ(back.transparent, c.transparent);
        EXPECT_EQ(back.partial, c.partial);
    }
}

TEST(PNG, InterlacedReadsLikeItsTwin) {
    // Neither 13 nor 11 is a multiple of 8, so the interlace passes, which work in blocks of 8 by
    // 8, end in incomplete blocks at the right and bottom.
    Raw raw{13, 11, 8, PNG_COLOR_TYPE_RGB, false, {}};
    for (uint32_t y = 0; y < raw.height; ++y) {
        Bytes row;
        // 12 * 19 = 228 and 10 * 23 = 230 still fit a byte, so red tells the column and green the
        // row, and a misplaced pixel cannot go unnoticed.
        for (uint32_t x = 0; x < raw.width; ++x)
            row.insert(row.end(), {uint8_t(x * 19), uint8_t(y * 23), uint8_t(x ^ y)});
        raw.rows.push_back(row);
    }
    Decoded plain = Read(Encode(raw));
    // Only this flag differs between the two files; the rows are the same.
    raw.interlace = true;
    Bytes interlaced = Encode(raw);
    // Byte 28 is the interlace method, three after the colour type. The check makes sure that the
    // twin really is interlaced, or the comparison would prove nothing.
    EXPECT_EQ(interlaced[28], 1);
    Decoded adam7 = Read(interlaced);
    ASSERT_TRUE(plain.ok && adam7.ok);
    EXPECT_EQ(plain.pixels, adam7.pixels);
    // Pins one pixel to its computed value, column 7 of row 5 with red 133, green 115 and blue 2,
    // so that two equal but wrong results do not pass.
    EXPECT_EQ(plain.pixels[13 * 5 + 7], 0xFF000000u | (7 * 19) << 16 | (5 * 23) << 8 | (7 ^ 5));
}

// Rewrites a chunk's CRC after its data was changed.
void FixCrc(Bytes& png, size_t chunk) {
    // chunk is the offset of the length field, and the whole chunk must lie inside png. The CRC
    // covers the type and the data but not the length, hence length + 4 bytes from chunk + 4. For
    // the header chunk at 8, with 13 bytes of data, it is stored at 29 to 32.
    uint32_t length =
        uint32_t(png[chunk]) << 24 | png[chunk + 1] << 16 | png[chunk + 2] << 8 | png[chunk + 3];
    uint32_t crc = uint32_t(crc32(0, png.data() + chunk + 4, length + 4));
    for (int i = 0; i < 4; ++i)
        png[chunk + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
}

TEST(PNG, HostileFilesFailCleanly) {
    std::vector<uint32_t> pixels;
    // The product is shifted before the OR, so its top 24 bits become the colour. Such noise
    // hardly compresses, which makes the image data the bulk of the file, and a cut at half its
    // size lands inside them.
    for (uint32_t i = 0; i < 64 * 64; ++i)
        pixels.push_back(0xFF000000u | i * 2654435761u >> 8);
    XoTestBitmap bitmap{XoTestMakeBitmap(64, 64, pixels)};
    const Bytes good = WritePNG(bitmap.bitmap);
    // The unchanged file must read, or the refusals below would prove nothing about the changes.
    ASSERT_TRUE(Read(good).ok);
    // Puts another size into the header at offsets 16 and 20 and renews the CRC of the chunk at 8.
    // Without that the file would be refused for its checksum and the size would never be looked
    // at.
    auto sized = [&](uint32_t width, uint32_t height) {
        Bytes png = good;
        for (int i = 0; i < 4; ++i) {
            png[16 + i] = uint8_t(width >> (24 - 8 * i));
            png[20 + i] = uint8_t(height >> (24 - 8 * i));
        }
        FixCrc(png, 8);
        return png;
    };
    Bytes bad_crc = good;
    // Byte 30 lies in the stored CRC of the header chunk, so the data are right and only the
    // checksum is wrong.
    bad_crc[30] ^= 1;
    struct Case {
        const char* name;
        Bytes png;
        const char* error;
    };
    // A null error leaves the message open. The cut at 20 bytes ends within the width and height
    // fields. 0x80000001 is negative as a signed 32-bit number. The 4096 rows keep the true width
    // of 64, so the data decode normally and run out after 64 rows.
    const Case cases[] = {
        {"cut inside the image data", Bytes(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)),
         "pnglib read error"},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 20), "pnglib read error"},
        {"a bad header CRC", bad_crc, nullptr},
        {"past the largest side", sized(100000, 1), nullptr},
        {"past the pixel budget", sized(65535, 65535), "image too large"},
        {"a negative size", sized(0x80000001u, 4), nullptr},
        {"more rows than data", sized(64, 4096), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XoTestStream in;
        ASSERT_TRUE(XoMemoryInputStreamCreate(c.png.data(), uint32_t(c.png.size()), in.stream));
        XoImageLoader* loader;
        // Creation has to succeed even for these files, since the first bytes are intact; the
        // refusal comes from the calls below.
        ASSERT_TRUE(XoImageLoaderCreateForStream(in.stream, nullptr, loader));
        uint32_t width, height;
        XoImageBitmapFrame* frames = nullptr;
        uint32_t count = 0;
        // Some files fail in the header and others only while decoding. takeFrames is called only
        // if the header was accepted, and one of the two has to fail.
        bool header = loader->getGeometry(width, height);
        EXPECT_FALSE(header && loader->takeFrames(frames, count));
        // A failed decode must not leave a half-filled frame behind, as nobody would free it.
        EXPECT_EQ(frames, nullptr);
        if (c.error != nullptr) {
            // The message is read before the loader is used again.
            EXPECT_STREQ(XoPNGLastError(), c.error);
        }
        // An unusable loader answers false at once.
        EXPECT_FALSE(loader->takeFrames(frames, count));
        if (!header) {
            EXPECT_FALSE(loader->getGeometry(width, height));
        }
        XoImageLoaderDestroy(loader);
        EXPECT_FALSE(XoErrorIsPending());
    }
}

// A memory stream that notes the largest read asked of it; without `tells`, it cannot say how
// many bytes it holds.
struct WatchedBytes {
    // Borrowed, not owned: the bytes must outlive the stream.
    const Bytes* bytes;
    // Never exceeds the size of bytes, which keeps the subtractions below from wrapping round.
    size_t position;
    size_t largest_read;
};

WatchedBytes& Watched(XoStreamRef stream) {
    // The stream's extra bytes hold only a pointer to the struct. The struct itself stays with the
    // caller, who can still read largest_read after decoding.
    return **static_cast<WatchedBytes**>(XoStreamGetExtraBytesPtr(stream));
}

bool WatchedRead(XoStreamRef stream, void* buffer, uint32_t count) {
    WatchedBytes& watched = Watched(stream);
    // Noted before the check below, so a request that is refused counts as well. Those are the
    // very ones the test is after.
    watched.largest_read = std::max<size_t>(watched.largest_read, count);
    // Compares with what is left and does not add count to the position. A request that is too
    // large fails as a whole and leaves the position alone.
    if (count > watched.bytes->size() - watched.position) return false;
    std::memcpy(buffer, watched.bytes->data() + watched.position, count);
    watched.position += count;
    return true;
}

bool WatchedAvailable(XoStreamRef stream, uint32_t& r_count) {
    r_count = uint32_t(Watched(stream).bytes->size() - Watched(stream).position);
    return true;
}

// The callbacks are set by position, so each must stay in its place. A null in the third place
// makes a stream that cannot tell how much it holds.
constexpr XoStreamCallbacks Watching(bool tells) {
    return {nullptr,     nullptr, tells ? WatchedAvailable : nullptr,
            WatchedRead, nullptr, nullptr,
            nullptr,     nullptr, nullptr,
            nullptr,     nullptr};
}
// The stream is created with a pointer to its callbacks, so both tables are constants that live as
// long as the program.
constexpr XoStreamCallbacks kWatchedTelling = Watching(true);
constexpr XoStreamCallbacks kWatchedSilent = Watching(false);

// Decodes with the PNG loader over a watched stream: whether a frame came out, and the largest
// read the decoder asked for.
std::pair<bool, size_t> DecodeWatched(const Bytes& png, bool tells) {
    // Declared before the stream holder, so it is destroyed after it and the pointer inside the
    // stream stays valid.
    WatchedBytes watched{&png, 0, 0};
    XoTestStream in;
    EXPECT_TRUE(XoStreamCreate(tells ? &kWatchedTelling : &kWatchedSilent, sizeof(WatchedBytes*), in.stream));
    *static_cast<WatchedBytes**>(XoStreamGetExtraBytesPtr(in.stream)) = &watched;
    XoImageLoader* loader = nullptr;
    // The format is named outright, so a damaged file still goes to the PNG loader.
    EXPECT_TRUE(XoImageLoaderCreate(in.stream, kXoImageFormatPNG, nullptr, loader));
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0, width, height;
    bool ok = loader->getGeometry(width, height) && loader->takeFrames(frames, count) && count == 1;
    XoImageBitmapFramesDestroy(frames, count);
    XoImageLoaderDestroy(loader);
    EXPECT_FALSE(XoErrorIsPending());
    return {ok, watched.largest_read};
}

// A chunk's length and type (its header) followed by the data.
Bytes ChunkStart(const char* type, uint32_t length, const Bytes& data) {
    // length is whatever the caller claims and need not match the data, and no CRC follows. That
    // makes it possible to build a chunk that promises more than it holds.
    Bytes chunk(8 + data.size());
    for (int i = 0; i < 4; ++i) {
        chunk[size_t(i)] = uint8_t(length >> (24 - 8 * i));
        chunk[size_t(4 + i)] = uint8_t(type[i]);
    }
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    return chunk;
}

Bytes Chunk(const char* type, const Bytes& data) {
    Bytes chunk = ChunkStart(type, uint32_t(data.size()), data);
    // The CRC starts at the type, skipping the 4 length bytes, and is appended high byte first.
    uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, uInt(data.size() + 4)));
    for (int i = 0; i < 4; ++i)
        chunk.push_back(uint8_t(crc >> (24 - 8 * i)));
    return chunk;
}

TEST(PNG, ChunkLengthsAreCheckedBeforeTheChunksAreRead) {
    XoTestBitmap bitmap{XoTestMakeBitmap(3, 2, {0xFF102030, 0xFF405060, 0xFF708090})};
    const Bytes good = WritePNG(bitmap.bitmap);
    // The signature and the header chunk, then the rest from the first chunk after it.
    const Bytes head(good.begin(), good.begin() + 33);
    const Bytes rest(good.begin() + 33, good.end());
    // The end chunk has no data, so it is 12 bytes: length, type and CRC.
    const Bytes end(good.end() - 12, good.end());
    // A chunk header claiming `length`, followed by a few bytes of its data (43 to 53 bytes in
    // all when it follows the header chunk).
    const Bytes some = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "eXIf", "IDAT"}) {
        // From the largest length PNG allows down to 200, which looks harmless but is still more
        // than the 10 bytes that follow.
        for (uint32_t length : {0x7FFFFFFFu, 0x40000000u, 0x01000000u, 200u}) {
            for (bool before_image : {true, false}) {
                SCOPED_TRACE(std::string(type) + " claiming " + std::to_string(length) +
                             (before_image ? " before the image data" : " after it"));
                // The second form drops the end chunk, so the false chunk stands where the reader
                // expects the file to go on.
                Bytes png = before_image ? head : Bytes(good.begin(), good.end() - 12);
                Bytes chunk = ChunkStart(type, length, some);
                png.insert(png.end(), chunk.begin(), chunk.end());
                for (bool tells : {true, false}) {
                    auto [ok, largest] = DecodeWatched(png, tells);
                    EXPECT_FALSE(ok);
                    // Nothing is read (or made) for a chunk the stream cannot hold; a stream that
                    // cannot tell its length still bounds every chunk kept whole by the pixel
                    // budget's memory (image data is read in pieces).
                    if (tells || (std::strcmp(type, "IDAT") != 0 && length > (uint32_t{1} << 28))) {
                        // A read no larger than the file shows that the claimed length was never
                        // used as the size of a read. For a silent stream this is checked for the
                        // two lengths above 256 MiB; for 16 MiB and 200 only the failure itself
                        // is.
                        EXPECT_LE(largest, png.size());
                    } else if (std::strcmp(type, "IDAT") == 0) {
                        EXPECT_LE(largest, size_t{65536});
                    }
                    // Only a stream that tells its length has its error text pinned.
                    if (tells) {
                        EXPECT_STREQ(XoPNGLastError(), "pnglib read error");
                    }
                }
            }
        }
    }
    // Chunks that the bytes hold are read as before: a large text chunk before the image data,
    // and one after it.
    Bytes text(100000, 'x');
    // A text chunk starts with a keyword and a zero byte, and the remaining x are the text. The 8
    // counts that zero.
    std::memcpy(text.data(), "Comment\0", 8);
    for (bool before_image : {true, false}) {
        Bytes png = before_image ? head : Bytes(good.begin(), good.end() - 12);
        Bytes chunk = Chunk("tEXt", text);
        png.insert(png.end(), chunk.begin(), chunk.end());
        // Completes the file with what its first part lacks: everything after the header chunk, or
        // just the end chunk. Both conditions must pick the same vector, since the two iterators
        // form one range.
        png.insert(png.end(), before_image ? rest.begin() : end.begin(),
                   before_image ? rest.end() : end.end());
        for (bool tells : {true, false}) {
            EXPECT_TRUE(DecodeWatched(png, tells).first) << before_image << tells;
        }
        // The text must not disturb the picture, wherever it stands.
        EXPECT_EQ(Read(png).pixels, Read(good).pixels);
    }
}

TEST(ImageLoaders, IdentificationByTheFirstBytes) {
    struct Case {
        std::string bytes;
        bool ok;
        uint32_t format;
    };
    // Eight bytes are needed to identify anything, so the 7-byte file makes the call fail. Bytes
    // that match no format are no failure: the call succeeds and says unknown, as for GIF88a and
    // P7. The drawing signature needs 12 bytes, so the same start with 11 is unknown.
    const Case cases[] = {
        {"GIF87a..", true, kXoImageFormatGIF},
        {"GIF89a..", true, kXoImageFormatGIF},
        {"GIF88a..", true, kXoImageFormatUnknown},
        {"\x89PNG\r\n\x1a\n", true, kXoImageFormatPNG},
        {"\xFF\xD8zzzzzz", true, kXoImageFormatJPEG},
        {std::string("TvD\0abcdefgh", 12), true, kXoImageFormatDrawing},
        {std::string("TvD\0abcdefg", 11), true, kXoImageFormatUnknown},
        {"BMxxxxxx", true, kXoImageFormatBMP},
        {"#define x_width 8", true, kXoImageFormatXBM},
        {"/* XPM */", true, kXoImageFormatXPM},
        {"P6 1 1 255", true, kXoImageFormatNetpbm},
        {"P7 1 1 255", true, kXoImageFormatUnknown},
        {"P1 1 1\n", false, 0}, // 7 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        XoTestStream in;
        ASSERT_TRUE(XoMemoryInputStreamCreate(c.bytes.data(), uint32_t(c.bytes.size()), in.stream));
        uint32_t format = 99;
        EXPECT_EQ(XoImageLoaderIdentify(in.stream, format), c.ok);
        if (c.ok) {
            EXPECT_EQ(format, c.format);
        }
        EXPECT_FALSE(XoErrorIsPending());
        // The position is where it was.
        char first[2];
        // Identifying must not consume anything, since the reader chosen afterwards starts at the
        // same position.
        ASSERT_TRUE(XoStreamRead(in.stream, first, 2));
        EXPECT_EQ(std::string(first, 2), c.bytes.substr(0, 2));
    }
    XoImageLoader* loader;
    // Creating a loader for the drawing format or for the code 10 is refused. The stream is null
    // in both calls.
    EXPECT_FALSE(XoImageLoaderCreate(nullptr, kXoImageFormatDrawing, nullptr, loader));
    EXPECT_FALSE(XoImageLoaderCreate(nullptr, 10, nullptr, loader));
}

TEST(ImageLoaders, FramesAreTakenOnce) {
    XoTestBitmap bitmap{XoTestMakeBitmap(2, 1, {0xFF010203, 0xFF040506})};
    Bytes png = WritePNG(bitmap.bitmap);
    XoTestStream in;
    ASSERT_TRUE(XoMemoryInputStreamCreate(png.data(), uint32_t(png.size()), in.stream));
    XoImageLoader* loader;
    ASSERT_TRUE(XoImageLoaderCreateForStream(in.stream, nullptr, loader));
    EXPECT_EQ(loader->formatCode(), kXoImageFormatPNG);
    // The hot spot starts at 9 to show that the loader really writes 0 for a format that has none.
    uint32_t count = 0, x = 9, y = 9;
    EXPECT_TRUE(loader->frameCount(count));
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(loader->getHotSpot(x, y));
    EXPECT_EQ(x + y, 0u);
    XoStringRef name;
    // A picture without a name gives an empty string and not a failure, and the caller releases it
    // like any other.
    ASSERT_TRUE(loader->copyName(name));
    EXPECT_EQ(XoStringGetLength(name), 0u);
    XoValueRelease(name);
    XoImageBitmapFrame* frames;
    // The first call hands the frames over, and from here on the caller has to destroy them.
    ASSERT_TRUE(loader->takeFrames(frames, count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(frames[0].duration, 0u);
    XoImageBitmapFramesDestroy(frames, count);
    // A second call succeeds but gives no frames and a null pointer, so success alone does not
    // mean that there is a picture. This is why the helper above also checks that count is 1.
    ASSERT_TRUE(loader->takeFrames(frames, count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(frames, nullptr);
    XoImageLoaderDestroy(loader);
}

} // namespace

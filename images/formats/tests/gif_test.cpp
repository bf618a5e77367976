// GIF: the writers' colour maps and control extension, round trips, composition
// of animated frames with each disposal, delays, images outside the screen, and
// hostile files.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/gif_codec.h"
#include "images/formats/tests/image_test_support.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The writer's own byte count goes out through `written`, which XoTestWritten compares with the
// finished stream's size, so each call checks that count as well as making the bytes.
Bytes WriteGIF(const XoImageBitmap* bitmap, bool dither = false) {
    return XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
        return XoImageWriteGIF(bitmap, dither, nullptr, stream, written);
    });
}

// `ok` is set only after geometry, count and frames have all been read. Entry i of `pixels` is the
// whole canvas of frame i, row by row, and entry i of `durations` belongs to the same frame.
struct Frames {
    bool ok = false;
    uint32_t width = 0, height = 0;
    std::vector<std::vector<uint32_t>> pixels;
    std::vector<uint32_t> durations;
};

// Runs the bytes through the format-detecting loader instead of calling the GIF reader directly,
// so a file recognised as another format also comes back with `ok` false.
Frames Read(const Bytes& bytes) {
    Frames result;
    XoTestStream in;
    EXPECT_TRUE(XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), in.stream));
    XoImageLoader* loader = nullptr;
    if (!XoImageLoaderCreateForStream(in.stream, nullptr, loader)) return result;
    if (loader->formatCode() != kXoImageFormatGIF) {
        XoImageLoaderDestroy(loader);
        return result;
    }
    // Null and zero at the start, because the destroy call below is also reached when the chain of
    // loader calls stops before takeFrames.
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    if (loader->getGeometry(result.width, result.height) && loader->frameCount(count) &&
        loader->takeFrames(frames, count)) {
        result.ok = true;
        for (uint32_t i = 0; i < count; ++i) {
            result.pixels.push_back(XoTestPixels(frames[i].bitmap));
            result.durations.push_back(frames[i].duration);
            EXPECT_EQ(frames[i].x_scale, 1.0f);
        }
    }
    // The pixels were copied into vectors above, so the frames and the loader can go before the
    // result is returned.
    XoImageBitmapFramesDestroy(frames, count);
    XoImageLoaderDestroy(loader);
    EXPECT_FALSE(XoErrorIsPending());
    return result;
}

// An animated GIF made with giflib itself.
struct Image {
    // The field order matters: the tests fill this aggregate by position, so a new field belongs
    // at the end. `indices` holds width × height colour indices, rows top first.
    int left, top, width, height;
    std::vector<uint8_t> indices;
    // The delay is in hundredths of a second, as GIF stores it, while the loader reports
    // milliseconds: 10 here is read back as 100.
    int disposal = DISPOSAL_UNSPECIFIED, delay = 0, transparent = NO_TRANSPARENT_COLOR;
    // When false, no graphics control extension is written, so the image's disposal, delay and
    // transparent index never reach the file.
    bool control = true;
    bool interlace = false;
};

// giflib's output callback. `UserData` is the vector given to EGifOpen, and giflib takes a return
// value other than the requested length for a write failure.
int Collect(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<Bytes*>(gif->UserData)
        ->insert(static_cast<Bytes*>(gif->UserData)->end(), data, data + length);
    return length;
}

// Colours: 0 black, 1 red, 2 green, 3 blue.
Bytes Animated(int width, int height, const std::vector<Image>& images) {
    Bytes out;
    int error;
    // giflib keeps the address of `out` and writes through it until the file is closed, so the
    // vector must stay in place that long.
    GifFileType* gif = EGifOpen(&out, Collect, &error);
    const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // giflib accepts only map sizes that are powers of two. Four entries take 12 bytes in the
    // file, a size the hostile-file test relies on for its offsets.
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 2, 0, map), GIF_OK);
    for (const Image& image : images) {
        if (image.control) {
            // A control extension governs the image that follows it, so it has to be written
            // before the image descriptor.
            GraphicsControlBlock control{image.disposal, false, image.delay, image.transparent};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
        }
        EXPECT_EQ(
            EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlace, nullptr),
            GIF_OK);
        std::vector<uint8_t> line(size_t(image.width));
        // An interlaced raster is stored in four passes. For 9 rows the file order is 0, 8, then
        // 4, then 2, 6, then 1, 3, 5, 7, so `y` picks the source row while the lines are written
        // in file order.
        static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (image.interlace ? 4 : 1); ++pass)
            for (int y = image.interlace ? kStart[pass] : 0; y < image.height;
                 y += image.interlace ? kStep[pass] : 1) {
                // EGifPutLine takes a writable line, so each row is copied out of the const image
                // first.
                std::copy_n(image.indices.begin() + ptrdiff_t(y) * image.width, image.width, line.begin());
                EXPECT_EQ(EGifPutLine(gif, line.data(), image.width), GIF_OK);
            }
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    // giflib made its own copy of the map for the screen descriptor, so this one is still ours to
    // free.
    GifFreeMapObject(map);
    return out;
}

// Words are alpha, red, green, blue from the top byte down. The clear pixel is all zero, which is
// also what undrawn canvas reads as.
constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, K = 0xFF000000, T = 0;

TEST(GIF, WrittenColourMapsAndControlExtension) {
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;
        int bits;
        bool control;
    };
    std::vector<uint32_t> all;
    // 256 shades that differ only in green fill the largest possible map exactly.
    for (uint32_t i = 0; i < 256; ++i)
        all.push_back(0xFF000000u | i << 8);
    const Case cases[] = {
        {"one colour", {R, R}, 1, false},
        {"three colours", {R, G, B, R}, 2, false},
        {"four colours", {R, G, B, K}, 2, false},
        {"256 colours", all, 8, false},
        {"transparent pixels", {R, T, G, T}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two columns for the small cases and 16 for the large one: 256 pixels make 16 × 16, four
        // make 2 × 2, two make 2 × 1.
        uint32_t width = uint32_t(c.pixels.size() > 4 ? 16 : 2);
        XoTestBitmap bitmap{XoTestMakeBitmap(width, uint32_t(c.pixels.size()) / width, c.pixels)};
        Bytes gif = WriteGIF(bitmap.bitmap);
        EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
        EXPECT_EQ((gif[10] & 7) + 1, c.bits); // the global map's size
        // The header takes 13 bytes and the map 3 bytes an entry, so with 2 bits the next block
        // starts at 13 + 12 = 25. It is an extension (0x21) only when a transparent index has to
        // be declared.
        EXPECT_EQ(gif[13 + 3 * (1 << c.bits)] == 0x21, c.control);
        Frames back = Read(gif);
        ASSERT_TRUE(back.ok);
        ASSERT_EQ(back.pixels.size(), 1u);
        EXPECT_EQ(back.pixels[0], c.pixels);
        EXPECT_EQ(back.durations[0], 0u);
    }
    // The transparent entry is white.
    XoTestBitmap clear{XoTestMakeBitmap(2, 1, {R, T})};
    Bytes gif = WriteGIF(clear.bitmap);
    // The map has two entries of 3 bytes from offset 13, so bytes 16 to 18 are the second one,
    // which the clear pixel got after red.
    EXPECT_EQ((Bytes{gif[16], gif[17], gif[18]}), (Bytes{255, 255, 255}));
}

TEST(GIF, PartlyTransparentPixelsAreFlattenedAndTheOtherColoursKept) {
    // Six colours, one of them white at half alpha: the others stay exact, the half-white pixel
    // becomes white over black, a clear pixel stays transparent.
    const std::vector<uint32_t> pixels = {R, G, B, 0x80FFFFFFu, K, 0xFF0A141Eu, T, 0xFF0A141Eu};
    XoTestBitmap bitmap{XoTestMakeBitmap(4, 2, pixels)};
    Frames back = Read(WriteGIF(bitmap.bitmap));
    ASSERT_TRUE(back.ok);
    // White at alpha 0x80 over black gives 255 × 128 / 255 = 128, hence 0x80 in each channel.
    EXPECT_EQ(back.pixels[0], (std::vector<uint32_t>{R, G, B, 0xFF808080u, K, 0xFF0A141Eu, T, 0xFF0A141Eu}));
}

TEST(GIF, TooManyColoursMapOntoTheFallbackPalette) {
    std::vector<uint32_t> many;
    // Even positions count up from black and odd ones down from white, so all 300 colours differ
    // and cannot fit a map of 256.
    for (uint32_t i = 0; i < 300; ++i)
        many.push_back(0xFF000000u | (i % 2 ? 0xFFFFFF - i : i));
    XoTestBitmap bitmap{XoTestMakeBitmap(300, 1, many)};
    Frames back = Read(WriteGIF(bitmap.bitmap, true));
    ASSERT_TRUE(back.ok);
    // The fallback palette only approximates the colours, so the test checks the size and not the
    // values.
    EXPECT_EQ(back.pixels[0].size(), 300u);
}

TEST(GIF, AnimatedFramesWithDisposals) {
    const std::vector<uint8_t> red4(4, 1), green4(4, 2);
    // A 2 × 2 picture over a 3 × 2 screen: the rest of the canvas stays
    // transparent.
    Bytes first = Animated(3, 2, {{0, 0, 2, 2, red4, DISPOSAL_UNSPECIFIED, 10}});
    Frames still = Read(first);
    ASSERT_TRUE(still.ok);
    EXPECT_EQ(still.pixels, (std::vector<std::vector<uint32_t>>{{R, R, T, R, R, T}}));
    EXPECT_EQ(still.durations, (std::vector<uint32_t>{100}));

    struct Case {
        const char* name;
        int disposal;
        // The canvas expected for the second frame. The disposal belongs to the first image and is
        // carried out before the second is drawn: restoring to background or to previous empties
        // the canvas, so only the green pixel at (2, 0) remains.
        std::vector<uint32_t> second;
    };
    // The second image: 2 × 1 at (1, 0), its first pixel transparent (index 0).
    const Case cases[] = {
        {"unspecified: transparent pixels clear the canvas", DISPOSAL_UNSPECIFIED, {R, T, G, R, R, T}},
        {"do not dispose: the first picture shows through", DISPOSE_DO_NOT, {R, R, G, R, R, T}},
        {"restore to background", DISPOSE_BACKGROUND, {T, T, G, T, T, T}},
        {"restore to previous", DISPOSE_PREVIOUS, {T, T, G, T, T, T}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes gif = Animated(3, 2,
                             {{0, 0, 2, 2, red4, c.disposal, 5, NO_TRANSPARENT_COLOR},
                              {1, 0, 2, 1, {0, 2}, DISPOSAL_UNSPECIFIED, 0, 0},
                              {0, 0, 1, 1, {2}, DISPOSAL_UNSPECIFIED, 0, NO_TRANSPARENT_COLOR, false}});
        Frames back = Read(gif);
        ASSERT_TRUE(back.ok);
        ASSERT_EQ(back.pixels.size(), 3u);
        EXPECT_EQ(back.pixels[0], (std::vector<uint32_t>{R, R, T, R, R, T}));
        EXPECT_EQ(back.pixels[1], c.second);
        // The delay of 5 becomes 50 ms, and the third image, which has no control extension, gets
        // 0.
        EXPECT_EQ(back.durations, (std::vector<uint32_t>{50, 0, 0}));
    }
    // Restore to previous brings back what was under the image.
    Bytes restore =
        Animated(2, 1, {{0, 0, 2, 1, {1, 1}}, {1, 0, 1, 1, {3}, DISPOSE_PREVIOUS}, {0, 0, 1, 1, {2}}});
    Frames back = Read(restore);
    ASSERT_TRUE(back.ok);
    // The blue pixel at (1, 0) is undone before the third image is drawn, so red is back beside
    // the green one.
    EXPECT_EQ(back.pixels, (std::vector<std::vector<uint32_t>>{{R, R}, {R, B}, {G, R}}));
    // An image outside the screen is not drawn, yet makes a frame.
    Frames outside = Read(Animated(2, 1, {{0, 0, 2, 1, {1, 1}}, {1, 0, 2, 1, green4}}));
    ASSERT_TRUE(outside.ok);
    // The second image spans columns 1 and 2 of a 2-wide screen. Even column 1, which lies on the
    // screen, stays red: the image is skipped whole and not clipped.
    EXPECT_EQ(outside.pixels, (std::vector<std::vector<uint32_t>>{{R, R}, {R, R}}));
    // Interlaced rasters are put into row order.
    std::vector<uint8_t> rows;
    // Nine rows give each of the four passes at least one row. Left in file order, they would read
    // K, K, K, G, G, R, B, R, B.
    for (int y = 0; y < 9; ++y)
        rows.push_back(uint8_t(y % 4));
    Frames interlaced = Read(Animated(1, 9, {{0, 0, 1, 9, rows, 0, 0, NO_TRANSPARENT_COLOR, false, true}}));
    ASSERT_TRUE(interlaced.ok);
    EXPECT_EQ(interlaced.pixels[0], (std::vector<uint32_t>{K, R, G, B, K, R, G, B, K}));
}

TEST(GIF, HostileFilesFailCleanly) {
    const Bytes good = Animated(4, 4, {{0, 0, 4, 4, std::vector<uint8_t>(16, 1)}});
    ASSERT_TRUE(Read(good).ok);
    // Overwrites bytes in a copy of the good file without changing its length, so the offsets of
    // the later blocks stay valid.
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes gif = good;
        std::copy(bytes.begin(), bytes.end(), gif.begin() + ptrdiff_t(at));
        return gif;
    };
    // The image descriptor follows the 13-byte header, the 12-byte map and the
    // 8-byte extension.
    const size_t image = 13 + 12 + 8;
    // Makes sure the computed offset lands on the image separator. Otherwise the patches below
    // would damage other bytes and the cases would fail for the wrong reason.
    ASSERT_EQ(good[image], 0x2C);
    struct Case {
        const char* name;
        Bytes gif;
    };
    const Case cases[] = {
        {"cut inside the raster", Bytes(good.begin(), good.end() - 6)},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 9)},
        {"no image at all", patched(image, {0x3B})},
        {"a screen past the budget", patched(6, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"a frame claiming 65535 × 65535", patched(image + 5, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"a bad signature", patched(0, {'G', 'I', 'F', '8', '8'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(c.gif).ok);
    }
    // Frames past the frame limit: a 2048 × 2048 screen of 17 one-pixel images is
    // 272 MiB.
    std::vector<Image> many(17, Image{0, 0, 1, 1, {1}});
    EXPECT_FALSE(Read(Animated(2048, 2048, many)).ok);
}

} // namespace

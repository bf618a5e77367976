// Netpbm, XBM, XPM and XWD: tables of tiny files with known pixels, the writers
// byte for byte, and the files each reader must refuse.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/netpbm_codec.h"
#include "images/formats/tests/image_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Anything the loader filled in before a failure stays here, so format and width can be set while
// ok is false. Name, pixels and transparent are filled only together with ok.
struct Decoded {
    bool ok = false;
    uint32_t format = 99, width = 0, height = 0, hot_x = 0, hot_y = 0;
    std::string name;
    std::vector<uint32_t> pixels;
    bool transparent = false;
};

// Drives one file through the loader's whole path and folds the outcome into ok. A reader may
// refuse at creation, in the header or while decoding; the tests of bad files look only at ok, so
// they do not fix the stage at which a file is refused.
Decoded Read(const std::string& bytes, const XoImageCodecOptions* options = nullptr) {
    Decoded result;
    XoTestStream in;
    EXPECT_TRUE(XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), in.stream));
    XoImageLoader* loader = nullptr;
    if (!XoImageLoaderCreateForStream(in.stream, options, loader)) return result;
    result.format = loader->formatCode();
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    XoStringRef name = nullptr;
    // The calls are chained, so the first refusal ends the sequence and the later out-parameters
    // keep their null or zero start values. Exactly one frame is demanded because the code below
    // looks at frames[0] alone.
    if (loader->getGeometry(result.width, result.height) && loader->getHotSpot(result.hot_x, result.hot_y) &&
        loader->copyName(name) && loader->takeFrames(frames, count) && count == 1) {
        result.ok = true;
        result.pixels = XoTestPixels(frames[0].bitmap);
        result.transparent = frames[0].bitmap->has_transparency;
        // The buffer is zero-filled and at most 299 characters go in, so a terminator remains
        // however long the name is. Each character is narrowed to one byte, which is enough for
        // the ASCII names used here.
        char text[300] = {};
        uint32_t length = XoStringGetLength(name);
        for (uint32_t i = 0; i < length && i < 299; ++i)
            text[i] = char(XoStringGetCharAtIndex(name, i));
        result.name = text;
    }
    // copyName may have succeeded before takeFrames failed, so the name is released outside the
    // success branch.
    if (name != nullptr) XoValueRelease(name);
    // This runs on the failure path too, where frames is still null and count still 0.
    XoImageBitmapFramesDestroy(frames, count);
    XoImageLoaderDestroy(loader);
    // A refused file is reported through the return value alone; a pending error left behind would
    // leak into the next case.
    EXPECT_FALSE(XoErrorIsPending());
    return result;
}

// Pixels are 0xAARRGGBB: alpha in the top byte, then red, green and blue.
constexpr uint32_t W = 0xFFFFFFFF, K = 0xFF000000, R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;

TEST(Netpbm, EveryTypePlainAndRaw) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<uint32_t> pixels;
    };
    // Strings with zero bytes or raw data carry an explicit length. A comment runs through its
    // newline and does not end the token, so 12#c, 34 gives the maximum 1234, and the sample 617
    // becomes 617 * 255 / 1234 = 127 = 0x7F. Raw PBM rows fill whole bytes: 9 pixels take two, and
    // the last 7 bits are padding. Only one white space byte follows the raw PGM maximum, so after
    // CR the LF is the first sample, 0x0A. 16-bit samples are scaled and cut: 0x8000 * 255 / 65535
    // is 127, not 0x80.
    const Case cases[] = {
        {"plain PBM: 1 is black", "P1\n2 1\n0 1\n", {W, K}},
        {"a comment inside a token", "P1\n2 1\n0 1#x\n\n", {W, K}},
        {"a comment joins the digits", "P2\n1 1\n12#c\n34\n617\n", {0xFF7F7F7F}},
        {"raw PBM", std::string("P4\n9 1\n\x80\x80", 9), {K, W, W, W, W, W, W, W, K}},
        {"plain PGM", "P2 2 1 15 0 15", {K, W}},
        {"PGM with maximum 1 reads inverted", "P2 2 1 1 0 1 ", {W, K}},
        {"raw PGM after CR LF starts at the LF",
         std::string("P5\n2 1\n255\r\n\x20", 13),
         {0xFF0A0A0A, 0xFF202020}},
        {"plain PPM", "P3 2 1 255 255 0 0 0 0 255 ", {R, B}},
        {"raw PPM", std::string("P6\n1 1\n255\n\x01\x02\x03", 14), {0xFF010203}},
        {"16-bit samples", std::string("P6 1 1 65535\n\xFF\xFF\x80\x00\x00\xFF", 19), {0xFFFF7F00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded back = Read(c.file);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.format, kXoImageFormatNetpbm);
        EXPECT_EQ(back.pixels, c.pixels);
    }
    // In turn: plain bits without a space between them, a maximum of 0, a maximum above 65535, no
    // width, missing samples, a sample above the maximum, a sample that is no number, a huge size
    // without data, an unknown type letter, and a number that does not fit 32 bits. These are C
    // strings, so each ends at its first zero byte: the P6 2 2 file reaches the reader with none
    // of its 12 sample bytes.
    for (const char* bad : {"P1 2 1 01\n", "P2 1 1 0 0\n", "P2 1 1 70000 0\n", "P5 0 1 255\n\x00",
                            "P6 2 2 255\n\x00\x00", "P2 1 1 9 10\n", "P3 1 1 255 1 2 x\n",
                            "P6 65535 65535 255\n\x00", "Px 1 1 1\n", "P2 1 1 99999999999 0\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Read(bad).ok);
    }
}

TEST(Netpbm, Writers) {
    std::vector<uint32_t> pixels(100, 0xFF102030);
    // One fully transparent pixel among 99 opaque ones shows how each writer treats alpha.
    pixels[1] = 0x00FFFFFF;
    XoTestBitmap bitmap{XoTestMakeBitmap(10, 10, pixels)};
    auto written = [&](bool mask) {
        Bytes bytes = XoTestWritten([&](XoStreamRef stream, uint32_t& count) {
            return mask ? XoImageWritePBMMask(bitmap.bitmap, stream, count)
                        : XoImageWritePPM(bitmap.bitmap, stream, count);
        });
        return std::string(bytes.begin(), bytes.end());
    };
    std::string ppm = written(false);
    // The header is 3 + 6 + 4 = 13 bytes, then 100 pixels of three bytes follow.
    EXPECT_EQ(ppm.size(), 13u + 300u);
    EXPECT_EQ(ppm.substr(0, 13), "P6\n10 10\n255\n");
    EXPECT_EQ(ppm.substr(13, 3), "\x10\x20\x30");
    std::string pbm = written(true);
    EXPECT_EQ(pbm.substr(0, 9), "P4\n10 10\n");
    // Each row of 10 bits is padded to 2 bytes, so 10 rows take 20.
    EXPECT_EQ(pbm.size(), 9u + 20u);
    // 0xBF is 10111111: opaque pixels are 1 bits from the top bit down, and the 0 is the
    // transparent pixel 1.
    EXPECT_EQ(uint8_t(pbm[9]), 0xBF);
    // Only the top two bits belong to pixels 8 and 9; the test leaves the value of the six padding
    // bits open.
    EXPECT_EQ(uint8_t(pbm[10]) & 0xC0, 0xC0);
    // The PPM reads back; the mask reads as black where opaque.
    Decoded back = Read(ppm);
    ASSERT_TRUE(back.ok);
    // PPM has no alpha, so the pixel that went in as 0x00FFFFFF comes back opaque white.
    EXPECT_EQ(back.pixels[1], 0xFFFFFFFFu);
    XoTestStream in;
    ASSERT_TRUE(XoMemoryInputStreamCreate(pbm.data(), uint32_t(pbm.size()), in.stream));
    XoImageBitmap* mask = nullptr;
    // This goes through the Netpbm reader directly, without a loader around it.
    ASSERT_TRUE(XoImageReadNetpbmBitmap(in.stream, mask));
    XoTestBitmap holder{mask};
    EXPECT_EQ(holder.at(0, 0), K);
    EXPECT_EQ(holder.at(1, 0), W);
}

TEST(XBM, SizesHotSpotsAndBits) {
    // The line for other_width must not change the size: its prefix is not that of the arrow
    // lines, and the width below stays 10.
    const std::string cursor = "#define arrow_width 10\n#define arrow_height 2\n#define arrow_x_hot 3\n"
                               "#define arrow_y_hot 1\n#define other_width 99\nstatic char arrow_bits[] "
                               "= {\n"
                               " 0x01, 0x02, 0xff,\n 0x03 };\n";
    Decoded back = Read(cursor);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.format, kXoImageFormatXBM);
    EXPECT_EQ(back.width, 10u);
    EXPECT_EQ(back.height, 2u);
    EXPECT_EQ(back.hot_x, 3u);
    EXPECT_EQ(back.hot_y, 1u);
    EXPECT_EQ(back.name, "arrow");
    // Bits run from the lowest upwards, and here 1 is white and 0 black, the reverse of PBM. A row
    // of 10 takes two bytes: 0x01 gives one white and seven black pixels, 0x02 then gives black
    // and white and its other six bits are skipped. The second row, 0xff 0x03, is white
    // throughout.
    EXPECT_EQ(back.pixels,
              (std::vector<uint32_t>{W, K, K, K, K, K, K, K, K, W, W, W, W, W, W, W, W, W, W, W}));
    // The order of the defines matters: the hot spot comes before the width here, and reading the
    // width replaces the 3 with 8 / 2 = 4. In the cursor above the hot spot comes last and is
    // kept.
    Decoded hot = Read("#define c_x_hot 3\n#define c_width 8\n#define c_height "
                       "1\nstatic char c_bits[] = { 0x81 };\n"
                       "0x81\n");
    ASSERT_TRUE(hot.ok);
    EXPECT_EQ(hot.hot_x, 4u); // reset to width / 2
    // In turn: a tab where a space is expected, an array whose prefix differs from that of the
    // sizes, no height, one byte where 16 by 4 pixels need 8, the largest size with no data, and a
    // width that is not a number.
    for (const char* bad : {"#define c_width\t8\n#define c_height 1\nstatic char "
                            "c_bits[] = {\n0x81 };\n",
                            "#define c_width 8\n#define c_height 1\nstatic char "
                            "d_bits[] = {\n0x81 };\n",
                            "#define c_width 8\n#define c_height 0\nstatic char "
                            "c_bits[] = {\n0x81 };\n",
                            "#define c_width 16\n#define c_height 4\nstatic char "
                            "c_bits[] = {\n0x81,\n",
                            "#define c_width 65535\n#define c_height "
                            "65535\nstatic char c_bits[] = {\n",
                            "#define c_width eight\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Read(bad).ok);
    }
}

// Builds an XPM file around a values string, which holds width, height, number of colours and
// characters per pixel. The lines are the colour definitions followed by the pixel rows. Nothing
// is escaped, so a line must not contain a quote.
std::string Xpm(const std::string& values, const std::vector<std::string>& lines) {
    std::string text = "/* XPM */\nstatic char *picture[] = {\n/* columns rows "
                       "colours chars */\n\"" +
                       values + "\",\n";
    // A line that starts a comment goes in bare, the others as quoted strings with a comma.
    // compare clamps its range, so one-character rows such as "a" are fine.
    for (const std::string& line : lines)
        text += line.compare(0, 2, "/*") == 0 ? line + "\n" : "\"" + line + "\",\n";
    return text + "};\n";
}

TEST(XPM, ColoursKeysAndRows) {
    XoImageCodecOptions options;
    // The only colour name known is white, so any other name that reaches the lookup fails. The
    // colour is returned without alpha, and the pixel still has to come out opaque.
    options.lookup_color = [](void*, const char* name, uint32_t& r_colour) {
        if (std::strcmp(name, "white") != 0) return false;
        r_colour = 0xFFFFFF;
        return true;
    };
    struct Case {
        const char* name;
        std::string file;
        std::vector<uint32_t> pixels;
        bool transparent;
    };
    // The values "3 1 2 2" cut the row abcdzz into ab, cd and zz; zz is not defined and reads as
    // opaque black. A c colour wins over an m colour even when m comes first. Both none and its
    // prefix no give the pixel 0, fully transparent.
    const Case cases[] = {
        {"one character per pixel",
         Xpm("3 1 3 1", {". c #FF0000", "# c none", "w c white", ".#w"}),
         {R, 0, W},
         true},
        {"two characters, an unknown key",
         Xpm("3 1 2 2", {"ab c #0000ff", "cd c #00FF00", "abcdzz"}),
         {B, G, K},
         false},
        {"c outranks m", Xpm("1 1 1 1", {"a m white c #FF0000", "a"}), {R}, false},
        {"a prefix of none", Xpm("1 1 1 1", {"a c no", "a"}), {0}, true},
        {"a comment before a colour line", Xpm("1 1 1 1", {"/* c */", "a c #00FF00", "a"}), {G}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded back = Read(c.file, &options);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.format, kXoImageFormatXPM);
        EXPECT_EQ(back.pixels, c.pixels);
        EXPECT_EQ(back.transparent, c.transparent);
    }
    // A row of 5000 characters that matches its declared width, so it is the length that gets it
    // refused.
    std::string wide = Xpm("5000 1 1 1", {"a c #000000", std::string(5000, 'a')});
    // None with a capital is not the transparent colour and the lookup does not know it either.
    // Others have a symbolic s key, no colour at all, five hex digits, a row shorter than the
    // width, or counts of colours and characters far beyond what the lines hold.
    for (const std::string& bad :
         {Xpm("1 1 1 1", {"a c None", "a"}), Xpm("1 1 1 1", {"a s sym c #000000", "a"}),
          Xpm("1 1 1 1", {"a", "a"}), Xpm("1 1 1 1", {"a c #00FF0", "a"}),
          Xpm("2 1 1 1", {"a c #000000", "a"}), Xpm("1 1 1000000 1", {"a c #000000", "a"}),
          Xpm("1 1 1 40", {"a c #000000", "a"}), wide,
          std::string("/* XPM */\nstatic const char *x[] = {\n\"1 1 1 1\",\n\"a "
                      "c #000000\",\n\"a\"\n"),
          std::string("/* XPM\nstatic char *x[] = {\n")}) {
        // The trace is cut because the wide file is over 5000 characters long.
        SCOPED_TRACE(bad.substr(0, 60));
        EXPECT_FALSE(Read(bad, &options).ok);
    }
}

// XWD header words are written high byte first: 7 becomes 00 00 00 07.
std::string Word(uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// Lays out a file as header, window name, colour map and pixel rows, in that order. The name must
// bring its own terminating zero, and line is the number of bytes per row including padding. masks
// must hold three values, red, green and blue.
std::string Xwd(uint32_t width, uint32_t height, uint32_t bpp, uint32_t depth, uint32_t line,
                uint32_t colours, const std::string& name, const std::string& map, const std::string& data,
                uint32_t version = 7, std::vector<uint32_t> masks = {0, 0, 0}) {
    // 25 words make 100 bytes, and the first word counts the name as well: "window" with its zero
    // gives 107. A reader finds the colour map from that sum, so a wrong size would shift
    // everything after it.
    uint32_t words[25] = {uint32_t(100 + name.size()),
                          version,
                          2,
                          depth,
                          width,
                          height,
                          0,
                          0,
                          0,
                          0,
                          0,
                          bpp,
                          line,
                          0,
                          masks[0],
                          masks[1],
                          masks[2],
                          0,
                          0,
                          colours,
                          colours,
                          width,
                          height,
                          0,
                          0};
    std::string file;
    for (uint32_t word : words)
        file += Word(word);
    return file + name + map + data;
}

// One colour map entry of 12 bytes: the pixel number, three 16-bit channels high byte first, a
// flags byte and a pad byte. The pixel number is 0 in every entry, so colours are found by their
// place in the map.
std::string Entry(uint16_t red, uint16_t green, uint16_t blue) {
    return Word(0) +
           std::string{
               char(red >> 8), char(red), char(green >> 8), char(green), char(blue >> 8), char(blue), 7, 0};
}

TEST(XWD, DepthsMasksAndColourMaps) {
    const std::string map = Entry(0xFFFF, 0, 0) + Entry(0, 0, 0xFFFF);
    struct Case {
        const char* name;
        std::string file;
        std::vector<uint32_t> pixels;
    };
    // Index 9 in a map of two colours reads as black. The 4-bit byte 0x10 holds index 0 in its low
    // half, the first pixel, and 1 in the high half. 1-bit rows run from the top bit; 0xA5 is the
    // same both ways round, so it is the 0x80 for the ninth pixel that shows it. 1F F8 is 0xF81F
    // low byte first: red and blue are 31, shifted up to 0xF8 with the low bits left 0. With no
    // masks, the 32-bit pixel is read as red, green, blue and an ignored byte.
    const Case cases[] = {
        {"8 bits, an index past the map",
         Xwd(3, 1, 8, 8, 4, 2, std::string("window\0", 7), map, std::string("\x00\x01\x09\x00", 4)),
         {R, B, K}},
        {"4 bits, low nibble first", Xwd(2, 1, 4, 4, 1, 2, "", map, "\x10"), {R, B}},
        {"1 bit", Xwd(9, 1, 1, 1, 2, 0, "", "", "\xA5\x80"), {W, K, W, K, K, W, K, W, W}},
        {"16 bits 5-6-5",
         Xwd(1, 1, 16, 16, 2, 0, "", "", "\x1F\xF8", 7, {0xF800, 0x07E0, 0x001F}),
         {0xFFF800F8}},
        {"32 bits, depth 24", Xwd(1, 1, 32, 24, 4, 0, "", "", "\x01\x02\x03\x04"), {0xFF010203}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded back = Read(c.file);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.pixels, c.pixels);
    }
    // The first case is the one with a window name; its terminating zero must not become part of
    // the name.
    Decoded named = Read(cases[0].file);
    EXPECT_EQ(named.format, kXoImageFormatXWD);
    EXPECT_EQ(named.name, "window");
    // In turn: another version, 300 colours with no map bytes, 4 bytes per row where 8 pixels of
    // 32 bits need 32, 10 bytes of data where 10000 are declared, a side above 65535, and no
    // width.
    for (const std::string& bad :
         {Xwd(1, 1, 8, 8, 1, 0, "", "", std::string(1, '\0'), 6),
          Xwd(1, 1, 8, 8, 1, 300, "", "", std::string(1, '\0')),
          Xwd(8, 1, 32, 24, 4, 0, "", "", std::string(4, '\0')),
          Xwd(100, 100, 8, 8, 100, 0, "", "", std::string(10, '\0')),
          Xwd(70000, 1, 8, 8, 70000, 0, "", "", ""), Xwd(0, 1, 8, 8, 1, 0, "", "", "")}) {
        EXPECT_FALSE(Read(bad).ok);
    }
}

} // namespace

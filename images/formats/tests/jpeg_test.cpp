// JPEG: round trips within a tolerance, density both ways, EXIF orientation,
// ICC profiles in pieces, CMYK with and without the Adobe inversion,
// truncation, and the scan limit.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/jpeg_codec.h"
#include "images/formats/tests/image_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Full quality is the default, so the colour tolerances in the tests can be small. Without
// metadata, the file carries no density that the reader would report.
Bytes WriteJPEG(const XoImageBitmap* bitmap, const XoImageMetadata* metadata = nullptr, int quality = 100) {
    XoImageCodecOptions options;
    options.jpeg_quality = quality;
    return XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
        return XoImageWriteJPEG(bitmap, metadata, &options, stream, written);
    });
}

struct Decoded {
    bool ok = false;
    // The header size comes from getGeometry before decoding, the other from the decoded bitmap,
    // so a test can check that both take the orientation into account.
    uint32_t header_width = 0, header_height = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;
    XoImageMetadata metadata = {};
};

// A refused file gives `ok` false. Success also requires exactly one frame, and the options let a
// test pass in a colour transformer.
Decoded Read(const Bytes& bytes, const XoImageCodecOptions* options = nullptr) {
    Decoded result;
    XoTestStream in;
    EXPECT_TRUE(XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), in.stream));
    XoImageLoader* loader = nullptr;
    if (!XoImageLoaderCreateForStream(in.stream, options, loader)) return result;
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    // The chain stops at the first failure, so the frame is looked at only after takeFrames has
    // succeeded.
    if (loader->getGeometry(result.header_width, result.header_height) &&
        loader->getMetadata(result.metadata) && loader->takeFrames(frames, count) && count == 1) {
        result.ok = true;
        result.width = frames[0].bitmap->width;
        result.height = frames[0].bitmap->height;
        result.pixels = XoTestPixels(frames[0].bitmap);
    }
    XoImageBitmapFramesDestroy(frames, count);
    XoImageLoaderDestroy(loader);
    // Checked after failures too: a file refused during decoding must not leave an error behind
    // for the next caller.
    EXPECT_FALSE(XoErrorIsPending());
    return result;
}

// The largest difference in any one of the four bytes, alpha included. 0xFFFF0000 against
// 0xFFFA0300 differs by 5 in red and 3 in green, which gives 5.
int Distance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return worst;
}

// Left and right halves in two flat colours, so turns and mirrorings show. With an odd width, the
// right part gets the extra column.
XoImageBitmap* Halves(uint32_t width, uint32_t height, uint32_t left, uint32_t right) {
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels.push_back(x < width / 2 ? left : right);
    return XoTestMakeBitmap(width, height, pixels);
}

// The bytes with a marker segment inserted after the SOI and APP0 segments.
Bytes WithMarker(const Bytes& jpeg, uint8_t code, const Bytes& data) {
    // Bytes 4 and 5 hold the APP0 length, high byte first and counting themselves. The usual
    // length of 16 gives 2 + 2 + 16 = 20.
    size_t at = 2 + 2 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    // A segment's length includes its own two bytes, hence the + 2, and must fit in 16 bits.
    Bytes segment = {0xFF, code, uint8_t((data.size() + 2) >> 8), uint8_t(data.size() + 2)};
    segment.insert(segment.end(), data.begin(), data.end());
    Bytes out = jpeg;
    // The insertion point is the same for each call, so with nested calls the outermost marker
    // comes first in the file. The tests below depend on this order.
    out.insert(out.begin() + ptrdiff_t(at), segment.begin(), segment.end());
    return out;
}

// A minimal EXIF block in either byte order, with two directory entries. The orientation comes
// second, so a parser has to step over another tag to find it.
Bytes Exif(uint32_t orientation, bool little) {
    auto u16 = [little](uint32_t v) {
        return little ? Bytes{uint8_t(v), uint8_t(v >> 8)} : Bytes{uint8_t(v >> 8), uint8_t(v)};
    };
    auto u32 = [little](uint32_t v) {
        return little ? Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}
                      : Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    };
    // After these six bytes, the byte-order mark is at 6, the 42 at 8, the directory offset at 10,
    // the entry count at 14 and the 12-byte entries from 16 on. The offset of 8 counts from the
    // byte-order mark. The bounds test patches these positions.
    Bytes data = {'E', 'x', 'i', 'f', 0, 0};
    for (const Bytes& part :
         {little ? Bytes{'I', 'I'} : Bytes{'M', 'M'}, u16(42), u32(8), u16(2), u16(0x10F), u16(2), u32(1),
          u32(0), u16(274), u16(3), u32(1), u16(orientation), u16(0), u32(0)})
        data.insert(data.end(), part.begin(), part.end());
    return data;
}

TEST(JPEG, RoundTripWithinATolerance) {
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            pixels.push_back(0xFF000000u | (x * 8) << 16 | (y * 16) << 8 | 0x40);
    pixels[5] &= 0x00FFFFFF; // transparency is dropped
    XoTestBitmap bitmap{XoTestMakeBitmap(32, 16, pixels)};
    Bytes jpeg = WriteJPEG(bitmap.bitmap);
    Decoded back = Read(jpeg);
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.pixels.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(back.pixels[i] >> 24, 255u);
        // The colour of the clear pixel is compared too: its alpha is dropped, but its red, green
        // and blue are stored unchanged and not blended with a background.
        EXPECT_LE(Distance(back.pixels[i] & 0xFFFFFF, pixels[i] & 0xFFFFFF), 10) << i;
    }
    // A lower quality makes a smaller file.
    EXPECT_LT(WriteJPEG(bitmap.bitmap, nullptr, 30).size(), jpeg.size());
}

TEST(JPEG, DensityBothWays) {
    XoTestBitmap bitmap{XoTestMakeBitmap(8, 8, {})};
    struct Case {
        double density;
        uint8_t unit;
        uint32_t stored;
    };
    // Unit 1 is dots per inch. 72.9 is cut to 72, and 65536 does not fit the two-byte field, so a
    // density of 1 without a unit is stored in its place.
    for (const Case& c : {Case{72.9, 1, 72}, Case{65536, 0, 1}, Case{300, 1, 300}}) {
        XoImageMetadata metadata{kXoImageMetadataDensity, c.density};
        Bytes jpeg = WriteJPEG(bitmap.bitmap, &metadata);
        ASSERT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 10), "JFIF");
        // The JFIF segment has its name at 6, the unit at 13 and the horizontal density at 14 and
        // 15, high byte first.
        EXPECT_EQ(jpeg[13], c.unit) << c.density;
        EXPECT_EQ(uint32_t(jpeg[14] << 8 | jpeg[15]), c.stored) << c.density;
    }
    Bytes jpeg = WriteJPEG(bitmap.bitmap);
    EXPECT_EQ(Read(jpeg).metadata.flags, 0u);
    // Unit 2 is dots per centimetre: 28 × 2.54 = 71.12, reported as 71. Only the horizontal
    // density is patched, and the result follows it.
    jpeg[13] = 2, jpeg[14] = 0, jpeg[15] = 28;
    Decoded centimetres = Read(jpeg);
    EXPECT_EQ(centimetres.metadata.flags, kXoImageMetadataDensity);
    EXPECT_EQ(centimetres.metadata.density, 71.0);
    jpeg[13] = 1, jpeg[15] = 96;
    EXPECT_EQ(Read(jpeg).metadata.density, 96.0);
}

TEST(JPEG, ExifOrientation) {
    XoTestBitmap bitmap{Halves(16, 8, 0xFFFF0000, 0xFF0000FF)};
    const Bytes plain = WriteJPEG(bitmap.bitmap);
    // Orientation 6 swaps the sides, so the 16 × 8 file must report 8 × 16 in its geometry as well
    // as in its decoded bitmap.
    Decoded turned = Read(WithMarker(plain, 0xE1, Exif(6, true)));
    ASSERT_TRUE(turned.ok);
    EXPECT_EQ(turned.header_width, 8u);
    EXPECT_EQ(turned.header_height, 16u);
    EXPECT_EQ(turned.width, 8u);
    EXPECT_EQ(turned.height, 16u);
    // A quarter turn clockwise: the left half (red) is now on top.
    EXPECT_LE(Distance(turned.pixels[2 * 8 + 4], 0xFFFF0000), 12);
    EXPECT_LE(Distance(turned.pixels[13 * 8 + 4], 0xFF0000FF), 12);
    Decoded mirrored = Read(WithMarker(plain, 0xE1, Exif(2, false)));
    ASSERT_TRUE(mirrored.ok);
    // Orientation 2 mirrors left to right and keeps the size, so blue is now at the left edge.
    // This block is big-endian, which covers the other byte order.
    EXPECT_LE(Distance(mirrored.pixels[1], 0xFF0000FF), 12);
    // Only the first APP1 marker counts.
    Bytes other = WithMarker(WithMarker(plain, 0xE1, Exif(6, true)), 0xE1,
                             {'h', 't', 't', 'p', ':', '/', '/', 'x', 'm', 'p', 0, 0, 0, 0});
    // The outer call puts the non-EXIF segment first in the file, so the orientation behind it is
    // ignored and the width stays 16.
    EXPECT_EQ(Read(other).width, 16u);
}

TEST(JPEG, ExifParsingIsBounded) {
    struct Case {
        Bytes data;
        uint32_t orientation;
    };
    Bytes short_directory = Exif(3, true);
    // Twenty bytes end inside the first directory entry, which starts at 16.
    short_directory.resize(20);
    Bytes far_offset = Exif(3, false);
    // The low byte of the big-endian directory offset: 8 becomes 240, past the end of the 44
    // bytes.
    far_offset[13] = 0xF0;
    Bytes count_past_end = Exif(3, true);
    // The low byte of the little-endian entry count: 2 becomes 255. The orientation entry is still
    // there, yet the directory is refused as a whole because 255 entries of 12 bytes run past the
    // end.
    count_past_end[14] = 0xFF;
    Bytes not_42 = Exif(3, true);
    not_42[8] = 41;
    const Case cases[] = {{Exif(3, true), 3},   {Exif(8, false), 8},      {Exif(9, true), 0},
                          {short_directory, 0}, {far_offset, 0},          {count_past_end, 0},
                          {not_42, 0},          {{'E', 'x', 'i', 'f'}, 0}};
    // Zero stands for no usable orientation. The value 9 gives it too, since only 1 to 8 are
    // defined.
    for (const Case& c : cases)
        EXPECT_EQ(XoJPEGExifOrientation(c.data.data(), c.data.size()), c.orientation);
}

// Counts the calls made to a transformer and keeps the profile it was given.
struct ProfileProbe {
    Bytes profile;
    int created = 0, applied = 0, released = 0;
};

// The transformer holds the address of `probe`, so the probe must outlive each read that uses it.
XoImageColorTransformer Probe(ProfileProbe& probe) {
    return {&probe,
            [](void* context, const XoImageColorSpaceInfo& info, void*& r_transform) {
                ProfileProbe* p = static_cast<ProfileProbe*>(context);
                p->profile.assign(info.profile, info.profile + info.profile_length);
                ++p->created;
                r_transform = p;
                // Reports success only for colour space kind 3; any other kind is recorded but
                // refused.
                return info.kind == 3;
            },
            [](void* context, void*, XoImageBitmap* bitmap) {
                ++static_cast<ProfileProbe*>(context)->applied;
                // Paints the whole picture in one odd colour, so a test can see that the transform
                // reached the returned pixels.
                XoImageBitmapFill(bitmap, 0xFF123456);
            },
            [](void* context, void*) { ++static_cast<ProfileProbe*>(context)->released; }};
}

// One ICC segment: a 12-byte name with its closing zero, then the piece's number, counted from 1,
// and the total number of pieces.
Bytes Piece(uint8_t sequence, uint8_t count, const std::string& text) {
    Bytes data = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, sequence, count};
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

TEST(JPEG, IccProfilesInPieces) {
    XoTestBitmap bitmap{XoTestMakeBitmap(8, 8, {})};
    const Bytes plain = WriteJPEG(bitmap.bitmap);
    // The nesting puts the pieces in the file as 1, 3, 2, so they have to be joined by number and
    // not by position.
    Bytes three =
        WithMarker(WithMarker(WithMarker(plain, 0xE2, Piece(2, 3, "two ")), 0xE2, Piece(3, 3, "three")), 0xE2,
                   Piece(1, 3, "one "));
    ProfileProbe probe;
    XoImageColorTransformer transformer = Probe(probe);
    XoImageCodecOptions options;
    options.transformer = &transformer;
    Decoded back = Read(three, &options);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(std::string(probe.profile.begin(), probe.profile.end()), "one two three");
    EXPECT_EQ(probe.applied, 1);
    // A transform that was created must be released once, after it has been applied.
    EXPECT_EQ(probe.released, 1);
    EXPECT_EQ(back.pixels[0], 0xFF123456u);
    // A missing or repeated piece drops the whole profile.
    for (const Bytes& broken :
         {WithMarker(WithMarker(plain, 0xE2, Piece(2, 3, "two")), 0xE2, Piece(1, 3, "one")),
          WithMarker(WithMarker(plain, 0xE2, Piece(1, 2, "a")), 0xE2, Piece(1, 2, "b")),
          WithMarker(plain, 0xE2, Piece(0, 1, "zero"))}) {
        ProfileProbe none;
        XoImageColorTransformer other = Probe(none);
        options.transformer = &other;
        EXPECT_TRUE(Read(broken, &options).ok);
        // The picture still decodes, but the transformer is not asked at all. The cases are piece
        // 3 missing, piece 1 given twice, and a piece numbered 0.
        EXPECT_EQ(none.created, 0);
    }
}

// A JPEG made with libjpeg itself from rows of samples in the colour space (the row callback
// fills row y), with or without the Adobe marker.
template <typename Fill>
Bytes Encoded(J_COLOR_SPACE space, int components, uint32_t width, uint32_t height, bool adobe, Fill fill) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // Set before the compressor is created, because creation may already report errors. The
    // standard handler ends the process on a fatal error, so there is no failure to check for
    // below.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer, libjpeg allocates one and replaces it as the data grows, so the pointer
    // and size are read only after compression has finished.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // Needs the input colour space to be set already. It also resets the quality and the Adobe
    // marker flag, so both are set after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    cinfo.write_Adobe_marker = adobe;
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(size_t{width} * size_t(components));
    for (uint32_t y = 0; y < height; ++y) {
        fill(y, row);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A CMYK JPEG of 8 rows of the pixels; with the Adobe marker the stored samples are inverted.
Bytes Cmyk(bool adobe, const std::vector<Bytes>& pixels) {
    // One column for each pixel given, with the same row written eight times. The callback clears
    // the row and refills it to its former length of four samples a pixel.
    return Encoded(JCS_CMYK, 4, uint32_t(pixels.size()), 8, adobe, [&](uint32_t, Bytes& row) {
        row.clear();
        for (const Bytes& pixel : pixels)
            for (uint8_t v : pixel)
                row.push_back(adobe ? uint8_t(255 - v) : v);
    });
}

TEST(JPEG, CmykWithAndWithoutTheAdobeInversion) {
    // No cyan, full magenta and yellow, no black.
    const std::vector<Bytes> pixels(8, Bytes{0, 255, 255, 0}); // red
    Decoded adobe = Read(Cmyk(true, pixels));
    Decoded plain = Read(Cmyk(false, pixels));
    ASSERT_TRUE(adobe.ok && plain.ok);
    for (size_t i = 0; i < adobe.pixels.size(); ++i) {
        EXPECT_LE(Distance(adobe.pixels[i], 0xFFFF0000), 4) << i;
        // Both files describe the same ink, so undoing the inversion must be tied to the marker:
        // doing it in both cases or in neither would spoil one of them.
        EXPECT_LE(Distance(plain.pixels[i], adobe.pixels[i]), 2) << i;
    }
}

// A greyscale JPEG of the size: sample (x × 7 + y × 3) mod 256.
Bytes Grey(uint32_t width, uint32_t height) {
    return Encoded(JCS_GRAYSCALE, 1, width, height, false, [&](uint32_t y, Bytes& row) {
        for (uint32_t x = 0; x < width; ++x)
            row[x] = uint8_t(x * 7 + y * 3);
    });
}

TEST(JPEG, GreyAndColourFilesDecodeToOpaqueWordsOfEveryRow) {
    // Sizes that end inside a group of rows, and a colour picture of two halves.
    for (auto [width, height] : {std::pair{13u, 37u}, std::pair{1u, 1u}, std::pair{40u, 17u}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        Decoded grey = Read(Grey(width, height));
        ASSERT_TRUE(grey.ok);
        ASSERT_EQ(grey.pixels.size(), size_t{width} * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                // The same formula and 8-bit wrap as in Grey: at x = 39, y = 16 the sum of 321
                // becomes 65.
                uint32_t v = uint8_t(x * 7 + y * 3);
                EXPECT_LE(Distance(grey.pixels[size_t{y} * width + x], 0xFF000000u | v << 16 | v << 8 | v), 3)
                    << x << "," << y;
            }
    }
    XoTestBitmap halves{Halves(48, 35, 0xFF2060C0, 0xFFE0A020)};
    Decoded colour = Read(WriteJPEG(halves.bitmap));
    ASSERT_TRUE(colour.ok);
    for (uint32_t y = 0; y < 35; ++y) {
        // Columns 2 and 45 lie well away from the colour border at column 24, so the tolerance can
        // be tight. Alpha has no such loss and is checked exactly for each pixel below.
        EXPECT_LE(Distance(colour.pixels[size_t{y} * 48 + 2], 0xFF2060C0), 4) << y;
        EXPECT_LE(Distance(colour.pixels[size_t{y} * 48 + 45], 0xFFE0A020), 4) << y;
        for (uint32_t x = 0; x < 48; ++x)
            EXPECT_EQ(colour.pixels[size_t{y} * 48 + x] >> 24, 0xFFu);
    }
}

TEST(JPEG, TruncationAndHostileFiles) {
    std::vector<uint32_t> noise;
    // The multiplication wraps at 32 bits and scatters the colours. Noise compresses badly, so the
    // image data is long and a cut at two thirds falls inside it, not in the header.
    for (uint32_t i = 0; i < 64 * 64; ++i)
        noise.push_back(0xFF000000u | (i * 2654435761u) >> 8);
    XoTestBitmap bitmap{XoTestMakeBitmap(64, 64, noise)};
    const Bytes good = WriteJPEG(bitmap.bitmap);
    // Cut inside the image data: the missing end is supplied and the picture
    // still loads.
    Decoded cut = Read(Bytes(good.begin(), good.begin() + ptrdiff_t(good.size() * 2 / 3)));
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(cut.width, 64u);
    EXPECT_LE(Distance(cut.pixels[0], noise[0]), 40);
    // Cut inside the header, a size past the budget, a zero size: refused.
    Bytes huge = good, zero = good;
    for (size_t i = 2; i + 8 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC0) {
            // Both sides become 0xFFDC = 65500, the largest side libjpeg accepts, so the refusal
            // has to come from the size budget and not from libjpeg's own limit.
            huge[i + 5] = huge[i + 7] = 0xFF;
            huge[i + 6] = huge[i + 8] = 0xDC;
            // Only the width is set to zero; the height stays valid.
            zero[i + 7] = zero[i + 8] = 0;
            break;
        }
    for (const Bytes& bad :
         {Bytes(good.begin(), good.begin() + 100), huge, zero, Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0, 0, 0, 0}})
        EXPECT_FALSE(Read(bad).ok);
}

// A progressive JPEG whose last scan is repeated: each repeat is a bogus
// progression, which the library only warns about.
Bytes Progressive(int repeats) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = cinfo.image_height = 16;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Splits the picture into several scans, each with its own start marker.
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(16 * 3, 0x80);
    for (int y = 0; y < 16; ++y) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes jpeg(buffer, buffer + size);
    std::free(buffer);
    size_t last = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) last = i;
    // Runs from the last scan's start marker up to, but not including, the two-byte end marker,
    // which is put back after the repeats.
    Bytes scan(jpeg.begin() + ptrdiff_t(last), jpeg.end() - 2);
    Bytes out(jpeg.begin(), jpeg.end() - 2);
    for (int i = 0; i < repeats; ++i)
        out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

TEST(JPEG, ProgressiveScansAreLimited) {
    EXPECT_TRUE(Read(Progressive(0)).ok);
    // A hundred repeats are still accepted, so the warnings alone do not refuse a file; 600 are
    // too many, so the limit on scans lies between the two.
    EXPECT_TRUE(Read(Progressive(100)).ok);
    EXPECT_FALSE(Read(Progressive(600)).ok);
}

} // namespace

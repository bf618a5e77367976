// Pictures with an embedded colour profile (a PNG's iCCP chunk, a JPEG's ICC_PROFILE markers)
// are shown in sRGB: the engine's codec options convert them as lcms2 does, and pictures
// without one keep their pixels.
#include "foundation/io/stream.h"
#include "images/formats/image_loader.h"
#include "images/image_rep.h"

#include <gtest/gtest.h>

#include <lcms2.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;

// A profile of wide primaries (a green far outside sRGB's) with gamma 2.2.
Bytes WideProfile() {
    cmsCIExyY white = {0.3127, 0.3290, 1};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// The pixels (0xAARRGGBB) into sRGB as lcms2 converts them.
std::vector<uint32_t> Converted(const Bytes& profile, std::vector<uint32_t> pixels) {
    cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
    cmsHPROFILE screen = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_BGRA_8, screen, TYPE_BGRA_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA);
    cmsDoTransform(transform, pixels.data(), pixels.data(), cmsUInt32Number(pixels.size()));
    cmsDeleteTransform(transform);
    cmsCloseProfile(screen);
    cmsCloseProfile(source);
    return pixels;
}

// Opaque RGB pixels as a PNG, with the profile when one is given.
Bytes PNGWith(const std::vector<uint32_t>& pixels, uint32_t width, const Bytes* profile) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    uint32_t height = uint32_t(pixels.size()) / width;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (profile != nullptr)
        png_set_iCCP(png, info, "wide", PNG_COMPRESSION_TYPE_BASE, profile->data(),
                     png_uint_32(profile->size()));
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; y++) {
        std::vector<uint8_t> row(size_t{width} * 3);
        for (uint32_t x = 0; x < width; x++) {
            uint32_t pixel = pixels[y * width + x];
            row[x * 3] = uint8_t(pixel >> 16);
            row[x * 3 + 1] = uint8_t(pixel >> 8);
            row[x * 3 + 2] = uint8_t(pixel);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Flat colours as a JPEG at quality 100 with the profile in its markers.
Bytes JPEGWith(uint32_t colour, uint32_t width, uint32_t height, const Bytes& profile) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    jpeg_write_icc_profile(&cinfo, profile.data(), unsigned(profile.size()));
    std::vector<uint8_t> row(size_t{width} * 3);
    for (uint32_t x = 0; x < width; x++) {
        row[x * 3] = uint8_t(colour >> 16);
        row[x * 3 + 1] = uint8_t(colour >> 8);
        row[x * 3 + 2] = uint8_t(colour);
    }
    while (cinfo.next_scanline < height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

// The picture decoded with the engine's codec options.
std::vector<uint32_t> Decoded(const Bytes& bytes) {
    std::vector<uint32_t> pixels;
    XoStreamRef stream = nullptr;
    EXPECT_TRUE(XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), stream));
    XoImageLoader* loader = nullptr;
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    if (XoImageLoaderCreateForStream(stream, XoImageEngineCodecOptions(), loader) &&
        loader->takeFrames(frames, count) && count == 1)
        for (uint32_t y = 0; y < frames[0].bitmap->height; y++)
            for (uint32_t x = 0; x < frames[0].bitmap->width; x++)
                pixels.push_back(XoImageBitmapRow(frames[0].bitmap, y)[x]);
    XoImageBitmapFramesDestroy(frames, count);
    XoImageLoaderDestroy(loader);
    XoValueRelease(stream);
    return pixels;
}

TEST(ImageColourManagement, APNGWithAProfileIsShownInSRGB) {
    Bytes profile = WideProfile();
    const std::vector<uint32_t> pixels = {0xFF00C000u, 0xFFC00000u, 0xFF0000C0u, 0xFF808080u,
                                          0xFFFFFFFFu, 0xFF000000u, 0xFF20E040u, 0xFF336699u};
    std::vector<uint32_t> shown = Decoded(PNGWith(pixels, 4, &profile));
    EXPECT_EQ(shown, Converted(profile, pixels));
    // The wide green is not sRGB's: it moved.
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown[0], pixels[0]);
    // Without the profile, the same pixels come back as they are.
    EXPECT_EQ(Decoded(PNGWith(pixels, 4, nullptr)), pixels);
}

TEST(ImageColourManagement, AJPEGWithAProfileIsShownInSRGB) {
    Bytes profile = WideProfile();
    std::vector<uint32_t> shown = Decoded(JPEGWith(0x00C000, 16, 16, profile));
    ASSERT_EQ(shown.size(), 256u);
    // The decoded flat colour, give or take the codec's rounding, converted as lcms2 does.
    uint32_t expected = Converted(profile, {0xFF00C000u})[0];
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int(shown[120] >> shift & 255), int(expected >> shift & 255), 3) << shift;
    EXPECT_EQ(shown[120] >> 24, 0xFFu);
}

} // namespace

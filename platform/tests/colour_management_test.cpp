// Colour transforms into sRGB: the matrix of chromaticities, calibrated spaces and their gamma,
// descriptions that need no conversion, embedded profiles (RGB and CMYK) against lcms2's own
// transform, and what cannot be converted.
#include "platform/windows/colour_management.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdlib>
#include <vector>

namespace {

// Checks colour conversion by running the same pixels through XoColorTransformApply and through a
// transform built directly with lcms2, then asking for identical results. The profiles are made in
// memory: a wide-gamut RGB one and a small CMYK one, either saved to bytes for the code under test
// or passed as a handle to Reference. Both ProfileBytes and Reference close the profile they are
// given, so a test makes a new one for each call. Pixels are 32-bit values with blue in the lowest
// byte and alpha in the highest.
constexpr double kD65[2] = {0.3127, 0.3290};
constexpr double kSRGB[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
// Wide-gamut primaries (those of a common wide RGB working space).
constexpr double kWide[3][2] = {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}};

std::vector<uint8_t> ProfileBytes(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // With a null buffer lcms2 only reports the size needed; the second call fills a buffer of
    // that size.
    EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    cmsCloseProfile(profile);
    return bytes;
}

cmsHPROFILE WideProfile(double gamma) {
    cmsCIExyY white = {kD65[0], kD65[1], 1};
    cmsCIExyYTRIPLE primaries = {
        {kWide[0][0], kWide[0][1], 1}, {kWide[1][0], kWide[1][1], 1}, {kWide[2][0], kWide[2][1], 1}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The three channels share one curve and the profile keeps its own copies, so it is freed
    // once. The returned profile is the caller's to close.
    cmsFreeToneCurve(curve);
    return profile;
}

// A small CMYK output profile: a grid from ink amounts to Lab, darker with more ink.
cmsInt32Number InkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    // No ink gives L 100, a 0, b 0; full black alone gives L 0; full cyan alone gives L 75, a -30,
    // b -30.
    cmsCIELab lab = {100 * (1 - k) * (1 - 0.25 * (c + m + y)), 60 * (m - 0.5 * (c + y)),
                     60 * (y - 0.5 * (c + m))};
    cmsFloat2LabEncoded(out, &lab);
    // Returning zero would stop the sampling of the grid.
    return 1;
}

cmsHPROFILE CmykProfile() {
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    // Five points along each of four inks make 625 grid nodes with three Lab values each. The null
    // table is filled by the sampling that follows.
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 5, 4, 3, nullptr);
    cmsStageSampleCLut16bit(grid, InkToLab, nullptr, 0);
    // Null curves are identities. They change no value, but the version 4 tag expects a grid with
    // inputs of this kind to stand between two sets of curves.
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, grid);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile, cmsSigAToB0Tag, lut);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // Writing the tag stored a copy, so the pipeline is still owned here. Freeing it also frees
    // the stages inserted into it.
    cmsPipelineFree(lut);
    return profile;
}

// What lcms2 itself makes of the pixels (same formats and intent), for comparison.
std::vector<uint32_t> Reference(cmsHPROFILE source, cmsUInt32Number format, std::vector<uint32_t> pixels) {
    cmsHPROFILE screen = cmsCreate_sRGBProfile();
    // Alpha is copied for BGRA input alone. In a CMYK pixel the fourth byte is black ink, and
    // without the flag lcms2 leaves the fourth output byte untouched.
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, format, screen, TYPE_BGRA_8, INTENT_RELATIVE_COLORIMETRIC,
                           format == TYPE_BGRA_8 ? cmsFLAGS_COPY_ALPHA : 0);
    // The conversion works in place, which is possible because source and result both take four
    // bytes a pixel.
    cmsDoTransform(transform, pixels.data(), pixels.data(), cmsUInt32Number(pixels.size()));
    cmsDeleteTransform(transform);
    cmsCloseProfile(screen);
    cmsCloseProfile(source);
    return pixels;
}

TEST(ColourManagement, TheMatrixOfTheSRGBPrimariesMapsWhiteToTheWhitePoint) {
    float matrix[3][3], white[3];
    ASSERT_TRUE(XoColorMatrixFromChromaticities(kD65, kSRGB[0], kSRGB[1], kSRGB[2], matrix, white));
    // The published sRGB matrix, to four places.
    const float expected[3][3] = {
        {0.4124f, 0.3576f, 0.1805f}, {0.2126f, 0.7152f, 0.0722f}, {0.0193f, 0.1192f, 0.9505f}};
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++)
            EXPECT_NEAR(matrix[row][column], expected[row][column], 2e-4) << row << "," << column;
        // A row's sum is the matrix applied to RGB 1, 1, 1, so it must equal the white point: the
        // middle row gives 0.2126 + 0.7152 + 0.0722 = 1.
        EXPECT_NEAR(matrix[row][0] + matrix[row][1] + matrix[row][2], white[row], 1e-5);
    }
    EXPECT_FLOAT_EQ(white[1], 1);
    // Collinear primaries have no matrix, and make no transform.
    const double line[3][2] = {{0.2, 0.2}, {0.3, 0.3}, {0.4, 0.4}};
    // The three points lie on the line x = y and enclose no area, so no mix of them can reach the
    // white point.
    EXPECT_FALSE(XoColorMatrixFromChromaticities(kD65, line[0], line[1], line[2], matrix, white));
    XoColorSpaceDescription collinear;
    collinear.kind = kXoColorSpaceCalibrated;
    // The nine values are x and y of white, red, green and blue, followed by the file gamma.
    const double values[9] = {kD65[0], kD65[1], 0.2, 0.2, 0.3, 0.3, 0.4, 0.4, 0.45455};
    std::copy(std::begin(values), std::end(values), collinear.calibrated);
    EXPECT_EQ(XoColorTransformCreate(collinear), nullptr);
}

TEST(ColourManagement, ACalibratedSpaceConvertsWithTheGammaItsFieldHolds) {
    // A file gamma of 1/2.2 keeps 256 / 0.45455 = 563 in the field: a decoding exponent of
    // 563 / 256; wide primaries move a saturated green.
    XoColorSpaceDescription description;
    description.kind = kXoColorSpaceCalibrated;
    const double values[9] = {kD65[0],     kD65[1],     kWide[0][0], kWide[0][1], kWide[1][0],
                              kWide[1][1], kWide[2][0], kWide[2][1], 1 / 2.2};
    std::copy(std::begin(values), std::end(values), description.calibrated);
    XoColorTransform* transform = XoColorTransformCreate(description);
    ASSERT_NE(transform, nullptr);
    EXPECT_FALSE(transform->cmyk);
    std::vector<uint32_t> pixels = {0x8000C000u, 0xFF808080u, 0xFFFFFFFFu, 0x00000000u};
    // The reference uses 563 / 256 = 2.19921875 rather than 2.2, because the comparison below is
    // exact and has to start from the same rounded exponent.
    std::vector<uint32_t> expected = Reference(WideProfile(563.0 / 256), TYPE_BGRA_8, pixels);
    // Two pixels a row at four bytes each make the row length of 8.
    ASSERT_TRUE(XoColorTransformApply(transform, 2, 2, 8, pixels.data()));
    EXPECT_EQ(pixels, expected);
    // Guards against a match in which neither side converted anything.
    EXPECT_NE(pixels[0] & 0xFFFFFF, 0x00C000u);
    EXPECT_EQ(pixels[0] >> 24, 0x80u) << "the alpha is kept";
    XoColorTransformDestroy(transform);
}

TEST(ColourManagement, KindsWithoutAConversionLeaveThePixels) {
    for (uint32_t kind : {0u, 2u, 7u}) {
        XoColorSpaceDescription description;
        description.kind = kind;
        XoColorTransform* transform = XoColorTransformCreate(description);
        ASSERT_NE(transform, nullptr) << kind;
        // A transform without an lcms2 handle is still a valid object: applying it succeeds and
        // changes nothing, unlike the null returned for a description that cannot be used.
        EXPECT_EQ(transform->handle, nullptr);
        uint32_t pixel = 0xFF123456u;
        EXPECT_TRUE(XoColorTransformApply(transform, 1, 1, 4, &pixel));
        EXPECT_EQ(pixel, 0xFF123456u);
        XoColorTransformDestroy(transform);
    }
    XoColorTransformDestroy(nullptr);
}

TEST(ColourManagement, EmbeddedProfilesConvertAsLcmsDoes) {
    // An RGB profile of wide primaries.
    std::vector<uint8_t> rgb = ProfileBytes(WideProfile(2.2));
    XoColorSpaceDescription description;
    description.kind = kXoColorSpaceProfile;
    // The description points into the vector, which therefore has to stay alive and unchanged
    // while the transform is created.
    description.profile = rgb.data();
    description.profile_length = uint32_t(rgb.size());
    XoColorTransform* transform = XoColorTransformCreate(description);
    ASSERT_NE(transform, nullptr);
    std::vector<uint32_t> pixels = {0xFF00FF00u, 0xFFFF0000u, 0x400000FFu, 0xFF336699u};
    // A second, identical profile is needed here because ProfileBytes closed the first.
    std::vector<uint32_t> expected = Reference(WideProfile(2.2), TYPE_BGRA_8, pixels);
    ASSERT_TRUE(XoColorTransformApply(transform, 4, 1, 16, pixels.data()));
    EXPECT_EQ(pixels, expected);
    XoColorTransformDestroy(transform);

    // A CMYK profile: the pixels' C, M, Y and K bytes, inverted as a picture stores them,
    // become opaque RGB.
    std::vector<uint8_t> cmyk = ProfileBytes(CmykProfile());
    description.profile = cmyk.data();
    description.profile_length = uint32_t(cmyk.size());
    transform = XoColorTransformCreate(description);
    ASSERT_NE(transform, nullptr);
    EXPECT_TRUE(transform->cmyk);
    // No ink (bytes 255), full black, full cyan.
    pixels = {0xFFFFFFFFu, 0x00FFFFFFu, 0xFFFFFF00u};
    // The lowest byte is cyan and the highest black, with 255 meaning no ink: 0x00FFFFFF is
    // therefore full black and 0xFFFFFF00 full cyan.
    expected = Reference(CmykProfile(), TYPE_CMYK_8_REV, pixels);
    // The reference's top byte still holds the black ink of the input, 0x00 for the second pixel,
    // so opaque alpha is set by hand before comparing.
    for (uint32_t& pixel : expected)
        pixel |= 0xFF000000u;
    ASSERT_TRUE(XoColorTransformApply(transform, 3, 1, 12, pixels.data()));
    EXPECT_EQ(pixels, expected);
    EXPECT_GT(pixels[0] & 0xFF, 0xF0u) << "no ink is white";
    EXPECT_LT(pixels[1] & 0xFF, 0x20u) << "full black is dark";
    XoColorTransformDestroy(transform);

    // Damaged bytes make no transform.
    std::vector<uint8_t> damaged(rgb.begin(), rgb.begin() + 40);
    // Forty bytes do not even cover the 128-byte header of an ICC profile.
    description.profile = damaged.data();
    description.profile_length = uint32_t(damaged.size());
    EXPECT_EQ(XoColorTransformCreate(description), nullptr);
    // A profile kind with no bytes at all is refused too, rather than treated as needing no
    // conversion.
    description.profile = nullptr;
    description.profile_length = 0;
    EXPECT_EQ(XoColorTransformCreate(description), nullptr);
}

} // namespace

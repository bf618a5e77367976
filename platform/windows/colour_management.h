// Colour management: pictures that carry their colour space (primaries with a gamma, or an
// embedded ICC profile) are converted into the screen's colour space, sRGB, before they are
// shown. A transform is made from a colour-space description, applied to 32-bit pixels in place
// and destroyed; lcms2 does the work (in place of the system's colour management module).
#pragma once

#include <cstdint>

// A picture's colour space: kind 1 calibrated RGB (white point, red, green and blue
// chromaticities as x, y, then the gamma); kind 3 an embedded ICC profile (its bytes, lent);
// any other kind needs no conversion.
struct XoColorSpaceDescription {
    uint32_t kind = 0;
    double calibrated[9] = {};
    const uint8_t* profile = nullptr;
    uint32_t profile_length = 0;
};
inline constexpr uint32_t kXoColorSpaceCalibrated = 1;
inline constexpr uint32_t kXoColorSpaceProfile = 3;

// The transform record: the colour management module's transform (null for a kind that needs
// no conversion), and whether the source pixels are CMYK.
struct XoColorTransform {
    void* handle = nullptr;
    bool cmyk = false;
};

// A new transform into sRGB, or null when the description cannot be converted (collinear
// primaries, a profile that does not open or does not transform into sRGB, no memory).
XoColorTransform* XoColorTransformCreate(const XoColorSpaceDescription& description);
// Null allowed.
void XoColorTransformDestroy(XoColorTransform* transform);
// Converts `height` rows of `width` 32-bit pixels `stride` bytes apart in place: words
// 0xAARRGGBB (alpha kept), or for a CMYK source C, M, Y and K bytes (as stored by the picture,
// inverted), which become opaque RGB. True when there was nothing to do or the pixels were
// converted.
bool XoColorTransformApply(const XoColorTransform* transform, uint32_t width, uint32_t height,
                           uint32_t stride, uint32_t* pixels);

// The RGB-to-XYZ matrix (rows X, Y, Z; columns red, green, blue) of primaries with a white
// point, each given as chromaticities x, y, and the white point's XYZ (Y = 1). False when the
// primaries are collinear.
bool XoColorMatrixFromChromaticities(const double white[2], const double red[2], const double green[2],
                                     const double blue[2], float r_matrix[3][3], float r_white[3]);

// Colour transforms into sRGB over lcms2. A calibrated description becomes an RGB profile of its
// primaries, white point and gamma; an embedded profile is opened from its bytes. Both transform
// with the relative colorimetric intent into lcms2's own sRGB profile.
#include "platform/windows/colour_management.h"

#include <lcms2.h>

#include <cmath>
#include <new>

namespace {

// The decoding exponent the gamma field holds: 256 / gamma truncated, as 8.8 fixed point.
double GammaExponent(double gamma) {
    // Written as a negated test so that NaN is refused along with zero and negative numbers. The 0
    // returned tells CalibratedProfile to give up.
    if (!(gamma > 0)) return 0;
    // A gamma of 1/2.2 gives 563.2, cut to 563, and so the exponent 563/256, about 2.1992. A gamma
    // above 256 is cut to 0 and is refused by the caller.
    double field = double(int64_t(256 / gamma) << 8);
    return field / 65536;
}

// Reads nine numbers: the x, y pairs of white, red, green and blue, then gamma at index 8. The
// caller owns the returned profile and must close it.
cmsHPROFILE CalibratedProfile(const double* c) {
    float matrix[3][3], white_xyz[3];
    // The matrix itself is not used here; the call serves to turn down primaries or a white point
    // that cannot form a colour space.
    if (!XoColorMatrixFromChromaticities(c, c + 2, c + 4, c + 6, matrix, white_xyz)) return nullptr;
    double exponent = GammaExponent(c[8]);
    if (!(exponent > 0)) return nullptr;
    cmsCIExyY white = {c[0], c[1], 1};
    cmsCIExyYTRIPLE primaries = {{c[2], c[3], 1}, {c[4], c[5], 1}, {c[6], c[7], 1}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, exponent);
    if (curve == nullptr) return nullptr;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The three channels share one curve, so it is freed once. The profile holds its own copy by
    // then.
    cmsFreeToneCurve(curve);
    return profile;
}

} // namespace

// Finds how strongly each primary must shine for equal full red, green and blue to add up to the
// white point, then scales the primaries' columns by that. On false the outputs are not written.
bool XoColorMatrixFromChromaticities(const double white[2], const double red[2], const double green[2],
                                     const double blue[2], float r_matrix[3][3], float r_white[3]) {
    // The primaries' columns (x, y, z).
    const double p[3][3] = {{red[0], green[0], blue[0]},
                            {red[1], green[1], blue[1]},
                            {1 - red[0] - red[1], 1 - green[0] - green[1], 1 - blue[0] - blue[1]}};
    double det = p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                 p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                 p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
    // Collinear primaries: a determinant that is zero but for rounding.
    if (std::fabs(det) < 1e-12 || white[1] == 0) return false;
    // The white point as XYZ with Y set to 1: x 0.3127 and y 0.3290 give about 0.9505, 1, 1.0891.
    // The division is why a y of 0 was refused above.
    const double w[3] = {white[0] / white[1], 1, (1 - white[0] - white[1]) / white[1]};
    // The inverse by cofactors (transposed), applied to the white point.
    const double inverse[3][3] = {
        {(p[1][1] * p[2][2] - p[1][2] * p[2][1]) / det, (p[0][2] * p[2][1] - p[0][1] * p[2][2]) / det,
         (p[0][1] * p[1][2] - p[0][2] * p[1][1]) / det},
        {(p[1][2] * p[2][0] - p[1][0] * p[2][2]) / det, (p[0][0] * p[2][2] - p[0][2] * p[2][0]) / det,
         (p[0][2] * p[1][0] - p[0][0] * p[1][2]) / det},
        {(p[1][0] * p[2][1] - p[1][1] * p[2][0]) / det, (p[0][1] * p[2][0] - p[0][0] * p[2][1]) / det,
         (p[0][0] * p[1][1] - p[0][1] * p[1][0]) / det},
    };
    // One scale for each primary. After scaling, each matrix row adds up to the matching white
    // component, apart from rounding.
    double s[3];
    for (int i = 0; i < 3; i++)
        s[i] = inverse[i][0] * w[0] + inverse[i][1] * w[1] + inverse[i][2] * w[2];
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++)
            r_matrix[row][column] = float(p[row][column] * s[column]);
        r_white[row] = float(w[row]);
    }
    return true;
}

XoColorTransform* XoColorTransformCreate(const XoColorSpaceDescription& description) {
    // Other kinds open no profile but still get an object, since null is how this function reports
    // failure.
    if (description.kind != kXoColorSpaceCalibrated && description.kind != kXoColorSpaceProfile)
        return new (std::nothrow) XoColorTransform();
    cmsHPROFILE source = nullptr;
    if (description.kind == kXoColorSpaceCalibrated)
        source = CalibratedProfile(description.calibrated);
    else if (description.profile != nullptr && description.profile_length != 0)
        source = cmsOpenProfileFromMem(description.profile, description.profile_length);
    if (source == nullptr) return nullptr;
    // The profile's own colour space decides how the pixels are read. Anything but RGB or CMYK is
    // refused, and the source must be closed on that way out.
    cmsColorSpaceSignature space = cmsGetColorSpace(source);
    bool cmyk = space == cmsSigCmykData;
    if (!cmyk && space != cmsSigRgbData) {
        cmsCloseProfile(source);
        return nullptr;
    }
    cmsHPROFILE screen = cmsCreate_sRGBProfile();
    cmsHTRANSFORM handle = nullptr;
    // Both source layouts take four bytes a pixel, like the output, which lets Apply convert in
    // place. The reversed CMYK layout counts 0 as full ink. Alpha is copied only for RGB, as CMYK
    // pixels have no alpha to copy.
    if (screen != nullptr)
        handle = cmsCreateTransform(source, cmyk ? TYPE_CMYK_8_REV : TYPE_BGRA_8, screen, TYPE_BGRA_8,
                                    INTENT_RELATIVE_COLORIMETRIC, cmyk ? 0 : cmsFLAGS_COPY_ALPHA);
    // A finished transform no longer needs its profiles, so both are closed whether or not it was
    // created.
    cmsCloseProfile(source);
    if (screen != nullptr) cmsCloseProfile(screen);
    if (handle == nullptr) return nullptr;
    auto* transform = new (std::nothrow) XoColorTransform{handle, cmyk};
    // The handle belongs to the object from here on; if the object could not be allocated, nothing
    // else would free it.
    if (transform == nullptr) cmsDeleteTransform(handle);
    return transform;
}

void XoColorTransformDestroy(XoColorTransform* transform) {
    if (transform == nullptr) return;
    if (transform->handle != nullptr) cmsDeleteTransform(transform->handle);
    delete transform;
}

bool XoColorTransformApply(const XoColorTransform* transform, uint32_t width, uint32_t height,
                           uint32_t stride, uint32_t* pixels) {
    if (transform == nullptr) return false;
    // Without a handle there is nothing to convert: the pixels stay as they are and the call still
    // succeeds.
    if (transform->handle == nullptr || width == 0 || height == 0) return true;
    // Source and destination are the same buffer, so both strides must match. They count bytes,
    // and the two zeros are plane strides, which interleaved pixels do not use.
    cmsDoTransformLineStride(transform->handle, pixels, pixels, width, height, stride, stride, 0, 0);
    // A CMYK source leaves its K byte where the alpha goes: the converted pixels are opaque.
    if (transform->cmyk)
        for (uint32_t y = 0; y < height; y++) {
            // Rows are stepped in bytes because the stride may include padding. Widening y first
            // keeps the product from wrapping at 32 bits where size_t is wider.
            uint32_t* row =
                reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + size_t{y} * stride);
            for (uint32_t x = 0; x < width; x++)
                row[x] |= 0xFF000000u;
        }
    return true;
}

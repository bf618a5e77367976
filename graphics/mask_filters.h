// The mask filters: the blur with spread of the layer effects (an elliptical dilation, then three
// box-blur passes per axis, which approximate a Gaussian), and the stipple filter that keeps every
// other pixel of a shape in a checkerboard.
#pragma once

#include "graphics/mask.h"

#include <cstdint>

// What XoGBlurMaskWithSpread reads: the sizes are device pixels (the effect's size mapped through
// the device transform), the spreads fractions from 0 to 1 of them.
struct XoGBlurRequest {
    const XoGMask* source;
    float horizontalSize;
    float verticalSize;
    float horizontalSpread;
    float verticalSpread;
};

// The radii one axis of a blur uses: spread = floor(size × spread) (0 to 254), blur =
// ceil(size − spread), split into three passes that add up to it. Sizes that are not finite or not
// positive, and spreads outside 0 to 1, count as 0 and as the nearest end.
struct XoGBlurRadii {
    int32_t spread;
    int32_t blur;
    int32_t passes[3];
};
XoGBlurRadii XoGBlurComputeRadii(float size, float spread);

// Fills r_destination: the source's bounds grown by spread + blur radius on each side, row bytes
// of the new width, the A8 format, and (when the source has an image) the blurred image. False
// when the source is not A8, the destination is empty or too large, or memory runs out.
bool XoGBlurMaskWithSpread(const XoGBlurRequest& request, XoGMask& r_destination);

// Elliptical dilation with semi-axes gx and gy: a destination pixel is 255 when the ellipse of
// those radii around it strictly contains a non-zero source pixel, else 0. The destination holds
// (width + 2gx) × (height + 2gy) bytes, rows packed. Radii are 0 to 254; a radius of 0 dilates
// along the other axis only. False when the work buffer cannot be allocated.
bool XoGSpreadMask(const uint8_t* source, uint32_t source_stride, uint8_t* destination, int32_t gx,
                   int32_t gy, int32_t width, int32_t height, int32_t& r_width, int32_t& r_height);

// One box-blur pass over `height` rows of `width` bytes: output byte k is the sum of the inputs in
// the window of left + right + 1 bytes ending at input k (outside the row counts 0) times
// 2^24 / (left + right + 1), shifted down by 24. Output rows are width + 2 × max(left, right)
// bytes, packed; with `transpose` output row y becomes column y of a buffer whose rows are
// `height` bytes. Answers the output row width.
int32_t XoGBoxBlurPass(const uint8_t* source, uint32_t source_stride, uint8_t* destination, int32_t left,
                       int32_t right, int32_t width, int32_t height, bool transpose);

// The stipple filter: the destination has the source's bounds; a pixel is 255 where the source
// is not 0 and (row + column) is odd, counted from the mask's top-left corner, else 0.
class SkStippleMaskFilter final : public XoGMaskFilter {
  public:
    // A new stipple filter; false when memory runs out.
    static bool Create(XoGMaskFilter*& r_filter);

    Factory getFactory() const override { return Create; }
    uint32_t getFormat() const override { return kXoGMaskFormatA8; }
    bool filterMask(XoGMask& r_destination, const XoGMask& source, const XoGAffineTransform& matrix,
                    XoGMaskMargin* r_margin) const override;
    const char* getDescription() const override { return "SkStippleMaskFilter: ()"; }
};

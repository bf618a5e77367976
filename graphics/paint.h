// Paints: what colour every covered pixel receives (a solid colour, a tiled image pattern, or a
// linear, radial, conical, sweep or generalized gradient), immutable and reference-counted
// (plain counting: paints stay on the thread that draws). Also the dash record of strokes and
// the 28 blend codes of the layer.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

struct XoGImage;
struct XoGRasterPaint;

// Blend codes; 28 and above draw as source over.
enum : uint32_t {
    kXoGBlendModeClear = 0,
    kXoGBlendModeCopy = 1,
    kXoGBlendModeSourceOver = 2,
    kXoGBlendModeSourceIn = 3,
    kXoGBlendModeSourceOut = 4,
    kXoGBlendModeSourceAtop = 5,
    kXoGBlendModeDestinationOver = 6,
    kXoGBlendModeDestinationIn = 7,
    kXoGBlendModeDestinationOut = 8,
    kXoGBlendModeDestinationAtop = 9,
    kXoGBlendModeXor = 10,
    kXoGBlendModePlusDarker = 11,
    kXoGBlendModePlusLighter = 12,
    kXoGBlendModeMultiply = 13,
    kXoGBlendModeScreen = 14,
    kXoGBlendModeOverlay = 15,
    kXoGBlendModeDarken = 16,
    kXoGBlendModeLighten = 17,
    kXoGBlendModeColorDodge = 18,
    kXoGBlendModeColorBurn = 19,
    kXoGBlendModeSoftLight = 20,
    kXoGBlendModeHardLight = 21,
    kXoGBlendModeDifference = 22,
    kXoGBlendModeExclusion = 23,
    kXoGBlendModeHue = 24,
    kXoGBlendModeSaturation = 25,
    kXoGBlendModeColor = 26,
    kXoGBlendModeLuminosity = 27,
    kXoGBlendModeCount = 28,
};
// The names under which the codes are offered, in code order ("clear" … "luminosity").
extern const char* const kXoGBlendModeNames[kXoGBlendModeCount];

// Gradient tile codes.
enum : uint32_t { kXoGGradientTileClamp = 0, kXoGGradientTileMirror = 1, kXoGGradientTileRepeat = 2 };
// The largest repeat count of a gradient: the expanded ramp stays small.
inline constexpr uint32_t kXoGGradientRepeatLimit = 255;

// The paint family: every paint answers the four operations of its class.
class XoGPaint {
  public:
    void retain() { ++m_references; }
    void release() {
        if (--m_references == 0) destroy();
    }
    // Installs the paint's colour or shader into the raster paint; false when it cannot.
    virtual bool apply(XoGRasterPaint& paint) const;

  protected:
    XoGPaint() = default;
    virtual ~XoGPaint() = default;
    virtual void destroy();

  private:
    uint32_t m_references = 1;
};

class XoGGradientStops final : public XoGPaint {
  public:
    // Copies both arrays; false when memory runs out.
    static bool Create(const float* offsets, const uint32_t* colours, uint32_t count,
                       XoGGradientStops*& r_stops);
    const float* offsets() const { return m_offsets; }
    const uint32_t* colours() const { return m_colours; }
    uint32_t count() const { return m_count; }

  private:
    XoGGradientStops() = default;
    ~XoGGradientStops() override;
    void destroy() override;
    float* m_offsets = nullptr;
    uint32_t* m_colours = nullptr;
    uint32_t m_count = 0;
};

bool XoGPaintCreateWithSolidColor(float red, float green, float blue, float alpha, XoGPaint*& r_paint);
bool XoGPaintCreateWithPattern(XoGImage* image, const XoGAffineTransform& transform, uint32_t filter,
                               XoGPaint*& r_paint);
// The gradient kinds 0 linear, 1 radial, 2 conical (a sweep), 3 diamond, 4 spiral, 5 xy and
// 6 sqrtxy; kinds above 2, and any kind with a filter code other than 0, go to the generalized
// shader. A repeat count above 255 counts as 255.
bool XoGPaintCreateWithGradient(uint32_t kind, const float* offsets, const uint32_t* colours, uint32_t count,
                                bool mirror, bool wrap, uint32_t repeat, const XoGAffineTransform& transform,
                                uint32_t filter, XoGPaint*& r_paint);
XoGPaint* XoGPaintRetain(XoGPaint* paint);
void XoGPaintRelease(XoGPaint* paint);

bool XoGGradientStopsCreate(const float* offsets, const uint32_t* colours, uint32_t count,
                            XoGGradientStops*& r_stops);
// Colours as four floats each (red, green, blue, alpha), converted as for the solid paint.
bool XoGGradientStopsCreateWithFloatColors(const float* offsets, const float* colours, uint32_t count,
                                           XoGGradientStops*& r_stops);
bool XoGPaintCreateWithLinearGradient(float x0, float y0, float x1, float y1, XoGGradientStops* stops,
                                      uint32_t tile, const XoGAffineTransform& transform, XoGPaint*& r_paint);
bool XoGPaintCreateWithRadialGradient(float cx, float cy, float radius, XoGGradientStops* stops,
                                      uint32_t tile, const XoGAffineTransform& transform, XoGPaint*& r_paint);
bool XoGPaintCreateWithConicalGradient(float x0, float y0, float r0, float x1, float y1, float r1,
                                       XoGGradientStops* stops, uint32_t tile,
                                       const XoGAffineTransform& transform, XoGPaint*& r_paint);
bool XoGPaintCreateWithSweepGradient(float cx, float cy, XoGGradientStops* stops, uint32_t tile,
                                     const XoGAffineTransform& transform, XoGPaint*& r_paint);
bool XoGPaintCreateWithGeneralizedGradient(uint32_t kind, XoGGradientStops* stops, bool mirror, bool wrap,
                                           uint32_t repeat, const XoGAffineTransform& transform,
                                           uint32_t filter, XoGPaint*& r_paint);
// The stops of a gradient paint, and the gradient's parameters, for tests and callers that
// inspect a paint: false for a paint that is not a gradient.
struct XoGGradientDescription {
    uint32_t kind; // 0 linear, 1 radial, 2 conical, 3 sweep, 4 generalized
    uint32_t tile;
    const XoGGradientStops* stops;
    float geometry[6]; // linear x0 y0 x1 y1; radial cx cy r; conical x0 y0 r0 x1 y1 r1; sweep cx cy
    uint32_t generalizedKind;
    uint32_t repeat;
};
bool XoGPaintDescribeGradient(const XoGPaint* paint, XoGGradientDescription& r_description);

// Normalised gradient stops: offsets clamped to 0..1 (not-a-number as 0) and made non-decreasing
// in the order given, with a stop added at 0 and at 1 when the ends are not covered. `r_offsets`
// and `r_colours` hold count + 2 entries; answers the count written.
uint32_t XoGGradientNormalizeStops(const float* offsets, const uint32_t* colours, uint32_t count,
                                   float* r_offsets, uint32_t* r_colours);

// Dashes: a phase and lengths, shared by the drawing states.
struct XoGDashes;
bool XoGDashesCreate(float phase, const float* lengths, uint32_t count, XoGDashes*& r_dashes);
XoGDashes* XoGDashesRetain(XoGDashes* dashes);
void XoGDashesRelease(XoGDashes* dashes);
float XoGDashesGetPhase(const XoGDashes* dashes);
uint32_t XoGDashesGetCount(const XoGDashes* dashes);
const float* XoGDashesGetLengths(const XoGDashes* dashes);
// Installs the dashes into the raster paint (none for a count of 0; an odd list taken twice
// over). False when the lengths cannot be dashed: a negative or non-finite length, a sum that is
// not positive, a non-finite phase, or no memory.
bool XoGDashesApply(const XoGDashes* dashes, XoGRasterPaint& paint);

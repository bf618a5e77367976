// The generalized gradient shader: the seven gradient kinds of the engine's graphics and the
// canvas ("linear", "radial", "conical", "diamond", "spiral", "xy", "sqrtxy"; kinds 0 to 6) with
// repeat count, mirroring and wrapping, shaded per device pixel in 16-bit fixed point (65535 is
// 1.0), optionally supersampled 2 × 2. The raster back end has only the first three kinds, and
// none of them supersampled, so every gradient of kinds 3 to 6 and every gradient of quality
// "good" (a filter code other than 0) is shaded here.
//
// The inverse of the gradient-to-device matrix is taken in double precision and scaled to fixed
// point with saturation, and all products are 64-bit, so fractional scales and large
// coordinates keep their precision.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

inline constexpr uint32_t kXoGGradientKindLinear = 0;
inline constexpr uint32_t kXoGGradientKindRadial = 1;
inline constexpr uint32_t kXoGGradientKindConical = 2;
inline constexpr uint32_t kXoGGradientKindDiamond = 3;
inline constexpr uint32_t kXoGGradientKindSpiral = 4;
inline constexpr uint32_t kXoGGradientKindXY = 5;
inline constexpr uint32_t kXoGGradientKindSqrtXY = 6;
inline constexpr uint32_t kXoGGradientKindCount = 7;

// What the shader reads of a generalized gradient: stops as offsets (0 to 1) with non-premultiplied
// ARGB colours, the transform from gradient space to user space, the repeat count, the mirror and
// wrap flags, and the filter code (any value but 0 supersamples).
struct XoGGeneralizedGradient {
    uint32_t kind;
    const float* offsets;
    const uint32_t* colours;
    uint32_t count;
    XoGAffineTransform transform;
    uint32_t repeatCount;
    uint32_t filter;
    bool mirror;
    bool wrap;
};

// One stop of a prepared ramp: the offset in fixed point, the colour, the colour interpolation
// starts from (the same), and the reciprocal of the distance to the next stop (0xFF000000 / the
// distance; 0xFF00 for equal offsets and for the last stop).
struct XoGGradientRampEntry {
    int32_t offset;
    uint32_t colour;
    uint32_t interpolated;
    uint32_t slope;
};

// One draw's shading state: the gradient-space steps per device pixel and the running row origin.
// Spans may come in any order of rows; the origin moves by the difference.
class XoGGeneralizedGradientShaderContext {
  public:
    XoGGeneralizedGradientShaderContext() = default;
    ~XoGGeneralizedGradientShaderContext();
    XoGGeneralizedGradientShaderContext(const XoGGeneralizedGradientShaderContext&) = delete;
    XoGGeneralizedGradientShaderContext& operator=(const XoGGeneralizedGradientShaderContext&) = delete;

    // Prepares shading under the device matrix (user space to device pixels). False when the ramp
    // cannot be allocated or the kind is unknown: the context then shades transparent black.
    bool setUp(const XoGGeneralizedGradient& gradient, const XoGAffineTransform& device);

    // Writes `count` premultiplied pixels of device row y from column x.
    void shadeSpan(int32_t x, int32_t y, uint32_t* destination, uint32_t count);

    // The fixed-point steps (65535 = 1.0 of gradient space) and the origin of column 0 of the last
    // row shaded, sample offset included.
    int32_t dudx() const { return m_dudx; }
    int32_t dudy() const { return m_dudy; }
    int32_t dvdx() const { return m_dvdx; }
    int32_t dvdy() const { return m_dvdy; }
    int64_t u() const { return m_u; }
    int64_t v() const { return m_v; }
    const XoGGradientRampEntry* ramp() const { return m_ramp; }

  private:
    using SpanFunction = void (*)(XoGGeneralizedGradientShaderContext& context, int64_t x,
                                  uint32_t* destination, uint32_t count);
    template <uint32_t Kind>
    static void PlainSpan(XoGGeneralizedGradientShaderContext& context, int64_t x, uint32_t* destination,
                          uint32_t count);
    template <uint32_t Kind>
    static void SupersampledSpan(XoGGeneralizedGradientShaderContext& context, int64_t x,
                                 uint32_t* destination, uint32_t count);
    static const SpanFunction kSpans[kXoGGradientKindCount][2];

    // The colour of spread parameter t; the interval search starts from x_interval.
    uint32_t lookUp(int64_t t, uint32_t& x_interval) const;
    int64_t spread(int64_t t) const;
    template <uint32_t Kind> uint32_t colourAt(int64_t u, int64_t v, uint32_t& x_interval) const;

    XoGGradientRampEntry* m_ramp = nullptr;
    SpanFunction m_span = nullptr;
    uint32_t* m_scratch = nullptr;
    uint32_t m_scratch_capacity = 0;
    uint32_t m_count = 0;
    int32_t m_dudx = 0;
    int32_t m_dudy = 0;
    int32_t m_dvdx = 0;
    int32_t m_dvdy = 0;
    int64_t m_u = 0;
    int64_t m_v = 0;
    int32_t m_last_row = 0;
    uint32_t m_repeat = 0;
    uint32_t m_flags = 0;
};

// The raw gradient parameter of gradient-space point (u, v) for a kind (65535 = 1.0), before the
// repeat, mirror and wrap; `wrap` matters to "radial" only.
int64_t XoGGradientParameter(uint32_t kind, int32_t u, int32_t v, bool wrap);

// The shader: an immutable, reference-counted copy of a generalized gradient from which each
// draw makes its context.
class XoGGeneralizedGradientShader {
  public:
    // Copies the gradient's stops; false (with the out-of-memory error pending) when memory runs
    // out.
    static bool Create(const XoGGeneralizedGradient& gradient, XoGGeneralizedGradientShader*& r_shader);
    // A serialised shader cannot be read back: the factory makes nothing.
    static bool Factory(XoGGeneralizedGradientShader*& r_shader);

    void retain() { ++m_references; }
    void release();

    const XoGGeneralizedGradient& getGradient() const { return m_gradient; }
    const char* getDescription() const { return "XoGGeneralizedGradientShader: ()"; }
    bool makeContext(const XoGAffineTransform& device, XoGGeneralizedGradientShaderContext& r_context) const {
        return r_context.setUp(m_gradient, device);
    }

  private:
    XoGGeneralizedGradientShader() = default;
    ~XoGGeneralizedGradientShader();

    XoGGeneralizedGradient m_gradient = {};
    uint32_t m_references = 1;
};

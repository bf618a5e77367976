// The generalized gradient shader: ramp preparation, the fixed-point inverse of the device
// matrix, the parameter of each kind, repeat, mirror and wrap, colour lookup and the fourteen span
// functions (each kind plain and supersampled).
#include "graphics/gradient_shader.h"

#include "foundation/values/memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Fills rows of pixels with premultiplied gradient colours. setUp sorts the stops into a ramp,
// inverts the combined matrix into fixed point, where 65535 stands for 1.0, and picks a span
// function by kind and filter. shadeSpan then moves the stored position to the wanted row, and the
// span function steps along x, turning each position into a parameter, spreading it, looking up
// its colour and premultiplying. The row position and scratch buffer live in the context, so its
// calls must not overlap. The shader is a separate, reference-counted owner of a gradient's copied
// arrays.
constexpr uint32_t kFlagMirror = 1;
constexpr uint32_t kFlagWrap = 2;
constexpr uint32_t kFlagSupersample = 4;

constexpr int64_t kOne = 65535;
// 2π in units of 1/256 radian, and the factor (over 256) that turns such an angle into 0 to 65535.
constexpr int64_t kTurn = 1608;
constexpr int64_t kAngleScale = 10433;

// Device pixels beyond this are not pixels of any surface; spans are kept within it so that the
// 64-bit positions cannot overflow.
constexpr int64_t kDeviceLimit = int64_t{1} << 30;

// Positions accumulate in 64 bits but the parameter takes 32; far positions must stick at the
// limit instead of wrapping back into the gradient.
int32_t Saturate32(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A double scaled to fixed point, truncated toward zero and saturated (not-a-number gives 0).
int64_t ToFixed(double value, double limit) {
    if (!(value == value)) return 0;
    return int64_t(std::clamp(value * double(kOne), -limit, limit));
}

// To the nearest integer, ties to even (the default rounding mode).
int64_t RoundToEven(double value) {
    return int64_t(std::nearbyint(value));
}

// round((c0 × (255 − w) + c1 × w) / 255) per channel, two channels per 32-bit operation.
uint32_t Mix(uint32_t c0, uint32_t c1, uint32_t w) {
    // w must be 0 to 255, or this wraps. Each product sum then stays below 65536, so the two
    // channels sharing a word cannot carry into each other. Mixing 0 and 255 with w 128 gives
    // 32640 + 128 = 32768, then (32768 + 128) >> 8 = 128.
    uint32_t iw = 255 - w;
    uint32_t rb = (c0 & 0x00FF00FFu) * iw + (c1 & 0x00FF00FFu) * w + 0x00800080u;
    uint32_t ag = ((c0 >> 8) & 0x00FF00FFu) * iw + ((c1 >> 8) & 0x00FF00FFu) * w + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// Each colour channel × alpha / 255, rounded; alpha kept.
uint32_t Premultiply(uint32_t colour) {
    uint32_t alpha = colour >> 24;
    // Adding the high byte back before the shift divides by 255 with rounding: channel 200 at
    // alpha 128 is 25600 + 128 = 25728, then (25728 + 100) >> 8 = 100.
    uint32_t rb = (colour & 0x00FF00FFu) * alpha + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t g = ((colour >> 8) & 0xFFu) * alpha + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return (alpha << 24) | (g << 8) | rb;
}

// The per-channel average of four colours, truncated.
uint32_t Average(uint32_t p, uint32_t q, uint32_t r, uint32_t s) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum =
            ((p >> shift) & 0xFF) + ((q >> shift) & 0xFF) + ((r >> shift) & 0xFF) + ((s >> shift) & 0xFF);
        result |= (sum >> 2) << shift;
    }
    return result;
}

int32_t StopOffset(float offset) {
    double scaled = double(offset) * 65535.0;
    if (!(scaled == scaled)) return 0;
    // Offsets outside 0 to 1 are kept, limited just by the 32-bit range. The cast truncates, so
    // 0.5 becomes 32767.
    return int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

// The angle of (u, v) in units of 1/256 radian, rounded.
int64_t Angle(int32_t u, int32_t v) {
    return RoundToEven(std::atan2(double(v), double(u)) * 256.0);
}

uint64_t SquaredLength(int32_t u, int32_t v) {
    // Each square can reach 2^62, and two of them sum to 2^63, which fits unsigned 64 bits but not
    // signed.
    return uint64_t(int64_t{u} * u) + uint64_t(int64_t{v} * v);
}

uint64_t Magnitude(int32_t value) {
    // The value is widened first because the magnitude of INT32_MIN does not fit 32 bits.
    return uint64_t(std::abs(int64_t{value}));
}

} // namespace

// Turns a gradient-space position into the raw parameter, where 0 to 65535 runs once through the
// gradient; spread later applies repeat, mirror and wrap.
int64_t XoGGradientParameter(uint32_t kind, int32_t u, int32_t v, bool wrap) {
    switch (kind) {
    case kXoGGradientKindLinear:
        return u;
    case kXoGGradientKindRadial: {
        uint64_t squared = SquaredLength(u, v);
        // Outside the unit circle without wrap, the result is pinned to 65536, one past the end,
        // and no square root is taken.
        if (!wrap && squared > uint64_t{kOne * kOne}) return kOne + 1;
        return RoundToEven(std::sqrt(double(squared)));
    }
    case kXoGGradientKindConical: {
        int64_t a = Angle(u, v);
        // atan2 gives -804 to 804; adding a turn to the negative half makes the angle run from 0
        // to 1607. Half a turn, 804, gives 804 × 10433 >> 8 = 32766.
        if (a < 0) a += kTurn;
        return (a * kAngleScale) >> 8;
    }
    case kXoGGradientKindDiamond:
        return int64_t(std::max(Magnitude(u), Magnitude(v)));
    case kXoGGradientKindSpiral: {
        int64_t a = Angle(u, v);
        // The angle is brought to 0 or below so that subtracting it adds to the radius. The sum is
        // then never negative and the remainder lies in 0 to 65534.
        if (a > 0) a -= kTurn;
        int64_t r = RoundToEven(std::sqrt(double(SquaredLength(u, v))));
        return (r - ((a * kAngleScale) >> 8)) % kOne;
    }
    case kXoGGradientKindXY:
        // The product carries the scale twice, so one factor is divided out: 32768 × 32768 / 65535
        // = 16384, a half times a half. The square root in the next kind removes the extra factor
        // by itself.
        return int64_t((Magnitude(u) * Magnitude(v)) / uint64_t{kOne});
    case kXoGGradientKindSqrtXY:
        return RoundToEven(std::sqrt(double(Magnitude(u) * Magnitude(v))));
    default:
        return 0;
    }
}

XoGGeneralizedGradientShaderContext::~XoGGeneralizedGradientShaderContext() {
    XoMemoryDelete(m_ramp);
    if (m_scratch != nullptr) XoMemoryDeallocate(m_scratch);
}

bool XoGGeneralizedGradientShaderContext::setUp(const XoGGeneralizedGradient& gradient,
                                                const XoGAffineTransform& device) {
    // The span is cleared first, so that after a failed setUp shadeSpan writes only zeros. Freeing
    // the old ramp lets setUp be called again; the scratch buffer is kept for reuse.
    m_span = nullptr;
    XoMemoryDelete(m_ramp);
    m_ramp = nullptr;
    m_count = 0;
    // kind indexes kSpans further down, so it must be in range, and lookUp needs at least one
    // stop.
    if (gradient.kind >= kXoGGradientKindCount || gradient.count == 0) return false;

    // The ramp, sorted by offset (stably, so that stops at one offset keep their order and the
    // colour jumps there).
    XoGGradientRampEntry* ramp;
    if (!XoMemoryNewTyped(gradient.count, ramp)) return false;
    for (uint32_t i = 0; i < gradient.count; ++i) {
        uint32_t colour = gradient.colours[i];
        ramp[i] = {StopOffset(gradient.offsets[i]), colour, colour, 0xFF00};
    }
    std::stable_sort(
        ramp, ramp + gradient.count,
        [](const XoGGradientRampEntry& p, const XoGGradientRampEntry& q) { return p.offset < q.offset; });
    for (uint32_t i = 0; i + 1 < gradient.count; ++i) {
        uint32_t distance = uint32_t(ramp[i + 1].offset) - uint32_t(ramp[i].offset);
        // The slope is 255 · 2^24 over the distance, so (t - offset) × slope >> 24 runs from 0
        // towards 255 without overflowing 32 bits. For a distance of 65535 the slope is 65280, and
        // t 32768 gives weight 127.
        ramp[i].slope = distance == 0 ? 0xFF00 : 0xFF000000u / distance;
    }
    m_ramp = ramp;
    m_count = gradient.count;

    // The inverse of gradient space → device, in double, scaled so that 1.0 is 65535.
    XoGAffineTransform m = XoGAffineTransformConcat(device, gradient.transform);
    double a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
    double determinant = a * d - b * c;
    m_dudx = m_dudy = m_dvdx = m_dvdy = 0;
    m_u = m_v = 0;
    // When this fails the position and steps stay 0, every pixel samples the same point, and setUp
    // still succeeds.
    if (determinant != 0 && std::isfinite(determinant) && std::isfinite(tx) && std::isfinite(ty)) {
        constexpr double kStep = double(INT32_MAX);
        m_dudx = int32_t(ToFixed(d / determinant, kStep));
        m_dudy = int32_t(ToFixed(-c / determinant, kStep));
        m_dvdx = int32_t(ToFixed(-b / determinant, kStep));
        m_dvdy = int32_t(ToFixed(a / determinant, kStep));
        m_u = ToFixed((c * ty - d * tx) / determinant, kStep);
        m_v = ToFixed((b * tx - a * ty) / determinant, kStep);
    }
    m_flags = (gradient.mirror ? kFlagMirror : 0) | (gradient.wrap ? kFlagWrap : 0) |
              (gradient.filter != 0 ? kFlagSupersample : 0);
    // The first sample of a pixel: its centre, or the first of four at a quarter pixel.
    int shift = (m_flags & kFlagSupersample) != 0 ? 2 : 1;
    // Half a step in x and in y reaches the pixel centre, a quarter step the first of the four
    // samples. With a step of 655 along x and none along y, that is 327 or 163.
    m_u += (int64_t{m_dudx} + m_dudy) >> shift;
    m_v += (int64_t{m_dvdx} + m_dvdy) >> shift;
    m_repeat = gradient.repeatCount;
    // m_u and m_v now describe row 0; shadeSpan measures its first move from here.
    m_last_row = 0;
    m_span = kSpans[gradient.kind][(m_flags & kFlagSupersample) != 0 ? 1 : 0];
    return true;
}

inline int64_t XoGGeneralizedGradientShaderContext::spread(int64_t t) const {
    uint64_t n = m_repeat;
    // A triangle wave with a period of 131072: 65535 stays, 65536 also gives 65535, and 131071
    // comes back to 0.
    auto fold = [](uint64_t value) {
        int64_t k = int64_t(value & 0x1FFFF);
        return k <= kOne ? k : kOne - (k - 65536);
    };
    if ((m_flags & kFlagMirror) == 0) {
        if ((m_flags & kFlagWrap) != 0) t &= 0xFFFF;
        // The ends are left out so that 65535 still means the final colour. Inside, t 32768 with
        // three repeats gives 98304 & 0xFFFF = 32768, the middle of the second copy.
        if (n > 1 && t > 0 && t < kOne) t = int64_t((uint64_t(t) * n) & 0xFFFF);
        return t;
    }
    if ((m_flags & kFlagWrap) != 0) {
        // Only the low 17 bits of t × n matter, so the product may wrap.
        uint64_t product = uint64_t(t);
        if (n > 1) product *= n;
        return fold(product);
    }
    // Every second copy runs backwards. With two repeats the gradient finishes at its start, so t
    // is negated to fall on the starting side; with three it finishes at its end.
    if (t >= kOne) return (n & 1) != 0 ? t : -t;
    if (n <= 1 || t <= 0) return t;
    return fold(uint64_t(t) * n);
}

inline uint32_t XoGGeneralizedGradientShaderContext::lookUp(int64_t t, uint32_t& x_interval) const {
    const XoGGradientRampEntry* ramp = m_ramp;
    // These two exits also cover a ramp with a single stop, so the code below can rely on a
    // following entry.
    if (t <= ramp[0].offset) return ramp[0].colour;
    if (t >= ramp[m_count - 1].offset) return ramp[m_count - 1].colour;
    // The search starts at the interval of the previous sample, since neighbouring samples tend to
    // be close, and can move either way from there.
    uint32_t j = x_interval;
    while (j > 0 && t < ramp[j].offset)
        --j;
    // The bound keeps j + 1 inside the ramp, because the mix reads that entry.
    while (j + 2 < m_count && t > ramp[j + 1].offset)
        ++j;
    x_interval = j;
    uint32_t w = (uint32_t(t - ramp[j].offset) * ramp[j].slope) >> 24;
    return Mix(ramp[j].interpolated, ramp[j + 1].interpolated, std::min(w, 255u));
}

template <uint32_t Kind>
uint32_t XoGGeneralizedGradientShaderContext::colourAt(int64_t u, int64_t v, uint32_t& x_interval) const {
    int64_t t = XoGGradientParameter(Kind, Saturate32(u), Saturate32(v), (m_flags & kFlagWrap) != 0);
    return lookUp(spread(t), x_interval);
}

template <uint32_t Kind>
void XoGGeneralizedGradientShaderContext::PlainSpan(XoGGeneralizedGradientShaderContext& context, int64_t x,
                                                    uint32_t* destination, uint32_t count) {
    // The walk uses local copies; m_u and m_v stay at the start of the row for the next call.
    int64_t u = context.m_u + x * context.m_dudx;
    int64_t v = context.m_v + x * context.m_dvdx;
    uint32_t interval = 0;
    for (uint32_t i = 0; i < count; ++i) {
        destination[i] = Premultiply(context.colourAt<Kind>(u, v, interval));
        u += context.m_dudx;
        if (Kind != kXoGGradientKindLinear) v += context.m_dvdx;
    }
}

template <uint32_t Kind>
void XoGGeneralizedGradientShaderContext::SupersampledSpan(XoGGeneralizedGradientShaderContext& context,
                                                           int64_t x, uint32_t* destination, uint32_t count) {
    // Two sub-rows at twice the horizontal resolution, with half steps.
    int64_t dudx = context.m_dudx >> 1, dvdx = context.m_dvdx >> 1;
    int64_t dudy = context.m_dudy >> 1, dvdy = context.m_dvdy >> 1;
    // Each sub-row holds 2 × count colours, so shadeSpan must have grown the scratch buffer to 4 ×
    // count beforehand.
    uint32_t* rows[2] = {context.m_scratch, context.m_scratch + 2 * size_t(count)};
    for (int row = 0; row < 2; ++row) {
        // Column x begins at sub-sample 2 × x, and the second sub-row lies half a row step further
        // on.
        int64_t u = context.m_u + row * dudy + 2 * x * dudx;
        int64_t v = context.m_v + row * dvdy + 2 * x * dvdx;
        uint32_t interval = 0;
        for (uint32_t i = 0; i < 2 * count; ++i) {
            rows[row][i] = context.colourAt<Kind>(u, v, interval);
            u += dudx;
            if (Kind != kXoGGradientKindLinear) v += dvdx;
        }
    }
    // The four samples are averaged before premultiplying, so each colour counts equally whatever
    // its alpha.
    for (uint32_t i = 0; i < count; ++i)
        destination[i] =
            Premultiply(Average(rows[0][2 * i], rows[0][2 * i + 1], rows[1][2 * i], rows[1][2 * i + 1]));
}

// Indexed by gradient kind, then 0 for plain and 1 for supersampled. The template argument must
// equal the row index, because it selects the case in XoGGradientParameter.
const XoGGeneralizedGradientShaderContext::SpanFunction
    XoGGeneralizedGradientShaderContext::kSpans[kXoGGradientKindCount][2] = {
        {PlainSpan<0>, SupersampledSpan<0>}, {PlainSpan<1>, SupersampledSpan<1>},
        {PlainSpan<2>, SupersampledSpan<2>}, {PlainSpan<3>, SupersampledSpan<3>},
        {PlainSpan<4>, SupersampledSpan<4>}, {PlainSpan<5>, SupersampledSpan<5>},
        {PlainSpan<6>, SupersampledSpan<6>},
};

void XoGGeneralizedGradientShaderContext::shadeSpan(int32_t x, int32_t y, uint32_t* destination,
                                                    uint32_t count) {
    int64_t row = std::clamp<int64_t>(y, -kDeviceLimit, kDeviceLimit);
    // The move is relative to the last row, so rows may come in any order, backwards included.
    // Integer steps do not drift: going to row 5 and back to row 0 restores the same position.
    m_u += m_dudy * (row - m_last_row);
    m_v += m_dvdy * (row - m_last_row);
    m_last_row = int32_t(row);
    // Clearing first leaves transparent pixels on every early return below. The row has already
    // been moved by then, so later spans stay aligned.
    std::memset(destination, 0, size_t(count) * sizeof(uint32_t));
    if (m_span == nullptr || count == 0) return;
    if ((m_flags & kFlagSupersample) != 0 && m_scratch_capacity < 4 * uint64_t{count}) {
        if (count > UINT32_MAX / 4) return;
        void* grown;
        // The new pointer goes into a local, so a failure leaves the stored pointer and capacity
        // as they were.
        if (!XoMemoryReallocate(m_scratch, size_t(4) * count * sizeof(uint32_t), grown)) return;
        m_scratch = static_cast<uint32_t*>(grown);
        m_scratch_capacity = 4 * count;
    }
    m_span(*this, std::clamp<int64_t>(x, -kDeviceLimit, kDeviceLimit), destination, count);
}

bool XoGGeneralizedGradientShader::Create(const XoGGeneralizedGradient& gradient,
                                          XoGGeneralizedGradientShader*& r_shader) {
    float* offsets = nullptr;
    uint32_t* colours = nullptr;
    // A gradient without stops copies nothing and keeps null pointers, which the destructor tests
    // for.
    if (gradient.count != 0 &&
        (!XoMemoryAllocateCopy(gradient.offsets, size_t{gradient.count} * sizeof(float),
                               reinterpret_cast<void*&>(offsets)) ||
         !XoMemoryAllocateCopy(gradient.colours, size_t{gradient.count} * sizeof(uint32_t),
                               reinterpret_cast<void*&>(colours)))) {
        if (offsets != nullptr) XoMemoryDeallocate(offsets);
        return false;
    }
    void* block;
    if (!XoMemoryNew(sizeof(XoGGeneralizedGradientShader), block)) {
        if (offsets != nullptr) XoMemoryDeallocate(offsets);
        if (colours != nullptr) XoMemoryDeallocate(colours);
        return false;
    }
    auto* shader = new (block) XoGGeneralizedGradientShader;
    // The plain fields are taken over as they are, then the caller's array pointers are replaced
    // by the shader's own copies, so the caller may free its arrays afterwards.
    shader->m_gradient = gradient;
    shader->m_gradient.offsets = offsets;
    shader->m_gradient.colours = colours;
    r_shader = shader;
    return true;
}

// Reports failure without touching its argument; a shader needs a gradient, which Create takes.
bool XoGGeneralizedGradientShader::Factory(XoGGeneralizedGradientShader*&) {
    return false;
}

void XoGGeneralizedGradientShader::release() {
    if (--m_references != 0) return;
    // Create built the object with placement new, so the destructor is called by hand before the
    // block is returned. After this the pointer is dead.
    this->~XoGGeneralizedGradientShader();
    XoMemoryDelete(this);
}

XoGGeneralizedGradientShader::~XoGGeneralizedGradientShader() {
    // The gradient struct holds pointers to const, but these arrays are the copies Create made, so
    // the shader frees them itself.
    if (m_gradient.offsets != nullptr) XoMemoryDeallocate(const_cast<float*>(m_gradient.offsets));
    if (m_gradient.colours != nullptr) XoMemoryDeallocate(const_cast<uint32_t*>(m_gradient.colours));
}

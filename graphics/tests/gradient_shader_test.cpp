// The generalized gradient shader: the parameter of each kind, the fixed-point steps (fractional
// scales and values beyond 16 bits included), repeat, mirror and wrap, stops, supersampling and
// premultiplication.
#include "graphics/gradient_shader.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

struct Gradient {
    uint32_t kind = kXoGGradientKindLinear;
    std::vector<float> offsets = {0, 1};
    std::vector<uint32_t> colours = {kRed, kBlue};
    XoGAffineTransform transform = {100, 0, 0, 100, 0, 0};
    uint32_t repeat = 1;
    uint32_t filter = 0;
    bool mirror = false;
    bool wrap = false;

    XoGGeneralizedGradient get() const {
        return {kind,      offsets.data(), colours.data(), uint32_t(offsets.size()),
                transform, repeat,         filter,         mirror,
                wrap};
    }
};

// One row of shaded pixels, from device column x.
std::vector<uint32_t> Shade(const Gradient& gradient, int32_t x, int32_t y, uint32_t count,
                            XoGAffineTransform device = XoGAffineTransformMakeIdentity()) {
    XoGGeneralizedGradientShaderContext context;
    context.setUp(gradient.get(), device);
    std::vector<uint32_t> pixels(count, 0xDEADBEEF);
    context.shadeSpan(x, y, pixels.data(), count);
    return pixels;
}

uint32_t Pixel(const Gradient& gradient, int32_t x, int32_t y = 0) {
    return Shade(gradient, x, y, 1)[0];
}

// The colour a weight of w (0 to 255) gives between two opaque colours, by plain rounding.
uint32_t Between(uint32_t c0, uint32_t c1, uint32_t w) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t x = ((c0 >> shift) & 0xFF) * (255 - w) + ((c1 >> shift) & 0xFF) * w;
        result |= ((2 * x + 255) / 510) << shift;
    }
    return result;
}

// The weight of fixed-point parameter t between stops at 0 and 65535.
uint32_t Weight(int64_t t) {
    return uint32_t((uint64_t(t) * (0xFF000000u / 65535)) >> 24);
}

} // namespace

TEST(GradientShaderTest, ParameterOfEachKind) {
    struct Case {
        uint32_t kind;
        int32_t u, v;
        bool wrap;
        int64_t t;
    };
    const Case cases[] = {
        {kXoGGradientKindLinear, -70000, 5, false, -70000},
        {kXoGGradientKindRadial, 300, 400, false, 500},
        {kXoGGradientKindRadial, 65535, 1, false, 65536}, // beyond one unit, without the root
        {kXoGGradientKindRadial, 65535, 1, true, 65535},  // sqrt(65535² + 1) rounds down
        {kXoGGradientKindRadial, 3, 3, false, 4},         // 4.243 rounds to 4
        {kXoGGradientKindConical, 0, 100, false, 16383},
        {kXoGGradientKindConical, 0, -100, false, 49149},
        {kXoGGradientKindConical, -100, 0, false, 32766},
        {kXoGGradientKindConical, 100, 100, false, 8191},
        {kXoGGradientKindConical, 0, 0, false, 0},
        {kXoGGradientKindDiamond, -700, 300, false, 700},
        {kXoGGradientKindDiamond, INT32_MIN, 0, false, 2147483648},
        {kXoGGradientKindSpiral, 0, 100, false, 49250},
        {kXoGGradientKindSpiral, 100, 0, false, 100},
        {kXoGGradientKindXY, -65535, 32768, false, 32768},
        {kXoGGradientKindXY, INT32_MAX, INT32_MIN, false, int64_t(uint64_t{INT32_MAX} * 2147483648u / 65535)},
        {kXoGGradientKindSqrtXY, -100, 400, false, 200},
        {kXoGGradientKindSqrtXY, INT32_MAX, INT32_MAX, false, INT32_MAX},
        {7, 5, 5, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XoGGradientParameter(c.kind, c.u, c.v, c.wrap), c.t)
            << c.kind << ": " << c.u << ", " << c.v;
}

TEST(GradientShaderTest, LinearAcrossOneHundredPixels) {
    // 655 steps per pixel (65535 / 100, truncated); the first pixel samples its centre, t = 327.
    Gradient gradient;
    XoGGeneralizedGradientShaderContext context;
    ASSERT_TRUE(context.setUp(gradient.get(), XoGAffineTransformMakeIdentity()));
    EXPECT_EQ(context.dudx(), 655);
    EXPECT_EQ(context.dvdy(), 655);
    EXPECT_EQ(context.dudy(), 0);
    EXPECT_EQ(context.dvdx(), 0);
    EXPECT_EQ(context.u(), 327);
    EXPECT_EQ(context.ramp()[0].slope, 0xFF000000u / 65535);
    EXPECT_EQ(context.ramp()[1].slope, 0xFF00u);

    std::vector<uint32_t> row = Shade(gradient, 0, 0, 120);
    EXPECT_EQ(row[0], 0xFFFE0001u); // nearly red
    EXPECT_EQ(row[50], Between(kRed, kBlue, Weight(327 + 50 * 655)));
    for (int x = 100; x < 120; ++x)
        EXPECT_EQ(row[size_t(x)], kBlue) << x;
    // A span starting further right, and a row further down, shade the same columns alike.
    EXPECT_EQ(Shade(gradient, 50, 37, 70), std::vector<uint32_t>(row.begin() + 50, row.end()));
    // Left of the start the first colour holds.
    EXPECT_EQ(Pixel(gradient, -5), kRed);
}

TEST(GradientShaderTest, RepeatMirrorAndWrap) {
    Gradient twice;
    twice.repeat = 2;
    std::vector<uint32_t> row = Shade(twice, 0, 0, 110);
    // Red to blue twice across the 100 pixels: t × 2 modulo 65536.
    EXPECT_EQ(row[0], Between(kRed, kBlue, Weight(654)));
    EXPECT_EQ(row[49], Between(kRed, kBlue, Weight(64844)));
    EXPECT_EQ(row[50], Between(kRed, kBlue, Weight(618)));
    EXPECT_EQ(row[99], Between(kRed, kBlue, Weight(64808)));
    EXPECT_EQ(row[105], kBlue);

    // Mirrored without wrapping: the second copy runs back, and beyond the end an even count
    // shows the first colour, an odd count the last (0 counts as even).
    Gradient mirrored = twice;
    mirrored.mirror = true;
    EXPECT_EQ(Pixel(mirrored, 25), Between(kRed, kBlue, Weight(33404)));
    EXPECT_EQ(Pixel(mirrored, 75), Between(kRed, kBlue, Weight(32167)));
    for (uint32_t repeat : {0u, 2u, 3u, 4u}) {
        mirrored.repeat = repeat;
        EXPECT_EQ(Pixel(mirrored, 100), repeat % 2 == 1 ? kBlue : kRed) << repeat;
        EXPECT_EQ(Pixel(mirrored, 300), repeat % 2 == 1 ? kBlue : kRed) << repeat;
    }

    // Wrapping repeats beyond the end: without mirror every 65536, with mirror folded every 131072.
    Gradient wrapped;
    wrapped.wrap = true;
    EXPECT_EQ(Pixel(wrapped, 150), Between(kRed, kBlue, Weight((327 + 150 * 655) & 0xFFFF)));
    EXPECT_EQ(Pixel(wrapped, -30), Between(kRed, kBlue, Weight((327 - 30 * 655) & 0xFFFF)));
    wrapped.mirror = true;
    int64_t t = 327 + 150 * 655; // 98577: folded back to 65535 − (98577 − 65536)
    EXPECT_EQ(Pixel(wrapped, 150), Between(kRed, kBlue, Weight(65535 - (t - 65536))));
    wrapped.repeat = 3;
    t = (327 + 20 * 655) * 3; // 40281
    EXPECT_EQ(Pixel(wrapped, 20), Between(kRed, kBlue, Weight(t)));
    // A huge repeat count multiplies without overflow: only the low 17 bits of t × n matter.
    wrapped.repeat = 0xFFFFFFFF;
    t = 327 + 20 * 655;
    uint64_t k = (uint64_t(t) * 0xFFFFFFFFu) & 0x1FFFF;
    EXPECT_EQ(Pixel(wrapped, 20), Between(kRed, kBlue, Weight(k <= 65535 ? k : 65535 - (k - 65536))));
}

TEST(GradientShaderTest, RadialBeyondOneUnit) {
    Gradient radial;
    radial.kind = kXoGGradientKindRadial;
    radial.transform = {10, 0, 0, 10, 0, 0};
    // Every pixel farther than one unit (10 pixels) gets the last colour.
    std::vector<uint32_t> row = Shade(radial, -30, 3, 60);
    for (int x = -30; x < 30; ++x) {
        double distance = std::hypot(x + 0.5, 3.5);
        if (distance > 10.01) {
            EXPECT_EQ(row[size_t(x + 30)], kBlue) << x;
        }
        if (distance < 9.9) {
            EXPECT_NE(row[size_t(x + 30)], kBlue) << x;
        }
    }
    // With wrap, the ring repeats.
    radial.wrap = true;
    uint32_t wrapped = Shade(radial, 15, 0, 1, XoGAffineTransformMakeIdentity())[0];
    int64_t u = 6553 * 15 + 3276, v = 3276; // steps of 6553, centres at half of them
    int64_t t = std::llrint(std::sqrt(double(u * u + v * v))) & 0xFFFF;
    EXPECT_EQ(wrapped, Between(kRed, kBlue, Weight(t)));
}

TEST(GradientShaderTest, StopsAtOneOffsetJump) {
    Gradient jump;
    jump.offsets = {0, 0.5f, 0.5f, 1};
    jump.colours = {kRed, kRed, kBlue, kBlue};
    XoGGeneralizedGradientShaderContext context;
    ASSERT_TRUE(context.setUp(jump.get(), XoGAffineTransformMakeIdentity()));
    EXPECT_EQ(context.ramp()[1].offset, 32767);
    EXPECT_EQ(context.ramp()[2].offset, 32767);
    EXPECT_EQ(context.ramp()[1].slope, 0xFF00u);
    std::vector<uint32_t> row = Shade(jump, 0, 0, 100);
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(row[size_t(x)], x < 50 ? kRed : kBlue) << x;

    // Stops given out of order are taken in order of their offsets.
    Gradient unsorted;
    unsorted.offsets = {1, 0.5f, 0};
    unsorted.colours = {kBlue, kGreen, kRed};
    Gradient sorted;
    sorted.offsets = {0, 0.5f, 1};
    sorted.colours = {kRed, kGreen, kBlue};
    EXPECT_EQ(Shade(unsorted, -10, 0, 120), Shade(sorted, -10, 0, 120));

    // One stop is one colour; offsets beyond 0 to 1 stretch the ramp.
    Gradient single;
    single.offsets = {0.3f};
    single.colours = {kGreen};
    EXPECT_EQ(Shade(single, -50, 0, 200), std::vector<uint32_t>(200, kGreen));
    Gradient wide;
    wide.offsets = {-1, 2};
    EXPECT_EQ(Pixel(wide, 0),
              Between(kRed, kBlue, uint32_t(((327 + 65535) * uint64_t(0xFF000000u / 196605)) >> 24)));
}

TEST(GradientShaderTest, ColoursWithAlphaMixUnpremultiplied) {
    Gradient fade;
    fade.colours = {0x000000FF, 0xFFFF0000};
    // At t = 33077 the weight is 128: alpha 128, red 128, blue 127, then premultiplied.
    EXPECT_EQ(Pixel(fade, 50), 0x80400040u);
    EXPECT_EQ(Pixel(fade, -1), 0x00000000u);
    Gradient half;
    half.colours = {0x80FF0000, 0x80FF0000};
    EXPECT_EQ(Pixel(half, 10), 0x80800000u);
}

TEST(GradientShaderTest, GoodQualityAveragesFourSamples) {
    // A jump at 1.5 pixels: pixel 1 has two red and two blue samples.
    Gradient jump;
    jump.offsets = {0, 0.5f, 0.5f, 1};
    jump.colours = {kRed, kRed, kBlue, kBlue};
    jump.transform = {3, 0, 0, 3, 0, 0};
    jump.filter = 2;
    XoGGeneralizedGradientShaderContext context;
    ASSERT_TRUE(context.setUp(jump.get(), XoGAffineTransformMakeIdentity()));
    EXPECT_EQ(context.u(), 21845 >> 2); // the first sample at a quarter pixel
    std::vector<uint32_t> row = Shade(jump, 0, 0, 3);
    EXPECT_EQ(row, (std::vector<uint32_t>{kRed, 0xFF7F007F, kBlue}));
    // The average is taken before premultiplying: (127, 127, 0, 127), then 127 × 127 / 255.
    jump.colours = {0x00FF0000, 0x00FF0000, 0xFF0000FF, 0xFF0000FF};
    EXPECT_EQ(Shade(jump, 1, 0, 1)[0], 0x7F3F003Fu);
    // Long spans grow the sample rows; every kind supersamples.
    for (uint32_t kind = 0; kind < kXoGGradientKindCount; ++kind) {
        jump.kind = kind;
        std::vector<uint32_t> wide = Shade(jump, -300, -200, 600);
        EXPECT_NE(wide[0], 0xDEADBEEFu);
    }
}

TEST(GradientShaderTest, FractionalAndLargeScales) {
    // Scales are inverted in double: 2.5 pixels per unit step by 26214, not by 65535 / 2.
    Gradient gradient;
    gradient.transform = {2.5f, 0, 0, 2.5f, 0, 0};
    XoGGeneralizedGradientShaderContext context;
    ASSERT_TRUE(context.setUp(gradient.get(), XoGAffineTransformMakeIdentity()));
    EXPECT_EQ(context.dudx(), 26214);
    EXPECT_EQ(Pixel(gradient, 1), Between(kRed, kBlue, Weight(13107 + 26214)));
    // Less than a pixel per unit (which truncated to a zero matrix before).
    gradient.transform = {0.25f, 0, 0, 0.25f, 0, 0};
    ASSERT_TRUE(context.setUp(gradient.get(), XoGAffineTransformMakeIdentity()));
    EXPECT_EQ(context.dudx(), 262140);
    EXPECT_EQ(Pixel(gradient, 0), kBlue);
    gradient.wrap = true;
    EXPECT_EQ(Pixel(gradient, 0), Between(kRed, kBlue, Weight(131070 & 0xFFFF)));

    // Scales and offsets whose 32-bit products overflowed (a determinant of 2.5e9, 65535 × 50000):
    // 50000 pixels per unit, a million pixels off the origin. The step is the truncated 1.31.
    Gradient wide;
    wide.transform = {50000, 0, 0, 50000, 1e6f, 0};
    ASSERT_TRUE(context.setUp(wide.get(), XoGAffineTransformMakeIdentity()));
    EXPECT_EQ(context.dudx(), 1);
    EXPECT_EQ(context.u(), -1310700);
    EXPECT_EQ(Pixel(wide, 1340000), Between(kRed, kBlue, Weight(-1310700 + 1340000)));
    // Positions beyond 32 bits saturate: far left is the first colour, far out radially the last.
    Gradient far;
    far.transform = {1, 0, 0, 1, 0, 0};
    EXPECT_EQ(Shade(far, 0, 0, 1, {1, 0, 0, 1, 1e9f, 0})[0], kRed);
    far.kind = kXoGGradientKindRadial;
    EXPECT_EQ(Shade(far, 0, 0, 1, {1, 0, 0, 1, 1e9f, 1e9f})[0], kBlue);
    EXPECT_EQ(Shade(far, INT32_MAX - 1, INT32_MIN, 1)[0], kBlue);
}

TEST(GradientShaderTest, DeviceMatrixAndRowOrder) {
    // A rotated, scaled gradient shaded row by row in any order matches a fresh context per row.
    Gradient gradient;
    gradient.kind = kXoGGradientKindSpiral;
    gradient.offsets = {0, 0.5f, 1};
    gradient.colours = {kRed, kGreen, kBlue};
    gradient.transform = {30, 17, -17, 30, 40, 40};
    XoGAffineTransform device = {1.5f, 0, 0, 1.5f, -7, 3};
    XoGGeneralizedGradientShaderContext context;
    ASSERT_TRUE(context.setUp(gradient.get(), device));
    EXPECT_NE(context.dudy(), 0);
    for (int32_t y : {7, 3, 90, 7, -12}) {
        std::vector<uint32_t> row(80);
        context.shadeSpan(-5, y, row.data(), 80);
        EXPECT_EQ(row, Shade(gradient, -5, y, 80, device)) << y;
    }

    // A singular matrix shows the colour of (0, 0) everywhere.
    gradient.kind = kXoGGradientKindLinear;
    EXPECT_EQ(Shade(gradient, -40, 9, 80, {0, 0, 0, 0, 5, 5}), std::vector<uint32_t>(80, kRed));
    EXPECT_EQ(Shade(gradient, -40, 9, 80, {1, 0, 0, NAN, 5, 5}), std::vector<uint32_t>(80, kRed));
}

TEST(GradientShaderTest, UnknownKindsAndEmptyRampsShadeTransparent) {
    Gradient odd;
    odd.kind = 7;
    XoGGeneralizedGradientShaderContext context;
    EXPECT_FALSE(context.setUp(odd.get(), XoGAffineTransformMakeIdentity()));
    EXPECT_EQ(Shade(odd, 0, 0, 4), std::vector<uint32_t>(4, 0));
    Gradient none;
    none.offsets.clear();
    none.colours.clear();
    EXPECT_EQ(Shade(none, 0, 0, 4), std::vector<uint32_t>(4, 0));
}

TEST(GradientShaderTest, ShaderCopiesItsGradient) {
    Gradient gradient;
    gradient.kind = kXoGGradientKindDiamond;
    XoGGeneralizedGradientShader* shader = nullptr;
    ASSERT_TRUE(XoGGeneralizedGradientShader::Create(gradient.get(), shader));
    EXPECT_STREQ(shader->getDescription(), "XoGGeneralizedGradientShader: ()");
    XoGGeneralizedGradientShader* read = nullptr;
    EXPECT_FALSE(XoGGeneralizedGradientShader::Factory(read));
    EXPECT_EQ(read, nullptr);
    std::vector<uint32_t> before = Shade(gradient, -10, 0, 20);
    gradient.colours[0] = kGreen; // the shader keeps its own stops
    XoGGeneralizedGradientShaderContext context;
    ASSERT_TRUE(shader->makeContext(XoGAffineTransformMakeIdentity(), context));
    std::vector<uint32_t> row(20);
    context.shadeSpan(-10, 0, row.data(), 20);
    EXPECT_EQ(row, before);
    shader->retain();
    shader->release();
    shader->release();
}

#ifdef TARVISH_FAULT_INJECTION
TEST(GradientShaderTest, FailedAllocationsFailCleanly) {
    Gradient gradient;
    gradient.filter = 1;
    for (long n = 0; n < 4; ++n) {
        XoGGeneralizedGradientShader* shader = nullptr;
        XoMemoryFailAfter(n);
        bool made = XoGGeneralizedGradientShader::Create(gradient.get(), shader);
        XoMemoryFailAfter(-1);
        XoErrorReset();
        EXPECT_EQ(made, n >= 3) << n;
        if (made) shader->release();
    }
    // A ramp or sample rows that cannot be had leave the span transparent.
    for (long n = 0; n < 2; ++n) {
        XoGGeneralizedGradientShaderContext context;
        std::vector<uint32_t> row(4, 0xDEADBEEF);
        XoMemoryFailAfter(n);
        context.setUp(gradient.get(), XoGAffineTransformMakeIdentity());
        context.shadeSpan(0, 0, row.data(), 4);
        XoMemoryFailAfter(-1);
        XoErrorReset();
        EXPECT_EQ(row, std::vector<uint32_t>(4, 0)) << n;
    }
}
#endif

// The graphics context: its defaults and state stack, validity, transforms, fills with both
// rules, strokes with their joins, caps, miter limit, hairlines and dashes, the guards against
// singular and non-finite matrices and huge coordinates, and clips.
#include "graphics/tests/context_test_support.h"

#include "foundation/values/memory.h"
#include "graphics/internal/raster_paint.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kClear = 0;

using ContextState = DrawingTest;

TEST_F(ContextState, DefaultsAndClamping) {
    // A new context fills in opaque black and strokes nothing.
    XoGContextAddRectangle(context, 0, 0, 10, 10);
    ASSERT_TRUE(XoGContextStroke(context));
    EXPECT_EQ(Pixel(0, 0), kClear);
    FillRect(0, 0, 10, 10);
    EXPECT_EQ(Pixel(5, 5), kBlack);
    EXPECT_EQ(XoGContextGetStrokePaint(context), nullptr);

    XoGContextSetOpacity(context, 1.5f);
    EXPECT_EQ(XoGContextGetOpacity(context), 1);
    XoGContextSetOpacity(context, -0.2f);
    EXPECT_EQ(XoGContextGetOpacity(context), 0);
    XoGContextSetOpacity(context, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(XoGContextGetOpacity(context), 0);

    // Opaque pixels start as all-zero bytes.
    Make(4, 4, false);
    EXPECT_TRUE(XoGContextIsLayerOpaque(context));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(x, y), 0u);
}

TEST_F(ContextState, SaveRestoreAndTheUnderflowGuard) {
    XoGContextSave(context);
    XoGContextTranslateCTM(context, 10, 0);
    XoGContextSave(context);
    XoGContextTranslateCTM(context, 5, 0);
    // Resetting returns to the transform in force at the save, not to the identity.
    XoGContextResetCTM(context);
    EXPECT_EQ(XoGContextGetDeviceTransform(context).tx, 10);
    XoGContextTranslateCTM(context, 5, 0);
    XoGContextRestore(context);
    EXPECT_EQ(XoGContextGetDeviceTransform(context).tx, 10);
    XoGContextRestore(context);
    EXPECT_EQ(XoGContextGetDeviceTransform(context).tx, 0);
    EXPECT_TRUE(XoGContextIsValid(context));
    XoGContextRestore(context);
    EXPECT_FALSE(XoGContextIsValid(context)) << "a restore without a save";
    // Every later call does nothing.
    XoGContextAddRectangle(context, 0, 0, 10, 10);
    EXPECT_FALSE(XoGContextFill(context));
    EXPECT_EQ(Pixel(5, 5), kClear);
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(ContextState, PaintSettersOnAnInvalidContextKeepNothing) {
    XoGContextRestore(context);
    ASSERT_FALSE(XoGContextIsValid(context));
    long before = XoMemoryAllocationCount();
    XoGContextSetFillRGBA(context, 1, 0, 0, 1);
    XoGContextSetStrokeDashes(context, 0, nullptr, 0);
    EXPECT_EQ(XoMemoryAllocationCount(), before);
}
#endif

TEST_F(ContextState, FailuresMakeTheContextInvalid) {
    XoGContextBeginPath(context);
    EXPECT_TRUE(XoGContextIsValid(context));
    XoGContextBeginPath(context);
    EXPECT_FALSE(XoGContextIsValid(context)) << "a second begin without a fill";

    // Refused dashes fail the stroke, keep the path and make the context invalid.
    Make(16, 16);
    XoGContextSetStrokeRGBA(context, 0, 0, 0, 1);
    const float zero[2] = {0, 0};
    XoGContextSetStrokeDashes(context, 0, zero, 2);
    XoGContextAddLine(context, 0, 5, 10, 5);
    EXPECT_FALSE(XoGContextStroke(context));
    EXPECT_FALSE(XoGContextIsValid(context));

    // Fill without a path does nothing; a fill without a paint discards the path.
    Make(16, 16);
    EXPECT_TRUE(XoGContextFill(context));
    XoGContextClearFillPaint(context);
    XoGContextAddRectangle(context, 0, 0, 8, 8);
    EXPECT_TRUE(XoGContextFill(context));
    XoGContextSetFillRGBA(context, 0, 0, 0, 1);
    EXPECT_TRUE(XoGContextFill(context)) << "the path went with the fill";
    EXPECT_EQ(Pixel(2, 2), kClear);
    EXPECT_TRUE(XoGContextIsValid(context));
}

TEST_F(ContextState, TheTextPaintFollowsTheFillPaintAndItsOpacity) {
    XoGRasterPaint paint;
    XoGContextSetFillRGBA(context, 1, 0, 0, 1);
    XoGContextSetFillOpacity(context, 0.5f);
    XoGContextSetShouldAntialias(context, true);
    XoGContextSetBlendMode(context, kXoGBlendModeMultiply);
    ASSERT_TRUE(XoGContextSetupTextPaint(context, paint));
    EXPECT_EQ(paint.colour, 0x7FFF0000u);
    EXPECT_TRUE(paint.antialias);
    EXPECT_EQ(paint.op, CAIRO_OPERATOR_MULTIPLY);
    XoGContextClearFillPaint(context);
    EXPECT_FALSE(XoGContextSetupTextPaint(context, paint)) << "no fill paint";
    EXPECT_TRUE(XoGContextIsValid(context));
}

using Fills = DrawingTest;

TEST_F(Fills, BothFillRules) {
    // Two nested squares wound the same way: the inner one is inside twice.
    for (uint32_t rule : {0u, 1u}) {
        Make(40, 40);
        XoGContextSetFillRule(context, rule);
        XoGContextAddRectangle(context, 0, 0, 40, 40);
        XoGContextAddRectangle(context, 10, 10, 20, 20);
        ASSERT_TRUE(XoGContextFill(context));
        EXPECT_EQ(Pixel(5, 5), kBlack);
        EXPECT_EQ(Pixel(20, 20), rule == 0 ? kBlack : kClear) << "rule " << rule;
    }
}

TEST_F(Fills, AntialiasingFollowsTheState) {
    XoGContextAddRectangle(context, 10.5f, 10, 10, 10);
    ASSERT_TRUE(XoGContextFill(context));
    EXPECT_TRUE(Alpha(10, 15) == 0 || Alpha(10, 15) == 255) << "no partial coverage without antialiasing";
    Make(64, 64);
    XoGContextSetShouldAntialias(context, true);
    XoGContextAddRectangle(context, 10.5f, 10, 10, 10);
    ASSERT_TRUE(XoGContextFill(context));
    EXPECT_NEAR(double(Alpha(10, 15)), 128, 2);
}

TEST_F(Fills, StippledFillsAndStrokesKeepEveryOtherPixel) {
    XoGContextSetFillStyle(context, 1);
    FillRect(10, 20, 8, 8);
    for (uint32_t y = 20; y < 28; ++y)
        for (uint32_t x = 10; x < 18; ++x)
            ASSERT_EQ(Pixel(x, y), ((x - 10) + (y - 20)) % 2 == 1 ? kBlack : kClear) << x << "," << y;
    XoGContextSetStrokeRGBA(context, 0, 0, 0, 1);
    XoGContextSetStrokeWidth(context, 2);
    XoGContextSetStrokeStyle(context, 1);
    XoGContextAddLine(context, 30, 41, 50, 41);
    ASSERT_TRUE(XoGContextStroke(context));
    int on = 0;
    for (uint32_t x = 30; x < 50; ++x)
        on += Pixel(x, 40) == kBlack;
    EXPECT_EQ(on, 10) << "half of the stroke's pixels";
    EXPECT_TRUE(XoGContextIsValid(context));
}

using Strokes = DrawingTest;

TEST_F(Strokes, JoinsCapsAndTheMiterLimit) {
    // A right angle at (30, 10), 8 wide: a miter fills the outer corner, a bevel cuts it.
    struct Case {
        uint32_t join;
        float limit;
        bool corner;
    } cases[] = {{2, 10, true}, {0, 10, false}, {1, 10, false}, {2, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.join);
        Make(64, 64);
        XoGContextSetStrokeRGBA(context, 0, 0, 0, 1);
        XoGContextSetStrokeWidth(context, 8);
        XoGContextSetStrokeJoinStyle(context, c.join);
        XoGContextSetStrokeMiterLimit(context, c.limit);
        XoGContextMoveTo(context, 10, 10);
        XoGContextLineTo(context, 30, 10);
        XoGContextLineTo(context, 30, 40);
        ASSERT_TRUE(XoGContextStroke(context));
        EXPECT_EQ(Pixel(33, 7) == kBlack, c.corner);
        EXPECT_EQ(Pixel(28, 10), kBlack);
    }
    // Butt caps end at the end point; square caps go half the width beyond it.
    for (uint32_t cap : {0u, 1u, 2u}) {
        Make(64, 64);
        XoGContextSetStrokeRGBA(context, 0, 0, 0, 1);
        XoGContextSetStrokeWidth(context, 8);
        XoGContextSetStrokeCapStyle(context, cap);
        XoGContextAddLine(context, 10, 20, 40, 20);
        ASSERT_TRUE(XoGContextStroke(context));
        EXPECT_EQ(Pixel(43, 16) == kBlack, cap == 2) << cap;
        EXPECT_EQ(Pixel(41, 20) == kBlack, cap != 0) << cap;
    }
}

TEST_F(Strokes, HairlinesAreOneDevicePixelUnderAnyScale) {
    XoGContextSetStrokeRGBA(context, 0, 0, 0, 1);
    XoGContextScaleCTM(context, 10, 10);
    XoGContextAddLine(context, 0, 2.05f, 6, 2.05f);
    ASSERT_TRUE(XoGContextStroke(context));
    int dark = 0;
    for (uint32_t y = 0; y < 64; ++y)
        dark += Alpha(30, y) != 0;
    EXPECT_EQ(dark, 1);
    // With a width, the same line is ten pixels wide.
    XoGContextSetStrokeWidth(context, 1);
    XoGContextAddLine(context, 0, 4.5f, 6, 4.5f);
    ASSERT_TRUE(XoGContextStroke(context));
    dark = 0;
    for (uint32_t y = 35; y < 64; ++y)
        dark += Alpha(30, y) != 0;
    EXPECT_EQ(dark, 10);
}

TEST_F(Strokes, AnOddDashListRepeatsTwiceOver) {
    // Antialiased, with pixel-aligned dash ends: every pixel is covered wholly or not at all.
    XoGContextSetShouldAntialias(context, true);
    XoGContextSetStrokeRGBA(context, 0, 0, 0, 1);
    XoGContextSetStrokeWidth(context, 1);
    const float lengths[3] = {5, 2, 1};
    XoGContextSetStrokeDashes(context, 0, lengths, 3);
    XoGContextAddLine(context, 0, 2.5f, 64, 2.5f);
    ASSERT_TRUE(XoGContextStroke(context));
    // On 5, off 2, on 1, off 5, on 2, off 1: a period of 16.
    const char* expected = "#####..#.....##.#####..#.....##.";
    std::string row;
    for (uint32_t x = 0; x < 32; ++x)
        row += Alpha(x, 2) != 0 ? '#' : '.';
    EXPECT_EQ(row, expected);
}

TEST_F(Strokes, OnePixelDashGapsStayWithoutAntialiasing) {
    // Every join and cap, a one-pixel gap between dashes whose ends lie on pixel centres.
    struct Case {
        uint32_t cap, join;
        float on, off;
        const char* expected;
    } cases[] = {
        {0, 0, 3, 1, "###.###.###.###."}, {0, 1, 3, 1, "###.###.###.###."}, {0, 2, 3, 1, "###.###.###.###."},
        {1, 1, 2, 2, "###.###.###.###."}, {1, 0, 2, 2, "###.###.###.###."}, {0, 1, 1, 1, "#.#.#.#.#.#.#.#."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cap) + " " + std::to_string(c.join) + " " + std::to_string(c.on));
        Make(64, 8);
        XoGContextSetShouldAntialias(context, false);
        XoGContextSetStrokeRGBA(context, 0, 0, 0, 1);
        XoGContextSetStrokeWidth(context, 1);
        XoGContextSetStrokeCapStyle(context, c.cap);
        XoGContextSetStrokeJoinStyle(context, c.join);
        const float lengths[2] = {c.on, c.off};
        XoGContextSetStrokeDashes(context, 0, lengths, 2);
        XoGContextAddLine(context, 0.5f, 3.5f, 60.5f, 3.5f);
        ASSERT_TRUE(XoGContextStroke(context));
        std::string row;
        for (uint32_t x = 0; x < 16; ++x)
            row += Alpha(x, 3) != 0 ? '#' : '.';
        EXPECT_EQ(row, c.expected);
    }
}

TEST_F(Strokes, DashesOfAClosedPathMeetAtItsStart) {
    // A square of 120 from its top-left corner in dashes of 5 and 2: the last dash runs into the
    // first there and they meet with a miter join, so the corner pixel is covered, as at the
    // bottom-right corner, which lies within a dash.
    XoGContextSetShouldAntialias(context, false);
    XoGContextSetStrokeRGBA(context, 0, 0, 0, 1);
    XoGContextSetStrokeWidth(context, 3);
    XoGContextSetStrokeJoinStyle(context, 2);
    XoGContextSetStrokeMiterLimit(context, 10);
    const float lengths[2] = {5, 2};
    XoGContextSetStrokeDashes(context, 0, lengths, 2);
    XoGContextAddRectangle(context, 10, 10, 30, 30);
    ASSERT_TRUE(XoGContextStroke(context));
    EXPECT_EQ(Alpha(9, 9), 255u);
    EXPECT_EQ(Alpha(40, 40), 255u);
    EXPECT_EQ(Alpha(25, 25), 0u);
}

TEST_F(Strokes, AWideDashedStrokeFarBeyondTheClipDrawsWhatReachesIt) {
    // Strokes thousands of pixels wide along shapes tens of thousands long: only dashes that can
    // reach the 64 x 64 pixels are cut. A circle whose stroke covers them draws; one whose
    // stroke stays away draws nothing.
    XoGContextSetShouldAntialias(context, true);
    XoGContextSetStrokeRGBA(context, 0, 0, 0, 1);
    XoGContextSetStrokeWidth(context, 30000);
    const float lengths[2] = {1, 1};
    XoGContextSetStrokeDashes(context, 0, lengths, 2);
    struct Case {
        float radius;
        bool drawn;
    } cases[] = {{15000, true}, {40000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        std::memset(XoGContextGetPixels(context), 0, size_t(XoGContextGetStride(context)) * 64);
        XoGContextAddEllipse(context, 0, 0, c.radius, c.radius, 0);
        ASSERT_TRUE(XoGContextStroke(context));
        uint64_t coverage = 0;
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                coverage += Alpha(x, y);
        if (c.drawn) {
            EXPECT_GT(coverage, 64u * 64 * 255 / 4);
        } else {
            EXPECT_EQ(coverage, 0u);
        }
    }
}

using Guards = DrawingTest;

TEST_F(Guards, SingularAndNonFiniteMatricesDrawNothingAndKeepTheContext) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const XoGAffineTransform refused[] = {{0, 0, 0, 0, 0, 0},
                                          {1, 2, 2, 4, 0, 0},
                                          {nan, 0, 0, 1, 0, 0},
                                          {1, 0, 0, 1, std::numeric_limits<float>::infinity(), 0}};
    for (const XoGAffineTransform& t : refused) {
        Make(32, 32);
        XoGContextSave(context);
        XoGContextConcatCTM(context, t);
        FillRect(0, 0, 32, 32);
        EXPECT_EQ(Pixel(16, 16), kClear);
        XoGRectangle bounds = XoGContextGetClipBounds(context);
        EXPECT_EQ(bounds.width, 0);
        EXPECT_EQ(XoGContextGetDeviceClipBounds(context).width, 0u);
        // A clip under the singular matrix is empty and stays so in its level.
        XoGContextClipToRect(context, 0, 0, 32, 32);
        XoGContextSetCTM(context, XoGAffineTransformMakeIdentity());
        FillRect(0, 0, 32, 32);
        EXPECT_EQ(Pixel(16, 16), kClear);
        XoGContextRestore(context);
        EXPECT_TRUE(XoGContextIsValid(context));
        FillRect(0, 0, 32, 32);
        EXPECT_EQ(Pixel(16, 16), kBlack) << "drawing comes back after the restore";
    }
}

TEST_F(Guards, HugeAndNonFiniteCoordinates) {
    // A rectangle far beyond the back end's fixed point covers the canvas instead of wrapping.
    FillRect(-1e9f, -1e9f, 2e9f, 2e9f);
    EXPECT_EQ(Pixel(0, 0), kBlack);
    EXPECT_EQ(Pixel(63, 63), kBlack);
    Make(64, 64);
    XoGContextMoveTo(context, 0, 0);
    XoGContextLineTo(context, 3e38f, 10);
    XoGContextLineTo(context, 10, 3e38f);
    ASSERT_TRUE(XoGContextFill(context));
    EXPECT_EQ(Pixel(60, 1), kBlack);
    // A path with a not-a-number point draws nothing; the context stays valid.
    Make(64, 64);
    XoGContextAddRectangle(context, 0, 0, std::numeric_limits<float>::quiet_NaN(), 10);
    EXPECT_TRUE(XoGContextFill(context));
    EXPECT_EQ(Pixel(1, 1), kClear);
    XoGContextSetStrokeRGBA(context, 0, 0, 0, 1);
    XoGContextSetStrokeWidth(context, std::numeric_limits<float>::infinity());
    XoGContextAddLine(context, 0, 5, 60, 5);
    EXPECT_TRUE(XoGContextStroke(context));
    EXPECT_EQ(Pixel(10, 5), kClear);
    EXPECT_TRUE(XoGContextIsValid(context));
    XoGContextSetStrokeWidth(context, 2);
    XoGContextAddLine(context, 0, 5, 60, 5);
    EXPECT_TRUE(XoGContextStroke(context));
    EXPECT_EQ(Pixel(10, 5), kBlack);
}

using Clips = DrawingTest;

TEST_F(Clips, RectanglesPathsReplaceAndBounds) {
    XoGContextSave(context);
    XoGContextClipToRect(context, 10, 10, 20, 20);
    XoGIntegerRectangle device = XoGContextGetDeviceClipBounds(context);
    EXPECT_EQ(device.x, 10);
    EXPECT_EQ(device.width, 20u);
    XoGContextScaleCTM(context, 2, 2);
    XoGRectangle user = XoGContextGetClipBounds(context);
    EXPECT_EQ(user.x, 5);
    EXPECT_EQ(user.width, 10);
    XoGContextSetClipToRect(context, 0, 0, 4, 4);
    EXPECT_EQ(XoGContextGetDeviceClipBounds(context).width, 8u) << "replaced, not narrowed";
    XoGContextRestore(context);
    EXPECT_EQ(XoGContextGetDeviceClipBounds(context).width, 64u);

    // A path clip: a triangle, with the current path's fill rule.
    XoGContextMoveTo(context, 0, 0);
    XoGContextLineTo(context, 64, 0);
    XoGContextLineTo(context, 0, 64);
    XoGContextClipToCurrentPath(context);
    FillRect(0, 0, 64, 64);
    EXPECT_EQ(Pixel(5, 5), kBlack);
    EXPECT_EQ(Pixel(60, 60), kClear);
    // Device rectangles.
    Make(64, 64);
    const XoGIntegerEdgeRectangle rects[2] = {{0, 0, 8, 8}, {40, 40, 48, 48}};
    XoGContextClipToDeviceRectangles(context, rects, 2, false);
    FillRect(0, 0, 64, 64);
    EXPECT_EQ(Pixel(4, 4), kBlack);
    EXPECT_EQ(Pixel(44, 44), kBlack);
    EXPECT_EQ(Pixel(20, 20), kClear);
}

TEST(ContextCreation, OverCallerPixelsAndRasters) {
    // Caller pixels are drawn into directly.
    std::vector<uint32_t> pixels(8 * 4, 0);
    XoGContext* context = nullptr;
    ASSERT_TRUE(XoGContextCreateWithPixels(8, 4, 32, pixels.data(), true, context));
    XoGContextAddRectangle(context, 0, 0, 2, 2);
    ASSERT_TRUE(XoGContextFill(context));
    EXPECT_EQ(pixels[9], 0xFF000000u);
    EXPECT_EQ(XoGContextGetPixels(context), pixels.data());
    XoGContextRelease(context);
    // A premultiplied raster is borrowed; an unpremultiplied one is drawn into a copy.
    ASSERT_TRUE(
        XoGContextCreateWithRaster({kXoGRasterFormatPremultiplied, 8, 4, 32, pixels.data()}, context));
    EXPECT_EQ(XoGContextGetPixels(context), pixels.data());
    XoGContextRelease(context);
    ASSERT_TRUE(
        XoGContextCreateWithRaster({kXoGRasterFormatUnpremultiplied, 8, 4, 32, pixels.data()}, context));
    XoGContextAddRectangle(context, 4, 0, 2, 2);
    ASSERT_TRUE(XoGContextFill(context));
    EXPECT_NE(XoGContextGetPixels(context), pixels.data());
    EXPECT_EQ(pixels[4], 0u) << "the caller's pixels are not drawn into";
    XoGContextRelease(context);
    // Pixels the context cannot draw into are refused: alpha-only, misaligned, too large.
    EXPECT_FALSE(XoGContextCreateWithRaster({kXoGRasterFormatAlpha, 8, 4, 8, pixels.data()}, context));
    EXPECT_FALSE(XoGContextCreateWithPixels(8, 4, 30, pixels.data(), true, context));
    EXPECT_FALSE(XoGContextCreate(40000, 1, true, context));
    // Retain and release pair up.
    ASSERT_TRUE(XoGContextCreate(2, 2, true, context));
    EXPECT_EQ(XoGContextRetain(context), context);
    XoGContextRelease(context);
    EXPECT_TRUE(XoGContextIsValid(context));
    XoGContextRelease(context);
    EXPECT_FALSE(XoGContextIsValid(nullptr));
}

TEST_F(Clips, Regions) {
    XoGRegionRef region = nullptr;
    ASSERT_TRUE(XoGRegionCreate(region));
    ASSERT_TRUE(XoGRegionSetRect(region, {0, 0, 4, 4}));
    ASSERT_TRUE(XoGRegionAddRect(region, {20, 20, 4, 4}));
    // In user space, under a scale: the region is mapped to the device.
    XoGContextSave(context);
    XoGContextScaleCTM(context, 2, 2);
    XoGContextClipToRegion(context, region);
    FillRect(0, 0, 64, 64);
    XoGContextRestore(context);
    EXPECT_EQ(Pixel(7, 7), kBlack);
    EXPECT_EQ(Pixel(8, 8), kClear);
    EXPECT_EQ(Pixel(47, 47), kBlack);
    // In device pixels, narrowing and then replacing; a null region does nothing.
    Make(64, 64);
    XoGContextClipToRect(context, 0, 0, 2, 2);
    XoGContextSetClipToDeviceRegion(context, region);
    XoGContextClipToDeviceRegion(context, nullptr);
    FillRect(0, 0, 64, 64);
    EXPECT_EQ(Pixel(3, 3), kBlack) << "replaced, not narrowed";
    EXPECT_EQ(Pixel(22, 22), kBlack);
    EXPECT_EQ(Pixel(10, 10), kClear);
    Make(64, 64);
    XoGContextClipToDeviceRegion(context, region);
    XoGContextClipToRect(context, 0, 0, 2, 2);
    FillRect(0, 0, 64, 64);
    EXPECT_EQ(Pixel(3, 3), kClear);
    EXPECT_EQ(Pixel(1, 1), kBlack);
    XoGRegionDestroy(region);
}

} // namespace

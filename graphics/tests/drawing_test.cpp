// What the context draws: gradients with unsorted and out-of-range stops, every blend code over
// a coverage edge, image draws with a strict source rectangle and nine-slice, transparency
// layers with their clip replay and composite rules, layer effects, and composite scenes
// compared with golden PNGs.
#include "graphics/tests/context_test_support.h"

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

using Gradients = DrawingTest;

// Channels of a premultiplied pixel.
uint32_t RedOf(uint32_t p) {
    return (p >> 16) & 0xFF;
}
uint32_t BlueOf(uint32_t p) {
    return p & 0xFF;
}

TEST_F(Gradients, LinearRadialConicalAndSweep) {
    const uint32_t colours[2] = {kRed, kBlue};
    const float offsets[2] = {0, 1};
    XoGGradientStops* stops = nullptr;
    ASSERT_TRUE(XoGGradientStopsCreate(offsets, colours, 2, stops));
    const XoGAffineTransform identity = XoGAffineTransformMakeIdentity();
    struct Case {
        const char* name;
        XoGPaint* paint;
        uint32_t x1, y1, near1; // a point near the first colour
        uint32_t x2, y2;        // a point near the last
    };
    std::vector<Case> cases(4);
    ASSERT_TRUE(XoGPaintCreateWithLinearGradient(0, 0, 64, 0, stops, kXoGGradientTileClamp, identity,
                                                 cases[0].paint));
    cases[0] = {"linear", cases[0].paint, 1, 30, 0, 62, 30};
    ASSERT_TRUE(
        XoGPaintCreateWithRadialGradient(32, 32, 30, stops, kXoGGradientTileClamp, identity, cases[1].paint));
    cases[1] = {"radial", cases[1].paint, 32, 32, 0, 62, 32};
    ASSERT_TRUE(XoGPaintCreateWithConicalGradient(10, 32, 0, 40, 32, 30, stops, kXoGGradientTileClamp,
                                                  identity, cases[2].paint));
    cases[2] = {"conical", cases[2].paint, 10, 32, 0, 63, 63};
    ASSERT_TRUE(
        XoGPaintCreateWithSweepGradient(32, 32, stops, kXoGGradientTileClamp, identity, cases[3].paint));
    // Just below the +x axis the sweep starts; just above it, it ends.
    cases[3] = {"sweep", cases[3].paint, 60, 33, 0, 60, 30};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(64, 64);
        XoGContextSetFillPaint(context, c.paint);
        FillRect(0, 0, 64, 64);
        EXPECT_GT(RedOf(Pixel(c.x1, c.y1)), 200u);
        EXPECT_GT(BlueOf(Pixel(c.x2, c.y2)), 200u);
        XoGPaintRelease(c.paint);
    }
    stops->release();
}

TEST_F(Gradients, UnsortedAndOutOfRangeStopsFollowTheStopRules) {
    // Offsets 0.5, -1 (taken as 0.5: stops never go back), 2 (taken as 1): red up to the middle,
    // then green jumping to blue.
    const float offsets[3] = {0.5f, -1, 2};
    const uint32_t colours[3] = {kRed, kGreen, kBlue};
    XoGContextSetFillGradient(context, 0, offsets, colours, 3, false, false, 1,
                              XoGAffineTransformMakeScale(64, 1), 0);
    FillRect(0, 0, 64, 8);
    EXPECT_TRUE(Near(Pixel(10, 4), kRed, 4));
    EXPECT_GT((Pixel(40, 4) >> 8) & 0xFF, 100u) << "green after the middle";
    EXPECT_GT(BlueOf(Pixel(63, 4)), 200u);
    // Repeated and mirrored ramps: three copies, the middle one reversed.
    const float two[2] = {0, 1};
    const uint32_t ends[2] = {kRed, kBlue};
    Make(60, 8);
    XoGContextSetFillGradient(context, 0, two, ends, 2, true, false, 3, XoGAffineTransformMakeScale(60, 1),
                              0);
    FillRect(0, 0, 60, 8);
    EXPECT_GT(RedOf(Pixel(1, 4)), 200u);
    EXPECT_GT(BlueOf(Pixel(20, 4)), 200u);
    EXPECT_GT(RedOf(Pixel(39, 4)), 200u);
    EXPECT_GT(BlueOf(Pixel(59, 4)), 200u);
}

using Blending = DrawingTest;

TEST_F(Blending, EveryBlendCodeLeavesPixelsBeyondTheCoverageAlone) {
    // A half-transparent blue background, an antialiased red circle drawn with each code: outside
    // the circle nothing changes, whatever the code (cairo applies some operators beyond the shape;
    // the layer draws those through the coverage).
    for (uint32_t code = 0; code <= 40; ++code) {
        SCOPED_TRACE(code);
        Make(32, 32);
        XoGContextSetFillRGBA(context, 0, 0, 1, 0.5f);
        FillRect(0, 0, 32, 32);
        uint32_t background = Pixel(1, 1);
        XoGContextSetShouldAntialias(context, true);
        XoGContextSetBlendMode(context, code);
        XoGContextSetFillRGBA(context, 1, 0, 0, 0.75f);
        XoGContextAddEllipse(context, 16, 16, 8, 8, 0);
        ASSERT_TRUE(XoGContextFill(context));
        EXPECT_EQ(Pixel(1, 1), background);
        EXPECT_EQ(Pixel(30, 16), background);
        // Strokes too.
        XoGContextSetStrokeRGBA(context, 1, 0, 0, 1);
        XoGContextSetStrokeWidth(context, 2);
        XoGContextAddLine(context, 4, 28, 28, 28);
        ASSERT_TRUE(XoGContextStroke(context));
        EXPECT_EQ(Pixel(16, 31), background);
        EXPECT_EQ(Pixel(16, 24), background);
    }
    // "copy" and the codes from 28 up composite exactly like source over.
    std::vector<uint32_t> results;
    for (uint32_t code : {2u, 1u, 28u, 40u}) {
        Make(8, 8);
        XoGContextSetFillRGBA(context, 0, 0, 1, 0.5f);
        FillRect(0, 0, 8, 8);
        XoGContextSetBlendMode(context, code);
        XoGContextSetFillRGBA(context, 1, 0, 0, 0.5f);
        FillRect(0, 0, 8, 8);
        results.push_back(Pixel(4, 4));
    }
    EXPECT_EQ(results, std::vector<uint32_t>(4, results[0]));
    // Source in keeps the source where the destination was, and clears nothing outside.
    Make(16, 16);
    FillRect(0, 0, 8, 16);
    XoGContextSetBlendMode(context, kXoGBlendModeSourceIn);
    XoGContextSetFillRGBA(context, 1, 0, 0, 1);
    FillRect(4, 0, 12, 8);
    EXPECT_EQ(Pixel(5, 2), kRed);
    EXPECT_EQ(Pixel(12, 2), 0u);
    EXPECT_EQ(Pixel(2, 12), 0xFF000000u) << "outside the shape";
}

using ImageDraws = DrawingTest;

// A 4 × 2 image: the left half red, the right half blue.
XoGImage* HalfAndHalf() {
    static uint32_t pixels[8] = {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue};
    XoGImage* image = nullptr;
    EXPECT_TRUE(XoGImageCreateWithRaster({kXoGRasterFormatPremultiplied, 4, 2, 16, pixels}, image));
    return image;
}

TEST_F(ImageDraws, AStrictSourceRectangleNeverSamplesOutsideIt) {
    XoGImage* image = HalfAndHalf();
    // The red half, scaled up 16 times with filtering: not a trace of blue at its right edge.
    ASSERT_TRUE(XoGContextDrawRectOfImage(context, image, {0, 0, 2, 2}, {0, 0, 32, 32}, 2));
    EXPECT_EQ(Pixel(31, 16), kRed);
    EXPECT_EQ(Pixel(33, 16), 0u);
    // The whole image, filtered: blue blends in around the middle.
    Make(64, 64);
    ASSERT_TRUE(XoGContextDrawImage(context, image, {0, 0, 64, 32}, 2));
    uint32_t middle = Pixel(31, 8);
    EXPECT_TRUE(RedOf(middle) > 0 && BlueOf(middle) > 0);
    // Unscaled at a fractional offset: no filtering, whole pixels.
    Make(16, 8);
    ASSERT_TRUE(XoGContextDrawImage(context, image, {2.5f, 1, 4, 2}, 2));
    EXPECT_EQ(Pixel(3, 1), kRed);
    EXPECT_EQ(Pixel(5, 2), kBlue);
    XoGImageRelease(image);
}

TEST_F(ImageDraws, NineSliceKeepsTheCorners) {
    // 6 × 6: a 2-pixel red frame around a blue centre.
    std::vector<uint32_t> pixels(36, kRed);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            pixels[size_t(y * 6 + x)] = kBlue;
    XoGImage* image = nullptr;
    ASSERT_TRUE(XoGImageCreateWithRaster({kXoGRasterFormatPremultiplied, 6, 6, 24, pixels.data()}, image));
    ASSERT_TRUE(XoGContextDrawImageWithCenter(context, image, {2, 2, 2, 2}, {0, 0, 40, 20}, 0));
    EXPECT_EQ(Pixel(1, 1), kRed);
    EXPECT_EQ(Pixel(38, 18), kRed);
    EXPECT_EQ(Pixel(20, 1), kRed) << "the top edge stretches";
    EXPECT_EQ(Pixel(20, 10), kBlue) << "the centre stretches both ways";
    EXPECT_EQ(Pixel(2, 10), kBlue);
    EXPECT_EQ(Pixel(37, 10), kBlue);
    EXPECT_EQ(Pixel(41, 10), 0u);
    XoGImageRelease(image);
}

TEST_F(ImageDraws, AlphaOnlyImagesAreMasksOfTheFillPaint) {
    uint8_t alpha[4 * 2] = {255, 255, 0, 0, 128, 128, 0, 0};
    XoGContextSetFillRGBA(context, 1, 0, 0, 1);
    ASSERT_TRUE(XoGContextDrawPixels(context, {kXoGRasterFormatAlpha, 2, 2, 4, alpha}, {0, 0, 2, 2}, 0));
    EXPECT_EQ(Pixel(0, 0), kRed);
    EXPECT_TRUE(Near(Pixel(0, 1), 0x80800000));
    XoGContextClearFillPaint(context);
    EXPECT_TRUE(XoGContextDrawPixels(context, {kXoGRasterFormatAlpha, 2, 2, 4, alpha}, {10, 10, 2, 2}, 0));
    EXPECT_EQ(Pixel(10, 10), 0u) << "no fill paint: nothing drawn, no failure";
    EXPECT_TRUE(XoGContextIsValid(context));
    // A snapshot shares the layer's pixels.
    XoGImage* snapshot = nullptr;
    ASSERT_TRUE(XoGContextCopyImage(context, snapshot));
    uint32_t pixel = 0;
    ASSERT_TRUE(XoGImageGetPixel(snapshot, 0, 0, pixel));
    EXPECT_EQ(pixel, kRed);
    XoGImageRelease(snapshot);
}

using Layers = DrawingTest;

TEST_F(Layers, BeginsWithoutNeedMakeNoLayer) {
    XoGContextBegin(context, false);
    XoGContextSetOpacity(context, 0.5f);
    FillRect(0, 0, 8, 8);
    XoGContextEnd(context);
    EXPECT_TRUE(XoGContextIsValid(context));
    EXPECT_EQ(Alpha(2, 2), 255u) << "no layer: the opacity is the state's, which fills ignore";
    // An empty clip makes no layer even when forced, and the end is absorbed.
    XoGContextSave(context);
    XoGContextClipToRect(context, 0, 0, 0, 0);
    XoGContextBegin(context, true);
    XoGContextEnd(context);
    XoGContextRestore(context);
    EXPECT_TRUE(XoGContextIsValid(context));
}

TEST_F(Layers, TheOpacityAtTheBeginRulesTheComposite) {
    // Forced begin, then opacity 0.5 inside: composited at full opacity.
    XoGContextBegin(context, true);
    XoGContextSetOpacity(context, 0.5f);
    FillRect(0, 0, 8, 8);
    XoGContextEnd(context);
    EXPECT_EQ(Alpha(2, 2), 255u);
    // Opacity 0.5, then the begin: composited at alpha 127.
    Make(64, 64);
    XoGContextSetOpacity(context, 0.5f);
    XoGContextBegin(context, false);
    FillRect(0, 0, 8, 8);
    XoGContextEnd(context);
    EXPECT_EQ(Alpha(2, 2), 127u);
}

TEST_F(Layers, ClipsReplayAndTransformsCarryIntoTheLayer) {
    XoGContextClipToRect(context, 40, 30, 20, 20);
    XoGContextTranslateCTM(context, 3, 2);
    XoGContextSetOpacity(context, 0.5f);
    XoGContextBegin(context, false);
    // A restore right after the begin pops nothing.
    XoGContextRestore(context);
    EXPECT_TRUE(XoGContextIsValid(context));
    XoGContextTranslateCTM(context, 1, 1);
    FillRect(40, 30, 4, 4);
    FillRect(0, 0, 64, 64); // clipped to the replayed clip
    XoGContextEnd(context);
    XoGContextSetOpacity(context, 1);
    EXPECT_EQ(Alpha(45, 34), 127u);
    EXPECT_EQ(Alpha(20, 20), 0u) << "outside the clip";
    // The same translation outside a layer draws at the same place.
    Make(64, 64);
    XoGContextTranslateCTM(context, 4, 3);
    FillRect(40, 30, 4, 4);
    EXPECT_EQ(Alpha(44, 33), 255u);
    EXPECT_EQ(Alpha(43, 33), 0u);
}

TEST_F(Layers, AColourOverlayInTheShapeOfTheContent) {
    XoGLayerEffects effects;
    effects.hasColourOverlay = 1;
    effects.colourOverlayColour = 0xFF00FF00;
    effects.colourOverlayBlendMode = kXoGBlendModeSourceOver;
    effects.effectOnly = 1;
    XoGContextBeginWithEffects(context, {0, 0, 32, 32}, effects);
    FillRect(4, 4, 8, 8);
    XoGContextEnd(context);
    EXPECT_EQ(Pixel(6, 6), kGreen) << "the overlay, not the content";
    EXPECT_EQ(Pixel(20, 20), 0u);
    EXPECT_TRUE(XoGContextIsValid(context));
}

// A layer with one effect around a black 16 × 16 square at (24, 24).
void SquareWithEffects(XoGContext* context, const XoGLayerEffects& effects) {
    XoGContextBeginWithEffects(context, {0, 0, 64, 64}, effects);
    XoGContextAddRectangle(context, 24, 24, 16, 16);
    XoGContextFill(context);
    XoGContextEnd(context);
}

TEST_F(Layers, DropShadowsAndTheirKnockout) {
    XoGLayerEffects effects;
    effects.hasDropShadow = 1;
    effects.dropShadow = {0xFFFF0000, kXoGBlendModeSourceOver, 2, 0, 20, 0, 0};
    SquareWithEffects(context, effects);
    EXPECT_EQ(Pixel(30, 30), 0xFF000000u) << "the content over its shadow";
    EXPECT_GT(RedOf(Pixel(50, 32)), 200u) << "the shadow, moved 20 to the right";
    EXPECT_EQ(Alpha(10, 32), 0u);
    uint32_t plain = Pixel(50, 32);
    // A knockout that does not overlap the shape draws like no knockout.
    Make(64, 64);
    effects.dropShadow.knockout = 1;
    SquareWithEffects(context, effects);
    EXPECT_EQ(Pixel(50, 32), plain);
    // Overlapping, the knockout removes the shadow where the content covers it.
    Make(64, 64);
    effects.dropShadow.offsetX = 4;
    effects.effectOnly = 1;
    SquareWithEffects(context, effects);
    EXPECT_EQ(Alpha(30, 32), 0u) << "knocked out under the content";
    EXPECT_GT(RedOf(Pixel(42, 32)), 100u) << "beyond the content's edge";
}

TEST_F(Layers, GlowsRunFromTheEdgesOrTheCentre) {
    XoGLayerEffects effects;
    effects.hasOuterGlow = 1;
    effects.outerGlow = {0xFF0000FF, kXoGBlendModeSourceOver, 4, 0.5f, 0};
    SquareWithEffects(context, effects);
    EXPECT_GT(BlueOf(Pixel(22, 32)), 50u) << "just outside the edge";
    EXPECT_EQ(Alpha(10, 32), 0u) << "far outside";
    // Inverted inner glow: strongest along the outline, nothing in the middle.
    Make(64, 64);
    effects = XoGLayerEffects();
    effects.hasInnerGlow = 1;
    effects.innerGlow = {0xFF00FF00, kXoGBlendModeSourceOver, 3, 0, 1};
    SquareWithEffects(context, effects);
    uint32_t edge = (Pixel(24, 32) >> 8) & 0xFF, middle = (Pixel(32, 32) >> 8) & 0xFF;
    EXPECT_GT(edge, middle);
    // From the centre of a shape much smaller than the blur it is faint.
    Make(64, 64);
    effects.innerGlow = {0xFF00FF00, kXoGBlendModeSourceOver, 30, 0, 0};
    SquareWithEffects(context, effects);
    EXPECT_LT((Pixel(32, 32) >> 8) & 0xFF, 100u);
}

using Scenes = DrawingTest;

TEST_F(Scenes, ShapesStrokesAndGradients) {
    Make(160, 120);
    XoGContextSetShouldAntialias(context, true);
    XoGContextSetFillRGBA(context, 0.95f, 0.95f, 0.9f, 1);
    FillRect(0, 0, 160, 120);
    const float offsets[3] = {0, 0.5f, 1};
    const uint32_t colours[3] = {0xFFE04020, 0xFFF0C040, 0xFF2060C0};
    XoGContextSetFillGradient(context, 0, offsets, colours, 3, false, false, 1, {140, 0, 0, 1, 10, 0}, 0);
    XoGContextAddRoundedRectangle(context, 10, 10, 140, 40, 10, 10);
    ASSERT_TRUE(XoGContextFill(context));
    XoGContextSetStrokeRGBA(context, 0.1f, 0.1f, 0.3f, 1);
    XoGContextSetStrokeWidth(context, 3);
    XoGContextSetStrokeJoinStyle(context, 1);
    XoGContextSetStrokeCapStyle(context, 1);
    XoGContextMoveTo(context, 15, 100);
    XoGContextQuadraticTo(context, 40, 55, 65, 100);
    XoGContextCubicTo(context, 80, 60, 100, 120, 120, 70);
    XoGContextArcTo(context, 15, 10, 30, false, true, 150, 100);
    ASSERT_TRUE(XoGContextStroke(context));
    XoGContextSetFillRGBA(context, 0.2f, 0.7f, 0.3f, 0.6f);
    XoGContextAddEllipse(context, 110, 85, 30, 15, 25);
    ASSERT_TRUE(XoGContextFill(context));
    const float dashes[2] = {6, 3};
    XoGContextSetStrokeDashes(context, 0, dashes, 2);
    XoGContextSetStrokeWidth(context, 1);
    XoGContextAddSector(context, 40, 80, 20, 20, 0, -30, 200);
    ASSERT_TRUE(XoGContextStroke(context));
    ExpectGolden("shapes_strokes_gradients");
}

TEST_F(Scenes, LayersClipsAndImages) {
    Make(120, 90);
    XoGContextSetShouldAntialias(context, true);
    XoGImage* image = HalfAndHalf();
    XoGContextSetFillPattern(context, image, XoGAffineTransformMakeScale(4, 4), 0);
    FillRect(0, 0, 120, 90);
    XoGContextSave(context);
    XoGContextRotateCTM(context, 12);
    XoGContextClipToRect(context, 20, 5, 70, 50);
    XoGContextSetOpacity(context, 0.7f);
    XoGContextBegin(context, false);
    XoGContextSetFillRGBA(context, 1, 1, 1, 1);
    XoGContextAddEllipse(context, 55, 30, 40, 28, 0);
    ASSERT_TRUE(XoGContextFill(context));
    XoGContextSetBlendMode(context, kXoGBlendModeMultiply);
    XoGContextSetFillRGBA(context, 0.2f, 0.8f, 0.4f, 1);
    FillRect(30, 20, 50, 20);
    XoGContextEnd(context);
    XoGContextRestore(context);
    ASSERT_TRUE(XoGContextDrawImageWithCenter(context, image, {1, 0, 2, 2}, {70, 60, 45, 25}, 1));
    XoGImageRelease(image);
    ExpectGolden("layers_clips_images");
}

TEST_F(Scenes, LayerEffects) {
    Make(120, 80);
    XoGContextSetShouldAntialias(context, true);
    XoGContextSetFillRGBA(context, 1, 1, 1, 1);
    FillRect(0, 0, 120, 80);
    XoGLayerEffects effects;
    effects.hasDropShadow = 1;
    effects.dropShadow = {0xA0000000, kXoGBlendModeMultiply, 6, 0.1f, 5, 5, 0};
    effects.hasInnerGlow = 1;
    effects.innerGlow = {0xFFFFE080, kXoGBlendModeSourceOver, 6, 0, 1};
    effects.hasOuterGlow = 1;
    effects.outerGlow = {0x8040A0FF, kXoGBlendModeSourceOver, 8, 0.3f, 0};
    XoGContextBeginWithEffects(context, {0, 0, 120, 80}, effects);
    XoGContextSetFillRGBA(context, 0.8f, 0.2f, 0.3f, 1);
    XoGContextAddRoundedRectangle(context, 20, 15, 50, 40, 10, 10);
    ASSERT_TRUE(XoGContextFill(context));
    XoGContextEnd(context);
    effects = XoGLayerEffects();
    effects.hasInnerShadow = 1;
    effects.innerShadow = {0xC0000000, kXoGBlendModeSourceOver, 3, 0, 2, 2, 0};
    effects.hasColourOverlay = 1;
    effects.colourOverlayColour = 0x6000FF00;
    effects.colourOverlayBlendMode = kXoGBlendModeSourceOver;
    XoGContextBeginWithEffects(context, {0, 0, 120, 80}, effects);
    XoGContextSetFillRGBA(context, 0.2f, 0.3f, 0.8f, 1);
    XoGContextAddEllipse(context, 92, 40, 18, 25, 0);
    ASSERT_TRUE(XoGContextFill(context));
    XoGContextEnd(context);
    ExpectGolden("layer_effects");
}

} // namespace

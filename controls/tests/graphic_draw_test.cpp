// The graphic's drawing through a raster context over white pixels: each style at its
// rectangle with its exact interior and stroke colours, fill rules, dashes, gradients,
// transparency, arrows and markers, invisible graphics, the label, and a golden picture of every
// style.
#include "controls/graphic.h"
#include "foundation/values/memory.h"
#include "objects/tests/object_test_support.h"
#include "rendering/drawing_context.h"
#include "rendering/engine_fonts.h"
#include "rendering/tests/drawing_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// XoColor channels are 16 bits wide while raster pixels are 0xAARRGGBB with 8 bits each, so the
// full channel 0xFFFF in kRed is read back as the 0xFF in kRedPixel.
constexpr XoColor kRed = {0xFFFF, 0, 0};
constexpr XoColor kBlue = {0, 0, 0xFFFF};
constexpr XoColor kGreen = {0, 0xFFFF, 0};
constexpr uint32_t kWhitePixel = 0xFFFFFFFF;
constexpr uint32_t kRedPixel = 0xFFFF0000;
constexpr uint32_t kBluePixel = 0xFF0000FF;
constexpr uint32_t kGreenPixel = 0xFF00FF00;

// Gives each test a fresh white raster. Drawing goes straight into the vector that Pixel and
// ExpectGolden read, so results can be checked right after Draw with no step between.
class GraphicDrawTest : public ScriptErrorsFixture {
  protected:
    static constexpr uint32_t kWidth = 120, kHeight = 100;

    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        // The vector gets its full size before the context is made, because the context is given
        // its data pointer; a later reallocation would leave the context writing to freed memory.
        pixels.assign(size_t(kWidth) * kHeight, kWhitePixel);
        context = new XoRasterContext(kWidth, kHeight, kWidth * 4, pixels.data(), true);
        ASSERT_TRUE(context->isValid());
    }
    void TearDown() override {
        // The context goes first, while the pixels it points to still exist. If SetUp stopped
        // early the pointer is still null and the delete does nothing.
        delete context;
        ScriptErrorsFixture::TearDown();
    }

    // A graphic of the style at the rectangle, fore red and back blue.
    static void Prepare(XoGraphic& graphic, uint32_t style, XoRectangle rect) {
        graphic.setStyleValue(style);
        graphic.setRectAndGeometry(rect);
        // Index 0 is the colour the stroke is checked for and index 1 that of the fill, so a test
        // can tell the two apart by red and blue.
        graphic.setOwnColor(0, kRed, nullptr);
        graphic.setOwnColor(1, kBlue, nullptr);
    }

    // Makes a heap copy of the points for takePoints or takeMarkerPoints; the tests never free the
    // block themselves. A failed allocation is reported with EXPECT because gtest's ASSERT macros
    // need a function that returns void.
    static XoPoint* Points(std::vector<XoPoint> points) {
        void* block = nullptr;
        EXPECT_TRUE(XoMemoryAllocateCopy(points.data(), points.size() * sizeof(XoPoint), block));
        return static_cast<XoPoint*>(block);
    }

    // Passes the rectangle the graphic has at this moment, so tests that hand over points call
    // recomputeRect before drawing.
    void Draw(XoGraphic& graphic) { graphic.draw(context, graphic.getRect(), false, false); }

    // Rows follow each other without padding: (15, 20) is entry 20 * 120 + 15 = 2415. There is no
    // range check, so x must stay below 120 and y below 100.
    uint32_t Pixel(uint32_t x, uint32_t y) const { return pixels[size_t(y) * kWidth + x]; }

    // The pixels are opaque (drawn over white), so premultiplied and straight agree.
    void ExpectGolden(const std::string& name) {
        // The bitmap covers the whole raster, so the picture holds everything drawn since SetUp or
        // the last Clear, not just the latest graphic.
        XoImageBitmap bitmap = {kWidth, kHeight, kWidth * 4, pixels.data(), false, false};
        XoTestExpectGoldenBitmap(&bitmap, "graphic_" + name);
    }

    std::vector<uint32_t> pixels;
    XoRasterContext* context = nullptr;
};

TEST_F(GraphicDrawTest, AFilledRectangleHasItsStrokeOutsideItsFill) {
    XoGraphic graphic;
    Prepare(graphic, kXoGraphicStyleRectangle, {10, 10, 60, 40});
    // The rectangle covers x 10 to 69. A line of 4 takes columns 10 to 13 and the fill starts at
    // 14, which the checks at 13 and 14 pin down; 9 and 70 are the first columns outside.
    graphic.setLineSizeValue(4);
    graphic.setFlag(true, kXoGraphicFlagFilled);
    Draw(graphic);
    EXPECT_EQ(Pixel(40, 30), kBluePixel) << "interior";
    EXPECT_EQ(Pixel(11, 30), kRedPixel) << "the stroke lies inside the rectangle";
    EXPECT_EQ(Pixel(13, 30), kRedPixel);
    EXPECT_EQ(Pixel(14, 30), kBluePixel);
    EXPECT_EQ(Pixel(9, 30), kWhitePixel) << "nothing outside the rectangle";
    EXPECT_EQ(Pixel(70, 30), kWhitePixel);
    ExpectGolden("rectangle");
}

TEST_F(GraphicDrawTest, OvalsRoundRectsAndRegularPolygonsFillTheirShape) {
    // The four shapes stand in separate quarters of one raster, so a single golden picture can
    // show them all.
    XoGraphic oval;
    Prepare(oval, kXoGraphicStyleOval, {5, 5, 50, 40});
    oval.setFlag(true, kXoGraphicFlagFilled);
    oval.setLineSizeValue(2);
    Draw(oval);
    EXPECT_EQ(Pixel(30, 25), kBluePixel);
    EXPECT_EQ(Pixel(6, 6), kWhitePixel) << "the corner is outside the oval";
    XoGraphic round;
    Prepare(round, kXoGraphicStyleRoundRect, {60, 5, 50, 40});
    round.setRoundRadiusValue(12);
    round.setFlag(true, kXoGraphicFlagFilled);
    Draw(round);
    EXPECT_EQ(Pixel(85, 25), kBluePixel);
    EXPECT_EQ(Pixel(61, 6), kWhitePixel) << "the rounded corner";
    XoGraphic regular;
    Prepare(regular, kXoGraphicStyleRegular, {5, 50, 45, 45});
    regular.setPolySidesValue(6);
    regular.setFlag(true, kXoGraphicFlagFilled);
    Draw(regular);
    EXPECT_EQ(Pixel(27, 72), kBluePixel);
    XoGraphic arc;
    Prepare(arc, kXoGraphicStyleOval, {60, 50, 45, 45});
    // Only the angle is set, the start stays at its default. The centre is about (82, 72), so (92,
    // 62) lies up and to the right, inside the quarter, and (70, 85) down and to the left.
    arc.setArcAngleValue(90);
    arc.setFlag(true, kXoGraphicFlagFilled);
    Draw(arc);
    EXPECT_EQ(Pixel(92, 62), kBluePixel) << "the quarter from three to twelve o'clock";
    EXPECT_EQ(Pixel(70, 85), kWhitePixel) << "outside the quarter";
    ExpectGolden("shapes");
}

TEST_F(GraphicDrawTest, EvenOddLeavesHolesAndNoRuleFillsEachShape) {
    // The (-32768, -32768) entry separates two closed squares and counts as a point in the size
    // passed on. They span 10 to 50 and 30 to 70, so they overlap from 30 to 50, where (40, 40) is
    // sampled.
    std::vector<XoPoint> squares = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}, {-32768, -32768},
                                    {30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 30}};
    XoGraphic evenodd;
    Prepare(evenodd, kXoGraphicStylePolygon, {0, 0, 1, 1});
    evenodd.setLineSizeValue(0);
    evenodd.takePoints(Points(squares), uint32_t(squares.size()));
    // Replaces the one-pixel rectangle given to Prepare with the bounds of the points, which Draw
    // then passes on.
    evenodd.recomputeRect();
    evenodd.setFlag(true, kXoGraphicFlagFilled);
    evenodd.setFillRuleValue(kXoGraphicFillRuleEvenOdd);
    Draw(evenodd);
    EXPECT_EQ(Pixel(20, 20), kBluePixel);
    EXPECT_EQ(Pixel(40, 40), kWhitePixel) << "the overlap is a hole";
    EXPECT_EQ(Pixel(60, 60), kBluePixel);
    // Without a rule each square is filled on its own: the overlap too.
    evenodd.setFillRuleValue(kXoGraphicFillRuleNone);
    // The raster is not cleared between the two drawings, so a new fill colour shows that the
    // pixel comes from the second one.
    evenodd.setOwnColor(1, kGreen, nullptr);
    Draw(evenodd);
    EXPECT_EQ(Pixel(40, 40), kGreenPixel);
}

TEST_F(GraphicDrawTest, DashesGapsAndArrowsOnLines) {
    XoGraphic line;
    Prepare(line, kXoGraphicStyleLine, {0, 0, 1, 1});
    line.setLineSizeValue(2);
    line.setCapStyleValue(kXoGraphicCapButt);
    line.takePoints(Points({{10, 20}, {110, 20}}), 2);
    line.recomputeRect();
    // Ten on, ten off from x = 10: dashes cover 10 to 20 and 30 to 40 with a gap between, so 15,
    // 25 and 35 each fall in the middle of a piece.
    const uint8_t dashes[] = {10, 10};
    line.setDashesValue(dashes, 2);
    line.setFlag(true, kXoGraphicFlagDashes);
    Draw(line);
    EXPECT_EQ(Pixel(15, 20), kRedPixel) << "a dash";
    EXPECT_EQ(Pixel(25, 20), kWhitePixel) << "a gap";
    EXPECT_EQ(Pixel(35, 20), kRedPixel);

    XoGraphic arrow;
    Prepare(arrow, kXoGraphicStyleLine, {0, 0, 1, 1});
    arrow.setLineSizeValue(1);
    arrow.setArrowSizeValue(8);
    arrow.setFlag(true, kXoGraphicFlagEndArrow);
    arrow.takePoints(Points({{10, 60}, {80, 60}}), 2);
    // Called once line size, arrow settings and points are all in place, since the rectangle it
    // works out is the one Draw uses.
    arrow.recomputeRect();
    Draw(arrow);
    // The head reaches arrowSize + ((1 · 16) >> 3) + 2 = 12 pixels past the end point.
    EXPECT_EQ(Pixel(88, 60), kRedPixel);
    EXPECT_EQ(Pixel(76, 55), kRedPixel) << "inside the head's wings";
    EXPECT_EQ(Pixel(40, 55), kWhitePixel);
    ExpectGolden("lines");
}

TEST_F(GraphicDrawTest, GradientsReplaceTheFillColour) {
    XoGraphic graphic;
    Prepare(graphic, kXoGraphicStyleRectangle, {10, 10, 100, 40});
    graphic.setLineSizeValue(0);
    graphic.setFlag(true, kXoGraphicFlagFilled);
    XoGradient* gradient = XoGradientCreateDefault(graphic.getRect());
    // The axis runs the full width, 100 pixels. Pixel 12 has its centre 2.5 along, so it is about
    // 97% red, and pixel 60 is about half of each. Prepare's plain fill is blue, so red at the
    // left can only come from the gradient.
    gradient->from = {10, 30};
    gradient->to = {110, 30};
    gradient->ramp[0].colour = gradient->ramp[0].colour2 = 0xFFFF0000;
    gradient->ramp[1].colour = gradient->ramp[1].colour2 = 0xFF0000FF;
    graphic.setFillGradient(gradient);
    Draw(graphic);
    uint32_t left = Pixel(12, 30), right = Pixel(108, 30), middle = Pixel(60, 30);
    EXPECT_TRUE(XoTestPixelNear(left, 0xFFFA0005, 8)) << std::hex << left;
    EXPECT_TRUE(XoTestPixelNear(right, 0xFF0500FA, 8)) << std::hex << right;
    EXPECT_TRUE(XoTestPixelNear(middle, 0xFF800080, 8)) << std::hex << middle;
    ExpectGolden("gradient");
}

TEST_F(GraphicDrawTest, BlendLevelMixesWithWhatIsBelowAndInvisibleGraphicsDrawNothing) {
    XoGraphic graphic;
    Prepare(graphic, kXoGraphicStyleRectangle, {10, 10, 40, 40});
    graphic.setLineSizeValue(0);
    graphic.setFlag(true, kXoGraphicFlagFilled);
    graphic.setOwnColor(1, kRed, nullptr);
    XoExecContext exec;
    // Half of red over white leaves green and blue at about 255 / 2, hence 0x80, while alpha stays
    // 0xFF because the raster below is opaque.
    graphic.SetBlendLevel(exec, 50);
    Draw(graphic);
    EXPECT_TRUE(XoTestPixelNear(Pixel(30, 30), 0xFFFF8080, 2)) << std::hex << Pixel(30, 30);
    XoGraphic hidden;
    Prepare(hidden, kXoGraphicStyleRectangle, {60, 10, 40, 40});
    hidden.setFlag(true, kXoGraphicFlagFilled);
    hidden.setFlag(false, kXoObjectFlagVisible);
    Draw(hidden);
    EXPECT_EQ(Pixel(80, 30), kWhitePixel);
}

TEST_F(GraphicDrawTest, MarkersStandOnEveryVertex) {
    XoGraphic graphic;
    Prepare(graphic, kXoGraphicStylePolygon, {0, 0, 1, 1});
    graphic.setLineSizeValue(1);
    graphic.takePoints(Points({{20, 20}, {100, 20}, {60, 80}}), 3);
    // Marker points are offsets from a vertex: at (20, 20) this closed square spans 16 to 24 both
    // ways.
    graphic.takeMarkerPoints(Points({{-4, -4}, {4, -4}, {4, 4}, {-4, 4}, {-4, -4}}), 5);
    graphic.setFlag(true, kXoGraphicFlagMarkerDrawn | kXoGraphicFlagMarkerFilled);
    graphic.setOwnColor(2, kGreen, nullptr);
    graphic.setOwnColor(3, kBlue, nullptr);
    graphic.recomputeRect();
    Draw(graphic);
    // Sampled one pixel right of and below each vertex, inside the marker. The polygon itself is
    // not filled and its stroke is red, so blue here is the marker fill from colour index 3.
    for (XoPoint vertex : {XoPoint{20, 20}, XoPoint{100, 20}, XoPoint{60, 80}})
        EXPECT_EQ(Pixel(uint32_t(vertex.x + 1), uint32_t(vertex.y + 1)), kBluePixel) << vertex.x;
    // The marker points are relative again afterwards.
    EXPECT_EQ(graphic.getMarkerPoints()[0].x, -4);
    ExpectGolden("markers");
}

} // namespace

namespace {

// The painted pixels (not white) of the raster: their count and bounds.
struct Ink {
    uint32_t count = 0;
    // The bounds start inverted so that the first painted pixel sets all four. With a count of 0
    // they mean nothing, so check the count before using them.
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

// Labels in the object's font, found through the tests' own font configuration.
class GraphicLabelTest : public GraphicDrawTest {
  protected:
    static void SetUpTestSuite() {
        // Must be set before the fonts start, as fontconfig takes the path from the environment
        // when it loads its configuration; the final 1 overrides a value already there.
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        ASSERT_TRUE(XoFontsStartPlatform());
    }
    static void TearDownTestSuite() { XoFontFinalize(); }
    // Bounds are inclusive: a single painted pixel gives left equal to right.
    Ink Painted() const {
        Ink ink;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                if (Pixel(x, y) != kWhitePixel) {
                    ink.count++;
                    ink.left = std::min(ink.left, int32_t(x)), ink.right = std::max(ink.right, int32_t(x));
                    ink.top = std::min(ink.top, int32_t(y)), ink.bottom = std::max(ink.bottom, int32_t(y));
                }
        return ink;
    }
    // Assigning the same size keeps the vector's storage, so the context's pointer stays valid.
    void Clear() { pixels.assign(pixels.size(), kWhitePixel); }
};

TEST_F(GraphicLabelTest, TheLabelIsDrawnAboutTheCentreOnlyWithShowName) {
    XoGraphic graphic;
    Prepare(graphic, kXoGraphicStyleRectangle, {10, 10, 100, 60});
    // With no line and no fill the rectangle paints nothing, so every pixel counted in this test
    // is text.
    graphic.setLineSizeValue(0);
    graphic.setLabelValue(MakeNativeString("Label").get());
    Draw(graphic);
    EXPECT_EQ(Painted().count, 0u) << "no label without showName";
    graphic.setFlag(true, kXoGraphicFlagShowName);
    Draw(graphic);
    Ink centred = Painted();
    ASSERT_GT(centred.count, 20u);
    // In the fore colour, about the rectangle's centre within its margins (60, 40).
    EXPECT_NEAR((centred.left + centred.right) / 2.0, 60, 3);
    EXPECT_NEAR((centred.top + centred.bottom) / 2.0, 40, 4);

    // Left and right alignment move it to the margins.
    Clear();
    // The first drawing was centred without the test asking for it, so clearing this flag, with no
    // other alignment set, gives left alignment.
    graphic.setFlag(false, kXoGraphicFlagAlignCentre);
    Draw(graphic);
    Ink left = Painted();
    EXPECT_LT(left.left, centred.left);
    EXPECT_LE(left.left, 10 + 4 + 2 + 2);
    Clear();
    graphic.setFlag(true, kXoGraphicFlagAlignRight);
    Draw(graphic);
    Ink right = Painted();
    EXPECT_GT(right.right, centred.right);
    EXPECT_GE(right.right, 110 - 4 - 2 - 4);

    // Two lines stand one above the other about the centre.
    Clear();
    // Right is cleared before centre is set, so only one alignment flag is on at a time.
    graphic.setFlag(false, kXoGraphicFlagAlignRight);
    graphic.setFlag(true, kXoGraphicFlagAlignCentre);
    graphic.setLabelValue(MakeNativeString("One\nTwo").get());
    Draw(graphic);
    Ink two = Painted();
    EXPECT_GT(two.bottom - two.top, centred.bottom - centred.top + 6);
    EXPECT_NEAR((two.top + two.bottom) / 2.0, 40, 4);
    ExpectGolden("label");

    // Without a label the name shows; with neither nothing does.
    Clear();
    graphic.setLabelValue(kXoEmptyString);
    graphic.setNameFromCString("Named");
    Draw(graphic);
    EXPECT_GT(Painted().count, 20u);
    Clear();
    // showName is still on here, so the empty raster comes from having no text rather than from
    // the flag.
    graphic.setNameFromCString("");
    Draw(graphic);
    EXPECT_EQ(Painted().count, 0u);
}

} // namespace

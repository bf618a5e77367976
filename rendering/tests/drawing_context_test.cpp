// The raster drawing context: the pixels its shapes cover (insets, half-pixel offsets, arcs and
// rounded corners), inks, opacity, clips, dashes, gradients, patterns and images, and a golden
// picture of them together.
#include "rendering/drawing_context.h"
#include "rendering/tests/drawing_test_support.h"

#include "graphics/path.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Draws each shape into a small raster and reads single pixels back, so coverage is checked as
// exact colours. The fixture pairs a bitmap with an offscreen context that writes straight into
// the bitmap's memory, and Make replaces both whenever a case needs an empty picture with default
// settings. Tests of a device transform build their own graphics context instead and wrap it in a
// XoRasterContext, which goes out of scope before that context is released. The last shape test
// turns antialiasing on and compares a whole picture with a stored PNG.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
// Context colours have 16 bits a channel while pixels have 8, so 0xFFFF here and 0xFF in kRed are
// the same full intensity.
constexpr XoColor kRedColor = {0xFFFF, 0, 0};
constexpr XoColor kBlueColor = {0, 0, 0xFFFF};

// The fixture owns the bitmap and the context borrows its pixels, which fixes the order of
// teardown: context first, bitmap second.
class DrawingContextTest : public testing::Test {
  protected:
    void SetUp() override { Make(64, 64); }
    void TearDown() override {
        context.reset();
        XoImageBitmapDestroy(bitmap);
    }

    // An offscreen context over a new transparent bitmap, antialiasing off so that edges are exact.
    void Make(uint32_t width, uint32_t height) {
        // Tests call this again midway, so the old context has to go before the pixels it points
        // to. Line attributes are not set here; a test that needs them sets them again after each
        // Make.
        context.reset();
        XoImageBitmapDestroy(bitmap);
        // If the creation below fails, ASSERT_TRUE returns at once, and TearDown must not find a
        // pointer to the destroyed bitmap.
        bitmap = nullptr;
        ASSERT_TRUE(XoImageBitmapCreate(width, height, bitmap));
        // Unpainted pixels have to read as 0, which ExpectCovered and the single-pixel checks take
        // to mean "not drawn".
        XoImageBitmapClear(bitmap);
        context = std::make_unique<XoOffscreenContext>(width, height, bitmap->stride, bitmap->pixels, true);
        ASSERT_TRUE(context->isValid());
        context->setQuality(0);
        context->setInk(kXoInkSrcCopy);
        context->setOpacity(255);
        context->setForeground(kRedColor);
    }

    // Returns the stored 0xAARRGGBB value. Opaque and empty pixels are the same premultiplied or
    // straight, so most tests can compare without converting.
    uint32_t Pixel(uint32_t x, uint32_t y) const {
        return XoImageBitmapGetPixel(bitmap, int32_t(x), int32_t(y));
    }

    // The pixels of the rectangle that are (or are not) set, one expectation per mismatch.
    void ExpectCovered(const XoRectangle& rect, uint32_t colour) {
        // The scan takes in the whole bitmap, not just the rectangle, so paint that strays outside
        // fails too.
        for (int y = 0; y < int(bitmap->height); ++y)
            for (int x = 0; x < int(bitmap->width); ++x) {
                // The right and bottom edges are exclusive: {10, 12, 20, 8} means x 10 to 29 and y
                // 12 to 19. A rectangle of zero width or height therefore expects an entirely
                // clear bitmap.
                bool inside =
                    x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
                // ASSERT_EQ leaves the helper at the first wrong pixel, so a misplaced shape
                // reports one position instead of thousands.
                ASSERT_EQ(Pixel(x, y), inside ? colour : 0u) << "at " << x << "," << y;
            }
    }

    std::unique_ptr<XoOffscreenContext> context;
    XoImageBitmap* bitmap = nullptr;
};

// The inset is half the line width on each side. Width 6 moves {10, 12, 20, 8} in by 3 to {13, 15,
// 14, 2}; width 40 would need 20 a side, leaving -20 by -32, which has to draw nothing.
TEST_F(DrawingContextTest, FillsCoverExactlyTheRectangleOrItsInsetWhateverTheLineWidth) {
    struct Case {
        uint16_t width;
        bool inside;
        XoRectangle expected;
    } cases[] = {
        {4, false, {10, 12, 20, 8}}, // not inside: the rectangle itself
        {0, false, {10, 12, 20, 8}},
        {2, true, {11, 13, 18, 6}}, // inside: inset by half the width
        {6, true, {13, 15, 14, 2}},
        {40, true, {0, 0, 0, 0}}, // narrower than twice the inset: nothing, never negative
    };
    for (const Case& c : cases) {
        // ExpectCovered fails inside the helper, so the trace is what names the case.
        SCOPED_TRACE(testing::Message() << "width " << c.width << " inside " << c.inside);
        Make(64, 64);
        context->setLineAttributes(c.width, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
        context->fillRect({10, 12, 20, 8}, c.inside);
        ExpectCovered(c.expected, kRed);
    }
}

TEST_F(DrawingContextTest, StrokesOfWidthZeroRunThroughPixelCentresAndWideInsideStrokesKeepWithin) {
    // Width 0: the outline covers the rectangle's border pixels exactly.
    context->drawRect({10, 10, 8, 6}, false);
    // A rectangle 8 wide and 6 high from (10, 10) has its last border pixels at x = 17 and y = 15,
    // one less than origin plus size. Row 16 must stay clear.
    for (int x = 10; x < 18; ++x) {
        EXPECT_EQ(Pixel(x, 10), kRed) << x;
        EXPECT_EQ(Pixel(x, 15), kRed) << x;
        EXPECT_EQ(Pixel(x, 16), 0u) << x;
    }
    EXPECT_EQ(Pixel(9, 12), 0u);
    EXPECT_EQ(Pixel(17, 12), kRed);
    EXPECT_EQ(Pixel(12, 12), 0u);

    // Width 2 inside: a two-pixel ring within the rectangle.
    Make(64, 64);
    context->setLineAttributes(2, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
    // A right-angled mitre is about 1.41 times the line width, well under a limit of 4, so the
    // corners stay pointed and pixel (10, 10) is filled.
    context->setMiterLimit(4);
    // The centre line moves in by one pixel, to 11 and 19, so the stroke covers 10 to 12 on the
    // left and 18 to 20 on the right.
    context->drawRect({10, 10, 10, 10}, true);
    EXPECT_EQ(Pixel(10, 10), kRed); // a mitred corner
    EXPECT_EQ(Pixel(11, 15), kRed);
    EXPECT_EQ(Pixel(12, 15), 0u);
    EXPECT_EQ(Pixel(19, 19), kRed);
    EXPECT_EQ(Pixel(20, 19), 0u);
    EXPECT_EQ(Pixel(9, 15), 0u);

    // Width 2 not inside: centred on the edges, one pixel either side.
    Make(64, 64);
    context->setLineAttributes(2, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
    // The centre lines now lie on 10 and 20 themselves, so the stroke covers 9 to 11 and 19 to 21:
    // pixels 9, 10, 19 and 20.
    context->drawRect({10, 10, 10, 10}, false);
    EXPECT_EQ(Pixel(9, 15), kRed);
    EXPECT_EQ(Pixel(10, 15), kRed);
    EXPECT_EQ(Pixel(11, 15), 0u);
    EXPECT_EQ(Pixel(20, 15), kRed);
    EXPECT_EQ(Pixel(21, 15), 0u);
}

TEST_F(DrawingContextTest, LinesAndDotsCoverTheirPixels) {
    // From the centre of the first pixel to the centre of the last, butt-capped: the last pixel is
    // only half covered and stays clear.
    context->drawLine(5, 20, 15, 20);
    // Pixel 5 is half covered as well, but its centre at 5.5 is where the line starts and counts
    // as inside, while 15.5 is where it ends and counts as outside.
    for (int x = 5; x < 15; ++x)
        EXPECT_EQ(Pixel(x, 20), kRed) << x;
    EXPECT_EQ(Pixel(15, 20), 0u);
    EXPECT_EQ(Pixel(5, 19), 0u);
    EXPECT_EQ(Pixel(5, 21), 0u);

    XoPoint dot = {30, 31};
    // A single point has no segment to stroke, yet it must still mark one pixel.
    context->drawLines(&dot, 1, false);
    EXPECT_EQ(Pixel(30, 31), kRed);
    EXPECT_EQ(Pixel(31, 31), 0u);
    EXPECT_EQ(Pixel(30, 32), 0u);

    XoPoint corner[] = {{40, 40}, {50, 40}, {50, 50}};
    context->drawLines(corner, 3, false);
    EXPECT_EQ(Pixel(45, 40), kRed);
    EXPECT_EQ(Pixel(50, 45), kRed);
    EXPECT_EQ(Pixel(45, 45), 0u); // open: no closing edge
    Make(64, 64);
    // The closing edge runs from (50, 50) back to (40, 40) and so passes through (45, 45), the
    // pixel that the open line left clear.
    context->drawLines(corner, 3, true);
    EXPECT_EQ(Pixel(45, 45), kRed); // closed: the diagonal back to the start
}

// Several inks share one blend code, and 200 stands for a number without a mapping: it gets code
// 2, as source-over does.
TEST_F(DrawingContextTest, InksSelectTheirBlendCodesAndUnknownInksDrawSourceOver) {
    struct Case {
        uint8_t ink;
        uint32_t code;
    } cases[] = {{0, 0},  {3, 2},   {6, 10},  {16, 2},  {17, 2},  {26, 0}, {29, 2}, {30, 6},
                 {1, 29}, {28, 53}, {46, 21}, {47, 20}, {49, 23}, {50, 2}, {200, 2}};
    for (const Case& c : cases) {
        context->setInk(c.ink);
        // The context reports the ink it was given, not what it was mapped to, so 200 reads back
        // as 200.
        EXPECT_EQ(context->getInk(), c.ink);
        EXPECT_EQ(XoGContextGetBlendMode(context->getGContext()), c.code) << int(c.ink);
    }
}

// State lives in two layers. Ink and line attributes are fields of the drawing context and keep
// their latest values, while save and restore bring back the graphics context's blend code. After
// a restore the two can disagree until setInk is called again.
TEST_F(DrawingContextTest, TheContextsOwnSettingsOutliveRestore) {
    context->setInk(kXoInkSrcXor);
    context->setLineAttributes(3, kXoLineStyleDashed, kXoCapRound | 4 | 8, kXoJoinRound);
    context->save();
    context->setInk(kXoInkSrcCopy);
    context->setLineAttributes(1, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
    context->restore();
    EXPECT_EQ(context->getInk(), kXoInkSrcCopy);
    uint16_t width, style, cap, join;
    context->getLineAttributes(width, style, cap, join);
    EXPECT_EQ(width, 1);
    // This is the code of the exclusive-or ink set before save, although getInk has just reported
    // the copying ink.
    EXPECT_EQ(cap, kXoCapButt);
    // The graphics layer's blend code came back with its state.
    EXPECT_EQ(XoGContextGetBlendMode(context->getGContext()), 10u);

    context->setLineAttributes(3, kXoLineStyleDashed, kXoCapRound | 4 | 8, kXoJoinRound);
    context->getLineAttributes(width, style, cap, join);
    EXPECT_EQ(cap, kXoCapRound); // the bits of 4 and 8 are cleared
}

TEST_F(DrawingContextTest, DashesWaitForTheDashedStyleAndZeroLengthsStillDraw) {
    const uint8_t dashes[] = {2, 2};
    // setDashes by itself leaves a solid line unbroken; the pattern takes effect when
    // setLineAttributes selects the dashed style after it.
    context->setDashes(0, dashes, 2);
    context->setLineAttributes(1, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
    context->drawLine(0, 5, 20, 5);
    EXPECT_EQ(Pixel(2, 5), kRed); // solid: the dashes are not applied
    EXPECT_EQ(Pixel(3, 5), kRed);

    context->setLineAttributes(1, kXoLineStyleDashed, kXoCapButt, kXoJoinMiter);
    // The line starts at 0.5, so the first dash runs to 2.5 and the gap to 4.5. Pixel centres 0.5
    // and 1.5 are in the dash, 2.5 and 3.5 in the gap, and 4.5 begins the next dash.
    context->drawLine(0, 10, 20, 10);
    EXPECT_EQ(Pixel(0, 10), kRed);
    EXPECT_EQ(Pixel(1, 10), kRed);
    EXPECT_EQ(Pixel(2, 10), 0u);
    EXPECT_EQ(Pixel(3, 10), 0u);
    EXPECT_EQ(Pixel(4, 10), kRed);

    // A 0 length becomes a tiny dash rather than an invalid pattern: the line still draws.
    const uint8_t zero[] = {0, 3};
    context->setDashes(0, zero, 2);
    context->setLineAttributes(1, kXoLineStyleDashed, kXoCapSquare, kXoJoinMiter);
    context->drawLine(0, 20, 20, 20);
    EXPECT_TRUE(context->isValid());
    // The exact place of the tiny dashes is left open. Some of the 21 pixels must be set, which
    // shows that the line draws, but not all of them, which shows that the gaps survive.
    uint32_t set = 0;
    for (int x = 0; x <= 20; ++x)
        set += Pixel(x, 20) != 0;
    EXPECT_GT(set, 0u);
    EXPECT_LT(set, 21u);
}

TEST_F(DrawingContextTest, ArcsAndPiesFollowTheirAnglesAndCapTheSweep) {
    // A quarter pie from 0 degrees covers the top right quarter (angles run counter-clockwise).
    context->fillArc({0, 0, 40, 40}, 0, 90, false);
    // The four probes lie equally far from the centre (20, 20), about 14 pixels and well within
    // the radius of 20, so the angle alone decides which is filled.
    EXPECT_EQ(Pixel(30, 10), kRed);
    EXPECT_EQ(Pixel(10, 10), 0u);
    EXPECT_EQ(Pixel(30, 30), 0u);
    EXPECT_EQ(Pixel(10, 30), 0u);

    // 400 degrees is a full ellipse; a start of 450 is a start of 90.
    auto draw = [&](uint16_t start, uint16_t angle) {
        // Each call begins with an empty bitmap, so the returned pictures can be compared as
        // wholes.
        Make(48, 48);
        context->setLineAttributes(2, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
        context->drawArc({4, 4, 40, 30}, start, angle, false);
        // The pixels are copied because the next call destroys this bitmap. Reading 48 * 48 of
        // them in one run relies on rows without padding.
        return std::vector<uint32_t>(bitmap->pixels, bitmap->pixels + 48 * 48);
    };
    EXPECT_EQ(draw(0, 400), draw(0, 360));
    EXPECT_EQ(draw(450, 120), draw(90, 120));
    // Without this, the equalities above would also hold for code that ignored the start angle or
    // drew nothing.
    EXPECT_NE(draw(0, 120), draw(90, 120));
}

// Works on the path alone, so it needs no fixture bitmap.
TEST(DrawingContextShapes, ArcsAreCutAtRightAnglesAndOnlyTheFullSweepCloses) {
    // Each multiple of 90 degrees inside the sweep starts a new curve. From 80 over 45 the cut at
    // 90 gives 80-90 and 90-125, so two. From 10 over 360 the cuts at 90, 180, 270 and 360 give
    // five, one more than a full sweep from 0.
    struct Case {
        uint16_t start, angle;
        uint32_t cubics, closes;
    } cases[] = {{80, 45, 2, 0}, {0, 90, 1, 0}, {0, 360, 4, 1}, {10, 360, 5, 1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        XoGContext* context = nullptr;
        ASSERT_TRUE(XoGContextCreate(8, 8, true, context));
        // Starts an empty path, so that the counts below come from the arc alone.
        XoGContextBeginPath(context);
        XoContextBuildArc(context, 0, 0, 40, 40, c.start, c.angle);
        XoGPath* path = nullptr;
        ASSERT_TRUE(XoGContextCopyPath(context, path));
        struct Counts {
            uint32_t cubics = 0, closes = 0, moves = 0;
        } counts;
        XoGPathIterate(
            path,
            [](void* data, uint32_t command, const XoGPoint*, uint32_t) {
                // The callback captures nothing, so the counters arrive through the data pointer.
                // Each comparison adds 0 or 1, and returning true lets the walk go on.
                auto* n = static_cast<Counts*>(data);
                n->cubics += command == kXoGPathCommandCubicTo;
                n->closes += command == kXoGPathCommandClose;
                n->moves += command == kXoGPathCommandMoveTo;
                return true;
            },
            &counts);
        EXPECT_EQ(counts.cubics, c.cubics) << c.start << " " << c.angle;
        EXPECT_EQ(counts.closes, c.closes) << c.start << " " << c.angle;
        // The curves join into one subpath with a single move. A sweep of 0 adds nothing, not even
        // the move.
        EXPECT_EQ(counts.moves, c.cubics == 0 ? 0u : 1u);
        // The copied path is the test's own and is released separately from its context.
        XoGPathRelease(path);
        XoGContextRelease(context);
    }
}

TEST_F(DrawingContextTest, RoundRectanglesCutTheirCornersOnly) {
    context->fillRoundRect({10, 10, 40, 30}, 16, false);
    EXPECT_EQ(Pixel(10, 10), 0u);
    EXPECT_EQ(Pixel(49, 39), 0u);
    EXPECT_EQ(Pixel(30, 10), kRed);
    EXPECT_EQ(Pixel(10, 25), kRed);
    EXPECT_EQ(Pixel(49, 25), kRed);
    EXPECT_EQ(Pixel(30, 39), kRed);
    EXPECT_EQ(Pixel(50, 25), 0u);
    // This pixel shows that 16 is the corner's diameter. With a radius of 8 the corner's centre is
    // (18, 18), and (14.5, 14.5) lies about 4.9 away, inside. With a radius of 16 around (26, 26)
    // it would lie about 16.3 away, outside.
    EXPECT_EQ(Pixel(14, 14), kRed);
}

TEST_F(DrawingContextTest, ClipsIntersectOrReplaceAndSnapOutwardToPixels) {
    context->clipRect({10, 10, 20, 20});
    // The two clips overlap in x 20 to 30 and y 10 to 25, which gives {20, 10, 10, 15}.
    context->clipRect({20, 0, 30, 25});
    XoRectangle clip = context->getClip();
    EXPECT_EQ(clip.x, 20);
    EXPECT_EQ(clip.y, 10);
    EXPECT_EQ(clip.width, 10);
    EXPECT_EQ(clip.height, 15);
    // The fill asks for the whole bitmap, so the painted area is the clip itself.
    context->fillRect({0, 0, 64, 64}, false);
    ExpectCovered({20, 10, 10, 15}, kRed);

    // setClip replaces the clip, here beyond the intersected one.
    context->setClip({0, 0, 5, 5});
    context->fillRect({0, 0, 64, 64}, false);
    EXPECT_EQ(Pixel(4, 4), kRed);
    EXPECT_EQ(Pixel(5, 5), 0u);

    // Under a fractional transform the clip grows to whole device pixels.
    XoGContext* graphics = nullptr;
    ASSERT_TRUE(XoGContextCreate(32, 32, true, graphics));
    XoGContextScaleCTM(graphics, 1.5f, 1.5f);
    {
        XoRasterContext scaled(graphics);
        scaled.setClip({1, 1, 3, 3}); // device 1.5 .. 6
        XoRectangle r = scaled.getClip();
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.width, 5);  // 1/1.5 .. 6/1.5 = 0.67 .. 4 in user space
        EXPECT_EQ(r.height, 5); // the enclosing integer rectangle of (0.67, 3.33)
    }
    XoGContextRelease(graphics);
}

TEST_F(DrawingContextTest, AFractionalDeviceTransformLocksAntialiasingOn) {
    XoGContext* graphics = nullptr;
    ASSERT_TRUE(XoGContextCreate(16, 16, true, graphics));
    XoGContextScaleCTM(graphics, 1.5f, 1.5f);
    {
        XoRasterContext scaled(graphics);
        scaled.setQuality(0);
        scaled.setForeground(kRedColor);
        scaled.fillRect({1, 1, 2, 2}, false); // device 1.5 .. 4.5: half-covered edge pixels
    }
    // The rectangle's left edge at 1.5 halves pixel column 1, while row 2 is fully inside, so the
    // alpha should be near 128 even though quality 0 was asked for.
    uint32_t edge = XoTestContextPixel(graphics, 1, 2) >> 24;
    EXPECT_GT(edge, 100u);
    EXPECT_LT(edge, 160u);
    XoGContextRelease(graphics);

    // An integral transform leaves the quality to the caller.
    ASSERT_TRUE(XoGContextCreate(16, 16, true, graphics));
    XoGContextScaleCTM(graphics, 2, 2);
    {
        XoRasterContext scaled(graphics);
        scaled.setQuality(0);
        scaled.setForeground(kRedColor);
        // The slanted side matters here: under a scale of 2 upright and level edges could fall on
        // whole pixels even with antialiasing, but a slope would leave partial alpha.
        XoPoint triangle[] = {{0, 0}, {7, 0}, {0, 5}};
        scaled.fillPolygon(triangle, 3);
    }
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            uint32_t alpha = XoTestContextPixel(graphics, x, y) >> 24;
            EXPECT_TRUE(alpha == 0 || alpha == 255) << x << "," << y;
        }
    XoGContextRelease(graphics);
}

TEST_F(DrawingContextTest, OpacityAndInksCombineWithWhatIsThere) {
    context->fillRect({0, 0, 64, 64}, false);
    // The opacity applies to a transparency group as it is composited.
    context->setOpacity(128);
    context->begin(false);
    context->setForeground(kBlueColor);
    context->fillRect({0, 0, 10, 10}, false);
    context->end();
    // Blue at 128/255 leaves 127/255 of the red: 0x7F red, 0x80 blue and full alpha. The
    // comparison allows 2 per channel for rounding.
    EXPECT_TRUE(XoTestPixelNear(Pixel(5, 5), 0xFF7F0080)) << std::hex << Pixel(5, 5);
    EXPECT_EQ(context->getOpacity(), 128);

    context->setOpacity(255);
    // This ink erases to transparent whatever the foreground is. The square covers 20 to 23, so
    // (24, 24) keeps its red.
    context->setInk(kXoInkClear);
    context->fillRect({20, 20, 4, 4}, false);
    EXPECT_EQ(Pixel(21, 21), 0u);
    EXPECT_EQ(Pixel(24, 24), kRed);
}

TEST_F(DrawingContextTest, LinearGradientsRunFromTheFromPointToTheToPoint) {
    // Stops are pairs of an offset from 0 to 65535 and an ARGB colour, so two stops take four
    // numbers.
    const uint32_t ramp[] = {0, 0xFF000000, 65535, 0xFFFFFFFF};
    XoGradientFill gradient = {3, 1, 2, {0, 0}, {64, 0}, {0, 64}, ramp, 2};
    context->setGradient(&gradient);
    context->fillRect({0, 0, 64, 8}, false);
    EXPECT_LT(Pixel(0, 4) & 0xFF, 8u);
    EXPECT_GT(Pixel(63, 4) & 0xFF, 245u);
    // The centre of pixel 32 is 32.5/64 of the way along, about 129 of 255, hence the small
    // tolerance.
    EXPECT_NEAR(int(Pixel(32, 4) & 0xFF), 128, 6);
    EXPECT_EQ(Pixel(32, 4) >> 24, 255u);

    // No record, kind none or no stops leave the paint as it was.
    context->setForeground(kRedColor);
    XoGradientFill none = gradient;
    none.bits = 0;
    context->setGradient(&none);
    context->setGradient(nullptr);
    XoGradientFill empty = gradient;
    empty.stopCount = 0;
    context->setGradient(&empty);
    context->fillRect({0, 10, 4, 4}, false);
    EXPECT_EQ(Pixel(1, 11), kRed);
}

// A pattern of one image, counting its locks.
class TestPattern : public XoPattern {
  public:
    // Takes over the caller's reference to the image, which the destructor gives back.
    explicit TestPattern(XoGImage* image) : m_image(image) {}
    bool lockForTransform(const XoGAffineTransform&, XoGImage*& r_image,
                          XoGAffineTransform& r_transform) override {
        // The pattern's own image is handed out without an extra reference, which is why unlock
        // just counts and releases nothing.
        locks++;
        r_image = m_image;
        r_transform = XoGAffineTransformMakeIdentity();
        return true;
    }
    void unlock(XoGImage*) override { unlocks++; }
    uint32_t getFilter() const override { return 0; }
    int locks = 0, unlocks = 0;

  protected:
    // Protected because the pattern is reference counted: it ends through release, never through a
    // direct delete.
    ~TestPattern() override { XoGImageRelease(m_image); }

  private:
    XoGImage* m_image;
};

TEST_F(DrawingContextTest, TiledFillsRepeatThePatternFromTheOrigin) {
    uint32_t checker[4] = {kRed, kBlue, kBlue, kRed};
    XoGImage* image = nullptr;
    ASSERT_TRUE(XoGImageCreateWithRaster({kXoGRasterFormatPremultiplied, 2, 2, 8, checker}, image));
    auto* pattern = new TestPattern(image);
    context->setFillStyle(kXoFillStyleTiled, pattern, 1, 0);
    // Both counts are 1 before anything is drawn: setFillStyle locks and unlocks the image within
    // the call itself.
    EXPECT_EQ(pattern->locks, 1);
    EXPECT_EQ(pattern->unlocks, 1);
    pattern->release(); // the context keeps its own reference
    context->fillRect({0, 0, 8, 8}, false);
    EXPECT_EQ(Pixel(1, 0), kRed); // the pattern starts at the origin x = 1
    EXPECT_EQ(Pixel(2, 0), kBlue);
    EXPECT_EQ(Pixel(1, 1), kBlue);
    // The tiling also runs to the left of its origin: x = 0 is one before it, which wraps to the
    // second column of the checker, blue.
    EXPECT_EQ(Pixel(0, 0), kBlue);

    int16_t style, x, y;
    XoPattern* stored = nullptr;
    context->getFillStyle(style, stored, x, y);
    EXPECT_EQ(style, kXoFillStyleTiled);
    EXPECT_EQ(stored, pattern);
    EXPECT_EQ(x, 1);
    context->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0); // frees the pattern
    context->getFillStyle(style, stored, x, y);
    // The context held the last reference, so from here on the local pattern pointer must not be
    // used.
    EXPECT_EQ(stored, nullptr);
}

TEST_F(DrawingContextTest, ImagesDrawPlainClippedToTheSourceOrInNineSlices) {
    // A 6 x 6 image: red corners of 2 x 2, blue elsewhere.
    uint32_t pixels[36];
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            pixels[y * 6 + x] = ((x < 2 || x >= 4) && (y < 2 || y >= 4)) ? kRed : kBlue;
    XoGImage* image = nullptr;
    ASSERT_TRUE(XoGImageCreateWithRaster({kXoGRasterFormatPremultiplied, 6, 6, 24, pixels}, image));
    XoImageDescriptor descriptor;
    descriptor.image = image;

    context->drawImage(descriptor, 0, 0, 6, 6, 10, 10);
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Pixel(12, 12), kBlue);
    EXPECT_EQ(Pixel(15, 15), kRed);
    EXPECT_EQ(Pixel(16, 16), 0u);

    // A source rectangle other than the origin clips to the destination.
    context->drawImage(descriptor, 2, 2, 2, 2, 30, 30);
    EXPECT_EQ(Pixel(30, 30), kBlue);
    EXPECT_EQ(Pixel(31, 31), kBlue);
    EXPECT_EQ(Pixel(29, 29), 0u);
    EXPECT_EQ(Pixel(32, 32), 0u);

    // Nine slices under a scale of 4: the corners keep their size, the centre stretches.
    Make(64, 64);
    descriptor.flags = XoImageDescriptor::kHasTransform | XoImageDescriptor::kHasCentre;
    descriptor.transform = XoGAffineTransformMakeScale(4, 4);
    // The image grows to 24 x 24. Two pixels stay fixed on each side and the middle stretches from
    // 2 to 20, covering 2 to 21. Plain scaling would spread each red corner over 8 pixels and make
    // (2, 2) red.
    descriptor.centre = {2, 2, 2, 2};
    context->drawImage(descriptor, 0, 0, 6, 6, 0, 0);
    EXPECT_EQ(Pixel(0, 0), kRed);
    EXPECT_EQ(Pixel(1, 1), kRed);
    EXPECT_EQ(Pixel(2, 2), kBlue);
    EXPECT_EQ(Pixel(12, 12), kBlue);
    EXPECT_EQ(Pixel(22, 22), kRed);
    EXPECT_EQ(Pixel(23, 23), kRed);
    EXPECT_EQ(Pixel(24, 24), 0u);
    // The top right corner and the top edge are checked apart from the diagonal, since the edges
    // stretch along one axis only.
    EXPECT_EQ(Pixel(22, 1), kRed);
    EXPECT_EQ(Pixel(12, 1), kBlue);
    XoGImageRelease(image);
}

// The constructor decides the kind: given pixels to draw into, a context is offscreen; given just
// a size, it is a window context.
TEST_F(DrawingContextTest, ContextKindsAndDisplayColours) {
    EXPECT_EQ(context->getType(), kXoContextKindOffscreen);
    XoRasterContext window(4, 4, true);
    EXPECT_EQ(window.getType(), kXoContextKindWindow);
    EXPECT_TRUE(window.changeInvertible(false));
    EXPECT_EQ(window.getDepth(), 32u);
    EXPECT_EQ(window.getBackground().red, 0); // starts as the display's black
    // An 8-bit level fills a 16-bit channel by repeating its byte, so 0x80 becomes 0x8080.
    EXPECT_EQ(window.getGray().green, 0x8080);
    EXPECT_EQ(window.getBackgroundColor().blue, 0xC0C0);
    XoGContext* locked = nullptr;
    EXPECT_TRUE(window.lockGContext(locked));
    // Locking hands out the context's own graphics context, not a copy, and is paired with an
    // unlock.
    EXPECT_EQ(locked, window.getGContext());
    window.unlockGContext(locked);
}

TEST_F(DrawingContextTest, AllShapesTogether) {
    Make(120, 80);
    // Antialiasing is on here, unlike in the exact tests, because the golden picture should show
    // smooth edges as well.
    context->setQuality(1);
    context->setForeground({0xFFFF, 0xFFFF, 0xFFFF});
    // Lays an opaque white ground, so that edge pixels blend with white instead of with
    // transparency.
    context->fillRect({0, 0, 120, 80}, false);
    context->setForeground({0x2020, 0x6060, 0xC0C0});
    context->fillRoundRect({4, 4, 50, 30}, 20, false);
    context->setForeground({0xC0C0, 0x2020, 0x2020});
    context->setLineAttributes(3, kXoLineStyleSolid, kXoCapRound, kXoJoinRound);
    context->drawArc({60, 4, 50, 30}, 30, 240, true);
    context->fillArc({8, 40, 36, 36}, 45, 270, false);
    const uint8_t dashes[] = {6, 3};
    context->setDashes(0, dashes, 2);
    context->setLineAttributes(2, kXoLineStyleDashed, kXoCapButt, kXoJoinMiter);
    context->setForeground({0x0000, 0x8080, 0x0000});
    XoPoint zigzag[] = {{56, 44}, {70, 74}, {84, 44}, {98, 74}, {112, 44}};
    context->drawLines(zigzag, 5, false);
    const uint32_t ramp[] = {0, 0xFFFF8000, 65535, 0x400000FF};
    XoGradientFill gradient = {4, 1, 2, {90, 20}, {110, 20}, {90, 40}, ramp, 2};
    // Comes last because the gradient replaces the solid foreground that the earlier shapes need.
    context->setGradient(&gradient);
    context->fillRect({70, 5, 40, 30}, false);
    // The context draws premultiplied pixels into this bitmap, so it has to be gone before they
    // are converted in place.
    context.reset();
    // The golden helper expects straight colours, which is what PNG stores.
    XoImageBitmapUnpremultiply(bitmap);
    XoTestExpectGoldenBitmap(bitmap, "drawing_context_shapes");
}

} // namespace

// Paints: solid colour conversion, the gradient ramp expansion and its repeat cap, stop
// normalisation, dash validation and the odd-list doubling, and the blend-code table.
#include "graphics/internal/raster_paint.h"
#include "graphics/paint.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

struct PaintHolder {
    XoGPaint* paint = nullptr;
    ~PaintHolder() { XoGPaintRelease(paint); }
};

TEST(Paints, SolidColoursClampAndTruncateEachChannel) {
    PaintHolder solid;
    ASSERT_TRUE(XoGPaintCreateWithSolidColor(1.2f, -0.5f, 0.5f, 1, solid.paint));
    XoGRasterPaint raster;
    ASSERT_TRUE(solid.paint->apply(raster));
    // Red clamps to 1 and green to 0, while blue is 0.5 × 255 = 127.5, truncated to 0x7F.
    EXPECT_EQ(raster.colour, 0xFFFF007Fu);
    PaintHolder odd;
    ASSERT_TRUE(
        XoGPaintCreateWithSolidColor(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0.999f, odd.paint));
    ASSERT_TRUE(odd.paint->apply(raster));
    // NaN becomes 0, and alpha 0.999 × 255 = 254.7 truncates to 0xFE; only a full 1 reaches 0xFF.
    EXPECT_EQ(raster.colour, 0xFE000000u);
}

TEST(Paints, GradientRampsExpandForRepeatsAndMirrors) {
    const float offsets[2] = {0, 1};
    const uint32_t colours[2] = {0xFFFF0000, 0xFF0000FF};
    const XoGAffineTransform identity = XoGAffineTransformMakeIdentity();
    // The stop count is normally two per repetition, so three give 6. With mirror and wrap, kind 0
    // keeps just one forward and one reversed copy, 4 stops, and tiles them over 2/3 of the
    // length; kind 2 keeps all three copies. The length is checked for kind 0 alone, so the 0 in
    // the kind 2 row is a filler.
    struct Case {
        uint32_t kind, repeat;
        bool mirror, wrap;
        uint32_t stops;
        float last_offset;
        uint32_t tile;
        float length;
    } cases[] = {
        {0, 1, false, false, 2, 1, kXoGGradientTileClamp, 1},
        {0, 3, true, false, 6, 1, kXoGGradientTileClamp, 1},
        {0, 3, true, true, 4, 1, kXoGGradientTileRepeat, 2.0f / 3},
        {2, 3, true, true, 6, 1, kXoGGradientTileRepeat, 0},
        // The repeat is capped at 255, so the ramp stays small however large the count.
        {0, 0xFFFFFFFF, false, false, 510, 1, kXoGGradientTileClamp, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        PaintHolder gradient;
        ASSERT_TRUE(XoGPaintCreateWithGradient(c.kind, offsets, colours, 2, c.mirror, c.wrap, c.repeat,
                                               identity, 0, gradient.paint));
        XoGGradientDescription d;
        ASSERT_TRUE(XoGPaintDescribeGradient(gradient.paint, d));
        // This must stop the test on a mismatch, because the next check indexes the last expected
        // stop.
        ASSERT_EQ(d.stops->count(), c.stops);
        EXPECT_FLOAT_EQ(d.stops->offsets()[c.stops - 1], c.last_offset);
        EXPECT_EQ(d.tile, c.tile);
        if (c.kind == 0) {
            EXPECT_FLOAT_EQ(d.geometry[2], c.length);
        }
    }
    // The middle copy of three mirrored repetitions is reversed.
    PaintHolder mirrored;
    ASSERT_TRUE(
        XoGPaintCreateWithGradient(0, offsets, colours, 2, true, false, 3, identity, 0, mirrored.paint));
    XoGGradientDescription d;
    ASSERT_TRUE(XoGPaintDescribeGradient(mirrored.paint, d));
    // Stops 2 and 3 are the second copy, which starts at 1/3 with blue and runs back to red. The
    // first copy ends at 1/3 with blue too, so mirroring leaves no jump in colour.
    EXPECT_EQ(d.stops->colours()[2], 0xFF0000FFu);
    EXPECT_FLOAT_EQ(d.stops->offsets()[2], 1.0f / 3);
    EXPECT_EQ(d.stops->colours()[3], 0xFFFF0000u);
    // A filter code sends even a radial gradient to the generalized shader.
    PaintHolder good;
    ASSERT_TRUE(XoGPaintCreateWithGradient(1, offsets, colours, 2, false, false, 1, identity, 2, good.paint));
    ASSERT_TRUE(XoGPaintDescribeGradient(good.paint, d));
    // The kind is replaced by 4, and the requested kind 1 survives in the generalized field.
    EXPECT_EQ(d.kind, 4u);
    EXPECT_EQ(d.generalizedKind, 1u);
}

TEST(Paints, StopsAreClampedMadeMonotonicAndCoverBothEnds) {
    // Clamping gives 0.5, 0, 0.25, 0.75, and raising each offset to at least the one before it
    // gives 0.5, 0.5, 0.5, 0.75. The ends 0 and 1 are then added with the first and last colours.
    const float offsets[4] = {0.5f, -1, 0.25f, 0.75f};
    const uint32_t colours[4] = {1, 2, 3, 4};
    // The outputs need room for two more stops than the input, one for each missing end.
    float out_offsets[6];
    uint32_t out_colours[6];
    uint32_t count = XoGGradientNormalizeStops(offsets, colours, 4, out_offsets, out_colours);
    const std::vector<float> expected_offsets = {0, 0.5f, 0.5f, 0.5f, 0.75f, 1};
    const std::vector<uint32_t> expected_colours = {1, 1, 2, 3, 4, 4};
    EXPECT_EQ(std::vector<float>(out_offsets, out_offsets + count), expected_offsets);
    EXPECT_EQ(std::vector<uint32_t>(out_colours, out_colours + count), expected_colours);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN counts as 0 and 7 clamps to 1, so both ends are already covered and nothing is added.
    const float odd[2] = {nan, 7};
    count = XoGGradientNormalizeStops(odd, colours, 2, out_offsets, out_colours);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out_offsets[0], 0);
    EXPECT_EQ(out_offsets[1], 1);
}

TEST(Paints, DashesDoubleAnOddListAndRefuseWhatCannotBeDashed) {
    const float odd[3] = {5, 2, 1};
    XoGDashes* dashes = nullptr;
    ASSERT_TRUE(XoGDashesCreate(-3, odd, 3, dashes));
    XoGRasterPaint raster;
    ASSERT_TRUE(XoGDashesApply(dashes, raster));
    ASSERT_EQ(raster.dashCount, 6u);
    EXPECT_EQ(std::vector<double>(raster.dashes, raster.dashes + 6), (std::vector<double>{5, 2, 1, 5, 2, 1}));
    // The phase wraps over the doubled pattern of length 16, so -3 becomes 13. Wrapping over the
    // original length of 8 would give 5 and start in the wrong dash.
    EXPECT_EQ(raster.dashPhase, 13) << "a negative phase lands in the pattern";
    XoGDashesRelease(dashes);

    const float inf = std::numeric_limits<float>::infinity();
    // The cases are a pattern of zero total length, a negative length, an infinite one and NaN.
    const std::vector<float> refused[] = {
        {0, 0}, {-1, 2}, {inf, 1}, {std::numeric_limits<float>::quiet_NaN()}};
    for (const std::vector<float>& lengths : refused) {
        // Creation accepts bad lengths; the refusal comes when they are applied. The object
        // therefore exists in every case and has to be released.
        ASSERT_TRUE(XoGDashesCreate(0, lengths.data(), uint32_t(lengths.size()), dashes));
        EXPECT_FALSE(XoGDashesApply(dashes, raster));
        XoGDashesRelease(dashes);
    }
    // An empty list is valid and means no dashing, unlike the list of zeros above, which is
    // refused.
    ASSERT_TRUE(XoGDashesCreate(0, nullptr, 0, dashes));
    EXPECT_TRUE(XoGDashesApply(dashes, raster));
    EXPECT_EQ(raster.dashCount, 0u) << "no lengths: solid";
    XoGDashesRelease(dashes);
}

TEST(Paints, BlendCodesMapOntoTheBackEndsOperators) {
    // Copy shares the source-over operator, so it does not count among the unbounded ones below.
    EXPECT_EQ(XoGBlendModeToRasterMode(kXoGBlendModeCopy), CAIRO_OPERATOR_OVER);
    EXPECT_EQ(XoGBlendModeToRasterMode(kXoGBlendModeSourceOver), CAIRO_OPERATOR_OVER);
    EXPECT_EQ(XoGBlendModeToRasterMode(40), CAIRO_OPERATOR_OVER);
    // Cairo has no plus-darker operator, so the code maps to ADD.
    EXPECT_EQ(XoGBlendModeToRasterMode(kXoGBlendModePlusDarker), CAIRO_OPERATOR_ADD);
    EXPECT_EQ(XoGBlendModeToRasterMode(kXoGBlendModeLuminosity), CAIRO_OPERATOR_HSL_LUMINOSITY);
    // The names are indexed by blend code, so the table must stay in the order of the codes.
    EXPECT_STREQ(kXoGBlendModeNames[0], "clear");
    EXPECT_STREQ(kXoGBlendModeNames[kXoGBlendModeDestinationAtop], "destination atop");
    EXPECT_STREQ(kXoGBlendModeNames[27], "luminosity");
    int unbounded = 0;
    // Each true result adds 1. An unbounded operator also changes the destination outside the
    // drawn shape, so a change to the mapping that alters this count affects more than the blended
    // pixels.
    for (uint32_t code = 0; code < kXoGBlendModeCount; ++code)
        unbounded += XoGRasterOperatorIsUnbounded(XoGBlendModeToRasterMode(code));
    EXPECT_EQ(unbounded, 4) << "source in and out, destination in and atop";
}

} // namespace

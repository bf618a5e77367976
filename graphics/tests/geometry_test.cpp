// The shared geometry: rectangle arithmetic and its rounding, transform constructors and
// composition, inversion (singular ones included), fitting and mapping.
#include "graphics/geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Six non-fatal checks, so one failure still shows the other components, and a NaN fails as well.
// The tolerance is absolute: near 20, the largest translation expected here as a literal, it
// equals about five float steps.
void ExpectTransform(const XoGAffineTransform& t, float a, float b, float c, float d, float tx, float ty,
                     float tolerance = 1e-5f) {
    EXPECT_NEAR(t.a, a, tolerance);
    EXPECT_NEAR(t.b, b, tolerance);
    EXPECT_NEAR(t.c, c, tolerance);
    EXPECT_NEAR(t.d, d, tolerance);
    EXPECT_NEAR(t.tx, tx, tolerance);
    EXPECT_NEAR(t.ty, ty, tolerance);
}

// EXPECT_FLOAT_EQ allows four float steps relative to the value, so an expected 0 leaves
// practically no slack.
void ExpectRect(const XoGRectangle& r, float x, float y, float width, float height) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, width);
    EXPECT_FLOAT_EQ(r.height, height);
}

TEST(Geometry, UnionSkipsEmptyRectanglesAndIntersectionKeepsTheLargerOrigin) {
    // An empty rectangle gives the other one, however far away it lies.
    ExpectRect(XoGRectangleUnion({1000, 1000, 0, 5}, {1, 2, 3, 4}), 1, 2, 3, 4);
    // One zero dimension is enough to be empty: the width here is 5, yet the left edge at -50 must
    // not stretch the result.
    ExpectRect(XoGRectangleUnion({1, 2, 3, 4}, {-50, 0, 5, 0}), 1, 2, 3, 4);
    ExpectRect(XoGRectangleUnion({0, 0, 10, 10}, {5, 5, 10, 10}), 0, 0, 15, 15);
    // A negative width is not empty and takes part as it stands.
    ExpectRect(XoGRectangleUnion({10, 0, -5, 5}, {0, 0, 1, 1}), 0, 0, 5, 5);
    // Apart on both axes, the origin is still the larger of the two, (20, 30), and sizes that
    // would be 10 - 20 and 10 - 30 stop at 0.
    ExpectRect(XoGRectangleIntersection({0, 0, 10, 10}, {20, 30, 5, 5}), 20, 30, 0, 0);
    ExpectRect(XoGRectangleIntersection({0, 0, 10, 10}, {5, 2, 10, 4}), 5, 2, 5, 4);
}

TEST(Geometry, IntegerBoundsAndEdges) {
    struct Case {
        XoGRectangle rect;
        // A rectangle with a zero side gives all zeros. Otherwise the size comes from the rounded
        // edges, not from the rounded width: x -1.5 and width 3 end at 1.5, so the bounds run from
        // -2 to 2 and are 4 wide.
        XoGIntegerRectangle bounds;
        // Edges round outwards without an empty case: the zero-width rectangle at 0.5 still gives
        // left 0 and right 1.
        XoGIntegerEdgeRectangle edges;
    } cases[] = {
        {{0.5f, 0.5f, 0, 10}, {0, 0, 0, 0}, {0, 0, 1, 11}},
        {{0.5f, 0.5f, 1, 1}, {0, 0, 2, 2}, {0, 0, 2, 2}},
        {{-1.5f, 2, 3, 4}, {-2, 2, 4, 4}, {-2, 2, 2, 6}},
    };
    for (const Case& c : cases) {
        XoGIntegerRectangle b = XoGRectangleGetIntegerBounds(c.rect);
        EXPECT_EQ(b.x, c.bounds.x);
        EXPECT_EQ(b.y, c.bounds.y);
        EXPECT_EQ(b.width, c.bounds.width);
        EXPECT_EQ(b.height, c.bounds.height);
        XoGIntegerEdgeRectangle e = XoGRectangleGetIntegerEdges(c.rect);
        EXPECT_EQ(e.left, c.edges.left);
        EXPECT_EQ(e.top, c.edges.top);
        EXPECT_EQ(e.right, c.edges.right);
        EXPECT_EQ(e.bottom, c.edges.bottom);
    }
    // Values beyond 32 bits saturate instead of being undefined.
    XoGIntegerEdgeRectangle huge = XoGRectangleGetIntegerEdges({-1e20f, 0, 2e20f, 1});
    EXPECT_EQ(huge.left, std::numeric_limits<int32_t>::min());
    // The right edge is -1e20 + 2e20 = 1e20, so each end of the range is hit once.
    EXPECT_EQ(huge.right, std::numeric_limits<int32_t>::max());

    XoGIntegerRectangle meet = XoGIntegerRectangleIntersection({0, 0, 10, 10}, {5, -5, 10, 10});
    EXPECT_EQ(meet.x, 5);
    EXPECT_EQ(meet.y, 0);
    EXPECT_EQ(meet.width, 5u);
    EXPECT_EQ(meet.height, 5u);
    // The unsigned width has to be clamped before it is stored, as 10 - 50 would wrap to a huge
    // number. The origin stays at the larger one, as with float rectangles.
    XoGIntegerRectangle apart = XoGIntegerRectangleIntersection({0, 0, 10, 10}, {50, 50, 10, 10});
    EXPECT_EQ(apart.width, 0u);
    EXPECT_EQ(apart.x, 50);

    // Unlike the forms with a width, edges can hold an inverted result, left 20 and right 10, so
    // callers have to ask for emptiness before they subtract.
    XoGIntegerEdgeRectangle inverted = XoGIntegerEdgeRectangleIntersection({0, 0, 10, 10}, {20, 20, 30, 30});
    EXPECT_EQ(inverted.left, 20);
    EXPECT_EQ(inverted.right, 10) << "not clamped";
    EXPECT_TRUE(XoGIntegerEdgeRectangleIsEmpty(inverted));
    // The offset gives (5, -5, 15, 5); the outset then moves left and right by 2 and top and
    // bottom by 3, each outwards.
    XoGIntegerEdgeRectangle grown =
        XoGIntegerEdgeRectangleOutset(XoGIntegerEdgeRectangleOffset({0, 0, 10, 10}, 5, -5), 2, 3);
    EXPECT_EQ(grown.left, 3);
    EXPECT_EQ(grown.top, -8);
    EXPECT_EQ(grown.right, 17);
    EXPECT_EQ(grown.bottom, 8);
    XoGIntegerEdgeRectangle both = XoGIntegerEdgeRectangleUnion({0, 5, 10, 10}, {-3, 7, 4, 20});
    EXPECT_EQ(both.left, -3);
    EXPECT_EQ(both.top, 5);
    EXPECT_EQ(both.right, 10);
    EXPECT_EQ(both.bottom, 20);
}

TEST(Geometry, RotationRoundsTheAngleToAFloatFirst) {
    XoGAffineTransform r = XoGAffineTransformMakeRotation(90);
    // The float nearest to π/2 lies slightly above it, so its cosine is about -4.37e-8 instead of
    // the 6e-17 that a double angle gives. The comparison is exact, so computing the angle in
    // double throughout would fail here.
    EXPECT_EQ(r.a, -4.371139e-8f);
    EXPECT_EQ(r.d, r.a);
    EXPECT_EQ(r.b, 1.0f);
    EXPECT_EQ(r.c, -1.0f);
    EXPECT_FLOAT_EQ(XoGDegreesToRadians(180), 3.1415927f);
}

TEST(Geometry, PreAndPostOperationsMatchConcatenation) {
    // All six components differ and none is zero, so a swapped operand order or a mixed-up
    // component shows in the result.
    const XoGAffineTransform t = {1.5f, 0.25f, -0.5f, 2, 10, -4};
    struct Case {
        XoGAffineTransform elementary;
        XoGAffineTransform pre;
        XoGAffineTransform post;
    } cases[] = {
        {XoGAffineTransformMakeRotation(30), XoGAffineTransformPreRotate(t, 30),
         XoGAffineTransformPostRotate(t, 30)},
        {XoGAffineTransformMakeTranslation(3, -7), XoGAffineTransformPreTranslate(t, 3, -7),
         XoGAffineTransformPostTranslate(t, 3, -7)},
        {XoGAffineTransformMakeScale(2, -3), XoGAffineTransformPreScale(t, 2, -3),
         XoGAffineTransformPostScale(t, 2, -3)},
        {XoGAffineTransformMakeSkew(0.5f, 0.25f), XoGAffineTransformPreSkew(t, 0.5f, 0.25f),
         XoGAffineTransformPostSkew(t, 0.5f, 0.25f)},
    };
    for (const Case& c : cases) {
        // A pre operation acts on the point before t, a post operation after it. For the
        // translation by (3, -7), pre gives tx = 1.5 × 3 + 0.5 × 7 + 10 = 18, while post simply
        // adds 3 and gives 13.
        XoGAffineTransform pre = XoGAffineTransformConcat(t, c.elementary);
        XoGAffineTransform post = XoGAffineTransformConcat(c.elementary, t);
        ExpectTransform(c.pre, pre.a, pre.b, pre.c, pre.d, pre.tx, pre.ty);
        ExpectTransform(c.post, post.a, post.b, post.c, post.d, post.tx, post.ty);
    }
    // Concatenation applies its second transform first.
    XoGPoint p = XoGAffineTransformApplyToPoint(
        {1, 1}, XoGAffineTransformConcat(XoGAffineTransformMakeTranslation(10, 0),
                                         XoGAffineTransformMakeScale(2, 3)));
    // Scaling first gives (2, 3), then the translation (12, 3); the opposite order would give x =
    // (1 + 10) × 2 = 22.
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 3);
}

TEST(Geometry, InversionAndItsSingularCases) {
    // The determinant is 2 × 3 - 1 × 1 = 5, so the inverse is well conditioned and the default
    // tolerance suffices.
    const XoGAffineTransform t = {2, 1, 1, 3, 5, -7};
    XoGAffineTransform inverse = XoGAffineTransformInvert(t);
    XoGAffineTransform identity = XoGAffineTransformConcat(t, inverse);
    ExpectTransform(identity, 1, 0, 0, 1, 0, 0);
    XoGAffineTransform checked;
    ASSERT_TRUE(XoGAffineTransformInvertChecked(t, checked));
    ExpectTransform(checked, inverse.a, inverse.b, inverse.c, inverse.d, inverse.tx, inverse.ty);

    // The plain inverse of the zero transform is not finite and does not fail; the checked one
    // refuses it, and every other transform that cannot be handed to a raster engine.
    XoGAffineTransform zero = XoGAffineTransformInvert({0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(std::isfinite(zero.a));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In order: all zeros, a determinant of 1 × 4 - 2 × 2 = 0, an infinite scale, a NaN in the
    // translation alone, and a scale whose reciprocal, 1e39, exceeds the float maximum of about
    // 3.4e38.
    const XoGAffineTransform refused[] = {
        {0, 0, 0, 0, 0, 0},   {1, 2, 2, 4, 0, 0},      {inf, 0, 0, 1, 0, 0},
        {1, 0, 0, 1, nan, 0}, {1e-39f, 0, 0, 1, 0, 0},
    };
    for (const XoGAffineTransform& r : refused) {
        XoGAffineTransform out = {7, 7, 7, 7, 7, 7};
        // The inversion runs only if the first call accepts the transform. The 1e-39 scale is
        // accepted, so there the refusal must come from the inversion itself, which has to leave
        // the output alone.
        EXPECT_FALSE(XoGAffineTransformIsInvertible(r) && XoGAffineTransformInvertChecked(r, out));
        EXPECT_EQ(out.a, 7) << "untouched";
    }
    EXPECT_FALSE(XoGAffineTransformIsInvertible({1, 2, 2, 4, 0, 0}));
    EXPECT_TRUE(XoGAffineTransformIsInvertible({1e-39f, 0, 0, 1, 0, 0})) << "only its inverse overflows";
}

TEST(Geometry, FittingRectanglesAndPoints) {
    // Scales are 200 / 100 = 2 and 25 / 50 = 0.5; the translation then brings the source origin to
    // zero: -10 × 2 and -20 × 0.5.
    XoGAffineTransform fit = XoGAffineTransformFromRectangles({10, 20, 100, 50}, {0, 0, 200, 25});
    ExpectTransform(fit, 2, 0, 0, 0.5f, -20, -10);

    // The source points are an origin and one step of 10 along each axis, so the results can be
    // read off: the first target is the translation, and the differences divided by 10 are the
    // columns (a, b) and (c, d).
    const XoGPoint from[3] = {{0, 0}, {10, 0}, {0, 10}};
    const XoGPoint to[3] = {{5, 5}, {25, 5}, {5, 35}};
    XoGAffineTransform t;
    ASSERT_TRUE(XoGAffineTransformFromPoints(from, to, t));
    ExpectTransform(t, 2, 0, 0, 3, 5, 5);
    const XoGPoint skewed[3] = {{5, 5}, {25, 15}, {15, 35}};
    ASSERT_TRUE(XoGAffineTransformFromPoints(from, skewed, t));
    ExpectTransform(t, 2, 1, 1, 3, 5, 5);
    // Points on one line leave the transform undetermined across that line, so the fit fails and
    // keeps the caller's value.
    const XoGPoint collinear[3] = {{0, 0}, {1, 1}, {2, 2}};
    XoGAffineTransform untouched = {9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(XoGAffineTransformFromPoints(collinear, to, untouched));
    EXPECT_EQ(untouched.a, 9);

    double u = 0, v = 0;
    // Each triple is an equation a·u + b·v + c = 0: 2 + 1 - 3 = 0 and 2 - 1 - 1 = 0. The refused
    // pair below has the determinant 1 × 4 - 2 × 2 = 0.
    ASSERT_TRUE(XoGSolveLinearPair(1, 1, -3, 1, -1, -1, u, v));
    EXPECT_EQ(u, 2);
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(XoGSolveLinearPair(1, 2, 0, 2, 4, 1, u, v));
}

TEST(Geometry, MappingRectanglesAndSizes) {
    // Mirroring is not normalised: the origin maps to -10 and the width becomes -5, instead of a
    // rectangle from -15 with width 5.
    ExpectRect(XoGAffineTransformApplyToRectangle({10, 0, 5, 5}, XoGAffineTransformMakeScale(-1, 1)), -10, 0,
               -5, 5);
    // A rotation gives the box around the mapped corners: (10, 20) goes to (-20, 10), so the sides
    // swap. The tolerance absorbs the cosine that is not quite zero.
    XoGRectangle turned =
        XoGAffineTransformApplyToRectangle({0, 0, 10, 20}, XoGAffineTransformMakeRotation(90));
    EXPECT_NEAR(turned.x, -20, 1e-5);
    EXPECT_NEAR(turned.y, 0, 1e-5);
    EXPECT_NEAR(turned.width, 20, 1e-5);
    EXPECT_NEAR(turned.height, 10, 1e-5);
    // A size has no position, so the translation by 100 must not reach it.
    XoGSize size = XoGAffineTransformApplyToSize({3, 4}, {2, 0, 0, 2, 100, 100});
    EXPECT_FLOAT_EQ(size.width, 6);
    EXPECT_FLOAT_EQ(size.height, 8);
    // Widths are unsigned: 0x80000000 is 2^31, not a negative number.
    XoGIntegerRectangle wide = XoGAffineTransformApplyToIntegerRectangle(
        {0, 0, 0x80000000u, 1}, XoGAffineTransformMakeScale(0.5f, 1));
    EXPECT_EQ(wide.width, 0x40000000u);
    // Shifted by half a pixel, -4 to -1 becomes -3.5 to -0.5, which rounds outwards to -4 and 0:
    // one column wider than before.
    XoGIntegerRectangle moved =
        XoGAffineTransformApplyToIntegerRectangle({-4, 2, 3, 3}, XoGAffineTransformMakeTranslation(0.5f, 0));
    EXPECT_EQ(moved.x, -4);
    EXPECT_EQ(moved.width, 4u);
}

TEST(Geometry, FloatRectanglesConvertToObjectRectanglesOutwardsOrInwardsAndClamp) {
    // The edges are 1.5 to 4.5 and -2.25 to 1.75. Outwards they become 1 to 5 and -3 to 2; the
    // interior below takes 2 to 4 and -2 to 1.
    XoRectangle outer = XoRectangleFromGRectangle(XoGRectangle{1.5f, -2.25f, 3.0f, 4.0f});
    EXPECT_EQ(outer.x, 1);
    EXPECT_EQ(outer.y, -3);
    EXPECT_EQ(outer.width, 4);
    EXPECT_EQ(outer.height, 5);
    XoRectangle inner = XoGRectangleGetInterior(XoGRectangle{1.5f, -2.25f, 3.0f, 4.0f});
    EXPECT_EQ(inner.x, 2);
    EXPECT_EQ(inner.y, -2);
    EXPECT_EQ(inner.width, 2);
    EXPECT_EQ(inner.height, 3);
    // Position and size are held to 16-bit limits: the left edge stops at -32768, the width at
    // 65535, and the negative height becomes 0.
    XoRectangle huge = XoRectangleFromGRectangle(XoGRectangle{-1e6f, 0.0f, 1e7f, -5.0f});
    EXPECT_EQ(huge.x, -32768);
    EXPECT_EQ(huge.width, 65535);
    EXPECT_EQ(huge.height, 0);
}

} // namespace

// Paths: validity and mutability, copies and sharing, the walk with degenerate segments
// consumed, contour copies, shapes and the arc builders.
#include "graphics/path.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct PathHolder {
    XoGPath* path = nullptr;
    PathHolder() { EXPECT_TRUE(XoGPathCreateMutable(path)); }
    explicit PathHolder(XoGPath* taken) : path(taken) {}
    ~PathHolder() { XoGPathRelease(path); }
    operator XoGPath*() const { return path; }
};

struct Command {
    uint32_t code;
    std::vector<XoGPoint> points;
};

std::vector<Command> Walk(const XoGPath* path) {
    std::vector<Command> commands;
    bool answered = XoGPathIterate(
        path,
        [](void* context, uint32_t code, const XoGPoint* points, uint32_t count) {
            static_cast<std::vector<Command>*>(context)->push_back({code, {points, points + count}});
            return true;
        },
        &commands);
    EXPECT_TRUE(answered);
    return commands;
}

// The commands as a word of their codes: "1225" for move, line, line, close (the end left out).
std::string Codes(const XoGPath* path) {
    std::string codes;
    for (const Command& c : Walk(path))
        if (c.code != kXoGPathCommandEnd) codes += char('0' + c.code);
    return codes;
}

TEST(Paths, BuildingOnAnImmutablePathInvalidatesIt) {
    PathHolder path;
    XoGPathMoveTo(path, 1, 2);
    XoGPath* copy = nullptr;
    ASSERT_TRUE(XoGPathCopy(path, copy));
    PathHolder immutable(copy);
    EXPECT_NE(copy, path.path) << "a mutable path is copied";
    EXPECT_FALSE(XoGPathIsMutable(copy));
    XoGPath* shared = nullptr;
    ASSERT_TRUE(XoGPathCopy(copy, shared));
    EXPECT_EQ(shared, copy) << "an immutable path is shared";
    XoGPathRelease(shared);

    XoGPathLineTo(copy, 5, 5);
    EXPECT_FALSE(XoGPathIsValid(copy));
    XoGPathMoveTo(copy, 9, 9);
    EXPECT_FALSE(XoGPathIsValid(copy));
    XoGPoint last;
    ASSERT_TRUE(XoGPathGetCurrentPoint(copy, last));
    EXPECT_EQ(last.x, 1) << "nothing was added";
    XoGPath* none = nullptr;
    EXPECT_FALSE(XoGPathCopy(copy, none));
    EXPECT_EQ(none, nullptr);
    XoGPathMoveTo(nullptr, 1, 1);
    EXPECT_FALSE(XoGPathIsValid(nullptr));

    // Tangent arcs leave an immutable path and its flag alone.
    XoGPath* second = nullptr;
    ASSERT_TRUE(XoGPathCopy(path, second));
    PathHolder held(second);
    XoGPathArcTo(second, {5, 0}, {5, 5}, 2);
    EXPECT_TRUE(XoGPathIsValid(second));
    EXPECT_EQ(Codes(second), "");

    // Appending an invalid path invalidates the target.
    XoGPathAddPath(path, copy);
    EXPECT_FALSE(XoGPathIsValid(path));
}

TEST(Paths, CopiesAndReleases) {
    XoGPath* path = nullptr;
    ASSERT_TRUE(XoGPathCreateMutable(path));
    XoGPathAddRectangle(path, 0, 0, 4, 4);
    // A mutable path with one reference becomes immutable in place.
    XoGPath* frozen = nullptr;
    ASSERT_TRUE(XoGPathCopyAndRelease(path, frozen));
    EXPECT_EQ(frozen, path);
    EXPECT_FALSE(XoGPathIsMutable(frozen));
    XoGPath* thawed = nullptr;
    ASSERT_TRUE(XoGPathMutableCopyAndRelease(frozen, thawed));
    PathHolder holder(thawed);
    EXPECT_TRUE(XoGPathIsMutable(thawed));
    EXPECT_EQ(Codes(thawed), "12225");

    XoGPath* other = nullptr;
    ASSERT_TRUE(XoGPathMutableCopy(thawed, other));
    PathHolder second(other);
    EXPECT_TRUE(XoGPathIsEqualTo(thawed, other));
    XoGPathLineTo(other, 9, 9);
    EXPECT_FALSE(XoGPathIsEqualTo(thawed, other));
    // A shared mutable path is copied, and the caller's reference dropped.
    XoGPathRetain(thawed);
    XoGPath* copy = nullptr;
    ASSERT_TRUE(XoGPathCopyAndRelease(thawed, copy));
    PathHolder third(copy);
    EXPECT_NE(copy, thawed);
    EXPECT_TRUE(XoGPathIsMutable(thawed));
}

TEST(Paths, TheWalkConsumesDegenerateSegments) {
    PathHolder path;
    XoGPathMoveTo(path, 0, 0);
    XoGPathMoveTo(path, 1, 1); // a repeated move: only the last one counts
    XoGPathLineTo(path, 1, 1); // zero length
    XoGPathLineTo(path, 5, 1);
    XoGPathQuadraticTo(path, 6, 2, 5, 5);
    XoGPathCubicTo(path, 5, 5, 5, 5, 5, 5); // degenerate
    XoGPathCloseSubpath(path);
    XoGPathMoveTo(path, 8, 8); // a trailing move
    std::vector<Command> walk = Walk(path);
    ASSERT_EQ(walk.size(), 5u);
    EXPECT_EQ(walk[0].code, kXoGPathCommandMoveTo);
    EXPECT_EQ(walk[0].points[0].x, 1);
    EXPECT_EQ(walk[1].code, kXoGPathCommandLineTo);
    ASSERT_EQ(walk[1].points.size(), 1u) << "the current point is not repeated";
    EXPECT_EQ(walk[2].code, kXoGPathCommandQuadraticTo);
    EXPECT_EQ(walk[2].points.size(), 2u);
    EXPECT_EQ(walk[3].code, kXoGPathCommandClose);
    EXPECT_EQ(walk[4].code, kXoGPathCommandEnd);

    // A callback that answers false stops the walk; null paths give false without a call.
    int calls = 0;
    EXPECT_FALSE(XoGPathIterate(
        path,
        [](void* context, uint32_t, const XoGPoint*, uint32_t) {
            ++*static_cast<int*>(context);
            return false;
        },
        &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(XoGPathIterate(nullptr, nullptr, nullptr));
}

TEST(Paths, ContourCopies) {
    PathHolder path;
    XoGPathAddRectangle(path, 0, 0, 1, 1);
    XoGPathAddRectangle(path, 10, 10, 2, 2);
    XoGPathAddLine(path, 20, 20, 30, 30);
    XoGPath* copy = nullptr;
    ASSERT_TRUE(XoGPathMutableCopySubpaths(path, 1, 1, copy));
    PathHolder second(copy);
    std::vector<Command> walk = Walk(copy);
    ASSERT_EQ(Codes(copy), "12225");
    EXPECT_EQ(walk[0].points[0].x, 10);
    ASSERT_TRUE(XoGPathMutableCopySubpaths(path, 7, 9, copy));
    PathHolder third(copy);
    EXPECT_TRUE(XoGPathIsEmpty(copy));
}

TEST(Paths, ShapesAndBounds) {
    struct Case {
        const char* name;
        void (*build)(XoGPath*);
        const char* codes;
    } cases[] = {
        {"rectangle", [](XoGPath* p) { XoGPathAddRectangle(p, 0, 0, 10, 5); }, "12225"},
        {"rounded", [](XoGPath* p) { XoGPathAddRoundedRectangle(p, 0, 0, 10, 10, 2, 2); }, "1232323235"},
        {"ellipse", [](XoGPath* p) { XoGPathAddEllipse(p, 0, 0, 5, 3, 0); }, "133335"},
        // Turned ellipses stay open, ending on their start.
        {"turned ellipse", [](XoGPath* p) { XoGPathAddEllipse(p, 0, 0, 5, 3, 30); }, "13333"},
        {"empty arc", [](XoGPath* p) { XoGPathAddArc(p, 0, 0, 5, 5, 30, 40, 40); }, ""},
        {"arc of 100", [](XoGPath* p) { XoGPathAddArc(p, 0, 0, 5, 5, 30, 0, 100); }, "133"},
        {"full turned arc", [](XoGPath* p) { XoGPathAddArc(p, 0, 0, 5, 5, 30, 0, 360); }, "13333"},
        {"sector", [](XoGPath* p) { XoGPathAddSector(p, 0, 0, 5, 5, 0, 0, 90); }, "1235"},
        {"segment", [](XoGPath* p) { XoGPathAddSegment(p, 0, 0, 5, 5, 0, 0, 180); }, "1335"},
        {"polygon",
         [](XoGPath* p) {
             XoGPoint points[3] = {{0, 0}, {4, 0}, {4, 4}};
             XoGPathAddPolygon(p, points, 3);
         },
         "1225"},
        {"polyline",
         [](XoGPath* p) {
             XoGPoint points[3] = {{0, 0}, {4, 0}, {4, 4}};
             XoGPathAddPolyline(p, points, 3);
         },
         "122"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathHolder path;
        c.build(path);
        EXPECT_TRUE(XoGPathIsValid(path));
        EXPECT_EQ(Codes(path), c.codes);
    }
    PathHolder turned;
    XoGPathAddEllipse(turned, 0, 0, 5, 3, 30);
    std::vector<Command> walk = Walk(turned);
    XoGPoint start = walk[0].points[0], end = walk[4].points[2];
    EXPECT_NEAR(start.x, end.x, 1e-4);
    EXPECT_NEAR(start.y, end.y, 1e-4);

    PathHolder box;
    XoGRectangle bounds;
    ASSERT_TRUE(XoGPathGetBoundingBox(box, bounds));
    EXPECT_EQ(bounds.width, 0);
    XoGPathMoveTo(box, 2, 3);
    XoGPathCubicTo(box, -4, 3, 9, 10, 5, 5);
    ASSERT_TRUE(XoGPathGetBoundingBox(box, bounds));
    EXPECT_EQ(bounds.x, -4);
    EXPECT_EQ(bounds.width, 13) << "control points count";
    EXPECT_EQ(bounds.height, 7);
    ASSERT_TRUE(XoGPathTransform(box, XoGAffineTransformMakeTranslation(10, 0)));
    ASSERT_TRUE(XoGPathGetBoundingBox(box, bounds));
    EXPECT_EQ(bounds.x, 6);
}

TEST(Paths, EndpointAndTangentArcs) {
    // Radii too small for the end points are enlarged to a half ellipse through both.
    PathHolder half;
    XoGPathMoveTo(half, 0, 0);
    XoGPathEllipticArcToWithFlags(half, 1, 1, 0, false, true, {10, 0});
    XoGRectangle bounds;
    ASSERT_TRUE(XoGPathGetBoundingBox(half, bounds));
    EXPECT_NEAR(bounds.width, 10, 1e-4);
    EXPECT_NEAR(bounds.height, 5, 1e-3) << "a half circle of radius 5";
    XoGPoint last;
    ASSERT_TRUE(XoGPathGetCurrentPoint(half, last));
    EXPECT_NEAR(last.x, 10, 1e-4);
    EXPECT_NEAR(last.y, 0, 1e-4);

    PathHolder same;
    XoGPathMoveTo(same, 3, 3);
    XoGPathEllipticArcToWithFlags(same, 5, 5, 0, false, false, {3, 3});
    EXPECT_EQ(Codes(same), "") << "equal end points add nothing";
    XoGPathEllipticArcToWithFlags(same, 0, 5, 0, false, false, {8, 3});
    EXPECT_EQ(Codes(same), "12") << "a zero radius draws a line";

    // A radius too large for both legs puts the tangent points on P0 and P2 themselves.
    PathHolder tangent;
    XoGPathMoveTo(tangent, 0, 0);
    XoGPathArcTo(tangent, {10, 0}, {10, 10}, 1000);
    ASSERT_TRUE(XoGPathGetCurrentPoint(tangent, last));
    EXPECT_EQ(last.x, 10);
    EXPECT_EQ(last.y, 10);
    // A small radius rounds the corner: the arc ends 2 below the corner, then the line to P2.
    PathHolder corner;
    XoGPathMoveTo(corner, 0, 0);
    XoGPathArcTo(corner, {10, 0}, {10, 10}, 2);
    std::vector<Command> walk = Walk(corner);
    ASSERT_GE(walk.size(), 4u);
    EXPECT_NEAR(walk[1].points[0].x, 8, 1e-4);
    XoGPoint arc_end = walk[walk.size() - 3].points.back();
    EXPECT_NEAR(arc_end.x, 10, 1e-3);
    EXPECT_NEAR(arc_end.y, 2, 1e-3);

    // The chosen-flag form continues the last segment smoothly: after a line going right, the
    // arc to a point below turns clockwise (on the screen) through the right side.
    PathHolder smooth;
    XoGPathMoveTo(smooth, -10, 0);
    XoGPathLineTo(smooth, 0, 0);
    XoGPathEllipticArcTo(smooth, 5, 5, 0, {0, 10});
    ASSERT_TRUE(XoGPathGetBoundingBox(smooth, bounds));
    EXPECT_GT(bounds.x + bounds.width, 4);
    ASSERT_TRUE(XoGPathGetCurrentPoint(smooth, last));
    EXPECT_NEAR(last.y, 10, 1e-4);
}

} // namespace

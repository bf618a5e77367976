// The engine path: the shapes' commands and fixed-point coordinates, the half-pixel rule, the
// cached shapes' reuse, polygons with breaks, and the conversion to a graphics-layer path.
#include "controls/engine_path.h"
#include "graphics/path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The commands as the engine path's own codes, one digit each (1 move, 2 line, 3 cubic, 4 quadratic,
// 5 close), and the points in pixels (v / 256).
struct Walk {
    std::string commands;
    std::vector<std::pair<double, double>> points;
};

Walk Read(XoPath* path) {
    Walk walk;
    uint32_t commands = 0, points = 0;
    path->countCommandsAndPoints(commands, points);
    for (uint32_t i = 0; i + 1 < commands; i++)
        walk.commands += "?12345"[path->getCommands()[i] < 6 ? path->getCommands()[i] : 0];
    for (uint32_t i = 0; i < points; i++)
        walk.points.emplace_back(path->getPoints()[i].x / 256.0, path->getPoints()[i].y / 256.0);
    return walk;
}

struct Released {
    XoPath* path;
    ~Released() {
        if (path != nullptr) path->release();
    }
};

TEST(EnginePath, RectanglesFollowTheHalfPixelRule) {
    Released plain{XoPath::createRectangle({10, 20, 30, 40}, false)};
    Walk walk = Read(plain.path);
    EXPECT_EQ(walk.commands, "12225");
    EXPECT_EQ(walk.points, (std::vector<std::pair<double, double>>{{10, 20}, {40, 20}, {40, 60}, {10, 60}}));
    plain.path->release();
    // With the flag the corners are pixel centres and the far edges one pixel in.
    plain.path = XoPath::createRectangle({10, 20, 30, 40}, true);
    walk = Read(plain.path);
    EXPECT_EQ(walk.points, (std::vector<std::pair<double, double>>{
                               {10.5, 20.5}, {39.5, 20.5}, {39.5, 59.5}, {10.5, 59.5}}));
    plain.path->release();
    // A rectangle one pixel wide is a vertical line; an empty one is the shared empty path.
    plain.path = XoPath::createRectangle({0, 0, 1, 5}, true);
    walk = Read(plain.path);
    EXPECT_EQ(walk.points.front(), walk.points[1]);
    plain.path->release();
    plain.path = XoPath::createRectangle({0, 0, 0, 5}, false);
    Released empty{XoPath::createEmpty()};
    EXPECT_EQ(plain.path, empty.path);
    EXPECT_EQ(plain.path->getCommands()[0], kXoPathCommandEnd);
}

TEST(EnginePath, RoundedRectangles) {
    Released path{XoPath::createRoundedRectangle({0, 0, 100, 50}, 10, false)};
    Walk walk = Read(path.path);
    EXPECT_EQ(walk.commands, "132323235");
    ASSERT_EQ(walk.points.size(), 16u);
    EXPECT_EQ(walk.points[0], (std::pair<double, double>{90, 0}));
    // The first control point lies kx = trunc(20 · 36195 / 65536) = 11 half-pixels past the start.
    EXPECT_EQ(walk.points[1], (std::pair<double, double>{95.5, 0}));
    EXPECT_EQ(walk.points[3], (std::pair<double, double>{100, 10}));
    path.path->release();

    // A radius beyond half the height uses half the height (a pill).
    path.path = XoPath::createRoundedRectangle({0, 0, 100, 20}, 50, false);
    walk = Read(path.path);
    EXPECT_EQ(walk.points[3], (std::pair<double, double>{100, 10}));
    EXPECT_EQ(walk.points[0], (std::pair<double, double>{50, 0}));
    path.path->release();

    // Radius 0 and radii that truncate away give the rectangle; a 1-pixel one with the flag is empty.
    path.path = XoPath::createRoundedRectangle({0, 0, 100, 1}, 0, false);
    EXPECT_EQ(Read(path.path).commands, "12225");
    path.path->release();
    path.path = XoPath::createRoundedRectangle({0, 0, 1, 1}, 5, false);
    EXPECT_EQ(Read(path.path).commands, "12225");
    path.path->release();
    path.path = XoPath::createRoundedRectangle({0, 0, 100, 1}, 5, true);
    EXPECT_EQ(Read(path.path).commands, "");
}

TEST(EnginePath, ArcsSplitAtQuadrantsAndClampTheSweep) {
    // A full sweep: four quarter pieces and a close; 400 degrees is clamped to 360.
    Released path{XoPath::createArc({0, 0, 100, 100}, 0, 400, false)};
    Walk walk = Read(path.path);
    EXPECT_EQ(walk.commands, "133335");
    EXPECT_EQ(walk.points[0], (std::pair<double, double>{100, 50}));
    EXPECT_EQ(walk.points[3], (std::pair<double, double>{50, 0})) << "counter-clockwise on the screen";
    path.path->release();

    // 90 degrees from 45 is two pieces; a start of 450 is a start of 90.
    path.path = XoPath::createArc({0, 0, 100, 100}, 45, 90, false);
    EXPECT_EQ(Read(path.path).commands, "133");
    path.path->release();
    path.path = XoPath::createArc({0, 0, 100, 100}, 450, 90, false);
    walk = Read(path.path);
    EXPECT_EQ(walk.commands, "13");
    EXPECT_EQ(walk.points[0], (std::pair<double, double>{50, 0}));
    path.path->release();

    // A full sweep off a quadrant takes five pieces; a sector always closes through the centre.
    path.path = XoPath::createSector({0, 0, 100, 100}, 30, 360, false);
    walk = Read(path.path);
    EXPECT_EQ(walk.commands, "13333325");
    EXPECT_EQ(walk.points.back(), (std::pair<double, double>{50, 50}));
    path.path->release();
    path.path = XoPath::createArc({0, 0, 100, 100}, 0, 0, false);
    EXPECT_EQ(Read(path.path).commands, "");
}

TEST(EnginePath, ACachedShapeIsRewrittenOnlyWhenNobodyHoldsIt) {
    XoPath* first = XoPath::createLine(0, 0, 10, 10, false);
    first->release();
    XoPath* again = XoPath::createLine(1, 1, 5, 5, false);
    EXPECT_EQ(again, first) << "reused in place";
    // Held: the next request makes a new path and leaves this one alone.
    XoPath* other = XoPath::createLine(2, 2, 3, 3, false);
    EXPECT_NE(other, again);
    EXPECT_EQ(Read(again).points.front(), (std::pair<double, double>{1, 1}));
    EXPECT_EQ(Read(other).points.front(), (std::pair<double, double>{2, 2}));
    again->release();
    other->release();
}

TEST(EnginePath, PolygonsWithBreaksStartOneSubpathPerRun) {
    const XoPoint points[] = {{0, 0},           {10, 0},  {10, 10}, {-32768, -32768},
                              {-32768, -32768}, {20, 20}, {30, 20}};
    Released path{XoPath::createPolygonWithBreaks(points, 7, false)};
    EXPECT_EQ(Read(path.path).commands, "122125");
    Released dot{XoPath::createDot(3, 4)};
    Walk walk = Read(dot.path);
    EXPECT_EQ(walk.commands, "12");
    EXPECT_EQ(dot.path->getPoints()[0].x, 3 * 256 + 127);
    EXPECT_EQ(dot.path->getPoints()[1].x, 3 * 256 + 129);
    const XoPoint pairs[] = {{0, 0}, {5, 5}, {6, 6}, {9, 9}};
    Released segments{XoPath::createSegments(pairs, 2, true)};
    EXPECT_EQ(Read(segments.path).commands, "1212");
}

TEST(EnginePath, ScaledCopiesAndGraphicsPaths) {
    const XoPoint points[] = {{1, 2}, {3, 4}};
    Released path{XoPath::createPolyline(points, 2, true)};
    Released scaled{path.path->copyScaled(2)};
    EXPECT_EQ(scaled.path->getPoints()[1].x, path.path->getPoints()[1].x * 2);
    XoGPath* converted = nullptr;
    ASSERT_TRUE(path.path->toGraphicsPath(converted));
    XoGRectangle box{};
    ASSERT_TRUE(XoGPathGetBoundingBox(converted, box));
    EXPECT_FLOAT_EQ(box.x, 1.5f);
    EXPECT_FLOAT_EQ(box.width, 2.0f);
    XoGPathRelease(converted);
}

} // namespace

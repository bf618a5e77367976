// Regions: the set operations against a pixel grid, banded iteration, the edge limits, and
// mapping through transforms.
#include "graphics/region.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

// Found by argument-dependent lookup: the rectangle is a type of the global namespace.
static bool operator==(const XoGIntegerRectangle& p, const XoGIntegerRectangle& q) {
    return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
}

static std::ostream& operator<<(std::ostream& out, const XoGIntegerRectangle& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

struct RegionDeleter {
    void operator()(XoGRegion* region) const { XoGRegionDestroy(region); }
};
using Region = std::unique_ptr<XoGRegion, RegionDeleter>;

Region Make() {
    XoGRegionRef region = nullptr;
    EXPECT_TRUE(XoGRegionCreate(region));
    return Region(region);
}

Region Make(std::initializer_list<XoGIntegerRectangle> rects) {
    Region region = Make();
    for (const XoGIntegerRectangle& rect : rects)
        EXPECT_TRUE(XoGRegionAddRect(region.get(), rect));
    return region;
}

std::vector<XoGIntegerRectangle> Rects(XoGRegionRef region) {
    std::vector<XoGIntegerRectangle> rects;
    EXPECT_TRUE(XoGRegionIterate(
        region,
        [](void* context, const XoGIntegerRectangle& rect) {
            static_cast<std::vector<XoGIntegerRectangle>*>(context)->push_back(rect);
            return true;
        },
        &rects));
    return rects;
}

// The pixels of a region within a 64 × 64 grid at (-8, -8), from its rectangles.
constexpr int kGrid = 64;
constexpr int kOrigin = -8;
using Grid = std::vector<bool>;

Grid Pixels(XoGRegionRef region) {
    Grid grid(kGrid * kGrid, false);
    for (const XoGIntegerRectangle& r : Rects(region))
        for (int64_t y = r.y; y < int64_t{r.y} + r.height; ++y)
            for (int64_t x = r.x; x < int64_t{r.x} + r.width; ++x) {
                EXPECT_TRUE(x >= kOrigin && x < kOrigin + kGrid && y >= kOrigin && y < kOrigin + kGrid);
                grid[size_t((y - kOrigin) * kGrid + (x - kOrigin))] = true;
            }
    return grid;
}

void Fill(Grid& grid, const XoGIntegerRectangle& r, bool value, bool only_inside = false) {
    for (int y = kOrigin; y < kOrigin + kGrid; ++y)
        for (int x = kOrigin; x < kOrigin + kGrid; ++x) {
            bool inside = x >= r.x && x < r.x + int(r.width) && y >= r.y && y < r.y + int(r.height);
            size_t at = size_t((y - kOrigin) * kGrid + (x - kOrigin));
            if (only_inside ? !inside : inside) grid[at] = only_inside ? false : value;
        }
}

// Rectangles come in bands: sorted by top, every rectangle of a band has the band's top and
// bottom, and within a band they are sorted and apart.
void ExpectBanded(const std::vector<XoGIntegerRectangle>& rects) {
    for (size_t i = 1; i < rects.size(); ++i) {
        const XoGIntegerRectangle& p = rects[i - 1];
        const XoGIntegerRectangle& q = rects[i];
        if (p.y == q.y) {
            EXPECT_EQ(p.height, q.height) << p << q;
            EXPECT_LT(int64_t{p.x} + p.width, int64_t{q.x}) << p << q;
        } else {
            EXPECT_GE(q.y, int64_t{p.y} + p.height) << p << q;
        }
    }
}

} // namespace

TEST(RegionTest, NewRegionAndNullArguments) {
    Region region = Make();
    EXPECT_TRUE(XoGRegionIsEmpty(region.get()));
    EXPECT_EQ(XoGRegionGetBounds(region.get()), (XoGIntegerRectangle{0, 0, 0, 0}));
    EXPECT_TRUE(Rects(region.get()).empty());

    EXPECT_TRUE(XoGRegionIsEmpty(nullptr));
    EXPECT_EQ(XoGRegionGetBounds(nullptr), (XoGIntegerRectangle{0, 0, 0, 0}));
    XoGIntegerRectangle rect = {0, 0, 5, 5};
    EXPECT_FALSE(XoGRegionSetEmpty(nullptr));
    EXPECT_FALSE(XoGRegionSetRect(nullptr, rect));
    EXPECT_FALSE(XoGRegionAddRect(nullptr, rect));
    EXPECT_FALSE(XoGRegionIntersectRect(nullptr, rect));
    EXPECT_FALSE(XoGRegionSetRegion(region.get(), nullptr));
    EXPECT_FALSE(XoGRegionAddRegion(nullptr, region.get()));
    EXPECT_FALSE(XoGRegionIntersectRegion(region.get(), nullptr));
    EXPECT_FALSE(XoGRegionOffset(nullptr, 1, 1));
    EXPECT_FALSE(XoGRegionIterate(
        nullptr, [](void*, const XoGIntegerRectangle&) { return true; }, nullptr));
    XoGRegionRef copy = nullptr;
    EXPECT_FALSE(XoGRegionCopy(nullptr, copy));
    EXPECT_FALSE(XoGRegionCopyWithTransform(nullptr, XoGAffineTransformMakeIdentity(), copy));
    EXPECT_EQ(copy, nullptr);
    XoGRegionDestroy(nullptr);
}

TEST(RegionTest, AdjacentRectanglesMerge) {
    Region region = Make({{0, 0, 10, 10}, {10, 0, 10, 10}});
    EXPECT_EQ(XoGRegionGetBounds(region.get()), (XoGIntegerRectangle{0, 0, 20, 10}));
    EXPECT_EQ(Rects(region.get()), (std::vector<XoGIntegerRectangle>{{0, 0, 20, 10}}));
}

TEST(RegionTest, IterationIsBanded) {
    // Two overlapping squares split into three bands; the middle band holds both spans.
    Region region = Make({{20, 5, 10, 10}, {0, 0, 10, 10}});
    std::vector<XoGIntegerRectangle> expected = {
        {0, 0, 10, 5}, {0, 5, 10, 5}, {20, 5, 10, 5}, {20, 10, 10, 5}};
    EXPECT_EQ(Rects(region.get()), expected);
    EXPECT_EQ(XoGRegionGetBounds(region.get()), (XoGIntegerRectangle{0, 0, 30, 15}));

    // The callback's false ends the walk and is the answer.
    int calls = 0;
    EXPECT_FALSE(XoGRegionIterate(
        region.get(),
        [](void* context, const XoGIntegerRectangle&) { return ++*static_cast<int*>(context) < 2; }, &calls));
    EXPECT_EQ(calls, 2);
}

// Random sequences of every operation, checked pixel by pixel against a plain grid.
TEST(RegionTest, OperationsMatchAPixelGrid) {
    std::mt19937 random(35);
    auto coordinate = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    auto rectangle = [&]() {
        return XoGIntegerRectangle{coordinate(-8, 40), coordinate(-8, 40), uint32_t(coordinate(0, 15)),
                                   uint32_t(coordinate(0, 15))};
    };
    for (int round = 0; round < 60; ++round) {
        Region region = Make();
        Region other = Make();
        Grid grid(kGrid * kGrid, false);
        Grid other_grid(kGrid * kGrid, false);
        for (int step = 0; step < 12; ++step) {
            XoGIntegerRectangle r = rectangle();
            switch (coordinate(0, 7)) {
            case 0:
                ASSERT_TRUE(XoGRegionAddRect(region.get(), r));
                Fill(grid, r, true);
                break;
            case 1:
                ASSERT_TRUE(XoGRegionAddRect(other.get(), r));
                Fill(other_grid, r, true);
                break;
            case 2:
                ASSERT_TRUE(XoGRegionIntersectRect(region.get(), r));
                Fill(grid, r, false, true);
                break;
            case 3:
                ASSERT_TRUE(XoGRegionAddRegion(region.get(), other.get()));
                for (size_t i = 0; i < grid.size(); ++i)
                    grid[i] = grid[i] || other_grid[i];
                break;
            case 4:
                ASSERT_TRUE(XoGRegionIntersectRegion(region.get(), other.get()));
                for (size_t i = 0; i < grid.size(); ++i)
                    grid[i] = grid[i] && other_grid[i];
                break;
            case 5:
                ASSERT_TRUE(XoGRegionSetRect(other.get(), r));
                other_grid.assign(grid.size(), false);
                Fill(other_grid, r, true);
                break;
            case 6: {
                // Offset there and most of the way back, within the grid.
                ASSERT_TRUE(XoGRegionOffset(region.get(), 1000, -1000));
                ASSERT_TRUE(XoGRegionOffset(region.get(), -1000, 1000));
                XoGRegionRef copy = nullptr;
                ASSERT_TRUE(XoGRegionCopy(region.get(), copy));
                ASSERT_TRUE(XoGRegionSetRegion(other.get(), copy));
                XoGRegionDestroy(copy);
                other_grid = grid;
                break;
            }
            default:
                if (coordinate(0, 3) == 0) {
                    ASSERT_TRUE(XoGRegionSetEmpty(region.get()));
                    grid.assign(grid.size(), false);
                }
                break;
            }
            ASSERT_EQ(Pixels(region.get()), grid) << "round " << round << " step " << step;
            ASSERT_EQ(Pixels(other.get()), other_grid) << "round " << round << " step " << step;
            ExpectBanded(Rects(region.get()));
            bool empty = std::find(grid.begin(), grid.end(), true) == grid.end();
            ASSERT_EQ(XoGRegionIsEmpty(region.get()), empty);
        }
    }
}

// Rectangles added at once (overlapping, touching, empty, reaching past the limit) give the
// region that adding them one by one gives, over what the region held already.
TEST(RegionTest, RectanglesAddedAtOnceGiveTheirUnion) {
    std::mt19937 random(91);
    auto coordinate = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<XoGIntegerRectangle> rects;
        int count = coordinate(0, 300);
        for (int i = 0; i < count; ++i)
            rects.push_back({coordinate(-8, 50), coordinate(-8, 50), uint32_t(coordinate(0, 12)),
                             uint32_t(coordinate(0, 12))});
        if (round % 5 == 0) rects.push_back({INT32_MIN, 3, UINT32_MAX, 2});
        Region one_by_one = Make({{10, 10, 20, 5}});
        Region at_once = Make({{10, 10, 20, 5}});
        for (const XoGIntegerRectangle& r : rects)
            ASSERT_TRUE(XoGRegionAddRect(one_by_one.get(), r));
        ASSERT_TRUE(XoGRegionAddRects(at_once.get(), rects.data(), uint32_t(rects.size())));
        ASSERT_EQ(Rects(at_once.get()), Rects(one_by_one.get())) << "round " << round;
    }
    Region region = Make({{1, 2, 3, 4}});
    EXPECT_TRUE(XoGRegionAddRects(region.get(), nullptr, 0));
    EXPECT_FALSE(XoGRegionAddRects(region.get(), nullptr, 2));
    EXPECT_FALSE(XoGRegionAddRects(nullptr, nullptr, 0));
    EXPECT_EQ(Rects(region.get()), (std::vector<XoGIntegerRectangle>{{1, 2, 3, 4}}));
}

TEST(RegionTest, EdgesStopAtTheLimitInsteadOfWrapping) {
    constexpr int32_t limit = kXoGRegionCoordinateLimit;
    // A width of 2^31 reaches past the 32-bit range: the rectangle runs to the limit.
    Region region = Make({{0, 0, 0x80000000u, 4}});
    EXPECT_EQ(XoGRegionGetBounds(region.get()), (XoGIntegerRectangle{0, 0, uint32_t(limit), 4}));
    Region far = Make({{INT32_MAX - 5, 0, 100, 100}});
    EXPECT_TRUE(XoGRegionIsEmpty(far.get()));
    Region whole = Make({{INT32_MIN, INT32_MIN, UINT32_MAX, UINT32_MAX}});
    EXPECT_EQ(XoGRegionGetBounds(whole.get()),
              (XoGIntegerRectangle{-limit, -limit, 2 * uint32_t(limit), 2 * uint32_t(limit)}));

    // Offsets that carry part of a region past the limit cut it there; all of it empties it.
    ASSERT_TRUE(XoGRegionOffset(region.get(), limit / 2, INT32_MAX));
    EXPECT_TRUE(XoGRegionIsEmpty(region.get()));
    Region square = Make({{0, 0, 10, 10}});
    ASSERT_TRUE(XoGRegionOffset(square.get(), limit - 4, INT32_MIN));
    EXPECT_TRUE(XoGRegionIsEmpty(square.get()));
    Region strip = Make({{0, 0, 10, 10}});
    ASSERT_TRUE(XoGRegionOffset(strip.get(), limit - 4, -3));
    EXPECT_EQ(XoGRegionGetBounds(strip.get()), (XoGIntegerRectangle{limit - 4, -3, 4, 10}));
}

TEST(RegionTest, ScaleAndTranslationRoundOutwards) {
    struct Case {
        XoGIntegerRectangle rect;
        XoGAffineTransform transform;
        XoGIntegerRectangle expected;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, {1.5f, 0, 0, 1.5f, 0, 0}, {1, 1, 2, 2}},
        {{0, 0, 10, 4}, {1, 0, 0, 1, 2.5f, -3}, {2, -3, 11, 4}},
        // A negative scale flips the rectangle (it does not get a negative size).
        {{0, 0, 10, 10}, {-1, 0, 0, 1, 0, 0}, {-10, 0, 10, 10}},
        {{2, 3, 4, 5}, {1, 0, 0, -2, 0, 0}, {2, -16, 4, 10}},
    };
    for (const Case& c : cases) {
        Region region = Make({c.rect});
        XoGRegionRef mapped = nullptr;
        ASSERT_TRUE(XoGRegionCopyWithTransform(region.get(), c.transform, mapped));
        EXPECT_EQ(Rects(mapped), (std::vector<XoGIntegerRectangle>{c.expected})) << c.rect;
        XoGRegionDestroy(mapped);
    }

    // Each rectangle maps on its own: two 1-pixel squares scaled by 1.5 overlap after rounding.
    Region two = Make({{1, 0, 1, 1}, {2, 0, 1, 1}});
    XoGRegionRef mapped = nullptr;
    ASSERT_TRUE(XoGRegionCopyWithTransform(two.get(), {1.5f, 0, 0, 1.5f, 0, 0}, mapped));
    EXPECT_EQ(Rects(mapped), (std::vector<XoGIntegerRectangle>{{1, 0, 4, 2}}));
    XoGRegionDestroy(mapped);
}

TEST(RegionTest, RotationCoversThePixelsOfTheOutline) {
    // A square of 20 turned by 45 degrees about its centre (20, 20): the diamond |x − 20| + |y − 20|
    // ≤ 10√2, sampled at pixel centres, and not its bounding box.
    Region square = Make({{10, 10, 20, 20}});
    XoGAffineTransform t = XoGAffineTransformMakeTranslation(20, 20);
    t = XoGAffineTransformConcat(t, XoGAffineTransformMakeRotation(45));
    t = XoGAffineTransformConcat(t, XoGAffineTransformMakeTranslation(-20, -20));
    XoGRegionRef rotated = nullptr;
    ASSERT_TRUE(XoGRegionCopyWithTransform(square.get(), t, rotated));
    Grid pixels = Pixels(rotated);
    double reach = 10 * std::sqrt(2.0);
    int differences = 0, inside = 0;
    for (int y = kOrigin; y < kOrigin + kGrid; ++y)
        for (int x = kOrigin; x < kOrigin + kGrid; ++x) {
            double distance = std::abs(x + 0.5 - 20) + std::abs(y + 0.5 - 20);
            bool covered = pixels[size_t((y - kOrigin) * kGrid + (x - kOrigin))];
            inside += covered;
            // Centres within a hair of the outline may go either way.
            if (std::abs(distance - reach) > 1e-3 && covered != (distance < reach)) ++differences;
        }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(inside, 380); // the square's 400 pixels, give or take the outline
    EXPECT_FALSE(pixels[size_t((6 - kOrigin) * kGrid + (6 - kOrigin))]); // a corner of the bounding box
    XoGIntegerRectangle bounds = XoGRegionGetBounds(rotated);
    EXPECT_EQ(bounds.x, 6);
    EXPECT_EQ(bounds.width, 28u);
    ExpectBanded(Rects(rotated));
    XoGRegionDestroy(rotated);

    // A skew of a union: the two parts stay one set of pixels (shared edges leave no seam).
    Region two = Make({{0, 0, 10, 10}, {0, 10, 10, 10}});
    XoGRegionRef skewed = nullptr;
    ASSERT_TRUE(XoGRegionCopyWithTransform(two.get(), XoGAffineTransformMakeSkew(0.5f, 0), skewed));
    // Row y runs from x = y/2 + 1/4 to 10 more, sampled at pixel centres.
    Grid expected(kGrid * kGrid, false);
    for (int y = 0; y < 20; ++y)
        Fill(expected, {int32_t(std::ceil((y + 0.5) * 0.5 - 0.5)), y, 10, 1}, true);
    EXPECT_EQ(Pixels(skewed), expected);
    ExpectBanded(Rects(skewed));
    XoGRegionDestroy(skewed);
}

TEST(RegionTest, DegenerateTransformsGiveEmptyRegions) {
    Region region = Make({{0, 0, 10, 10}});
    const XoGAffineTransform transforms[] = {
        {0, 0, 0, 0, 5, 5},   {0, 1, 1, 0, 0, 0}, // a swap of the axes is a proper map, checked below
        {NAN, 0, 0, 1, 0, 0}, {1, 0, 0, 1, INFINITY, 0}, {1, 0.5f, NAN, 1, 0, 0},
    };
    for (const XoGAffineTransform& t : transforms) {
        XoGRegionRef mapped = nullptr;
        ASSERT_TRUE(XoGRegionCopyWithTransform(region.get(), t, mapped));
        if (t.b == 1)
            EXPECT_EQ(Rects(mapped), (std::vector<XoGIntegerRectangle>{{0, 0, 10, 10}}));
        else
            EXPECT_TRUE(XoGRegionIsEmpty(mapped));
        XoGRegionDestroy(mapped);
    }
    // A rotated region is scan-converted within the drawing range (±2^22) only: one far beyond it
    // maps to nothing instead of walking 2^29 rows.
    Region far = Make({{1 << 29, 1 << 29, 1 << 28, 1 << 28}});
    XoGRegionRef mapped = nullptr;
    ASSERT_TRUE(XoGRegionCopyWithTransform(far.get(), XoGAffineTransformMakeRotation(30), mapped));
    EXPECT_TRUE(XoGRegionIsEmpty(mapped));
    XoGRegionDestroy(mapped);
}

#ifdef TARVISH_FAULT_INJECTION
TEST(RegionTest, CreationFailsCleanly) {
    Region source = Make({{0, 0, 3, 3}});
    for (long n = 0; n < 2; ++n) {
        XoGRegionRef region = nullptr;
        XoMemoryFailAfter(n);
        bool made = n == 0 ? XoGRegionCreate(region) : XoGRegionCopy(source.get(), region);
        XoMemoryFailAfter(-1);
        XoErrorReset();
        if (n == 0) {
            EXPECT_FALSE(made);
        }
        EXPECT_EQ(made, region != nullptr);
        XoGRegionDestroy(region);
    }
}
#endif

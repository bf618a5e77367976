// The engine's regions: 16-bit rectangles in and out, clamping, union, transforms and iteration.
#include "rendering/engine_region.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Held {
    XoRegion region = nullptr;
    Held() { EXPECT_TRUE(XoRegionCreate(region)); }
    ~Held() { XoRegionDestroy(region); }
};

std::vector<XoRectangle> Rects(XoRegion region) {
    std::vector<XoRectangle> rects;
    XoRegionForEachRect(
        region,
        [](void* user_data, const XoRectangle& rect) {
            static_cast<std::vector<XoRectangle>*>(user_data)->push_back(rect);
            return true;
        },
        &rects);
    return rects;
}

void ExpectRect(const XoRectangle& rect, int x, int y, int width, int height) {
    EXPECT_EQ(rect.x, x);
    EXPECT_EQ(rect.y, y);
    EXPECT_EQ(rect.width, width);
    EXPECT_EQ(rect.height, height);
}

} // namespace

TEST(EngineRegionTest, RectanglesInAndOut) {
    Held held;
    EXPECT_TRUE(XoRegionIsEmpty(held.region));
    ExpectRect(XoRegionGetBounds(held.region), 0, 0, 0, 0);
    // An empty region calls the callback never.
    int calls = 0;
    EXPECT_TRUE(XoRegionForEachRect(
        held.region, [](void* count, const XoRectangle&) { return ++*static_cast<int*>(count) > 0; },
        &calls));
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(XoRegionIncludeRect(held.region, {-5, -5, 10, 10}));
    ExpectRect(XoRegionGetBounds(held.region), -5, -5, 10, 10);
    // Sizes are unsigned: 65535 wide from 32767 reaches far beyond 16 bits.
    ASSERT_TRUE(XoRegionSetRect(held.region, {32767, -32768, 65535, 65535}));
    XoGIntegerRectangle wide = XoGRegionGetBounds(held.region);
    EXPECT_EQ(wide.x, 32767);
    EXPECT_EQ(wide.width, 65535u);
    ASSERT_TRUE(XoRegionSetEmpty(held.region));
    EXPECT_TRUE(XoRegionIsEmpty(held.region));

    // Rectangles coming out are clamped into 16 bits.
    ASSERT_TRUE(XoGRegionAddRect(held.region, {-40000, 100000, 70000, 3}));
    ExpectRect(XoRegionGetBounds(held.region), -32768, 32767, 65535, 3);
    std::vector<XoRectangle> rects = Rects(held.region);
    ASSERT_EQ(rects.size(), 1u);
    ExpectRect(rects[0], -32768, 32767, 65535, 3);

    // None counts as empty and answers zero bounds; changes to none fail.
    EXPECT_TRUE(XoRegionIsEmpty(nullptr));
    ExpectRect(XoRegionGetBounds(nullptr), 0, 0, 0, 0);
    EXPECT_FALSE(XoRegionIncludeRect(nullptr, {0, 0, 1, 1}));
    EXPECT_FALSE(XoRegionForEachRect(
        nullptr, [](void*, const XoRectangle&) { return true; }, nullptr));
    XoRegionDestroy(nullptr);
}

TEST(EngineRegionTest, UnionsAndIteration) {
    Held a, b, result;
    ASSERT_TRUE(XoRegionIncludeRect(a.region, {0, 0, 10, 10}));
    ASSERT_TRUE(XoRegionIncludeRect(b.region, {20, 5, 10, 10}));
    ASSERT_TRUE(XoRegionSetRect(result.region, {100, 100, 1, 1}));
    ASSERT_TRUE(XoRegionSetToUnion(result.region, a.region, b.region));
    std::vector<XoRectangle> rects = Rects(result.region);
    ASSERT_EQ(rects.size(), 4u);
    ExpectRect(rects[0], 0, 0, 10, 5);
    ExpectRect(rects[1], 0, 5, 10, 5);
    ExpectRect(rects[2], 20, 5, 10, 5);
    ExpectRect(rects[3], 20, 10, 10, 5);
    // a is unchanged; a missing operand leaves the region as it was.
    ExpectRect(XoRegionGetBounds(a.region), 0, 0, 10, 10);
    EXPECT_FALSE(XoRegionSetToUnion(result.region, a.region, nullptr));
    ExpectRect(XoRegionGetBounds(result.region), 0, 0, 30, 15);
    // The union may name the region itself.
    ASSERT_TRUE(XoRegionSetToUnion(a.region, a.region, b.region));
    ExpectRect(XoRegionGetBounds(a.region), 0, 0, 30, 15);

    ASSERT_TRUE(XoRegionIncludeRegion(b.region, result.region));
    EXPECT_EQ(Rects(b.region).size(), 4u);
    // The walk stops at the first false.
    int calls = 0;
    EXPECT_FALSE(XoRegionForEachRect(
        b.region, [](void* count, const XoRectangle&) { return ++*static_cast<int*>(count) < 3; }, &calls));
    EXPECT_EQ(calls, 3);
}

TEST(EngineRegionTest, Transforms) {
    // Including through a scale of 1.5 unites floor(1.5 x), floor(1.5 y) to ceil(1.5 (x + w)),
    // ceil(1.5 (y + h)).
    Held held;
    XoRegionAndTransform pair = {held.region, XoGAffineTransformMakeScale(1.5f, 1.5f)};
    ASSERT_TRUE(XoRegionIncludeRectWithTransform(pair, {3, 5, 3, 1}));
    ExpectRect(XoRegionGetBounds(held.region), 4, 7, 5, 2);
    // A flip lands on the other side instead of vanishing; a non-finite map adds nothing.
    pair.transform = XoGAffineTransformMakeScale(-1, 1);
    ASSERT_TRUE(XoRegionIncludeRectWithTransform(pair, {10, 0, 5, 1}));
    ExpectRect(Rects(held.region)[0], -15, 0, 5, 1);
    pair.transform = {NAN, 0, 0, 1, 0, 0};
    XoRectangle before = XoRegionGetBounds(held.region);
    ASSERT_TRUE(XoRegionIncludeRectWithTransform(pair, {1, 1, 1, 1}));
    ExpectRect(XoRegionGetBounds(held.region), before.x, before.y, before.width, before.height);
    // Mapped bounds beyond 16 bits are clamped.
    pair.transform = XoGAffineTransformMakeScale(1000, 1);
    ASSERT_TRUE(XoRegionSetEmpty(held.region));
    ASSERT_TRUE(XoRegionIncludeRectWithTransform(pair, {-100, 0, 200, 1}));
    ExpectRect(XoRegionGetBounds(held.region), -32768, 0, 65535, 1);

    // A copy through a transform maps the whole region.
    Held square;
    ASSERT_TRUE(XoRegionSetRect(square.region, {1, 1, 1, 1}));
    XoRegion copy = nullptr;
    ASSERT_TRUE(XoRegionCopyWithTransform(square.region, XoGAffineTransformMakeScale(1.5f, 1.5f), copy));
    ExpectRect(XoRegionGetBounds(copy), 1, 1, 2, 2);
    XoRegionDestroy(copy);
}

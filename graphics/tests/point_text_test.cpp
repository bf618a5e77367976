// The point-list reader: pairs in any separation, separators for unread pairs and empty lines,
// appending to the caller's points, and clean failure without memory.
#include "foundation/tests/string_test_support.h"
#include "foundation/values/memory.h"
#include "graphics/point_text.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Owns the array the reader hands back through the reference and frees it on leaving scope, so a
// list must not be copied: both copies would free the same block.
struct PointList {
    XoPoint* points = nullptr;
    uint32_t count = 0;
    ~PointList() { XoMemoryDeallocate(points); }
    std::vector<std::pair<int, int>> pairs() const {
        std::vector<std::pair<int, int>> result;
        for (uint32_t i = 0; i < count; ++i)
            result.emplace_back(points[i].x, points[i].y);
        return result;
    }
};

using Pairs = std::vector<std::pair<int, int>>;
// Stands in the list where a pair could not be read, so a real point with these coordinates would
// look the same.
constexpr std::pair<int, int> kSeparator = {-32768, -32768};

TEST(NumberFormat, PointLists) {
    // A false result still comes with points: in "1,2\n3" the 3 has no partner, which gives {1, 2}
    // and then a separator. A final newline does not count as an empty line, and 3.5 is read as 4.
    struct {
        const char* text;
        bool complete;
        Pairs points;
    } cases[] = {
        {"1,2\n3,4\n\n5,6", false, {{1, 2}, {3, 4}, kSeparator, {5, 6}}},
        {"1,2\n3,4\n", true, {{1, 2}, {3, 4}}},
        {"1 2 3 4", true, {{1, 2}, {3, 4}}},
        {"1,2 ; 3.5,-4 | 5,6", true, {{1, 2}, {4, -4}, {5, 6}}},
        {"1,2\n3", false, {{1, 2}, kSeparator}},
        {"x", false, {kSeparator}},
        {"", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PointList list;
        EXPECT_EQ(XoStringToPointList(list.points, list.count, MakeNative(c.text).get()), c.complete);
        EXPECT_EQ(list.pairs(), c.points);
    }
}

TEST(NumberFormat, PointListsAppendToTheCallersPoints) {
    PointList list;
    ASSERT_TRUE(XoStringToPointList(list.points, list.count, MakeNative("1,2").get()));
    ASSERT_TRUE(XoStringToPointList(list.points, list.count, MakeNative("3,4 5,6").get()));
    EXPECT_EQ(list.pairs(), (Pairs{{1, 2}, {3, 4}, {5, 6}}));
}

#ifdef TARVISH_FAULT_INJECTION
TEST(NumberFormat, PointListsFailCleanlyWithoutMemory) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::to_string(i) + "," + std::to_string(-i) + "\n";
    // Built before any failure is armed, so that only the reader's own allocations can fail.
    XoStringHolder string = MakeNative(text);
    // Each round lets the failure come one allocation later; the loop ends at the first n with
    // which the whole text is read.
    for (long n = 0;; ++n) {
        PointList list;
        ASSERT_TRUE(XoStringToPointList(list.points, list.count, MakeNative("7,8").get()));
        XoPoint* before = list.points;
        XoMemoryFailAfter(n);
        bool complete = XoStringToPointList(list.points, list.count, string.get());
        // Disarmed at once, because the next round has to allocate its starting list.
        XoMemoryFailAfter(-1);
        if (complete) {
            // The 40 pairs read plus the {7, 8} already there.
            EXPECT_EQ(list.count, 41u);
            break;
        }
        EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
        // The caller's block stays in place with its one point, even when the failure comes after
        // some pairs were read.
        EXPECT_EQ(list.points, before);
        EXPECT_EQ(list.pairs(), (Pairs{{7, 8}}));
    }
}
#endif

} // namespace

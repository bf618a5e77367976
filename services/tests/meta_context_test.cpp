// The recording context: what a drawing call records, how attribute records are shared, when a
// layer makes a group, and what replay and the page walk do with the marks.
#include "services/printing/meta_context.h"

#include "foundation/text/string.h"
#include "graphics/geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A recording whose device renders natively every mark but groups and keeps the raster areas.
class Recording : public XoMetaContext {
  public:
    explicit Recording(const XoRectangle& page = {0, 0, 200, 200}) : XoMetaContext(page) {}

    // Both lists grow with each renderPage() call, so a test that walks the page twice clears them
    // in between. The pointers are borrowed from the recording, not owned.
    std::vector<const XoMark*> native;
    std::vector<XoRectangle> rasters;
    bool groups_native = false;

    // Follows the sibling links below the root without going into groups, so a layer that became a
    // group counts as one mark however many it holds.
    std::vector<const XoMark*> top() const {
        std::vector<const XoMark*> marks;
        for (const XoMark* mark = root()->first; mark != nullptr; mark = mark->next)
            marks.push_back(mark);
        return marks;
    }

  protected:
    bool canRenderNatively(const XoMark* mark) override {
        return groups_native || mark->kind != kXoMarkGroup;
    }
    void renderNatively(const XoMark* mark) override { native.push_back(mark); }
    // Notes the area and answers false with a null context, so a test sees which rectangles would
    // be rastered without a pixel target being made.
    bool beginRaster(const XoRectangle& rect, XoGContext*& r_context) override {
        rasters.push_back(rect);
        r_context = nullptr;
        return false;
    }
    void endRaster() override {}
};

TEST(MetaContextTest, RecordsNothingForEmptyText) {
    Recording recording;
    recording.drawText(0, 10, kXoEmptyString, nullptr, false, 0, 0);
    recording.drawTextSubstring(0, 10, kXoEmptyString, 0, 0, nullptr, false, 0, 0);
    EXPECT_TRUE(recording.top().empty());
}

TEST(MetaContextTest, SharesRecordsUntilAnAttributeChanges) {
    Recording recording;
    recording.setForeground({0xFFFF, 0, 0});
    recording.fillRect({0, 0, 10, 10}, false);
    // The same red set again must not start a new record: the checks below compare record
    // addresses, not colours, so equal values in two records would fail.
    recording.setForeground({0xFFFF, 0, 0});
    recording.fillRect({20, 0, 10, 10}, false);
    recording.setForeground({0, 0, 0xFFFF});
    recording.fillRect({40, 0, 10, 10}, false);
    recording.setLineAttributes(3, kXoLineStyleSolid, kXoCapRound, kXoJoinMiter);
    // With true the width 3 outline is recorded with an inset of 3; the call with false below
    // gives an inset of 0.
    recording.drawRect({0, 20, 10, 10}, true);
    recording.setDashes(0, reinterpret_cast<const uint8_t*>("\x02\x02"), 2);
    recording.drawRect({0, 40, 10, 10}, false);
    auto marks = recording.top();
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks[0]->fill, marks[1]->fill);
    EXPECT_NE(marks[1]->fill, marks[2]->fill);
    EXPECT_EQ(marks[2]->fill->colour.blue, 0xFFFF);
    EXPECT_EQ(marks[0]->stroke, nullptr);
    ASSERT_NE(marks[3]->stroke, nullptr);
    EXPECT_EQ(static_cast<const XoShapeMark*>(marks[3])->inset, 3);
    // A dash change after a mark used the stroke makes a new record that keeps the width.
    ASSERT_NE(marks[4]->stroke, marks[3]->stroke);
    EXPECT_EQ(marks[4]->stroke->width, 3);
    EXPECT_EQ(marks[4]->stroke->dash_length, 2);
    EXPECT_EQ(static_cast<const XoShapeMark*>(marks[4])->inset, 0);
}

TEST(MetaContextTest, LayersMakeGroupsOnlyWhenTheyComposite) {
    Recording recording;
    // At the opening opacity begin() and end() leave no trace: the rectangle between them lands
    // directly under the root as the first of the three marks.
    recording.begin(false);
    recording.fillRect({0, 0, 10, 10}, false);
    recording.end();
    recording.setOpacity(128);
    recording.begin(false);
    // The group must keep the 128 in force at begin(), whatever is set once it has begun.
    recording.setOpacity(255);
    recording.fillRect({0, 0, 10, 10}, false);
    recording.end();
    recording.fillRect({50, 50, 10, 10}, false);
    auto marks = recording.top();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0]->kind, kXoMarkRectangle);
    ASSERT_EQ(marks[1]->kind, kXoMarkGroup);
    const auto* group = static_cast<const XoGroupMark*>(marks[1]);
    EXPECT_EQ(group->opacity, 128);
    ASSERT_NE(group->first, nullptr);
    // Equal ends of a child list that is not null mean exactly one child, so the rectangle drawn
    // after end() went to the root and not into the group.
    EXPECT_EQ(group->first, group->last);
    EXPECT_EQ(marks[2]->kind, kXoMarkRectangle);
}

TEST(MetaContextTest, ReplaySkipsMarksOutsideTheClipAndKeepsShapes) {
    Recording recording;
    XoPoint points[] = {{0, 0}, {10, 0}, {10, 10}};
    recording.drawLines(points, 3, true);
    recording.fillPolygon(points, 3);
    recording.drawLink("top", {0, 0, 10, 10});
    // The clip puts the group at 100 to 150 on both axes, clear of the 0 to 50 replay clip used
    // first and inside the 0 to 200 one used second.
    recording.clipRect({100, 100, 50, 50});
    recording.setOpacity(100);
    recording.begin(true);
    recording.fillRect({100, 100, 10, 10}, false);
    recording.end();

    Recording target;
    for (const XoMark* mark : recording.top())
        recording.replayMark(&target, mark, nullptr, {0, 0, 50, 50});
    auto replayed = target.top();
    // The link draws nothing and the group lies outside the clip.
    ASSERT_EQ(replayed.size(), 2u);
    ASSERT_EQ(replayed[0]->kind, kXoMarkPolygon);
    EXPECT_NE(replayed[0]->stroke, nullptr);
    EXPECT_TRUE(static_cast<const XoPolygonMark*>(replayed[0])->closed);
    EXPECT_EQ(static_cast<const XoPolygonMark*>(replayed[0])->count, 3);
    ASSERT_EQ(replayed[1]->kind, kXoMarkPolygon);
    // Both shapes come back as polygons, so the null stroke is what shows that this one was filled
    // and not outlined.
    EXPECT_EQ(replayed[1]->stroke, nullptr);

    Recording inside;
    for (const XoMark* mark : recording.top())
        recording.replayMark(&inside, mark, nullptr, {0, 0, 200, 200});
    auto all = inside.top();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]->kind, kXoMarkGroup);
    EXPECT_EQ(static_cast<const XoGroupMark*>(all[2])->opacity, 100);
}

TEST(MetaContextTest, PageWalkRastersWhatTheDeviceCannotDraw) {
    Recording recording;
    recording.fillRect({0, 0, 10, 10}, false);
    recording.setClip({20, 30, 40, 50});
    recording.setOpacity(128);
    recording.begin(true);
    recording.setOpacity(255);
    recording.fillRect({25, 35, 10, 10}, false);
    recording.end();
    recording.renderPage();
    ASSERT_EQ(recording.native.size(), 1u);
    EXPECT_EQ(recording.native[0]->kind, kXoMarkRectangle);
    ASSERT_EQ(recording.rasters.size(), 1u);
    // The raster covers the group's clip, from x 20 and 40 wide, and not just the rectangle inside
    // it, which starts at 25 and is 10 wide.
    EXPECT_EQ(recording.rasters[0].x, 20);
    EXPECT_EQ(recording.rasters[0].width, 40);

    // A device that draws groups walks them itself.
    recording.native.clear();
    recording.rasters.clear();
    recording.groups_native = true;
    recording.renderPage();
    // The two are the first rectangle and the group. The rectangle inside the group is not handed
    // over separately, since walking it is left to the device.
    EXPECT_EQ(recording.native.size(), 2u);
    EXPECT_TRUE(recording.rasters.empty());
}

} // namespace

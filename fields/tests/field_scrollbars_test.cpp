// The mouse on a field's own scrollbars, headless, on a card with a script that logs the field's
// messages: the arrows scroll by a line, the page areas by the visible height less a line, Shift
// on an arrow goes to the start or the end, the thumb drags the text, a double click on an arrow
// is two steps; none of it reaches the text (no caret, no word, no hilited line of a list, no
// "mouseDown"), and the field reports each new scroll with "scrollbarDrag". Lines are 13 pixels
// high in Liberation Mono 10.
#include "fields/field.h"
#include "fields/tests/field_card_fixture.h"

#include "controls/scrollbar.h"
#include "objects/input_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t kLine = 13;

class FieldScrollbarTest : public XoFieldOnCardFixture {
  protected:
    void SetUp() override {
        XoFieldOnCardFixture::SetUp();
        makeField("Text", kXoFieldFlagDontWrap, XoFieldTestNumberedLines(30),
                  {"mouseDown", "mouseUp", "mouseRelease", "selectionChanged", "scrollbarDrag",
                   "mouseDoubleDown", "mouseDoubleUp"});
        field->setShowScrollbar(false, true);
        bar = field->getVScrollbar();
        ASSERT_NE(bar, nullptr);
        ClearLog();
    }
    // The card moves the mouse over the field before a press: the control's last position.
    void Press(XoPoint at, uint32_t modifiers = 0) {
        Xomodifierstate = modifiers;
        field->handleMouseMove(at.x, at.y);
        field->handleMouseDown(1);
    }
    void Release(XoPoint at) {
        field->handleMouseMove(at.x, at.y);
        field->handleMouseUp(1, false);
        Xomodifierstate = 0;
    }
    void Click(XoPoint at, uint32_t modifiers = 0) {
        Press(at, modifiers);
        Release(at);
    }

  public:
    // Points of the bar: the middle of the up and down arrows, the track just above the bottom
    // arrow, the thumb's middle.
    XoPoint upArrow() const {
        XoRectangle r = bar->getRect();
        return {int16_t(r.x + r.width / 2), int16_t(r.y + 5)};
    }
    XoPoint downArrow() const {
        XoRectangle r = bar->getRect();
        return {int16_t(r.x + r.width / 2), int16_t(r.y + r.height - 5)};
    }
    XoPoint lowTrack() const {
        XoRectangle r = bar->getRect();
        return {int16_t(r.x + r.width / 2), int16_t(r.y + r.height - r.width - 3)};
    }
    XoPoint highTrack() const {
        XoRectangle r = bar->getRect();
        return {int16_t(r.x + r.width / 2), int16_t(r.y + r.width + 3)};
    }
    XoRectangle thumb() const { return bar->getThumbRect(bar->getThumbPos()); }
    XoPoint thumbMiddle() const {
        XoRectangle t = thumb();
        return {int16_t(t.x + t.width / 2), int16_t(t.y + t.height / 2)};
    }

  protected:
    int32_t maxScroll() {
        int32_t before = field->getVScroll();
        field->vscroll(1 << 20, false);
        int32_t limit = field->getVScroll();
        field->vscroll(before - limit, false);
        ClearLog();
        return limit;
    }
    static std::string Drag(int32_t scroll) { return "scrollbarDrag " + std::to_string(scroll) + ";"; }

    XoScrollbar* bar = nullptr;
};

TEST_F(FieldScrollbarTest, ArrowsAndPageAreasScrollTheTextAndTouchNothingOfIt) {
    int32_t page = field->getVisibleHeight() - kLine;
    int32_t end = maxScroll();
    ASSERT_GT(end, 2 * page) << "30 lines scroll by more than two pages";
    struct Case {
        const char* what;
        XoPoint (FieldScrollbarTest::*point)() const;
        uint32_t modifiers;
        int32_t from, to;
    } cases[] = {
        {"the down arrow", &FieldScrollbarTest::downArrow, 0, 0, kLine},
        {"the up arrow", &FieldScrollbarTest::upArrow, 0, 3 * kLine, 2 * kLine},
        {"below the thumb", &FieldScrollbarTest::lowTrack, 0, 0, page},
        {"above the thumb", &FieldScrollbarTest::highTrack, 0, 2 * page, page},
        {"Shift on the down arrow", &FieldScrollbarTest::downArrow, kXoEventModifierShift, kLine, end},
        {"Shift on the up arrow", &FieldScrollbarTest::upArrow, kXoEventModifierShift, end, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->vscroll(c.from - field->getVScroll(), false);
        ASSERT_EQ(field->getVScroll(), c.from);
        ClearLog();
        Click((this->*c.point)(), c.modifiers);
        EXPECT_EQ(field->getVScroll(), c.to);
        EXPECT_EQ(bar->getThumbPos(), c.to) << "the thumb stands at the scroll";
        EXPECT_EQ(Log(), Drag(c.to)) << "the field reports its scroll, and the press is no text press";
        EXPECT_FALSE(field->hasState(kXoObjectStateFocused)) << "a press on a scrollbar takes no focus";
        EXPECT_FALSE(field->hasSelection());
    }
    // The scroll stops at the end: a press on the down arrow there changes nothing and says so.
    field->vscroll(end, false);
    ClearLog();
    Click(downArrow());
    EXPECT_EQ(field->getVScroll(), end);
    EXPECT_EQ(Log(), "");
    // The text beside the bar is still the text's: a click there places the caret.
    field->vscroll(-field->getVScroll(), false);
    ClearLog();
    Click({40, 20});
    EXPECT_TRUE(field->hasState(kXoObjectStateFocused));
    int32_t start = -1, finish = -1;
    ASSERT_TRUE(field->getSelectedRange(start, finish, false));
    EXPECT_EQ(start, finish);
}

TEST_F(FieldScrollbarTest, TheThumbDragsTheTextAndLetsGoAtTheRelease) {
    XoRectangle before = thumb();
    ASSERT_GT(before.height, 0);
    XoPoint grip = thumbMiddle();
    Press(grip);
    for (int16_t dy : {10, 20, 30}) {
        field->handleMouseMove(grip.x, int16_t(grip.y + dy));
        EXPECT_EQ(field->getVScroll(), int32_t(bar->getThumbPos())) << dy;
    }
    Release({grip.x, int16_t(grip.y + 30)});
    XoRectangle after = thumb();
    EXPECT_NEAR(after.y, before.y + 30, 1) << "the thumb follows the pointer";
    int32_t scrolled = field->getVScroll();
    EXPECT_GT(scrolled, 3 * kLine);
    std::string log = Log();
    EXPECT_NE(log.find(Drag(scrolled)), std::string::npos) << log;
    EXPECT_EQ(log.find("mouse"), std::string::npos) << "no press reached the text: " << log;
    EXPECT_EQ(log.size() - Drag(scrolled).size(), log.rfind(Drag(scrolled))) << "the last report: " << log;
    // Released, the bar holds the mouse no more: a move over the text leaves the scroll alone.
    field->handleMouseMove(grip.x - 100, int16_t(grip.y + 60));
    EXPECT_EQ(field->getVScroll(), scrolled);
    EXPECT_FALSE(field->hasState(kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab));
}

TEST_F(FieldScrollbarTest, ADoubleClickOnAnArrowStepsTwiceAndSelectsNoWord) {
    Press(downArrow());
    Release(downArrow());
    field->handleDoubleDown(1);
    field->handleDoubleUp(1);
    EXPECT_EQ(field->getVScroll(), 2 * kLine);
    EXPECT_EQ(Log(), Drag(kLine) + Drag(2 * kLine)) << "no mouseDoubleDown, no word";
    EXPECT_FALSE(field->hasSelection());
    // On the text the same double click selects the word under it.
    Press({26, 20});
    Release({26, 20});
    field->handleDoubleDown(1);
    field->handleDoubleUp(1);
    EXPECT_TRUE(field->hasSelection());
}

TEST_F(FieldScrollbarTest, TheMouseLeavingLetsTheBarGo) {
    Press(thumbMiddle());
    field->handleMouseLeave();
    EXPECT_FALSE(field->hasState(kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab));
    EXPECT_FALSE(bar->hasState(kXoScrollbarStateDragging));
    field->handleMouseUp(1, true);
    // The bar takes the next press as its own again.
    Click(downArrow());
    EXPECT_EQ(field->getVScroll(), kLine);
}

TEST_F(FieldScrollbarTest, APressOnAListsScrollbarHilitesNoLine) {
    field->setFlag(true, kXoFieldFlagListBehavior | kXoFieldFlagLockText);
    Click(downArrow());
    std::vector<uint32_t> hilited;
    field->getHilitedLines(hilited);
    EXPECT_TRUE(hilited.empty());
    EXPECT_EQ(field->getVScroll(), kLine);
    EXPECT_EQ(Log(), Drag(kLine));
    // The list of a popup menu keys on from the line at the top of its view.
    field->setFlag(true, kXoFieldFlagAutoArm);
    Click(downArrow());
    ASSERT_EQ(field->getVScroll(), 2 * kLine);
    ASSERT_TRUE(field->listKeyDown(kXoKeyDown));
    field->getHilitedLines(hilited);
    EXPECT_EQ(hilited, std::vector<uint32_t>({4}));
}

} // namespace

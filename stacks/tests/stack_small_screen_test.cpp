// Stacks opening on a small screen (a display without windows that reports a 640 x 480 screen
// whose working area leaves a 24-pixel panel at the top): a window nobody placed is moved onto
// the screen (a titled one keeps its top 16 pixels down), one a script placed or one formatted
// for printing stays where it is, top-level windows keep to the window-bounding rectangle. A
// button's menu of 80 items is cut to the working area and scrolls: by the pointer resting on
// its arrows (slowly, fast beyond the window, by the stack's timer), by the wheel, and to keep
// the keyboard's item in view; closed, it is whole again.
#include "controls/button.h"
#include "exec/interface_settings.h"
#include "fields/field.h"
#include "foundation/values/name.h"
#include "objects/deletion_pool.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "platform/windows/system_interface.h"
#include "rendering/engine_fonts.h"
#include "runtime/display.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include "stacks/tests/rect_test_support.h"

#include <gtest/gtest.h>

namespace {

using Rect = TestRect;
constexpr auto Of = TestRectOf;

const XoRectangle kScreen{0, 0, 640, 480};
const XoRectangle kWorking{0, 24, 640, 456};

class SmallScreen : public XoHeadlessDisplay {
  public:
    bool getScreenRectangle(bool working, XoRectangle& r_rect) override {
        r_rect = working ? kWorking : kScreen;
        return true;
    }
};

TEST(StackConstrain, AWindowIsMovedOntoItsBounds) {
    struct Case {
        const char* what;
        XoRectangle rect;
        bool title;
        Rect moved;
    };
    const XoRectangle bounds = kWorking;
    const Case cases[] = {
        {"inside stays", {100, 100, 200, 100}, true, {100, 100, 200, 100}},
        {"past the right and the bottom", {600, 450, 200, 100}, false, {440, 380, 200, 100}},
        {"past the left and the top", {-50, -40, 200, 100}, false, {0, 24, 200, 100}},
        {"a title bar keeps 16 pixels below the top", {10, 20, 200, 100}, true, {10, 40, 200, 100}},
        {"the bottom limit is the bounds' bottom with a title too",
         {10, 470, 200, 100},
         true,
         {10, 380, 200, 100}},
        {"wider and taller than the space: left and top on the limits",
         {-300, 700, 900, 600},
         true,
         {0, 40, 900, 600}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Of(XoStackConstrainToBounds(test.rect, bounds, test.title)), test.moved) << test.what;
}

class SmallScreenTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        saved = Xoscreen;
        Xoscreen = &display;
        saved_bounds = Xowindowboundingrect;
        Xowindowboundingrect = {0, 0, 0, 0};
    }
    void TearDown() override {
        while (XoStack* main = Xodispatcher->getFirstStack()) {
            main->close();
            Xodispatcher->removeStack(main);
            delete main;
        }
        XoDeletedObjectPool::drain();
        Xowindowboundingrect = saved_bounds;
        Xoscreen = saved;
        ScriptErrorsFixture::TearDown();
    }
    // A stack at the rectangle as a stack file leaves it: not placed by anybody yet.
    XoStack* make(const char* name, XoRectangle rect) {
        auto* stack = new XoStack();
        stack->setNameFromCString(name);
        Xodispatcher->appendStack(stack);
        stack->setRect(rect);
        stack->setState(false, kXoStackStatePositionSet);
        return stack;
    }

    SmallScreen display;
    XoDisplay* saved = nullptr;
    XoRectangle saved_bounds{};
};

TEST_F(SmallScreenTest, AStackNobodyPlacedOpensOnTheScreen) {
    XoStack* stack = make("Far", {900, 700, 300, 200});
    ASSERT_TRUE(stack->openRect(stack->getRect(), 1, nullptr, 0, 0));
    EXPECT_EQ(Of(stack->getRect()), (Rect{340, 280, 300, 200}));
    // A titled one reaching past the top-left corner keeps its title bar on the screen.
    XoStack* titled = make("Titled", {-40, -40, 100, 100});
    ASSERT_TRUE(titled->openRect(titled->getRect(), 3, nullptr, 0, 0));
    EXPECT_EQ(Of(titled->getRect()), (Rect{0, 40, 100, 100}));
}

TEST_F(SmallScreenTest, AStackAScriptPlacedOrOneFormattedForPrintingStaysWhereItIs) {
    XoStack* placed = make("Placed", {0, 0, 300, 200});
    placed->setRect({900, 700, 300, 200});
    ASSERT_TRUE(placed->openRect(placed->getRect(), 1, nullptr, 0, 0));
    EXPECT_EQ(Of(placed->getRect()), (Rect{900, 700, 300, 200}));
    XoStack* printed = make("Printed", {900, 700, 300, 200});
    printed->setFlag(true, kXoStackFlagFormatForPrinting);
    ASSERT_TRUE(printed->openRect(printed->getRect(), 1, nullptr, 0, 0));
    EXPECT_EQ(Of(printed->getRect()), (Rect{900, 700, 300, 200}));
    // Opening does not count as placing: closed and opened again it is kept on the screen.
    XoStack* again = make("Again", {900, 700, 300, 200});
    ASSERT_TRUE(again->openRect(again->getRect(), 1, nullptr, 0, 0));
    again->close();
    again->placeRect({-500, 10, 300, 200});
    ASSERT_TRUE(again->openRect(again->getRect(), 1, nullptr, 0, 0));
    EXPECT_EQ(Of(again->getRect()), (Rect{0, 40, 300, 200}));
}

TEST_F(SmallScreenTest, TopLevelWindowsKeepToTheBoundingRectangleAndDialogsToTheWorkingArea) {
    Xowindowboundingrect = {100, 100, 400, 300};
    XoStack* top = make("Top", {0, 0, 200, 100});
    ASSERT_TRUE(top->openRect(top->getRect(), 1, nullptr, 0, 0));
    EXPECT_EQ(Of(top->getRect()), (Rect{100, 116, 200, 100}));
    // A dialog centred on a rectangle off the screen lands on the working area.
    XoStack* dialog = make("Dialog", {0, 0, 200, 100});
    ASSERT_TRUE(dialog->openRect({1000, 1000, 100, 100}, 15, nullptr, 0, 0));
    EXPECT_EQ(Of(dialog->getRect()), (Rect{440, 380, 200, 100}));
}

// A stack with a popup and a pulldown button, each of 80 items.
class SmallScreenMenuTest : public SmallScreenTest {
  protected:
    void SetUp() override {
        SmallScreenTest::SetUp();
        owner = make("Owner", {40, 40, 400, 300});
        ASSERT_TRUE(owner->openRect(owner->getRect(), 1, nullptr, 0, 0));
        Xodefaultstack.assign(owner);
        std::string lines;
        for (int i = 1; i <= 80; i++)
            lines.append(i > 1 ? "\n" : "").append("Item ").append(std::to_string(i));
        popup = add("Popup", {10, 10, 100, 24}, kXoButtonMenuPopup, lines);
        pulldown = add("File", {200, 0, 60, 20}, kXoButtonMenuPulldown, lines);
        saved_slow = Xomenuscrollslowdelay;
        saved_fast = Xomenuscrollfastdelay;
        // Delays far longer than anything a step takes, so that which one was asked shows.
        Xomenuscrollslowdelay = 5000;
        Xomenuscrollfastdelay = 1000;
    }
    void TearDown() override {
        for (XoButton* button : {popup, pulldown})
            if (button != nullptr) {
                button->closeMenu(false, true);
                button->close();
            }
        Xomenuscrollslowdelay = saved_slow;
        Xomenuscrollfastdelay = saved_fast;
        Xodefaultstack.clear();
        SmallScreenTest::TearDown();
        XoFontFinalize();
    }
    XoButton* add(const char* name, XoRectangle rect, uint8_t mode, const std::string& text) {
        auto* button = new XoButton();
        button->setNameFromCString(name);
        button->setRectAndGeometry(rect);
        button->setParent(owner->getCurrentCard());
        button->setIdValue(owner->newId());
        owner->appendControl(button);
        owner->getCurrentCard()->addControl(button);
        button->setStyle(kXoButtonShapeMenu);
        button->setMenuModeValue(mode);
        button->setText(MakeNativeString(text).get());
        button->open();
        return button;
    }
    // The n-th item of the button's menu.
    static XoButton* item(XoButton* button, int32_t n) {
        XoStack* menu = XoStack::From(button->getMenu());
        return XoButton::From(menu->getCurrentCard()->findByNumber(n, kXoObjectTypeButton, kXoCardPartAll));
    }
    // How long after `since` the menu's "internal" timer is due (negative when none waits).
    static double timerDue(XoStack* menu, double since) {
        for (const XoPendingMessage& entry : Xoscreen->getPendingMessages())
            if (entry.target.get() == menu && XoNameIsEqualToCaseless(entry.name, XoNAME("internal")))
                return entry.time - since;
        return -1;
    }

    XoStack* owner = nullptr;
    XoButton* popup = nullptr;
    XoButton* pulldown = nullptr;
    uint32_t saved_slow = 0;
    uint32_t saved_fast = 0;
};

TEST_F(SmallScreenMenuTest, ATallMenuIsCutToTheWorkingAreaAndWholeAgainWhenClosed) {
    ASSERT_TRUE(popup->findMenu(true));
    XoStack* menu = XoStack::From(popup->getMenu());
    const uint16_t natural = menu->getRect().height;
    ASSERT_GT(natural, kWorking.height) << "80 items are taller than the working area";
    popup->setMousePosition(50, 20);
    ASSERT_TRUE(popup->openMenu(false));
    // A popup taller than the area fills it but 8 pixels at each end, and keeps that height.
    EXPECT_EQ(Of(menu->getRect()), (Rect{90, 32, menu->getRect().width, 440}));
    EXPECT_TRUE(menu->isScrollingMenu());
    EXPECT_TRUE(menu->isMenuShortened());
    EXPECT_EQ(menu->getMenuHeight(), natural);
    EXPECT_EQ(menu->getMinHeight(), 440);
    EXPECT_EQ(menu->getMaxHeight(), 440);
    EXPECT_EQ(menu->getMenuScroll(), 0);
    const int32_t step = item(popup, 1)->getRect().height;
    menu->scrollMenu(-3 * step, false);
    EXPECT_EQ(item(popup, 1)->getRect().y, 2 - 3 * step) << "the items move with the content";
    popup->closeMenu(false, true);
    EXPECT_EQ(menu->getRect().height, natural);
    EXPECT_EQ(menu->getMenuScroll(), 0);
    EXPECT_EQ(item(popup, 1)->getRect().y, 2);
    EXPECT_EQ(menu->getMinHeight(), natural);
    EXPECT_EQ(menu->getMaxHeight(), natural);
    // A pulldown near the top of the area opens under its button, cut to the area's bottom.
    ASSERT_TRUE(pulldown->openMenu(false));
    XoStack* file = XoStack::From(pulldown->getMenu());
    EXPECT_EQ(Of(file->getRect()), (Rect{240, 60, file->getRect().width, 480 - 8 - 60}));
    EXPECT_TRUE(file->isMenuShortened());
}

TEST_F(SmallScreenMenuTest, ThePointerOnAnArrowScrollsByTheTimerSlowlyInsideAndFastBeyond) {
    popup->setMousePosition(50, 20);
    ASSERT_TRUE(popup->openMenu(false));
    XoStack* menu = XoStack::From(popup->getMenu());
    const int32_t step = item(popup, 1)->getRect().height, height = menu->getRect().height;
    // Nothing above: the top does not scroll.
    EXPECT_FALSE(menu->trackMenuScroll(20, 2));
    EXPECT_EQ(menu->getMenuScroll(), 0);
    // On the bottom arrow one step at once, the next after the slow delay.
    double since = XoSystemGetCurrentTime();
    EXPECT_TRUE(menu->trackMenuScroll(20, int16_t(height - 6)));
    EXPECT_EQ(menu->getMenuScrollState(), 4);
    EXPECT_EQ(menu->getMenuScroll(), -step);
    EXPECT_GE(timerDue(menu, since), 4.999);
    menu->handleTimer(XoNAME("internal"), nullptr);
    EXPECT_EQ(menu->getMenuScroll(), -2 * step);
    // Below the window: fast.
    EXPECT_TRUE(menu->trackMenuScroll(20, int16_t(height + 30)));
    EXPECT_EQ(menu->getMenuScrollState(), 6);
    since = XoSystemGetCurrentTime();
    menu->handleTimer(XoNAME("internal"), nullptr);
    EXPECT_EQ(menu->getMenuScroll(), -3 * step);
    double due = timerDue(menu, since);
    EXPECT_GE(due, 0.999);
    EXPECT_LT(due, 4.0);
    // Scrolled, the top arrow brings it back (the timer that runs carries on, in the new way),
    // and stops at the top.
    EXPECT_TRUE(menu->trackMenuScroll(20, 3));
    EXPECT_EQ(menu->getMenuScrollState(), 3);
    EXPECT_EQ(menu->getMenuScroll(), -3 * step);
    menu->handleTimer(XoNAME("internal"), nullptr);
    EXPECT_EQ(menu->getMenuScroll(), -2 * step);
    for (int i = 0; i < 4; i++)
        menu->handleTimer(XoNAME("internal"), nullptr);
    EXPECT_EQ(menu->getMenuScroll(), 0);
    EXPECT_EQ(menu->getMenuScrollState(), 0) << "the top reached ends the scrolling";
    // The middle of the menu stops it: a timer left over does nothing.
    EXPECT_TRUE(menu->trackMenuScroll(20, int16_t(height - 2)));
    EXPECT_FALSE(menu->trackMenuScroll(20, int16_t(height / 2)));
    int16_t scroll = menu->getMenuScroll();
    menu->handleTimer(XoNAME("internal"), nullptr);
    EXPECT_EQ(menu->getMenuScroll(), scroll);
    // At the bottom the last step is what is left, and the scrolling ends there.
    EXPECT_TRUE(menu->trackMenuScroll(20, int16_t(height + 30)));
    for (int i = 0; i < 100 && menu->getMenuScrollState() != 0; i++)
        menu->handleTimer(XoNAME("internal"), nullptr);
    EXPECT_EQ(menu->getMenuHeight() + menu->getMenuScroll(), height);
    XoRectangle last = item(popup, 80)->getRect();
    EXPECT_EQ(last.y + last.height, height - 2) << "the last item ends at the border";
}

TEST_F(SmallScreenMenuTest, TheWheelAndTheKeyboardBringItemsIntoView) {
    popup->setMousePosition(50, 20);
    ASSERT_TRUE(popup->openMenu(false));
    XoStack* menu = XoStack::From(popup->getMenu());
    const int32_t step = item(popup, 1)->getRect().height, height = menu->getRect().height;
    // A notch down scrolls one item, up goes back, and not past the top.
    EXPECT_TRUE(popup->handleKeyDown(kXoEmptyString, 0xFF1C));
    EXPECT_EQ(menu->getMenuScroll(), -step);
    EXPECT_TRUE(popup->handleKeyDown(kXoEmptyString, 0xFF1D));
    EXPECT_TRUE(popup->handleKeyDown(kXoEmptyString, 0xFF1D));
    EXPECT_EQ(menu->getMenuScroll(), 0);
    // Up from the first item wraps to the last, which comes into view at the bottom.
    EXPECT_TRUE(popup->handleKeyDown(kXoEmptyString, kXoKeyDown));
    EXPECT_EQ(popup->getMenuFocus(), item(popup, 1));
    EXPECT_TRUE(popup->handleKeyDown(kXoEmptyString, kXoKeyUp));
    EXPECT_EQ(popup->getMenuFocus(), item(popup, 80));
    XoRectangle last = item(popup, 80)->getRect();
    EXPECT_LE(last.y + last.height, height);
    EXPECT_EQ(menu->getMenuHeight() + menu->getMenuScroll(), height);
    // Down wraps to the first, the content back at the top.
    EXPECT_TRUE(popup->handleKeyDown(kXoEmptyString, kXoKeyDown));
    EXPECT_EQ(popup->getMenuFocus(), item(popup, 1));
    EXPECT_EQ(menu->getMenuScroll(), 0);
    // Down through the menu: the item keeps out of the bottom band.
    for (int i = 0; i < 30; i++)
        popup->handleKeyDown(kXoEmptyString, kXoKeyDown);
    XoRectangle focus = popup->getMenuFocus()->getRect();
    EXPECT_EQ(popup->getMenuFocus(), item(popup, 31));
    EXPECT_LT(menu->getMenuScroll(), 0);
    EXPECT_EQ(focus.y + focus.height, height - 16);
}

TEST_F(SmallScreenMenuTest, AComboBoxsScrollingListScrollsByTheWheel) {
    std::string lines;
    for (int i = 1; i <= 10; i++)
        lines.append(i > 1 ? "\n" : "").append("Line ").append(std::to_string(i));
    XoButton* combo = add("Combo", {10, 60, 120, 24}, kXoButtonMenuComboBox, lines);
    const uint16_t three = 3;
    combo->setMenuLines(&three);
    ASSERT_TRUE(combo->findMenu(true));
    ASSERT_TRUE(combo->openMenu(false));
    XoStack* menu = XoStack::From(combo->getMenu());
    XoField* list =
        XoField::From(menu->getCurrentCard()->findByNumber(1, kXoObjectTypeField, kXoCardPartAll));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(combo->hasState(kXoButtonStateListScrolls));
    const int32_t start = list->getVScroll();
    // The wheel is the list's.
    EXPECT_TRUE(combo->handleKeyDown(kXoEmptyString, 0xFF1C));
    EXPECT_GT(list->getVScroll(), start);
    const int32_t wheeled = list->getVScroll();
    EXPECT_TRUE(combo->handleKeyDown(kXoEmptyString, 0xFF1D));
    EXPECT_LT(list->getVScroll(), wheeled);
    combo->closeMenu(false, true);
    combo->close();
}

TEST_F(SmallScreenMenuTest, ThePointerArmsTheItemUnderItInACascade) {
    XoButton* edit = add("Edit", {300, 0, 60, 20}, kXoButtonMenuPulldown, "Open\nRecent\n\tOne\n\tTwo\nQuit");
    ASSERT_TRUE(edit->openMenu(false));
    XoStack* menu = XoStack::From(edit->getMenu());
    // A point of the menu stack (or of a cascade's) in the owner stack's coordinates.
    auto at = [&](XoStack* of, XoButton* target) {
        XoRectangle r = target->getRect();
        return XoPoint{int16_t(of->getRect().x + r.x + r.width / 2 - owner->getRect().x),
                       int16_t(of->getRect().y + r.y + r.height / 2 - owner->getRect().y)};
    };
    XoButton* recent = item(edit, 2);
    XoPoint over_recent = at(menu, recent);
    edit->handleMouseMove(over_recent.x, over_recent.y);
    ASSERT_TRUE(recent->hasState(kXoButtonStateMenuOpen)) << "the cascade opens under the pointer";
    XoStack* sub = XoStack::From(recent->getMenu());
    XoButton* two = item(recent, 2);
    XoPoint over_two = at(sub, two);
    edit->handleMouseMove(over_two.x, over_two.y);
    EXPECT_TRUE(two->hasState(kXoButtonStateArmed));
    EXPECT_FALSE(item(recent, 1)->hasState(kXoButtonStateArmed));
    EXPECT_TRUE(recent->hasState(kXoButtonStateMenuOpen));
    edit->closeMenu(false, true);
    edit->close();
}

} // namespace

// Buttons and their menus in windows under an X server of the test's own: a click on a button
// sends "mouseDown" and "mouseUp", an option menu opened by a click shows its menu in an
// override-redirect window of the drop-down type and an item chosen there by a second click
// sends "menuPick" with the item's text, and a pulldown's keyboard accelerator picks its item.
#include "controls/button.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/tests/object_test_support.h"
#include "platform/x11/x11_screen_internal.h"
#include "rendering/engine_fonts.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <chrono>
#include <functional>
#include <string>

namespace {

// Each message a button gets is logged with its parameters.
std::string ButtonScript() {
    std::string script;
    for (const char* message : {"mouseDown", "mouseUp", "mouseRelease", "menuPick"})
        script += std::string("on ") + message + " a, b\n  global gLog\n  put \"" + message +
                  "\" && a after gLog\n  if b is not empty then put \",\" & b after gLog\n  put \";\" after "
                  "gLog\nend " +
                  message + "\n";
    return script;
}

class ButtonWindowTest : public X11GuiFixture {
  protected:
    void SetUp() override {
        X11GuiFixture::SetUp();
        if (screen == nullptr) return;
        XoRectangle rect{60, 60, 300, 200};
        stack = makeStack("Buttons", rect);
        ASSERT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        Xodefaultstack.assign(stack);
        settle();
    }

    // A button of the stack's card at the rectangle, logging its messages.
    XoButton* add(const char* name, XoRectangle rect) {
        auto* button = new XoButton();
        button->setNameFromCString(name);
        button->setRectAndGeometry(rect);
        button->setParent(stack->getCurrentCard());
        button->setIdValue(stack->newId());
        stack->appendControl(button);
        stack->getCurrentCard()->addControl(button);
        button->setScriptValue(MakeNativeString(ButtonScript()).get());
        EXPECT_TRUE(button->parseScript(false, true)) << ParseErrors();
        return button;
    }
    // The fonts the buttons drew with are let go with the suite.
    static void TearDownTestSuite() { XoFontFinalize(); }
    std::string window(XoStack* of) const { return std::to_string(screen->getNativeWindow(of)); }

    XoStack* stack = nullptr;
};

TEST_F(ButtonWindowTest, AClickSendsMouseDownAndMouseUp) {
    XoButton* button = add("Push", {20, 20, 100, 30});
    settle();
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 60 35 click 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("mouseUp") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "mouseDown 1;mouseUp 1;");
    EXPECT_TRUE(button->hasState(kXoButtonStateVisited));
}

TEST_F(ButtonWindowTest, AnOptionMenuOpensInAWindowAndASecondClickPicksAnItem) {
    XoButton* option = add("Size", {20, 20, 140, 24});
    option->setStyle(kXoButtonShapeMenu);
    option->setMenuModeValue(kXoButtonMenuOption);
    option->setText(MakeNativeString("Small\nMedium\nLarge").get());
    option->syncLabel();
    settle();
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 60 30 click 1");
    ASSERT_TRUE(pumpUntil([&] { return option->hasState(kXoButtonStateMenuOpen); })) << Log();
    auto* menu = XoStack::From(option->getMenu());
    ASSERT_NE(menu, nullptr);
    settle();
    ASSERT_NE(screen->getNativeWindow(menu), 0u) << "the menu has a window of its own";
    std::string type = server.run("xprop -id " + window(menu) + " _NET_WM_WINDOW_TYPE");
    EXPECT_NE(type.find("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"), std::string::npos) << type;
    std::string attributes = server.run("xwininfo -id " + window(menu));
    EXPECT_NE(attributes.find("Override Redirect State: yes"), std::string::npos) << attributes;
    // The third item lies two item heights below the first, which is over the button.
    XoRectangle item = menu->getCurrentCard()->findByNumber(3, kXoObjectTypeButton, 0)->getRect();
    server.run("xdotool mousemove --window " + window(menu) + " " + std::to_string(item.x + 10) + " " +
               std::to_string(item.y + item.height / 2) + " click 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_NE(Log().find("menuPick Large;"), std::string::npos) << Log();
    EXPECT_EQ(option->getMenuHistory(), 3);
    EXPECT_FALSE(option->hasState(kXoButtonStateMenuOpen));
    EXPECT_TRUE(XoStringIsEqualToCString(option->getLabel(), "Large", kXoStringOptionsExact));
}

TEST_F(ButtonWindowTest, APulldownsAcceleratorPicksItsItem) {
    XoButton* file = add("File", {0, 0, 60, 20});
    file->setStyle(kXoButtonShapeMenu);
    file->setMenuModeValue(kXoButtonMenuPulldown);
    file->setText(MakeNativeString("Open/O\nQuit/shiftQ").get());
    // Opening builds the menu and enters its accelerators.
    file->close();
    file->open();
    settle();
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 150 150 key --window " + window(stack) +
               " ctrl+o");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "menuPick Open;");
}

} // namespace

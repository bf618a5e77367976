// Buttons and their menus in windows under an X server of the test's own: a click on a button
// sends "mouseDown" and "mouseUp", an option menu opened by a click shows its menu in an
// override-redirect window of the drop-down type (in the Windows 95 look a list of its lines)
// and a line chosen there by a second click sends "menuPick" with its text, and a pulldown's
// keyboard accelerator picks its item.
// An open menu grabs the pointer and the keyboard: keys move through its items (skipping
// separators and disabled items), open and leave cascades and pick, and a click outside every
// window closes it without a pick.
#include "controls/button.h"
#include "fields/field.h"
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
#include <filesystem>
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
        auto* button = addControl<XoButton>(stack, name, rect);
        button->setScriptValue(MakeNativeString(ButtonScript()).get());
        EXPECT_TRUE(button->parseScript(false, true)) << ParseErrors();
        return button;
    }
    // A menu button of the mode with its menu's text.
    XoButton* addMenu(const char* name, XoRectangle rect, uint8_t mode, const char* text) {
        XoButton* button = add(name, rect);
        button->setStyle(kXoButtonShapeMenu);
        button->setMenuModeValue(mode);
        button->setText(MakeNativeString(text).get());
        return button;
    }
    // A click on the stack's window at the point opens the button's menu.
    bool clickOpens(XoButton* button, int x, int y) {
        server.run("xdotool mousemove --window " + window(stack) + " " + std::to_string(x) + " " +
                   std::to_string(y) + " click 1");
        bool opened = pumpUntil([&] { return button->hasState(kXoButtonStateMenuOpen); });
        settle();
        return opened;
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
    XoButton* option = addMenu("Size", {20, 20, 140, 24}, kXoButtonMenuOption, "Small\nMedium\nLarge");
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
    // A release within 250 ms of opening leaves an option menu open: the second click comes later.
    screen->waitFor(0.3, true, false);
    // In the Windows 95 look the menu is a list of the lines below the button: its third line.
    XoField* list =
        XoField::From(menu->getCurrentCard()->findByNumber(1, kXoObjectTypeField, kXoCardPartAll));
    ASSERT_NE(list, nullptr) << "the option menu's lines are a list";
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(menu), width, height);
    ASSERT_FALSE(pixels.empty());
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_option_list.png", pixels, width, height));
    EXPECT_EQ(width, 140) << "the list is as wide as the button";
    int32_t y = list->getParagraphTop(list->lineAt(3)) + 4;
    server.run("xdotool mousemove --window " + window(menu) + " 30 " + std::to_string(y) + " click 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_NE(Log().find("menuPick Large;"), std::string::npos) << Log();
    EXPECT_EQ(option->getMenuHistory(), 3);
    EXPECT_FALSE(option->hasState(kXoButtonStateMenuOpen));
    EXPECT_TRUE(XoStringIsEqualToCString(option->getLabel(), "Large", kXoStringOptionsExact));
}

TEST_F(ButtonWindowTest, APulldownsAcceleratorPicksItsItem) {
    XoButton* file = addMenu("File", {0, 0, 60, 20}, kXoButtonMenuPulldown, "Open/O\nQuit/shiftQ");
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

// Keys through xdotool go to the server as typed ones (no target window), so they reach the
// window that holds the keyboard grab.
void Key(const XvfbSession& server, const char* key) {
    server.run(std::string("xdotool key ") + key);
}

// Whether the item with the label has the focus of the owner's open menu.
bool FocusIs(XoButton* owner, const char* label) {
    XoButton* focus = owner->getMenuFocus();
    return focus != nullptr &&
           XoStringIsEqualToCString(focus->getEffectiveLabel(), label, kXoStringOptionsExact);
}

TEST_F(ButtonWindowTest, APopupMenuIsPickedByKeys) {
    XoButton* popup =
        addMenu("Edit", {20, 20, 100, 24}, kXoButtonMenuPopup, "Cut\n-\n(Copy\nPaste\n&Select All");
    settle();
    ClearLog();
    // A click without moving keeps a popup open; the menu holds the grab.
    ASSERT_TRUE(clickOpens(popup, 60, 30)) << Log();
    EXPECT_EQ(screen->getPointerGrab(), stack);
    EXPECT_EQ(Xodispatcher->getMenuObject(), popup);
    // Down to Cut, Down past the separator and the disabled Copy to Paste, Return picks it.
    EXPECT_EQ(popup->getMenuFocus(), nullptr) << "a menu opened by a press starts without a focus";
    Key(server, "Down");
    ASSERT_TRUE(pumpUntil([&] { return FocusIs(popup, "Cut"); })) << Log();
    Key(server, "Down");
    ASSERT_TRUE(pumpUntil([&] { return FocusIs(popup, "Paste"); })) << Log();
    Key(server, "Return");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "mouseDown 1;menuPick Paste;");
    EXPECT_FALSE(popup->hasState(kXoButtonStateMenuOpen));
    EXPECT_EQ(screen->getPointerGrab(), nullptr);
    EXPECT_EQ(Xodispatcher->getMenuObject(), nullptr);
    // The item's mnemonic letter picks it.
    ClearLog();
    ASSERT_TRUE(clickOpens(popup, 60, 30)) << Log();
    Key(server, "s");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "mouseDown 1;menuPick Select All;");
}

TEST_F(ButtonWindowTest, EscapeAndAClickOutsideCloseTheMenuWithoutAPick) {
    XoButton* file = addMenu("File", {0, 0, 60, 20}, kXoButtonMenuPulldown, "Open\nQuit");
    XoButton* push = add("Push", {150, 120, 100, 30});
    settle();
    ClearLog();
    ASSERT_TRUE(clickOpens(file, 30, 10)) << Log();
    Key(server, "Escape");
    ASSERT_TRUE(pumpUntil([&] { return !file->hasState(kXoButtonStateMenuOpen); })) << Log();
    EXPECT_EQ(screen->getPointerGrab(), nullptr);
    // Opened again, a click far from every window of the engine closes it: no pick, and the
    // release that found no item is the button's "mouseRelease".
    ASSERT_TRUE(clickOpens(file, 30, 10)) << Log();
    ClearLog();
    server.run("xdotool mousemove 1000 900 click 1");
    ASSERT_TRUE(pumpUntil([&] { return !file->hasState(kXoButtonStateMenuOpen); })) << Log();
    settle();
    EXPECT_EQ(Log().find("menuPick"), std::string::npos) << Log();
    EXPECT_NE(Log().find("mouseRelease 1;"), std::string::npos) << Log();
    EXPECT_EQ(screen->getPointerGrab(), nullptr);
    EXPECT_EQ(screen->getNativeWindow(XoStack::From(file->getMenu())), 0u) << "the menu's window is gone";
    // The grab is over: the next click reaches the button under it.
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 200 135 click 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("mouseUp") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "mouseDown 1;mouseUp 1;");
    EXPECT_TRUE(push->hasState(kXoButtonStateVisited));
}

TEST_F(ButtonWindowTest, RightOpensACascadeAndLeftLeavesIt) {
    XoButton* file =
        addMenu("File", {0, 0, 60, 20}, kXoButtonMenuPulldown, "Open\nRecent\n\tOne\n\tTwo\nQuit");
    settle();
    ClearLog();
    // A click leaves a pulldown open with its first item focused.
    ASSERT_TRUE(clickOpens(file, 30, 10)) << Log();
    ASSERT_TRUE(FocusIs(file, "Open"));
    Key(server, "Down");
    ASSERT_TRUE(pumpUntil([&] { return FocusIs(file, "Recent"); }));
    XoButton* recent = file->getMenuFocus();
    Key(server, "Right");
    ASSERT_TRUE(pumpUntil([&] { return recent->hasState(kXoButtonStateMenuOpen); }));
    settle();
    EXPECT_TRUE(FocusIs(recent, "One"));
    auto* submenu = XoStack::From(recent->getMenu());
    ASSERT_NE(submenu, nullptr);
    EXPECT_NE(screen->getNativeWindow(submenu), 0u) << "the cascade has a window of its own";
    Key(server, "Left");
    ASSERT_TRUE(pumpUntil([&] { return !recent->hasState(kXoButtonStateMenuOpen); }));
    EXPECT_TRUE(file->hasState(kXoButtonStateMenuOpen));
    EXPECT_TRUE(FocusIs(file, "Recent"));
    Key(server, "Right");
    ASSERT_TRUE(pumpUntil([&] { return recent->hasState(kXoButtonStateMenuOpen); }));
    Key(server, "Down");
    ASSERT_TRUE(pumpUntil([&] { return FocusIs(recent, "Two"); }));
    Key(server, "Return");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "mouseDown 1;menuPick Recent|Two;");
    EXPECT_FALSE(file->hasState(kXoButtonStateMenuOpen));
    EXPECT_EQ(screen->getPointerGrab(), nullptr);
}

TEST_F(ButtonWindowTest, AMnemonicActivatesItsButtonAndWithAltOpensAMenu) {
    XoButton* file = addMenu("File", {0, 0, 60, 20}, kXoButtonMenuPulldown, "&Open\n&Save");
    file->setMnemonic(1);
    XoButton* go = add("Go", {150, 120, 100, 30});
    go->setMnemonic(1);
    settle();
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 200 60");
    Key(server, "g");
    ASSERT_TRUE(pumpUntil([] { return Log().find("mouseUp") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "mouseUp 1;");
    ClearLog();
    Key(server, "alt+f");
    ASSERT_TRUE(pumpUntil([&] { return file->hasState(kXoButtonStateMenuOpen); })) << Log();
    settle();
    EXPECT_EQ(screen->getPointerGrab(), stack);
    EXPECT_TRUE(FocusIs(file, "Open")) << "opened from the keyboard, at its first item";
    Key(server, "s");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "mouseDown 1;menuPick Save;");
    EXPECT_EQ(screen->getPointerGrab(), nullptr);
}

} // namespace

// Window modes under an X server of the test's own: each mode sends the open and close messages
// in their order, shown in a window and closed (a modal stack and a sheet closing themselves); a
// sheet hangs from its parent's top centre, transient for it and modal over it until it closes;
// a drawer opens beside its parent and follows it when the parent moves; a window that a window
// manager iconifies (WM_STATE, _NET_WM_STATE_HIDDEN, set here with xprop as a manager would)
// sends "iconifyStack" and "uniconifyStack", and the iconic property takes the window off the
// screen and back; a stack shown as a popup menu takes the pointer, a click in it reaches its
// card and closes it, a click elsewhere only closes it; hiding the task bar takes the dock
// windows of other clients off the screen and showing it puts them back; a click on the
// backdrop tells the default stack; the working area follows a panel's and the task bar, and the
// default stack hears "desktopChanged"; a stack opened again in its mode comes forward with the
// focus (restored when iconified), a window that closes or hides gives the focus back to the
// front window, a stack whose first open message fails is shown open, and a window opened after
// another closed shows only its own card.
#include "platform/x11/tests/x11_gui_fixture.h"

#include "controls/button.h"
#include "objects/message_path.h"
#include "rendering/engine_fonts.h"
#include "stacks/card.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Logger(const std::string& message) {
    return "on " + message + "\n  global gLog\n  put \"" + message + "\" && the short name of this stack" +
           " after gLog\n  repeat with i = 1 to the paramCount\n    put \" \" & param(i) after gLog\n"
           "  end repeat\n  put \";\" after gLog\n  pass " +
           message + "\nend " + message + "\n";
}

// The same for a control, with its own name.
std::string ControlLogger(const std::string& message) {
    std::string script = Logger(message);
    size_t at = script.find("the short name of this stack");
    return script.replace(at, 28, "the short name of me");
}

std::string CardScript() {
    std::string script;
    for (const char* message :
         {"mouseDown", "mouseUp", "iconifyStack", "uniconifyStack", "moveStack", "resizeStack", "closeCard",
          "closeStack", "openStack", "mouseDownInBackdrop", "mouseUpInBackdrop"})
        script += Logger(message);
    return script;
}

class X11WindowModesTest : public X11GuiFixture {
  protected:
    // A top-level stack whose card logs its messages.
    XoStack* open(const char* name, XoRectangle rect) {
        XoStack* stack = makeStack(name, rect);
        EXPECT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        setScript(stack->getCurrentCard(), CardScript());
        if (Xodefaultstack.get() == nullptr) Xodefaultstack.assign(stack);
        settle();
        return stack;
    }
    // Runs the command in the background and writes its output into a file of its own, read
    // back (and removed) by `output`.
    pid_t spawnInto(const std::string& command, const std::filesystem::path& file) {
        return server.spawn("sh -c '{ " + command + "; } > " + file.string() + "'");
    }
    static std::string output(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(file);
        return text;
    }
    // A button of the stack's card at the rectangle whose messages its script logs.
    XoButton* addButton(XoStack* stack, const char* name, XoRectangle rect) {
        auto* button = addControl<XoButton>(stack, name, rect);
        setScript(button,
                  ControlLogger("mouseDown") + ControlLogger("mouseUp") + ControlLogger("mouseRelease"));
        return button;
    }
    // A stack of two items, "One" over "Two" (whose mnemonic is its first letter), that logs its
    // close.
    XoStack* menuStack(const char* name) {
        XoStack* menu = makeStack(name, {0, 0, 120, 80});
        setScript(menu, ::Logger("closeStack"));
        if (menu->getCurrentCard() == nullptr) {
            XoCard* card = XoCard::CloneTemplate(false, menu);
            menu->appendCard(card);
            menu->setCurrentCard(card);
        }
        addButton(menu, "One", {0, 0, 120, 30});
        addButton(menu, "Two", {0, 40, 120, 30})->setMnemonic(1);
        return menu;
    }
    static void TearDownTestSuite() { XoFontFinalize(); }
    static std::string Hex(uint64_t id) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(id));
        return text;
    }
};

TEST_F(X11WindowModesTest, ASheetHangsFromItsParentAndHoldsItUntilItCloses) {
    XoStack* main = open("Main", {100, 100, 400, 300});
    XoStack* other = open("Other", {600, 100, 300, 200});
    XoStack* sheet = makeStack("Sheet", {0, 0, 200, 100});
    // The sheet closes on a click of its own (the test's last step), or gives up after a while
    // and says so.
    setScript(sheet,
              "on openStack\n  send \"giveUp\" to this stack in 20 seconds\nend openStack\n"
              "on giveUp\n  global gLog\n  put \"gave up;\" after gLog\n  close this stack\nend giveUp\n"
              "on mouseUp\n  close this stack\nend mouseUp\n");
    setScript(main->getCurrentCard(),
              CardScript() +
                  "on runSheet\n  global gLog\n  sheet stack \"Sheet\" in stack \"Other\"\n"
                  "  put \"back \" & the mode of stack \"Sheet\" & \";\" after gLog\nend runSheet\n");
    ClearLog();
    std::filesystem::path hints = std::filesystem::temp_directory_path() / "sheet_hints.txt";
    // Once the sheet shows: its hints and its parent's are read; a click on the parent is
    // dropped, another window takes its click, and a click on the sheet closes it (the server
    // hands the engine each click before the next).
    pid_t reading = spawnInto("xdotool search --sync --onlyvisible --name ^Sheet$ > /dev/null; "
                              "xprop -name Sheet _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_TRANSIENT_FOR; "
                              "xwininfo -name Sheet; xprop -id " +
                                  window(other) +
                                  " WM_HINTS; xdotool mousemove 620 280 click 1 mousemove 150 150 click 1 "
                                  "mousemove 750 150 click 1",
                              hints);
    main->getCurrentCard()->sendMessage(XoNAME("runSheet"), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(reading); }, 20));
    settle();
    EXPECT_EQ(Log(), "mouseDown Main 1;mouseUp Main 1;back 0;");
    EXPECT_FALSE(main->isModalBlocked());
    EXPECT_FALSE(other->isModalBlocked());
    std::string text = output(hints);
    // The parent's window is disabled while the sheet is up: it takes no focus.
    EXPECT_EQ(Contains(text, "Client accepts input or input focus: False"),
              "Client accepts input or input focus: False");
    EXPECT_EQ(Contains(text, "_NET_WM_WINDOW_TYPE_DIALOG"), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(Contains(text, "_NET_WM_STATE_MODAL"), "_NET_WM_STATE_MODAL");
    // Transient for the parent named, not for the default stack.
    EXPECT_EQ(Contains(text, "window id # " + Hex(screen->getNativeWindow(other))),
              "window id # " + Hex(screen->getNativeWindow(other)));
    // From the parent's top, centred across it.
    EXPECT_EQ(Contains(text, "Absolute upper-left X:  650"), "Absolute upper-left X:  650");
    EXPECT_EQ(Contains(text, "Absolute upper-left Y:  100"), "Absolute upper-left Y:  100");
    EXPECT_FALSE(sheet->isOpen());
    // The parent takes clicks again.
    ClearLog();
    drive("xdotool mousemove --window " + window(other) + " 20 20 click 1", "mouseUp Other 1");
}

TEST_F(X11WindowModesTest, APaletteStaysBeforeTheWindowsOpenedAfterIt) {
    open("Main", {100, 100, 400, 300});
    XoStack* palette = makeStack("Palette", {150, 150, 100, 80});
    setScript(palette, "on mouseUp\n  global gLog\n  put \"mouseUp Palette;\" after gLog\nend mouseUp\n");
    ASSERT_TRUE(palette->openRect(palette->getRect(), 4, nullptr, 0, 0));
    settle();
    // A stack opened later over the palette opens behind it: a click there reaches the palette.
    XoStack* later = open("Later", {120, 120, 300, 200});
    EXPECT_EQ(Xostacks->getStackAt(0), palette);
    ClearLog();
    drive("xdotool mousemove 200 190 click 1", "mouseUp");
    EXPECT_EQ(Log(), "mouseUp Palette;");
    // Without raisePalettes the window opened last is in front.
    later->close();
    settle();
    run(palette, "set the raisePalettes to false");
    open("Last", {120, 120, 300, 200});
    ClearLog();
    drive("xdotool mousemove 205 195 click 1", "mouseUp");
    EXPECT_EQ(Log(), "mouseDown Last 1;mouseUp Last 1;");
    run(palette, "set the raisePalettes to true");
}

TEST_F(X11WindowModesTest, ADrawerOpensBesideItsParentAndFollowsIt) {
    XoStack* main = open("Main", {100, 100, 400, 200});
    XoStack* drawer = makeStack("Drawer", {0, 0, 150, 300});
    run(main->getCurrentCard(), "drawer stack \"Drawer\" at \"right\" in stack \"Main\"");
    settle();
    ASSERT_TRUE(drawer->hasWindow());
    EXPECT_EQ(drawer->getMode(), 13u);
    // 18 pixels beyond the parent's right edge, as high as the parent and centred on it.
    std::string info = server.run("xwininfo -id " + window(drawer));
    EXPECT_EQ(Contains(info, "Absolute upper-left X:  518"), "Absolute upper-left X:  518");
    EXPECT_EQ(Contains(info, "Absolute upper-left Y:  100"), "Absolute upper-left Y:  100");
    EXPECT_EQ(Contains(info, "Height: 200"), "Height: 200");
    EXPECT_EQ(Contains(prop(drawer, "WM_TRANSIENT_FOR"), Hex(screen->getNativeWindow(main))),
              Hex(screen->getNativeWindow(main)));
    EXPECT_EQ(Contains(prop(drawer, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY"),
              "_NET_WM_WINDOW_TYPE_UTILITY");
    // The parent moves; the drawer goes with it.
    server.run("xdotool windowmove " + window(main) + " 200 150");
    ASSERT_TRUE(pumpUntil([&] { return drawer->getRect().x == 618 && drawer->getRect().y == 150; }))
        << drawer->getRect().x << "," << drawer->getRect().y;
    settle();
    info = server.run("xwininfo -id " + window(drawer));
    EXPECT_EQ(Contains(info, "Absolute upper-left X:  618"), "Absolute upper-left X:  618");
}

TEST_F(X11WindowModesTest, IconifyingComesFromTheWindowManagerAndTheIconicProperty) {
    XoStack* main = open("Main", {100, 100, 300, 200});
    XoStack* other = open("Other", {500, 100, 300, 200});
    ClearLog();
    // A window manager iconifies the window: WM_STATE becomes iconic (3).
    server.run("xprop -id " + window(main) + " -f WM_STATE 32c -set WM_STATE 3");
    ASSERT_TRUE(pumpUntil([] { return Logged("iconifyStack"); })) << Log();
    EXPECT_TRUE(main->isIconified());
    EXPECT_EQ(main->getMode(), 12u);
    // The iconified stack is no longer the top stack.
    EXPECT_EQ(Xotopstack.get(), other);
    server.run("xprop -id " + window(main) + " -f WM_STATE 32c -set WM_STATE 1");
    ASSERT_TRUE(pumpUntil([] { return Logged("uniconifyStack"); })) << Log();
    EXPECT_FALSE(main->isIconified());
    EXPECT_EQ(main->getMode(), 1u);
    EXPECT_EQ(Log(), "iconifyStack Main;uniconifyStack Main;");
    // _NET_WM_STATE_HIDDEN says the same.
    ClearLog();
    server.run("xprop -id " + window(other) +
               " -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN");
    ASSERT_TRUE(pumpUntil([] { return Logged("iconifyStack Other"); })) << Log();
    EXPECT_TRUE(other->isIconified());
    server.run("xprop -id " + window(other) + " -remove _NET_WM_STATE");
    ASSERT_TRUE(pumpUntil([] { return Logged("uniconifyStack Other"); })) << Log();
    // The script iconifies: without a window manager the window is taken off the screen.
    ClearLog();
    run(main->getCurrentCard(), "set the iconic of this stack to true");
    settle();
    EXPECT_TRUE(main->isIconified());
    EXPECT_EQ(mapState(screen->getNativeWindow(main)), "IsUnMapped");
    run(main->getCurrentCard(), "set the iconic of this stack to false");
    settle();
    EXPECT_FALSE(main->isIconified());
    EXPECT_EQ(mapState(screen->getNativeWindow(main)), "IsViewable");
    // What the script asked for sends no message of its own.
    EXPECT_EQ(Log(), "");
}

TEST_F(X11WindowModesTest, AStackShownAsAMenuTakesOneClick) {
    XoStack* main = open("Main", {100, 100, 400, 300});
    XoStack* menu = makeStack("Menu", {0, 0, 120, 80});
    setScript(
        menu,
        "on mouseUp\n  global gLog\n  put \"picked\" && the mouseLoc & \";\" after gLog\nend mouseUp\n");
    // The pointer is over Main; the menu is shown at the point given (card coordinates of Main).
    server.run("xdotool mousemove 150 150");
    ASSERT_TRUE(pumpUntil([&] { return Xomousestack.get() == main; }));
    run(main->getCurrentCard(), "popup stack \"Menu\" at \"50,60\"");
    settle();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->getMode(), 8u);
    EXPECT_EQ(Contains(server.run("xwininfo -id " + window(menu)), "Override Redirect State: yes"),
              "Override Redirect State: yes");
    EXPECT_EQ(Contains(prop(menu, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_POPUP_MENU"),
              "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    EXPECT_EQ(menu->getRect().x, 150);
    EXPECT_EQ(menu->getRect().y, 160);
    // A click in the menu reaches its card, and the menu closes.
    ClearLog();
    server.run("xdotool mousemove 160 170 click 1");
    ASSERT_TRUE(pumpUntil([&] { return !menu->isOpen(); })) << Log();
    EXPECT_EQ(Log(), "picked 10,10;");
    // A click elsewhere closes the menu and goes no further.
    run(main->getCurrentCard(), "popup stack \"Menu\" at \"50,60\"");
    settle();
    ASSERT_TRUE(menu->isOpen());
    ClearLog();
    server.run("xdotool mousemove 400 350 click 1");
    ASSERT_TRUE(pumpUntil([&] { return !menu->isOpen(); })) << Log();
    settle();
    EXPECT_EQ(Log(), "");
    // With the menu gone the stack takes clicks again (away from the last, which would make a
    // double click of it).
    drive("xdotool mousemove 300 300 click 1", "mouseUp Main 1");
}

TEST_F(X11WindowModesTest, APoppedUpStackIsChosenFromByClickAndByKeys) {
    XoStack* main = open("Main", {100, 100, 400, 300});
    XoStack* menu = menuStack("Menu");
    XoObject* card = main->getCurrentCard();
    // At the pointer: the card owns the menu, which grabs the pointer for Main's window. The
    // engine has taken the pointer's move, not only its entry into the window.
    server.run("xdotool mousemove 150 150");
    ASSERT_TRUE(pumpUntil([&] {
        return Xomousestack.get() == main && Xomouseloc.x == 50 && Xomouseloc.y == 50;
    })) << Xomouseloc.x
        << "," << Xomouseloc.y;
    run(card, "popup stack \"Menu\"");
    settle();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->getRect().x, 150);
    EXPECT_EQ(menu->getRect().y, 150);
    EXPECT_TRUE(card->hasState(kXoObjectStateMenuPopped));
    EXPECT_EQ(Xomenustack.get(), menu);
    EXPECT_EQ(Xomenuobject.get(), card);
    EXPECT_EQ(screen->getPointerGrab(), main);
    // A click on an item: its press and release, then the menu closes and the grab ends.
    ClearLog();
    drive("xdotool mousemove 170 160 click 1", "closeStack");
    EXPECT_EQ(Log(), "mouseDown One 1;mouseUp One 1;closeStack Menu;");
    EXPECT_FALSE(card->hasState(kXoObjectStateMenuPopped));
    EXPECT_EQ(screen->getPointerGrab(), nullptr);
    EXPECT_EQ(Xomenustack.get(), nullptr);
    EXPECT_EQ(Xomenuobject.get(), nullptr);
    // A mnemonic chooses its item: the menu closes, the item is activated, then the owner hears
    // "mouseUp" 1.
    run(card, "popup stack \"Menu\" at \"20,20\"");
    settle();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->getRect().x, 120);
    ClearLog();
    drive("xdotool key t", "mouseUp Main");
    EXPECT_EQ(Log(), "closeStack Menu;mouseUp Two 1;mouseUp Main 1;");
    EXPECT_FALSE(menu->isOpen());
    // Escape closes it with nothing chosen.
    run(card, "popup stack \"Menu\" at \"20,20\"");
    settle();
    ClearLog();
    drive("xdotool key Escape", "closeStack");
    EXPECT_EQ(Log(), "closeStack Menu;");
    // The release of the press that popped the menu up, where it popped up, leaves it up; a menu
    // a script closes ends the popped-up state as well.
    XoButton* popper = addButton(main, "Popper", {150, 150, 100, 50});
    setScript(popper, ControlLogger("mouseUp") + "on mouseDown\n  popup stack \"Menu\"\nend mouseDown\n");
    ClearLog();
    server.run("xdotool mousemove 260 260 click 1");
    ASSERT_TRUE(pumpUntil([&] { return menu->isOpen(); }));
    settle();
    EXPECT_TRUE(popper->hasState(kXoObjectStateMenuPopped));
    EXPECT_EQ(Log(), "");
    run(card, "close stack \"Menu\"");
    EXPECT_FALSE(popper->hasState(kXoObjectStateMenuPopped));
    EXPECT_EQ(screen->getPointerGrab(), nullptr);
    settle();
    ClearLog();
    server.run("xdotool mousemove 300 320 click 1");
    pumpUntil([&] { return Logged("mouseUp"); });
    EXPECT_EQ(Log(), "mouseDown Main 1;mouseUp Main 1;");
}

TEST_F(X11WindowModesTest, AButtonGoesToAStackAsItsPopup) {
    XoStack* main = open("Main", {100, 100, 400, 300});
    XoStack* menu = menuStack("Menu");
    XoButton* button = addButton(main, "Opener", {20, 20, 100, 30});
    setScript(button,
              ControlLogger("mouseUp") + "on mouseDown\n  go stack \"Menu\" as popup\nend mouseDown\n");
    // Pressed, the button pops the stack up at the pointer; the item chosen hears the release.
    ClearLog();
    server.run("xdotool mousemove 150 140 mousedown 1");
    ASSERT_TRUE(pumpUntil([&] { return menu->isOpen(); }));
    settle();
    EXPECT_EQ(menu->getMode(), 8u);
    EXPECT_EQ(menu->getRect().x, 150);
    EXPECT_EQ(menu->getRect().y, 140);
    EXPECT_TRUE(button->hasState(kXoObjectStateMenuPopped));
    drive("xdotool mousemove 170 190 mouseup 1", "closeStack");
    EXPECT_EQ(Log(), "mouseUp Two 1;closeStack Menu;");
    EXPECT_FALSE(button->hasState(kXoObjectStateMenuPopped));
    // Anything but a button cannot, nor can a button while a menu is up.
    run(main->getCurrentCard(), "try\n  go stack \"Menu\" as popup\ncatch e\n  global gLog\n"
                                "  put item 1 of line 1 of e into gLog\nend try");
    EXPECT_EQ(Log(), "230");
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(X11WindowModesTest, AnInvisibleStackKeepsItsWindowOffTheScreenUntilShown) {
    XoStack* hidden = makeStack("Hidden", {100, 100, 200, 100});
    hidden->setFlag(false, kXoObjectFlagVisible);
    ASSERT_TRUE(hidden->openRect(hidden->getRect(), 1, nullptr, 0, 0));
    Xodefaultstack.assign(hidden);
    settle();
    ASSERT_TRUE(hidden->hasWindow());
    EXPECT_EQ(mapState(screen->getNativeWindow(hidden)), "IsUnMapped");
    run(hidden->getCurrentCard(), "show stack \"Hidden\"");
    settle();
    EXPECT_EQ(mapState(screen->getNativeWindow(hidden)), "IsViewable");
    run(hidden->getCurrentCard(), "set the visible of stack \"Hidden\" to false");
    settle();
    EXPECT_EQ(mapState(screen->getNativeWindow(hidden)), "IsUnMapped");
    EXPECT_TRUE(hidden->isOpen());
}

TEST_F(X11WindowModesTest, TheBlendLevelIsTheWindowsOpacity) {
    XoStack* main = open("Main", {100, 100, 200, 100});
    EXPECT_EQ(Contains(prop(main, "_NET_WM_WINDOW_OPACITY"), "not found"), "not found");
    run(main->getCurrentCard(), "set the blendLevel of stack \"Main\" to 25");
    EXPECT_EQ(Contains(prop(main, "_NET_WM_WINDOW_OPACITY"), "= 3221225471"), "= 3221225471");
    // A window made again keeps it; a blend level of 0 is opaque again.
    run(main->getCurrentCard(), "set the resizable of stack \"Main\" to false");
    EXPECT_EQ(Contains(prop(main, "_NET_WM_WINDOW_OPACITY"), "= 3221225471"), "= 3221225471");
    run(main->getCurrentCard(), "set the blendLevel of stack \"Main\" to 0");
    EXPECT_EQ(Contains(prop(main, "_NET_WM_WINDOW_OPACITY"), "not found"), "not found");
}

TEST_F(X11WindowModesTest, AStackGoesIntoAnotherStacksWindow) {
    XoStack* older = open("First", {100, 100, 300, 200});
    XoStack* newer = makeStack("Second", {0, 0, 200, 100});
    setScript(newer->getCurrentCard(), CardScript());
    uint64_t window_id = screen->getNativeWindow(older);
    ClearLog();
    run(older->getCurrentCard(), "go stack \"Second\" in window \"First\"");
    settle();
    // The older stack's card closed; the newer took the window, its place and its mode, and
    // heard of the size it has now.
    EXPECT_EQ(screen->getNativeWindow(newer), window_id);
    EXPECT_FALSE(older->hasWindow());
    EXPECT_FALSE(older->isOpen());
    EXPECT_EQ(newer->getMode(), 1u);
    EXPECT_EQ(newer->getRect().x, 100);
    EXPECT_EQ(newer->getRect().width, 300);
    EXPECT_EQ(Log(), "closeCard First;closeStack First;openStack Second;resizeStack Second 300 200 200 100;");
    EXPECT_EQ(Contains(prop(newer, "_NET_WM_NAME"), "\"Second *\""), "\"Second *\"");
    // Clicks in the window reach the stack that has it.
    drive("xdotool mousemove --window " + std::to_string(window_id) + " 20 20 click 1", "mouseUp Second 1");
    // A window that is not there, by name or by id.
    run(newer->getCurrentCard(), "try\n  go stack \"First\" in window \"Nowhere\"\ncatch e\n  global gLog\n"
                                 "  put item 1 of line 1 of e into gLog\nend try");
    EXPECT_EQ(Log(), "229");
    EXPECT_EQ(screen->getNativeWindow(newer), window_id);
}

TEST_F(X11WindowModesTest, AClickOnTheBackdropTellsTheDefaultStack) {
    XoStack* main = open("Main", {100, 100, 300, 200});
    screen->showBackdrop({0x2000, 0x4000, 0x6000}, nullptr);
    settle();
    EXPECT_EQ(mapState(screen->getBackdropWindow()), "IsViewable");
    ClearLog();
    drive("xdotool mousemove 1000 800 click 3", "mouseUpInBackdrop");
    EXPECT_EQ(Log(), "mouseDownInBackdrop Main 2;mouseUpInBackdrop Main 2;");
    // The stack windows stay above it.
    drive("xdotool mousemove --window " + window(main) + " 10 10 click 1", "mouseUp Main 1");
    screen->hideBackdrop();
    settle();
    EXPECT_EQ(mapState(screen->getBackdropWindow()), "IsUnMapped");
}

TEST_F(X11WindowModesTest, HidingTheTaskBarTakesTheDocksOff) {
    open("Main", {100, 100, 300, 200});
    Display* other = server.display();
    Window dock = dockPanel();
    EXPECT_EQ(mapState(dock), "IsViewable");
    run(Xodefaultstack.get(), "hide taskbar");
    settle();
    EXPECT_EQ(mapState(dock), "IsUnMapped");
    // Hiding twice changes nothing; showing puts the dock back.
    run(Xodefaultstack.get(), "hide taskbar");
    run(Xodefaultstack.get(), "show taskbar");
    settle();
    EXPECT_EQ(mapState(dock), "IsViewable");
    XDestroyWindow(other, dock);
    XSync(other, False);
}

TEST_F(X11WindowModesTest, TheWorkingAreaFollowsTheDesktopAndTheTaskBar) {
    XoStack* main = open("Main", {100, 100, 300, 200});
    setScript(main->getCurrentCard(), CardScript() + ::Logger("desktopChanged"));
    ClearLog();
    // A panel of another client reserves the bottom 40 pixels: the working area shrinks and the
    // default stack hears of it.
    Display* other = server.display();
    Window root_window = DefaultRootWindow(other);
    Atom workarea = XInternAtom(other, "_NET_WORKAREA", False);
    long area[4] = {0, 0, 1280, 984};
    XChangeProperty(other, root_window, workarea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(area), 4);
    Window dock = dockPanel();
    ASSERT_TRUE(pumpUntil([&] { return screen->getWorkingArea().height == 984 && Logged("desktopChanged"); }))
        << screen->getWorkingArea().height << " " << Log();
    EXPECT_EQ(Log(), "desktopChanged Main;");
    // With the task bar hidden the working area is the whole screen.
    run(Xodefaultstack.get(), "hide taskbar");
    settle();
    EXPECT_EQ(mapState(dock), "IsUnMapped");
    EXPECT_EQ(screen->getWorkingArea().height, 1024);
    // Showing the backdrop then shows the task bar again and covers the whole screen.
    screen->showBackdrop({0x2000, 0x4000, 0x6000}, nullptr);
    settle();
    EXPECT_EQ(mapState(dock), "IsViewable");
    EXPECT_EQ(screen->getWorkingArea().height, 984);
    std::string info = server.run("xwininfo -id " + std::to_string(screen->getBackdropWindow()));
    EXPECT_EQ(Contains(info, "Height: 1024"), "Height: 1024");
    EXPECT_EQ(Contains(info, "Width: 1280"), "Width: 1280");
    // The panel goes: the backdrop follows the working area.
    XDeleteProperty(other, root_window, workarea);
    XDestroyWindow(other, dock);
    XSync(other, False);
    ASSERT_TRUE(pumpUntil([&] { return screen->getWorkingArea().height == 1024; }));
    screen->hideBackdrop();
    settle();
}

TEST_F(X11WindowModesTest, EachModeSendsTheOpenAndCloseMessagesInTheirOrder) {
    XoStack* main = open("Main", {100, 100, 400, 300});
    XoStack* other = makeStack("Other", {0, 0, 200, 100});
    std::string script;
    for (const char* message : {"preOpenStack", "preOpenCard", "openStack", "closeCard", "closeStack"})
        script += std::string("on ") + message + "\n  global gLog\n  put \"" + message +
                  ";\" after gLog\n  pass " + message + "\nend " + message + "\n";
    // The last open message tells the mode; a modal stack or a sheet closes itself from there.
    script +=
        "on openCard\n  global gLog\n  put \"openCard\" && the mode of stack \"Other\" & \";\" after gLog\n"
        "  if the mode of stack \"Other\" is among the items of \"5,6\" then send \"shut\" to me in 0 "
        "seconds\n"
        "end openCard\non shut\n  close stack \"Other\"\nend shut\n";
    setScript(other->getCurrentCard(), script);
    addControl<XoButton>(other, "OK", {60, 40, 80, 24});
    struct Case {
        const char* command;
        uint32_t mode;
    };
    const Case cases[] = {
        {"toplevel stack \"Other\"", 1},
        {"modeless stack \"Other\"", 3},
        {"palette stack \"Other\"", 4},
        {"modal stack \"Other\"", 5},
        {"sheet stack \"Other\" in stack \"Main\"", 6},
        {"pulldown stack \"Other\"", 7},
        {"popup stack \"Other\" at \"20,20\"", 8},
        {"option stack \"Other\"", 9},
        {"drawer stack \"Other\" at \"right\" in stack \"Main\"", 13},
    };
    for (const Case& test : cases) {
        ClearLog();
        run(main->getCurrentCard(), test.command);
        if (test.mode != 5 && test.mode != 6) {
            // Shown in its window, then closed by a script.
            ASSERT_TRUE(pumpUntil([&] { return other->isOpen() && screen->getNativeWindow(other) != 0; }))
                << test.command;
            settle();
            // The screen as the mode shows the window, among the artifacts.
            int width = 0, height = 0;
            std::vector<uint32_t> pixels = server.capture(DefaultRootWindow(server.display()), width, height);
            std::filesystem::create_directories(TARVISH_GUI_ARTIFACTS);
            EXPECT_TRUE(XvfbSession::writePng(std::filesystem::path(TARVISH_GUI_ARTIFACTS) /
                                                  ("x11_window_mode_" + std::to_string(test.mode) + ".png"),
                                              pixels, width, height));
            run(main->getCurrentCard(), "close stack \"Other\"");
        }
        ASSERT_TRUE(pumpUntil([&] { return !other->isOpen(); })) << test.command;
        std::string expected = "preOpenStack;preOpenCard;openStack;openCard " + std::to_string(test.mode) +
                               ";closeCard;closeStack;";
        EXPECT_EQ(Log(), expected) << test.command;
        EXPECT_EQ(screen->getNativeWindow(other), 0u) << test.command << ": the window went with the close";
        Xodefaultstack.assign(main);
    }
}

} // namespace

namespace {

// The window that has the keyboard focus as the server tells it.
Window FocusOf(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

} // namespace

TEST_F(X11WindowModesTest, OpeningAnOpenStackAgainBringsItsWindowForward) {
    XoStack* back = open("Back", {100, 100, 300, 200});
    XoStack* front = open("Front", {200, 150, 300, 200});
    const Window back_window = screen->getNativeWindow(back);
    ASSERT_TRUE(pumpUntil([&] { return FocusOf(server.display()) == screen->getNativeWindow(front); }));
    // Asked for in the mode it is open in, the stack behind comes forward and takes the focus;
    // nothing is sent.
    ClearLog();
    run(front->getCurrentCard(), "toplevel stack \"Back\"");
    ASSERT_TRUE(pumpUntil([&] { return FocusOf(server.display()) == back_window; }));
    EXPECT_EQ(Log(), "");
    // Where the two overlap, a click reaches the one brought forward.
    drive("xdotool mousemove 300 250 click 1", "mouseUp Back 1;");
    EXPECT_EQ(Log(), "mouseDown Back 1;mouseUp Back 1;");
    // An iconified stack asked for again is restored.
    run(back->getCurrentCard(), "set the iconic of this stack to true");
    settle();
    ASSERT_EQ(mapState(back_window), "IsUnMapped");
    ClearLog();
    run(front->getCurrentCard(), "go stack \"Back\"");
    ASSERT_TRUE(pumpUntil([&] { return mapState(back_window) == "IsViewable"; }));
    EXPECT_FALSE(back->isIconified());
    EXPECT_EQ(back->getMode(), 1u);
    EXPECT_EQ(Log(), "uniconifyStack Back;");
}

TEST_F(X11WindowModesTest, AClosingWindowGivesTheFocusBackToTheFrontWindow) {
    XoStack* main = open("Main", {100, 100, 300, 200});
    XoStack* ask = makeStack("Ask", {0, 0, 100, 60});
    setScript(ask, "on openStack\n  send \"giveUp\" to this stack in 20 seconds\nend openStack\n"
                   "on giveUp\n  global gLog\n  put \"gave up;\" after gLog\n  close this stack\nend giveUp\n"
                   "on mouseUp\n  close this stack\nend mouseUp\n");
    setScript(main->getCurrentCard(), CardScript() +
                                          "on keyDown k\n  global gLog\n  put \"keyDown \" & k & \";\" after "
                                          "gLog\nend keyDown\n"
                                          "on runModal\n  modal stack \"Ask\"\nend runModal\n");
    const Window main_window = screen->getNativeWindow(main);
    ASSERT_TRUE(pumpUntil([&] { return FocusOf(server.display()) == main_window; }));
    ClearLog();
    // The modal window takes the focus as it shows, and a click on it closes it (centred on
    // Main, it is at 200,170).
    pid_t clicking = server.spawn("sh -c 'xdotool search --sync --onlyvisible --name ^Ask$ > /dev/null; "
                                  "xdotool mousemove 230 190 click 1'");
    main->getCurrentCard()->sendMessage(XoNAME("runModal"), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(clicking); }));
    EXPECT_FALSE(ask->isOpen());
    // The window the modal one came from has the focus again: keys typed with the pointer
    // outside every window reach it.
    ASSERT_TRUE(pumpUntil([&] { return FocusOf(server.display()) == main_window; }))
        << "focus on " << FocusOf(server.display());
    drive("xdotool mousemove 1100 900 key q", "keyDown q;");
    EXPECT_EQ(Log(), "keyDown q;");
    // A hidden window gives it back too.
    XoStack* later = open("Second", {600, 100, 200, 100});
    ASSERT_TRUE(pumpUntil([&] { return FocusOf(server.display()) == screen->getNativeWindow(later); }));
    run(later->getCurrentCard(), "hide stack \"Second\"");
    ASSERT_TRUE(pumpUntil([&] { return mapState(screen->getNativeWindow(later)) == "IsUnMapped"; }));
    ASSERT_TRUE(pumpUntil([&] { return FocusOf(server.display()) == main_window; }))
        << "focus on " << FocusOf(server.display());
}

TEST_F(X11WindowModesTest, AStackWhoseFirstOpenMessageFailsIsShownOpen) {
    XoStack* failing = makeStack("Failing", {100, 100, 200, 100});
    setScript(failing, "on preOpenStack\n  global gLog\n  put \"preOpenStack;\" after gLog\n"
                       "  put 1 + \"one\" into tNumber\nend preOpenStack\n" +
                           ::Logger("openStack"));
    ClearLog();
    // The open answers false and sends no second pass, but the stack is open in its window.
    EXPECT_FALSE(failing->openRect(failing->getRect(), 1, nullptr, 0, 0));
    EXPECT_TRUE(failing->isOpen());
    EXPECT_EQ(Log(), "preOpenStack;");
    ASSERT_NE(screen->getNativeWindow(failing), 0u);
    ASSERT_TRUE(pumpUntil([&] { return mapState(screen->getNativeWindow(failing)) == "IsViewable"; }));
    failing->close();
    EXPECT_EQ(screen->getNativeWindow(failing), 0u);
}

TEST_F(X11WindowModesTest, AWindowOpenedAfterAnotherClosedShowsOnlyItsOwnCard) {
    // The pixel of the window as the server shows it.
    auto pixel = [&](XoStack* stack, int x, int y) -> uint32_t {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), width, height);
        return x < width && y < height && !pixels.empty() ? pixels[size_t(y) * size_t(width) + size_t(x)]
                                                          : 0xFFFFFFFF;
    };
    XoStack* big = open("Big", {100, 100, 400, 300});
    run(big->getCurrentCard(), "set the backColor of card 1 of stack \"Big\" to \"255,0,0\"");
    ASSERT_TRUE(pumpUntil([&] { return pixel(big, 390, 290) == 0xFF0000; }));
    big->close();
    // A smaller window (its image takes what the closed one had) and then a larger one: each
    // shows its own card to every edge.
    for (XoRectangle rect : {XoRectangle{150, 120, 200, 100}, XoRectangle{50, 50, 500, 400}}) {
        const std::string name = rect.width == 200 ? "Small" : "Large";
        XoStack* next = open(name.c_str(), rect);
        run(next->getCurrentCard(), "set the backColor of card 1 of stack \"" + name + "\" to \"0,0,255\"");
        const int right = rect.width - 1, bottom = rect.height - 1;
        ASSERT_TRUE(pumpUntil([&] { return pixel(next, right, bottom) == 0x0000FF; })) << rect.width;
        for (auto [x, y] :
             {std::pair{0, 0}, std::pair{right, 0}, std::pair{0, bottom}, std::pair{right / 2, bottom / 2}})
            EXPECT_EQ(pixel(next, x, y), 0x0000FFu) << rect.width << ": " << x << "," << y;
        next->close();
    }
}

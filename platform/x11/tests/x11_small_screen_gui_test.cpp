// Windows and menus on a 640 x 480 screen of the test's own: a stack that comes with a rectangle
// off the screen opens on it; a pulldown of 80 items opens cut to the screen with an arrow at its
// bottom, scrolls while the pointer rests on the arrow and by the wheel, brings the item the keys
// move to into view, and a click or Return picks the item shown; a tall stack shown as a popup
// scrolls the same way and a click reaches the button under the pointer.
#include "controls/button.h"
#include "foundation/text/string.h"
#include "objects/tests/object_test_support.h"
#include "platform/x11/x11_screen_internal.h"
#include "rendering/engine_fonts.h"
#include "stacks/stack.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

class SmallScreenTest : public X11GuiFixture {
  protected:
    const char* screenSize() const override { return "640x480x24"; }
    static void TearDownTestSuite() { XoFontFinalize(); }

    // The window's place on the screen as xwininfo reports it.
    XoRectangle placeOf(XoStack* stack) {
        std::string info = server.run("xwininfo -id " + window(stack));
        auto field = [&](const char* name) {
            size_t at = info.find(name);
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
        };
        return {int16_t(field("Absolute upper-left X:")), int16_t(field("Absolute upper-left Y:")),
                uint16_t(field("Width:")), uint16_t(field("Height:"))};
    }
    // Moves the pointer to a point of the stack's window (xdotool), and runs the engine until
    // the move has come in.
    void pointAt(XoStack* stack, int x, int y) {
        server.run("xdotool mousemove --window " + window(stack) + " " + std::to_string(x) + " " +
                   std::to_string(y));
        settle();
    }
    // Writes the window's picture among the artifacts; its pixels.
    std::vector<uint32_t> picture(XoStack* stack, const char* name, int& r_width, int& r_height) {
        settle();
        std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), r_width, r_height);
        std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
        std::filesystem::create_directories(artifacts);
        EXPECT_TRUE(XvfbSession::writePng(artifacts / name, pixels, r_width, r_height));
        return pixels;
    }
    static bool Dark(uint32_t pixel) {
        return ((pixel >> 16) & 0xFF) < 80 && ((pixel >> 8) & 0xFF) < 80 && (pixel & 0xFF) < 80;
    }
};

// Each message a button gets is logged with its first parameter.
std::string LoggingScript() {
    std::string script;
    for (const char* message : {"mouseDown", "mouseUp", "mouseRelease", "menuPick"})
        script += std::string("on ") + message + " a\n  global gLog\n  put \"" + message +
                  "\" && a & \";\" after gLog\nend " + message + "\n";
    return script;
}

std::string EightyLines() {
    std::string lines;
    for (int i = 1; i <= 80; i++)
        lines.append(i > 1 ? "\n" : "").append("Item ").append(std::to_string(i));
    return lines;
}

// The n-th button of the stack's card.
XoButton* ButtonOf(XoStack* stack, int n) {
    return XoButton::From(stack->getCurrentCard()->findByNumber(n, kXoObjectTypeButton, kXoCardPartAll));
}

TEST_F(SmallScreenTest, AStackOpenedOffTheScreenLandsOnIt) {
    // As a stack file made on a larger screen brings it: nobody placed it on this one.
    XoStack* far = makeStack("Far", {900, 700, 300, 200});
    far->setState(false, kXoStackStatePositionSet);
    ASSERT_TRUE(far->openRect(far->getRect(), 1, nullptr, 0, 0));
    settle();
    ASSERT_NE(screen->getNativeWindow(far), 0u);
    XoRectangle placed = placeOf(far);
    EXPECT_EQ(placed.x, 340);
    EXPECT_EQ(placed.y, 280);
    EXPECT_EQ(far->getRect().x, 340);
    EXPECT_EQ(far->getRect().y, 280);
    // One reaching past the top-left corner keeps its title bar's 16 pixels on the screen.
    XoStack* corner = makeStack("Corner", {-120, -90, 200, 150});
    corner->setState(false, kXoStackStatePositionSet);
    ASSERT_TRUE(corner->openRect(corner->getRect(), 1, nullptr, 0, 0));
    settle();
    placed = placeOf(corner);
    EXPECT_EQ(placed.x, 0);
    EXPECT_EQ(placed.y, 16);
    // A script's place is the script's.
    XoStack* placed_by_script = makeStack("Script", {500, 400, 300, 200});
    ASSERT_TRUE(placed_by_script->openRect(placed_by_script->getRect(), 1, nullptr, 0, 0));
    settle();
    EXPECT_EQ(placeOf(placed_by_script).x, 500);
}

TEST_F(SmallScreenTest, APulldownOfEightyItemsOpensOnTheScreenAndScrolls) {
    XoStack* stack = makeStack("Menus", {20, 20, 400, 300});
    ASSERT_TRUE(stack->openRect(stack->getRect(), 1, nullptr, 0, 0));
    Xodefaultstack.assign(stack);
    auto* file = addControl<XoButton>(stack, "File", {0, 0, 60, 20});
    setScript(file, LoggingScript());
    file->setStyle(kXoButtonShapeMenu);
    file->setMenuModeValue(kXoButtonMenuPulldown);
    file->setText(MakeNativeString(EightyLines()).get());
    settle();
    ClearLog();
    // A click opens it, under the button, cut to 8 pixels above the screen's bottom.
    server.run("xdotool mousemove --window " + window(stack) + " 30 10 click 1");
    ASSERT_TRUE(pumpUntil([&] { return file->hasState(kXoButtonStateMenuOpen); })) << Log();
    XoStack* menu = XoStack::From(file->getMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return screen->getNativeWindow(menu) != 0; }));
    settle();
    XoRectangle placed = placeOf(menu);
    EXPECT_EQ(placed.x, 20);
    EXPECT_EQ(placed.y, 40);
    EXPECT_EQ(placed.y + placed.height, 480 - 8);
    ASSERT_TRUE(menu->isMenuShortened());
    EXPECT_GT(menu->getMenuHeight(), 480);
    const int height = menu->getRect().height, width = menu->getRect().width;
    const int step = ButtonOf(menu, 1)->getRect().height;
    // The bottom band shows a dark arrow; nothing is hidden above, so the top shows items.
    int shot_width = 0, shot_height = 0;
    std::vector<uint32_t> shot = picture(menu, "x11_tall_menu.png", shot_width, shot_height);
    ASSERT_EQ(shot_width, width);
    ASSERT_EQ(shot_height, height);
    EXPECT_TRUE(Dark(shot[size_t(height - 6) * size_t(width) + size_t(width / 2)])) << "the arrow's middle";
    EXPECT_FALSE(Dark(shot[size_t(height - 6) * size_t(width) + size_t(width / 2 - 12)]))
        << "the band beside it";
    // The pointer resting on the bottom arrow scrolls item by item.
    pointAt(menu, 20, height - 6);
    ASSERT_TRUE(pumpUntil([&] { return menu->getMenuScroll() <= -3 * step; }, 20));
    // Moved into the middle it stops.
    pointAt(menu, 20, height / 2);
    ASSERT_TRUE(pumpUntil([&] { return menu->getMenuScrollState() == 0; }));
    const int16_t rest = menu->getMenuScroll();
    ASSERT_EQ(rest % step, 0);
    shot = picture(menu, "x11_tall_menu_scrolled.png", shot_width, shot_height);
    EXPECT_TRUE(Dark(shot[size_t(6) * size_t(width) + size_t(width / 2)])) << "the top arrow's middle";
    // A notch of the wheel up brings one item back, a notch down takes it again.
    server.run("xdotool click 4");
    ASSERT_TRUE(pumpUntil([&] { return menu->getMenuScroll() == rest + step; })) << menu->getMenuScroll();
    server.run("xdotool click 5");
    ASSERT_TRUE(pumpUntil([&] { return menu->getMenuScroll() == rest; })) << menu->getMenuScroll();
    // A click on the row under the pointer picks the item it shows.
    int row = 6;
    XoButton* shown = ButtonOf(menu, row - rest / step);
    XoRectangle at = shown->getRect();
    ASSERT_GE(at.y, 16);
    std::string expected = "menuPick Item " + std::to_string(row - rest / step) + ";";
    server.run("xdotool mousemove --window " + window(menu) + " 20 " + std::to_string(at.y + at.height / 2) +
               " click 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_EQ(Contains(Log(), expected), expected);
    EXPECT_FALSE(file->hasState(kXoButtonStateMenuOpen));
    EXPECT_EQ(menu->getRect().height, menu->getMenuHeight()) << "closed, the menu is whole again";
    EXPECT_EQ(menu->getMenuScroll(), 0);
    // Opened again, with the pointer off the menu: Up from no item wraps to the last, which
    // comes into view, and Return picks it.
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 30 10 click 1");
    ASSERT_TRUE(pumpUntil([&] { return file->hasState(kXoButtonStateMenuOpen); })) << Log();
    ASSERT_TRUE(pumpUntil([&] { return screen->getNativeWindow(menu) != 0; }));
    server.run("xdotool mousemove 630 300");
    ASSERT_TRUE(pumpUntil([&] { return file->getMenuFocus() == nullptr; }));
    server.run("xdotool key Up");
    ASSERT_TRUE(pumpUntil([&] { return file->getMenuFocus() == ButtonOf(menu, 80); }));
    XoRectangle last = ButtonOf(menu, 80)->getRect();
    EXPECT_LE(last.y + last.height, height);
    EXPECT_EQ(menu->getMenuHeight() + menu->getMenuScroll(), height);
    shot = picture(menu, "x11_tall_menu_last.png", shot_width, shot_height);
    server.run("xdotool key Return");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_EQ(Contains(Log(), "menuPick Item 80;"), "menuPick Item 80;");
}

TEST_F(SmallScreenTest, ATallStackShownAsAPopupScrollsAndAClickReachesTheButtonShown) {
    XoStack* main = makeStack("Main", {20, 20, 400, 300});
    ASSERT_TRUE(main->openRect(main->getRect(), 1, nullptr, 0, 0));
    Xodefaultstack.assign(main);
    XoStack* tall = makeStack("Tall", {0, 0, 120, 1600});
    tall->setState(false, kXoStackStatePositionSet);
    for (int i = 1; i <= 80; i++) {
        std::string name = "B";
        name += std::to_string(i);
        auto* button = addControl<XoButton>(tall, name.c_str(), {0, int16_t((i - 1) * 20), 120, 20});
        setScript(button,
                  "on mouseUp\n  global gLog\n  put \"mouseUp\" && the short name of me & \";\" after "
                  "gLog\nend mouseUp\n");
    }
    settle();
    run(main->getCurrentCard(), "popup stack \"Tall\" at \"10,10\"");
    settle();
    ASSERT_TRUE(tall->isOpen());
    ASSERT_TRUE(pumpUntil([&] { return screen->getNativeWindow(tall) != 0; }));
    // At the pointer's place across, filling the screen's height less 8 pixels at each end.
    EXPECT_EQ(tall->getRect().x, 30);
    EXPECT_EQ(tall->getRect().y, 8);
    EXPECT_EQ(tall->getRect().height, 480 - 16);
    ASSERT_TRUE(tall->isMenuShortened());
    EXPECT_EQ(tall->getMenuHeight(), 1600);
    // Resting below the window scrolls fast to the end.
    server.run("xdotool mousemove 60 479");
    ASSERT_TRUE(pumpUntil([&] { return tall->getMenuScrollState() == 0 && tall->getMenuScroll() != 0; }, 20));
    EXPECT_EQ(tall->getMenuHeight() + tall->getMenuScroll(), tall->getRect().height);
    // The click on the row in the middle reaches the button shown there.
    const int y = 200;
    std::string expected;
    for (int i = 1; i <= 80; i++) {
        XoRectangle r = ButtonOf(tall, i)->getRect();
        if (y >= r.y && y < r.y + r.height) expected = "mouseUp B" + std::to_string(i) + ";";
    }
    ASSERT_FALSE(expected.empty());
    ClearLog();
    server.run("xdotool mousemove --window " + window(tall) + " 40 " + std::to_string(y) + " click 1");
    ASSERT_TRUE(pumpUntil([&] { return !tall->isOpen(); })) << Log();
    EXPECT_EQ(Contains(Log(), expected), expected);
    EXPECT_EQ(tall->getRect().height, 1600) << "closed, the stack is whole again";
    EXPECT_EQ(tall->getMenuScroll(), 0);
    EXPECT_EQ(ButtonOf(tall, 1)->getRect().y, 0);
}

} // namespace

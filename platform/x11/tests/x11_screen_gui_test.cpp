// The X11 screen under an X server of the test's own: stack windows with the hints of their
// window mode, geometry both ways with "moveStack" and "resizeStack", clicks and keys typed
// with xdotool reaching the card's handlers, the close request, painting only what was exposed,
// and a screenshot of the window showing the card.
#include "exec/interface_settings.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/tests/object_test_support.h"
#include "platform/x11/x11_screen_internal.h"
#include "rendering/redraw.h"
#include "rendering/snapshot.h"
#include "rendering/tile_cache.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_window.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Logger(const std::string& message) {
    return "on " + message + "\n  global gLog\n  put \"" + message +
           "\" after gLog\n  repeat with i = 1 to the paramCount\n    put \" \" & param(i) after gLog\n"
           "  end repeat\n  put \";\" after gLog\n  pass " +
           message + "\nend " + message + "\n";
}

std::string CardScript() {
    std::string script;
    for (const char* message :
         {"rawKeyDown", "rawKeyUp", "keyDown", "keyUp", "mouseDown", "mouseUp", "mouseDoubleDown",
          "mouseDoubleUp", "arrowKey", "returnKey", "moveStack", "resizeStack", "closeStackRequest"})
        script += Logger(message);
    return script;
}

class X11ScreenTest : public X11GuiFixture {
  protected:
    // A stack at (x, y) of the size given, opened in the mode, its card logging its messages.
    XoStack* open(const char* name, XoRectangle rect, uint32_t mode, bool resizable = true) {
        XoStack* stack = makeStack(name, rect);
        stack->setFlag(resizable, kXoStackFlagResizable);
        EXPECT_TRUE(stack->openRect(rect, mode, nullptr, 0, 0));
        setScript(stack->getCurrentCard(), CardScript());
        if (Xodefaultstack.get() == nullptr) Xodefaultstack.assign(stack);
        settle();
        return stack;
    }
    // The colour of one pixel of the stack's window as the server shows it.
    uint32_t pixels(XoStack* stack, int x, int y) const {
        XImage* image =
            XGetImage(server.display(), screen->getNativeWindow(stack), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0xFFFFFFFF;
        uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }
};

TEST_F(X11ScreenTest, EachWindowModeGetsItsTypeOwnerAndTitle) {
    XoStack* main = open("Main", {100, 80, 240, 160}, 1, false);
    XoStack* palette = open("Tools", {400, 80, 120, 200}, 4);
    XoStack* modeless = open("Find", {400, 300, 200, 100}, 3);
    ASSERT_NE(screen->getNativeWindow(main), 0u);
    std::string main_id = window(main);
    struct Case {
        XoStack* stack;
        const char* type;
        bool transient;
    };
    const Case cases[] = {{main, "_NET_WM_WINDOW_TYPE_NORMAL", false},
                          {palette, "_NET_WM_WINDOW_TYPE_UTILITY", true},
                          {modeless, "_NET_WM_WINDOW_TYPE_DIALOG", false}};
    for (const Case& c : cases) {
        std::string type = prop(c.stack, "_NET_WM_WINDOW_TYPE");
        EXPECT_EQ(Contains(type, c.type), c.type);
        std::string transient = prop(c.stack, "WM_TRANSIENT_FOR");
        if (c.transient) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "0x%lx",
                          static_cast<unsigned long>(screen->getNativeWindow(main)));
            EXPECT_EQ(Contains(transient, hex), hex);
        } else {
            EXPECT_EQ(Contains(transient, "not found"), "not found");
        }
    }
    // An editable top-level stack of one card bears the mark in its title.
    EXPECT_EQ(Contains(prop(main, "_NET_WM_NAME"), "\"Main *\""), "\"Main *\"");
    EXPECT_EQ(Contains(prop(modeless, "_NET_WM_NAME"), "\"Find\""), "\"Find\"");
    EXPECT_EQ(Contains(prop(main, "WM_PROTOCOLS"), "WM_DELETE_WINDOW"), "WM_DELETE_WINDOW");
    // A stack that cannot be resized has one size; its position is the stack's.
    std::string hints = prop(main, "WM_NORMAL_HINTS");
    EXPECT_EQ(Contains(hints, "program specified minimum size: 240 by 160"),
              "program specified minimum size: 240 by 160");
    EXPECT_EQ(Contains(hints, "program specified maximum size: 240 by 160"),
              "program specified maximum size: 240 by 160");
    std::string info = server.run("xwininfo -id " + main_id);
    EXPECT_EQ(Contains(info, "Absolute upper-left X:  100"), "Absolute upper-left X:  100");
    EXPECT_EQ(Contains(info, "Absolute upper-left Y:  80"), "Absolute upper-left Y:  80");
    EXPECT_EQ(Contains(info, "Width: 240"), "Width: 240");
    EXPECT_EQ(Contains(info, "Height: 160"), "Height: 160");
    // A stack that can be resized keeps its limits.
    std::string limits = prop(palette, "WM_NORMAL_HINTS");
    EXPECT_EQ(Contains(limits, "program specified minimum size: 32 by 32"),
              "program specified minimum size: 32 by 32");
    // Closing the stack takes its window away.
    unsigned long gone = screen->getNativeWindow(palette);
    palette->close();
    EXPECT_FALSE(palette->hasWindow());
    XSync(server.display(), False);
    XWindowAttributes attributes;
    EXPECT_EQ(XGetWindowAttributes(server.display(), gone, &attributes), 0);
}

TEST_F(X11ScreenTest, TheTitleIsUtf8AndFollowsTheStack) {
    XoStack* stack = open("Gr\xC3\xBC\xC3\x9F"
                          "e",
                          {10, 10, 100, 50}, 1);
    (void)stack;
    std::string name = prop(stack, "_NET_WM_NAME");
    EXPECT_EQ(Contains(name, "\"Gr\xC3\xBC\xC3\x9F"
                             "e *\""),
              "\"Gr\xC3\xBC\xC3\x9F"
              "e *\"");
}

// The decorations reach the window manager's hints, and a change of them makes the window anew.
TEST_F(X11ScreenTest, DecorationsReachTheWindowManagersHints) {
    XoStack* stack = open("Framed", {30, 30, 160, 90}, 1);
    EXPECT_EQ(Contains(prop(stack, "_MOTIF_WM_HINTS"), "= 0x3, 0x3e, 0x7e, 0x0, 0x0"),
              "= 0x3, 0x3e, 0x7e, 0x0, 0x0");
    setScript(stack->getCurrentCard(),
              "on plain\n  set the decorations of this stack to \"title,close\"\nend plain\n"
              "on dialog\n  set the style of this stack to \"modeless\"\nend dialog\n");
    uint64_t before = screen->getNativeWindow(stack);
    stack->getCurrentCard()->sendMessage(XoNAME("plain"), nullptr);
    settle();
    EXPECT_NE(screen->getNativeWindow(stack), before);
    EXPECT_EQ(Contains(prop(stack, "_MOTIF_WM_HINTS"), "= 0x3, 0x26, 0xe, 0x0, 0x0"),
              "= 0x3, 0x26, 0xe, 0x0, 0x0");
    // Another style is another window type.
    stack->getCurrentCard()->sendMessage(XoNAME("dialog"), nullptr);
    settle();
    EXPECT_EQ(Contains(prop(stack, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"),
              "_NET_WM_WINDOW_TYPE_DIALOG");
}

TEST_F(X11ScreenTest, TheSystemDecorationKeepsAWindowAboveTheOthers) {
    XoStack* stack = open("Floating", {30, 30, 160, 90}, 4);
    EXPECT_EQ(prop(stack, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);
    setScript(stack->getCurrentCard(),
              "on above\n  set the decorations of this stack to \"title,system\"\nend above\n");
    stack->getCurrentCard()->sendMessage(XoNAME("above"), nullptr);
    settle();
    EXPECT_EQ(Contains(prop(stack, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"), "_NET_WM_STATE_ABOVE");
}

// A top-level stack of several cards tells the current card's number; a title of its own
// replaces the name and the number; both follow at the next turn of the main loop.
TEST_F(X11ScreenTest, TheTitleTellsTheCardAndTheMark) {
    XoStack* stack = open("T1", {10, 10, 120, 60}, 1);
    setScript(stack->getCurrentCard(),
              "on addCards\n  create card\n  create card\n  go card 2\nend addCards\n"
              "on retitle\n  set the title of this stack to \"Report\"\nend retitle\n");
    stack->getCurrentCard()->sendMessage(XoNAME("addCards"), nullptr);
    settle();
    EXPECT_EQ(Contains(prop(stack, "_NET_WM_NAME"), "\"T1 (2) *\""), "\"T1 (2) *\"");
    EXPECT_EQ(Contains(prop(stack, "WM_NAME"), "\"T1 (2) *\""), "\"T1 (2) *\"");
    stack->getCards()->sendMessage(XoNAME("retitle"), nullptr);
    settle();
    EXPECT_EQ(Contains(prop(stack, "_NET_WM_NAME"), "\"Report\""), "\"Report\"");
}

// "modal" holds the handler that opened the stack until the stack closes, running the main
// loop meanwhile: the modal stack's own timer closes it, and a click on the stack behind it
// while it is open reaches nobody.
TEST_F(X11ScreenTest, AModalStackHoldsItsOpenerUntilItCloses) {
    XoStack* main = open("Main", {100, 100, 300, 200}, 1);
    XoStack* ask = makeStack("Ask", {0, 0, 100, 60});
    // The modal stack closes on a click of its own (the test's last step); if that never comes
    // it gives up after a while, and the log says so.
    setScript(ask,
              "on openStack\n  send \"giveUp\" to this stack in 20 seconds\nend openStack\n"
              "on giveUp\n  global gLog\n  put \"gave up;\" after gLog\n  close this stack\nend giveUp\n"
              "on mouseUp\n  global gLog\n  put \"closing;\" after gLog\n  close this stack\nend mouseUp\n");
    setScript(main->getCurrentCard(),
              CardScript() +
                  "on runModal\n  global gLog\n  put \"modal;\" after gLog\n  modal stack \"Ask\"\n"
                  "  put \"back \" & the mode of stack \"Ask\" & \";\" after gLog\nend runModal\n");
    ClearLog();
    // Once the modal window shows: its hints are read, the opener is clicked (the server hands
    // the engine that click before the next), then the modal window itself, which closes it.
    // Centred on Main, the modal window is at 200,170.
    std::filesystem::path hints_file = std::filesystem::temp_directory_path() / "modal_hints.txt";
    pid_t driving = server.spawn("sh -c 'xdotool search --sync --onlyvisible --name ^Ask$ > /dev/null; "
                                 "xprop -name Ask _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_TRANSIENT_FOR > " +
                                 hints_file.string() + "; xdotool mousemove --window " + window(main) +
                                 " 10 10 click 1; xdotool mousemove 230 190 click 1'");
    main->getCurrentCard()->sendMessage(XoNAME("runModal"), nullptr);
    // The click on the opener came while the modal stack was up, and reached nothing.
    EXPECT_EQ(Log(), "modal;closing;back 0;");
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(driving); }, 20));
    std::ifstream read_back(hints_file);
    std::string hints((std::istreambuf_iterator<char>(read_back)), std::istreambuf_iterator<char>());
    std::filesystem::remove(hints_file);
    EXPECT_EQ(Contains(hints, "_NET_WM_WINDOW_TYPE_DIALOG"), "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_EQ(Contains(hints, "_NET_WM_STATE_MODAL"), "_NET_WM_STATE_MODAL");
    char owner_id[32];
    std::snprintf(owner_id, sizeof owner_id, "0x%lx",
                  static_cast<unsigned long>(screen->getNativeWindow(main)));
    EXPECT_EQ(Contains(hints, owner_id), owner_id);
    // The modal stack was centred on its opener, and is gone again.
    EXPECT_EQ(ask->getRect().x, 200);
    EXPECT_EQ(ask->getRect().y, 170);
    EXPECT_FALSE(ask->hasWindow());
    settle();
    EXPECT_EQ(Log(), "modal;closing;back 0;");
    // With the modal stack gone, a click reaches the stack again.
    ClearLog();
    server.run("xdotool mousemove --window " + window(main) + " 10 10 click 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("mouseUp 1") != std::string::npos; })) << Log();
}

TEST_F(X11ScreenTest, AClickReachesTheCardWithItsButton) {
    XoStack* stack = open("Clicks", {50, 50, 200, 100}, 1);
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 30 40 click 1 sleep 0.4 click 3");
    ASSERT_TRUE(pumpUntil([] { return Log().find("mouseUp 3") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "mouseDown 1;mouseUp 1;mouseDown 3;mouseUp 3;");
    EXPECT_EQ(Xomouseloc.x, 30);
    EXPECT_EQ(Xomouseloc.y, 40);
}

TEST_F(X11ScreenTest, AQuickSecondClickIsADoubleClick) {
    XoStack* stack = open("Double", {50, 50, 200, 100}, 1);
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 20 20 click --repeat 2 --delay 30 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("mouseDoubleUp") != std::string::npos; })) << Log();
    EXPECT_EQ(Log().find("mouseDown 1;mouseUp 1;"), 0u) << Log();
    EXPECT_NE(Log().find("mouseDoubleDown 1;mouseDoubleUp 1;"), std::string::npos) << Log();
}

TEST_F(X11ScreenTest, TypedKeysArriveAsKeysymsWithTheirText) {
    XoStack* stack = open("Keys", {50, 50, 200, 100}, 1);
    server.run("xdotool windowfocus --sync " + window(stack));
    settle();
    ClearLog();
    // A key of its own for the e with acute accent, which the server's keymap lacks.
    server.mapSpareKey(XK_eacute);
    pid_t typing = server.spawn("xdotool key --delay 60 a eacute Left shift+b Return");
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(typing); }));
    ASSERT_TRUE(pumpUntil([] { return Log().find("returnKey") != std::string::npos; })) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("rawKeyDown 97;keyDown a;"), std::string::npos) << log;
    EXPECT_NE(log.find("rawKeyDown 233;keyDown \xC3\xA9;"), std::string::npos) << log;
    EXPECT_NE(log.find("rawKeyDown 65361;arrowKey left;"), std::string::npos) << log;
    EXPECT_NE(log.find("rawKeyDown 65293;returnKey;"), std::string::npos) << log;
    EXPECT_NE(log.find("rawKeyUp 97;keyUp a;"), std::string::npos) << log;
    // Shift's own press and release around the capital letter (released after Shift, the
    // letter's release no longer carries its text).
    EXPECT_NE(log.find("rawKeyDown 65505;rawKeyDown 66;keyDown B;rawKeyUp 65505;rawKeyUp 66;"),
              std::string::npos)
        << log;
}

TEST_F(X11ScreenTest, TheCloseRequestAsksTheCardAndClosesTheStack) {
    XoStack* stack = open("Closing", {50, 50, 200, 100}, 1);
    setScript(stack->getCurrentCard(),
              "on closeStackRequest\n  global gLog\n  put \"refused;\" after gLog\nend closeStackRequest\n");
    ClearLog();
    server.sendDeleteWindow(screen->getNativeWindow(stack));
    ASSERT_TRUE(pumpUntil([] { return !Log().empty(); }));
    EXPECT_EQ(Log(), "refused;");
    EXPECT_TRUE(stack->hasWindow());
    // Passed on, the request closes the stack and its window goes.
    setScript(stack->getCurrentCard(), CardScript());
    ClearLog();
    server.sendDeleteWindow(screen->getNativeWindow(stack));
    ASSERT_TRUE(pumpUntil([&] { return !stack->hasWindow(); })) << Log();
    EXPECT_EQ(Log(), "closeStackRequest;");
}

TEST_F(X11ScreenTest, MovingAndSizingTheWindowMovesAndSizesTheStack) {
    XoStack* stack = open("Moving", {50, 50, 200, 100}, 1);
    ClearLog();
    server.run("xdotool windowmove " + window(stack) + " 300 220");
    ASSERT_TRUE(pumpUntil([] { return Log().find("moveStack") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "moveStack 300 220;");
    EXPECT_EQ(stack->getRect().x, 300);
    ClearLog();
    server.run("xdotool windowsize " + window(stack) + " 320 180");
    ASSERT_TRUE(pumpUntil([] { return Log().find("resizeStack") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "resizeStack 320 180 200 100;");
    EXPECT_EQ(stack->getCurrentCard()->getRect().width, 320);
    // A move the engine makes itself is not reported back.
    ClearLog();
    stack->setRect({10, 20, 320, 180});
    screen->applyStackRect(stack);
    settle();
    EXPECT_EQ(Log(), "");
    std::string info = server.run("xwininfo -id " + window(stack));
    EXPECT_EQ(Contains(info, "Absolute upper-left X:  10"), "Absolute upper-left X:  10");
}

TEST_F(X11ScreenTest, AnExposeRepaintsOnlyWhatWasUncovered) {
    XoStack* stack = open("Exposed", {100, 100, 200, 100}, 1);
    settle();
    XoX11PaintCounters before = screen->getPaintCounters();
    EXPECT_GE(before.paints, 1u);
    // A window of another program covers a 50 x 30 corner, then goes away.
    Display* other = server.display();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Window cover = XCreateWindow(other, DefaultRootWindow(other), 120, 110, 50, 30, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(other, cover);
    XSync(other, False);
    settle();
    XDestroyWindow(other, cover);
    XSync(other, False);
    ASSERT_TRUE(pumpUntil([&] { return screen->getPaintCounters().paints > before.paints; }));
    XoX11PaintCounters after = screen->getPaintCounters();
    EXPECT_EQ(after.pixels - before.pixels, 50u * 30u);
    (void)stack;
}

TEST_F(X11ScreenTest, TheWindowShowsTheCard) {
    XoStack* stack = open("Shown", {60, 60, 160, 90}, 1);
    XoColor teal = {0x2020, 0x8080, 0x9090};
    ASSERT_TRUE(stack->getCurrentCard()->setOwnColor(1, teal, nullptr));
    XoRedrawDirtyStackAll(stack);
    XoRedrawUpdateScreen();
    settle();
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), width, height);
    ASSERT_EQ(width, 160);
    ASSERT_EQ(height, 90);
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_screen_window_shows_card.png", pixels, width, height));
    size_t mismatches = 0;
    for (uint32_t pixel : pixels)
        mismatches += pixel != 0x208090;
    EXPECT_EQ(mismatches, 0u);
}

// A card of graphics drawn into its window equals its own snapshot, pixel for pixel; after a
// graphic moves, the screen update repaints the window from its tiles (only the ones it
// dirtied rendered again) and it equals the new snapshot.
TEST_F(X11ScreenTest, TheWindowsPixelsEqualTheCardsSnapshot) {
    XoStack* stack = open("Drawn", {70, 70, 240, 160}, 1);
    XoCard* card = stack->getCurrentCard();
    setScript(card, std::string(kDrawnCardScript) + "on moveDisc\n"
                                                    "  set the loc of graphic \"Disc\" to \"70,110\"\n"
                                                    "end moveDisc\n");
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    auto compare = [&](const char* name) {
        XoX11PaintCounters before = screen->getPaintCounters();
        EXPECT_TRUE(pumpUntil([&] { return screen->getPaintCounters().updates > before.updates; }));
        settle();
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), width, height);
        ASSERT_EQ(width, 240);
        ASSERT_EQ(height, 160);
        XoImageBitmap* snapshot = nullptr;
        ASSERT_TRUE(XoObjectSnapshot(card, nullptr, nullptr, 1, false, snapshot));
        ASSERT_EQ(snapshot->width, 240u);
        ASSERT_EQ(snapshot->height, 160u);
        std::vector<uint32_t> expected;
        for (uint32_t y = 0; y < snapshot->height; y++)
            for (uint32_t x = 0; x < snapshot->width; x++)
                expected.push_back(snapshot->pixels[y * (snapshot->stride / 4) + x] & 0xFFFFFF);
        XoImageBitmapDestroy(snapshot);
        EXPECT_TRUE(
            XvfbSession::writePng(artifacts / (std::string(name) + "_window.png"), pixels, width, height));
        EXPECT_TRUE(XvfbSession::writePng(artifacts / (std::string(name) + "_snapshot.png"), expected, width,
                                          height));
        size_t mismatches = 0, first_mismatch = pixels.size();
        for (size_t i = 0; i < pixels.size(); i++)
            if (pixels[i] != expected[i]) {
                mismatches++;
                first_mismatch = std::min(first_mismatch, i);
            }
        EXPECT_EQ(mismatches, 0u) << "first at " << first_mismatch % 240 << "," << first_mismatch / 240;
        // The card really is drawn: the box, the disc and the card's colour all show.
        EXPECT_EQ(pixels[40 * 240 + 50], 0x1E5AA0u);
        EXPECT_EQ(pixels[5 * 240 + 200], 0xF0E8C8u);
    };
    card->sendMessage(XoNAME("buildCard"), nullptr);
    compare("x11_window_card");
    EXPECT_EQ(pixels(stack, 145, 95), 0xC83C28u);
    XoTileCacheStatistics before_move;
    ASSERT_TRUE(screen->getWindowTileStatistics(stack, before_move));
    card->sendMessage(XoNAME("moveDisc"), nullptr);
    compare("x11_window_card_moved");
    XoTileCacheStatistics after_move;
    ASSERT_TRUE(screen->getWindowTileStatistics(stack, after_move));
    // 240 x 160 in 32-pixel tiles is 8 x 5: the move dirties some of them, not all.
    uint32_t rendered = after_move.tiles_rendered - before_move.tiles_rendered;
    EXPECT_GT(rendered, 0u);
    EXPECT_LT(rendered, 40u);
    EXPECT_EQ(pixels(stack, 90, 120), 0xC83C28u);
}

// Going to another card repaints the whole window: what the old card showed and the new one
// lacks is gone, and what only the new card has shows.
TEST_F(X11ScreenTest, GoingToAnotherCardRepaintsTheWholeWindow) {
    XoStack* stack = open("Cards", {70, 70, 200, 120}, 1);
    XoCard* card_one = stack->getCurrentCard();
    setScript(card_one, "on buildCards\n"
                        "  set the backColor of this stack to \"240,232,200\"\n"
                        "  create graphic \"Box\"\n"
                        "  set the style of graphic \"Box\" to \"rectangle\"\n"
                        "  set the rect of graphic \"Box\" to \"20,20,90,90\"\n"
                        "  set the filled of graphic \"Box\" to true\n"
                        "  set the backColor of graphic \"Box\" to \"30,90,160\"\n"
                        "  create card\n"
                        "  create graphic \"Other\"\n"
                        "  set the style of graphic \"Other\" to \"rectangle\"\n"
                        "  set the rect of graphic \"Other\" to \"120,20,180,90\"\n"
                        "  set the filled of graphic \"Other\" to true\n"
                        "  set the backColor of graphic \"Other\" to \"200,60,40\"\n"
                        "  go card 1\n"
                        "end buildCards\n"
                        "on goSecond\n"
                        "  go card 2\n"
                        "end goSecond\n");
    auto painted = [&](auto&& send) {
        XoX11PaintCounters before = screen->getPaintCounters();
        send();
        EXPECT_TRUE(pumpUntil([&] { return screen->getPaintCounters().updates > before.updates; }));
        settle();
    };
    painted([&] { card_one->sendMessage(XoNAME("buildCards"), nullptr); });
    ASSERT_EQ(stack->getCurrentCard(), card_one);
    EXPECT_EQ(pixels(stack, 50, 50), 0x1E5AA0u);
    EXPECT_EQ(pixels(stack, 150, 50), 0xF0E8C8u);
    painted([&] { card_one->sendMessage(XoNAME("goSecond"), nullptr); });
    ASSERT_NE(stack->getCurrentCard(), card_one);
    EXPECT_EQ(pixels(stack, 50, 50), 0xF0E8C8u) << "the first card's box is gone";
    EXPECT_EQ(pixels(stack, 150, 50), 0xC83C28u) << "the second card's box shows";
}

// A settings list of integer settings, little-endian.
std::vector<unsigned char> IntegerSettings(const std::vector<std::pair<std::string, int32_t>>& settings,
                                           uint32_t serial) {
    std::vector<unsigned char> data = {'l', 0, 0, 0};
    auto word = [&](uint32_t value) {
        for (int i = 0; i < 4; i++)
            data.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    word(serial);
    word(static_cast<uint32_t>(settings.size()));
    for (const auto& [name, value] : settings) {
        data.push_back(0);
        data.push_back(0);
        data.push_back(static_cast<unsigned char>(name.size()));
        data.push_back(static_cast<unsigned char>(name.size() >> 8));
        data.insert(data.end(), name.begin(), name.end());
        while (data.size() % 4 != 0)
            data.push_back(0);
        word(0);
        word(static_cast<uint32_t>(value));
    }
    return data;
}

// A settings manager arriving after the screen opened gives its double-click time, distance
// and caret blink; a change of its list is taken too.
TEST_F(X11ScreenTest, TheSettingsManagersValuesAreTaken) {
    uint16_t saved_interval = Xodoubleclickinterval, saved_delta = Xodoubleclickdelta,
             saved_blink = Xoblinkrate;
    Display* other = server.display();
    Window manager = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    Atom selection = XInternAtom(other, "_XSETTINGS_S0", False);
    Atom settings = XInternAtom(other, "_XSETTINGS_SETTINGS", False);
    auto publish = [&](const std::vector<unsigned char>& data) {
        XChangeProperty(other, manager, settings, settings, 8, PropModeReplace, data.data(),
                        static_cast<int>(data.size()));
        XSync(other, False);
    };
    publish(IntegerSettings(
        {{"Net/DoubleClickTime", 400}, {"Net/DoubleClickDistance", 7}, {"Net/CursorBlinkTime", 1000}}, 1));
    XSetSelectionOwner(other, selection, manager, CurrentTime);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = DefaultRootWindow(other);
    event.xclient.message_type = XInternAtom(other, "MANAGER", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = static_cast<long>(selection);
    event.xclient.data.l[2] = static_cast<long>(manager);
    XSendEvent(other, DefaultRootWindow(other), False, StructureNotifyMask, &event);
    XSync(other, False);
    EXPECT_TRUE(pumpUntil([] { return Xodoubleclickinterval == 400; }));
    EXPECT_EQ(Xodoubleclickdelta, 7);
    EXPECT_EQ(Xoblinkrate, 500);
    // The manager changes its list.
    publish(IntegerSettings({{"Net/DoubleClickTime", 320}}, 2));
    EXPECT_TRUE(pumpUntil([] { return Xodoubleclickinterval == 320; }));
    // A list it cannot read changes nothing.
    publish({'x', 0, 0});
    settle();
    EXPECT_EQ(Xodoubleclickinterval, 320);
    XDestroyWindow(other, manager);
    XSync(other, False);
    settle();
    Xodoubleclickinterval = saved_interval;
    Xodoubleclickdelta = saved_delta;
    Xoblinkrate = saved_blink;
}

// Full screen: exact fit draws a 320 x 256 card four times as large over the whole screen and
// takes clicks back to the card; letterbox keeps the proportions with black borders; a scale
// factor of 2 doubles the window.
TEST_F(X11ScreenTest, FullScreenModesAndTheScaleFactorPlaceTheCard) {
    XoStack* stack = open("Full", {0, 0, 320, 256}, 1);
    setScript(stack->getCurrentCard(),
              CardScript() +
                  "on build\n  set the backColor of this card to \"0,128,0\"\n  create graphic \"Box\"\n"
                  "  set the style of graphic \"Box\" to \"rectangle\"\n"
                  "  set the rect of graphic \"Box\" to \"0,0,10,10\"\n"
                  "  set the filled of graphic \"Box\" to true\n"
                  "  set the backColor of graphic \"Box\" to \"255,0,0\"\n"
                  "  set the foreColor of graphic \"Box\" to \"255,0,0\"\n"
                  "  set the fullscreenMode of this stack to \"exactFit\"\n"
                  "  set the fullscreen of this stack to true\nend build\n"
                  "on letterbox\n  set the fullscreen of this stack to false\n"
                  "  set the rect of this stack to \"0,0,320,320\"\n"
                  "  set the fullscreenMode of this stack to \"letterbox\"\n"
                  "  set the fullscreen of this stack to true\nend letterbox\n"
                  "on windowed\n  set the fullscreen of this stack to false\n"
                  "  set the rect of this stack to \"50,50,150,100\"\n"
                  "  set the scaleFactor of this stack to 2\nend windowed\n");
    stack->getCurrentCard()->sendMessage(XoNAME("build"), nullptr);
    settle();
    settle();
    std::string info = server.run("xwininfo -id " + window(stack));
    EXPECT_EQ(Contains(info, "Width: 1280"), "Width: 1280");
    EXPECT_EQ(Contains(info, "Height: 1024"), "Height: 1024");
    EXPECT_EQ(Contains(info, "Absolute upper-left X:  0"), "Absolute upper-left X:  0");
    EXPECT_EQ(Contains(prop(stack, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"), "_NET_WM_STATE_FULLSCREEN");
    EXPECT_EQ(stack->getRect().width, 320);
    EXPECT_EQ(pixels(stack, 20, 20), 0xFF0000u);
    EXPECT_EQ(pixels(stack, 44, 20), 0x008000u);
    EXPECT_EQ(pixels(stack, 1270, 1010), 0x008000u);
    int width = 0, height = 0;
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    std::vector<uint32_t> shot = server.capture(screen->getNativeWindow(stack), width, height);
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_fullscreen_exact_fit.png", shot, width, height));
    // A click on the screen lands on the card point under it.
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 400 400 click 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("mouseUp 1") != std::string::npos; })) << Log();
    EXPECT_EQ(Xomouseloc.x, 100);
    EXPECT_EQ(Xomouseloc.y, 100);

    stack->getCurrentCard()->sendMessage(XoNAME("letterbox"), nullptr);
    settle();
    settle();
    // 320 x 320 scaled by 3.2 is 1024 x 1024, centred: black from 0 to 128 on the left.
    EXPECT_EQ(pixels(stack, 50, 500), 0x000000u);
    EXPECT_EQ(pixels(stack, 1200, 500), 0x000000u);
    EXPECT_EQ(pixels(stack, 640, 500), 0x008000u);
    EXPECT_EQ(pixels(stack, 140, 12), 0xFF0000u);
    shot = server.capture(screen->getNativeWindow(stack), width, height);
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_fullscreen_letterbox.png", shot, width, height));

    stack->getCurrentCard()->sendMessage(XoNAME("windowed"), nullptr);
    settle();
    settle();
    info = server.run("xwininfo -id " + window(stack));
    EXPECT_EQ(Contains(info, "Width: 200"), "Width: 200");
    EXPECT_EQ(Contains(info, "Height: 100"), "Height: 100");
    EXPECT_EQ(Contains(info, "Absolute upper-left X:  100"), "Absolute upper-left X:  100");
    EXPECT_EQ(pixels(stack, 19, 19), 0xFF0000u);
    EXPECT_EQ(pixels(stack, 24, 24), 0x008000u);
}

TEST_F(X11ScreenTest, TheScreenKnowsItsSizeAndResolution) {
    EXPECT_EQ(screen->getHorizontalDpi(), 96);
    EXPECT_EQ(screen->getScaleFactor(), 1.0);
    XoRectangle rect = screen->getScreenRect();
    EXPECT_EQ(rect.width, 1280);
    EXPECT_EQ(rect.height, 1024);
    EXPECT_EQ(screen->getWorkingArea().width, 1280);
    // The backdrop lies under the stack windows.
    XoStack* stack = open("Front", {10, 10, 50, 50}, 1);
    screen->showBackdrop({0xFFFF, 0, 0}, nullptr);
    settle();
    EXPECT_TRUE(screen->isBackdropShown());
    XColor colour{};
    XoColor picked;
    EXPECT_TRUE(screen->pickScreenColor(nullptr, 600, 600, picked));
    EXPECT_EQ(picked.red, 0xFFFF);
    EXPECT_EQ(picked.green, 0);
    (void)colour;
    (void)stack;
    screen->hideBackdrop();
    EXPECT_FALSE(screen->isBackdropShown());
}

TEST_F(X11ScreenTest, RepaintingReusesTheWindowsTiles) {
    XoStack* stack = open("Tiles", {40, 40, 200, 100}, 1);
    settle();
    XoTileCacheStatistics before_repaint;
    ASSERT_TRUE(screen->getWindowTileStatistics(stack, before_repaint));
    ASSERT_GT(before_repaint.tiles_rendered, 0u);
    // Painting again renders no tile: the frame finds every one already rendered.
    screen->paintStackWindow(stack, nullptr);
    XoTileCacheStatistics after_repaint;
    ASSERT_TRUE(screen->getWindowTileStatistics(stack, after_repaint));
    EXPECT_EQ(after_repaint.tiles_rendered, before_repaint.tiles_rendered);
    EXPECT_GT(after_repaint.tiles_reused, before_repaint.tiles_reused);
    // A new card colour renders the card's tiles again.
    ASSERT_TRUE(stack->getCurrentCard()->setOwnColor(1, {0xFFFF, 0, 0}, nullptr));
    XoRedrawDirtyStackAll(stack);
    XoRedrawUpdateScreen();
    XoTileCacheStatistics after_colour;
    ASSERT_TRUE(screen->getWindowTileStatistics(stack, after_colour));
    EXPECT_GT(after_colour.tiles_rendered, after_repaint.tiles_rendered);
    settle();
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), width, height);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[0], 0xFF0000u);
    EXPECT_EQ(pixels.back(), 0xFF0000u);
}

TEST_F(X11ScreenTest, TheStacksCompositorRowsShapeItsWindowsTiles) {
    XoStack* stack = open("Rows", {40, 40, 200, 100}, 1);
    settle();
    // 32-pixel tiles by default: 7 x 4 cells, each closed by the card's one tile.
    XoTileCacheStatistics statistics;
    ASSERT_TRUE(screen->getWindowTileStatistics(stack, statistics));
    EXPECT_EQ(statistics.tiles_active, 28u);
    setScript(stack->getCurrentCard(), "on rows pSize, pLimit\n  set the compositorType of this stack to "
                                       "\"software\"\n  set the compositorTileSize of this stack to pSize\n"
                                       "  set the compositorCacheLimit of this stack to pLimit\nend rows\n");
    run(stack->getCurrentCard(), "rows 64, 4194304");
    ASSERT_TRUE(pumpUntil([&] {
        return screen->getWindowTileStatistics(stack, statistics) && statistics.tiles_active == 8u;
    })) << statistics.tiles_active;
    // A limit too small for one frame's tiles: the window draws the card without them.
    run(stack->getCurrentCard(),
        "set the backColor of this card to \"0,255,0\"\ncreate graphic \"Box\"\n"
        "set the style of it to \"rectangle\"\nset the filled of it to true\n"
        "set the rect of it to \"10,10,50,50\"\nset the backColor of it to \"0,0,255\"\n"
        "rows 16, 512");
    ASSERT_TRUE(pumpUntil([&] { return pixels(stack, 20, 20) == 0x0000FFu; }))
        << std::hex << pixels(stack, 20, 20);
    EXPECT_EQ(pixels(stack, 2, 2), 0x00FF00u);
    EXPECT_EQ(pixels(stack, 199, 99), 0x00FF00u);
}

} // namespace

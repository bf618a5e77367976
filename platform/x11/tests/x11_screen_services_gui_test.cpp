// The screen's own services under an X server of the test's own: a backdrop of an image pattern
// tiles the image (at the screen's scale), a built-in pattern and a colour fill it plainly;
// leaving the application for another program's window hides the backdrop (hideBackdrop) and the
// palettes (hidePalettes), gives back the task bar the engine hid and sends "suspend", coming back
// undoes each and sends "resume"; area copies combine source and destination with each of the
// sixteen inks between windows and pixmaps, and a window's copy onto itself scrolls it, painting
// again what it uncovers when asked; the bell sounds an "internal" beep at the beep's pitch and
// duration and leaves the keyboard's bell as it was, a "system" beep with the keyboard's bell;
// the stack at a screen point is the one whose window is topmost there.
#include "platform/x11/tests/x11_gui_fixture.h"

#include "exec/interface_settings.h"
#include "objects/message_path.h"
#include "stacks/card.h"
#include "stacks/stack_window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Makes image "Tile", hidden: 8 x 8 pixels in quarters, red and blue above, green and white below.
const char* const kTileScript =
    "on makeTile\n"
    "  put numToByte(0) & numToByte(255) & numToByte(0) & numToByte(0) into tRed\n"
    "  put numToByte(0) & numToByte(0) & numToByte(0) & numToByte(255) into tBlue\n"
    "  put numToByte(0) & numToByte(0) & numToByte(255) & numToByte(0) into tGreen\n"
    "  put numToByte(0) & numToByte(255) & numToByte(255) & numToByte(255) into tWhite\n"
    "  repeat with y = 1 to 8\n"
    "    repeat with x = 1 to 8\n"
    "      if y <= 4 and x <= 4 then put tRed after tData\n"
    "      if y <= 4 and x > 4 then put tBlue after tData\n"
    "      if y > 4 and x <= 4 then put tGreen after tData\n"
    "      if y > 4 and x > 4 then put tWhite after tData\n"
    "      put numToByte(255) after tAlpha\n"
    "    end repeat\n"
    "  end repeat\n"
    "  create image \"Tile\"\n"
    "  set the rect of image \"Tile\" to \"0,0,8,8\"\n"
    "  set the imageData of image \"Tile\" to tData\n"
    "  set the alphaData of image \"Tile\" to tAlpha\n"
    "  set the visible of image \"Tile\" to false\n"
    "end makeTile\n";

class X11ScreenServicesTest : public X11GuiFixture {
  protected:
    void TearDown() override {
        // The settings are the engine's: the next test starts from their first values.
        Xohidepalettes = false;
        Xohidebackdrop = false;
        if (!stacks.empty()) run(stacks.front()->getCurrentCard(), "set the backdrop to none");
        X11GuiFixture::TearDown();
    }

    // A stack at the rectangle opened in the mode, its card logging "suspend" and "resume".
    XoStack* open(const char* name, XoRectangle rect, uint32_t mode = 1) {
        XoStack* stack = makeStack(name, rect);
        EXPECT_TRUE(stack->openRect(rect, mode, nullptr, 0, 0));
        setScript(stack->getCurrentCard(), Logger("on", "suspend", "suspend", true) +
                                               Logger("on", "resume", "resume", true) + kTileScript);
        if (Xodefaultstack.get() == nullptr) Xodefaultstack.assign(stack);
        settle();
        return stack;
    }
    // The drawable's pixel as 0xRRGGBB, read over the test's own connection once the engine's
    // requests are done.
    uint32_t pixel(uint64_t drawable, int x, int y) {
        screen->sync();
        XImage* image =
            XGetImage(server.display(), static_cast<Drawable>(drawable), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0xFFFFFFFF;
        uint32_t value = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }
    // A window of another client (no window manager places it), mapped.
    Window otherWindow(int x, int y, unsigned int width, unsigned int height) {
        Display* other = server.display();
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0;
        Window made =
            XCreateWindow(other, DefaultRootWindow(other), x, y, width, height, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(other, made);
        XSync(other, False);
        return made;
    }
    bool focusedOn(Window window) const {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(server.display(), &focus, &revert);
        return focus == window;
    }
    void savePicture(uint64_t window, const char* name) {
        int width = 0, height = 0;
        std::vector<uint32_t> shot = server.capture(window, width, height);
        EXPECT_TRUE(
            XvfbSession::writePng(std::filesystem::path(TARVISH_GUI_ARTIFACTS) / name, shot, width, height));
    }
};

TEST_F(X11ScreenServicesTest, APatternBackdropTilesItsImageAndOtherBackdropsFillIt) {
    XoStack* stack = open("Main", {100, 100, 200, 100});
    XoObject* card = stack->getCurrentCard();
    run(card, "makeTile\nset the backdrop to the id of image \"Tile\"");
    settle();
    uint64_t backdrop = screen->getBackdropWindow();
    ASSERT_NE(backdrop, 0u);
    EXPECT_EQ(mapState(backdrop), "IsViewable");
    savePicture(backdrop, "x11_backdrop_pattern.png");
    // The tile repeats from the window's origin, over the whole of it.
    struct Point {
        int x, y;
        uint32_t colour;
    };
    for (const Point& point : {Point{1, 1, 0xFF0000}, Point{5, 2, 0x0000FF}, Point{2, 6, 0x00FF00},
                               Point{7, 7, 0xFFFFFF}, Point{9, 1, 0xFF0000}, Point{13, 13, 0xFFFFFF},
                               Point{1277, 1021, 0xFFFFFF}, Point{1276, 1019, 0x0000FF}})
        EXPECT_EQ(pixel(backdrop, point.x, point.y), point.colour) << point.x << "," << point.y;
    // Built-in patterns have no picture: the display's grey. A colour fills it.
    run(card, "set the backdrop to 12");
    EXPECT_EQ(pixel(backdrop, 1, 1), 0x808080u);
    EXPECT_EQ(pixel(backdrop, 5, 2), 0x808080u);
    run(card, "set the backdrop to \"0,0,128\"");
    EXPECT_EQ(pixel(backdrop, 1, 1), 0x000080u);
    EXPECT_EQ(pixel(backdrop, 900, 700), 0x000080u);
    // The image pattern again, then none: the window is taken off.
    run(card, "set the backdrop to the id of image \"Tile\"");
    EXPECT_EQ(pixel(backdrop, 5, 2), 0x0000FFu);
    run(card, "set the backdrop to none");
    settle();
    EXPECT_EQ(mapState(backdrop), "IsUnMapped");
}

TEST_F(X11ScreenServicesTest, APatternBackdropTakesTheScreensScale) {
    // A screen of 192 dots per inch: two device pixels to the logical one.
    reopenScreenAt("192");
    ASSERT_EQ(screen->getScaleFactor(), 2.0);
    XoStack* stack = open("Main", {50, 50, 200, 100});
    run(stack->getCurrentCard(), "makeTile\nset the backdrop to the id of image \"Tile\"");
    settle();
    uint64_t backdrop = screen->getBackdropWindow();
    savePicture(backdrop, "x11_backdrop_pattern_scaled.png");
    // A tile of 16 device pixels: each quarter 8 x 8.
    struct Point {
        int x, y;
        uint32_t colour;
    };
    for (const Point& point :
         {Point{3, 3, 0xFF0000}, Point{6, 1, 0xFF0000}, Point{11, 3, 0x0000FF}, Point{3, 12, 0x00FF00},
          Point{12, 12, 0xFFFFFF}, Point{19, 3, 0xFF0000}, Point{27, 28, 0xFFFFFF}})
        EXPECT_EQ(pixel(backdrop, point.x, point.y), point.colour) << point.x << "," << point.y;
}

TEST_F(X11ScreenServicesTest, LeavingTheApplicationHidesTheBackdropAndPalettesAndGivesBackTheTaskBar) {
    Xohidepalettes = true;
    Xohidebackdrop = true;
    XoStack* main = open("Main", {100, 100, 300, 200});
    XoStack* palette = open("Tools", {500, 100, 100, 100}, 4);
    Display* other = server.display();
    Window dock = dockPanel();
    run(main->getCurrentCard(), "set the backdrop to \"0,0,128\"\nhide taskbar");
    settle();
    uint64_t backdrop = screen->getBackdropWindow();
    Window handle = static_cast<Window>(screen->getNativeWindow(main));
    server.run("xdotool windowfocus --sync " + std::to_string(handle));
    ASSERT_TRUE(pumpUntil([&] { return focusedOn(handle); }));
    EXPECT_EQ(mapState(backdrop), "IsViewable");
    EXPECT_EQ(mapState(dock), "IsUnMapped");
    EXPECT_EQ(mapState(screen->getNativeWindow(palette)), "IsViewable");

    // Another program's window takes the focus.
    Window elsewhere = otherWindow(700, 500, 100, 100);
    ClearLog();
    server.run("xdotool windowfocus --sync " + std::to_string(elsewhere));
    ASSERT_TRUE(pumpUntil([] { return Logged("suspend"); })) << Log();
    settle();
    EXPECT_EQ(Log(), "suspend;");
    EXPECT_FALSE(screen->isApplicationActive());
    EXPECT_EQ(mapState(backdrop), "IsUnMapped");
    EXPECT_EQ(mapState(screen->getNativeWindow(palette)), "IsUnMapped");
    EXPECT_EQ(mapState(dock), "IsViewable");
    // The backdrop is still the engine's: only its window is off.
    EXPECT_TRUE(screen->isBackdropShown());

    // Back to the engine: each comes back as it was.
    server.run("xdotool windowfocus --sync " + std::to_string(handle));
    ASSERT_TRUE(pumpUntil([] { return Logged("resume"); })) << Log();
    settle();
    EXPECT_EQ(Log(), "suspend;resume;");
    EXPECT_TRUE(screen->isApplicationActive());
    EXPECT_EQ(mapState(backdrop), "IsViewable");
    EXPECT_EQ(mapState(screen->getNativeWindow(palette)), "IsViewable");
    EXPECT_EQ(mapState(dock), "IsUnMapped");

    // Without hideBackdrop and hidePalettes the backdrop and the palettes stay.
    Xohidebackdrop = false;
    Xohidepalettes = false;
    ClearLog();
    server.run("xdotool windowfocus --sync " + std::to_string(elsewhere));
    ASSERT_TRUE(pumpUntil([] { return Logged("suspend"); })) << Log();
    settle();
    EXPECT_EQ(mapState(backdrop), "IsViewable");
    EXPECT_EQ(mapState(screen->getNativeWindow(palette)), "IsViewable");
    EXPECT_EQ(mapState(dock), "IsViewable");
    server.run("xdotool windowfocus --sync " + std::to_string(handle));
    ASSERT_TRUE(pumpUntil([] { return Logged("resume"); })) << Log();
    settle();
    EXPECT_EQ(mapState(dock), "IsUnMapped");
    run(main->getCurrentCard(), "show taskbar");
    settle();
    EXPECT_EQ(mapState(dock), "IsViewable");
    XDestroyWindow(other, elsewhere);
    XDestroyWindow(other, dock);
    XSync(other, False);
}

// The sixteen inks on a source and a destination pixel.
struct Ink {
    uint8_t ink;
    const char* name;
    uint32_t (*result)(uint32_t source, uint32_t destination);
};
const Ink kInks[] = {
    {0, "clear", [](uint32_t, uint32_t) { return 0u; }},
    {1, "srcAnd", [](uint32_t s, uint32_t d) { return s & d; }},
    {2, "srcAndReverse", [](uint32_t s, uint32_t d) { return s & ~d; }},
    {3, "srcCopy", [](uint32_t s, uint32_t) { return s; }},
    {4, "notSrcAnd", [](uint32_t s, uint32_t d) { return ~s & d; }},
    {5, "noop", [](uint32_t, uint32_t d) { return d; }},
    {6, "srcXor", [](uint32_t s, uint32_t d) { return s ^ d; }},
    {7, "srcOr", [](uint32_t s, uint32_t d) { return s | d; }},
    {8, "notSrcAndReverse", [](uint32_t s, uint32_t d) { return ~(s | d); }},
    {9, "notSrcXor", [](uint32_t s, uint32_t d) { return ~s ^ d; }},
    {10, "reverse", [](uint32_t, uint32_t d) { return ~d; }},
    {11, "srcOrReverse", [](uint32_t s, uint32_t d) { return s | ~d; }},
    {12, "notSrcCopy", [](uint32_t s, uint32_t) { return ~s; }},
    {13, "notSrcOr", [](uint32_t s, uint32_t d) { return ~s | d; }},
    {14, "notSrcOrReverse", [](uint32_t s, uint32_t d) { return ~(s & d); }},
    {15, "set", [](uint32_t, uint32_t) { return ~0u; }},
};

TEST_F(X11ScreenServicesTest, AnAreaCopyCombinesSourceAndDestinationWithTheInk) {
    Display* other = server.display();
    Window root_window = DefaultRootWindow(other);
    unsigned int depth = unsigned(DefaultDepth(other, DefaultScreen(other)));
    constexpr uint32_t kSource = 0xF0CC33, kDestination = 0xAA55C3;
    GC gc = XCreateGC(other, root_window, 0, nullptr);
    auto fill = [&](Drawable drawable, uint32_t colour) {
        XSetForeground(other, gc, colour);
        XFillRectangle(other, drawable, gc, 0, 0, 8, 8);
        XSync(other, False);
    };
    // Each kind of record: 0 a window, 1 a pixmap.
    Drawable windows[2] = {otherWindow(700, 100, 8, 8), otherWindow(740, 100, 8, 8)};
    Drawable pixmaps[2] = {XCreatePixmap(other, root_window, 8, 8, depth),
                           XCreatePixmap(other, root_window, 8, 8, depth)};
    for (uint32_t from_kind : {0u, 1u})
        for (uint32_t to_kind : {0u, 1u}) {
            Drawable from = from_kind == 0 ? windows[0] : pixmaps[0];
            Drawable to = to_kind == 0 ? windows[1] : pixmaps[1];
            fill(from, kSource);
            for (const Ink& ink : kInks) {
                fill(to, kDestination);
                XoPlatformWindow source{from_kind, from}, destination{to_kind, to};
                // A 4 x 4 area copied 2 pixels right and down.
                screen->copyArea(&source, &destination, 0, 0, 4, 4, 2, 2, ink.ink);
                SCOPED_TRACE(std::string(ink.name) + " from kind " + std::to_string(from_kind) + " to kind " +
                             std::to_string(to_kind));
                EXPECT_EQ(pixel(to, 3, 3), ink.result(kSource, kDestination) & 0xFFFFFF);
                EXPECT_EQ(pixel(to, 5, 5), ink.result(kSource, kDestination) & 0xFFFFFF);
                EXPECT_EQ(pixel(to, 1, 1), kDestination);
                EXPECT_EQ(pixel(to, 6, 6), kDestination);
            }
        }
    // Nothing without both records, or between drawables of different depths.
    fill(pixmaps[1], kDestination);
    XoPlatformWindow source{1, pixmaps[0]}, destination{1, pixmaps[1]};
    screen->copyArea(&source, nullptr, 0, 0, 4, 4, 0, 0, 3);
    screen->copyArea(nullptr, &destination, 0, 0, 4, 4, 0, 0, 3);
    Pixmap bitmap = XCreatePixmap(other, root_window, 8, 8, 1);
    XoPlatformWindow shallow{1, bitmap};
    screen->copyArea(&shallow, &destination, 0, 0, 4, 4, 0, 0, 3);
    EXPECT_EQ(pixel(pixmaps[1], 1, 1), kDestination);
    XFreePixmap(other, bitmap);
    for (Drawable pixmap : pixmaps)
        XFreePixmap(other, pixmap);
    for (Drawable window : windows)
        XDestroyWindow(other, window);
    XFreeGC(other, gc);
    XSync(other, False);
}

TEST_F(X11ScreenServicesTest, TheStackAtAPointIsTheTopmostWindowThere) {
    XoStack* below = open("Below", {100, 100, 200, 150});
    XoStack* above = open("Above", {200, 150, 200, 150});
    struct Case {
        XoPoint point;
        XoStack* expected;
    };
    const Case cases[] = {
        {{110, 110}, below}, {{250, 200}, above},   {{390, 290}, above},
        {{50, 50}, nullptr}, {{120, 280}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screen->getStackAtPoint(c.point), c.expected) << c.point.x << "," << c.point.y;
    // Raised, the lower window takes the overlap; hidden, a window is not there at all.
    screen->raiseStackWindow(below, false);
    screen->sync();
    EXPECT_EQ(screen->getStackAtPoint({250, 200}), below);
    screen->showStackWindow(below, false);
    screen->sync();
    EXPECT_EQ(screen->getStackAtPoint({250, 200}), above);
    EXPECT_EQ(screen->getStackAtPoint({110, 110}), nullptr);
}

TEST_F(X11ScreenServicesTest, AWindowsCopyOntoItselfScrollsAndPaintsWhatItUncovers) {
    XoStack* stack = open("Scroll", {100, 100, 200, 100});
    run(stack->getCurrentCard(),
        "set the backColor of this card to \"0,128,0\"\ncreate graphic \"Box\"\n"
        "set the style of it to \"rectangle\"\nset the filled of it to true\n"
        "set the rect of it to \"60,10,90,30\"\nset the backColor of it to \"255,0,0\"\n"
        "set the foreColor of it to \"255,0,0\"");
    settle();
    uint64_t handle = screen->getNativeWindow(stack);
    ASSERT_TRUE(pumpUntil([&] { return pixel(handle, 70, 20) == 0xFF0000u; }));
    XoPlatformWindow window{0, handle};
    // The area (0, 0, 100, 60) scrolls 30 pixels right: the box goes from 60..90 to 90..100, cut
    // at the area's edge; nothing outside the area changes.
    uint64_t painted = screen->getPaintCounters().pixels;
    screen->copyArea(&window, &window, 0, 0, 100, 60, 30, 0, 6);
    EXPECT_EQ(pixel(handle, 95, 20), 0xFF0000u);
    EXPECT_EQ(pixel(handle, 70, 20), 0x008000u);
    EXPECT_EQ(pixel(handle, 105, 20), 0x008000u);
    EXPECT_EQ(pixel(handle, 95, 70), 0x008000u);
    EXPECT_EQ(screen->getPaintCounters().pixels, painted);
    screen->paintStackWindow(stack, nullptr);
    screen->sync();

    // Another program's window covers the area's left 20 pixels: what the scroll cannot take
    // from there, and the 30 pixels it uncovers, are painted again from the card.
    Window cover = otherWindow(100, 100, 20, 60);
    screen->setExposeOnCopy(true);
    painted = screen->getPaintCounters().pixels;
    screen->copyArea(&window, &window, 0, 0, 100, 60, 30, 0, 3);
    EXPECT_EQ(screen->getPaintCounters().pixels - painted, 30u * 60 + 20u * 60);
    EXPECT_EQ(pixel(handle, 40, 20), 0x008000u);
    EXPECT_EQ(pixel(handle, 95, 20), 0xFF0000u);
    savePicture(handle, "x11_scrolled_window.png");
    XDestroyWindow(server.display(), cover);
    XSync(server.display(), False);
}

TEST_F(X11ScreenServicesTest, AnInternalBeepSoundsAtItsPitchAndLeavesTheBellAsItWas) {
    XoStack* stack = open("Bell", {100, 100, 200, 100});
    Display* other = server.display();
    int opcode = 0, event_base = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    ASSERT_TRUE(XkbQueryExtension(other, &opcode, &event_base, &error_base, &major, &minor));
    ASSERT_TRUE(XkbSelectEvents(other, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask));
    XKeyboardState before{};
    XGetKeyboardControl(other, &before);
    // The bells the server announced since the last look.
    auto bells = [&] {
        std::vector<XkbBellNotifyEvent> heard;
        screen->sync();
        XSync(other, False);
        while (XPending(other) > 0) {
            XEvent event;
            XNextEvent(other, &event);
            if (event.type == event_base && reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify)
                heard.push_back(*reinterpret_cast<XkbBellNotifyEvent*>(&event));
        }
        return heard;
    };
    bells();
    struct Case {
        const char* statements;
        int pitch, duration, percent;
    };
    const Case cases[] = {
        {"set the beepSound to \"internal\"\nset the beepPitch to 880\nset the beepDuration to 250\nbeep",
         880, 250, 100},
        {"set the beepPitch to -1\nset the beepDuration to -1\nbeep", 1440, 1000, 100},
        {"set the beepSound to \"system\"\nbeep", int(before.bell_pitch), int(before.bell_duration),
         before.bell_percent},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.statements);
        run(stack->getCurrentCard(), row.statements);
        std::vector<XkbBellNotifyEvent> heard = bells();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].pitch, row.pitch);
        EXPECT_EQ(heard[0].duration, row.duration);
        EXPECT_EQ(heard[0].percent, row.percent);
        // Other programs' bells are as they were.
        XKeyboardState after{};
        XGetKeyboardControl(other, &after);
        EXPECT_EQ(after.bell_pitch, before.bell_pitch);
        EXPECT_EQ(after.bell_duration, before.bell_duration);
        EXPECT_EQ(after.bell_percent, before.bell_percent);
    }
}

} // namespace

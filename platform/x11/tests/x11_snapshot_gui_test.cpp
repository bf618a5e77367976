// Snapshots of the screen under an X server of the test's own: a rectangle of the screen is the
// root's pixels there (the card of a stack's window among them, as the card draws itself),
// clipped to the screen with the clipped area written back; a window's snapshot is its content
// area, or a rectangle of it; a rectangle of no size takes the window under its corner; a wanted
// size stretches the capture; every pixel is opaque; "import snapshot" makes an image whose long
// id is "it"; at a pixel scale of two the capture is of the logical size; without a rectangle the
// user drags out a rubber band (driven by xdotool), a click takes the window under it and Escape
// cancels; an area off the screen, or a window that is none, gives the commands' errors.
#include "platform/x11/tests/x11_gui_fixture.h"

#include "foundation/values/data.h"
#include "images/formats/image_bitmap.h"
#include "rendering/snapshot.h"
#include "script/interpreter/exec_context.h"
#include "stacks/card.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// "buildStripes" (beside the fixture's card of known pixels): an image of four stripes 20 pixels
// wide, red, green, blue and white.
const char* const kStripesScript =
    "on buildStripes\n"
    "  repeat for each item tColour in \"255 0 0,0 255 0,0 0 255,255 255 255\"\n"
    "    put numToByte(0) into tPixel\n"
    "    repeat for each word tLevel in tColour\n"
    "      put numToByte(tLevel) after tPixel\n"
    "    end repeat\n"
    "    repeat 20\n"
    "      put tPixel after tRow\n"
    "    end repeat\n"
    "  end repeat\n"
    "  repeat 40\n"
    "    put tRow after tData\n"
    "  end repeat\n"
    "  create image \"Stripes\"\n"
    "  set the rect of image \"Stripes\" to \"0,0,80,40\"\n"
    "  set the imageData of image \"Stripes\" to tData\n"
    "end buildStripes\n";

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

class X11SnapshotTest : public X11GuiFixture {
  protected:
    void TearDown() override {
        if (driver.joinable()) driver.join();
        if (screen != nullptr) screen->setSnapshotReadyHook(nullptr);
        X11GuiFixture::TearDown();
    }

    // A stack at the rectangle opened as a window, its card built by the handler.
    XoStack* open(const char* name, XoRectangle rect, const char* build) {
        XoStack* stack = makeStack(name, rect);
        XoX11PaintCounters opened = screen->getPaintCounters();
        EXPECT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        setScript(stack->getCurrentCard(), std::string(kDrawnCardScript) + kStripesScript);
        if (Xodefaultstack.get() == nullptr) Xodefaultstack.assign(stack);
        // Shown and painted first: the card's drawing then comes as an update of the window.
        EXPECT_TRUE(pumpUntil([&] { return screen->getPaintCounters().paints > opened.paints; }));
        settle();
        XoX11PaintCounters before = screen->getPaintCounters();
        stack->getCurrentCard()->sendMessage(XoNAME(build), nullptr);
        EXPECT_TRUE(pumpUntil([&] { return screen->getPaintCounters().updates > before.updates; }));
        settle();
        return stack;
    }
    // What the statements raised ("error N"), or empty.
    std::string failure(XoStack* stack, const std::string& statements) {
        run(stack->getCurrentCard(),
            "global gLog, gPixels\nput empty into gLog\ntry\n" + statements +
                "\ncatch e\n  put \"error\" && item 1 of line 1 of e into gLog\nend try\n");
        return Log();
    }
    // The value of the expression as text.
    std::string evaluate(XoStack* stack, const std::string& expression) {
        run(stack->getCurrentCard(), "global gLog\nput " + expression + " into gLog");
        return Log();
    }
    // The data in the global as 0xRRGGBB words: rgba (every alpha must be 255), or the 0RGB
    // words of an image's imageData.
    static std::vector<uint32_t> globalPixels(const char* global, bool rgba = true) {
        XoAutoRef<XoData> data;
        XoExecContext context;
        EXPECT_TRUE(context.convertToData(XoVariableEnsureGlobal(XoNAME(global))->getValue(), data.out()));
        std::vector<uint32_t> pixels;
        const uint8_t* bytes = XoDataGetBytePtr(data.get());
        uint32_t opaque = 0;
        for (uint32_t i = 0; i + 3 < XoDataGetLength(data.get()); i += 4) {
            const uint8_t* p = bytes + i + (rgba ? 0 : 1);
            pixels.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            opaque += !rgba || bytes[i + 3] == 255 ? 1 : 0;
        }
        EXPECT_EQ(opaque, pixels.size());
        return pixels;
    }
    // A bitmap's pixels as 0xRRGGBB words (every alpha 255), destroyed.
    static std::vector<uint32_t> bitmapPixels(XoImageBitmap* bitmap) {
        std::vector<uint32_t> pixels;
        uint32_t opaque = 0;
        for (uint32_t y = 0; y < bitmap->height; y++)
            for (uint32_t x = 0; x < bitmap->width; x++) {
                uint32_t word = bitmap->pixels[y * (bitmap->stride / 4) + x];
                pixels.push_back(word & 0xFFFFFF);
                opaque += word >> 24 == 255 ? 1 : 0;
            }
        EXPECT_EQ(opaque, pixels.size());
        XoImageBitmapDestroy(bitmap);
        return pixels;
    }
    // The root's pixels of an area as the test's own connection reads them.
    std::vector<uint32_t> screenPixels(int x, int y, unsigned int width, unsigned int height) {
        screen->sync();
        Display* display = server.display();
        return XvfbSession::readPixels(display, DefaultRootWindow(display), x, y, width, height);
    }
    // The card as it draws itself, as 0xRRGGBB words.
    static std::vector<uint32_t> cardPixels(XoStack* stack) {
        XoImageBitmap* bitmap = nullptr;
        EXPECT_TRUE(XoObjectSnapshot(stack->getCurrentCard(), nullptr, nullptr, 1, false, bitmap));
        if (bitmap == nullptr) return {};
        for (uint32_t i = 0; i < bitmap->height * (bitmap->stride / 4); i++)
            bitmap->pixels[i] |= 0xFF000000;
        return bitmapPixels(bitmap);
    }
    // The rows and columns of an area of a picture `width` wide.
    static std::vector<uint32_t> crop(const std::vector<uint32_t>& pixels, int width, int x, int y, int w,
                                      int h) {
        std::vector<uint32_t> part;
        for (int row = y; row < y + h; row++)
            for (int column = x; column < x + w; column++)
                part.push_back(pixels[size_t(row) * width + column]);
        return part;
    }
    static size_t mismatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
        for (size_t i = 0; i < std::min(a.size(), b.size()); i++)
            count += a[i] != b[i] ? 1 : 0;
        return count;
    }
    static void save(const char* name, const std::vector<uint32_t>& pixels, int width, int height) {
        EXPECT_TRUE(XvfbSession::writePng(std::filesystem::path(TARVISH_GUI_ARTIFACTS) / name, pixels, width,
                                          height));
    }
    // The screen's snapshot called as the commands call it: the bitmap, or null.
    XoImageBitmap* snapshot(XoRectangle& x_rect, uint32_t window = 0, const XoPoint* size = nullptr) {
        XoImageBitmap* bitmap = nullptr;
        if (!screen->snapshot(x_rect, window, size, bitmap)) return nullptr;
        return bitmap;
    }
    // Once the rubber band holds the pointer and keyboard, the steps run one after another from
    // a thread of the test (the engine's thread is in the band's loop): each waits until the
    // root pixel at (x, y) is `colour` (when x is not negative; `waits_met` counts the waits
    // that ended so), does its action over the thread's own connection, and runs its xdotool
    // command. With a picture the root's area is read at the first wait's end.
    struct Step {
        std::string command;
        int x = -1, y = -1;
        uint32_t colour = 0;
        std::function<void(Display*)> action = nullptr;
    };
    void driveBand(std::vector<Step> steps, const char* picture = nullptr, XoGIntegerRectangle area = {}) {
        waits_met = 0;
        screen->setSnapshotReadyHook([this, steps, picture, area] {
            driver = std::thread([this, steps, picture, area] {
                Display* display = XOpenDisplay(server.name().c_str());
                for (const Step& step : steps) {
                    if (step.x >= 0 && display != nullptr) {
                        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                        while (rootPixel(display, step.x, step.y) != step.colour &&
                               std::chrono::steady_clock::now() < until)
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        if (rootPixel(display, step.x, step.y) == step.colour) waits_met++;
                        if (picture != nullptr && band_picture.empty())
                            band_picture = XvfbSession::readPixels(display, DefaultRootWindow(display),
                                                                   area.x, area.y, area.width, area.height);
                    }
                    if (step.action && display != nullptr) step.action(display);
                    if (!step.command.empty()) server.run(step.command);
                }
                if (display != nullptr) XCloseDisplay(display);
            });
        });
    }
    static uint32_t rootPixel(Display* display, int x, int y) {
        std::vector<uint32_t> pixel =
            XvfbSession::readPixels(display, DefaultRootWindow(display), x, y, 1, 1);
        return pixel.empty() ? 0xFFFFFFFF : pixel[0];
    }
    void finishBand() {
        if (driver.joinable()) driver.join();
        screen->setSnapshotReadyHook(nullptr);
    }

    std::thread driver;
    std::atomic<int> waits_met = 0;
    std::vector<uint32_t> band_picture;
};

TEST_F(X11SnapshotTest, ARectangleOfTheScreenIsItsPixelsWithTheCardAsItDrawsItself) {
    XoStack* stack = open("Shot", {200, 150, 240, 160}, "buildCard");
    // Ten pixels of the screen around the window on each side (left, top, right, bottom).
    EXPECT_EQ(failure(stack, "export snapshot from rect \"190,140,450,320\" to gPixels as rgba"), "");
    std::vector<uint32_t> shot = globalPixels("gPixels");
    ASSERT_EQ(shot.size(), 260u * 180u);
    save("x11_snapshot_rect.png", shot, 260, 180);
    EXPECT_EQ(mismatches(shot, screenPixels(190, 140, 260, 180)), 0u);
    std::vector<uint32_t> card = cardPixels(stack);
    EXPECT_EQ(mismatches(crop(shot, 260, 10, 10, 240, 160), card), 0u);
    // The box, the disc and the card's colour.
    EXPECT_EQ(shot[(10 + 40) * 260 + 10 + 50], 0x1E5AA0u);
    EXPECT_EQ(shot[(10 + 95) * 260 + 10 + 145], 0xC83C28u);
    EXPECT_EQ(shot[(10 + 5) * 260 + 10 + 200], 0xF0E8C8u);

    // Imported, it is an image of that size on the default stack's card, and "it" is its long id.
    EXPECT_EQ(failure(stack,
                      "import snapshot from rect \"200,150,440,310\"\n"
                      "put (it is the long id of last image) && word 1 of it && the width of last image "
                      "&& the height of last image into gLog"),
              "true image 240 160");
    run(stack->getCurrentCard(), "global gPixels\nput the imageData of last image into gPixels");
    EXPECT_EQ(mismatches(globalPixels("gPixels", false), card), 0u);
}

TEST_F(X11SnapshotTest, AnAreaIsClippedToTheScreenAndAnAreaOfNoSizeTakesTheWindowUnderIt) {
    XoStack* stack = open("Shot", {200, 150, 240, 160}, "buildCard");
    struct Case {
        XoRectangle rect;
        bool made;
        XoRectangle written;
    };
    const Case cases[] = {
        {{-20, -10, 50, 40}, true, {0, 0, 30, 30}},
        {{1270, 1000, 40, 40}, true, {1270, 1000, 10, 24}},
        {{1280, 0, 10, 10}, false, {1280, 0, 0, 0}},
        {{-50, -50, 50, 50}, false, {0, 0, 0, 0}},
        // No size: the content area of the window under the corner, or nothing over none.
        {{250, 200, 0, 0}, true, {200, 150, 240, 160}},
        {{439, 309, 0, 7}, true, {200, 150, 240, 160}},
        {{10, 10, 0, 0}, false, {10, 10, 0, 0}},
    };
    for (const Case& test : cases) {
        XoRectangle rect = test.rect;
        XoImageBitmap* bitmap = snapshot(rect);
        std::string at = std::to_string(test.rect.x) + "," + std::to_string(test.rect.y);
        EXPECT_EQ(bitmap != nullptr, test.made) << at;
        if (bitmap != nullptr) {
            EXPECT_EQ(bitmap->width, test.written.width) << at;
            EXPECT_EQ(bitmap->height, test.written.height) << at;
            std::vector<uint32_t> pixels = bitmapPixels(bitmap);
            EXPECT_EQ(mismatches(pixels, screenPixels(rect.x, rect.y, rect.width, rect.height)), 0u) << at;
            EXPECT_EQ(rect.x, test.written.x) << at;
            EXPECT_EQ(rect.y, test.written.y) << at;
            EXPECT_EQ(rect.width, test.written.width) << at;
            EXPECT_EQ(rect.height, test.written.height) << at;
        }
    }
    // The window's area by a click on it is its card.
    XoRectangle on_window = {300, 200, 0, 0};
    XoImageBitmap* bitmap = snapshot(on_window);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(mismatches(bitmapPixels(bitmap), cardPixels(stack)), 0u);
    // Off the screen the commands raise their errors; a part on it is taken.
    EXPECT_EQ(failure(stack, "export snapshot from rect \"1300,10,1400,100\" to gPixels as png"),
              "error 191");
    EXPECT_EQ(failure(stack, "import snapshot from rect \"1300,10,1400,100\""), "error 903");
    // A script's rectangle is a pixel at least.
    EXPECT_EQ(failure(stack, "export snapshot from rect \"10,10,10,10\" to gPixels as rgba"), "");
    EXPECT_EQ(globalPixels("gPixels").size(), 1u);
    EXPECT_EQ(failure(stack, "export snapshot from rect \"1200,1000,1400,1100\" to gPixels as rgba"), "");
    EXPECT_EQ(globalPixels("gPixels").size(), 80u * 24u);
    EXPECT_EQ(failure(stack, "import snapshot from rect \"-10,-10,20,20\"\n"
                             "put the width of last image && the height of last image into gLog"),
              "20 20");
}

TEST_F(X11SnapshotTest, AWindowsSnapshotIsItsContentAreaOrARectangleOfIt) {
    XoStack* stack = open("Shot", {200, 150, 240, 160}, "buildCard");
    std::vector<uint32_t> card = cardPixels(stack);
    auto id = static_cast<uint32_t>(screen->getNativeWindow(stack));
    EXPECT_EQ(failure(stack, "export snapshot from window " + std::to_string(id) + " to gPixels as rgba"),
              "");
    std::vector<uint32_t> shot = globalPixels("gPixels");
    save("x11_snapshot_window.png", shot, 240, 160);
    EXPECT_EQ(mismatches(shot, card), 0u);
    // The stack's windowId is that window's whole id.
    EXPECT_EQ(evaluate(stack, "the windowId of this stack"), std::to_string(id));
    EXPECT_EQ(failure(stack, "export snapshot from window (the windowId of this stack) to gPixels as rgba"),
              "");
    EXPECT_EQ(mismatches(globalPixels("gPixels"), card), 0u);
    EXPECT_EQ(failure(stack, "import snapshot from window " + std::to_string(id) +
                                 "\n"
                                 "put (it is the long id of last image) && the width of last image && "
                                 "the height of last image into gLog"),
              "true 240 160");
    run(stack->getCurrentCard(), "global gPixels\nput the imageData of last image into gPixels");
    EXPECT_EQ(mismatches(globalPixels("gPixels", false), card), 0u);
    run(stack->getCurrentCard(), "delete last image");
    settle();

    // A rectangle is relative to the content area; the area written back is the screen's.
    XoRectangle rect = {12, 14, 88, 66};
    XoImageBitmap* bitmap = snapshot(rect, id);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(rect.x, 212);
    EXPECT_EQ(rect.y, 164);
    EXPECT_EQ(mismatches(bitmapPixels(bitmap), crop(card, 240, 12, 14, 88, 66)), 0u);
    // Without a size it is the whole content.
    rect = {-32768, -32768, 0, 0};
    bitmap = snapshot(rect, id);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(mismatches(bitmapPixels(bitmap), card), 0u);
    EXPECT_EQ(rect.x, 200);
    EXPECT_EQ(rect.width, 240);
    // A window partly off the screen gives the part on it.
    stack->setRect({1200, 150, 240, 160});
    screen->applyStackWindowRect(stack);
    ASSERT_TRUE(pumpUntil([&] {
        XoRectangle now;
        return screen->getStackWindowRect(stack, now) && now.x == 1200;
    }));
    settle();
    rect = {-32768, -32768, 0, 0};
    bitmap = snapshot(rect, id);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 80u);
    EXPECT_EQ(mismatches(bitmapPixels(bitmap), crop(card, 240, 0, 0, 80, 160)), 0u);
    // An id that is no window, or no number.
    EXPECT_EQ(failure(stack, "export snapshot from window 123456789 to gPixels as png"), "error 191");
    EXPECT_EQ(failure(stack, "import snapshot from window 123456789"), "error 903");
    EXPECT_EQ(failure(stack, "export snapshot from window \"none\" to gPixels as png"), "error 191");
}

TEST_F(X11SnapshotTest, AWantedSizeStretchesTheCapture) {
    XoStack* stack = open("Stripes", {100, 100, 80, 40}, "buildStripes");
    struct Case {
        int width, height;
    };
    for (const Case& test : {Case{40, 20}, Case{160, 80}, Case{80, 40}, Case{7, 3}}) {
        std::string at = std::to_string(test.width) + "," + std::to_string(test.height);
        EXPECT_EQ(failure(stack, "export snapshot from rect \"100,100,180,140\" at size \"" + at +
                                     "\" to gPixels as rgba"),
                  "");
        std::vector<uint32_t> shot = globalPixels("gPixels");
        ASSERT_EQ(shot.size(), size_t(test.width) * test.height) << at;
        if (test.width == 40) save("x11_snapshot_at_size.png", shot, test.width, test.height);
        // Each stripe is a quarter of the width, on every row.
        size_t wrong = 0;
        for (int y = 0; y < test.height; y++)
            for (int x = 0; x < test.width; x++) {
                uint32_t stripe = (uint32_t(x) * 2 + 1) * 4 / (uint32_t(test.width) * 2);
                bool bad =
                    shot[size_t(y) * test.width + x] != (uint32_t[]){kRed, kGreen, kBlue, kWhite}[stripe];
                wrong += bad;
            }
        EXPECT_EQ(wrong, 0u) << at;
    }
    EXPECT_EQ(failure(stack, "import snapshot from rect \"100,100,180,140\" at size \"20,10\"\n"
                             "put the width of last image && the height of last image into gLog"),
              "20 10");
}

TEST_F(X11SnapshotTest, TheRubberBandTakesTheSpanDraggedOutInvertedOnTheScreenWhileItIsDragged) {
    XoStack* stack = open("Shot", {300, 200, 240, 160}, "buildCard");
    std::vector<uint32_t> before = screenPixels(300, 200, 240, 160);
    // From (320, 220) to (420, 300): the band's corner is the card's colour inverted.
    driveBand({{"xdotool mousemove 320 220 mousedown 1 mousemove 380 260 mousemove 420 300"},
               {"xdotool mouseup 1", 420, 300, before[100 * 240 + 120] ^ 0xFFFFFF}},
              "band", {300, 200, 240, 160});
    XoRectangle rect = {-32768, -32768, 0, 0};
    XoImageBitmap* bitmap = snapshot(rect);
    finishBand();
    EXPECT_EQ(waits_met, 1);
    ASSERT_EQ(band_picture.size(), 240u * 160u);
    save("x11_snapshot_band.png", band_picture, 240, 160);
    // The band is the outline of the span, inverted; inside and outside it the screen is as it was.
    auto inverted = [&](int x, int y) {
        size_t at = size_t(y - 200) * 240 + (x - 300);
        return band_picture[at] == (before[at] ^ 0xFFFFFF);
    };
    for (auto [x, y] : {std::pair{320, 220}, {420, 220}, {320, 300}, {420, 300}, {370, 220}, {320, 260}})
        EXPECT_TRUE(inverted(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{319, 220}, {421, 300}, {370, 260}, {321, 221}, {419, 299}, {500, 340}})
        EXPECT_FALSE(inverted(x, y)) << x << "," << y;
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(rect.x, 320);
    EXPECT_EQ(rect.y, 220);
    EXPECT_EQ(rect.width, 101);
    EXPECT_EQ(rect.height, 81);
    EXPECT_EQ(mismatches(bitmapPixels(bitmap), crop(before, 240, 20, 20, 101, 81)), 0u);
    // The band is gone again.
    EXPECT_EQ(mismatches(screenPixels(300, 200, 240, 160), before), 0u);

    // A drag of 3 by 10 is not a click; upward and leftward the span is the same.
    driveBand({{"xdotool mousemove 322 229 mousedown 1 mousemove 320 220 mouseup 1"}});
    rect = {-32768, -32768, 0, 0};
    bitmap = snapshot(rect);
    finishBand();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(rect.x, 320);
    EXPECT_EQ(rect.y, 220);
    EXPECT_EQ(rect.width, 3);
    EXPECT_EQ(rect.height, 10);
    XoImageBitmapDestroy(bitmap);

    // Through the command: an image of the span, "it" its long id.
    driveBand({{"xdotool mousemove 310 210 mousedown 1 mousemove 349 229 mouseup 1"}});
    EXPECT_EQ(failure(stack, "import snapshot\n"
                             "put (it is the long id of last image) && the width of last image && "
                             "the height of last image into gLog"),
              "true 40 20");
    finishBand();
}

TEST_F(X11SnapshotTest, AClickInTheRubberBandTakesTheWindowUnderItAndEscapeCancels) {
    XoStack* stack = open("Shot", {300, 200, 240, 160}, "buildCard");
    std::vector<uint32_t> card = cardPixels(stack);
    // A click, or a press and a release less than 4 pixels apart both ways.
    for (const char* command : {"xdotool mousemove 350 250 click 1",
                                "xdotool mousemove 350 250 mousedown 1 mousemove 352 248 mouseup 1"}) {
        driveBand({{command}});
        XoRectangle rect = {-32768, -32768, 0, 0};
        XoImageBitmap* bitmap = snapshot(rect);
        finishBand();
        ASSERT_NE(bitmap, nullptr) << command;
        EXPECT_EQ(rect.x, 300) << command;
        EXPECT_EQ(rect.y, 200) << command;
        EXPECT_EQ(rect.width, 240) << command;
        EXPECT_EQ(rect.height, 160) << command;
        EXPECT_EQ(mismatches(bitmapPixels(bitmap), card), 0u) << command;
    }
    // A click on no window takes nothing.
    driveBand({{"xdotool mousemove 20 20 click 1"}});
    XoRectangle rect = {-32768, -32768, 0, 0};
    EXPECT_EQ(snapshot(rect), nullptr);
    finishBand();

    // Escape, before a drag and in one: nothing, the rectangle as it was, the band taken off.
    std::vector<uint32_t> before = screenPixels(300, 200, 240, 160);
    driveBand({{"xdotool key Escape"}});
    EXPECT_EQ(failure(stack, "export snapshot to gPixels as png"), "error 191");
    finishBand();
    driveBand({{"xdotool mousemove 320 220 mousedown 1 mousemove 400 280"},
               {"xdotool key Escape", 400, 280, before[80 * 240 + 100] ^ 0xFFFFFF}});
    rect = {-32768, -32768, 0, 0};
    EXPECT_EQ(snapshot(rect), nullptr);
    finishBand();
    server.run("xdotool mouseup 1");
    EXPECT_EQ(waits_met, 1);
    EXPECT_EQ(rect.x, -32768);
    EXPECT_EQ(rect.width, 0);
    EXPECT_EQ(mismatches(screenPixels(300, 200, 240, 160), before), 0u);
    driveBand({{"xdotool key Escape"}});
    EXPECT_EQ(failure(stack, "import snapshot"), "error 903");
    finishBand();
}

TEST_F(X11SnapshotTest, AtAPixelScaleOfTwoTheCaptureHasTheLogicalSize) {
    // A screen of 192 dots per inch: two device pixels to the logical one.
    reopenScreenAt("192");
    ASSERT_EQ(screen->getScaleFactor(), 2.0);
    XoStack* stack = open("Stripes", {100, 100, 80, 40}, "buildStripes");
    // The window is 160 x 80 device pixels at (200, 200); its snapshot is 80 x 40.
    std::vector<uint32_t> device = screenPixels(200, 200, 160, 80);
    save("x11_snapshot_scaled_screen.png", device, 160, 80);
    EXPECT_EQ(failure(stack, "export snapshot from rect \"100,100,180,140\" to gPixels as rgba"), "");
    std::vector<uint32_t> shot = globalPixels("gPixels");
    ASSERT_EQ(shot.size(), 80u * 40u);
    save("x11_snapshot_scaled.png", shot, 80, 40);
    // Each logical pixel is one of the two by two device pixels it covers.
    size_t wrong = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 80; x++) {
            uint32_t got = shot[size_t(y) * 80 + x];
            bool among = false;
            for (int dy = 0; dy < 2; dy++)
                for (int dx = 0; dx < 2; dx++)
                    among = among || device[size_t(2 * y + dy) * 160 + 2 * x + dx] == got;
            wrong += among ? 0 : 1;
        }
    EXPECT_EQ(wrong, 0u);
    for (auto [x, colour] : {std::pair{10, kRed}, {30, kGreen}, {50, kBlue}, {70, kWhite}})
        EXPECT_EQ(shot[20 * 80 + x], colour) << x;
    // The area written back is logical: clipped at the screen's logical edge (640 x 512).
    XoRectangle rect = {600, 500, 100, 100};
    XoImageBitmap* bitmap = snapshot(rect);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(rect.x, 600);
    EXPECT_EQ(rect.y, 500);
    EXPECT_EQ(rect.width, 40);
    EXPECT_EQ(rect.height, 12);
    EXPECT_EQ(bitmap->width, 40u);
    XoImageBitmapDestroy(bitmap);
    // A window's content, and a rectangle of it in logical pixels.
    auto id = static_cast<uint32_t>(screen->getNativeWindow(stack));
    rect = {20, 10, 40, 20};
    bitmap = snapshot(rect, id);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(rect.x, 120);
    EXPECT_EQ(rect.y, 110);
    EXPECT_EQ(bitmap->width, 40u);
    EXPECT_EQ(bitmap->height, 20u);
    std::vector<uint32_t> part = bitmapPixels(bitmap);
    EXPECT_EQ(part[10 * 40 + 5], kGreen);
    EXPECT_EQ(part[10 * 40 + 35], kBlue);
}

TEST_F(X11SnapshotTest, TheEnginesWindowsArePaintedWhileTheRubberBandRuns) {
    XoStack* stack = open("Shot", {300, 200, 240, 160}, "buildCard");
    // Card point (210, 140): the card's own colour.
    uint32_t card_colour = screenPixels(510, 340, 1, 1).at(0);
    ASSERT_EQ(card_colour, 0xF0E8C8u);
    // Another client's green window comes over the stack's and goes: what it uncovered is
    // painted again by the engine while the band waits.
    Window cover = 0;
    auto show_cover = [&cover](Display* display) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0x00FF00;
        cover = XCreateWindow(display, DefaultRootWindow(display), 480, 320, 50, 30, 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display, cover);
        XSync(display, False);
    };
    auto remove_cover = [&cover](Display* display) {
        XDestroyWindow(display, cover);
        XSync(display, False);
    };
    driveBand({{"", -1, -1, 0, show_cover},
               {"", 510, 340, 0x00FF00, remove_cover},
               {"xdotool key Escape", 510, 340, card_colour}});
    XoRectangle rect = {-32768, -32768, 0, 0};
    EXPECT_EQ(snapshot(rect), nullptr);
    finishBand();
    EXPECT_EQ(waits_met, 2);
    EXPECT_EQ(mismatches(screenPixels(300, 200, 240, 160), cardPixels(stack)), 0u);
}

} // namespace

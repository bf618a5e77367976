// The pointer over fields and drags between programs, under an X server of the test's own and
// with xdotool as the person: the text cursor over editable text, the arrow over the selection
// (it can be dragged from there), the browse cursor over a locked field and a button, a script's
// cursor winning while lockCursor keeps it; another program (xdnd_peer, a small client of the
// drag-and-drop protocol) dropping text and a file list on a field ("dragDrop" reading the
// dragData), and taking text dragged out of a field (moved out of it, or copied with Control);
// the drag image following the pointer (read back from the server) while the drop still reaches
// what lies under it; text dragged from one of the engine's windows to another.
#include "controls/button.h"
#include "exec/library_interface_exec.h"
#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "images/formats/image_bitmap.h"
#include "images/image.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "rendering/engine_fonts.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "services/clipboard/clipboard.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DragDropTest : public X11GuiFixture {
  protected:
    void SetUp() override {
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        X11GuiFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(XoClipboardsCreate());
        char pattern[] = "/tmp/tarvish-dnd-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder = made;
        Xocurrenttool = kXoToolBrowse;
        XoRectangle rect{60, 60, 300, 200};
        stack = makeStack("Drops", rect);
        ASSERT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        Xodefaultstack.assign(stack);
        settle();
    }
    void TearDown() override {
        if (Xodragboard != nullptr) Xodragboard->clear();
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
        X11GuiFixture::TearDown();
    }
    void forgetHandles() override {
        Xofocusfield.clear();
        Xopressfield.clear();
        Xodragdest.clear();
        Xodragsource.clear();
        Xodropfield.clear();
    }
    static void TearDownTestSuite() { XoFontFinalize(); }

    // A field of the card in Liberation Mono 10 (its text from the field's left + 8, characters
    // 6 to 8 pixels wide by the resolution, the first line's middle 10 below its top).
    XoField* add(const char* name, XoRectangle rect, const char* text, XoStack* on = nullptr) {
        auto* field = addControl<XoField>(on != nullptr ? on : stack, name, rect);
        EXPECT_TRUE(field->setFontAttributes(1 | 4, XoNAME("Liberation Mono"), 10, 0));
        if (field->getOpenCount() == 0) field->open();
        EXPECT_TRUE(field->setText(0, MakeNativeString(text).get(), false));
        field->redrawAll();
        return field;
    }
    std::string window() const { return std::to_string(screen->getNativeWindow(stack)); }
    void point(int x, int y) {
        server.run("xdotool mousemove --window " + window() + " " + std::to_string(x) + " " +
                   std::to_string(y));
    }
    // Moves the pointer there and waits for the window's cursor to become the one expected.
    bool cursorAt(int x, int y, uint32_t expected) {
        point(x, y);
        return pumpUntil([&] { return stack->getShownCursor() == expected; });
    }
    // The pixels of the cursor the server shows now.
    std::vector<unsigned long> serverCursor() {
        settle();
        XFixesCursorImage* image = XFixesGetCursorImage(server.display());
        if (image == nullptr) return {};
        std::vector<unsigned long> pixels(image->pixels,
                                          image->pixels + size_t(image->width) * image->height);
        pixels.push_back(image->width);
        XFree(image);
        return pixels;
    }
    static std::string Utf8(XoStringRef text) {
        char* bytes = nullptr;
        uint32_t count = 0;
        EXPECT_TRUE(XoStringConvertToWellFormedUTF8(text, bytes, count));
        std::string out(bytes, count);
        XoMemoryDeleteArray(bytes);
        return out;
    }
    static std::string Global(const char* name) {
        XoAutoRef<XoString> text;
        XoExecContext context;
        EXPECT_TRUE(context.convertToString(XoVariableEnsureGlobal(XoNAME(name))->getValue(), text.out()));
        return Utf8(text.get());
    }
    static std::string TextOf(XoField* field) {
        XoAutoRef<XoString> text;
        if (!field->getText(0, text.out()) || text.get() == nullptr) return "";
        return Utf8(text.get());
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Starts the peer with the arguments (its output file last but one in "drop", first in
    // "receive"); the engine runs until the peer wrote the line.
    pid_t peer(const std::string& arguments) {
        return server.spawn(std::string("'") + TARVISH_XDND_PEER + "' " + arguments);
    }
    bool peerWrote(const std::string& out, const std::string& line, double seconds = 20) {
        return pumpUntil([&] { return ReadFile(out).find(line + "\n") != std::string::npos; }, seconds);
    }
    // The root point of a point of the stack's card.
    std::string rootPoint(int x, int y) {
        int root_x = 0, root_y = 0;
        Window child = 0;
        XTranslateCoordinates(server.display(), Window(screen->getNativeWindow(stack)),
                              DefaultRootWindow(server.display()), x, y, &root_x, &root_y, &child);
        return std::to_string(root_x) + " " + std::to_string(root_y);
    }

    // An invisible image of the card with the picture given pixel by pixel (straight 0xAARRGGBB).
    XoImage* picture(const char* name, uint32_t width, uint32_t height,
                     const std::function<uint32_t(uint32_t, uint32_t)>& pixel) {
        auto* image = addControl<XoImage>(stack, name, {0, 0, uint16_t(width), uint16_t(height)});
        XoImageBitmap* bitmap = nullptr;
        EXPECT_TRUE(XoImageBitmapCreate(width, height, bitmap));
        if (bitmap == nullptr) return image;
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++)
                XoImageBitmapRow(bitmap, y)[x] = pixel(x, y);
        XoImageBitmapCheckTransparency(bitmap);
        EXPECT_TRUE(image->setBitmap(bitmap, false));
        XoImageBitmapDestroy(bitmap);
        image->setFlag(false, kXoObjectFlagVisible);
        return image;
    }
    // The drag image's window as the server has it (all that the engine asked done first).
    struct Shown {
        Window window = 0;
        bool viewable = false, override_redirect = false;
        int x = 0, y = 0, width = 0, height = 0, depth = 0;
    };
    Shown dragImage() {
        Shown shown;
        screen->sync();
        shown.window = Window(screen->getDragImageWindow());
        XWindowAttributes attributes{};
        if (shown.window == 0 || XGetWindowAttributes(server.display(), shown.window, &attributes) == 0)
            return shown;
        shown.viewable = attributes.map_state == IsViewable;
        shown.override_redirect = attributes.override_redirect != 0;
        shown.x = attributes.x;
        shown.y = attributes.y;
        shown.width = attributes.width;
        shown.height = attributes.height;
        shown.depth = attributes.depth;
        return shown;
    }
    // The root's children now: a window taken off the screen is no longer among them.
    bool onScreen(Window window) {
        screen->sync();
        Window top = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(server.display(), DefaultRootWindow(server.display()), &top, &parent, &children,
                       &count) == 0)
            return false;
        bool found = std::find(children, children + count, window) != children + count;
        if (children != nullptr) XFree(children);
        return found;
    }
    std::vector<std::string> shapeOf(Window window, int kind) {
        int count = 0, ordering = 0;
        std::vector<std::string> boxes;
        XRectangle* rectangles = XShapeGetRectangles(server.display(), window, kind, &count, &ordering);
        for (int i = 0; i < count; i++)
            boxes.push_back(std::to_string(rectangles[i].x) + "," + std::to_string(rectangles[i].y) + " " +
                            std::to_string(rectangles[i].width) + "x" + std::to_string(rectangles[i].height));
        if (rectangles != nullptr) XFree(rectangles);
        return boxes;
    }
    // A pixel of a window as the server holds it (all 32 bits of a 32-bit window).
    uint32_t pixelOf(Window window, int x, int y, int depth) {
        XImage* image = XGetImage(server.display(), window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0xDEADBEEF;
        auto value = uint32_t(XGetPixel(image, 0, 0));
        XDestroyImage(image);
        return depth == 32 ? value : value & 0xFFFFFF;
    }
    // The pointer on the root window.
    std::pair<int, int> pointer() {
        Window top = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(server.display(), DefaultRootWindow(server.display()), &top, &child, &x, &y, &wx, &wy,
                      &mask);
        return {x, y};
    }
    // Presses on the card's point and moves beyond the drag distance: the engine's drag runs.
    void startDrag(int x, int y) {
        screen->waitFor(0.6, true, false);
        server.run("xdotool mousemove --window " + window() + " " + std::to_string(x) + " " +
                   std::to_string(y) + " mousedown 1");
        settle();
        server.run("xdotool mousemove --window " + window() + " " + std::to_string(x + 10) + " " +
                   std::to_string(y + 10));
        ASSERT_TRUE(pumpUntil([&] { return Xodispatcher->isEngineDrag(); })) << "the drag starts";
    }

    std::string folder;
    XoStack* stack = nullptr;
};

TEST_F(DragDropTest, TheFieldShowsTheTextCursorAndTheArrowOverItsSelection) {
    XoField* editable = add("E", {20, 20, 260, 30}, "alpha beta gamma");
    XoField* locked = add("L", {20, 80, 260, 30}, "locked text");
    locked->setFlag(true, kXoFieldFlagLockText);
    addControl<XoButton>(stack, "B", {20, 140, 80, 24})->open();
    settle();
    ASSERT_TRUE(cursorAt(40, 150, kXoCursorBrowse)) << "over a button: " << stack->getShownCursor();
    std::vector<unsigned long> hand = serverCursor();
    ASSERT_TRUE(cursorAt(40, 30, kXoCursorIBeam)) << "over editable text: " << stack->getShownCursor();
    std::vector<unsigned long> ibeam = serverCursor();
    EXPECT_NE(ibeam, hand) << "the server shows another cursor over the text";
    ASSERT_TRUE(cursorAt(40, 90, kXoCursorBrowse)) << "over a locked field: " << stack->getShownCursor();
    EXPECT_EQ(serverCursor(), hand);
    // The focused field's selection ("beta", characters 6 to 9: x 84 lies over it and x 135 over
    // "gamma" for characters 6 to 8 pixels wide): the arrow there, the I-beam beside it.
    ASSERT_TRUE(editable->setSelection(6, 10, true, true));
    ASSERT_TRUE(cursorAt(84, 30, kXoCursorArrow)) << "over the selection: " << stack->getShownCursor();
    std::vector<unsigned long> arrow = serverCursor();
    EXPECT_NE(arrow, ibeam);
    // Still the arrow on a further move over it: the stack's own reset leaves it alone.
    ASSERT_TRUE(cursorAt(86, 31, kXoCursorArrow));
    ASSERT_TRUE(cursorAt(135, 30, kXoCursorIBeam)) << "beside the selection: " << stack->getShownCursor();
    ASSERT_TRUE(cursorAt(40, 150, kXoCursorBrowse)) << "leaving the field gives its cursor back";
    EXPECT_EQ(Xofieldcursorcount, 0u);

    // A script's cursor wins over the field's, and with lockCursor it outlives the message.
    run(stack->getCurrentCard(), "lock cursor\nset the cursor to cross");
    XoInterfaceResetScriptCursor();
    ASSERT_TRUE(cursorAt(40, 30, kXoCursorCross)) << stack->getShownCursor();
    ASSERT_TRUE(cursorAt(84, 30, kXoCursorCross)) << "over the selection too";
    run(stack->getCurrentCard(), "unlock cursor");
    XoInterfaceResetScriptCursor();
    ASSERT_TRUE(cursorAt(135, 31, kXoCursorIBeam)) << "unlocked, the cursor goes with the message";
    run(stack->getCurrentCard(), "set the cursor to watch");
    EXPECT_EQ(stack->getShownCursor(), uint32_t(kXoCursorWatch));
    XoInterfaceResetScriptCursor();
    EXPECT_EQ(stack->getShownCursor(), uint32_t(kXoCursorIBeam)) << "without lockCursor it goes at once";
}

TEST_F(DragDropTest, AnotherProgramDropsTextAndFilesOnAField) {
    XoField* field = add("F", {20, 20, 260, 30}, "one two");
    add("Locked", {20, 80, 260, 30}, "no drops")->setFlag(true, kXoFieldFlagLockText);
    setScript(
        stack,
        "on dragEnter\n  global gLog\n  put \"enter\" && the short name of the target & \";\" after gLog\n"
        "  pass dragEnter\nend dragEnter\n"
        "on dragDrop\n  global gLog, gText, gFiles\n  put \"drop\" && the short name of the target & "
        "\";\" after gLog\n  put the dragData[\"text\"] into gText\n"
        "  put the dragData[\"files\"] into gFiles\n  pass dragDrop\nend dragDrop\n");
    settle();
    std::string data = folder + "/data", out = folder + "/out";
    // UTF-8 text offered under its MIME name only, dropped at the start of the text (x 20 + 8).
    std::ofstream(data, std::ios::binary) << "gr\xC3\xBCn ";
    pid_t running = peer("drop " + window() + " " + rootPoint(29, 30) + " 'text/plain;charset=utf-8' '" +
                         data + "' '" + out + "'");
    ASSERT_TRUE(peerWrote(out, "finished 1 XdndActionCopy")) << ReadFile(out) << " / " << Global("gLog");
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
    EXPECT_EQ(TextOf(field), "gr\xC3\xBCn one two");
    EXPECT_EQ(Global("gText"), "gr\xC3\xBCn ");
    EXPECT_EQ(Global("gLog"), "enter F;drop F;");
    EXPECT_NE(ReadFile(out).find("status 1 XdndActionCopy"), std::string::npos) << ReadFile(out);
    int32_t start = 0, end = 0;
    ASSERT_TRUE(field->getSelectedRange(start, end, false));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5) << "the dropped text is selected";

    // A file list: the script reads its paths, and the field takes them as text.
    run(stack->getCurrentCard(), "global gLog\nput empty into gLog");
    std::ofstream(data, std::ios::binary) << "file:///tmp/a%20b.txt\r\n";
    running =
        peer("drop " + window() + " " + rootPoint(29, 30) + " text/uri-list '" + data + "' '" + out + "'");
    ASSERT_TRUE(peerWrote(out, "finished 1 XdndActionCopy")) << ReadFile(out);
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
    EXPECT_EQ(Global("gFiles"), "/tmp/a b.txt");
    EXPECT_EQ(TextOf(field), "/tmp/a b.txtgr\xC3\xBCn one two");
    EXPECT_EQ(Global("gLog"), "enter F;drop F;");

    // A drop on a locked field is refused.
    running =
        peer("drop " + window() + " " + rootPoint(40, 90) + " UTF8_STRING '" + data + "' '" + out + "'");
    ASSERT_TRUE(peerWrote(out, "refused")) << ReadFile(out);
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
    EXPECT_EQ(ReadFile(out).find("request"), std::string::npos) << "nothing was read: " << ReadFile(out);
}

TEST_F(DragDropTest, TheControlUnderAnotherProgramsDragHearsDragMoveNotMouseMove) {
    XoButton* target = addControl<XoButton>(stack, "Target", {20, 20, 120, 40});
    target->open();
    std::string script;
    for (const char* message : {"dragEnter", "dragMove", "mouseMove", "dragDrop"})
        script += std::string("on ") + message + "\n  global gLog\n  put \"" + message +
                  ";\" after gLog\n  set the acceptDrop to true\nend " + message + "\n";
    setScript(target, script);
    settle();
    XoVariableEnsureGlobal(XoNAME("gLog"))->setValue(kXoEmptyString);
    std::string data = folder + "/data", out = folder + "/out";
    std::ofstream(data, std::ios::binary) << "words";
    pid_t running = peer("drop " + window() + " " + rootPoint(40, 40) + " 'text/plain;charset=utf-8' '" +
                         data + "' '" + out + "'");
    ASSERT_TRUE(peerWrote(out, "finished 1 XdndActionCopy")) << ReadFile(out) << " / " << Global("gLog");
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
    EXPECT_EQ(Global("gLog"), "dragEnter;dragMove;dragDrop;");
}

TEST_F(DragDropTest, AScriptTakesAFileListDroppedFromAnotherProgram) {
    addControl<XoButton>(stack, "Target", {20, 20, 120, 40})->open();
    setScript(stack,
              "on dragEnter\n  set the acceptDrop to true\nend dragEnter\n"
              "on dragDrop\n  global gFiles\n  put the dragData[\"files\"] into gFiles\nend dragDrop\n");
    settle();
    std::string data = folder + "/data", out = folder + "/out";
    std::ofstream(data, std::ios::binary) << "file:///tmp/a%20b.txt\r\n# a comment\r\nhttp://elsewhere/x\r\n"
                                             "file:///etc/hostname\r\n";
    pid_t running =
        peer("drop " + window() + " " + rootPoint(40, 40) + " text/uri-list '" + data + "' '" + out + "'");
    ASSERT_TRUE(peerWrote(out, "finished 1 XdndActionCopy")) << ReadFile(out);
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
    EXPECT_EQ(Global("gFiles"), "/tmp/a b.txt\n/etc/hostname") << "only this machine's files";
    EXPECT_NE(ReadFile(out).find("request text/uri-list"), std::string::npos) << ReadFile(out);
}

TEST_F(DragDropTest, TextDraggedOutOfAFieldGoesToAnotherProgram) {
    XoField* field = add("F", {20, 20, 260, 30}, "alpha beta gamma");
    setScript(stack, "on dragEnd\n  global gLog\n  put \"end\" && the dragAction & \";\" after gLog\n"
                     "  pass dragEnd\nend dragEnd\n");
    std::string out = folder + "/out";
    // The other program's window lies below the stack's.
    pid_t running = peer("receive '" + out + "' 60 320 300 100");
    ASSERT_TRUE(pumpUntil([&] { return ReadFile(out).find("ready") != std::string::npos; }, 20));
    auto drag_out = [&](bool copy) {
        ASSERT_TRUE(field->setSelection(6, 10, true, true));
        settle();
        screen->waitFor(0.6, true, false);
        // Pressed on "beta" and moved beyond the drag distance: the engine's drag runs.
        server.run("xdotool mousemove --window " + window() + " 84 30 mousedown 1");
        settle();
        server.run("xdotool mousemove --window " + window() + " 94 40");
        ASSERT_TRUE(pumpUntil([&] { return Xodispatcher->isEngineDrag(); })) << "the drag starts";
        if (copy) server.run("xdotool keydown ctrl");
        // Over the other program's window, then released there.
        server.run("xdotool mousemove 150 350 sleep 0.1 mousemove 160 360");
        ASSERT_TRUE(peerWrote(out, std::string("position ") + (copy ? "XdndActionCopy" : "XdndActionMove")))
            << ReadFile(out);
        server.run("xdotool mouseup 1");
        ASSERT_TRUE(peerWrote(out, "finished")) << ReadFile(out);
        ASSERT_TRUE(pumpUntil([&] { return !Xodispatcher->isEngineDrag(); }));
        if (copy) server.run("xdotool keyup ctrl");
    };
    // With Control the other program is asked for a copy: the field keeps its text.
    drag_out(true);
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
    std::string got = ReadFile(out);
    EXPECT_NE(got.find("enter 5 text/plain;charset=utf-8,UTF8_STRING,TEXT"), std::string::npos) << got;
    EXPECT_NE(got.find("data beta\n"), std::string::npos) << got;
    EXPECT_EQ(TextOf(field), "alpha beta gamma");
    EXPECT_EQ(Global("gLog"), "end copy;");

    // A move: the other program takes it and the text leaves the field.
    run(stack->getCurrentCard(), "global gLog\nput empty into gLog");
    running = peer("receive '" + out + "' 60 320 300 100 XdndActionMove");
    ASSERT_TRUE(pumpUntil([&] { return ReadFile(out).find("ready") != std::string::npos; }, 20));
    drag_out(false);
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
    EXPECT_NE(ReadFile(out).find("data beta\n"), std::string::npos) << ReadFile(out);
    EXPECT_EQ(TextOf(field), "alpha  gamma");
    EXPECT_EQ(Global("gLog"), "end move;");
}

TEST_F(DragDropTest, TextSelectedInAFieldIsThePrimarySelectionAndTheMiddleButtonPastesIt) {
    if (server.run("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
    XoField* source = add("S", {20, 20, 260, 30}, "alpha beta gamma");
    XoField* target = add("T", {20, 80, 260, 30}, "one two");
    XoField* locked = add("L", {20, 140, 260, 30}, "locked");
    locked->setFlag(true, kXoFieldFlagLockText);
    // A "keyDown" handler answers "x": a short paste offers its characters as keys.
    setScript(stack, "on keyDown k\n  if k is \"x\" then exit keyDown\n  pass keyDown\nend keyDown\n");
    settle();
    std::string out = folder + "/out", in = folder + "/in";
    auto xclip = [&](const std::string& arguments) {
        pid_t running = server.spawn("xclip -selection primary " + arguments);
        EXPECT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }, 20));
    };
    // Selected with the mouse from the start of the text to beyond its end.
    server.run("xdotool mousemove --window " + window() + " 29 30 mousedown 1 sleep 0.1 mousemove --window " +
               window() + " 200 30 sleep 0.1 mouseup 1");
    ASSERT_TRUE(pumpUntil([&] { return Xoselection != nullptr && !Xoselection->isEmpty(); }));
    xclip("-o > '" + out + "'");
    EXPECT_EQ(ReadFile(out), "alpha beta gamma");

    // Another program's selection, pasted by the middle button at the start of the other field.
    Atom primary = XInternAtom(server.display(), "PRIMARY", False);
    Window ours = XGetSelectionOwner(server.display(), primary);
    std::ofstream(in, std::ios::binary) << "\xC3\xBC"
                                           "bxr ";
    xclip("-i < '" + in + "'");
    ASSERT_TRUE(pumpUntil([&] { return XGetSelectionOwner(server.display(), primary) != ours; }));
    screen->waitFor(0.6, true, false);
    server.run("xdotool mousemove --window " + window() + " 29 90 click 2");
    ASSERT_TRUE(pumpUntil([&] { return TextOf(target) != "one two"; })) << TextOf(target);
    EXPECT_EQ(TextOf(target), "\xC3\xBC"
                              "br one two")
        << "the answered x is left out";
    EXPECT_EQ(TextOf(source), "alpha beta gamma");
    // A locked field takes no paste.
    server.run("xdotool mousemove --window " + window() + " 29 150 click 2");
    settle();
    settle();
    EXPECT_EQ(TextOf(locked), "locked");
}

// The field's drag shows the image its "dragStart" handler names, the pointer on the image's
// point of the dragImageOffset: a window of the image's pixels, shaped by their alpha, that takes
// none of the pointer's events; it moves with the pointer, the drop reaches the field below it,
// and it goes with the drop and with Escape. Without a dragImage no picture is shown.
TEST_F(DragDropTest, TheDragImageFollowsThePointerAndTheDropReachesTheFieldBelowIt) {
    XoField* source = add("S", {20, 20, 260, 30}, "alpha beta gamma");
    XoField* target = add("T", {20, 100, 260, 30}, "one two");
    // 24 x 16: 16 opaque columns, then 8 transparent ones (a region); and one of partial alpha.
    XoImage* region = picture("Region", 24, 16, [](uint32_t x, uint32_t) { return x < 16 ? 0xFFF04020 : 0; });
    XoImage* alpha =
        picture("Alpha", 20, 10, [](uint32_t x, uint32_t) { return x < 10 ? 0xFFF08020 : 0x80F08020; });
    setScript(stack, "on dragStart\n  global gImage, gOffset\n  if gImage is not empty then\n"
                     "    set the dragImage to gImage\n    set the dragImageOffset to gOffset\n  end if\n"
                     "  pass dragStart\nend dragStart\n");
    settle();
    auto choose = [&](XoImage* image, const char* offset) {
        run(stack->getCurrentCard(), "global gImage, gOffset\nput " +
                                         (image != nullptr ? std::to_string(image->getId()) : "empty") +
                                         " into gImage\nput \"" + offset + "\" into gOffset");
    };
    auto at = [&](const Shown& shown, int offset_x, int offset_y) {
        auto [x, y] = pointer();
        return shown.viewable && shown.x == x - offset_x && shown.y == y - offset_y;
    };

    // Without a dragImage the drag shows none.
    choose(nullptr, "");
    ASSERT_TRUE(source->setSelection(6, 10, true, true));
    settle();
    startDrag(84, 30);
    settle();
    EXPECT_EQ(screen->getDragImageWindow(), 0u);
    server.run("xdotool key Escape");
    ASSERT_TRUE(pumpUntil([&] { return !Xodispatcher->isEngineDrag(); })) << "Escape ends the drag";
    server.run("xdotool mouseup 1");
    settle();

    // The region image at the pointer, the pointer on its point 5,4.
    choose(region, "5,4");
    ASSERT_TRUE(source->setSelection(6, 10, true, true));
    settle();
    startDrag(84, 30);
    Shown shown;
    ASSERT_TRUE(pumpUntil([&] { return at(shown = dragImage(), 5, 4); }))
        << shown.window << " at " << shown.x << "," << shown.y << ", pointer " << pointer().first << ","
        << pointer().second;
    EXPECT_TRUE(shown.override_redirect);
    EXPECT_EQ(shown.width, 24);
    EXPECT_EQ(shown.height, 16);
    EXPECT_EQ(shown.depth, 24);
    EXPECT_EQ(pixelOf(shown.window, 0, 0, shown.depth), 0xF04020u);
    EXPECT_EQ(pixelOf(shown.window, 15, 15, shown.depth), 0xF04020u);
    EXPECT_EQ(shapeOf(shown.window, ShapeBounding), std::vector<std::string>{"0,0 16x16"})
        << "the transparent columns are not the window's";
    EXPECT_TRUE(shapeOf(shown.window, ShapeInput).empty()) << "the pointer's events pass through";
    // It moves with the pointer: over the other field, where the drop goes.
    server.run("xdotool mousemove --window " + window() + " 60 110");
    ASSERT_TRUE(pumpUntil([&] { return at(shown = dragImage(), 5, 4); })) << shown.x << "," << shown.y;
    ASSERT_TRUE(pumpUntil([&] { return target->showsDropCaret(); })) << "the field below takes the drag";
    Window gone = shown.window;
    server.run("xdotool mouseup 1");
    ASSERT_TRUE(pumpUntil([&] { return !Xodispatcher->isEngineDrag(); }));
    EXPECT_EQ(TextOf(source), "alpha  gamma");
    EXPECT_NE(TextOf(target).find("beta"), std::string::npos) << TextOf(target);
    EXPECT_EQ(screen->getDragImageWindow(), 0u);
    EXPECT_FALSE(onScreen(gone)) << "the picture goes with the drop";

    // Partial alpha: a 32-bit window of premultiplied pixels; Escape takes it away.
    choose(alpha, "0,0");
    ASSERT_TRUE(target->setSelection(0, 3, true, true));
    settle();
    startDrag(30, 110);
    ASSERT_TRUE(pumpUntil([&] { return at(shown = dragImage(), 0, 0); })) << shown.x << "," << shown.y;
    EXPECT_EQ(shown.depth, 32);
    EXPECT_EQ(pixelOf(shown.window, 2, 2, shown.depth), 0xFFF08020u);
    EXPECT_EQ(pixelOf(shown.window, 15, 5, shown.depth), 0x80784010u) << "premultiplied";
    EXPECT_EQ(shapeOf(shown.window, ShapeBounding), std::vector<std::string>{"0,0 20x10"});
    EXPECT_TRUE(shapeOf(shown.window, ShapeInput).empty());
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = server.capture(DefaultRootWindow(server.display()), width, height);
    std::vector<uint32_t> part;
    for (int y = 60; y < 260; y++)
        for (int x = 60; x < 360; x++)
            part.push_back(pixels[size_t(y) * width + x]);
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_drag_image.png", part, 300, 200));
    gone = shown.window;
    server.run("xdotool key Escape");
    ASSERT_TRUE(pumpUntil([&] { return !Xodispatcher->isEngineDrag(); })) << "Escape ends the drag";
    EXPECT_FALSE(onScreen(gone)) << "the picture goes with the cancelled drag";
    server.run("xdotool mouseup 1");
    settle();
    EXPECT_NE(TextOf(target).find("one"), std::string::npos) << "nothing moved: " << TextOf(target);
}

// Dragged out to another program with a drag image under the pointer: the other program's window
// below it is still the one the drop goes to.
TEST_F(DragDropTest, ADropThroughTheDragImageReachesAnotherProgram) {
    XoField* field = add("F", {20, 20, 260, 30}, "alpha beta gamma");
    XoImage* image = picture("Picture", 32, 32, [](uint32_t, uint32_t) { return 0xFF2060C0; });
    setScript(field, "on dragStart\n  set the dragImage to " + std::to_string(image->getId()) +
                         "\n  set the dragImageOffset to \"16,16\"\n  pass dragStart\nend dragStart\n");
    std::string out = folder + "/out";
    pid_t running = peer("receive '" + out + "' 60 320 300 100");
    ASSERT_TRUE(pumpUntil([&] { return ReadFile(out).find("ready") != std::string::npos; }, 20));
    ASSERT_TRUE(field->setSelection(6, 10, true, true));
    settle();
    startDrag(84, 30);
    server.run("xdotool keydown ctrl mousemove 150 350 sleep 0.1 mousemove 160 360");
    ASSERT_TRUE(peerWrote(out, "position XdndActionCopy")) << ReadFile(out);
    Shown shown;
    ASSERT_TRUE(pumpUntil([&] {
        shown = dragImage();
        return shown.viewable && shown.x == 160 - 16 && shown.y == 360 - 16;
    })) << shown.x
        << "," << shown.y;
    EXPECT_EQ(pixelOf(shown.window, 16, 16, shown.depth), 0x2060C0u) << "the picture lies under the pointer";
    server.run("xdotool mouseup 1");
    ASSERT_TRUE(peerWrote(out, "finished")) << ReadFile(out);
    ASSERT_TRUE(pumpUntil([&] { return !Xodispatcher->isEngineDrag(); }));
    server.run("xdotool keyup ctrl");
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
    EXPECT_NE(ReadFile(out).find("data beta\n"), std::string::npos) << ReadFile(out);
    EXPECT_FALSE(onScreen(shown.window));
    EXPECT_EQ(TextOf(field), "alpha beta gamma");
}

// A drag from one of the engine's windows to another: the other window's field takes the drag
// (its drop caret, "dragEnter", "dragLeave" when the pointer goes back, "dragDrop"), the drag
// image follows over it, the text moves there and the source hears "dragEnd".
TEST_F(DragDropTest, TextDraggedToAnotherWindowOfTheEngineGoesThere) {
    XoField* source = add("S", {20, 20, 260, 30}, "alpha beta gamma");
    XoField* back = add("T", {20, 100, 260, 30}, "one two");
    XoImage* image = picture("Picture", 12, 12, [](uint32_t, uint32_t) { return 0xFF30A050; });
    setScript(stack, "on dragStart\n  set the dragImage to " + std::to_string(image->getId()) +
                         "\n  set the dragImageOffset to \"3,3\"\n  pass dragStart\nend dragStart\n"
                         "on dragEnd\n  global gLog\n  put \"end\" && the dragAction & \";\" after gLog\n"
                         "  pass dragEnd\nend dragEnd\n");
    XoRectangle rect{420, 60, 300, 200};
    XoStack* other = makeStack("Other", rect);
    ASSERT_TRUE(other->openRect(rect, 1, nullptr, 0, 0));
    XoField* into = add("O", {20, 20, 260, 30}, "red blue", other);
    const char* logged = "  global gLog\n  put \"%s\" && the short name of the target & \";\" after gLog\n";
    auto handler = [&](const char* message, const char* word) {
        char line[200];
        std::snprintf(line, sizeof line, logged, word);
        return std::string("on ") + message + "\n" + line + "  pass " + message + "\nend " + message + "\n";
    };
    setScript(other,
              handler("dragEnter", "enter") + handler("dragLeave", "leave") + handler("dragDrop", "drop"));
    ASSERT_TRUE(pumpUntil([&] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(server.display(), Window(screen->getNativeWindow(other)), &attributes) !=
                   0 &&
               attributes.map_state == IsViewable;
    }));
    settle();
    std::string other_window = std::to_string(screen->getNativeWindow(other));
    auto log = [&] { return Global("gLog"); };

    // Over the other window's field and back to a field of the first, where it drops.
    ASSERT_TRUE(source->setSelection(6, 10, true, true));
    settle();
    startDrag(84, 30);
    server.run("xdotool mousemove --window " + other_window + " 60 30");
    ASSERT_TRUE(pumpUntil([&] { return into->showsDropCaret(); }))
        << "the other window's field takes the drag";
    Shown shown;
    ASSERT_TRUE(pumpUntil([&] {
        shown = dragImage();
        auto [x, y] = pointer();
        return shown.viewable && shown.x == x - 3 && shown.y == y - 3;
    })) << "the picture follows over the other window";
    server.run("xdotool mousemove --window " + window() + " 60 110");
    ASSERT_TRUE(pumpUntil([&] { return back->showsDropCaret() && !into->showsDropCaret(); }));
    server.run("xdotool mouseup 1");
    ASSERT_TRUE(pumpUntil([&] { return !Xodispatcher->isEngineDrag(); }));
    EXPECT_EQ(TextOf(source), "alpha  gamma");
    EXPECT_NE(TextOf(back).find("beta"), std::string::npos) << TextOf(back);
    EXPECT_EQ(TextOf(into), "red blue");
    EXPECT_EQ(log(), "enter O;leave O;end move;");

    // From there into the other window's field: the drop is its own.
    run(stack->getCurrentCard(), "global gLog\nput empty into gLog");
    int32_t start = 0, end = 0;
    std::string text = TextOf(back);
    ASSERT_NE(text.find("beta"), std::string::npos);
    start = int32_t(text.find("beta"));
    end = start + 4;
    ASSERT_TRUE(back->setSelection(start, end, true, true));
    settle();
    // The press on the selection: the text starts at x 28, characters 6 to 8 pixels wide.
    int press = 28 + start * 7 + 10;
    startDrag(press, 110);
    server.run("xdotool mousemove --window " + other_window + " 28 30");
    ASSERT_TRUE(pumpUntil([&] { return into->showsDropCaret(); }));
    server.run("xdotool mouseup 1");
    ASSERT_TRUE(pumpUntil([&] { return !Xodispatcher->isEngineDrag(); }));
    EXPECT_EQ(TextOf(into), "betared blue");
    EXPECT_EQ(TextOf(back), "one two");
    EXPECT_EQ(log(), "enter O;drop O;end move;");
    EXPECT_EQ(screen->getDragImageWindow(), 0u);
}

} // namespace

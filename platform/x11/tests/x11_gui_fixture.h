// The fixture of the GUI tests: an X server of the test's own (skipped when none comes up), the
// engine's X11 screen on it as the display, run as an engine with a user interface (so that a
// wait watches the X connection), the stacks a test makes (closed, their pending regions
// dropped and deleted at the end), and the helpers that run the engine until something
// happened, drive xdotool and read the server. Each helper tells the tests' watchdog its step
// (a wait with the line it was called from), so that a test that hangs says where.
#pragma once

#include "foundation/tests/test_watchdog.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/tests/object_test_support.h"
#include "platform/x11/x11_screen_internal.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include "platform/x11/tests/xvfb_session.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <source_location>
#include <string>
#include <vector>

// The handler "buildCard" that draws a card of known pixels: a pale card, a blue box with a
// black border, a red disc and a black line across.
inline constexpr const char* kDrawnCardScript =
    "on buildCard\n"
    "  set the backColor of this card to \"240,232,200\"\n"
    "  create graphic \"Box\"\n"
    "  set the style of graphic \"Box\" to \"rectangle\"\n"
    "  set the rect of graphic \"Box\" to \"12,14,100,80\"\n"
    "  set the filled of graphic \"Box\" to true\n"
    "  set the backColor of graphic \"Box\" to \"30,90,160\"\n"
    "  set the lineSize of graphic \"Box\" to 3\n"
    "  create graphic \"Disc\"\n"
    "  set the style of graphic \"Disc\" to \"oval\"\n"
    "  set the rect of graphic \"Disc\" to \"90,50,200,140\"\n"
    "  set the filled of graphic \"Disc\" to true\n"
    "  set the backColor of graphic \"Disc\" to \"200,60,40\"\n"
    "  create graphic \"Stroke\"\n"
    "  set the style of graphic \"Stroke\" to \"line\"\n"
    "  set the points of graphic \"Stroke\" to \"5,150\" & cr & \"230,10\"\n"
    "  set the lineSize of graphic \"Stroke\" to 2\n"
    "end buildCard\n";

class X11GuiFixture : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        server.setScreen(screenSize());
        if (!server.start()) GTEST_SKIP() << "no X server for the GUI tests: " << server.error();
        XoTestStep("opening the engine's screen on " + server.name());
        XoAutoRef<XoString> name;
        ASSERT_TRUE(XoStringCreateWithCString(server.name().c_str(), name.out()));
        screen = static_cast<XoX11Screen*>(XoX11ScreenOpen(name.get(), true));
        ASSERT_NE(screen, nullptr);
        saved_screen = Xoscreen;
        Xoscreen = screen;
        XoEventQueueInitialize();
        Xomodifierstate = 0;
        Xobuttonstate = 0;
        // An engine with a screen has a user interface: its waits watch the X connection.
        saved_noui = Xonoui;
        Xonoui = false;
    }
    void TearDown() override {
        XoTestStep("closing the test's stacks");
        Xonoui = saved_noui;
        XoEventQueueFinalize();
        // The stacks close first (their controls redraw as they lose the focus); what they
        // dirtied and no window paint took goes with them.
        for (XoStack* stack : stacks) {
            for (int i = 0; i < 4 && stack->isOpen(); i++)
                stack->close();
            if (Xostacks != nullptr) Xostacks->remove(stack);
            if (XoRegion region = XoRedrawTakeStackRegion(stack); region != nullptr) XoRegionDestroy(region);
            delete stack;
        }
        stacks.clear();
        for (XoObjectHandle* handle : {&Xomousestack, &Xodefaultstack, &Xoclickstack, &Xofocusedstack,
                                       &Xostaticdefaultstack, &Xomousecontrol})
            handle->clear();
        forgetHandles();
        if (screen != nullptr) {
            XoTestStep("closing the engine's screen");
            Xoscreen = saved_screen;
            delete screen;
        }
        server.stop();
        ObjectTreeFixture::TearDown();
    }

    // Clears the engine's handles a suite's objects left behind (beside the stacks' own).
    virtual void forgetHandles() {}
    // The test server's screen (width x height x depth).
    virtual const char* screenSize() const { return "1280x1024x24"; }

    // A script-only stack of the name (UTF-8) at the rectangle, deleted at the end; not opened.
    XoStack* makeStack(const char* name, XoRectangle rect) {
        auto* stack = new XoStack();
        XoAutoRef<XoString> text;
        XoAutoRef<XoName> stack_name;
        EXPECT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(name),
                                            static_cast<uint32_t>(std::strlen(name)), kXoStringEncodingUTF8,
                                            false, text.out()));
        EXPECT_TRUE(XoNameCreate(text.get(), stack_name.out()));
        stack->setNameValue(stack_name.get());
        EXPECT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        Xodispatcher->appendStack(stack);
        stacks.push_back(stack);
        stack->setRect(rect);
        return stack;
    }
    // A new control of the class on the stack's current card at the rectangle, as its top layer.
    template <class Control> static Control* addControl(XoStack* stack, const char* name, XoRectangle rect) {
        auto* control = new Control();
        control->setNameFromCString(name);
        control->setRectAndGeometry(rect);
        control->setParent(stack->getCurrentCard());
        control->setIdValue(stack->newId());
        stack->appendControl(control);
        stack->getCurrentCard()->addControl(control);
        return control;
    }
    static void setScript(XoObject* object, const std::string& text) {
        object->setScriptValue(MakeNativeString(text).get());
        ASSERT_TRUE(object->parseScript(false, true)) << ParseErrors();
    }
    // Runs statements in the object as a handler of its own would.
    static void run(XoObject* object, const std::string& statements,
                    std::source_location where = std::source_location::current()) {
        XoTestStep("running statements at " + Where(where) + ": " +
                   statements.substr(0, statements.find('\n')));
        ASSERT_TRUE(object->doMessage(MakeNativeString(statements).get(), nullptr, true)) << ParseErrors();
    }
    // Runs the engine's waits until the condition holds; false after `seconds` (a limit that only
    // a fault reaches: a loaded machine under the sanitizers can take seconds for one step).
    bool pumpUntil(const std::function<bool()>& condition, double seconds = 30,
                   std::source_location where = std::source_location::current()) {
        return pumpUntilAs("waiting at " + Where(where), condition, seconds);
    }
    // pumpUntil() with the step the watchdog tells should the wait never end.
    bool pumpUntilAs(const std::string& step, const std::function<bool()>& condition, double seconds) {
        XoTestStep(step);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            screen->waitFor(0.02, true, false);
        }
        return true;
    }
    // Lets the server finish what was asked and the engine take what came of it.
    void settle(std::source_location where = std::source_location::current()) {
        XoTestStep("settling at " + Where(where));
        XSync(server.display(), False);
        for (int i = 0; i < 5; i++)
            screen->waitFor(0.02, true, false);
    }
    // Runs the command line (xdotool) and the engine until the command has ended and the log
    // holds the text.
    void drive(const std::string& command, const std::string& until,
               std::source_location where = std::source_location::current()) {
        pid_t running = server.spawn(command);
        std::string at = "waiting at " + Where(where);
        ASSERT_TRUE(pumpUntilAs(
            at + " for " + command + " to end", [&] { return XvfbSession::finished(running); }, 30))
            << command;
        ASSERT_TRUE(pumpUntilAs(
            at + " for \"" + until + "\" in the log", [&] { return Log().find(until) != std::string::npos; },
            30))
            << Log();
        settle(where);
    }
    // The stack's X window id as text, for xdotool and xprop.
    std::string window(XoStack* stack) const { return std::to_string(screen->getNativeWindow(stack)); }
    // A property of the stack's window as xprop prints it.
    std::string prop(XoStack* stack, const char* property) {
        return server.run("xprop -id " + window(stack) + " " + property);
    }
    // What xwininfo tells of the window's map state ("IsViewable", "IsUnMapped").
    std::string mapState(uint64_t window) {
        std::string info = server.run("xwininfo -id " + std::to_string(window));
        size_t at = info.find("Map State: ");
        if (at == std::string::npos) return info;
        size_t end = info.find('\n', at);
        return info.substr(at + 11, end - at - 11);
    }
    // A panel of another client along the bottom 40 pixels of the screen, mapped: what the task
    // bar's hiding takes off.
    Window dockPanel() {
        Display* other = server.display();
        Window dock = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 984, 1280, 40, 0, 0, 0);
        Atom dock_type = XInternAtom(other, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(other, dock, XInternAtom(other, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&dock_type), 1);
        XMapWindow(other, dock);
        XSync(other, False);
        return dock;
    }
    // The screen closed and opened again with the resolution (Xft.dpi) in the root's resources.
    void reopenScreenAt(const char* dpi) {
        Display* other = server.display();
        std::string resources = std::string("Xft.dpi:\t") + dpi + "\n";
        XChangeProperty(other, DefaultRootWindow(other), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
        XSync(other, False);
        Xoscreen = saved_screen;
        delete screen;
        XoAutoRef<XoString> name;
        ASSERT_TRUE(XoStringCreateWithCString(server.name().c_str(), name.out()));
        screen = static_cast<XoX11Screen*>(XoX11ScreenOpen(name.get(), true));
        ASSERT_NE(screen, nullptr);
        Xoscreen = screen;
    }
    // A caller's place as "file.cpp:line".
    static std::string Where(const std::source_location& where) {
        return std::filesystem::path(where.file_name()).filename().string() + ":" +
               std::to_string(where.line());
    }
    static bool Logged(const std::string& part) { return Log().find(part) != std::string::npos; }
    // The part when the text holds it, else the whole text (so that a failure shows it).
    static std::string Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos ? part : text;
    }

    XvfbSession server;
    XoX11Screen* screen = nullptr;
    XoDisplay* saved_screen = nullptr;
    bool saved_noui = true;
    std::vector<XoStack*> stacks;
};

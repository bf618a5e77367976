// The fixture of the GUI tests: an X server of the test's own (skipped when none comes up), the
// engine's X11 screen on it as the display, run as an engine with a user interface (so that a
// wait watches the X connection), the stacks a test makes (closed, their pending regions
// dropped and deleted at the end), and the helpers that run the engine until something
// happened, drive xdotool and read the server.
#pragma once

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
#include <functional>
#include <string>
#include <vector>

class X11GuiFixture : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        server.setScreen(screenSize());
        if (!server.start()) GTEST_SKIP() << "no X server for the GUI tests: " << server.error();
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
    static void run(XoObject* object, const std::string& statements) {
        ASSERT_TRUE(object->doMessage(MakeNativeString(statements).get(), nullptr, true)) << ParseErrors();
    }
    // Runs the engine's waits until the condition holds; false after `seconds` (a limit that only
    // a fault reaches: a loaded machine under the sanitizers can take seconds for one step).
    bool pumpUntil(const std::function<bool()>& condition, double seconds = 30) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            screen->waitFor(0.02, true, false);
        }
        return true;
    }
    // Lets the server finish what was asked and the engine take what came of it.
    void settle() {
        XSync(server.display(), False);
        for (int i = 0; i < 5; i++)
            screen->waitFor(0.02, true, false);
    }
    // Runs the command line (xdotool) and the engine until the command has ended and the log
    // holds the text.
    void drive(const std::string& command, const std::string& until) {
        pid_t running = server.spawn(command);
        ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
        ASSERT_TRUE(pumpUntil([&] { return Log().find(until) != std::string::npos; })) << Log();
        settle();
    }
    // The stack's X window id as text, for xdotool and xprop.
    std::string window(XoStack* stack) const { return std::to_string(screen->getNativeWindow(stack)); }
    // A property of the stack's window as xprop prints it.
    std::string prop(XoStack* stack, const char* property) {
        return server.run("xprop -id " + window(stack) + " " + property);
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

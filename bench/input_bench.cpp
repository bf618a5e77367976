// Input: the time from an X button press on a stack's window to the card's mouseUp handler
// having run (the press and release sent by a second connection of the server, read by the
// screen, queued, dispatched through the stack and card), and 10,000 characters given to the
// default stack by the type command at the typing rate 0 (each a key press and a release
// through the card's key messages to a keyDown handler). The first needs a display:
// bench/input_vs_xdotool.py starts an Xvfb.
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/objects_lifecycle.h"
#include "platform/x11/x11_screen.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/script_lifecycle.h"
#include "script/interpreter/variables.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_window.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace {

XoAutoRef<XoString> Text(const std::string& text) {
    XoAutoRef<XoString> string;
    XoStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), string.out());
    return string;
}

XoStack* OpenStack(const char* name, const std::string& card_script) {
    auto* stack = new XoStack();
    stack->setNameFromCString(name);
    stack->makeScriptOnly(kXoEmptyString);
    Xodispatcher->appendStack(stack);
    XoRectangle rect = {0, 0, 200, 100};
    stack->setRect(rect);
    stack->openRect(rect, 1, nullptr, 0, 0);
    XoCard* card = stack->getCurrentCard();
    card->setScriptValue(Text(card_script).get());
    card->parseScript(false, true);
    Xodefaultstack.assign(stack);
    return stack;
}

int32_t Counter() {
    XoExecContext context;
    XoAutoRef<XoString> text;
    context.convertToString(XoVariableEnsureGlobal(XoNAME("gCount"))->getValue(), text.out());
    return text.get() != nullptr ? static_cast<int32_t>(XoStringGetLength(text.get())) : 0;
}

void BM_InputButtonPressToMouseUp(benchmark::State& state) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        state.SkipWithError("needs a display (bench/input_vs_xdotool.py starts one)");
        return;
    }
    if (!XoScriptInitialize() || !XoObjectsInitialize()) {
        state.SkipWithError("start-up failed");
        return;
    }
    XoDisplay* screen = XoX11ScreenOpen(nullptr, true);
    Display* sender = XOpenDisplay(nullptr);
    if (screen == nullptr || sender == nullptr) {
        state.SkipWithError("the display cannot be opened");
        return;
    }
    XoDisplay* saved = Xoscreen;
    Xoscreen = screen;
    XoEventQueueInitialize();
    // Each mouseUp adds one character to gCount: its length counts the handler's runs.
    XoStack* stack =
        OpenStack("Presses", "on mouseUp\n  global gCount\n  put \"x\" after gCount\nend mouseUp\n");
    for (int i = 0; i < 20; i++)
        screen->waitFor(0.01, true, false);
    Window window = static_cast<Window>(stack->getWindow()->window.handle);
    // The pointer enters the window first: presses count only in the stack under the mouse.
    XWarpPointer(sender, None, window, 0, 0, 0, 0, 100, 50);
    XSync(sender, False);
    for (int i = 0; i < 20; i++)
        screen->waitFor(0.01, true, false);
    XoVariableEnsureGlobal(XoNAME("gCount"))->setValue(kXoEmptyString);
    int32_t expected = 0;
    // Each click a second after the last, so that no two count as a double click.
    Time stamp = 1000;
    for (auto _ : state) {
        stamp += 1000;
        // A press and a release in the window's middle, as the server would report them.
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = sender;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow(sender);
            event.xbutton.x = 100;
            event.xbutton.y = 50;
            event.xbutton.button = Button1;
            event.xbutton.same_screen = True;
            event.xbutton.time = stamp;
            XSendEvent(sender, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                       &event);
        }
        XFlush(sender);
        expected++;
        for (int waits = 0; Counter() < expected && waits < 100000; waits++)
            screen->waitFor(0, true, true);
        if (Counter() < expected) {
            state.SkipWithError("the press did not reach the handler");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    XoEventQueueFinalize();
    stack->close();
    delete stack;
    Xodefaultstack.clear();
    XCloseDisplay(sender);
    Xoscreen = saved;
    delete screen;
}
BENCHMARK(BM_InputButtonPressToMouseUp)->Unit(benchmark::kMicrosecond);

void BM_InputType10000Characters(benchmark::State& state) {
    if (!XoScriptInitialize() || !XoObjectsInitialize()) {
        state.SkipWithError("start-up failed");
        return;
    }
    XoStack* stack =
        OpenStack("Typing", "on keyDown pKey\n  global gTyped\n  put pKey after gTyped\nend keyDown\n"
                            "on typeAll\n  global gText\n  set the typingRate to 0\n"
                            "  type gText\nend typeAll\n");
    std::string text;
    for (int i = 0; i < 10000; i++)
        text += static_cast<char>('a' + i % 26);
    XoVariableEnsureGlobal(XoNAME("gText"))->setValue(Text(text).get());
    for (auto _ : state) {
        XoVariableEnsureGlobal(XoNAME("gTyped"))->setValue(kXoEmptyString);
        stack->getCurrentCard()->sendMessage(XoNAME("typeAll"), nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    stack->close();
    delete stack;
    Xodefaultstack.clear();
}
BENCHMARK(BM_InputType10000Characters)->Unit(benchmark::kMillisecond);

} // namespace

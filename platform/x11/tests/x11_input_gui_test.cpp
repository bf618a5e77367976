// Input as a person gives it, under an X server of the test's own: clicks, double clicks and drags
// typed with xdotool reach the control under the pointer with their messages and parameters in
// order, Tab walks the focus through the controls in layer order, the arrow keys go through the
// cards, a modal stack keeps presses from the others, the interface functions read the pointer
// and the keys from the server, the click and type commands reach a stack in a window, the
// tools' cursors reach the window and `reset cursors` makes them again, the mouseColor is the
// pixel under the pointer, the pointer entering a window is where its entry says,
// Control-period aborts a running handler, and leaving the application and coming back send
// "suspend" and "resume".
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/tests/object_test_support.h"
#include "platform/x11/x11_screen_internal.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "script/interpreter/variables.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

// A handler that appends its message, the target's short name and its parameters to gLog.
std::string LogHandler(const std::string& message) {
    return "on " + message + "\n  global gLog\n  put \"" + message +
           "\" && the short name of the target after gLog\n  repeat with i = 1 to the paramCount\n"
           "    put \" \" & param(i) after gLog\n  end repeat\n  put \";\" after gLog\n  pass " +
           message + "\nend " + message + "\n";
}

std::string Loggers(std::initializer_list<const char*> messages) {
    std::string script;
    for (const char* message : messages)
        script += LogHandler(message);
    return script;
}

class X11InputTest : public X11GuiFixture {
  protected:
    void SetUp() override {
        X11GuiFixture::SetUp();
        Xocurrenttool = kXoToolBrowse;
    }
    void TearDown() override {
        X11GuiFixture::TearDown();
        Xocurrenttool = kXoToolBrowse;
    }

    // A stack at the rectangle opened in the mode, its card logging the messages given.
    XoStack* open(const char* name, XoRectangle rect, uint32_t mode, const std::string& card_script) {
        XoStack* stack = makeStack(name, rect);
        XoName* stack_name = stack->getName();
        EXPECT_TRUE(stack->openRect(rect, mode, nullptr, 0, 0));
        if (Xostacks != nullptr && !Xostacks->contains(stack)) Xostacks->add(stack);
        // The card has the stack's name, so that the log names it.
        stack->getCurrentCard()->setNameValue(stack_name);
        setScript(stack->getCurrentCard(), card_script);
        if (Xodefaultstack.get() == nullptr) Xodefaultstack.assign(stack);
        settle();
        return stack;
    }
    // A graphic on the stack's current card at the rectangle (left,top,right,bottom) with the
    // script, taking the keyboard focus when asked.
    void graphic(XoStack* stack, const char* name, const char* rect, const std::string& script,
                 bool traversal = false) {
        Xodefaultstack.assign(stack);
        XoVariableEnsureGlobal(XoNAME("gMadeScript"))->setValue(MakeNativeString(script).get());
        run(stack, std::string("global gMadeScript\ncreate graphic \"") + name +
                       "\"\nset the rect of it to \"" + rect +
                       "\"\nset the style of it to \"rectangle\"\nset the filled of it to true\nset the "
                       "script of it to gMadeScript\nset the traversalOn of it to " +
                       (traversal ? "true" : "false") + "\n");
    }
    // Runs a handler of the object's script and answers gLog.
    std::string evaluate(XoObject* object, const std::string& expression) {
        setScript(object, "on probe\n  global gLog\n  put " + expression + " into gLog\nend probe\n");
        ClearLog();
        object->sendMessage(XoNAME("probe"), nullptr);
        return Log();
    }
};

const std::string kMouseMessages = Loggers(
    {"mouseEnter", "mouseLeave", "mouseDown", "mouseUp", "mouseDoubleDown", "mouseDoubleUp", "mouseRelease"});

TEST_F(X11InputTest, ClicksAndDoubleClicksReachTheControlUnderThePointer) {
    XoStack* stack = open("Clicks", {60, 60, 300, 200}, 1, kMouseMessages);
    graphic(stack, "A", "20,20,80,80", "");
    graphic(stack, "B", "150,20,210,80", "");
    settle();
    ClearLog();
    drive("xdotool mousemove --window " + window(stack) + " 40 40 click 1 sleep 0.4 mousemove --window " +
              window(stack) +
              " 170 40 sleep 0.2 click --repeat 2 --delay 40 1 sleep 0.2 mousemove --window " +
              window(stack) + " 120 150 sleep 0.3 click 3",
          "mouseUp Clicks 3");
    // The pointer enters the window (the card hears of it), then the graphic under it.
    EXPECT_EQ(
        Log(),
        "mouseEnter Clicks;mouseEnter A;mouseDown A 1;mouseUp A 1;mouseLeave A;mouseEnter B;mouseDown B 1;"
        "mouseUp B 1;mouseDoubleDown B 1;mouseDoubleUp B 1;mouseLeave B;mouseDown Clicks 3;"
        "mouseUp Clicks 3;");
}

TEST_F(X11InputTest, ThePointerEnteringAWindowIsWhereTheEntrySaysItIs) {
    XoStack* stack = open("Entry", {60, 60, 300, 200}, 1,
                          "on mouseEnter\n  global gLog\n  put \"mouseEnter \" & the mouseLoc & \";\" after "
                          "gLog\nend mouseEnter\n");
    server.run("xdotool mousemove 10 10");
    settle();
    ClearLog();
    // One move into the window: mouseEnter already reads the point of the entry, and the
    // engine's mouse position is that point without a further move.
    drive("xdotool mousemove --window " + window(stack) + " 40 30", "mouseEnter");
    EXPECT_EQ(Log(), "mouseEnter 40,30;");
    EXPECT_TRUE(pumpUntil([] { return Xomouseloc.x == 40 && Xomouseloc.y == 30; }))
        << Xomouseloc.x << "," << Xomouseloc.y;
}

TEST_F(X11InputTest, ADragKeepsTheControlThatTookThePress) {
    XoStack* stack = open("Drags", {60, 60, 300, 200}, 1, kMouseMessages);
    graphic(stack, "A", "20,20,80,80", LogHandler("mouseMove"));
    settle();
    drive("xdotool mousemove --window " + window(stack) + " 30 30", "mouseEnter A");
    ClearLog();
    // Pressed in A, the button is released far outside it: A keeps the moves, and the release
    // outside it is "mouseRelease".
    drive("xdotool mousedown 1 sleep 0.1 mousemove --window " + window(stack) +
              " 50 50 sleep 0.1 mousemove --window " + window(stack) + " 200 150 sleep 0.1 mouseup 1",
          "mouseRelease A 1");
    EXPECT_NE(Log().find("mouseDown A 1;mouseMove A 50 50;mouseMove A 200 150;"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("mouseUp"), std::string::npos) << Log();
    // Pressed and released inside it: "mouseUp".
    ClearLog();
    drive("xdotool mousemove --window " + window(stack) +
              " 40 40 sleep 0.1 mousedown 1 sleep 0.1 mousemove --window " + window(stack) +
              " 45 45 sleep 0.1 mouseup 1",
          "mouseUp A 1");
    EXPECT_NE(Log().find("mouseDown A 1;mouseMove A 45 45;"), std::string::npos) << Log();
    EXPECT_NE(Log().find("mouseUp A 1;"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("mouseRelease"), std::string::npos) << Log();
}

TEST_F(X11InputTest, APointerRestingOverAControlBringsMouseWithinAndAClickNoMove) {
    XoStack* stack = open("Rest", {60, 60, 300, 200}, 1, "");
    graphic(stack, "A", "20,20,80,80", kMouseMessages + Loggers({"mouseMove", "mouseWithin"}));
    settle();
    drive("xdotool mousemove --window " + window(stack) + " 40 40", "mouseEnter A;");
    ClearLog();
    // Resting over A: "mouseWithin" every 200 milliseconds, and no move.
    auto count = [](const std::string& part) {
        size_t n = 0;
        for (size_t at = Log().find(part); at != std::string::npos; at = Log().find(part, at + 1))
            n++;
        return n;
    };
    EXPECT_TRUE(pumpUntil([&] { return count("mouseWithin A;") >= 3; }, 10)) << Log();
    EXPECT_EQ(Log().find("mouseMove"), std::string::npos) << Log();
    // A press and a release where the pointer rests are no moves either.
    ClearLog();
    drive("xdotool click 1", "mouseUp A 1;");
    EXPECT_EQ(Log().find("mouseMove"), std::string::npos) << Log();
    EXPECT_NE(Log().find("mouseDown A 1;"), std::string::npos) << Log();
    // Away from A the messages stop.
    drive("xdotool mousemove --window " + window(stack) + " 200 150", "mouseLeave A;");
    ClearLog();
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    pumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(count("mouseWithin"), 0u) << Log();
}

TEST_F(X11InputTest, FlushEventsDropsTheQueuedInputOfItsKind) {
    // The card's first release waits while three more clicks come, then flushes a kind.
    const std::string card = "on mouseUp\n  global gLog, gFlush\n  put \"mouseUp;\" after gLog\n"
                             "  if gFlush is not empty then\n    wait 700 milliseconds\n"
                             "    get flushEvents(gFlush)\n    put empty into gFlush\n"
                             "    put \"flushed;\" after gLog\n  end if\nend mouseUp\n"
                             "on mouseDown\n  global gLog\n  put \"mouseDown;\" after gLog\nend mouseDown\n";
    XoStack* stack = open("Flush", {60, 60, 300, 200}, 1, card);
    struct Case {
        const char* kind;
        const char* log;
    };
    const Case cases[] = {
        {"all", "mouseDown;mouseUp;flushed;"},
        {"mouseUp", "mouseDown;mouseUp;flushed;mouseDown;mouseDown;mouseDown;"},
        {"keyDown", "mouseDown;mouseUp;flushed;mouseDown;mouseUp;mouseDown;mouseUp;mouseDown;mouseUp;"},
    };
    const std::string w = window(stack);
    for (const Case& c : cases) {
        XoVariableEnsureGlobal(XoNAME("gFlush"))->setValue(MakeNativeString(c.kind).get());
        ClearLog();
        // Clicks far enough apart that none is a double click.
        drive("xdotool mousemove --window " + w + " 20 20 click 1 sleep 0.1 mousemove --window " + w +
                  " 80 20 click 1 mousemove --window " + w + " 140 20 click 1 mousemove --window " + w +
                  " 200 20 click 1",
              "flushed;");
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        pumpUntil([&] { return std::chrono::steady_clock::now() > until; });
        EXPECT_EQ(Log(), c.log) << c.kind;
        Xobuttonstate = 0;
    }
}

TEST_F(X11InputTest, TabWalksTheFocusInLayerOrderAndShiftTabWalksBack) {
    const std::string focus = Loggers({"focusIn", "focusOut"});
    XoStack* stack = open("Tabs", {60, 60, 300, 200}, 1, "");
    for (const char* name : {"First", "Second", "Third"})
        graphic(stack, name, "10,10,30,30", focus, true);
    server.run("xdotool windowfocus --sync " + window(stack));
    settle();
    ClearLog();
    // One key at a time, each waited for. The controls came after the window took the focus, so
    // the first Tab finds the bottom one; from the top layer Tab wraps to the bottom one, and
    // Shift-Tab (the keyboard's left tab) goes back down.
    drive("xdotool key Tab", "focusIn First;");
    drive("xdotool key Tab", "focusIn Second;");
    drive("xdotool key Tab", "focusIn Third;");
    drive("xdotool key Tab", "focusOut Third;focusIn First;");
    drive("xdotool key shift+Tab", "focusOut First;focusIn Third;");
    EXPECT_EQ(Log(),
              "focusIn First;focusOut First;focusIn Second;focusOut Second;focusIn Third;focusOut Third;"
              "focusIn First;focusOut First;focusIn Third;");
}

TEST_F(X11InputTest, TheArrowKeysGoThroughTheCards) {
    XoStack* stack = open("Cards", {60, 60, 300, 200}, 1, "");
    setScript(stack, LogHandler("openCard"));
    for (int i = 0; i < 2; i++) {
        XoCard* card = XoCard::CloneTemplate(true, stack);
        ASSERT_NE(card, nullptr);
    }
    ASSERT_EQ(stack->countPassingCards(nullptr), 3u);
    XoCard* start = stack->getCurrentCard()->nextCard();
    stack->setCard(start, false, false);
    server.run("xdotool windowfocus --sync " + window(stack));
    settle();
    ClearLog();
    // Right three times wraps from the last card to the first; Control-Right goes to the last.
    for (const char* key : {"Right", "Right", "Right", "ctrl+Right"}) {
        ClearLog();
        drive(std::string("xdotool key ") + key, "openCard");
    }
    EXPECT_EQ(stack->getCurrentCard(), start->previousCard()) << Log();
}

TEST_F(X11InputTest, AModalStackKeepsPressesAndKeysFromTheOthers) {
    XoStack* main = open("Main", {40, 40, 300, 200}, 1, kMouseMessages + LogHandler("keyDown"));
    // The modal stack, centred on Main at 90,90, closes itself when its own click has come (or
    // after ten seconds); until then its modal loop runs the events.
    XoStack* modal = makeStack("Ask", {0, 0, 200, 100});
    setScript(modal,
              "on openStack\n  send \"giveUp\" to me in 20 seconds\nend openStack\n"
              "on giveUp\n  close this stack\nend giveUp\n"
              "on mouseDown\n  global gLog\n  put \"askDown;\" after gLog\nend mouseDown\n"
              "on mouseUp\n  global gLog\n  put \"askUp;\" after gLog\n  close this stack\nend mouseUp\n");
    ClearLog();
    // Once the modal window shows: a click on Main, then one on the modal window (the server
    // hands the engine the first before the second).
    pid_t clicking = server.spawn("sh -c 'xdotool search --sync --onlyvisible --name ^Ask$ > /dev/null; "
                                  "xdotool mousemove 50 50 click 1 sleep 0.3 mousemove 120 120 click 1'");
    run(main->getCurrentCard(), "modal stack \"Ask\"");
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(clicking); }));
    settle();
    // The pointer's moves still reach the main stack; its presses do not, not even later.
    EXPECT_EQ(Log().find("mouseDown Main"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("mouseUp Main"), std::string::npos) << Log();
    EXPECT_NE(Log().find("askDown;askUp;"), std::string::npos) << Log();
    EXPECT_FALSE(modal->isOpen());
    // Closed, the modal stack no longer blocks.
    ClearLog();
    drive("xdotool mousemove --window " + window(main) + " 60 60 click 1", "mouseUp Main 1");
    EXPECT_NE(Log().find("mouseDown Main 1;mouseUp Main 1;"), std::string::npos) << Log();
}

TEST_F(X11InputTest, TheInterfaceFunctionsReadThePointerAndTheKeys) {
    XoStack* stack = open("Pointer", {100, 80, 300, 200}, 1, "");
    XoCard* card = stack->getCurrentCard();
    server.run("xdotool mousemove 130 95");
    settle();
    EXPECT_EQ(evaluate(card, "the mouseLoc"), "30,15");
    EXPECT_EQ(evaluate(card, "the mouseH & comma & the mouseV"), "30,15");
    EXPECT_EQ(evaluate(card, "the mouse"), "up");
    server.run("xdotool mousedown 1");
    settle();
    EXPECT_EQ(evaluate(card, "the mouse"), "down");
    server.run("xdotool mouseup 1");
    settle();
    EXPECT_EQ(evaluate(card, "the shiftKey"), "up");
    server.run("xdotool keydown shift");
    settle();
    EXPECT_EQ(evaluate(card, "the shiftKey"), "down");
    server.run("xdotool keyup shift");
    settle();
    EXPECT_EQ(evaluate(card, "the shiftKey"), "up");
    EXPECT_EQ(evaluate(card, "the screenRect"), "0,0,1280,1024");
    EXPECT_EQ(evaluate(card, "the screenLoc"), "640,512");
    EXPECT_EQ(evaluate(card, "the screenDepth"), "24");
    EXPECT_EQ(evaluate(card, "the screenType"), "TrueColor");
    graphic(stack, "G", "20,20,70,70", "");
    EXPECT_EQ(evaluate(card, "controlAtLoc(\"30,30\")"), "control 1");
    EXPECT_EQ(evaluate(card, "controlAtScreenLoc(\"130,110\")"),
              evaluate(card, "the long id of graphic \"G\""));
}

TEST_F(X11InputTest, TheMouseColorIsThePixelUnderThePointer) {
    XoStack* stack = open("Coloured", {100, 80, 300, 200}, 1, "");
    XoCard* card = stack->getCurrentCard();
    run(card, "set the backColor of this card to \"20,200,90\"");
    graphic(stack, "G", "20,20,70,70", "");
    run(card, "set the backColor of graphic \"G\" to \"200,30,40\"");
    server.run("xdotool mousemove 250 200");
    ASSERT_TRUE(pumpUntil([&] { return evaluate(card, "the mouseColor") == "20,200,90"; }))
        << evaluate(card, "the mouseColor");
    server.run("xdotool mousemove 140 120");
    ASSERT_TRUE(pumpUntil([&] { return evaluate(card, "the mouseColor") == "200,30,40"; }))
        << evaluate(card, "the mouseColor");
}

TEST_F(X11InputTest, LeavingTheApplicationSuspendsItAndComingBackResumesIt) {
    XoStack* stack = open("Active", {60, 60, 300, 200}, 1, LogHandler("suspend") + LogHandler("resume"));
    Window handle = static_cast<Window>(screen->getNativeWindow(stack));
    auto focusedOn = [&](Window window) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(server.display(), &focus, &revert);
        return focus == window;
    };
    ASSERT_TRUE(pumpUntil([&] { return focusedOn(handle); }));
    // Another program's window takes the focus, then gives it back.
    Display* other = server.display();
    Window elsewhere = XCreateSimpleWindow(other, DefaultRootWindow(other), 700, 500, 100, 100, 0, 0, 0);
    XMapWindow(other, elsewhere);
    XSync(other, False);
    ClearLog();
    server.run("xdotool windowfocus --sync " + std::to_string(elsewhere));
    ASSERT_TRUE(pumpUntil([] { return Logged("suspend"); })) << Log();
    EXPECT_EQ(Log(), "suspend Active;");
    server.run("xdotool windowfocus --sync " + std::to_string(handle));
    ASSERT_TRUE(pumpUntil([] { return Logged("resume"); })) << Log();
    EXPECT_EQ(Log(), "suspend Active;resume Active;");
    XDestroyWindow(other, elsewhere);
    XSync(other, False);
}

TEST_F(X11InputTest, TheClickAndTypeCommandsReachAStackInAWindow) {
    XoStack* stack = open("Commands", {60, 60, 300, 200}, 1, kMouseMessages + LogHandler("keyDown"));
    graphic(stack, "A", "20,20,80,80", "");
    XoObject* runner = stack;
    setScript(runner, "on run\n  click at 40,40\n  type \"hi\"\nend run\n");
    ClearLog();
    runner->sendMessage(XoNAME("run"), nullptr);
    EXPECT_EQ(Log(), "mouseEnter A;mouseDown A 1;mouseUp A 1;keyDown Commands h;keyDown Commands i;");
}

TEST_F(X11InputTest, TheToolsCursorReachesTheWindow) {
    XoStack* stack = open("Cursors", {60, 60, 300, 200}, 1, "");
    server.run("xdotool mousemove --window " + window(stack) + " 100 100");
    settle();
    EXPECT_EQ(stack->getShownCursor(), uint32_t(kXoCursorBrowse));
    Xocurrenttool = kXoToolPointer;
    server.run("xdotool mousemove --window " + window(stack) + " 110 110");
    settle();
    EXPECT_EQ(stack->getShownCursor(), uint32_t(kXoCursorArrow));
    // The busy cursor shows over the tool's.
    Xobusycursor = true;
    stack->resetCursor(false);
    EXPECT_EQ(stack->getShownCursor(), uint32_t(kXoCursorWatch));
    Xobusycursor = false;
    // A cursor made from the engine's pixels.
    std::vector<uint32_t> pixels(32 * 32, 0xFF0000FFu);
    uint32_t made = screen->makeCursor(pixels.data(), 32, 32, 4, 4);
    EXPECT_NE(made, 0u);
    Xooverridecursor = made;
    stack->resetCursor(false);
    EXPECT_EQ(stack->getShownCursor(), made);
    Xooverridecursor = kXoCursorUnset;
}

TEST_F(X11InputTest, ControlPeriodAbortsARunningHandler) {
    XoStack* stack =
        open("Runaway", {60, 60, 300, 200}, 1,
             "on spin\n  global gLog\n  put the seconds into tStart\n  repeat until the interrupt "
             "or the seconds - tStart > 60\n    turnOnce\n  end repeat\n  if the interrupt then put "
             "\"asked\" into gLog else put \"ran out\" into gLog\nend spin\non turnOnce\nend "
             "turnOnce\n");
    Window handle = static_cast<Window>(screen->getNativeWindow(stack));
    auto focused = [&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(server.display(), &focus, &revert);
        return focus == handle;
    };
    ASSERT_TRUE(pumpUntil(focused));
    XoObject* card = stack->getCurrentCard();
    // The key comes while the handler runs (or before it starts: then the first poll finds it).
    auto spin = [&](const char* keys) {
        ClearLog();
        pid_t typing = server.spawn(std::string("xdotool key ") + keys);
        auto started = std::chrono::steady_clock::now();
        card->sendMessage(XoNAME("spin"), nullptr);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_TRUE(pumpUntil([&] { return XvfbSession::finished(typing); }));
        return seconds;
    };
    EXPECT_LT(spin("ctrl+period"), 50.0);
    EXPECT_EQ(Log(), "") << "the handler was aborted before it could write";
    // With interrupts not allowed the key is only a request, which the handler can read.
    Xoabort = 0;
    Xoallowinterrupts = false;
    EXPECT_LT(spin("ctrl+period"), 50.0);
    Xoallowinterrupts = true;
    EXPECT_EQ(Log(), "asked");
    Xointerruptrequest = 0;
}

TEST_F(X11InputTest, ResetCursorsMakesTheStandardCursorsAgain) {
    XoStack* stack = open("Reset", {60, 60, 300, 200}, 1, "");
    server.run("xdotool mousemove --window " + window(stack) + " 100 100");
    ASSERT_TRUE(pumpUntil([&] { return stack->getShownCursor() == uint32_t(kXoCursorBrowse); }))
        << stack->getShownCursor();
    uint64_t before = screen->getStandardCursorHandle(kXoCursorBrowse);
    ASSERT_NE(before, 0u);
    setScript(stack->getCurrentCard(),
              "on probe\n  global gLog\n  reset cursors\n  put \"reset\" into gLog\nend "
              "probe\n");
    ClearLog();
    stack->getCurrentCard()->sendMessage(XoNAME("probe"), nullptr);
    EXPECT_EQ(Log(), "reset");
    uint64_t after = screen->getStandardCursorHandle(kXoCursorBrowse);
    EXPECT_NE(after, 0u) << "the window is told its cursor again";
    EXPECT_NE(after, before);
    EXPECT_EQ(stack->getShownCursor(), uint32_t(kXoCursorBrowse));
}

} // namespace

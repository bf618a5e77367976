// The engine's event queue against an open stack whose card logs its input messages: moves that
// collapse, reshapes kept once per stack, key presses with characters beyond the basic plane,
// an entry that carries its point, click counting into double clicks, scrolling as wheel keys,
// the quit request and its refusal, cancelling a deleted stack's events, taking a queued click,
// and posting under memory failure.
#include "exec/engine_do.h"
#include "foundation/values/memory.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/tests/object_test_support.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <string>
#include <vector>

namespace {

// Builds a handler that appends the message name, each parameter after a space, and a ";" to gLog,
// so a press of the first button logs "mouseDown 1;". It ends with pass, so the message travels on
// and logging does not change what the engine does with it.
std::string Logger(const std::string& message) {
    return "on " + message + "\n  global gLog\n  put \"" + message +
           "\" after gLog\n  repeat with i = 1 to the paramCount\n    put \" \" & param(i) after gLog\n"
           "  end repeat\n  put \";\" after gLog\n  pass " +
           message + "\nend " + message + "\n";
}

// Only the messages named here reach the log. A message such as shutDownRequest leaves no trace,
// so an empty log does not mean that nothing was sent.
std::string CardScript() {
    std::string script;
    for (const char* message : {"rawKeyDown", "rawKeyUp", "keyDown", "keyUp", "mouseDown", "mouseUp",
                                "mouseDoubleDown", "mouseDoubleUp", "mouseRelease", "mouseMove", "mouseEnter",
                                "mouseLeave", "suspend", "resume", "shutDown", "arrowKey"})
        script += Logger(message);
    return script;
}

// Drives the queue as a window would: a test posts events for the stack, dispatches them, and
// compares the text that the card's handlers have left in gLog.
class EventQueueTest : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        XoEventQueueInitialize();
        stack = new XoStack();
        stack->setNameFromCString("Queue");
        ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        Xodispatcher->appendStack(stack);
        stack->getCurrentCard()->setRect(XoRectangle{0, 0, 200, 100});
        stack->open();
        stack->getCurrentCard()->open();
        Xodefaultstack.assign(stack);
        setScript(stack->getCurrentCard(), CardScript());
        // The input state is global and may hold values from an earlier test; a button still
        // marked as down would change how the next press is taken.
        Xomodifierstate = 0;
        Xobuttonstate = 0;
        Xomouseloc = {0, 0};
        // Comes last, to drop whatever opening the stack and the card has logged.
        ClearLog();
    }
    void TearDown() override {
        // The queue is emptied while the stack still exists, and the stack is deleted after it.
        // The global handles are then cleared so that the next test does not start with a mouse or
        // default stack from this one.
        XoEventQueueFinalize();
        delete stack;
        for (XoObjectHandle* handle : {&Xomousestack, &Xodefaultstack, &Xoclickstack, &Xofocusedstack})
            handle->clear();
        Xoquit = false;
        Xoexitall = false;
        Xobuttonstate = 0;
        ObjectTreeFixture::TearDown();
    }
    static void setScript(XoObject* object, const std::string& text) {
        object->setScriptValue(MakeNativeString(text).get());
        ASSERT_TRUE(object->parseScript(false, true)) << ParseErrors();
    }
    static void DispatchAll() {
        // Goes on until the queue is empty, so events that a handler posts during the dispatch are
        // run as well.
        while (XoEventQueueDispatchOne()) {
        }
    }
    // Walks the linked list without taking anything out, so a test can look at the queue and still
    // dispatch it.
    static std::vector<uint32_t> QueuedTypes() {
        std::vector<uint32_t> types;
        for (const XoEvent* event = XoEventQueueFirst(); event != nullptr; event = event->next)
            types.push_back(event->type);
        return types;
    }
    // The mouse enters the stack's window at (x, y).
    void enter(int32_t x, int32_t y) {
        // Mouse events count only for the mouse stack, so a test that clicks or scrolls calls this
        // first. The log is cleared at the end to keep the entry's own messages out of the
        // expected text.
        ASSERT_TRUE(XoEventQueuePostMouseEntry(stack, 1, 0, x, y));
        DispatchAll();
        ASSERT_TRUE(Xomousestack.refersTo(stack));
        ClearLog();
    }

    XoStack* stack = nullptr;
};

TEST_F(EventQueueTest, ConsecutiveMovesCollapseIntoTheLastOne) {
    for (int i = 1; i <= 3; i++)
        ASSERT_TRUE(XoEventQueuePostMousePosition(stack, 10, 0, i * 10, i * 5));
    ASSERT_EQ(QueuedTypes(), std::vector<uint32_t>{kXoEventMousePosition});
    // The moves went to (10,5), (20,10) and (30,15); the one event left carries the last of them.
    EXPECT_EQ(XoEventQueueFirst()->x, 30);
    EXPECT_EQ(XoEventQueueFirst()->y, 15);
    // A press between two moves keeps both moves.
    ASSERT_TRUE(XoEventQueuePostMousePress(stack, 11, 0, kXoMousePressed, 0));
    // The press must see the position the mouse had when it went down, so this move may not be
    // merged with the one before the press.
    ASSERT_TRUE(XoEventQueuePostMousePosition(stack, 12, 0, 1, 1));
    EXPECT_EQ(QueuedTypes(),
              (std::vector<uint32_t>{kXoEventMousePosition, kXoEventMousePress, kXoEventMousePosition}));
}

TEST_F(EventQueueTest, AReshapePostedTwiceIsQueuedOnceWithTheLaterScale) {
    ASSERT_TRUE(XoEventQueuePostWindowReshape(stack, 1.0));
    ASSERT_TRUE(XoEventQueuePostKeyFocus(stack, true));
    ASSERT_TRUE(XoEventQueuePostWindowReshape(stack, 2.0));
    // The later reshape does not update the first in its place: the first leaves the queue, and
    // the new one goes to the end, behind the key focus.
    ASSERT_EQ(QueuedTypes(), (std::vector<uint32_t>{kXoEventKeyFocus, kXoEventWindowReshape}));
    EXPECT_EQ(XoEventQueueFirst()->next->scale, 2.0);
}

TEST_F(EventQueueTest, KeyPressesCarryTheirCharacterAsText) {
    Xomousestack.assign(stack);
    // The key code is the character plus 0x1000000, which is 128512 + 16777216 = 16905728, the
    // number in the log. The down-up state yields the messages of both the press and the release,
    // while the next key is posted as down only and logs no rawKeyUp.
    ASSERT_TRUE(XoEventQueuePostKeyPress(stack, 0, 0x1F600, 0x1F600 + 0x1000000, kXoKeyStateDownUp));
    ASSERT_TRUE(XoEventQueuePostKeyPress(stack, 0, 0, 0xFF51, kXoKeyStateDown));
    DispatchAll();
    // The log shows each of the two UTF-16 units of the character on its own.
    EXPECT_EQ(Log(), "rawKeyDown 16905728;keyDown \xED\xA0\xBD\xED\xB8\x80;rawKeyUp 16905728;"
                     "keyUp \xED\xA0\xBD\xED\xB8\x80;rawKeyDown 65361;arrowKey left;");
}

TEST_F(EventQueueTest, QuickPressesBecomeDoubleClicksAndTheThirdAMultipleClick) {
    enter(20, 20);
    for (uint32_t time : {100u, 150u, 200u, 250u, 300u, 350u}) {
        // Times divided by 50 give 2 to 7: even ones press and odd ones release, which makes three
        // clicks at 100, 200 and 300.
        uint8_t state = (time / 50) % 2 == 0 ? kXoMousePressed : kXoMouseReleased;
        ASSERT_TRUE(XoEventQueuePostMousePress(stack, time, 0, state, 0));
    }
    ASSERT_TRUE(XoEventQueueTakeClick(0) == true);
    // The first click was taken out of the queue by the click test; the rest are dispatched.
    DispatchAll();
    // (The mouse stays where it is: no move comes with the presses and releases.)
    EXPECT_EQ(Log(), "mouseDown 1;mouseUp 1;mouseDoubleDown 1;mouseDoubleUp 1;");
    // Three clicks were posted, but the one taken from the queue does not count towards the
    // series. The click at 200 is therefore plain, the one at 300 is the double click, and the
    // multiple-click flag stays off.
    EXPECT_FALSE(Xomultipleclick);
    ClearLog();
    // A press long after the last release is a plain press again.
    ASSERT_TRUE(XoEventQueuePostMousePress(stack, 5000, 0, kXoMousePressed, 2));
    ASSERT_TRUE(XoEventQueuePostMousePress(stack, 5010, 0, kXoMouseReleased, 2));
    DispatchAll();
    EXPECT_EQ(Log(), "mouseDown 3;mouseUp 3;");
}

TEST_F(EventQueueTest, TheThirdQuickPressSetsTheMultipleClickFlag) {
    enter(20, 20);
    const uint32_t times[] = {100, 110, 120, 130, 140};
    for (uint32_t i = 0; i < 5; i++)
        ASSERT_TRUE(XoEventQueuePostMousePress(stack, times[i], 0,
                                               i % 2 == 0 ? kXoMousePressed : kXoMouseReleased, 0));
    DispatchAll();
    // The presses are at 100, 120 and 140. The third sends a plain mouseDown, so only
    // Xomultipleclick tells a script that it belongs to the series.
    EXPECT_EQ(Log(), "mouseDown 1;mouseUp 1;mouseDoubleDown 1;mouseDoubleUp 1;mouseDown 1;");
    EXPECT_TRUE(Xomultipleclick);
}

TEST_F(EventQueueTest, ScrollingSendsOneWheelKeyPerAxis) {
    enter(5, 5);
    struct Case {
        int32_t dx, dy;
        const char* log;
    };
    // Only the sign of a distance matters: -240 gives one key, just as -1 does. When both axes
    // move, the vertical key comes first. No rawKeyUp follows, or the log would show it.
    const Case cases[] = {
        {0, 0, ""},
        {0, 1, "rawKeyDown 65309;"},
        {0, -1, "rawKeyDown 65308;"},
        {3, -240, "rawKeyDown 65308;rawKeyDown 65311;"},
        {-1, 0, "rawKeyDown 65310;"},
    };
    for (const Case& c : cases) {
        ClearLog();
        ASSERT_TRUE(XoEventQueuePostScroll(stack, 1, 0, c.dx, c.dy));
        DispatchAll();
        EXPECT_EQ(Log(), c.log) << c.dx << "," << c.dy;
    }
}

TEST_F(EventQueueTest, AnEntryBringsThePointWhereThePointerCameIn) {
    // (The first handler of a name in a script is the one that runs.)
    setScript(stack->getCurrentCard(),
              "on mouseEnter\n  global gLog\n  put \"mouseEnter at \" & the mouseLoc & "
              "\";\" after gLog\nend mouseEnter\n" +
                  CardScript());
    // A position unlike the entry's, so that "40,30" in the log proves that the mouse location was
    // already updated when mouseEnter ran, before the mouseMove that follows.
    Xomouseloc = {3, 4};
    // A position posted before the entry reaches a stack that is not the mouse stack: dropped.
    ASSERT_TRUE(XoEventQueuePostMousePosition(stack, 1, 0, 90, 90));
    ASSERT_TRUE(XoEventQueuePostMouseEntry(stack, 7, kXoEventModifierShift, 40, 30));
    DispatchAll();
    EXPECT_EQ(Log(), "mouseEnter at 40,30;mouseMove 40 30;");
    EXPECT_TRUE(Xomousestack.refersTo(stack));
    EXPECT_EQ(Xomouseloc.x, 40);
    EXPECT_EQ(Xomouseloc.y, 30);
    EXPECT_EQ(Xolasteventtime, 7u);
    EXPECT_EQ(Xomodifierstate, kXoEventModifierShift);
    // Entering the mouse stack again moves the mouse there without a second mouseEnter.
    ClearLog();
    ASSERT_TRUE(XoEventQueuePostMouseEntry(stack, 8, 0, 41, 31));
    DispatchAll();
    EXPECT_EQ(Log(), "mouseMove 41 31;");
}

// The mouse never enters the stack here. The press must not reach Xobuttonstate either, or the
// button would count as held down with no release to end it.
TEST_F(EventQueueTest, EventsOfAStackThatIsNotTheMouseStackAreIgnored) {
    ASSERT_TRUE(XoEventQueuePostMousePress(stack, 1, 0, kXoMousePressed, 0));
    ASSERT_TRUE(XoEventQueuePostMousePosition(stack, 1, 0, 3, 3));
    DispatchAll();
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Xobuttonstate, 0u);
}

TEST_F(EventQueueTest, TheQuitRequestCanBeRefused) {
    ASSERT_TRUE(XoEventQueuePostQuitRequest());
    DispatchAll();
    EXPECT_EQ(Log(), "shutDown;");
    // No script handles the request, so the engine sends shutDown and sets the quit flag. That
    // flag and Xoexitall are reset below, so that the second half shows only what the refused
    // request does.
    EXPECT_TRUE(Xoquit);
    Xoquit = false;
    Xoexitall = false;
    ClearLog();
    // This handler does not pass the message on, and that is the refusal. The suspend and resume
    // posted after the request show that the queue goes on working afterwards.
    setScript(stack->getCurrentCard(), CardScript() + "on shutDownRequest\nend shutDownRequest\n");
    ASSERT_TRUE(XoEventQueuePostQuitRequest());
    ASSERT_TRUE(XoEventQueuePostSuspend());
    ASSERT_TRUE(XoEventQueuePostResume());
    DispatchAll();
    EXPECT_EQ(Log(), "suspend;resume;");
    EXPECT_FALSE(Xoquit);
}

TEST_F(EventQueueTest, CancellingAStackDropsOnlyItsWindowEvents) {
    XoStack* other = new XoStack();
    other->setNameFromCString("Other");
    ASSERT_TRUE(other->makeScriptOnly(kXoEmptyString));
    ASSERT_TRUE(XoEventQueuePostKeyFocus(stack, true));
    ASSERT_TRUE(XoEventQueuePostQuitRequest());
    ASSERT_TRUE(XoEventQueuePostKeyPress(other, 0, 'a', 'a', kXoKeyStateDown));
    ASSERT_TRUE(XoEventQueuePostMouseFocus(stack, 2, false));
    XoEventQueueCancelForObject(stack);
    // The quit request belongs to no stack and the key press to another one, so both stay. The key
    // focus and mouse focus of the cancelled stack are gone from either side of them.
    EXPECT_EQ(QueuedTypes(), (std::vector<uint32_t>{kXoEventQuitRequest, kXoEventKeyPress}));
    // A stack that is gone loses its events too.
    delete other;
    // A null argument drops the events whose stack no longer exists. The quit request never had a
    // stack and must not be mistaken for one of these.
    XoEventQueueCancelForObject(nullptr);
    EXPECT_EQ(QueuedTypes(), std::vector<uint32_t>{kXoEventQuitRequest});
}

TEST_F(EventQueueTest, TakingAClickConsumesTheMouseEventsUpToTheRelease) {
    Xomousestack.assign(stack);
    // Differs from the posted position, so the click location checked below can only come from the
    // queued move to (40,30).
    Xomouseloc = {1, 1};
    ASSERT_TRUE(XoEventQueuePostMousePosition(stack, 1, 0, 40, 30));
    ASSERT_TRUE(XoEventQueuePostKeyFocus(stack, true));
    ASSERT_TRUE(XoEventQueuePostMousePress(stack, 2, 0, kXoMousePressed, 2));
    // The number given here counts from 1, so 3 asks for the button posted as 2. A call that
    // returns false takes nothing out; the later call still finds the move and the press.
    EXPECT_FALSE(XoEventQueueTakeClick(3)); // no release yet
    ASSERT_TRUE(XoEventQueuePostMousePress(stack, 3, kXoEventModifierShift, kXoMouseReleased, 2));
    ASSERT_TRUE(XoEventQueuePostMousePosition(stack, 4, 0, 50, 50));
    EXPECT_FALSE(XoEventQueueTakeClick(1)); // another button
    EXPECT_TRUE(XoEventQueueTakeClick(3));
    EXPECT_EQ(Xoclickloc.x, 40);
    EXPECT_EQ(Xoclickloc.y, 30);
    EXPECT_EQ(Xomodifierstate, kXoEventModifierShift);
    // The move before the press, the press and the release are used up. The key focus between them
    // stays, and so does the move that came after the release.
    EXPECT_EQ(QueuedTypes(), (std::vector<uint32_t>{kXoEventKeyFocus, kXoEventMousePosition}));
}

// The tasks live on the test's stack, so dispose only counts and must not free anything.
struct CountingTask final : XoEventTask {
    int runs = 0, disposals = 0;
    void run() override { runs++; }
    void dispose() override { disposals++; }
};

TEST_F(EventQueueTest, TasksRunInOrderAndCallbacksHearOfFinalizing) {
    CountingTask first_task, second_task;
    // The callback is a plain function pointer, so the lambda can capture nothing and writes to a
    // static instead. A static outlives the test, hence the clear before use.
    static std::vector<int> order;
    order.clear();
    ASSERT_TRUE(XoEventQueuePostTask(&first_task));
    ASSERT_TRUE(XoEventQueuePostTaskFirst(&second_task));
    ASSERT_TRUE(XoEventQueuePostCallback([](void*, bool dispatched) { order.push_back(dispatched ? 1 : 0); },
                                         nullptr));
    EXPECT_TRUE(XoEventQueueDispatchOne());
    EXPECT_EQ(second_task.runs, 1);
    EXPECT_EQ(first_task.runs, 0);
    // Finalizing disposes of the waiting task without running it and calls the waiting callback
    // with dispatched false, logged as 0. TearDown finalizes once more, so a second call on an
    // emptied queue has to work.
    XoEventQueueFinalize();
    EXPECT_EQ(first_task.runs, 0);
    EXPECT_EQ(first_task.disposals, 1);
    // One disposal in all: the task that already ran is not disposed of again by finalizing.
    EXPECT_EQ(second_task.disposals, 1);
    EXPECT_EQ(order, std::vector<int>{0});
    EXPECT_FALSE(XoEventQueueDispatchOne());
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(EventQueueTest, APostThatCannotAllocateQueuesNothing) {
    const char16_t chars[] = u"ab";
    // Lets the post fail at its first and then at its second allocation. In both cases it must
    // return false and leave no half-built event in the queue.
    for (long n = 0; n < 2; n++) {
        XoMemoryFailAfter(n);
        bool posted = XoEventQueuePostImeCompose(stack, true, 1, chars, 2);
        // Switched off before the checks, so that a failing allocation cannot disturb anything but
        // the post itself.
        XoMemoryFailAfter(-1);
        EXPECT_FALSE(posted);
        EXPECT_EQ(XoEventQueueFirst(), nullptr);
    }
    XoMemoryFailAfter(0);
    EXPECT_FALSE(XoEventQueuePostQuitRequest());
    XoMemoryFailAfter(-1);
    EXPECT_EQ(XoEventQueueFirst(), nullptr);
}
#endif

} // namespace

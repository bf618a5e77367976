// The display's pending messages and its wait: messages sorted by time with ties in the order of
// sending, ids from 1, the limit on timed sends, the list of pending messages, the cancels, what
// a wait without dispatching delivers, run-loop actions, a post from another thread ending a
// long wait, and the interrupt of a terminal.
#include "runtime/display.h"

#include "exec/engine_do.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "objects/script_object.h"
#include "platform/windows/system_interface.h"
#include "runtime/notify_queue.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace {

// An object that records the timed messages it receives.
class Receiver : public XoScriptObject {
  public:
    // Logs the message name alone, or "name:value" when the first parameter holds a string, so a
    // ping sent with "2" becomes "ping:2". The null type is ruled out before the payload is read
    // as a value. A first parameter of another type leaves just the name, and further parameters
    // are not looked at.
    void handleTimer(XoNameRef message, XoParameter* parameters) override {
        std::string entry = Text(XoNameGetString(message));
        if (parameters != nullptr && parameters->value.type != kXoExecValueTypeNull &&
            XoValueGetTypeCode(parameters->value.payload.value) == kXoValueTypeCodeString)
            entry.append(":").append(Text(reinterpret_cast<XoStringRef>(parameters->value.payload.value)));
        log.push_back(entry);
    }
    // The conversion hands back a buffer that belongs to this function, so it is copied by its
    // count and then deleted. A failed conversion yields "?", which shows up in a failing
    // comparison instead of crashing.
    static std::string Text(XoStringRef string) {
        char* bytes = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToUTF8(string, bytes, count)) return "?";
        std::string text(bytes, count);
        XoMemoryDeleteArray(bytes);
        return text;
    }
    std::vector<std::string> log;
};

XoNameRef Name(const char* text) {
    return XoNAME(text);
}

// The callers put the result in an XoAutoRef, which takes over the reference made here. The check
// is an EXPECT because an ASSERT cannot be used in a function that returns a value.
XoStringRef Text(const char* text) {
    XoStringRef string = nullptr;
    EXPECT_TRUE(XoStringCreateWithCString(text, string));
    return string;
}

// Each test has a display of its own, installed as the global Xoscreen while the test runs,
// because engine code reaches the display through that global.
class DisplayPendingTest : public testing::Test {
  protected:
    void SetUp() override {
        m_saved = Xoscreen;
        Xoscreen = &display;
    }
    void TearDown() override {
        Xoscreen = m_saved;
        // The quit test leaves this flag set. Were it to stay set, the waits of later tests would
        // end at once and return true.
        Xoquit = false;
    }
    // Delivers what is due now, one message per call, as a dispatching wait does.
    void deliverAll(bool dispatch) {
        for (;;) {
            // The time handed over lies 1000 seconds ahead, so messages sent for the next seconds,
            // and an idle message that moved on, count as due without any waiting. Messages an
            // hour ahead (3600) stay in the queue.
            double now = XoSystemGetCurrentTime() + 1000;
            double next = now;
            if (!display.handlePendingMessages(now, next, dispatch)) return;
        }
    }
    XoHeadlessDisplay display;
    // Declared after the display and so destroyed before it: messages that a test leaves waiting
    // outlive their object for a moment.
    Receiver receiver;
    XoDisplay* m_saved = nullptr;
};

TEST_F(DisplayPendingTest, SameTimesKeepTheOrderOfSendingAndIdsCountFromOne) {
    double now = XoSystemGetCurrentTime();
    // Ids follow the order of the calls and not the times: "c" gets 1 although it is delivered
    // last. "a" and "b" share the time now + 1, so only the order of sending puts "a" first.
    EXPECT_EQ(display.addMessageWithId(&receiver, Name("c"), now + 2, nullptr), 1u);
    EXPECT_EQ(display.addMessageWithId(&receiver, Name("a"), now + 1, nullptr), 2u);
    EXPECT_EQ(display.addMessageWithId(&receiver, Name("b"), now + 1, nullptr), 3u);
    // A message added for now takes the next id as well.
    ASSERT_TRUE(display.addMessage(&receiver, Name("now"), nullptr, nullptr));
    EXPECT_EQ(display.getPendingMessages().front().id, 4u);
    deliverAll(true);
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"now", "a", "b", "c"}));
}

TEST_F(DisplayPendingTest, ATimedSendIsRefusedWhen65535MessagesWait) {
    // An hour ahead, so that no message falls due while the queue is being filled.
    double later = XoSystemGetCurrentTime() + 3600;
    for (uint32_t i = 0; i < kXoPendingMessagesLimit; i++)
        ASSERT_NE(display.sendInTime(&receiver, Name("m"), later, nullptr), 0u);
    // A refused send answers 0, which is never an id. It uses up no id either: the last accepted
    // send got the limit itself, and the send after the cancel below gets the limit plus one.
    EXPECT_EQ(display.sendInTime(&receiver, Name("m"), later, nullptr), 0u);
    EXPECT_EQ(display.getPendingCount(), kXoPendingMessagesLimit);
    // One fewer makes room again, and ids go on counting.
    display.cancelMessageById(7);
    EXPECT_EQ(display.sendInTime(&receiver, Name("m"), later, nullptr), kXoPendingMessagesLimit + 1);
}

TEST_F(DisplayPendingTest, TheListShowsMessagesWithAnIdAndALiveObject) {
    XoHandlerList list;
    XoExecContext context(nullptr, &list, nullptr);
    receiver.setNameFromCString("r");
    receiver.setIdValue(1);
    // A delayed message takes no id, which is why the timed send after it still gets 1. Without an
    // id it does not appear in the list.
    ASSERT_TRUE(display.delayMessage(&receiver, Name("engine"), 0));
    EXPECT_EQ(display.sendInTime(&receiver, Name("ping"), 12.5, nullptr), 1u);
    {
        // Destroyed at the closing brace while its message, which took id 2, is still queued. The
        // list therefore goes from id 1 straight to id 3.
        Receiver gone;
        display.sendInTime(&gone, Name("lost"), 13, nullptr);
    }
    ASSERT_TRUE(display.addMessage(&receiver, Name("errorDialog"), nullptr, nullptr));
    XoAutoRef<XoString> text;
    ASSERT_TRUE(display.listPendingMessages(context, text.out()));
    XoAutoRef<XoString> id;
    ASSERT_TRUE(receiver.getNameProperty(kXoObjectNameLongId, 0, id.out()));
    // Sorted by time: the message added now (id 3) comes after the one of time 12.5.
    std::string lines = Receiver::Text(text.get());
    // The time of message 3 is the moment it was added and cannot be known here, so the text is
    // compared only up to "3," and again from ",errorDialog," to its end. The size check before
    // the second comparison keeps the substr start from wrapping below zero.
    std::string first = "1,12.5,ping," + Receiver::Text(id.get()) + "\n3,";
    std::string last = ",errorDialog," + Receiver::Text(id.get());
    EXPECT_EQ(lines.substr(0, first.size()), first) << lines;
    ASSERT_GE(lines.size(), last.size());
    EXPECT_EQ(lines.substr(lines.size() - last.size()), last) << lines;
}

TEST_F(DisplayPendingTest, CancelsByNameByValueAndByIdAndDropsMessagesOfObjectsThatAreGone) {
    XoAutoRef<XoString> one(Text("1"));
    XoAutoRef<XoString> two(Text("2"));
    ASSERT_TRUE(display.addMessage(&receiver, Name("ping"), one.get(), nullptr));
    ASSERT_TRUE(display.addMessage(&receiver, Name("ping"), two.get(), nullptr));
    ASSERT_TRUE(display.addMessage(&receiver, Name("PONG"), nullptr, nullptr));
    uint32_t id = display.sendInTime(&receiver, Name("timed"), XoSystemGetCurrentTime(), nullptr);
    {
        Receiver gone;
        ASSERT_TRUE(display.addMessage(&gone, Name("lost"), nullptr, nullptr));
    }
    // The very value, not an equal one.
    XoAutoRef<XoString> other_one(Text("1"));
    display.cancelMessages(&receiver, Name("ping"), other_one.get());
    // Five messages were sent and four are left: "lost" went with its object, while the equal but
    // separate string "1" matched nothing.
    EXPECT_EQ(display.getPendingCount(), 4u);
    display.cancelMessages(&receiver, Name("ping"), one.get());
    EXPECT_EQ(display.getPendingCount(), 3u);
    display.cancelMessageById(id);
    // Sent as "PONG" and cancelled as "pong", so names match without regard to case. With the id
    // cancelled just before, only the ping that carries "2" is left to deliver.
    display.cancelMessages(&receiver, Name("pong"));
    deliverAll(true);
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"ping:2"}));
    EXPECT_EQ(display.getPendingCount(), 0u);
}

// What tells the messages apart is how they were sent: delayMessage gives no id and marks the
// engine's own, while sendInTime and addMessage give ids, here 1 and 2. The wait may deliver the
// former and must leave the latter queued in their order.
TEST_F(DisplayPendingTest, AWaitWithoutDispatchingDeliversOnlyTheEnginesOwnAndMovesIdle) {
    double now = XoSystemGetCurrentTime();
    ASSERT_TRUE(display.delayMessage(&receiver, Name("idle"), 0));
    display.sendInTime(&receiver, Name("script"), now, nullptr);
    ASSERT_TRUE(display.delayMessage(&receiver, Name("engine"), 0));
    ASSERT_TRUE(display.addMessage(&receiver, Name("added"), nullptr, nullptr));
    // False means that the time ran out; an aborted wait or a quitting engine answers true.
    EXPECT_FALSE(display.waitFor(0.01, false, false));
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"engine"}));
    // The idle message moved on by the idle rate, behind the messages with an id.
    ASSERT_EQ(display.getPendingCount(), 3u);
    EXPECT_EQ(display.getPendingMessages()[0].id, 1u);
    EXPECT_EQ(display.getPendingMessages()[1].id, 2u);
    // The idle rate is in milliseconds and message times are in seconds, hence the division. The
    // idle message was due at once, yet it was put off and not delivered.
    EXPECT_GE(display.getPendingMessages()[2].time, now + Xoidlerate / 1000.0);
    deliverAll(true);
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"engine", "script", "added", "idle"}));
}

// A clock that stands still but for the waits, which move it on by the time they ask for and
// are recorded; a wait then takes no time on the machine, however loaded.
double s_still_now = 0;
std::vector<double> s_waits;
// Replaces the system clock during the tests, so time changes only where a test or RecordWait
// changes it.
double StillClock() {
    return s_still_now;
}
// Negative delays are recorded but do not turn the clock back, and a NaN fails the comparison, so
// it cannot spoil the clock.
bool RecordWait(double delay, int) {
    s_waits.push_back(delay);
    if (delay > 0) s_still_now += delay;
    return false;
}

class DisplayStillClockTest : public DisplayPendingTest {
  protected:
    // The clock value is a global that earlier tests have moved, so it is set again before the
    // hook goes in. The list of waits is not cleared here; a test that reads it clears it itself.
    void SetUp() override {
        DisplayPendingTest::SetUp();
        s_still_now = 1000;
        XoSystemSetTestClock(StillClock);
        XoSystemSetTestWait(RecordWait);
    }
    // The hooks hold for the whole process. Left in place, they would make later tests run on a
    // clock that stands still.
    void TearDown() override {
        XoSystemSetTestWait(nullptr);
        XoSystemSetTestClock(nullptr);
        DisplayPendingTest::TearDown();
    }
};

TEST_F(DisplayStillClockTest, AWaitOfNegativeOrZeroLengthRunsItsStepsOnceAndNeverSleeps) {
    // Minus infinity and NaN are the hard cases. A NaN compares false with everything, so a loop
    // that ends only once the elapsed time reaches the length asked for would never end.
    for (double seconds : {-5.0, 0.0, -0.0, std::nan(""), -HUGE_VAL}) {
        SCOPED_TRACE(seconds);
        receiver.log.clear();
        s_waits.clear();
        ASSERT_TRUE(display.addMessage(&receiver, Name("first"), nullptr, nullptr));
        ASSERT_TRUE(display.addMessage(&receiver, Name("second"), nullptr, nullptr));
        EXPECT_FALSE(display.waitFor(seconds, true, false));
        // One message per pass: the second waits for the next wait.
        EXPECT_EQ(receiver.log, (std::vector<std::string>{"first"}));
        // The wait may ask the system for a zero or negative delay, or not ask at all; a positive
        // one would be a sleep. The clock checked next would also have moved.
        for (double delay : s_waits)
            EXPECT_LE(delay, 0.0);
        EXPECT_EQ(s_still_now, 1000.0);
        // Delivers "second" so that the next length starts with an empty queue.
        deliverAll(true);
    }
}

// The data of a run-loop action that takes itself off the list. The action needs its own handle
// for that, so addRunloopAction writes it into self before the first run.
struct Counter {
    XoDisplay* display = nullptr;
    XoRunloopAction* self = nullptr;
    int runs = 0;
};

void CountAndLeave(void* data) {
    Counter* counter = static_cast<Counter*>(data);
    // Removes the action while the display is still going through its actions, which is the case
    // under test. The exact comparison with 2 makes sure that it gives up its reference only once.
    if (++counter->runs == 2) counter->display->removeRunloopAction(counter->self);
}

// Records the locks a delivered message runs under.
class LockRecorder : public XoScriptObject {
  public:
    void handleTimer(XoNameRef, XoParameter*) override {
        // Read inside the handler, because the locks are put back by the time the delivery
        // returns. The order is messages, error dialogs, moves, interrupt request.
        seen = {Xolockmessages, Xolockerrordialogs, Xoscreen->getLockMoves(), Xointerruptrequest != 0};
    }
    std::vector<bool> seen;
};

// Delivery has to set aside the waiter's locks and its interrupt request, run the message with all
// four off, and then restore them, including the object that holds the error dialog lock.
TEST_F(DisplayPendingTest, AMessageRunsWithTheLocksOfAMessageOfItsOwnAndTheWaitersComeBack) {
    LockRecorder recorder;
    ASSERT_TRUE(display.delayMessage(&recorder, Name("tick"), 0));
    Xolockmessages = true;
    Xolockerrordialogs = true;
    Xolockerrordialogsobject.assign(&receiver);
    display.setLockMoves(true);
    Xointerruptrequest = 1;
    deliverAll(true);
    EXPECT_EQ(recorder.seen, (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(Xolockmessages);
    EXPECT_TRUE(Xolockerrordialogs);
    EXPECT_EQ(Xolockerrordialogsobject.get(), &receiver);
    EXPECT_TRUE(display.getLockMoves());
    EXPECT_EQ(Xointerruptrequest, 1);
    // These are globals that the fixture does not reset, so they are cleared by hand before the
    // next test.
    Xolockmessages = false;
    Xolockerrordialogs = false;
    Xolockerrordialogsobject.clear();
    display.setLockMoves(false);
    Xointerruptrequest = 0;
}

TEST_F(DisplayPendingTest, RunLoopActionsAreCountedAndMayRemoveThemselves) {
    Counter counter{&display};
    XoRunloopAction* again = nullptr;
    ASSERT_TRUE(display.addRunloopAction(CountAndLeave, &counter, counter.self));
    ASSERT_TRUE(display.addRunloopAction(CountAndLeave, &counter, again));
    // The same callback with the same data is one action with two references, not two actions. The
    // removal below therefore leaves it in place, and it runs in passes 1 and 2, drops its last
    // reference in pass 2, and is absent from passes 3 and 4: two runs in all.
    EXPECT_EQ(again, counter.self);
    display.removeRunloopAction(again); // one reference left
    for (int i = 0; i < 4; i++)
        display.runRunloopActions();
    EXPECT_EQ(counter.runs, 2);
}

TEST_F(DisplayPendingTest, APostFromAnotherThreadEndsALongWait) {
    ASSERT_TRUE(XoNotifyInitialize());
    bool ran = false;
    auto start = std::chrono::steady_clock::now();
    std::thread poster([&ran] {
        // Gives the main thread time to enter its wait, so that the post has to wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XoNotifyPush([](void* context, bool) { *static_cast<bool*>(context) = true; }, &ran, false, false,
                     true);
    });
    EXPECT_FALSE(display.waitFor(30, true, true));
    // The join comes before ran goes out of scope, since the thread holds a reference to it, and a
    // std::thread destroyed while still joinable ends the process.
    poster.join();
    EXPECT_TRUE(ran);
    // Far above the 50 milliseconds of the poster, so a loaded machine passes, and far below the
    // 30 seconds that the wait would last if the post did not wake it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(DisplayPendingTest, AnInterruptAbortsOnlyWhileInterruptsAreAllowed) {
    Xointerruptrequest = 0;
    XoInterruptRaise();
    EXPECT_TRUE(display.waitFor(30, true, false));
    Xoallowinterrupts = false;
    XoInterruptRaise();
    // With interrupts not allowed, the interrupt does not abort but is kept in Xointerruptrequest,
    // where a script can find it. The request is cleared afterwards so that the 1 expected for the
    // guarded stack can only come from the next interrupt.
    EXPECT_FALSE(display.pollAbortKey());
    EXPECT_EQ(Xointerruptrequest, 1);
    Xoallowinterrupts = true;
    Xointerruptrequest = 0;
    // A cantAbort default stack takes the interrupt as a request too.
    XoAutoRef<XoString> name(Text("guarded"));
    XoAutoRef<XoString> script(Text("on startup\nend startup\n"));
    XoStack* stack = nullptr;
    ASSERT_TRUE(XoStackCreateFromScript(name.get(), script.get(), stack));
    stack->setFlag(true, kXoStackFlagCantAbort);
    XoObjectHandle saved = Xodefaultstack;
    Xodefaultstack.assign(stack);
    XoInterruptRaise();
    EXPECT_FALSE(display.pollAbortKey());
    EXPECT_EQ(Xointerruptrequest, 1);
    // The default stack is put back before the guarded one is destroyed, so the global handle does
    // not go on naming a stack that is gone.
    Xodefaultstack = saved;
    Xodispatcher->destroyStack(stack, true);
    Xointerruptrequest = 0;
    // Xoabort stands until the turn clears it.
    Xoabort = 1;
    // Polled twice because polling must not clear the flag; a second answer of false would mean
    // that the first poll had used it up.
    EXPECT_TRUE(display.pollAbortKey());
    EXPECT_TRUE(display.pollAbortKey());
    Xoabort = 0;
}

TEST_F(DisplayPendingTest, AWaitEndsWhenTheEngineQuits) {
    display.sendInTime(&receiver, Name("never"), XoSystemGetCurrentTime() + 3600, nullptr);
    // Set before the wait begins. A wait that missed it would last the full 30 seconds and then
    // return false.
    Xoquit = true;
    EXPECT_TRUE(display.waitFor(30, true, false));
}

} // namespace

namespace {

TEST_F(DisplayPendingTest, UserSignalsReachTheDefaultStacksCardInOrderOfTheirNumbers) {
    XoAutoRef<XoString> name(Text("signals"));
    XoAutoRef<XoString> script(
        Text("global gSignals\non signal pWhich\n  put pWhich after gSignals\nend signal\n"));
    XoStack* stack = nullptr;
    ASSERT_TRUE(XoStackCreateFromScript(name.get(), script.get(), stack));
    // Globals outlive the test: start from an empty record of signals.
    XoVariableEnsureGlobal(Name("gSignals"))->setValue(kXoEmptyString);
    XoObjectHandle saved = Xodefaultstack;
    Xodefaultstack.assign(stack);
    // The default action of these signals ends the process, so they are raised only between
    // installing and removing the handlers.
    XoInterruptHandlerInstall();
    raise(SIGUSR2);
    raise(SIGUSR1);
    raise(SIGUSR2);
    display.raiseSignal(1);
    display.deliverSignals();
    XoInterruptHandlerRemove();
    Xodefaultstack = saved;
    XoVariable* signals = XoVariableFindGlobalByCString("gSignals");
    ASSERT_NE(signals, nullptr);
    // Two of each were raised, in the order 2, 1, 2, 1, with the last one coming through
    // raiseSignal. The log "1122" shows that repeats are counted rather than merged and that
    // delivery goes by number, not by arrival.
    EXPECT_EQ(Receiver::Text(reinterpret_cast<XoStringRef>(signals->getValue())), "1122");
    Xodispatcher->destroyStack(stack, true);
}

} // namespace

namespace {

// The moves read the engine's clock; these tests set it, so no time passes between the steps.
class DisplayMoveTest : public DisplayStillClockTest {};

TEST_F(DisplayMoveTest, AMoveCarriesTheObjectsCentreAlongThePathAtItsSpeed) {
    receiver.setRect(XoRectangle{0, 0, 10, 10});
    const XoPoint path[] = {{5, 5}, {105, 5}, {105, 105}};
    // A duration of 0 asks for the move speed; startMove then writes the time it worked out back
    // into the variable.
    double duration = 0;
    double start = s_still_now;
    ASSERT_TRUE(display.startMove(&receiver, path, 3, duration, true));
    // 200 pixels at the move speed of 200 pixels a second.
    EXPECT_DOUBLE_EQ(duration, 1.0);
    XoAutoRef<XoString> list;
    ASSERT_TRUE(display.listMovingObjects(list.out()));
    EXPECT_FALSE(XoStringIsEmpty(list.get()));
    ASSERT_TRUE(display.hasMoves());
    // A far-off time, so that runMoves has to bring it forward to its next step for the check
    // below to hold.
    double next = start + 60;
    s_still_now = start + 0.25;
    display.runMoves(s_still_now, next);
    // After 0.25 seconds the centre has gone 50 pixels, from (5,5) to (55,5). The rectangle is 10
    // wide, so its left edge is at 50.
    EXPECT_EQ(receiver.getRect().x, 50);
    EXPECT_EQ(receiver.getRect().y, 0);
    EXPECT_LE(next, start + 0.25 + Xosyncrate / 1000.0 + 1e-9);
    // Locked, it stays where it is; unlocked, it goes on from there, the locked time not counted.
    display.setLockMoves(true);
    s_still_now = start + 0.4;
    display.runMoves(s_still_now, next);
    EXPECT_EQ(receiver.getRect().x, 50);
    s_still_now = start + 0.65;
    display.setLockMoves(false);
    // The clock has not moved since the unlock, so the object must still be at 50. Had the locked
    // time counted, 0.65 seconds would make 130 pixels, past the corner and 30 pixels down the
    // second segment.
    display.runMoves(s_still_now, next);
    EXPECT_EQ(receiver.getRect().x, 50);
    // Stopping with true takes the object to the end of its path: centre (105,105), so the corner
    // of the rectangle is at (100,100).
    display.stopMove(&receiver, true);
    EXPECT_FALSE(display.hasMoves());
    EXPECT_EQ(receiver.getRect().x, 100);
    EXPECT_EQ(receiver.getRect().y, 100);
}

TEST_F(DisplayMoveTest, AMoveOverSeveralSegmentsEndsAtTheLastPoint) {
    receiver.setRect(XoRectangle{0, 0, 10, 10});
    const XoPoint path[] = {{5, 5}, {105, 5}, {105, 105}};
    // The 2 seconds are for the whole path. Its two segments are 100 pixels each, so the corner is
    // reached after about 1 second, and at 1.5 the object has its final x.
    double duration = 2;
    double start = s_still_now;
    ASSERT_TRUE(display.startMove(&receiver, path, 3, duration, true));
    double next = start;
    // Past the first segment: the second has begun.
    display.runMoves(start + 1.5, next);
    EXPECT_EQ(receiver.getRect().x, 100);
    display.runMoves(start + 1.6, next);
    EXPECT_EQ(receiver.getRect().x, 100);
    EXPECT_GT(receiver.getRect().y, 0);
    EXPECT_LT(receiver.getRect().y, 100);
    // Well past the end of the move: the object must stop exactly at the last point, not
    // overshoot, and the move must be taken off the list.
    display.runMoves(start + 5, next);
    EXPECT_EQ(receiver.getRect().y, 100);
    EXPECT_FALSE(display.hasMoves());
}

} // namespace

// The message path over a small tree: root, owner, two objects (the second the first's
// behavior): the order of before, own, behavior and after handlers, passing, front scripts, the
// owner last, locked and disabled objects, deletion during a message and the recursion limit.
#include "objects/deletion_pool.h"
#include "objects/tests/object_test_support.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/handler.h"

#include <string>

namespace {

class MessagePathTest : public ObjectTreeFixture {
  protected:
    // A trace send leaves the debugger's globals as a held engine has them (with no display
    // nothing waits for the debugger to set "traceReturn" again): back to an engine at rest.
    void TearDown() override {
        Xotracestack.clear();
        Xotracing = false;
        Xotracereturn = true;
        Xotraceabort = false;
        ObjectTreeFixture::TearDown();
    }
};

TEST_F(MessagePathTest, OwnBehaviorAndFramingHandlersRunInOrderAndPassingGoesOn) {
    struct Case {
        bool own_passes;
        bool behavior_passes;
        const char* log;
        uint32_t status;
    };
    const Case cases[] = {
        // The own handler takes the message: the behavior's handler never sees it, the after
        // handler still runs, the owner does not.
        {false, false, "before;first;after;", kXoMessageStatusHandled},
        {true, false, "before;first;behavior;after;", kXoMessageStatusHandled},
        // Passed all the way: the owner is reached last.
        {true, true, "before;first;behavior;after;owner;", kXoMessageStatusHandled},
    };
    useSecondAsBehavior();
    owner->script(Logger("on", "ping", "owner"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("own passes ") + (c.own_passes ? "yes" : "no") + ", behavior passes " +
                     (c.behavior_passes ? "yes" : "no"));
        first->script(Logger("on", "ping", "first", c.own_passes));
        second->script(Logger("before", "ping", "before", true) +
                       Logger("on", "ping", "behavior", c.behavior_passes) +
                       Logger("after", "ping", "after", true));
        ClearLog();
        EXPECT_EQ(first->send("ping"), c.status);
        EXPECT_EQ(Log(), c.log);
    }
}

TEST_F(MessagePathTest, APassThatNobodyTakesAnswersPassedAndUnknownMessagesAreNotHandled) {
    first->script(Logger("on", "ping", "first", true));
    EXPECT_EQ(first->send("ping"), kXoMessageStatusPassed);
    EXPECT_EQ(first->send("nobodyHandlesThis"), kXoMessageStatusNotHandled);
    EXPECT_EQ(Log(), "first;");
}

TEST_F(MessagePathTest, AFailingBeforeHandlerStopsEverything) {
    useSecondAsBehavior();
    first->script(Logger("on", "ping", "first"));
    second->script("before ping\n  put 1 + \"x\" into y\nend ping\n" + Logger("after", "ping", "after"));
    // Sent as the script command sends, so that the error stays for the caller to see.
    EXPECT_EQ(first->send("ping", true), kXoMessageStatusError);
    EXPECT_EQ(Log(), "");
    // The failing handler names its object: the behavior's long id.
    EXPECT_NE(ExecErrors().find("353,0,0,button id 1006 of card id 1002 of the templateControl"),
              std::string::npos)
        << ExecErrors();
    EXPECT_TRUE(Xoerrorobject.refersTo(first));
}

TEST_F(MessagePathTest, FrontScriptsSeeTheMessageFirst) {
    second->setParent(root);
    second->script(Logger("on", "ping", "front", true));
    first->script(Logger("on", "ping", "first"));
    ASSERT_TRUE(XoScriptListInsert(Xofrontscripts, second));
    EXPECT_EQ(first->send("ping"), kXoMessageStatusHandled);
    EXPECT_EQ(Log(), "front;first;");

    // A front script that handles the message stops the path.
    second->script(Logger("on", "ping", "front"));
    ClearLog();
    EXPECT_EQ(first->send("ping"), kXoMessageStatusHandled);
    EXPECT_EQ(Log(), "front;");

    // A removed front script no longer takes messages.
    XoScriptListRemove(Xofrontscripts, second);
    ClearLog();
    first->send("ping");
    EXPECT_EQ(Log(), "first;");
}

TEST_F(MessagePathTest, BackScriptsTakeWhatThePathLeftAtTheRoot) {
    second->setParent(root);
    second->script(Logger("on", "ping", "back"));
    first->script(Logger("on", "ping", "first", true));
    owner->script(Logger("on", "ping", "owner", true));
    ASSERT_TRUE(XoScriptListInsert(Xobackscripts, second));
    EXPECT_EQ(first->send("ping"), kXoMessageStatusHandled);
    EXPECT_EQ(Log(), "first;owner;back;");
}

TEST_F(MessagePathTest, LockedMessagesAndDisabledObjectsRunNothing) {
    second->setParent(root);
    second->script(Logger("on", "ping", "front", true));
    ASSERT_TRUE(XoScriptListInsert(Xofrontscripts, second));
    first->script(Logger("on", "ping", "first"));

    Xolockmessages = true;
    EXPECT_EQ(first->send("ping"), kXoMessageStatusNotHandled);
    EXPECT_EQ(Log(), "");
    Xolockmessages = false;

    // A disabled object gets the message only when it is sent by the script command or forced.
    first->setFlag(true, kXoObjectFlagDisabled);
    EXPECT_EQ(first->send("ping"), kXoMessageStatusNotHandled);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(first->send("ping", true), kXoMessageStatusHandled);
    EXPECT_EQ(first->send("ping", false, true), kXoMessageStatusHandled);
    EXPECT_EQ(Log(), "front;first;front;first;");

    // Embedded parts and objects without a live owner are sent nothing.
    first->setFlag(false, kXoObjectFlagDisabled);
    first->setIndependent(false);
    EXPECT_EQ(first->send("ping"), kXoMessageStatusNotHandled);
    first->setIndependent(true);
    first->setParent(nullptr);
    EXPECT_EQ(first->send("ping"), kXoMessageStatusNotHandled);
}

TEST_F(MessagePathTest, TheTargetAndTheResultAroundASend) {
    // Inside the handler the target is the object; afterwards the outer target is back, and an
    // engine send that did not fail leaves the result empty.
    first->script("on ping\n  return \"answer\"\nend ping\n");
    Xotarget.assign(owner, 7);
    EXPECT_EQ(first->send("ping"), kXoMessageStatusHandled);
    EXPECT_EQ(Xotarget.get().object, owner);
    EXPECT_EQ(Xotarget.get().part, 7u);
    EXPECT_EQ(Utf8(static_cast<XoStringRef>(XoResultFetchValue())), "");
    // A send by the script command keeps what the handler returned.
    EXPECT_EQ(first->send("ping", true), kXoMessageStatusHandled);
    EXPECT_EQ(Utf8(static_cast<XoStringRef>(XoResultFetchValue())), "answer");
    Xotarget.clear();
}

// The owner of the test's victims: "vanish" deletes the target as a delete command would, and
// "tick" notes whether the deleted object has been freed yet.
class DeletingOwner : public TestObject {
  public:
    using TestObject::TestObject;
    uint32_t handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                           XoObject* from) override {
        if (XoNameIsEqualToCaseless(message, XoNAME("vanish"))) {
            XoObject* target = Xotarget.getObject();
            target->removeReferences();
            target->scheduleDelete(false);
            return kXoMessageStatusHandled;
        }
        if (XoNameIsEqualToCaseless(message, XoNAME("tick"))) {
            ticks += *victim_destroyed ? "freed;" : "alive;";
            return kXoMessageStatusHandled;
        }
        return TestObject::handleMessage(kind, message, parameters, from);
    }
    std::string ticks;
    bool* victim_destroyed = nullptr;
};

TEST_F(MessagePathTest, AnObjectDeletedDuringItsOwnMessageIsFreedWhenTheWaitEnds) {
    // The message arrives inside a wait (as events do); the object deletes itself through its
    // owner, waits, and goes on running: it is freed only after the outer wait has ended.
    XoDeletedObjectPool::push(true);
    bool destroyed = false;
    DeletingOwner* holder = new DeletingOwner("card", kXoObjectTypeCard, 1, root);
    holder->victim_destroyed = &destroyed;
    TestObject* victim = new TestObject("button", kXoObjectTypeButton, 2, holder);
    victim->destroyed = &destroyed;
    // After its deletion the handler still reads "me": the object is queued, not freed.
    victim->script("on act\n  vanish\n  wait 0 with messages\n  tick\n  global gLog\n"
                   "  put me & \";\" after gLog\n  pass act\nend act\n");
    XoObjectHandle handle(victim);

    // Deleted while it ran: the passed message counts as handled and reaches no owner.
    EXPECT_EQ(victim->send("act"), kXoMessageStatusHandled);
    EXPECT_EQ(holder->ticks, "alive;");
    EXPECT_EQ(Log(), "button id 2;");
    EXPECT_FALSE(handle.isValid());
    EXPECT_FALSE(destroyed);

    XoDeletedObjectPool::pop(true);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(handle.get(), nullptr);
    delete holder;
}

TEST_F(MessagePathTest, RunawayRecursionEndsWithTheRecursionError) {
    const void* saved_base = Xostackbase;
    Xostackbase = __builtin_frame_address(0);
    first->script("on deeper\n  deeper\nend deeper\n");
    EXPECT_EQ(first->send("deeper", true), kXoMessageStatusError);
    EXPECT_EQ(ExecErrors().substr(0, 2), "2,");
    Xostackbase = saved_base;
}

TEST_F(MessagePathTest, HandlersOfTheTracedStackRunInTraceModeAndEndWithTraceDone) {
    TestObject stack("stack", kXoObjectTypeStack, 0, root);
    first->setParent(&stack);
    first->script(Logger("on", "ping", "ping") + Logger("on", "traceDone", "done") + "on trace\nend trace\n");
    second->script(Logger("on", "ping", "untraced"));
    Xotracestack.assign(&stack);
    EXPECT_EQ(first->send("ping"), kXoMessageStatusHandled);
    EXPECT_FALSE(Xotracing);
    // Objects of other stacks run as usual.
    EXPECT_EQ(second->send("ping"), kXoMessageStatusHandled);
    EXPECT_EQ(Log(), "ping;done;untraced;");
    Xotracestack.clear();
    first->setParent(owner);
}

TEST_F(MessagePathTest, WithAUserInterfaceAFailedMessagePostsOneErrorDialog) {
    XoHeadlessDisplay display;
    XoDisplay* saved = Xoscreen;
    bool saved_noui = Xonoui;
    Xoscreen = &display;
    Xonoui = false;
    first->script("on ping\n  put 1 + \"x\" into y\nend ping\n");
    EXPECT_EQ(first->send("ping"), kXoMessageStatusError);
    EXPECT_EQ(display.getPendingCount(), 1u);
    // Reported once: the list is empty again and the error object forgotten.
    EXPECT_EQ(ExecErrors(), "");
    EXPECT_FALSE(Xoerrorobject.isValid());
    // A send by the script command leaves the report to its caller.
    EXPECT_EQ(first->send("ping", true), kXoMessageStatusError);
    EXPECT_EQ(display.getPendingCount(), 1u);
    Xoscreen = saved;
    Xonoui = saved_noui;
}

TEST_F(MessagePathTest, ScriptTextRunsAsATemporaryHandler) {
    first->script(Logger("on", "ping", "first"));
    EXPECT_TRUE(first->doMessage(MakeNativeString("ping").get(), nullptr, true));
    EXPECT_TRUE(first->doMessage(kXoEmptyString, nullptr, true));
    EXPECT_FALSE(first->doMessage(MakeNativeString("put (").get(), nullptr, true));
    EXPECT_EQ(Log(), "first;");

    XoExecContext context(first, first->getHandlerList(), nullptr);
    XoAutoRef<XoValueHeader> value;
    first->evalExpression(context, MakeNativeString("6 * 7").get(), value.out());
    EXPECT_EQ(context.status, kXoExecStatusNormal);
    XoAutoRef<XoString> text;
    ASSERT_TRUE(context.convertToString(value.get(), text.out()));
    EXPECT_EQ(Utf8(text.get()), "42");
    value.reset();
    first->evalExpression(context, MakeNativeString("6 *").get(), value.out());
    EXPECT_EQ(context.status, kXoExecStatusError);
    ASSERT_TRUE(context.convertToString(value.get(), text.out()));
    EXPECT_EQ(Utf8(text.get()), "Error parsing expression\n");
}

TEST_F(MessagePathTest, TheScriptSummaryAndHandlerQueriesSeeTheBehaviorChain) {
    useSecondAsBehavior();
    first->script(Logger("on", "ping", "first"));
    second->script(Logger("after", "openControl", "opened") + Logger("on", "idle", "idle"));
    EXPECT_NE(second->getScriptFlags() & kXoScriptFlagOpenControl, 0);
    EXPECT_NE(second->getScriptFlags() & kXoScriptFlagIdle, 0);
    EXPECT_EQ(first->getScriptFlags() & kXoScriptFlagOpenControl, 0);
    EXPECT_TRUE(first->hasHandler(XoNAME("openControl")));
    EXPECT_FALSE(first->hasHandler(XoNAME("closeControl")));
    EXPECT_NE(first->findHandler(kXoHandlerKindCommand, XoNAME("ping")), nullptr);
    EXPECT_EQ(first->findHandler(kXoHandlerKindCommand, XoNAME("openControl")), nullptr);

    // Sent only when someone on the chain handles it (an after handler leaves the status of the
    // own turn, here not handled); otherwise answered as handled without sending.
    EXPECT_EQ(first->sendIfScriptHandles(kXoScriptFlagOpenControl, XoNAME("openControl")),
              kXoMessageStatusNotHandled);
    EXPECT_EQ(first->sendIfScriptHandles(kXoScriptFlagCloseControl, XoNAME("closeControl")),
              kXoMessageStatusHandled);
    EXPECT_EQ(Log(), "opened;");
}

// An open object whose script handles "idle" gets it after the engine's idle rate.
TEST_F(MessagePathTest, AParseThatFindsIdleSchedulesItAfterTheIdleRate) {
    XoHeadlessDisplay display;
    XoDisplay* saved = Xoscreen;
    uint32_t saved_rate = Xoidlerate;
    Xoscreen = &display;
    Xoidlerate = 5000;
    first->open();
    double before = XoSystemGetCurrentTime();
    first->script("on idle\nend idle\n");
    ASSERT_EQ(display.getPendingCount(), 1u);
    EXPECT_GE(display.getPendingMessages()[0].time, before + 4.9);
    first->close();
    display.cancelMessages(first, nullptr);
    Xoidlerate = saved_rate;
    Xoscreen = saved;
}

TEST_F(MessagePathTest, AScriptThatDoesNotParseIsReportedOnceAndNotParsedAgain) {
    first->setScriptValue(MakeNativeString("on ping\n  put (\nend ping\n").get());
    owner->script(
        "on scriptParsingError e\n  global gLog\n  put \"reported;\" after gLog\nend scriptParsingError\n");
    EXPECT_EQ(first->send("ping"), kXoMessageStatusNotHandled);
    EXPECT_EQ(first->send("ping"), kXoMessageStatusNotHandled);
    EXPECT_EQ(Log(), "reported;");
    EXPECT_NE(first->getScriptFlags() & kXoScriptFlagParseFailed, 0);
}

} // namespace

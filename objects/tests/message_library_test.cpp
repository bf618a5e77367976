// The library operations of messages: the message text of send and call with its parameters,
// the target and the refused private handler, dispatch's answer in "it", script insertion into
// the front and back scripts, and the message and error-dialog locks.
#include "exec/library_engine.h"
#include "objects/tests/object_test_support.h"
#include "script/interpreter/handler.h"

#include <memory>
#include <string>

namespace {

// The context stands at first, the calling object, while target points at second, the receiver, so
// a test can tell the caller's side from the receiver's. Tests that need first to receive as well
// point target at it before the call.
class MessageLibraryTest : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        // "foo" logs its parameters; "who" logs the target's name.
        second->script("on foo\n  global gLog\n  put the paramCount & \":\" after gLog\n"
                       "  repeat with i = 1 to the paramCount\n    put \"[\" & param(i) & \"]\" after gLog\n"
                       "  end repeat\nend foo\n"
                       "on who\n  global gLog\n  put the target & \";\" after gLog\nend who\n"
                       "private command secret\nend secret\n");
        // first gets its script before its handler list is read into the context on the lines
        // below.
        first->script("on idle\nend idle\n");
        context.object = first;
        context.handlerList = first->getHandlerList();
        target = XoObjectPtr{second, 0};
    }
    // Runs the text through the engine's send, or through its call when send is false, with the
    // same context and target. The outcome is read from context.status and the log.
    void Send(const char* text, bool send = true) {
        // A failed earlier call would leave its error in the status, so it is reset and the tests
        // read the result of this call alone.
        context.status = kXoExecStatusNormal;
        if (send)
            XoEngineExecSend(context, MakeNativeString(text).get(), &target);
        else
            XoEngineExecCall(context, MakeNativeString(text).get(), &target);
    }

    XoExecContext context;
    XoObjectPtr target{nullptr, 0};
    std::unique_ptr<TestObject> third;
};

TEST_F(MessageLibraryTest, TheMessageTextSplitsIntoANameAndEvaluatedParameters) {
    struct Case {
        const char* text;
        const char* log;
    };
    // In the third case the name ends at the blank, 1+1 evaluates to 2, and the comma inside the
    // quotes does not split, which gives two parameters and the log "2:[2][a,b]". The last case
    // shows that a tab ends the name too and that the blanks around a piece do not reach its
    // value.
    const Case cases[] = {
        {"foo", "0:"},
        // One blank after the name: one empty parameter.
        {"foo ", "1:[]"},
        {"foo 1+1,\"a,b\"", "2:[2][a,b]"},
        // A piece that does not evaluate is its text, spaces kept.
        {"foo x y", "1:[x y]"},
        {"foo\t3 * 2, 4", "2:[6][4]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // gLog is a global that the handler appends to, so without this a case would also see the
        // text of the cases before it.
        ClearLog();
        Send(c.text);
        EXPECT_EQ(context.status, kXoExecStatusNormal);
        EXPECT_EQ(Log(), c.log);
    }
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(MessageLibraryTest, SendMakesTheReceiverTheTargetAndCallKeepsTheCallers) {
    first->setNameFromCString("caller");
    second->setNameFromCString("callee");
    // Set by hand, as if first were in the middle of handling a message. The send then makes
    // second the target and logs "callee", while the call leaves first in place and logs "caller".
    Xotarget.assign(first, 0);
    Send("who");
    Send("who", false);
    EXPECT_EQ(Log(), "button \"callee\";button \"caller\";");
    // The send changed the target just for its own duration.
    EXPECT_EQ(Xotarget.getObject(), first);
    Xotarget.clear();
}

TEST_F(MessageLibraryTest, APrivateHandlerNeverAnswersASend) {
    Send("secret");
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "529");
}

TEST_F(MessageLibraryTest, DispatchAnswersWhatBecameOfTheMessageAndFailsOnAnError) {
    // ping logs and then passes, pong logs and keeps the message, and bad fails because "x" is not
    // a number.
    first->script(Logger("on", "ping", "first", true) + Logger("on", "pong", "first") +
                  "function twice n\n  return n * 2\nend twice\non bad\n  put 1 + \"x\" into y\nend bad\n");
    EXPECT_EQ(first->dispatch(kXoHandlerKindCommand, XoNAME("pong"), nullptr), kXoMessageStatusHandled);
    EXPECT_EQ(first->dispatch(kXoHandlerKindCommand, XoNAME("ping"), nullptr), kXoMessageStatusPassed);
    EXPECT_EQ(first->dispatch(kXoHandlerKindCommand, XoNAME("nothing"), nullptr), kXoMessageStatusNotHandled);
    // A function goes to the function handlers only.
    EXPECT_EQ(first->dispatch(kXoHandlerKindFunction, XoNAME("pong"), nullptr), kXoMessageStatusNotHandled);
    EXPECT_EQ(first->dispatch(kXoHandlerKindFunction, XoNAME("twice"), nullptr), kXoMessageStatusHandled);
    // Two entries, from pong and ping sent as commands. The function dispatch of pong did not run
    // the "on" handler, or there would be a third.
    EXPECT_EQ(Log(), "first;first;");

    target = XoObjectPtr{first, 0};
    XoEngineExecDispatch(context, kXoHandlerKindCommand, XoNAME("bad"), &target, nullptr);
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_NE(ExecErrors().find("675,0,0,bad"), std::string::npos) << ExecErrors();
}

TEST_F(MessageLibraryTest, InsertedScriptsGoToTheHeadAndRemovedOnesStopTakingMessages) {
    third.reset(new TestObject("button", kXoObjectTypeButton, 1007, owner));
    third->script(Logger("on", "ping", "third", true));
    second->script(Logger("on", "ping", "second", true));
    first->script(Logger("on", "ping", "first"));
    // The last argument picks the list, true for the front scripts and false for the back scripts.
    // third goes in after second and so stands ahead of it; both pass ping, which is how it still
    // reaches first.
    XoEngineExecInsertScriptOfObjectInto(context, second, true);
    XoEngineExecInsertScriptOfObjectInto(context, third.get(), true);
    XoAutoRef<XoString> list;
    XoEngineEvalFrontScripts(context, list.out());
    EXPECT_EQ(Utf8(list.get()), "button id 1007 of card id 1002 of the templateControl\n"
                                "button id 1006 of card id 1002 of the templateControl");
    first->send("ping");
    EXPECT_EQ(Log(), "third;second;first;");

    // Inserting one again moves it to the head.
    XoEngineExecInsertScriptOfObjectInto(context, second, true);
    ClearLog();
    first->send("ping");
    // second shows up once, so the repeated insertion did not leave a duplicate entry behind.
    EXPECT_EQ(Log(), "second;third;first;");

    XoEngineExecRemoveScriptFrom(context, second, true);
    ClearLog();
    first->send("ping");
    EXPECT_EQ(Log(), "third;first;");

    XoEngineExecRemoveAllScriptsFrom(context, true);
    ClearLog();
    first->send("ping");
    EXPECT_EQ(Log(), "first;");
    // The reference still holds the earlier text and is released before out() fills it again.
    list.reset();
    XoEngineEvalFrontScripts(context, list.out());
    EXPECT_EQ(Utf8(list.get()), "");
    EXPECT_EQ(context.status, kXoExecStatusNormal);

    // A script that does not parse is refused.
    third->setScriptValue(MakeNativeString("on ping\n  put (\nend ping\n").get());
    third->parseScript(false, true);
    XoEngineExecInsertScriptOfObjectInto(context, third.get(), false);
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "265");
    // The script lists are global, so they are emptied before the test ends.
    XoScriptListsClear();
}

TEST_F(MessageLibraryTest, LocksOfMessagesAndErrorDialogs) {
    first->script(Logger("on", "ping", "first"));
    XoEngineExecLockMessages(context);
    // This is the engine's own way of sending, which the lock stops before the handler runs.
    EXPECT_EQ(first->send("ping"), kXoMessageStatusNotHandled);
    // The script's send delivers even while messages are locked.
    target = XoObjectPtr{first, 0};
    Send("ping");
    EXPECT_EQ(Log(), "first;");
    // Delivering the script's send did not lift the lock.
    EXPECT_TRUE(Xolockmessages);
    XoEngineExecUnlockMessages(context);
    EXPECT_FALSE(Xolockmessages);

    XoEngineExecLockErrors(context);
    EXPECT_TRUE(Xolockerrordialogs);
    // The lock remembers the object of the context that set it, and unlocking forgets that object
    // again.
    EXPECT_TRUE(Xolockerrordialogsobject.refersTo(first));
    XoEngineExecUnlockErrors(context);
    EXPECT_FALSE(Xolockerrordialogs);
    EXPECT_FALSE(Xolockerrordialogsobject.isValid());
}

TEST_F(MessageLibraryTest, MeTheTargetAndValue) {
    first->setNameFromCString("OK");
    XoAutoRef<XoString> text;
    XoEngineEvalMe(context, text.out());
    EXPECT_EQ(Utf8(text.get()), "button \"OK\"");
    text.reset();
    XoEngineEvalTarget(context, text.out());
    EXPECT_EQ(Utf8(text.get()), ""); // no target outside a message
    XoObjectPtr none{nullptr, 0};
    // Asked for as text, a missing target is just empty; asked for as an object, it is an error.
    XoEngineEvalTargetObject(context, none);
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "92");
    // These calls do not go through Send, so the status has to be reset by hand before the next
    // evaluation.
    context.status = kXoExecStatusNormal;

    XoAutoRef<XoValueHeader> value;
    XoEngineEvalValue(context, MakeNativeString("2 ^ 10").get(), value.out());
    XoAutoRef<XoString> number;
    ASSERT_TRUE(context.convertToString(value.get(), number.out()));
    EXPECT_EQ(Utf8(number.get()), "1024");
    value.reset();
    // The power operator has no right operand here, so the text does not parse as an expression
    // and the status turns to error.
    XoEngineEvalValue(context, MakeNativeString("2 ^").get(), value.out());
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_NE(ExecErrors().find("618,"), std::string::npos) << ExecErrors();
}

} // namespace

// The debugger hooks: messages to a debugger script, the held engine, trace depth, breakpoint
// and watch lists as text, the error hook and the message box.
#include "exec/control_flow.h"
#include "exec/global_properties.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "objects/deletion_pool.h"
#include "objects/script_object.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "script/parse/property_ids.h"
#include "script/tests/script_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// An object of the runner that records each message it is sent ("name:p1,p2,...") before its
// own script, or else the test's answer, handles it.
class RecordingObject : public XoScriptObject {
  public:
    // The type name is kept as a pointer, so the caller must pass text that outlives the object,
    // such as a literal.
    RecordingObject(const char* type, uint32_t id) : m_type(type) { setIdValue(id); }

    // Builds the log entry first and then settles who replies. If the test has set an answer, its
    // status is returned and the object's own script is not run; otherwise the base class runs the
    // script as usual.
    uint32_t handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                           XoObject* passed_from) override {
        std::string entry = Utf8(XoNameGetString(message)) + ":";
        XoExecContext context;
        for (XoParameter* parameter = parameters; parameter != nullptr; parameter = parameter->next) {
            XoAutoRef<XoString> text;
            EXPECT_TRUE(context.convertToString(parameter->value.payload.value, text.out()));
            // Comparing with the head of the list leaves out the comma before the first parameter
            // even when that one is empty, so an empty handler name shows up as
            // "traceBreak:,12,4".
            if (parameter != parameters) entry += ",";
            entry += Utf8(text.get());
        }
        // Logged before the message is handled, so entries stand in the order of sending even if
        // handling fails or sends more messages.
        log.push_back(entry);
        if (answer) return answer(Utf8(XoNameGetString(message)));
        return XoScriptObject::handleMessage(kind, message, parameters, passed_from);
    }

    // The debugger's texts name an object by this and its id, as in "button id 1 of the
    // templateControl".
    const char* getTypeName() const override { return m_type; }

    bool setScriptText(const char* text) { return setScript(MakeNativeString(text).get()); }

    std::vector<std::string> log;
    // While this is empty the object's script handles messages. The function gets the message name
    // without its parameters.
    std::function<uint32_t(const std::string&)> answer;

  private:
    const char* m_type;
};

// Weak handles over a set of test objects that count as live while they are in the set, and
// reference texts that name objects by the test's table.
std::set<XoObject*> s_live;
// The whole reference text is the key, quotes included, and the match is exact.
std::map<std::string, XoObject*> s_references;

// An object counts as deleted once it is out of the live set, though the fixture still owns it. A
// test can thus delete an object and bring it back without freeing anything.
XoObject* FakeFetch(XoObjectProxy* proxy) {
    XoObject* object = proxy->get();
    return s_live.count(object) != 0 ? object : nullptr;
}
void FakeAssign(XoObjectHandle& x_handle, XoObject* object) {
    x_handle.assign(object);
}
// An unknown text gives false and leaves the out parameter as it was.
bool FakeResolve(XoExecContext&, XoStringRef text, XoObject*& r_object) {
    auto found = s_references.find(Utf8(text));
    if (found == s_references.end()) return false;
    r_object = found->second;
    return true;
}

// CountingWait raises the count before it compares, so the first wait is number 1, and a limit of
// 0 means that the flag is not set.
int s_waits = 0;
int s_abort_at = 0;
int s_return_at = 0;
// Stands in for the engine's wait while a trace is held. It returns at once and sets the abort or
// return flag at the chosen wait, so a held run ends without real time passing.
void CountingWait(double seconds) {
    EXPECT_EQ(seconds, 10.0);
    s_waits++;
    if (s_waits == s_abort_at) Xotraceabort = true;
    if (s_waits == s_return_at) Xotracereturn = true;
}

// The debugger keeps its state in globals, so the fixture installs fake object services before
// each test and puts the globals back afterwards. Without that, a trace flag or breakpoint of one
// test would act on the next.
class DebuggerTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        // Saved before the next line overwrites it, since TearDown has to restore these services.
        m_saved = XoDebuggerObjects;
        XoDebuggerObjects = {FakeFetch, FakeAssign, FakeResolve};
        button.reset(new RecordingObject("button", 1));
        card.reset(new RecordingObject("card", 3));
        for (RecordingObject* object : {button.get(), card.get()})
            s_live.insert(object);
        // The field reference leads to the card, so an entry read through it is written back as
        // "card id 3 of the templateControl".
        s_references = {{"button 1", button.get()}, {"card 3", card.get()}, {"field \"a,b\"", card.get()}};
        s_waits = s_abort_at = s_return_at = 0;
    }
    // The debugger is finalized first, while the fake services are installed and both objects
    // still exist. The objects are freed after the live set is cleared, so that the set does not
    // hold pointers to freed objects.
    void TearDown() override {
        XoDebuggerFinalize();
        XoDebuggerObjects = m_saved;
        XoDebuggerWait = nullptr;
        Xotracing = false;
        Xotraceuntil = kXoTraceUntilNone;
        Xotracereturn = true;
        Xotraceabort = false;
        Xoexitall = false;
        Xotrydepth = 0;
        // The stack holds pointers to contexts. Those that a test pushed were locals of its body
        // and are gone by now, so their entries must not reach the next test.
        while (Xoexeccontextdepth > 0)
            XoDebuggerPopContext();
        s_live.clear();
        s_references.clear();
        button.reset();
        card.reset();
        XoErrorReset();
        ScriptErrorsFixture::TearDown();
    }

    static std::string Breakpoints() {
        XoAutoRef<XoString> text;
        EXPECT_TRUE(XoDebuggerGetBreakpoints(text.out()));
        return Utf8(text.get());
    }
    static std::string Watches() {
        XoAutoRef<XoString> text;
        EXPECT_TRUE(XoDebuggerGetWatchedVariables(text.out()));
        return Utf8(text.get());
    }
    // Runs the handler of the object's script in a fresh context.
    static uint32_t Run(RecordingObject& object, const char* name) {
        // Starts as null so that a failed lookup can be told apart below.
        XoScriptHandler* handler = nullptr;
        // A fatal assertion cannot be used in a function that returns a value, so a missing
        // handler is recorded here and then gives the error status instead of running a null
        // handler.
        EXPECT_EQ(object.getHandlerList()->findHandler(kXoHandlerKindCommand, XoNAME(name), handler),
                  kXoExecStatusNormal);
        return handler != nullptr ? object.execHandler(handler, nullptr) : kXoExecStatusError;
    }

    std::unique_ptr<RecordingObject> button, card;

  private:
    XoDebuggerObjectServices m_saved{};
};

TEST_F(DebuggerTest, WithoutAnObjectNothingIsSentAndNothingChanges) {
    // This context has no object, so there is nowhere to send the message. The hook must return
    // before it touches trace mode, the result or the context stack.
    XoExecContext context;
    Xotracing = true;
    ASSERT_TRUE(context.setResultCString("kept"));
    EXPECT_EQ(XoDebuggerSendTrace(context, "trace", 4, 2, 0, kXoEmptyString), kXoExecStatusNotHandled);
    EXPECT_TRUE(Xotracing);
    EXPECT_FALSE(Xoexitall);
    EXPECT_EQ(Utf8(static_cast<XoStringRef>(XoResultFetchValue())), "kept");
    EXPECT_EQ(Xoexeccontextdepth, 0);
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(DebuggerTest, AFailingDebuggerMessageEndsTheHookWithItsFailure) {
    // The answer makes the message itself fail. The hook hands that status on, where the test
    // above gets "not handled" for a missing object.
    button->answer = [](const std::string&) { return kXoExecStatusError; };
    XoExecContext context(button.get(), nullptr, nullptr);
    Xotracing = true;
    ASSERT_TRUE(context.setResultCString("kept"));
    EXPECT_EQ(XoDebuggerSendTrace(context, "trace", 4, 2, 0, kXoEmptyString), kXoExecStatusError);
    // Trace mode is off while a message runs and is only turned back on after a handled one.
    EXPECT_FALSE(Xotracing);
    EXPECT_FALSE(Xoexitall);
    // The script's result is put back on the failing path too.
    EXPECT_EQ(Utf8(static_cast<XoStringRef>(XoResultFetchValue())), "kept");
}

// No answer is set, so the object's own "trace" handler runs and returns a value. That value would
// replace the script's result if the hook did not save and restore it.
TEST_F(DebuggerTest, TraceMessagesCarryHandlerLineColumnAndTextAndKeepTheResult) {
    ASSERT_TRUE(button->setScriptText("on mouseUp\n  put 1 into x\nend mouseUp\n"
                                      "on trace\n  return \"debugger's\"\nend trace\n"));
    XoScriptHandler* handler = nullptr;
    ASSERT_EQ(button->getHandlerList()->findHandler(kXoHandlerKindCommand, XoNAME("mouseUp"), handler),
              kXoExecStatusNormal);
    // The handler in the context supplies the name "mouseUp" in the messages. Contexts without one
    // send an empty name.
    XoExecContext context(button.get(), button->getHandlerList(), handler);
    ASSERT_TRUE(context.setResultCString("script's"));
    EXPECT_EQ(XoDebuggerSendTrace(context, "trace", 7, 3, 0, MakeNativeString("note").get()),
              kXoExecStatusNormal);
    EXPECT_EQ(XoDebuggerSendTrace(context, "trace", 8, 1, 0, kXoEmptyString), kXoExecStatusNormal);
    // The empty text of the second call adds no parameter, so its message ends after the column.
    EXPECT_EQ(button->log, (std::vector<std::string>{"trace:mouseUp,7,3,note", "trace:mouseUp,8,1"}));
    EXPECT_EQ(Utf8(static_cast<XoStringRef>(XoResultFetchValue())), "script's");
    // Depth and hold count are back at zero, so the hook undid its own push and its hold on
    // deleted objects.
    EXPECT_EQ(Xoexeccontextdepth, 0);
    EXPECT_EQ(XoDeletedObjectPool::getHoldCount(), 0);
}

TEST_F(DebuggerTest, TraceResumesOnlyAtTheRequestedDepth) {
    XoExecContext context(button.get(), nullptr, nullptr);
    button->answer = [](const std::string&) { return kXoExecStatusNormal; };
    // Set once for all rows. The row that matches clears it to kXoTraceUntilNone, so that row has
    // to come last.
    Xotraceuntil = 2;
    XoExecContext frames[3];
    struct Case {
        uint16_t depth;
        size_t messages;
        uint32_t until_after;
    };
    const Case cases[] = {{1, 0, 2}, {3, 0, 2}, {2, 1, kXoTraceUntilNone}};
    for (const Case& c : cases) {
        // Each row builds its depth from an empty stack. For depth 2 it pushes two frames, which
        // equals Xotraceuntil, so one message goes out; depths 1 and 3 send none and leave the
        // value at 2.
        while (Xoexeccontextdepth > 0)
            XoDebuggerPopContext();
        for (uint16_t i = 0; i < c.depth; i++)
            ASSERT_TRUE(XoDebuggerPushContext(frames[i]));
        Xotracing = true;
        button->log.clear();
        XoDebuggerTrace(context, 5, 1);
        EXPECT_EQ(button->log.size(), c.messages) << "depth " << c.depth;
        EXPECT_EQ(Xotraceuntil, c.until_after) << "depth " << c.depth;
    }
}

TEST_F(DebuggerTest, TheContextStackStopsRecordingAtItsLimitButMessagesAreStillSent) {
    XoExecContext frames[100]; // the stack holds 100 contexts
    for (XoExecContext& frame : frames)
        ASSERT_TRUE(XoDebuggerPushContext(frame));
    XoExecContext extra;
    // The context after the hundredth is refused instead of overwriting an entry.
    EXPECT_FALSE(XoDebuggerPushContext(extra));
    XoExecContext context(button.get(), nullptr, nullptr);
    button->answer = [](const std::string&) { return kXoExecStatusNotHandled; };
    // The stack is still full here, yet the message reaches the object, and the stack is the same
    // afterwards.
    EXPECT_EQ(XoDebuggerSendTrace(context, "traceBreak", 2, 1, 0, kXoEmptyString), kXoExecStatusNotHandled);
    EXPECT_EQ(button->log.size(), 1u);
    EXPECT_EQ(Xoexeccontextdepth, 100);
    EXPECT_EQ(Xoexeccontexts[99], &frames[99]);
}

TEST_F(DebuggerTest, BreakpointsAreReadFromTextAndWrittenBack) {
    // The text is what a script would set, and the expected value is the list as it is written
    // back, with objects by type and id.
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"button 1,12\ncard 3,5,x > 2",
         "button id 1 of the templateControl,12\ncard id 3 of the templateControl,5,x > 2"},
        // Line 0, an unresolved reference and a line without a comma are dropped.
        {"button 1,0\nnowhere,4\nbutton 1\ncard 3,9", "card id 3 of the templateControl,9"},
        // A comma inside double quotes belongs to the reference; later commas stay in the condition.
        {"field \"a,b\",7,a,b", "card id 3 of the templateControl,7,a,b"},
        {"card 3,-2\ncard 3,x", ""},
    };
    XoExecContext context(button.get(), nullptr, nullptr);
    for (const Case& c : cases) {
        // Setting the list replaces the one before, so no row sees the breakpoints of an earlier
        // row.
        ASSERT_TRUE(XoDebuggerSetBreakpoints(context, MakeNativeString(c.text).get()));
        EXPECT_EQ(Breakpoints(), c.expected) << c.text;
    }
    // This relies on the last row, in which a negative line and a line that is not a number both
    // drop out and leave the list empty.
    EXPECT_EQ(XoDebuggerBreakpointCount(), 0);
    EXPECT_FALSE(XoDebuggerIsActive());
}

TEST_F(DebuggerTest, BreakpointsOfDeletedOrClearedObjectsAreLeftOut) {
    XoExecContext context(button.get(), nullptr, nullptr);
    ASSERT_TRUE(
        XoDebuggerSetBreakpoints(context, MakeNativeString("button 1,12\ncard 3,5\nbutton 1,14").get()));
    // The button now counts as deleted, so its two entries are not written. They stay in the list
    // and appear again once the button is live.
    s_live.erase(button.get());
    EXPECT_EQ(Breakpoints(), "card id 3 of the templateControl,5");
    // Clearing one object's breakpoints empties those entries (and those of deleted objects) in place.
    s_live.insert(button.get());
    XoDebuggerClearBreakpoints(card.get());
    EXPECT_EQ(Breakpoints(), "button id 1 of the templateControl,12\nbutton id 1 of the templateControl,14");
    // The emptied card entry keeps its place, so the count is 3 although two breakpoints are
    // written.
    EXPECT_EQ(XoDebuggerBreakpointCount(), 3);
    // Null clears the breakpoints of all objects, and the count does go to zero here.
    XoDebuggerClearBreakpoints(nullptr);
    EXPECT_EQ(XoDebuggerBreakpointCount(), 0);
}

TEST_F(DebuggerTest, EveryMatchingBreakpointOfTheRunningObjectSendsItsCondition) {
    XoExecContext context(button.get(), nullptr, nullptr);
    ASSERT_TRUE(XoDebuggerSetBreakpoints(
        context, MakeNativeString("button 1,12,a\ncard 3,12,b\nbutton 1,13,c\nbutton 1,12").get()));
    button->answer = [](const std::string&) { return kXoExecStatusNotHandled; };
    XoDebuggerTrace(context, 12, 4);
    // The condition "a" is sent as text in the last parameter, and an entry without a condition
    // sends none. Both go out, in list order.
    EXPECT_EQ(button->log, (std::vector<std::string>{"traceBreak:,12,4,a", "traceBreak:,12,4"}));
    EXPECT_TRUE(card->log.empty());
}

TEST_F(DebuggerTest, HandlersNamedMessageAreNeverTraced) {
    ASSERT_TRUE(button->setScriptText("on message\n  put 1 into x\nend message\n"));
    button->answer = [](const std::string&) { return kXoExecStatusNormal; };
    // Trace mode is on, so a handler with another name would send a message for its first line,
    // each statement and its end.
    Xotracing = true;
    EXPECT_EQ(Run(*button, "message"), kXoExecStatusNormal);
    EXPECT_TRUE(button->log.empty());
}

TEST_F(DebuggerTest, ATracedHandlerReportsFirstLineStatementsAndEndLine) {
    ASSERT_TRUE(button->setScriptText("on mouseUp\n  put 1 into x\n  put 2 into y\nend mouseUp\n"));
    s_references["this"] = button.get();
    // The traced stack keeps trace mode on after each handled message.
    XoDebuggerObjects.assign(Xotracestack, button.get());
    button->answer = [](const std::string&) { return kXoExecStatusNormal; };
    Xotracing = true;
    EXPECT_EQ(Run(*button, "mouseUp"), kXoExecStatusNormal);
    // Column 0 marks the handler's first and end lines, while the two statements carry column 1.
    EXPECT_EQ(button->log, (std::vector<std::string>{"trace:mouseUp,1,0", "trace:mouseUp,2,1",
                                                     "trace:mouseUp,3,1", "trace:mouseUp,4,0"}));
    EXPECT_TRUE(Xotracing);
}

TEST_F(DebuggerTest, AnAbortDuringAHeldTraceWaitsForReturnThenStopsTheScript) {
    ASSERT_TRUE(button->setScriptText("global gSteps\non mouseUp\n  put 1 into gSteps\n  put 2 into gSteps\n"
                                      "end mouseUp\n"));
    XoDebuggerObjects.assign(Xotracestack, button.get());
    XoDebuggerWait = CountingWait;
    // The abort comes at the first wait and the return at the third. The abort does not end the
    // hold by itself, so three waits are counted before the script stops.
    s_abort_at = 1;
    s_return_at = 3;
    // The debugger handles the first trace and leaves the engine held.
    button->answer = [](const std::string&) { return kXoExecStatusNormal; };
    Xotracing = true;
    // A stopped run ends with the normal status. The stop shows in Xoexitall, and the abort flag
    // is cleared once it has been acted on.
    EXPECT_EQ(Run(*button, "mouseUp"), kXoExecStatusNormal);
    EXPECT_EQ(s_waits, 3);
    EXPECT_TRUE(Xoexitall);
    EXPECT_FALSE(Xotraceabort);
    EXPECT_EQ(button->log, (std::vector<std::string>{"trace:mouseUp,2,0"}));
    // The body never ran.
    XoVariable* steps = XoVariableFindGlobal(XoNAME("gSteps"));
    XoExecContext context;
    XoAutoRef<XoString> text;
    // The global may exist without a value or not exist at all. Either shows that no "put" ran,
    // since the first would have stored 1.
    ASSERT_TRUE(steps == nullptr || context.convertToString(steps->getValue(), text.out()));
    EXPECT_TRUE(steps == nullptr || XoStringIsEmpty(text.get()));
}

TEST_F(DebuggerTest, AFailedStatementIsRetriedAfterTheDebuggerHandledIt) {
    ASSERT_TRUE(button->setScriptText(
        "global gAddend, gSum\non mouseUp\n  put gAddend + 1 into gSum\nend mouseUp\n"));
    // The pointer is kept for the answer below, which changes the same variable in the middle of
    // the run.
    XoVariable* addend = XoVariableEnsureGlobal(XoNAME("gAddend"));
    ASSERT_NE(addend, nullptr);
    // This text makes the addition fail the first time.
    addend->setValue(MakeNativeString("not a number").get());
    XoDebuggerObjects.assign(Xotracestack, button.get());
    // The debugger mends the variable when it is told of the error.
    button->answer = [addend](const std::string& message) {
        if (message == "traceError") {
            XoAutoRef<XoNumber> two;
            EXPECT_TRUE(XoNumberCreateWithInteger(2, two.out()));
            addend->setValue(two.get());
        }
        return kXoExecStatusNormal;
    };
    Xotracing = true;
    // The statement fails, the answer sets gAddend to 2, and the repeated statement stores 2 + 1,
    // so gSum is 3 and the run ends normally.
    EXPECT_EQ(Run(*button, "mouseUp"), kXoExecStatusNormal);
    // Entries 0 and 1 are the traces of the first line and of the statement. The error report
    // follows as entry 2, and the check guards the indexing below.
    ASSERT_GE(button->log.size(), 3u);
    // A result of 0 from rfind with position 0 means that the entry starts with this text. The
    // rest is the error list, in which the codes are then searched for.
    EXPECT_EQ(button->log[2].rfind("traceError:mouseUp,3,1,", 0), 0u) << button->log[2];
    EXPECT_NE(button->log[2].find("241,3,1"), std::string::npos) << button->log[2];
    EXPECT_NE(button->log[2].find("353,3,1,button id 1 of the templateControl"), std::string::npos)
        << button->log[2];
    XoVariable* sum = XoVariableFindGlobal(XoNAME("gSum"));
    ASSERT_NE(sum, nullptr);
    XoExecContext context;
    XoAutoRef<XoString> text;
    ASSERT_TRUE(context.convertToString(sum->getValue(), text.out()));
    EXPECT_EQ(Utf8(text.get()), "3");
    // The error list was the debugger's to see; the run has no error of its own.
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "");
}

TEST_F(DebuggerTest, WithoutTraceModeAFailureIsReportedOnceAndThenFails) {
    ASSERT_TRUE(button->setScriptText("on mouseUp\n  put \"a\" + 1 into x\nend mouseUp\n"));
    XoExecContext context(button.get(), nullptr, nullptr);
    ASSERT_TRUE(XoDebuggerSetBreakpoints(context, MakeNativeString("button 1,90").get()));
    button->answer = [](const std::string&) { return kXoExecStatusNormal; };
    // The answer is the same as in the retry test, but with trace mode off a handled "traceError"
    // does not repeat the statement, and the failure stands.
    EXPECT_EQ(Run(*button, "mouseUp"), kXoExecStatusError);
    ASSERT_EQ(button->log.size(), 1u);
    EXPECT_EQ(button->log[0].rfind("traceError:", 0), 0u);
    // Inside a "try" nothing is offered.
    button->log.clear();
    // Cleared so that a lock left by the first failure cannot be what keeps the second message
    // back; the "try" depth has to do that.
    Xoerrorlock = 0;
    Xotrydepth = 1;
    EXPECT_EQ(Run(*button, "mouseUp"), kXoExecStatusError);
    EXPECT_TRUE(button->log.empty());
}

// No answer is set, so the script's own "traceError" handler runs and fails as well. Offering that
// second failure would call the handler again, and again for each new failure.
TEST_F(DebuggerTest, AnErrorWhileTraceErrorIsHandledSendsNoSecondTraceError) {
    ASSERT_TRUE(button->setScriptText("on mouseUp\n  put \"a\" + 1 into x\nend mouseUp\n"
                                      "on traceError\n  put \"b\" + 1 into y\nend traceError\n"));
    XoExecContext context(button.get(), nullptr, nullptr);
    ASSERT_TRUE(XoDebuggerSetBreakpoints(context, MakeNativeString("button 1,90").get()));
    EXPECT_EQ(Run(*button, "mouseUp"), kXoExecStatusError);
    size_t reports = 0;
    for (const std::string& entry : button->log)
        reports += entry.rfind("traceError:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reports, 1u);
    // The one entry is the report counted above, so no trace or breakpoint message was sent
    // either.
    EXPECT_EQ(button->log.size(), 1u);
}

TEST_F(DebuggerTest, TheMessageBoxShowsTextUnlessTheDebuggerHandlesIt) {
    struct Case {
        uint32_t answer;
        const char* text;
        const char* shown;
    };
    // A newline is added if the text lacks one, so "hello" gives "hello\n" and "done\n" stays as
    // it is. A passed message counts as not handled and the text is shown; a handled one shows
    // nothing.
    const Case cases[] = {
        {kXoExecStatusNotHandled, "hello", "hello\n"},
        {kXoExecStatusNotHandled, "done\n", "done\n"},
        {kXoExecStatusPass, "passed", "passed\n"},
        {kXoExecStatusNormal, "kept", ""},
    };
    XoExecContext context(button.get(), nullptr, nullptr);
    context.line = 6;
    for (const Case& c : cases) {
        button->log.clear();
        // The lambda refers to the row of this round, and the next round replaces it before it
        // sends anything.
        button->answer = [&c](const std::string&) { return c.answer; };
        testing::internal::CaptureStdout();
        XoDebuggerSetMessage(context, MakeNativeString(c.text).get());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown) << c.text;
        EXPECT_EQ(button->log, (std::vector<std::string>{"msgchanged:,6"}));
    }
    // Without an object the text is shown at once.
    XoExecContext bare;
    testing::internal::CaptureStdout();
    XoDebuggerSetMessage(bare, MakeNativeString("hello").get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\n");
}

TEST_F(DebuggerTest, WatchedVariablesAreReadFromTextAndWrittenBack) {
    XoExecContext context(button.get(), nullptr, nullptr);
    // The fields are object, handler, variable and condition. The third entry drops out because
    // its object is unknown, and the fourth because it names a handler without an object. In the
    // last one, the comma in "a,b" stays in the condition.
    ASSERT_TRUE(XoDebuggerSetWatchedVariables(
        context,
        MakeNativeString("button 1,mouseUp,x,x > 2\n,,gTotal,\nnowhere,h,y,\n,handler,w,\ncard 3,h,z,a,b")
            .get()));
    // A watch needs an object that resolves, unless it names neither object nor handler.
    EXPECT_EQ(Watches(), "button id 1 of the templateControl,mouseUp,x,x > 2\n,,gTotal,\ncard id 3 of the "
                         "templateControl,h,z,a,b");
    // Unlike a breakpoint, a watch on a deleted object is still written, with its object field
    // empty.
    s_live.erase(button.get());
    EXPECT_EQ(Watches(), ",mouseUp,x,x > 2\n,,gTotal,\ncard id 3 of the templateControl,h,z,a,b");
    XoDebuggerClearWatchedVariables();
    EXPECT_EQ(Watches(), "");
}

TEST_F(DebuggerTest, TheFirstApplicableWatchReportsAChangeWhenItsConditionHolds) {
    ASSERT_TRUE(button->setScriptText("on mouseUp\nend mouseUp\n"));
    XoScriptHandler* handler = nullptr;
    ASSERT_EQ(button->getHandlerList()->findHandler(kXoHandlerKindCommand, XoNAME("mouseUp"), handler),
              kXoExecStatusNormal);
    XoExecContext context(button.get(), button->getHandlerList(), handler);
    context.line = 9;
    button->answer = [](const std::string&) { return kXoExecStatusNotHandled; };
    XoVariable* global = XoVariableEnsureGlobal(XoNAME("gWatched"));
    ASSERT_NE(global, nullptr);
    global->setValue(MakeNativeString("5").get());
    // The local has the name of the global but the value 7 instead of 5, so the value in a message
    // shows which of the two was reported.
    std::unique_ptr<XoVariable> local(XoVariable::Create(XoNAME("gWatched")));
    ASSERT_NE(local, nullptr);
    local->setValue(MakeNativeString("7").get());

    struct Case {
        const char* watches;
        bool on_global;
        const char* expected; // the message, or empty for none
    };
    // Names match without regard to case, and the message uses the variable's own spelling:
    // "gwatched" reports "gWatched", and "mouseup" matches the handler "mouseUp". An entry for the
    // card does not apply to the button, so the search goes on to the next entry.
    const Case cases[] = {
        {",,gwatched,", true, "updateVariable:9,gWatched,5"},
        // A watch on a global does not apply to a local of the name.
        {",,gWatched,", false, ""},
        {"button 1,mouseup,gWatched,", false, "updateVariable:9,gWatched,7"},
        {",otherHandler,gWatched,\n,,gWatched,", true, "updateVariable:9,gWatched,5"},
        {"card 3,,gWatched,\n,,gWatched,", true, "updateVariable:9,gWatched,5"},
        {",,gWatched,4 > 2", true, "updateVariable:9,gWatched,5"},
        {",,gWatched,4 < 2", true, ""},
        // Only the first applicable entry is examined.
        {",,gWatched,4 < 2\n,,gWatched,", true, ""},
        // A condition that fails to evaluate reports nothing and fails nothing.
        {",,gWatched,1 +", true, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(XoDebuggerSetWatchedVariables(context, MakeNativeString(c.watches).get()));
        button->log.clear();
        // Reset for each row, so that a status seen after the check comes from this row.
        context.status = kXoExecStatusNormal;
        XoDebuggerCheckWatchedVariables(context, c.on_global ? *global : *local);
        std::string sent = button->log.empty() ? "" : button->log[0];
        EXPECT_EQ(sent, c.expected) << c.watches;
        EXPECT_LE(button->log.size(), 1u) << c.watches;
        EXPECT_EQ(context.status, kXoExecStatusNormal) << c.watches;
        // The row "1 +" does not parse, and its errors must not end up in the script's lists. The
        // debugger evaluates conditions in the middle of a run, where a leftover error would be
        // taken for the script's own.
        EXPECT_EQ(ExecErrors(), "") << c.watches;
        EXPECT_EQ(ParseErrors(), "") << c.watches;
        Xoparseerrors.clear();
    }
}

TEST_F(DebuggerTest, TheSteeringPropertiesReadAndWriteTheirState) {
    XoExecContext context(button.get(), nullptr, nullptr);
    struct Case {
        uint32_t property;
        const char* value;
        bool accepted;
        const char* read_back;
    };
    // The rows build on each other: a refused value leaves the old one, so "65536" and "-1" both
    // read back the 65535 set by the row before them. 65535 is the highest value accepted.
    const Case cases[] = {
        {kXoPropertyIdTraceuntil, "3", true, "3"},
        {kXoPropertyIdTraceuntil, "65535", true, "65535"},
        {kXoPropertyIdTraceuntil, "65536", false, "65535"},
        {kXoPropertyIdTraceuntil, "-1", false, "65535"},
        {kXoPropertyIdTracereturn, "false", true, "false"},
        {kXoPropertyIdTraceabort, "true", true, "true"},
        {kXoPropertyIdBreakpoints, "card 3,5,x > 2", true, "card id 3 of the templateControl,5,x > 2"},
        {kXoPropertyIdWatchedvariables, ",,gTotal,", true, ",,gTotal,"},
    };
    for (const Case& c : cases) {
        const XoPropertyInfo* row = XoGlobalPropertyFind(c.property, false, false);
        ASSERT_NE(row, nullptr) << c.value;
        context.status = kXoExecStatusNormal;
        XoExecValue incoming;
        // Each value goes in as a string, also for the number and true or false properties, so the
        // test covers the setter's conversion too.
        XoExecValueSetValue(incoming, MakeNativeString(c.value).take());
        EXPECT_EQ(XoPropertyInvokeSetter(context, *row, XoPropertyTarget{}, incoming), c.accepted) << c.value;
        // A refused value may leave a failed status in the context, which must not carry over into
        // the read.
        context.status = kXoExecStatusNormal;
        XoExecValue value = XoExecValueMakeNull();
        ASSERT_TRUE(XoPropertyInvokeGetter(context, *row, XoPropertyTarget{}, value)) << c.value;
        XoAutoRef<XoString> text;
        // The getter may give another type than a string, so its value is converted before the
        // comparison.
        ASSERT_TRUE(XoExecValueConvertInPlace(context, value, kXoExecValueTypeString));
        text.reset(value.payload.string);
        EXPECT_EQ(Utf8(text.get()), c.read_back) << c.value;
    }
    EXPECT_EQ(XoGlobalPropertyPendingName(kXoPropertyIdBreakpoints), nullptr);
}

} // namespace

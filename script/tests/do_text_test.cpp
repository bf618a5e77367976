// Text run as statements ("do"): declarations in the text, several lines, the running handler's
// names seen from the text, and the errors reported at the position of the "do".
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "objects/script_object.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DoTextTest : public ScriptErrorsFixture {
  protected:
    // Installs "on t <parameters>" with the body and runs it with one parameter "p".
    uint32_t RunHandler(const std::string& body, long fail_at = -1) {
        std::string script = "on t x\n  global gOut\n  put empty into gOut\n";
        script += body;
        script += "\nend t\n";
        if (!object.setScript(MakeNativeString(script).get())) {
            ADD_FAILURE() << ParseErrors();
            return kXoExecStatusError;
        }
        XoScriptHandler* handler = nullptr;
        if (object.getHandlerList()->findHandler(kXoHandlerKindCommand, XoNAME("t"), handler) !=
            kXoExecStatusNormal) {
            ADD_FAILURE() << "no handler";
            return kXoExecStatusError;
        }
        XoParameter parameter;
        parameter.setValue(MakeNativeString("p").get());
#ifdef TARVISH_FAULT_INJECTION
        XoMemoryFailAfter(fail_at);
#else
        (void)fail_at;
#endif
        uint32_t status = object.execHandler(handler, &parameter);
#ifdef TARVISH_FAULT_INJECTION
        XoMemoryFailAfter(-1);
#endif
        return status;
    }

    static std::string Global(const char* name) {
        XoVariable* variable = XoVariableFindGlobalByCString(name);
        if (variable == nullptr) return "<none>";
        XoExecContext context;
        XoAutoRef<XoString> text;
        if (!context.convertToString(variable->getValue(), text.out())) return "<error>";
        return Utf8(text.get());
    }

    XoScriptObject object;
};

struct RunCase {
    const char* name;
    const char* body;
    const char* out;        // gOut afterwards
    const char* exec_codes; // codes of the execution error list, in order
};

TEST_F(DoTextTest, DeclarationsAndSeveralLinesRunInTheHandler) {
    const RunCase cases[] = {
        {"local with value", R"(  do "local v = 4" & return & "put v + 1 into gOut")", "5", ""},
        {"local without value is empty", R"(  do "local v" & return & "put v & 1 into gOut")", "1", ""},
        {"several names", R"(  do "local a, b = 2" & return & "put a & b into gOut")", "2", ""},
        {"constant", R"(  do "constant k = -3" & return & "put k into gOut")", "-3", ""},
        {"global", R"(  do "global gDoSet" & return & "put 8 into gDoSet" & return & "put gDoSet into gOut")",
         "8", ""},
        {"declaration after a statement",
         R"(  do "put 1 into gOut" & return & "local q = 9" & return & "put q after gOut")", "19", ""},
        {"handler local seen", "  local tA = \"a\"\n  do \"put tA & x into gOut\"", "ap", ""},
        {"text changes handler local", "  local tB = 1\n  do \"add 4 to tB\"\n  put tB into gOut", "5", ""},
        {"declaration lasts for the run", "  do \"local w = 2\"\n  do \"put w * 3 into gOut\"", "6", ""},
        {"blank lines and comments",
         R"(  do return & "  -- note" & return & "local c = 1 -- why" & return & return & "put c into gOut")",
         "1", ""},
        // A name the handler already resolves cannot be declared again.
        {"parameter declared", R"(  do "local x")", "", "161,241"},
        {"declared twice", "  do \"local w\"\n  do \"local w\"", "", "161,241"},
        {"constant without value", R"(  do "constant k")", "", "161,241"},
        {"second line fails to run", R"(  do "put 1 into gOut" & return & "put 1 / into gOut")", "",
         "161,241"},
        {"second statement fails", R"(  do "put 2 into gOut" & return & "put item 1 of (1 / 0) into gOut")",
         "2", "162,241"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        uint32_t status = RunHandler(c.body);
        std::string codes = ErrorCodes(Xoexecerrors, false);
        // Ignore errors of the failing statement itself; the ones of "do" and the handler matter.
        std::string kept;
        for (const char* code : {"160", "161", "162", "165", "166", "167", "241"})
            if (codes.find(code) != std::string::npos) {
                if (!kept.empty()) kept += ',';
                kept += code;
            }
        EXPECT_EQ(kept, c.exec_codes) << ExecErrors();
        EXPECT_EQ(status, *c.exec_codes == '\0' ? kXoExecStatusNormal : kXoExecStatusError);
        EXPECT_EQ(Global("gOut"), c.out);
    }
}

// Locals the text declares end with the run, so that running the handler again declares them anew.
TEST_F(DoTextTest, DeclarationsEndWithTheRun) {
    for (int run = 0; run < 3; run++) {
        SCOPED_TRACE(run);
        EXPECT_EQ(RunHandler("  do \"local v = 3\" & return & \"put v after gOut\"\n"
                             "  do \"put v after gOut\""),
                  kXoExecStatusNormal)
            << ExecErrors();
        EXPECT_EQ(Global("gOut"), "33");
    }
}

// "exit repeat" inside the text ends the text only: the loop around the "do" goes on.
TEST_F(DoTextTest, FlowOfControlEndsTheTextOnly) {
    EXPECT_EQ(
        RunHandler("  repeat with i = 1 to 3\n"
                   "    do \"put i after gOut\" & return & \"exit repeat\" & return & \"put 0 after gOut\"\n"
                   "  end repeat\n"
                   "  do \"exit t\"\n"
                   "  put \"!\" after gOut"),
        kXoExecStatusNormal)
        << ExecErrors();
    EXPECT_EQ(Global("gOut"), "123!");
}

// Errors of the text are placed at the line and column given to it, with the text as hint.
TEST_F(DoTextTest, ErrorsCarryTheCallersPositionAndTheText) {
    struct PositionCase {
        const char* text;
        const char* first_error;
    };
    const PositionCase cases[] = {
        {"put 1 /", "161,7,2,put 1 /"},  {"local 5", "161,7,2,local 5"}, {"put 1\n2", "166,7,2,2"},
        {"put 1\nelse", "167,7,2,else"}, {"put item 1 of (1 / 0)", ""},
    };
    XoHandlerList list;
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.text);
        Clear();
        XoExecContext context(nullptr, &list, nullptr);
        context.doScriptText(MakeNativeString(c.text).get(), 7, 2);
        EXPECT_EQ(context.status, kXoExecStatusError);
        std::string errors = ExecErrors();
        if (*c.first_error != '\0') {
            EXPECT_EQ(errors.substr(0, errors.find('\n')), c.first_error);
        } else {
            // A run failure is reported last, after the failing statement's own lines.
            EXPECT_EQ(errors.substr(errors.rfind('\n') + 1), "162,7,2,put item 1 of (1 / 0)");
        }
    }
}

class PressedAbortKey : public XoDisplay {
  public:
    bool parseColor(XoStringRef, XoColor&) override { return false; }
    bool pollAbortKey() override {
        polls++;
        return true;
    }
    int polls = 0;
};

// The abort key is asked for once the whole text ran; pressed, the text fails with 160 and the
// statements' effects stay.
TEST_F(DoTextTest, AbortKeyAfterTheTextFailsWith160) {
    PressedAbortKey display;
    XoDisplay* saved = Xoscreen;
    Xoscreen = &display;
    XoHandlerList list;
    XoExecContext context(nullptr, &list, nullptr);
    context.doScriptText(MakeNativeString("global gAbort\nput 4 into gAbort").get(), 3, 5);
    Xoscreen = saved;
    EXPECT_EQ(display.polls, 1);
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(ExecErrors(), "160,3,5");
    EXPECT_EQ(Global("gAbort"), "4");
}

#ifdef TARVISH_FAULT_INJECTION
// Running out of memory anywhere while text declares and runs fails the run cleanly: no crash,
// no leak (the sanitizers check), and the handler can run again afterwards.
TEST_F(DoTextTest, OutOfMemoryWhileDeclaringFailsCleanly) {
    const char* body = "  do \"local v = 4, w\" & return & \"constant k = 2\" & return & \"global gDoMem\" & "
                       "return & \"put v * k & w into gOut\"\n"
                       "  do \"put v after gOut\"";
    long before = XoMemoryAllocationCount();
    ASSERT_EQ(RunHandler(body), kXoExecStatusNormal) << ExecErrors();
    long allocations = XoMemoryAllocationCount() - before;
    ASSERT_GT(allocations, 0);
    for (long n = 0; n < allocations; n++) {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        Clear();
        uint32_t status = RunHandler(body, n);
        EXPECT_TRUE(status == kXoExecStatusNormal || status == kXoExecStatusError) << status;
        XoErrorRef error;
        if (XoErrorCatch(error)) XoValueRelease(error);
    }
    Clear();
    EXPECT_EQ(RunHandler(body), kXoExecStatusNormal) << ExecErrors();
    EXPECT_EQ(Global("gOut"), "84");
}
#endif

} // namespace

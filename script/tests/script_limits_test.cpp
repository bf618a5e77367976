// The limits that keep hostile scripts from corrupting or crashing the engine: the 16-bit slots
// and counts of the parser refuse the next name instead of wrapping, deep trees are destroyed
// without recursion, and every recursive path stops at the recursion limit, also on a thread
// whose stack is small.
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/message_path.h"
#include "objects/script_object.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/stack_guard.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_error_codes.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <initializer_list>
#include <string>

namespace {

std::string Repeat(const std::string& text, int count) {
    std::string out;
    out.reserve(text.size() * count);
    for (int i = 0; i < count; i++)
        out += text;
    return out;
}

// The parts joined in order. Built by appending: g++ 12's optimiser reports a false overlap
// (-Wrestrict) for a literal prepended to a temporary string.
std::string Join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& part : parts)
        out += part;
    return out;
}

// The code of the list's first line.
std::string FirstCode(XoScriptErrorList& list) {
    std::string codes = ErrorCodes(list);
    return codes.substr(0, codes.find(','));
}

class ScriptLimitsTest : public ScriptErrorsFixture {};

TEST_F(ScriptLimitsTest, TheNameAfterTheLastLocalSlotIsRefused) {
    XoHandlerList list;
    ASSERT_TRUE(list.parseString(nullptr, MakeNativeString("on t\nend t\n").get())) << ParseErrors();
    XoScriptHandler* handler = nullptr;
    ASSERT_EQ(list.findHandler(kXoHandlerKindCommand, XoNAME("t"), handler), kXoExecStatusNormal);
    // "it" holds the first slot; every later name gets a slot of its own up to the last one.
    uint32_t declared = 1;
    uint32_t last_index = 0;
    for (; declared < kXoVariableSlotCount; declared++) {
        XoAutoRef<XoName> name;
        ASSERT_TRUE(XoNameCreate(MakeNativeString(Join({"v", std::to_string(declared)})).get(), name.out()));
        XoExpression* reference = nullptr;
        ASSERT_EQ(handler->declareLocal(name.get(), nullptr, reference), kXoParseStatusNormal) << declared;
        last_index = static_cast<XoVariableReference*>(reference)->index;
        delete reference;
    }
    EXPECT_EQ(last_index, kXoVariableSlotCount - 1);
    XoExpression* reference = nullptr;
    EXPECT_EQ(handler->declareLocal(XoNAME("oneTooMany"), nullptr, reference), kXoParseStatusError);
    EXPECT_EQ(reference, nullptr);
    EXPECT_EQ(ParseErrors(), "1,0,0,oneTooMany");
}

TEST_F(ScriptLimitsTest, ParenthesesNestUpToTheSixteenBitDepth) {
    // 65535 levels parse (and their tree is destroyed without recursion); one more is refused
    // with the count error instead of wrapping the depth to 0.
    for (int depth : {65535, 65536}) {
        SCOPED_TRACE(depth);
        std::string text = Join({Repeat("(", depth), "1", Repeat(")", depth)});
        XoScriptPoint point;
        ASSERT_TRUE(point.initFromString(MakeNativeString(text).get()));
        XoExpression* expression = nullptr;
        XoParseStatus status = point.parseExpression(false, false, expression);
        delete expression;
        if (depth == 65535) {
            EXPECT_EQ(status, kXoParseStatusNormal) << ParseErrors();
        } else {
            EXPECT_EQ(status, kXoParseStatusError);
            EXPECT_EQ(ErrorCodes(Xoparseerrors), "1") << ParseErrors();
        }
        Clear();
    }
}

TEST_F(ScriptLimitsTest, AnOperatorChainFarDeeperThanTheStackIsDestroyed) {
    std::string text = Join({"1", Repeat("&1", 300000)});
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromString(MakeNativeString(text).get()));
    XoExpression* expression = nullptr;
    ASSERT_EQ(point.parseExpression(false, false, expression), kXoParseStatusNormal) << ParseErrors();
    // Evaluating it stops at the recursion limit.
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    expression->eval(context, value);
    EXPECT_TRUE(context.hasError());
    EXPECT_EQ(FirstCode(Xoexecerrors), "2") << ExecErrors();
    XoExecValueRelease(value);
    delete expression;
}

// The deep scripts of the small-stack test, each of which must end with the recursion error.
struct DeepScript {
    const char* name;
    std::string script;
};

std::vector<DeepScript> DeepScripts() {
    return {
        {"handler calls",
         "on startup\n  put deeper(1)\nend startup\nfunction deeper n\n  return deeper(n + 1)\nend deeper\n"},
        {"do text runs itself", "on startup\n  put \"do x\" into x\n  do x\nend startup\n"},
        {"operator chain", Join({"on startup\n  put 1", Repeat("+1", 40000), "\nend startup\n"})},
        {"nested repeat", Join({"on startup\n", Repeat("repeat 1 times\n", 38000),
                                Repeat("end repeat\n", 38000), "end startup\n"})},
        {"nested function arguments",
         Join({"on startup\n  put ", Repeat("abs(", 30000), "1", Repeat(")", 30000), "\nend startup\n"})},
    };
}

struct ThreadRun {
    const DeepScript* script;
    bool parsed = false;
    uint32_t status = 0;
};

void* RunOnThread(void* argument) {
    ThreadRun& run = *static_cast<ThreadRun*>(argument);
    Xostackbase = __builtin_frame_address(0);
    XoScriptObject object;
    run.parsed = object.setScript(MakeNativeString(run.script->script).get());
    if (run.parsed) run.status = object.sendMessage(XoNAME("startup"), nullptr, kXoHandlerKindCommand);
    Xostackbase = nullptr;
    return nullptr;
}

TEST_F(ScriptLimitsTest, EveryRecursivePathStopsOnASmallStack) {
    // A stack of 1 MB, far less than the main thread's: the guard measures the room that is
    // left as well as the distance from the driving frame.
    for (const DeepScript& script : DeepScripts()) {
        SCOPED_TRACE(script.name);
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_attr_init(&attributes), 0);
        ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1024 * 1024), 0);
        ThreadRun run{&script};
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, RunOnThread, &run), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        if (run.parsed) {
            EXPECT_EQ(run.status, kXoExecStatusError);
            EXPECT_EQ(FirstCode(Xoexecerrors), "2") << ExecErrors();
        } else {
            EXPECT_EQ(FirstCode(Xoparseerrors), "2") << ParseErrors();
        }
        Clear();
    }
}

} // namespace

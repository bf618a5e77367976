// Parsing of "do", "debugdo", "domenu", "include", "require", "quit", "wait" and "sort": good
// forms must parse; bad ones must add their own error code.
#include "script/interpreter/handler_list.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lines between "on a" and "end a", after a line that makes x a variable.
std::string Script(const char* body) {
    // Starting with a put lets bodies such as "sort x" or "do x" name an existing container. For
    // the body "  quit" the parser receives four lines: "on a", the put, "  quit" and "end a".
    std::string script = "on a\n  put \"b,a\" into x\n";
    script += body;
    script += "\nend a\n";
    return script;
}

// Each parameter is one handler body. The base fixture supplies the error lists, and the parameter
// interface supplies GetParam.
class EngineStatementParseTest : public ScriptErrorsFixture,
                                 public testing::WithParamInterface<const char*> {};

TEST_P(EngineStatementParseTest, Parses) {
    XoHandlerList list;
    // The handler is only parsed, never run, so "quit" cannot end the test program and "wait" does
    // not delay it.
    EXPECT_TRUE(list.parseString(nullptr, MakeNativeString(Script(GetParam())).get())) << ParseErrors();
    // Checked as well as the return value, so a form that parses but leaves a line in the error
    // list still fails.
    EXPECT_EQ(ParseErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    GoodForms, EngineStatementParseTest,
    testing::Values("  do x", "  do \"put 1\", \"2\"", "  do x in caller", "  do x in browser",
                    "  do x as \"appleScript\"", "  do x \"appleScript\"", "  debugdo x", "  domenu \"copy\"",
                    "  include \"a.tvs\"", "  require x & \".tvs\"", "  quit", "  quit 3", "  quit (1 + 1)",
                    "  wait 10 milliseconds", "  wait 2 seconds with messages", "  wait for 30",
                    "  wait 1 tick", "  wait until x is empty", "  wait while x is empty with messages",
                    "  wait messages", "  wait with messages", "  sort x", "  sort lines of x",
                    "  sort items of x descending numeric", "  sort x ascending text",
                    "  sort x international", "  sort items of x datetime", "  sort x binary",
                    "  sort items of x by item 2 of each", "  sort cards by x",
                    "  sort marked cards descending by x", "  sort by x", "  sort descending items in x"));

// A plain aggregate, so that the value list below can build each row with braces.
struct BadStatement {
    const char* body;
    const char* code; // the code of one line of the parse error list
};

class EngineStatementErrorTest : public ScriptErrorsFixture,
                                 public testing::WithParamInterface<BadStatement> {};

TEST_P(EngineStatementErrorTest, AddsItsCode) {
    XoHandlerList list;
    // An EXPECT rather than an ASSERT, so that the code is still looked up, and the whole list
    // printed, when a bad form parses.
    EXPECT_FALSE(list.parseString(nullptr, MakeNativeString(Script(GetParam().body)).get()));
    // The code may stand on any line of the list, so further errors reported around it do not
    // matter.
    EXPECT_TRUE(ErrorListHasCode(Xoparseerrors, GetParam().code)) << GetParam().body << "\n" << ParseErrors();
}

// The code depends on how far the statement got: "sort" without a target gives 385, "sort lines
// of" without a container 384, and "sort x by" without a key 383.
INSTANTIATE_TEST_SUITE_P(
    BadForms, EngineStatementErrorTest,
    testing::Values(BadStatement{"  do", "83"}, BadStatement{"  do x in", "481"},
                    BadStatement{"  do x in (", "481"}, BadStatement{"  do x as", "84"},
                    BadStatement{"  domenu", "85"}, BadStatement{"  include", "514"},
                    BadStatement{"  require", "514"}, BadStatement{"  wait", "450"},
                    BadStatement{"  wait until", "449"}, BadStatement{"  wait 3 with", "449"},
                    BadStatement{"  wait 3 with x", "449"}, BadStatement{"  sort", "385"},
                    BadStatement{"  sort descending", "385"}, BadStatement{"  sort lines of", "384"},
                    BadStatement{"  sort x by", "383"}, BadStatement{"  sort (", "384"}));

} // namespace

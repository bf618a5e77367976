// Parse errors of the control structures, declarations and put, get, set and return: each
// statement, written inside a handler, must add its error code with the line and column.
#include "script/interpreter/handler_list.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Another test source has a struct of this name. The unnamed namespace keeps the two types apart
// if both are linked into one program.
struct BadStatement {
    const char* body;     // the lines between "on a" and "end a"
    const char* expected; // a line of the parse error list
};

class ControlParseErrorTest : public ScriptErrorsFixture, public testing::WithParamInterface<BadStatement> {};

TEST_P(ControlParseErrorTest, AddsItsCodeAtTheStatement) {
    std::string script = std::string("on a\n") + GetParam().body + "\nend a\n";
    XoHandlerList list;
    EXPECT_FALSE(list.parseString(nullptr, MakeNativeString(script).get()));
    std::istringstream lines(ParseErrors());
    // The expected entry must equal a whole line, and it may stand among other errors.
    bool found = false;
    for (std::string line; std::getline(lines, line);)
        found = found || line == GetParam().expected;
    EXPECT_TRUE(found) << ParseErrors();
    // Beyond the error itself, the list must not count the handler that failed to parse.
    EXPECT_EQ(list.getCount(1), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ControlParseErrorTest,
    testing::Values(
        BadStatement{"  global", "148,2,1"}, BadStatement{"  global x y", "399,2,10,y"},
        BadStatement{"  local 5", "219,2,3,5"}, BadStatement{"  local x, x", "220,2,10,x"},
        BadStatement{"  constant k", "57,2,3"}, BadStatement{"  constant k =", "56,2,12"},
        BadStatement{"  if", "184,2,1"}, BadStatement{"  if 1 put 2", "189,2,6,put"},
        BadStatement{"  if 1 then\n    put 1\n  end repeat", "190,4,3,repeat"},
        BadStatement{"  exit", "98,2,1"}, BadStatement{"  exit foo", "97,2,3,foo"},
        BadStatement{"  exit to nowhere", "97,2,8,nowhere"}, BadStatement{"  next", "255,2,1"},
        BadStatement{"  next loop", "256,2,3,loop"}, BadStatement{"  pass b", "269,2,3,b"},
        BadStatement{"  repeat with", "338,2,3"}, BadStatement{"  repeat with 5 = 1 to 2", "330,2,10,5"},
        BadStatement{"  repeat with i 1", "335,2,15,1"},
        BadStatement{"  repeat with i = 1 up 3", "337,2,19,up"},
        BadStatement{"  repeat with i = 1 down 3", "331,2,21,3"},
        BadStatement{"  repeat for each item w of x", "333,2,24,of"},
        BadStatement{"  repeat 2\n    put 1\n  end if", "339,4,3,if"},
        BadStatement{"  repeat 2\n    case 1\n  end repeat", "325,3,1,case"},
        BadStatement{"  switch\n    case\n  end switch", "409,3,1"},
        BadStatement{"  switch 1\n    put 1\n  end if", "414,4,3,if"}, BadStatement{"  throw", "419,2,1"},
        BadStatement{"  try 1", "428,2,3"}, BadStatement{"  try\n  catch 5\n  end try", "219,3,3,5"},
        BadStatement{"  try\n    put 1\n  end if", "428,4,3,if"},
        BadStatement{"  return 1 for nothing", "574,2,12,nothing"},
        BadStatement{"  return 1 with x", "351,2,12,x"}, BadStatement{"  put 1 2", "302,2,7,2"},
        BadStatement{"  put secure 1", "302,2,7,1"}, BadStatement{"  put 1 into 5", "300,2,9,5"},
        BadStatement{"  put", "301,2,1"}, BadStatement{"  get", "147,2,1"}, BadStatement{"  set", "373,2,1"},
        BadStatement{"  set the x", "373,2,7"}, BadStatement{"  set the itemDelimiter", "375,2,7"},
        BadStatement{"  set the itemDelimiter 1", "375,2,11,1"}));

// "pass" is refused in a private handler, and "return ... for" outside command and function
// handlers.
TEST_F(ScriptErrorsFixture, PassAndReturnForDependOnTheHandler) {
    // Both parses use this list and the same error text, so the second check searches for its code
    // and holds even if the first error is still there.
    XoHandlerList list;
    // The handler passes its own name, so the refusal does not come from a wrong name, as it does
    // for "pass b" in the table above.
    EXPECT_FALSE(list.parseString(nullptr, MakeNativeString("private on a\n  pass a\nend a\n").get()));
    // The search covers the code and its comma, which leaves line and column open.
    EXPECT_NE(ParseErrors().find("472,"), std::string::npos) << ParseErrors();
    EXPECT_FALSE(
        list.parseString(nullptr, MakeNativeString("setprop p v\n  return 1 for error\nend p\n").get()));
    EXPECT_NE(ParseErrors().find("573,"), std::string::npos) << ParseErrors();
}

} // namespace

// Comparisons of numerals, plain variables and parameters inside a recursive function handler
// under failing allocations: every run ends with an error or copes, never crashing or leaking
// (the sanitizers check both), and a run that copes gives the text of a run that does not fail.
#include "foundation/values/name.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_allocation_sweep.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

#ifdef TARVISH_FAULT_INJECTION
class ComparisonSweepTest : public XoScriptSweepFixture {};

TEST_F(ComparisonSweepTest, OutOfMemoryWhileComparingInCallsFailsCleanly) {
    const char* script = "on t\n  global gOut\n  put empty into gOut\n"
                         "  repeat with i = 1 to 3\n    put i * 1.5 into x\n"
                         "    put (x < 3) & (2 >= x) & (x = \"3\") after gOut\n  end repeat\n"
                         "  put \"abc\" into x\n  put (x < 3) & fib(7) after gOut\n"
                         "end t\n"
                         "function fib n\n  if n < 2 then return n\n"
                         "  return fib(n - 1) + fib(n - 2)\nend fib\n";
    XoSweepScriptAllocations(script, nullptr, [&] {
        EXPECT_EQ(Global(XoNAME("gOut")), "truetruefalsefalsefalsetruefalsefalsefalsefalse13");
    });
}
#endif

} // namespace

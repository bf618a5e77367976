// The numeric sort of a container's lines and the join appended to a variable under failing
// allocations: every run ends with an error or copes, never crashing or leaking (the sanitizers
// check both), and a run that copes gives the text of a run that does not fail.
#include "foundation/values/name.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_allocation_sweep.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

#ifdef TARVISH_FAULT_INJECTION
class SortLinesTest : public XoScriptSweepFixture {};

// Whole numbers take the radix sort, a decimal among them the comparison sort, numbers in their
// own decimal form alone are counted or (over a wide range) radix sorted; the text is built by
// joins of a literal and a computed number.
TEST_F(SortLinesTest, OutOfMemoryWhileSortingFailsCleanly) {
    const char* script =
        "on t\n  global gOut\n  put empty into gOut\n"
        "  repeat with i = 1 to 40\n    put return & (i * 7) mod 13 - 6 after gOut\n"
        "  end repeat\n"
        "  put gOut into tWhole\n  sort lines of tWhole numeric\n"
        "  put gOut & return & 2.5 into tMixed\n  sort lines of tMixed descending numeric\n"
        "  put char 2 to -1 of gOut into tOwn\n  put tOwn & return & 1999999 into tWide\n"
        "  sort lines of tOwn numeric\n  sort lines of tWide descending numeric\n"
        "  put line 2 of tWhole && line -1 of tWhole && line 1 of tMixed && line -2 of tMixed"
        " && line 1 of tOwn && line 1 of tWide && line -1 of tWide into gOut\n"
        "end t\n";
    const std::string expected = "-6 6 6 -6 -6 1999999 -6";
    XoSweepScriptAllocations(script, nullptr, [&] { EXPECT_EQ(Global(XoNAME("gOut")), expected); });
}
#endif

} // namespace

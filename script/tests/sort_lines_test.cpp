// The numeric sort of a container's lines and the join appended to a variable under failing
// allocations: every run ends with an error or copes, never crashing or leaking (the sanitizers
// check both), and a run that copes gives the text of a run that does not fail.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "objects/script_object.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

#ifdef TARVISH_FAULT_INJECTION
class SortLinesTest : public ScriptErrorsFixture {
  protected:
    std::string Global(XoNameRef name) {
        XoAutoRef<XoString> text;
        EXPECT_TRUE(context.convertToString(XoVariableEnsureGlobal(name)->getValue(), text.out()));
        return Utf8(text.get());
    }

    XoExecContext context;
};

// Whole numbers take the radix sort, a decimal among them the comparison sort; the text is
// built by joins of a literal and a computed number.
TEST_F(SortLinesTest, OutOfMemoryWhileSortingFailsCleanly) {
    const char* script =
        "on t\n  global gOut\n  put empty into gOut\n"
        "  repeat with i = 1 to 40\n    put return & (i * 7) mod 13 - 6 after gOut\n"
        "  end repeat\n"
        "  put gOut into tWhole\n  sort lines of tWhole numeric\n"
        "  put gOut & return & 2.5 into tMixed\n  sort lines of tMixed descending numeric\n"
        "  put line 2 of tWhole && line -1 of tWhole && line 1 of tMixed && line -2 of tMixed"
        " into gOut\n"
        "end t\n";
    auto run_once = [&](long fail_at) {
        auto object = std::make_unique<XoScriptObject>();
        XoAutoRef<XoString> text = MakeNativeString(script);
        XoMemoryFailAfter(fail_at);
        uint32_t status = 0;
        if (object->setScript(text.get())) status = object->sendMessage(XoNAME("t"), nullptr, 1);
        XoMemoryFailAfter(-1);
        object.reset();
        XoErrorRef error;
        if (XoErrorCatch(error)) XoValueRelease(error);
        EXPECT_TRUE(Xoparseerrors.clear());
        EXPECT_TRUE(Xoexecerrors.clear());
        return status;
    };
    long before = XoMemoryAllocationCount();
    ASSERT_EQ(run_once(-1), 1u);
    const std::string expected = "-6 6 6 -6";
    EXPECT_EQ(Global(XoNAME("gOut")), expected);
    long allocations = XoMemoryAllocationCount() - before;
    for (long n = 0; n < allocations; n++) {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        uint32_t status = run_once(n);
        // "Not handled" when the failure struck while the handler's name was made.
        EXPECT_TRUE(status == kXoExecStatusError || status == kXoExecStatusNormal ||
                    status == kXoExecStatusNotHandled)
            << status;
        if (status == kXoExecStatusNormal) {
            EXPECT_EQ(Global(XoNAME("gOut")), expected);
        }
    }
}
#endif

} // namespace

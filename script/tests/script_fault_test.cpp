// Running out of memory anywhere while a script is compiled or run fails cleanly: the n-th
// allocation is made to fail for every n until a whole run succeeds, and each failed run must
// end without a crash or a leak (the sanitizers check both).
#ifdef TARVISH_FAULT_INJECTION

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "objects/script_object.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_shown;

void Capture(XoStringRef text) {
    g_shown += Utf8(text) + "\n";
}

constexpr const char* kScript = "global gTotal\n"
                                "on startup\n"
                                "  put 0 into gTotal\n"
                                "  repeat with i = 1 to 3\n"
                                "    add2 i\n"
                                "  end repeat\n"
                                "  put \"k\" into a[1,2]\n"
                                "  try\n"
                                "    throw twice(gTotal) & a[1,2]\n"
                                "  catch e\n"
                                "    put e\n"
                                "  end try\n"
                                "end startup\n"
                                "on add2 @x\n"
                                "  put gTotal + x into gTotal\n"
                                "end add2\n"
                                "function twice n\n"
                                "  return n * 2\n"
                                "end twice\n";

// The paths that reuse or keep state: array elements put in place (found by their keys' texts),
// a text walked item by item (its remembered place), recursion reusing its frames, numbers
// compared as numbers.
constexpr const char* kReusingScript = "on startup\n"
                                       "  repeat with i = 1 to 3\n"
                                       "    put i into a[\"k\" & i]\n"
                                       "  end repeat\n"
                                       "  put \"w\" into a[\"K\" & 2]\n"
                                       "  put \"x,y,z\" into t\n"
                                       "  repeat with i = 1 to 3\n"
                                       "    put item i of t after r\n"
                                       "  end repeat\n"
                                       "  put depth(3) & a[\"k2\"] & r\n"
                                       "end startup\n"
                                       "function depth n\n"
                                       "  if n < 1 then return 0\n"
                                       "  return depth(n - 1) + n\n"
                                       "end depth\n";

// One run of the script: its status (0 when compiling fails) and what it showed.
uint32_t RunOnce(const char* text, long fail_at) {
    g_shown.clear();
    XoScriptObject* object = new XoScriptObject();
    XoAutoRef<XoString> script = MakeNativeString(text);
    XoNameRef message = XoNAME("startup");
    XoMemoryFailAfter(fail_at);
    uint32_t status = 0;
    if (object->setScript(script.get())) status = object->sendMessage(message, nullptr, 1);
    XoMemoryFailAfter(-1);
    delete object;
    XoErrorRef error;
    if (XoErrorCatch(error)) XoValueRelease(error);
    EXPECT_TRUE(Xoparseerrors.clear());
    EXPECT_TRUE(Xoexecerrors.clear());
    return status;
}

TEST_F(ScriptErrorsFixture, OutOfMemoryAnywhereFailsCleanly) {
    XoMessageBoxSink saved = XoMessageBoxShow;
    XoMessageBoxShow = Capture;
    const struct {
        const char* script;
        const char* shown;
    } kRuns[] = {{kScript, "12k\n"}, {kReusingScript, "6wxyz\n"}};
    for (const auto& run : kRuns) {
        long before = XoMemoryAllocationCount();
        ASSERT_EQ(RunOnce(run.script, -1), 1u);
        EXPECT_EQ(g_shown, run.shown);
        long allocations = XoMemoryAllocationCount() - before;
        ASSERT_GT(allocations, 0);
        // Each allocation of the run in turn fails; the run ends with an error or copes, never
        // crashing or leaking.
        for (long n = 0; n < allocations; n++) {
            SCOPED_TRACE(testing::Message() << run.shown << " allocation " << n);
            uint32_t status = RunOnce(run.script, n);
            EXPECT_TRUE(status == 0 || status == 1) << status;
        }
    }
    XoMessageBoxShow = saved;
}

// A split or a put that runs out of memory says so (error 1), and leaves nothing pending: the
// caught failure is the whole of it, and the chunk expressions after it work.
TEST_F(ScriptErrorsFixture, RunningOutOfMemoryInASplitOrAPutIsTheOutOfMemoryError) {
    XoMessageBoxSink saved = XoMessageBoxShow;
    XoMessageBoxShow = Capture;
    constexpr const char* kFailing = "on startup\n"
                                     "  put \"a,b,c\" into t\n"
                                     "  put \"x\" into s\n"
                                     "  try\n"
                                     "    split t by comma\n"
                                     "    put \"yz\" after s\n"
                                     "  catch e\n"
                                     "    put \"caught \" & item 1 of line 1 of e\n"
                                     "  end try\n"
                                     "  put \"then \" & char 1 of \"pq\"\n"
                                     "end startup\n";
    long before = XoMemoryAllocationCount();
    ASSERT_EQ(RunOnce(kFailing, -1), 1u);
    EXPECT_EQ(g_shown, "then p\n");
    long allocations = XoMemoryAllocationCount() - before;
    int out_of_memory = 0;
    for (long n = 0; n < allocations; n++) {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        if (RunOnce(kFailing, n) != 1u || g_shown.rfind("caught ", 0) != 0) continue;
        // The failing allocation may be the one that records the error line (then lost); the
        // line there is, is the out-of-memory error, and what follows runs.
        EXPECT_TRUE(g_shown == "caught 1\nthen p\n" || g_shown == "caught \nthen p\n") << g_shown;
        if (g_shown == "caught 1\nthen p\n") out_of_memory++;
    }
    EXPECT_GT(out_of_memory, 0);
    XoMessageBoxShow = saved;
}

} // namespace

#endif

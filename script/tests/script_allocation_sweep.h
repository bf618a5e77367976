// The allocation-failure sweep of a script's handler "t": every allocation that a clean run
// makes fails in turn, and each run must end handled, in an error, or not handled (when the
// failure struck as the handler's name was made), never crashing or leaking (the sanitizers
// check both). Test builds with fault injection only.
#pragma once

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "objects/script_object.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"
#include "script/tests/script_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#ifdef TARVISH_FAULT_INJECTION
// Sends "t" to a new script object holding `script`, the allocation after the next `fail_at`
// failing (-1: none), after `prepare` has run; the status, with the error lists cleared.
inline uint32_t XoRunScriptFailingAt(const char* script, long fail_at, const std::function<void()>& prepare) {
    auto object = std::make_unique<XoScriptObject>();
    if (prepare) prepare();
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
}

// A sweep's fixture: a global's value as text.
class XoScriptSweepFixture : public ScriptErrorsFixture {
  protected:
    std::string Global(XoNameRef name) {
        XoAutoRef<XoString> text;
        EXPECT_TRUE(context.convertToString(XoVariableEnsureGlobal(name)->getValue(), text.out()));
        return Utf8(text.get());
    }

    XoExecContext context;
};

// The clean run must handle "t"; `check` runs after it and after every run that copes.
inline void XoSweepScriptAllocations(const char* script, const std::function<void()>& prepare,
                                     const std::function<void()>& check) {
    long before = XoMemoryAllocationCount();
    ASSERT_EQ(XoRunScriptFailingAt(script, -1, prepare), 1u);
    if (check) check();
    long allocations = XoMemoryAllocationCount() - before;
    for (long n = 0; n < allocations; n++) {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        uint32_t status = XoRunScriptFailingAt(script, n, prepare);
        EXPECT_TRUE(status == kXoExecStatusError || status == kXoExecStatusNormal ||
                    status == kXoExecStatusNotHandled)
            << status;
        if (status == kXoExecStatusNormal && check) check();
    }
}
#endif

// "do" and "debugdo" (text run as statements in the current, the calling or the debugger's
// context), "include" and "require", "quit" and "wait". A wait is the display's: it polls the
// abort key and, "with messages", delivers the pending messages that fall due.
#include "exec/engine_do.h"

#include "exec/library_engine.h"
#include "exec/library_security.h"
#include "foundation/io/system_files.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "runtime/display.h"
#include "runtime/main_loop.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/function_ids.h"

#include <cmath>

bool Xoquit = false;
int32_t Xoexitcode = 0;

namespace {

// Runs the text as statements in `target` while `context` (the one running the statement) is
// on the debugger's context stack. A failure of the text fails the statement.
void RunTextIn(XoExecContext& context, XoExecContext& target, XoStringRef text, uint16_t line,
               uint16_t column) {
    context.line = line;
    context.column = column;
    bool pushed = XoDebuggerPushContext(context);
    uint32_t saved = target.status;
    target.status = kXoExecStatusNormal;
    target.doScriptText(text, line, column);
    bool failed = target.hasError();
    if (&target != &context) target.status = saved;
    if (pushed) XoDebuggerPopContext();
    if (failed) context.status = kXoExecStatusError;
}

// Whether a wait that ended early (XoScreenWaitFor answered true) was aborted. A wait that ends
// because a script quit is no abort: the quit stops the handlers without an error.
bool WaitAborted(bool ended) {
    return ended && !Xoquit;
}

// Waits for up to `seconds`; false when the abort key cut it short.
bool SleepPolling(double seconds, bool messages) {
    return !WaitAborted(XoScreenWaitFor(seconds, messages, false));
}

double ToSeconds(double amount, uint32_t unit) {
    if (unit == kXoFunctionIdMillisec) return amount / 1000.0;
    if (unit == kXoFunctionIdSec) return amount;
    return amount / 60.0; // ticks
}

// Tests the condition until it equals `stop_when`, pausing between tests.
void WaitForCondition(XoExecContext& context, XoExpression* condition, bool stop_when, bool messages) {
    for (;;) {
        bool value = false;
        if (!context.evalExprAsBool(condition, kXoExecErrorWaitOperand, value)) return;
        if (value == stop_when) return;
        // Each pause returns early at the first event, so that the condition is tested again.
        if (XoScreenWaitFor(kXoWaitConditionPause, messages, true)) {
            if (WaitAborted(true)) context.raiseError(kXoExecErrorWaitAborted, nullptr);
            return;
        }
    }
}

} // namespace

void XoEngineExecDo(XoExecContext& context, XoStringRef text, uint16_t line, uint16_t column) {
    RunTextIn(context, context, text, line, column);
}

void XoEngineExecDoInCaller(XoExecContext& context, XoStringRef text, uint16_t line, uint16_t column) {
    // The entry below the current context is the one that called the running handler; when the
    // current context is not on the stack (the running handler came straight from the message
    // path), there is none.
    int32_t current = -1;
    for (int32_t i = static_cast<int32_t>(Xoexeccontextdepth) - 1; i >= 0; i--)
        if (Xoexeccontexts[i] == &context) {
            current = i;
            break;
        }
    int32_t caller = current >= 0 ? current - 1 : static_cast<int32_t>(Xoexeccontextdepth) - 1;
    if (caller < 0 || Xoexeccontexts[caller] == nullptr || Xoexeccontexts[caller] == &context) {
        context.raiseError(kXoExecErrorDoNoCaller, nullptr);
        return;
    }
    RunTextIn(context, *Xoexeccontexts[caller], text, line, column);
}

void XoEngineExecDebugDo(XoExecContext& context, XoStringRef text, uint16_t line, uint16_t column) {
    // The text runs in the context the debugger selected (the newest when it selected none or
    // one that is gone), which is one below this handler's: a handler that no debugger called
    // has none.
    uint16_t depth = Xoexeccontextdepth;
    uint16_t index = Xodebugcontext != kXoDebugContextNone && Xodebugcontext < depth
                         ? Xodebugcontext
                         : static_cast<uint16_t>(depth - 1);
    XoExecContext* selected = depth > 0 ? Xoexeccontexts[index] : nullptr;
    if (selected == nullptr || selected == &context) {
        context.raiseError(kXoExecErrorDoNoCaller, nullptr);
        return;
    }
    RunTextIn(context, *selected, text, line, column);
    selected->status = kXoExecStatusNormal;
}

void XoEngineExecQuit(XoExecContext&, int32_t exit_code) {
    // The default stack's current card may refuse: a "shutDownRequest" handled and not passed.
    XoObject* card = XoDefaultStackCurrentCard();
    if (card != nullptr) {
        XoObjectHandle held(card);
        uint32_t status = card->sendMessage(XoNAME("shutDownRequest"), nullptr);
        if (status == kXoMessageStatusHandled) return;
        if (held.isValid()) card->sendMessage(XoNAME("shutDown"), nullptr);
    }
    Xoexitcode = exit_code;
    Xoquit = true;
    Xoexitall = true;
}

void XoEngineExecWaitFor(XoExecContext& context, double amount, uint32_t unit, bool messages) {
    double seconds = ToSeconds(amount, unit);
    // A negative or undefined duration waits no time at all.
    if (!(seconds > 0)) seconds = 0;
    if (!SleepPolling(seconds, messages)) context.raiseError(kXoExecErrorWaitAborted, nullptr);
}

void XoEngineExecWaitForMessages(XoExecContext& context) {
    if (WaitAborted(XoScreenWaitFor(kXoWaitDefaultSeconds, true, true)) || Xoabort != 0)
        context.raiseError(kXoExecErrorWaitAborted, nullptr);
}

void XoEngineExecWaitUntil(XoExecContext& context, XoExpression* condition, bool messages) {
    WaitForCondition(context, condition, true, messages);
}

void XoEngineExecWaitWhile(XoExecContext& context, XoExpression* condition, bool messages) {
    WaitForCondition(context, condition, false, messages);
}

void XoServerExecInclude(XoExecContext& context, XoStringRef file, bool require) {
    // This engine runs no server scripts: every file is refused, whether it exists or not.
    context.raiseError(require ? kXoExecErrorRequireFile : kXoExecErrorIncludeFile, file);
}

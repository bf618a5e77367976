// The execution context's services that rest on the debugger, which this build does not have
// yet: each fails with the not-built execution error naming itself. A service moves out of this
// file when its part is built.
#include "script/exec/exec_context.h"

// The debugger is not there to be active: failures are never offered to it.
bool XoDebuggerCanBreakOnError() { return false; }

bool XoDebuggerReportError(XoExecContext& context, uint16_t, uint16_t, uint16_t) {
    context.raiseNotBuilt("XoDebuggerReportError");
    return false;
}

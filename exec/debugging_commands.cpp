// The "breakpoint" command: the debugger breaks at the statement's line and column (it records
// the position and sends "traceBreak" with an empty text, which a debugger's script answers).
#include "exec/library_engine.h"

#include "script/interpreter/debugger.h"

void XoDebuggingExecBreakpoint(XoExecContext& context, uint16_t line, uint16_t column) {
    XoDebuggerBreak(context, line, column);
}

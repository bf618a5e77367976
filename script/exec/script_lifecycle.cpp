/*
 * Sets up the script errors at start, and at the end finalizes debugger, variables, result and
 * script errors in that order.
 */
#include "script/exec/script_lifecycle.h"

#include "script/exec/debugger.h"
#include "script/exec/exec_context.h"
#include "script/exec/variables.h"
#include "script/parse/script_errors.h"

bool XoScriptInitialize() { return XoScriptErrorsInitialize(); }

void XoScriptFinalize() {
    XoDebuggerFinalize();
    XoVariablesFinalize();
    XoResultFinalize();
    XoScriptErrorsFinalize();
}

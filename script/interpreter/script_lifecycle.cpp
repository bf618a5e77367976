/*
 * Starting sets up only the error lists; stopping ends the debugger, the variables and the result
 * before those lists.
 */
#include "script/interpreter/script_lifecycle.h"

#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"

bool XoScriptInitialize() {
    return XoScriptErrorsInitialize();
}

void XoScriptFinalize() {
    XoDebuggerFinalize();
    XoVariablesFinalize();
    XoResultFinalize();
    XoScriptErrorsFinalize();
}

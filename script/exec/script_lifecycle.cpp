#include "script/exec/script_lifecycle.h"

#include "script/exec/exec_context.h"
#include "script/exec/variables.h"
#include "script/parse/script_errors.h"

bool XoScriptInitialize() { return XoScriptErrorsInitialize(); }

void XoScriptFinalize() {
    XoVariablesFinalize();
    XoResultFinalize();
    XoScriptErrorsFinalize();
}

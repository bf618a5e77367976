// "the environment": the mode the engine runs in names it.
#include "exec/library_engine.h"

#include "foundation/values/name.h"
#include "installer/mode_hooks.h"
#include "script/interpreter/exec_context.h"

#include <cstring>

void XoEngineEvalEnvironment(XoExecContext& context, XoNameRef& r_name) {
    const char* environment = XoModeGetEnvironment();
    if (!XoNameCreateWithNativeChars(environment, static_cast<uint32_t>(std::strlen(environment)), r_name))
        context.status = kXoExecStatusError;
}

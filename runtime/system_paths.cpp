// Path resolution comes with the system interface.
#include "runtime/system_paths.h"

#include "foundation/values/error.h"

bool XoSystemResolvePath(XoStringRef, XoStringRef&) {
    return XoErrorThrowUnimplemented(XoSTR("XoSystemResolvePath"));
}

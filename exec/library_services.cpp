// The library services that are plain data or arithmetic.
#include "exec/library_services.h"

#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "script/interpreter/exec_context.h"

// The context is unnamed because no error can arise here; r_status is written on both paths.
void XoEngineExecExit(XoExecContext&, uint32_t& r_status, uint32_t target_status) {
    if (target_status == kXoExecStatusExitToTop) {
        // The flag carries the exit while the status reads normal, so a caller that tests r_status
        // alone misses it. It is only set here, not cleared.
        Xoexitall = true;
        r_status = kXoExecStatusNormal;
        return;
    }
    r_status = target_status;
}

void XoEngineExecBreak(XoExecContext&, uint32_t& r_status) {
    r_status = kXoExecStatusExitSwitch;
}
void XoEngineExecNextRepeat(XoExecContext&, uint32_t& r_status) {
    r_status = kXoExecStatusNextRepeat;
}
void XoEngineExecPass(XoExecContext&, uint32_t& r_status) {
    r_status = kXoExecStatusPass;
}
void XoEngineExecPassToTop(XoExecContext&, uint32_t& r_status) {
    r_status = kXoExecStatusPassToTop;
}

// Raises nothing, so a script that sets a cookie runs on.
void XoServerExecPutCookie(XoExecContext&, XoStringRef, XoStringRef) {}

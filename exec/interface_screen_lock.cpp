// The lock and unlock screen commands and the lockScreen property over the screen lock counter.
#include "exec/library_interface_exec.h"
#include "rendering/screen_lock.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

void XoInterfaceExecLockScreen(XoExecContext&) {
    XoRedrawLockScreen();
}

void XoInterfaceExecUnlockScreen(XoExecContext&) {
    XoRedrawUnlockScreenWithEffects();
}

void XoInterfaceExecUnlockScreenWithEffect(XoExecContext& context, XoStatement* effect) {
    // The effect queues itself to play when the last lock goes; one that was not queued is an
    // error and the lock stays.
    if (effect != nullptr) effect->exec(context);
    if (context.status != kXoExecStatusNormal) {
        context.status = kXoExecStatusNormal;
        context.raiseError(kXoExecErrorUnlockEffect, nullptr);
        return;
    }
    XoRedrawUnlockScreenWithEffects();
}

void XoInterfaceGetLockScreen(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = XoRedrawIsScreenLocked();
}

void XoInterfaceSetLockScreen(XoExecContext&, XoNameRef, bool value) {
    if (value)
        XoRedrawLockScreen();
    else
        XoRedrawUnlockScreenWithEffects();
}

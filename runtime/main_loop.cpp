// One turn of the main loop.
//
// The quit test asks whether any stack is open or iconified in a window. A stack counts as open
// from the moment it is opened in a window mode until it is closed (its mode is not 0); one that
// was only loaded (the main stack of a script run, a library stack) or opened without a window
// keeps nothing running by itself. This build has no windows, so what keeps a headless run
// alive are the pending messages and the open sockets: it ends when the last timed message has
// been delivered, nothing new was scheduled and no socket is left, or when a script quits.
#include "runtime/main_loop.h"
#include "exec/library_pasteboard.h"

#include "exec/engine_do.h"
#include "exec/library_interface_exec.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "network/socket.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "platform/windows/system_interface.h"
#include "rendering/screen_lock.h"
#include "runtime/c_strings.h"
#include "runtime/display.h"
#include "runtime/engine_startup.h"
#include "script/interpreter/debugger.h"
#include "script/parse/script_errors.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <csignal>
#include <cstdio>

uint32_t Xouncaughterrors = 0;

namespace {

// The execution errors left by the turn, on standard error; the list is emptied for the next.
void ReportUncaughtErrors() {
    if ((Xonoui || Xoerrorstostderr) && XoScriptErrorListWrite(Xoexecerrors)) Xouncaughterrors++;
}

// The locks and flags a script may leave raised while it handles a message, lowered for the
// next one: the script's cursor (kept with lockCursor), the screen lock, the message,
// error-dialog and move locks, the script's clipboard locks, the current error object and the
// interrupt request.
void ResetLockState() {
    XoInterfaceResetScriptCursor();
    XoRedrawForceUnlockScreen();
    XoPasteboardReleaseScriptLocks();
    XoMessageLocksLower(Xoscreen);
    Xolockerrordialogsobject.clear();
    Xoerrorobject.clear();
}

// Ends the process by the interrupt signal's own default action, once what was written is out;
// when the signal is ignored (a background job), the program goes on.
void EndOnInterrupt() {
    std::fflush(nullptr);
    XoInterruptHandlerRemove();
    std::raise(SIGINT);
    XoInterruptHandlerInstall();
}

} // namespace

bool XoScriptErrorListWrite(XoScriptErrorList& list) {
    XoStringRef text = list.getText();
    std::string bytes;
    bool any = text != nullptr && !XoStringIsEmpty(text);
    // Execution errors come with their header, once (the failed message wrote it, unless none did).
    if (any && &list == &Xoexecerrors)
        XoExecErrorsWriteHeader(Xoerrorobject.isValid() ? Xoerrorobject.get() : Xodefaultstack.get());
    if (any && XoStringCopyUTF8Text(text, bytes)) {
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        if (!bytes.empty() && bytes.back() != '\n') std::fputc('\n', stderr);
    }
    std::fflush(stderr);
    list.clear();
    return any;
}

bool XoMainLoopHasOpenStacks() {
    if (Xodispatcher == nullptr) return false;
    // Only a stack shown in a window keeps the engine running: a stack opened without one (an
    // engine without a screen opens stacks all the same) does not.
    return !Xodispatcher->foreachStack(
        [](XoStack* stack, void*) { return !stack->hasWindow() || stack->getMode() == 0; }, nullptr);
}

XoObject* XoDefaultStackCurrentCard() {
    XoObject* object = Xodefaultstack.get();
    if (object == nullptr || object->getTypeCode() != kXoObjectTypeStack) return nullptr;
    return static_cast<XoStack*>(object)->getCurrentCard();
}

bool XoMainLoopTurn() {
    // The frame of this turn is the base the engine's stack depth is measured from.
    Xostackbase = __builtin_frame_address(0);

    // The quit test.
    if (!XoMainLoopHasOpenStacks() && (Xoscreen == nullptr || Xoscreen->getPendingCount() == 0) &&
        !XoSocketsKeepAlive()) {
        if (XoObject* card = XoDefaultStackCurrentCard()) card->sendMessage(XoNAME("shutDown"), nullptr);
        Xoquit = true;
        return false;
    }

    // A wait of the main loop itself that the interrupt character ends (no handler was running
    // to abort) ends the program, as the terminal's interrupt ends any program.
    if (Xoscreen != nullptr && Xoscreen->waitFor(Xomaxwait, true, true) && !Xoquit && Xoabort == 0)
        EndOnInterrupt();
    ReportUncaughtErrors();

    // Between turns: the lock state, the updates, the abort flag, the trace stack, the stacks to
    // destroy, the script lists, the signals and the default stack (a change made by sending
    // messages does not outlive the turn).
    ResetLockState();
    XoPendingUpdatesFlush(~0u);
    Xoabort = 0;
    // The trace stack hears "traceDone" and is then forgotten.
    if (XoObject* traced = Xotracestack.get()) {
        traced->sendMessage(XoNAME("traceDone"), nullptr);
        Xotracestack.clear();
    }
    // The closed stacks that asked to be deleted (there is no tooltip to clear yet).
    if (Xotodestroy != nullptr && !Xotodestroy->isEmpty()) Xotodestroy->destroyAll();
    XoScriptListsDropFlagged();
    if (Xoscreen != nullptr) Xoscreen->deliverSignals();
    if (Xodefaultstack.get() != Xostaticdefaultstack.get()) Xodefaultstack = Xostaticdefaultstack;
    XoSystemAlarm(0);
    return true;
}

// One turn of the main loop.
//
// The quit test asks whether any stack is open. This build has no windows: a stack is open only
// while it is shown in a window, so a stack that was loaded (the main stack of a script run, a
// library stack) keeps nothing running by itself. What keeps the engine alive are the pending
// messages (and, once they exist, open sockets): a run ends when the last timed message has been
// delivered and nothing new was scheduled, or when a script quits.
#include "runtime/main_loop.h"

#include "exec/engine_do.h"
#include "foundation/values/name.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "runtime/engine_startup.h"
#include "script/interpreter/debugger.h"

bool XoMainLoopHasOpenStacks() {
    return false;
}

bool XoMainLoopTurn() {
    int base_marker = 0;
    Xostackbase = &base_marker;

    // The quit test.
    if (!XoMainLoopHasOpenStacks() && (Xoscreen == nullptr || Xoscreen->getPendingCount() == 0)) {
        XoObject* stack = Xodefaultstack.get();
        XoObject* card = stack != nullptr ? stack->getCard(0) : nullptr;
        if (card != nullptr) card->sendMessage(XoNAME("shutDown"), nullptr);
        Xoquit = true;
        return false;
    }

    if (Xoscreen != nullptr) Xoscreen->waitFor(Xomaxwait, true, true);

    // Between turns: the lock state, the updates, the abort flag, the trace stack, the script
    // lists, the signals and the default stack.
    Xolockmessages = false;
    Xointerruptrequest = 0;
    XoPendingUpdatesFlush(~0u);
    Xoabort = 0;
    XoObject* traced = Xotracestack.get();
    if (traced != nullptr) {
        Xotracestack.clear();
        traced->sendMessage(XoNAME("traceDone"), nullptr);
    }
    XoScriptListsDropFlagged();
    if (Xoscreen != nullptr) Xoscreen->deliverSignals();
    XoSystemAlarm(0);
    return true;
}

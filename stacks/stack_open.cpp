// Opening a stack in a window mode: the mode is decided and recorded, a dialog or sheet is
// centred on the rectangle it opens against, the stack joins the open-stack list, its current
// card opens and takes the stack's content area, and the open messages run in their two passes
// with the stop rule (a failing handler ends the open while the card of the messages is still
// current; a handler that goes elsewhere only cuts its pass short). On a screen the window is
// made between the passes, and a modal stack or sheet runs a nested main loop until it closes
// (without a window nothing could close it, so a headless engine opens it and goes on).
#include "stacks/stack.h"

#include "exec/engine_do.h"
#include "foundation/values/name.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "rendering/redraw.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/card.h"
#include "stacks/card_history.h"
#include "stacks/stack_list.h"

#include <algorithm>

namespace {

enum class Pass { Stopped, Failed, Done };

int16_t Clamp16(int32_t value) {
    return int16_t(std::clamp<int32_t>(value, -32768, 32767));
}

// One pass of open messages to the stack's current card C: the stack message, the backgrounds
// with their groups, the card message, the other groups. After each step the pass ends when
// it failed or C is no longer current.
Pass OpenPass(XoStack* stack, XoCard* card, bool pre_open) {
    XoObjectHandle self(stack);
    struct Still {
        const XoObjectHandle* stack;
        const XoCard* card;
        bool holds() const {
            XoStack* alive = XoStack::From(stack->get());
            return alive != nullptr && alive->getCurrentCard() == card;
        }
    } still{&self, card};
    XoCardSendGuard guard{[](const void* data) { return static_cast<const Still*>(data)->holds(); }, &still};
    auto failed = [&] { return still.holds() ? Pass::Failed : Pass::Stopped; };
    if (card->sendMessage(XoNAME(pre_open ? "preOpenStack" : "openStack"), nullptr) ==
            kXoMessageStatusError ||
        !still.holds())
        return failed();
    if (!card->sendOpenBackgrounds(pre_open, nullptr, &guard) || !still.holds()) return failed();
    if (card->sendMessage(XoNAME(pre_open ? "preOpenCard" : "openCard"), nullptr) == kXoMessageStatusError ||
        !still.holds())
        return failed();
    if (!card->sendOpenControls(pre_open, &guard) || !still.holds()) return failed();
    return Pass::Done;
}

} // namespace

uint32_t XoStack::getStyleMode() const {
    uint32_t style = getFlags() & kXoStackFlagStyleMask;
    return style == 0 ? 1 : style + 2;
}

bool XoStack::openRect(const XoRectangle& reference, uint32_t mode, XoStack* owner, uint32_t position,
                       uint32_t alignment) {
    // 1-2.
    if (hasState(kXoStackStateOpening | kXoStackStateClosing | kXoStackStateBeingDeleted)) return true;
    if (Xotodestroy != nullptr) Xotodestroy->remove(this);
    // 3. Mode 0 (go home asks for it) opens as mode 16 does: a stack cannot be opened closed.
    if (mode == 16 || mode == 0) mode = isOpen() ? m_mode : getStyleMode();
    if (mode == 1 && getCantModify()) mode = 2;
    // 4. An open stack in the same mode is only brought to the front; any other is closed first
    // with messages locked.
    bool saved_lock_messages = Xolockmessages;
    bool locked_messages = false;
    if (isOpen()) {
        if (mode == m_mode && owner == nullptr) {
            setState(false, kXoStackStateIconified);
            if (Xostacks != nullptr) {
                Xostacks->remove(this);
                Xostacks->add(this);
            }
            if (hasFlag(kXoStackFlagDynamicPaths))
                if (XoCard* dynamic = XoCard::From(Xodynamiccard.get());
                    dynamic != nullptr && dynamic->getParent() == this)
                    m_current_card = dynamic;
            return true;
        }
        Xolockmessages = true;
        locked_messages = true;
        close();
    }
    // 6.
    m_window_position = position;
    m_mode = mode;
    m_window_alignment = alignment;
    if (owner != nullptr) m_owner_stack.assign(owner);
    // 8. A stack with substacks counts the open over its substack hold.
    if (m_substacks != nullptr) {
        holdSubstackOpen(false);
        m_open_count++;
    } else {
        XoObject::open();
    }
    // 9. Top-level modes make the stack the static default stack; dialogs and sheets are centred
    // on the reference rectangle.
    if (mode == 1 || mode == 2) Xostaticdefaultstack.assign(this);
    if ((mode == 5 || mode == 6 || mode == 15) && reference.width != 0 && reference.height != 0) {
        XoRectangle placed = getRect();
        placed.x = Clamp16(reference.x + (int32_t(reference.width) - placed.width) / 2);
        placed.y = Clamp16(reference.y + (int32_t(reference.height) - placed.height) / 2);
        setRect(placed);
    }
    // 10.
    if (!ensureCard()) return false;
    if (m_current_card == nullptr) m_current_card = m_cards;
    // 11.
    XoRedrawLockScreen();
    if (Xostacks != nullptr) {
        Xostacks->remove(this);
        Xostacks->add(this);
    }
    m_current_card->open();
    sizeCard(m_current_card);
    // 12. Modes above 2 open with the per-message state lowered.
    XoMessageLocks saved_locks{};
    bool lowered = mode > 2 && Xoscreen != nullptr;
    if (lowered) {
        saved_locks = XoMessageLocksSave(*Xoscreen);
        XoMessageLocksLower(Xoscreen);
    }
    XoObjectHandle self(this);
    auto restore = [&] {
        if (lowered && Xoscreen != nullptr) XoMessageLocksRestore(saved_locks, *Xoscreen);
        if (locked_messages) Xolockmessages = saved_lock_messages;
    };
    // 14-15. The first pass.
    setState(true, kXoStackStateOpening);
    if (hasFlag(kXoStackFlagDynamicPaths))
        if (XoCard* dynamic = XoCard::From(Xodynamiccard.get());
            dynamic != nullptr && dynamic->getParent() == this)
            m_current_card = dynamic;
    XoCard* card = m_current_card;
    if (OpenPass(this, card, true) == Pass::Failed) {
        if (self.isValid()) {
            setState(false, kXoStackStateOpening);
            setState(false, kXoObjectStateFocused);
        }
        XoRedrawUnlockScreen();
        restore();
        return false;
    }
    // 18-19.
    XoRedrawUnlockScreen();
    if (!self.isValid()) {
        restore();
        return true;
    }
    if (m_current_card == card && (mode == 1 || mode == 2)) Xorecentcards.add(card);
    // 20. On a screen the stack is shown in its window now.
    realizeWindow();
    // 21-22. The second pass, to the card current now.
    Pass second = m_current_card != nullptr ? OpenPass(this, m_current_card, false) : Pass::Done;
    if (self.isValid()) setState(false, kXoStackStateOpening);
    // 23. A modal stack or sheet in a window holds its opener here until it closes.
    bool interrupted = false;
    if (second != Pass::Failed && self.isValid() && (mode == 5 || mode == 6) && hasWindow() &&
        XoModeRunsModalLoop())
        interrupted = !runModalLoop();
    restore();
    return second != Pass::Failed && !interrupted;
}

bool XoStack::runModalLoop() {
    XoObjectHandle self(this);
    bool interrupted = false;
    while (self.isValid() && isOpen() && (m_mode == 5 || m_mode == 6) && !Xoquit && Xoscreen != nullptr) {
        // The updates the loop's handlers asked for, then up to ten seconds of events.
        XoRedrawUpdateScreen();
        if (Xoscreen->waitFor(10, true, true) && !Xoquit) {
            interrupted = true;
            break;
        }
    }
    if (!self.isValid()) return !interrupted;
    if (interrupted) {
        Xoexecerrors.addValue(kXoExecErrorWaitAborted, 0, 0, nullptr);
        close();
        if (self.isValid()) checkDestroy();
        return false;
    }
    if (!isOpen()) m_mode = 0;
    return true;
}

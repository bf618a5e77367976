// The stack's part in input: the tool that acts on an object, keyboard focus with the suspend
// and resume messages, the keys its current card leaves (the editing keys, the control-key
// commands) and the forwarding of mouse events to the current card. A stack that is not open,
// or is closing, refuses every event.
#include "controls/button.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_drawing.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_window.h"

namespace {

// The look and feel under which control keys are no editing commands.
constexpr uint16_t kLookAndFeelMotif = 2;

} // namespace

bool XoStack::acceptsInput() const {
    return (isOpen() || m_window != nullptr) && !hasState(kXoStackStateClosing);
}

uint32_t XoStack::getTool(const XoObject* object) const {
    if (Xocurrenttool == kXoToolHelp) return kXoToolHelp;
    if (getMode() != 1) return kXoToolBrowse;
    if (Xocurrenttool == kXoToolPointer)
        return object != nullptr && object->isSelectable(false) ? kXoToolPointer : kXoToolBrowse;
    return Xocurrenttool;
}

uint32_t XoStack::getWindowId() const {
    // The window record carries the platform's id; a stack without a window has none.
    return m_window != nullptr ? m_window->id : 0;
}

XoStack* XoStack::findStackByWindowId(uint32_t id) {
    if (id == 0) return nullptr;
    if (getWindowId() == id) return this;
    if (XoStack* substack = m_substacks) do {
            if (substack->getWindowId() == id) return substack;
            substack = static_cast<XoStack*>(substack->next());
        } while (substack != m_substacks);
    return nullptr;
}

// Focus.

void XoStack::focusIn() {
    if (!acceptsInput()) return;
    Xofocusedstack.assign(this);
    if (hasState(kXoStackStateSuspended)) {
        if (m_current_card != nullptr) m_current_card->sendMessage(XoNAME("resumeStack"), nullptr);
        if (!Xofocusedstack.refersTo(this)) return;
        setState(false, kXoStackStateSuspended);
    }
    if (hasState(kXoObjectStateFocused)) return;
    setState(true, kXoObjectStateFocused);
    if (m_current_card != nullptr && getTool(this) == kXoToolBrowse) m_current_card->focusIn();
}

void XoStack::focusOut() {
    if (!hasState(kXoObjectStateFocused)) return;
    if (Xofocusedstack.refersTo(this)) Xofocusedstack.clear();
    setState(false, kXoObjectStateFocused);
    if (!acceptsInput() || m_current_card == nullptr) return;
    XoObjectHandle card(m_current_card);
    card.get()->sendMessage(XoNAME("suspendStack"), nullptr);
    // A handler that gave the focus back keeps the stack awake.
    if (Xofocusedstack.refersTo(this)) return;
    setState(true, kXoStackStateSuspended);
    if (XoCard* current = XoCard::From(card.get())) current->focusOut();
}

bool XoStack::focusNext() {
    if (!acceptsInput() || getCantModify() || getTool(this) != kXoToolBrowse || m_current_card == nullptr)
        return false;
    return m_current_card->focusNext();
}

bool XoStack::focusPrevious() {
    if (!acceptsInput() || getCantModify() || getTool(this) != kXoToolBrowse || m_current_card == nullptr)
        return false;
    return m_current_card->focusPrevious();
}

// Keys.

bool XoStack::handleKeyDown(XoStringRef text, uint32_t key) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    if (m_current_card->handleKeyDown(text, key)) return true;
    // The accelerators of the open stacks' buttons and menu items.
    if (XoButtonHandleAcceleratorKey(this, key)) return true;
    bool shift = (Xomodifierstate & kXoEventModifierShift) != 0;
    bool control = (Xomodifierstate & kXoEventModifierControl) != 0;
    bool alt = (Xomodifierstate & kXoEventModifierAlt) != 0;
    // The editing commands act on the image being edited or the selected objects, and undo on
    // the undo list; paste asks the dispatcher.
    auto paste = [this]() {
        Xodefaultstack.assign(this);
        XoObject* pasted = nullptr;
        if (Xodispatcher != nullptr) Xodispatcher->paste(pasted, false);
        return true;
    };
    switch (key) {
    case kXoKeyBackspace:
        return true;
    case kXoKeyDelete:
        return true;
    case kXoKeyInsert:
        if (shift && !control && !alt) return paste();
        return true;
    case kXoKeyPaste:
        return paste();
    case kXoKeyCopy:
    case kXoKeyCut:
    case kXoKeyUndo:
        return true;
    case kXoKeyReturn:
    case kXoKeyKeypadEnter:
        // The card's default button answers Return; without one the key goes on.
        if (XoButtonHandleDefaultKey(m_current_card, key)) return true;
        break;
    case kXoKeyLeft:
    case kXoKeyRight:
    case kXoKeyUp:
    case kXoKeyDown:
        // The arrow keys move between cards and through the recent cards; in a menu, or while
        // navigationArrows is off, they are not handled and reach no mnemonic.
        return false;
    default:
        break;
    }
    if (Xolookandfeel != kLookAndFeelMotif && control) {
        switch (key) {
        case 'V':
        case 'v':
            return paste();
        case 'C':
        case 'c':
        case 'X':
        case 'x':
        case 'Z':
        case 'z':
            return true;
        default:
            break;
        }
    }
    // With Alt, the mnemonics of the stack's buttons.
    return alt && XoButtonHandleMnemonicKey(this, key);
}

bool XoStack::handleKeyUp(XoStringRef text, uint32_t key) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    return m_current_card->handleKeyUp(text, key);
}

// The mouse.

bool XoStack::handleMouseMove(int16_t x, int16_t y) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    return m_current_card->handleMouseMove(x, y);
}

bool XoStack::moveMouseFocusTo(XoObject* control) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    return m_current_card->moveMouseFocusTo(control);
}

void XoStack::handleMouseLeave() {
    if (Xomousestack.refersTo(this)) Xomousestack.clear();
    if (!acceptsInput() || m_current_card == nullptr) return;
    if (getTool(m_current_card) != kXoToolSelect) m_current_card->handleMouseLeave();
}

bool XoStack::handleDragStart() {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    return m_current_card->handleDragStart();
}

bool XoStack::handleMouseDown(uint16_t button) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    return m_current_card->handleMouseDown(button);
}

bool XoStack::handleMouseUp(uint16_t button, bool release) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    XoObjectHandle self(this);
    bool handled = m_current_card->handleMouseUp(button, release);
    // Hover state follows whatever the release changed.
    if (self.isValid() && acceptsInput() && getMode() < 7 && Xomousestack.refersTo(this) &&
        m_current_card != nullptr)
        m_current_card->handleMouseMove(Xomouseloc.x, Xomouseloc.y);
    return handled;
}

bool XoStack::handleDoubleDown(uint16_t button) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    return m_current_card->handleDoubleDown(button);
}

bool XoStack::handleDoubleUp(uint16_t button) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    return m_current_card->handleDoubleUp(button);
}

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
    updateMenubar();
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
    XoObjectHandle self(this);
    bool moved = m_current_card->focusNext();
    if (self.isValid()) keepMenuItemVisible(nullptr);
    return moved;
}

bool XoStack::focusPrevious() {
    if (!acceptsInput() || getCantModify() || getTool(this) != kXoToolBrowse || m_current_card == nullptr)
        return false;
    XoObjectHandle self(this);
    bool moved = m_current_card->focusPrevious();
    if (self.isValid()) keepMenuItemVisible(nullptr);
    return moved;
}

// Keys.

bool XoStack::handleKeyDown(XoStringRef text, uint32_t key) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    if (m_current_card->handleKeyDown(text, key)) return true;
    // The wheel the card left scrolls a scrolling menu.
    if (scrollMenuByWheel(key)) return true;
    // The accelerators of the open stacks' buttons and menu items, then the stack's own keys
    // (the mnemonics among them), then the card's default button to Return.
    if (XoButtonHandleAcceleratorKey(this, key)) return true;
    if (handleStackKey(key)) return true;
    return (key == kXoKeyReturn || key == kXoKeyKeypadEnter) && XoButtonHandleDefaultKey(m_current_card, key);
}

bool XoStack::handleKeyUp(XoStringRef text, uint32_t key) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    XoObjectHandle self(this);
    bool handled = m_current_card->handleKeyUp(text, key);
    if (self.isValid()) keepMenuItemVisible(nullptr);
    return handled;
}

// The mouse.

bool XoStack::handleMouseMove(int16_t x, int16_t y) {
    if (!acceptsInput() || m_current_card == nullptr) return false;
    if (!m_keep_cursor) resetCursor(false);
    // On the arrows of a scrolling menu no item is under the pointer.
    if (trackMenuScroll(x, y)) return m_current_card->handleMouseMove(-32767, -32767);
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
    // Outside the window no field shows its text cursor.
    m_keep_cursor = false;
    if (Xofieldcursorcount > 0 && (Xobuttonstate & 1) == 0) Xofieldcursorcount = 0;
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

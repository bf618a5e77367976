// The dispatcher's window side: finding the stack of a window, routing the key, mouse, focus,
// geometry and close events of a window to its stack (or to the popped-up menu), and the
// engine's side of drag and drop. While a modal stack is open, the other stacks take no
// presses, keys or close requests. This engine has no drag board: a drag that starts here
// carries nothing and ends at once, and a drop brings no data, but the messages of both run.
#include "foundation/values/name.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

namespace {

// The modifiers at the last drag move: a change of them alone is a move as well.
uint32_t s_drag_modifiers = 0;
// The mouse button whose press closed a popped-up menu without being taken: its release goes
// nowhere either, so that a click outside a menu only closes it.
uint16_t s_dropped_release = 0;

XoStack* NextStack(XoStack* stack) {
    return static_cast<XoStack*>(stack->next());
}

// The drag board, as the system's: none here, so it never holds data and clearing it or
// pushing it to the system does nothing.
bool DragBoardHasData() {
    return false;
}
void DragBoardClear() {}

// The open stacks are redrawn with (or without) their keyboard accelerators shown.
void RedrawOpenStacks() {
    XoRedrawScheduleUpdate();
}

bool IsField(const XoObject* object) {
    return object != nullptr && object->getTypeCode() == kXoObjectTypeField;
}

// The window modes of modal dialogs and sheets.
constexpr uint32_t kModeModal = 5;
constexpr uint32_t kModeSheet = 6;

bool IsModal(const XoStack* stack) {
    uint32_t mode = stack->getMode();
    return mode == kModeModal || mode == kModeSheet;
}

// While a modal stack is open, the windows of the stacks that are not modal take no presses and
// no keys: the modal stacks (and the menus they pop up) alone do.
bool BlockedByModal(XoStack* stack) {
    if (stack == nullptr || Xostacks == nullptr || IsModal(stack)) return false;
    for (uint32_t i = 0; i < Xostacks->getCount(); i++) {
        XoStack* open = Xostacks->getStackAt(i);
        if (open != nullptr && open != stack && open->isOpen() && IsModal(open)) return true;
    }
    return false;
}

bool Refused(XoStack* stack) {
    if (!BlockedByModal(stack)) return false;
    if (Xoscreen != nullptr) Xoscreen->beep();
    return true;
}

// The menu object that takes the mouse while a menu is up, with the point (the event stack's)
// in its own stack's coordinates; null when there is none.
XoObject* MenuObjectAt(XoObject* object, XoStack* stack, XoPoint& x_point) {
    if (object == nullptr) return nullptr;
    XoObjectHandle held;
    object->getStack(held);
    XoStack* own = XoStack::From(held.get());
    if (own != nullptr && stack != nullptr && own != stack) {
        x_point.x = int16_t(x_point.x + stack->getRect().x - own->getRect().x);
        x_point.y = int16_t(x_point.y + stack->getRect().y - own->getRect().y);
    }
    return object;
}

} // namespace

// Stacks of windows.

XoStack* XoDispatch::findStackByWindowId(uint32_t id) {
    if (id == 0) return nullptr;
    for (XoStack* ring : {m_main_stacks, m_menu_stacks, m_transient_stacks}) {
        if (ring == nullptr) continue;
        XoStack* stack = ring;
        do {
            if (XoStack* found = stack->findStackByWindowId(id)) return found;
            stack = NextStack(stack);
        } while (stack != ring);
    }
    return nullptr;
}

XoStack* XoDispatch::findStackByWindow(XoPlatformWindow* window) {
    if (window == nullptr || Xoscreen == nullptr) return nullptr;
    return findStackByWindowId(Xoscreen->getWindowId(window));
}

bool XoDispatch::foreachSubstack(bool (*action)(XoStack* stack, void* data), void* data) {
    if (m_main_stacks == nullptr) return true;
    XoStack* stack = m_main_stacks;
    do {
        if (XoStack* substack = stack->getSubstacks()) do {
                if (substack->getParent() == stack && !action(substack, data)) return false;
                substack = NextStack(substack);
            } while (substack != stack->getSubstacks());
        stack = NextStack(stack);
    } while (stack != m_main_stacks);
    return true;
}

// The popped-up menu.

XoObject* XoDispatch::setMenu(XoStack* stack) {
    m_menu = stack;
    XoCard* card = stack != nullptr ? stack->getCurrentCard() : nullptr;
    if (card != nullptr) card->setState(false, kXoObjectStatePressed);
    return card;
}

void XoDispatch::closeMenus() {
    XoObjectHandle object(m_menu_object.get());
    if (object.get() != nullptr) object.get()->closeMenu(true, true);
    m_menu_object.clear();
}

void XoDispatch::closeMenu() {
    XoStack* menu = m_menu;
    if (menu == nullptr) return;
    XoObjectHandle handle(menu);
    menu->closeMenu(true, true);
    if (Xomenuobject.refersTo(handle.get())) Xomenuobject.clear();
}

// Geometry, closing and focus.

void XoDispatch::windowReshape(XoPlatformWindow* window) {
    windowReshape(findStackByWindow(window));
}

void XoDispatch::windowReshape(XoStack* stack) {
    if (stack == nullptr) return;
    // The stack takes its geometry from its window; then a pending redraw runs at once.
    XoRedrawForceUnlockScreen();
}

void XoDispatch::windowClose(XoPlatformWindow* window) {
    windowClose(findStackByWindow(window));
}

void XoDispatch::windowClose(XoStack* stack) {
    if (stack == nullptr || BlockedByModal(stack)) return;
    // The window of a stack that a modal window blocks does not close.
    if ((stack->getStackFlags() & kXoStackFlagsModalBlocked) != 0) return;
    XoObjectHandle handle(stack);
    XoObject* receiver = stack->getCurrentCard();
    if (receiver == nullptr) receiver = stack;
    uint32_t status = receiver->sendMessage(XoNAME("closeStackRequest"), nullptr);
    if (status != kXoMessageStatusNotHandled && status != kXoMessageStatusPassed) return;
    if (!handle.isValid()) return;
    stack->focusOut();
    if (!handle.isValid()) return;
    stack->close();
    // A stack that asks for it is deleted between turns of the main loop.
    if (handle.isValid()) stack->checkDestroy();
}

void XoDispatch::windowKeyFocus(XoPlatformWindow* window) {
    windowKeyFocus(findStackByWindow(window));
}

void XoDispatch::windowKeyFocus(XoStack* stack) {
    if (stack != nullptr) stack->focusIn();
}

void XoDispatch::windowKeyUnfocus(XoPlatformWindow* window) {
    windowKeyUnfocus(findStackByWindow(window));
}

void XoDispatch::windowKeyUnfocus(XoStack* stack) {
    if (stack != nullptr) stack->focusOut();
}

// Keys.

bool XoDispatch::windowKeyDown(XoPlatformWindow* window, XoStringRef text, uint32_t key) {
    return windowKeyDown(findStackByWindow(window), text, key);
}

bool XoDispatch::windowKeyDown(XoStack* stack, XoStringRef text, uint32_t key) {
    // Alt shows the keyboard accelerators: once on the press, not on every key.
    if ((Xomodifierstate & kXoEventModifierAlt) != 0 && m_alt_shown == 0) {
        m_alt_shown = 1;
        RedrawOpenStacks();
    }
    if (m_menu != nullptr) return m_menu->handleKeyDown(text, key);
    if (XoObject* object = m_menu_object.get(); object != nullptr) return object->handleKeyDown(text, key);
    if (stack == nullptr || BlockedByModal(stack)) return false;
    if (stack->handleKeyDown(text, key)) return true;
    // With Alt, the mnemonics of the open stacks' menu buttons: none without buttons.
    return false;
}

bool XoDispatch::windowKeyUp(XoPlatformWindow* window, XoStringRef text, uint32_t key) {
    return windowKeyUp(findStackByWindow(window), text, key);
}

bool XoDispatch::windowKeyUp(XoStack* stack, XoStringRef text, uint32_t key) {
    if ((Xomodifierstate & kXoEventModifierAlt) == 0 && m_alt_shown != 0) {
        m_alt_shown = 0;
        RedrawOpenStacks();
    }
    if (m_menu != nullptr) return m_menu->handleKeyUp(text, key);
    if (XoObject* object = m_menu_object.get(); object != nullptr) return object->handleKeyUp(text, key);
    return stack != nullptr && !BlockedByModal(stack) && stack->handleKeyUp(text, key);
}

// The mouse.

void XoDispatch::windowMouseMove(XoPlatformWindow* window, int16_t x, int16_t y) {
    XoStack* stack = findStackByWindow(window);
    if (stack == nullptr && m_menu == nullptr) return;
    // Window coordinates are the stack's while the stack's view is unscaled and unscrolled.
    mouseMove(stack, x, y);
}

void XoDispatch::mouseMove(XoStack* stack, int16_t x, int16_t y) {
    XoPoint at{x, y};
    if (m_menu != nullptr)
        m_menu->handleMouseMove(x, y);
    else if (XoObject* object = MenuObjectAt(m_menu_object.get(), stack, at); object != nullptr)
        object->handleMouseMove(at.x, at.y);
    else if (stack != nullptr)
        stack->handleMouseMove(x, y);
}

void XoDispatch::windowMouseDown(XoPlatformWindow* window, uint16_t button) {
    XoStack* stack = findStackByWindow(window);
    if (stack == nullptr && m_menu == nullptr) return;
    mouseDown(stack, button);
}

void XoDispatch::mouseDown(XoStack* stack, uint16_t button) {
    // The click functions report the last press.
    Xoclickloc = Xomouseloc;
    if (stack != nullptr) Xoclickstack.assign(stack);
    if (m_menu != nullptr) {
        m_menu->handleMouseDown(button);
        return;
    }
    XoPoint at = Xomouseloc;
    if (XoObject* object = MenuObjectAt(m_menu_object.get(), stack, at); object != nullptr) {
        s_dropped_release = 0;
        if (!object->handleMouseDown(button) && m_menu_object.get() == nullptr) s_dropped_release = button;
        return;
    }
    if (m_drag_source_active == 0) {
        Xoallowedactions = kXoDragActionCopy;
        Xodragaction = kXoDragActionNone;
        Xodragimage = 0;
        Xodragimageoffset = {0, 0};
        DragBoardClear();
    }
    if (stack != nullptr && !Refused(stack)) stack->handleMouseDown(button);
}

void XoDispatch::windowMouseUp(XoPlatformWindow* window, uint16_t button) {
    XoStack* stack = findStackByWindow(window);
    if (stack == nullptr && m_menu == nullptr) return;
    mouseUp(stack, button);
}

void XoDispatch::mouseUp(XoStack* stack, uint16_t button) {
    if (s_dropped_release != 0 && s_dropped_release == button) {
        s_dropped_release = 0;
        return;
    }
    XoPoint at = Xomouseloc;
    if (m_menu != nullptr)
        m_menu->handleMouseUp(button, false);
    else if (XoObject* object = MenuObjectAt(m_menu_object.get(), stack, at); object != nullptr)
        object->handleMouseUp(button, false);
    else if (stack != nullptr && !BlockedByModal(stack))
        stack->handleMouseUp(button, false);
}

void XoDispatch::windowDoubleDown(XoPlatformWindow* window, uint16_t button) {
    XoStack* stack = findStackByWindow(window);
    if (stack == nullptr && m_menu == nullptr) return;
    windowDoubleDown(stack, button);
}

void XoDispatch::windowDoubleDown(XoStack* stack, uint16_t button) {
    XoPoint at = Xomouseloc;
    if (m_menu != nullptr)
        m_menu->handleDoubleDown(button);
    else if (XoObject* object = MenuObjectAt(m_menu_object.get(), stack, at); object != nullptr)
        object->handleDoubleDown(button);
    else if (stack != nullptr && !Refused(stack))
        stack->handleDoubleDown(button);
}

void XoDispatch::windowDoubleUp(XoPlatformWindow* window, uint16_t button) {
    XoStack* stack = findStackByWindow(window);
    if (stack == nullptr && m_menu == nullptr) return;
    windowDoubleUp(stack, button);
}

void XoDispatch::windowDoubleUp(XoStack* stack, uint16_t button) {
    XoPoint at = Xomouseloc;
    if (m_menu != nullptr)
        m_menu->handleDoubleUp(button);
    else if (XoObject* object = MenuObjectAt(m_menu_object.get(), stack, at); object != nullptr)
        object->handleDoubleUp(button);
    else if (stack != nullptr && !BlockedByModal(stack))
        stack->handleDoubleUp(button);
}

// A drag that starts in a window of the program.

void XoDispatch::windowDragStart(XoPlatformWindow* window) {
    windowDragStart(findStackByWindow(window));
}

void XoDispatch::windowDragStart(XoStack* stack) {
    if (stack == nullptr || !XoModeAllowsDragStart() || m_drag_source_active != 0) return;
    // A "dragStart" handler fills the drag board and chooses the image and the actions.
    stack->handleDragStart();
    if (!DragBoardHasData() || !Xodragobject.isValid()) {
        DragBoardClear();
    } else {
        m_drag_source_active = 1;
        m_drag_ended = 0;
        XoObject* source = Xodragobject.get();
        Xodragsource.assign(source);
        if (source->getTypeCode() > kXoObjectTypeCard) {
            source->handleMouseLeave();
            XoObjectHandle source_stack;
            source->getStack(source_stack);
            if (XoStack* owner = XoStack::From(source_stack.get())) {
                if (XoCard* card = owner->getCurrentCard()) card->setState(false, kXoObjectStatePressed);
                owner->handleMouseLeave();
            }
        }
        // The platform's drag loop runs with the allowed actions and answers the action the
        // drop target chose; a display without windows has none to run.
        Xodragaction = kXoDragActionNone;
        endDrop(true);
        DragBoardClear();
    }
    Xodragsource.clear();
    Xodragdest.clear();
    Xodropfield.clear();
    Xodragobject.clear();
    m_drag_source_active = 0;
}

// A drag of the platform over a window of the program.

void XoDispatch::windowDragEnter(XoPlatformWindow* window) {
    windowDragEnter(findStackByWindow(window));
}

void XoDispatch::windowDragEnter(XoStack* stack) {
    m_dragging = 1;
    XoObject* previous = Xomousestack.get();
    if (previous != nullptr && previous != stack) previous->handleMouseLeave();
    Xomousestack.assign(stack);
}

int32_t XoDispatch::windowDragMove(XoPlatformWindow* window, int16_t x, int16_t y) {
    return windowDragMove(findStackByWindow(window), x, y);
}

int32_t XoDispatch::windowDragMove(XoStack* stack, int16_t x, int16_t y) {
    if (stack == nullptr) return kXoDragActionNone;
    if (x != Xomouseloc.x || y != Xomouseloc.y || Xomodifierstate != s_drag_modifiers) {
        Xomouseloc = {x, y};
        s_drag_modifiers = Xomodifierstate;
        // The control under the mouse gets the drag messages and may choose the action.
        stack->handleMouseMove(x, y);
    }
    return Xodragaction;
}

void XoDispatch::windowDragLeave(XoPlatformWindow* window) {
    windowDragLeave(findStackByWindow(window));
}

void XoDispatch::windowDragLeave(XoStack* stack) {
    if (stack != nullptr && Xomousestack.refersTo(stack)) {
        stack->handleMouseLeave();
        Xomousestack.clear();
    }
    m_dragging = 0;
}

int32_t XoDispatch::windowDragDrop(XoPlatformWindow* window) {
    return windowDragDrop(findStackByWindow(window));
}

int32_t XoDispatch::windowDragDrop(XoStack* stack) {
    int32_t action = Xodragaction;
    if (action != kXoDragActionNone) endDrop(false);
    Xomousestack.assign(stack);
    DragBoardClear();
    m_dragging = 0;
    return action;
}

// Finishing a drop. Text dragged within or between fields is the fields' to move; without
// fields, the drop is its messages.
void XoDispatch::endDrop(bool from_source) {
    // 1. A cancelled drag: the source alone hears of it.
    if (m_drag_ended == 0 && Xodragsource.isValid() &&
        (!Xodragdest.isValid() || Xodragaction == kXoDragActionNone)) {
        m_drag_ended = 1;
        Xodragsource.get()->sendMessage(XoNAME("dragEnd"), nullptr);
        return;
    }
    // 2. The source's own call after a drop that was finished when it happened.
    if (from_source) return;
    // 3. The field that receives the text.
    Xodropfield.clear();
    Xodropchar = 0;
    if (IsField(Xodragdest.get())) Xodropfield = Xodragdest;
    // 5. The destination hears of the drop, then the source of its end.
    if (XoObject* destination = Xodragdest.get()) destination->sendMessage(XoNAME("dragDrop"), nullptr);
    // 6.
    if (XoObject* source = Xodragsource.get()) {
        m_drag_ended = 1;
        source->sendMessage(XoNAME("dragEnd"), nullptr);
    }
}

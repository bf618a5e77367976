// The dispatcher's window side: finding the stack of a window, routing the key, mouse, focus,
// geometry and close events of a window to its stack (or to the popped-up menu), and the
// engine's side of drag and drop. While a modal stack is open, the other stacks take no
// presses, keys or close requests. A drag that starts here is run by the engine itself: until
// the release, the pointer's moves are drag moves over the stack under them, the pressed one or
// another of the engine's windows (the control under them gets "dragEnter", "dragMove" and
// "dragLeave", a field a drop caret), the release drops and Escape cancels; the drag image
// follows the pointer meanwhile. The drag board is the engine's (`Xodragboard`): a field's text
// drag puts its styled text there (fields/field_drag.h), as a "dragStart" handler may put any data.
#include "fields/field.h"
#include "fields/field_drag.h"
#include "foundation/values/name.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "services/clipboard/clipboard.h"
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

bool DragBoardHasData() {
    return Xodragboard != nullptr && !Xodragboard->isEmpty();
}
void DragBoardClear() {
    XoFieldDragBoardClear();
}

// Inserts the drag board's text at the field's drop index.
bool InsertBoardText(XoField* field, int32_t index) {
    XoParagraph* paragraphs = XoFieldDragBoardParagraphs(field);
    bool changed = field->insertDropAt(index, paragraphs);
    XoParagraphDeleteRing(paragraphs);
    return changed;
}

// "textChanged" from a field whose text a drop changed.
void SendTextChanged(XoField* field) {
    if (field != nullptr) field->signalTextChanged();
}

// The open stacks are redrawn with (or without) their keyboard accelerators shown.
void RedrawOpenStacks() {
    XoRedrawScheduleUpdate();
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
    // A stack in a window: the open-stack list disables the windows a modal one blocks.
    if (stack->hasWindow()) return stack->isModalBlocked();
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
    if (m_engine_drag != 0) {
        // Escape cancels a drag; other keys only change the modifiers the moves look at.
        if (key == kXoKeyEscape) finishEngineDrag(XoStack::From(m_drag_stack.get()), false);
        return true;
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
    if (m_engine_drag != 0) {
        engineDragMove(stack, x, y);
        return;
    }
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
    // The click functions report the last press (a field that takes it becomes the click field).
    Xoclickloc = Xomouseloc;
    Xoclickfield.clear();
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
    if (m_engine_drag != 0) {
        finishEngineDrag(stack, true);
        return;
    }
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
        // The engine runs the drag: it goes on with the pointer's moves until the release.
        Xodragaction = kXoDragActionNone;
        m_engine_drag = 1;
        m_drag_stack.assign(stack);
        showDragImage(stack);
        windowDragEnter(stack);
        engineDragMove(stack, Xomouseloc.x, Xomouseloc.y);
        return;
    }
    endEngineDrag();
}

void XoDispatch::engineDragMove(XoStack* stack, int16_t x, int16_t y) {
    if (stack == nullptr) return;
    if (!m_drag_stack.refersTo(stack)) {
        if (XoStack* before = XoStack::From(m_drag_stack.get())) windowDragLeave(before);
        m_drag_stack.assign(stack);
        windowDragEnter(stack);
    }
    Xomouseloc = {x, y};
    s_drag_modifiers = Xomodifierstate;
    stack->handleMouseMove(x, y);
}

void XoDispatch::finishEngineDrag(XoStack* stack, bool drop) {
    if (m_engine_drag == 0) return;
    m_engine_drag = 0;
    if (stack == nullptr) stack = XoStack::From(m_drag_stack.get());
    if (m_outside_drop != 0) {
        // Dropped on another program: the engine's controls are no destination; the source
        // hears of the end with the action the other program performed.
        m_outside_drop = 0;
        if (stack != nullptr) windowDragLeave(stack);
        Xodragdest.clear();
        Xodragaction = drop ? m_outside_action : kXoDragActionNone;
        XoField* source_field = XoField::From(Xodragsource.get());
        int32_t start = 0, end = 0;
        bool noted = source_field != nullptr && source_field->dragsSelection() &&
                     source_field->getSelectedRange(start, end, false) && start < end;
        if (Xodragaction == kXoDragActionNone)
            endDrop(true);
        else
            endDropAtSource(source_field, start, end, noted);
        DragBoardClear();
        endEngineDrag();
        return;
    }
    if (drop && stack != nullptr) {
        windowDragDrop(stack);
    } else {
        if (stack != nullptr) windowDragLeave(stack);
        Xodragaction = kXoDragActionNone;
        m_dragging = 0;
    }
    // What the platform's drag loop answers: the action the drop performed.
    endDrop(true);
    DragBoardClear();
    endEngineDrag();
}

void XoDispatch::showDragImage(XoStack* stack) {
    // The image the drag chose, as the drag's object finds it (the window's stack when that is
    // gone); without one no picture follows the pointer.
    if (Xodragimage == 0 || Xoscreen == nullptr) return;
    XoObjectHandle owner;
    if (XoObject* source = Xodragsource.get()) source->getStack(owner);
    XoStack* finder = XoStack::From(owner.get());
    Xoscreen->showDragImage(finder != nullptr ? finder : stack, Xodragimage, Xodragimageoffset);
}

void XoDispatch::endEngineDrag() {
    if (Xoscreen != nullptr) Xoscreen->hideDragImage();
    if (XoField* source = XoField::From(Xodragsource.get())) source->endTextDrag();
    Xodragsource.clear();
    Xodragdest.clear();
    Xodropfield.clear();
    Xodragobject.clear();
    m_drag_stack.clear();
    m_drag_source_active = 0;
    m_dragging = 0;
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
    // The engine's own drag clears its board once the source has heard of the end.
    if (m_engine_drag == 0 && m_drag_source_active == 0) DragBoardClear();
    m_dragging = 0;
    return action;
}

// Finishing a drop. Text dragged within or between fields is moved or copied here: inside one
// field the selection moves to the drop caret (or the board's text is inserted there for a copy);
// into another field the board's text is inserted at its drop caret, and for a move the dragged
// range then leaves the source.
void XoDispatch::endDrop(bool from_source) {
    // 1. A cancelled drag: the source alone hears of it.
    if (m_drag_ended == 0 && Xodragsource.isValid() &&
        (!Xodragdest.isValid() || Xodragaction == kXoDragActionNone)) {
        m_drag_ended = 1;
        XoObjectHandle source = Xodragsource;
        source.get()->sendMessage(XoNAME("dragEnd"), nullptr);
        if (XoField* field = XoField::From(source.get())) field->endTextDrag();
        return;
    }
    // 2. The source's own call after a drop that was finished when it happened.
    if (from_source) return;
    // 3. The field that receives the text, and the index under the mouse in it.
    Xodropfield.clear();
    Xodropchar = 0;
    XoField* destination = XoField::From(Xodragdest.get());
    if (destination != nullptr) {
        Xodropfield.assign(destination);
        if (destination->showsDropCaret()) Xodropchar = destination->getDropIndex();
    }
    XoField* source_field = XoField::From(Xodragsource.get());
    // 4. A drop inside the field whose selection is dragged.
    if (destination != nullptr && destination->showsDropCaret() && source_field == destination &&
        destination->dragsSelection()) {
        XoObjectHandle held(destination);
        int32_t start = 0, end = 0;
        destination->getSelectedRange(start, end, false);
        if (Xodropchar >= start && Xodropchar < end) {
            destination->sendMessage(XoNAME("dragDrop"), nullptr);
            if (held.isValid()) {
                m_drag_ended = 1;
                destination->sendMessage(XoNAME("dragEnd"), nullptr);
            }
        } else if (destination->sendMessage(XoNAME("dragDrop"), nullptr) != kXoMessageStatusHandled &&
                   held.isValid()) {
            XoRedrawLockScreen();
            bool changed = Xodragaction == kXoDragActionMove ? destination->moveSelectionTo(Xodropchar)
                                                             : InsertBoardText(destination, Xodropchar);
            XoRedrawUnlockScreen();
            if (changed) SendTextChanged(destination);
        }
        if (held.isValid()) destination->endTextDrag();
        return;
    }
    // 5. Any other drop: the destination hears of it, and a field with a drop caret takes the text.
    XoObjectHandle source_held(source_field);
    int32_t noted_start = 0, noted_end = 0;
    bool noted = source_field != nullptr && source_field->dragsSelection() &&
                 source_field->getSelectedRange(noted_start, noted_end, false) && noted_start < noted_end;
    uint32_t status = kXoMessageStatusNotHandled;
    bool shows_caret = destination != nullptr && destination->showsDropCaret();
    if (XoObject* target = Xodragdest.get()) status = target->sendMessage(XoNAME("dragDrop"), nullptr);
    XoField* drop = XoField::From(Xodropfield.get());
    if (shows_caret && Xodragdest.isValid() && status != kXoMessageStatusHandled && DragBoardHasData() &&
        drop != nullptr) {
        XoRedrawLockScreen();
        bool changed = InsertBoardText(drop, Xodropchar);
        drop->endTextDrag();
        XoRedrawUnlockScreen();
        if (changed) SendTextChanged(drop);
    } else if (drop != nullptr) {
        drop->endTextDrag();
    }
    // 6. The source hears of the end; a move takes the dragged text out of the source field.
    endDropAtSource(source_held.isValid() ? source_field : nullptr, noted_start, noted_end, noted);
}

void XoDispatch::endDropAtSource(XoField* source_field, int32_t start, int32_t end, bool noted) {
    XoObject* source = Xodragsource.get();
    if (source == nullptr) return;
    XoObjectHandle source_held(source_field);
    m_drag_ended = 1;
    uint32_t end_status = source->sendMessage(XoNAME("dragEnd"), nullptr);
    if (noted && source_field != nullptr && end_status != kXoMessageStatusHandled && source_held.isValid() &&
        Xodragaction == kXoDragActionMove) {
        XoRedrawLockScreen();
        bool changed = source_field->deleteDraggedRange(start, end);
        XoRedrawUnlockScreen();
        if (changed) SendTextChanged(source_field);
    }
}

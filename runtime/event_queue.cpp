// The engine's event queue: posting, dispatching one event at a time into the dispatcher, the
// stacks and the default stack's card, cancelling a stack's events, and taking queued clicks.
#include "runtime/event_queue.h"

#include "exec/engine_do.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "runtime/display.h"
#include "runtime/main_loop.h"
#include "script/interpreter/exec_context.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <cstdlib>
#include <cstring>
#include <new>

XoPoint Xoclickloc = {0, 0};
XoObjectHandle Xoclickstack;
uint32_t Xolasteventtime = 0;
bool Xomultipleclick = false;
XoImeCompositionHook Xoimecompositionhook = nullptr;

namespace {

XoEvent* s_head = nullptr;
XoEvent* s_tail = nullptr;

// Click counting of dispatched presses: the repeat counter and the time of the last release.
uint32_t s_click_count = 0;
uint32_t s_last_release = 0;
bool s_have_release = false;

bool IsMouseEvent(uint32_t type) {
    return type >= kXoEventMouseFocus && type <= kXoEventMousePosition;
}
bool IsStackEvent(uint32_t type) {
    return type >= kXoEventWindowReshape && type <= kXoEventImeCompose;
}

XoEvent* NewEvent(uint32_t type) {
    void* block;
    if (!XoMemoryNew(sizeof(XoEvent), block)) return nullptr;
    XoEvent* event = new (block) XoEvent();
    event->type = type;
    return event;
}

void FreeEvent(XoEvent* event) {
    if (event->chars != nullptr) XoMemoryDeallocate(event->chars);
    if (event->text != nullptr) XoValueRelease(event->text);
    if (event->task != nullptr) event->task->dispose();
    event->~XoEvent();
    XoMemoryDelete(event);
}

void Append(XoEvent* event) {
    event->next = nullptr;
    if (s_tail != nullptr)
        s_tail->next = event;
    else
        s_head = event;
    s_tail = event;
    XoScreenBreakWait();
}

// Unlinks `event`, whose predecessor is `previous` (null at the head).
void Unlink(XoEvent* previous, XoEvent* event) {
    if (previous != nullptr)
        previous->next = event->next;
    else
        s_head = event->next;
    if (s_tail == event) s_tail = previous;
    event->next = nullptr;
}

XoEvent* NewStackEvent(uint32_t type, XoObject* stack) {
    XoEvent* event = NewEvent(type);
    if (event != nullptr) event->stack.assign(stack);
    return event;
}

XoStack* AsStack(const XoObjectHandle& handle) {
    XoObject* object = handle.get();
    if (object == nullptr || object->getTypeCode() != kXoObjectTypeStack) return nullptr;
    return static_cast<XoStack*>(object);
}

XoStack* PopupMenu() {
    return Xodispatcher != nullptr ? Xodispatcher->getMenu() : nullptr;
}

// A popped-up menu or an open button menu takes the mouse from every stack.
bool MenuUp() {
    return PopupMenu() != nullptr || (Xodispatcher != nullptr && Xodispatcher->getMenuObject() != nullptr);
}

void SendToDefaultCard(const char* message) {
    if (XoObject* card = XoDefaultStackCurrentCard()) card->sendMessage(XoNAME(message), nullptr);
}

void DispatchQuitRequest() {
    XoObject* card = XoDefaultStackCurrentCard();
    if (card != nullptr) {
        XoObjectHandle held(card);
        uint32_t status = card->sendMessage(XoNAME("shutDownRequest"), nullptr);
        // A handler that took the request and did not pass it refuses the quit.
        if (status != kXoMessageStatusPassed && status != kXoMessageStatusNotHandled) return;
        if (held.isValid()) card->sendMessage(XoNAME("shutDown"), nullptr);
    }
    Xoquit = true;
    Xoexitall = true;
}

// The engine's drag goes on over any of its windows: the dispatcher leaves and enters them.
bool EngineDrag() {
    return Xodispatcher != nullptr && Xodispatcher->isEngineDrag();
}

void DispatchMouseFocus(XoEvent& event, XoStack* stack) {
    if (event.flag != 0) {
        if (event.located) {
            Xolasteventtime = event.time;
            Xomodifierstate = event.modifiers;
            Xomouseloc = {static_cast<int16_t>(event.x), static_cast<int16_t>(event.y)};
        }
        // The stack becomes the mouse stack and is entered (its card hears mouseEnter whatever
        // lies under the pointer), unless the engine's drag runs, which enters the stacks
        // itself; then the move tells the control under the pointer.
        XoObjectHandle held(stack);
        if (!Xomousestack.refersTo(stack) && !EngineDrag()) {
            Xomousestack.assign(stack);
            stack->enter();
        }
        if (held.isValid() && Xodispatcher != nullptr)
            Xodispatcher->mouseMove(stack, Xomouseloc.x, Xomouseloc.y);
    } else if (Xomousestack.refersTo(stack)) {
        stack->handleMouseLeave();
        Xomousestack.clear();
    }
}

uint32_t Distance(int32_t a, int32_t b) {
    return static_cast<uint32_t>(std::abs(a - b));
}

void DispatchMousePress(XoEvent& event, XoStack* stack) {
    if (!Xomousestack.refersTo(stack) && !MenuUp()) return;
    uint16_t button = static_cast<uint16_t>(event.button + 1);
    uint32_t bit = 1u << event.button;
    if (event.state == kXoMousePressed) {
        Xobuttonstate |= bit;
        bool repeat = s_have_release && event.time - s_last_release < Xodoubleclickinterval &&
                      Distance(Xomouseloc.x, Xoclickloc.x) < Xodoubleclickdelta &&
                      Distance(Xomouseloc.y, Xoclickloc.y) < Xodoubleclickdelta;
        s_click_count = repeat ? s_click_count + 1 : 0;
        Xoclickloc = Xomouseloc;
    } else {
        Xobuttonstate &= ~bit;
        if (Xoscreen != nullptr) Xoscreen->noteMouseClick();
        s_last_release = event.time;
        s_have_release = true;
    }
    Xolasteventtime = event.time;
    Xomodifierstate = event.modifiers;
    Xoclickstack.assign(Xomousestack.get());
    if (Xodispatcher == nullptr) return;
    switch (event.state) {
    case kXoMousePressed:
        Xomultipleclick = s_click_count == 2;
        if (s_click_count == 1)
            Xodispatcher->windowDoubleDown(stack, button);
        else
            Xodispatcher->mouseDown(stack, button);
        break;
    case kXoMouseReleased:
        if (s_click_count == 1)
            Xodispatcher->windowDoubleUp(stack, button);
        else
            Xodispatcher->mouseUp(stack, button);
        break;
    default: {
        // The engine's drag ends at its release wherever that is: its source hears of the end
        // (and another program under the pointer may have taken the drop).
        if (Xodispatcher->isEngineDrag()) {
            Xodispatcher->mouseUp(stack, button);
            s_click_count = 0;
            break;
        }
        // Released outside the window: the press ends quietly, then "mouseRelease".
        XoObjectHandle held(stack);
        bool locked = Xolockmessages;
        Xolockmessages = true;
        Xodispatcher->mouseUp(stack, button);
        Xolockmessages = locked;
        s_click_count = 0;
        XoObject* target = PopupMenu() != nullptr ? PopupMenu() : (held.isValid() ? stack : nullptr);
        if (target != nullptr) target->handleMouseUp(button, true);
        break;
    }
    }
}

// The control under the mouse on the mouse stack's current card, else that card, else the stack.
XoObject* ScrollReceiver(XoStack* stack) {
    XoCard* card = stack->getCurrentCard();
    if (card == nullptr) return stack;
    XoObject* control = card->getMouseFocusedControl();
    return control != nullptr ? control : card;
}

void DispatchScroll(XoEvent& event, XoStack* stack) {
    // An open menu takes the wheel as it takes the keys.
    XoObjectHandle menu(Xodispatcher != nullptr ? Xodispatcher->getMenuObject() : nullptr);
    if (!Xomousestack.refersTo(stack) && !menu.isValid()) return;
    Xolasteventtime = event.time;
    Xomodifierstate = event.modifiers;
    XoObjectHandle held(stack);
    auto receiver = [&]() { return menu.isValid() ? menu.get() : ScrollReceiver(stack); };
    if (event.y != 0) receiver()->handleKeyDown(kXoEmptyString, event.y > 0 ? 0xFF1D : 0xFF1C);
    if (event.x != 0 && (held.isValid() || menu.isValid()))
        receiver()->handleKeyDown(kXoEmptyString, event.x > 0 ? 0xFF1F : 0xFF1E);
}

void DispatchMousePosition(XoEvent& event, XoStack* stack) {
    if (!Xomousestack.refersTo(stack) && !MenuUp() && !EngineDrag()) return;
    Xolasteventtime = event.time;
    Xomodifierstate = event.modifiers;
    // Window coordinates are the stack's while its view is neither scaled nor scrolled. A
    // position where the mouse already is (the one a press or a release brings) moves nothing.
    XoPoint at = {static_cast<int16_t>(event.x), static_cast<int16_t>(event.y)};
    if (at.x == Xomouseloc.x && at.y == Xomouseloc.y) return;
    Xomouseloc = at;
    if (Xodispatcher != nullptr) Xodispatcher->mouseMove(stack, Xomouseloc.x, Xomouseloc.y);
}

bool CharacterText(uint32_t character, XoStringRef& r_text) {
    XoUnichar units[2];
    uint32_t count = 0;
    if (character > 0xFFFF && character <= 0x10FFFF) {
        uint32_t value = character - 0x10000;
        units[0] = static_cast<XoUnichar>(0xD800 + (value >> 10));
        units[1] = static_cast<XoUnichar>(0xDC00 + (value & 0x3FF));
        count = 2;
    } else if (character != 0 && character <= 0xFFFF) {
        units[0] = static_cast<XoUnichar>(character);
        count = 1;
    }
    return XoStringCreateWithChars(units, count, r_text);
}

void DispatchKeyPress(XoEvent& event, XoStack* stack) {
    Xomodifierstate = event.modifiers;
    XoAutoRef<XoString> text;
    if (!CharacterText(event.character, text.out()) || Xodispatcher == nullptr) return;
    XoObjectHandle held(stack);
    if (event.state == kXoKeyStateDown || event.state == kXoKeyStateDownUp)
        Xodispatcher->windowKeyDown(stack, text.get(), event.key);
    if (!held.isValid() && PopupMenu() == nullptr) return;
    XoStack* target = held.isValid() ? stack : nullptr;
    if (event.state == kXoKeyStateUp || event.state == kXoKeyStateDownUp)
        Xodispatcher->windowKeyUp(target, text.get(), event.key);
}

void Dispatch(XoEvent& event) {
    switch (event.type) {
    case kXoEventCallback:
        if (event.callback != nullptr) event.callback(event.data, true);
        return;
    case kXoEventQuitRequest:
        DispatchQuitRequest();
        return;
    case kXoEventSuspend:
        SendToDefaultCard("suspend");
        return;
    case kXoEventResume:
        SendToDefaultCard("resume");
        return;
    case kXoEventMenuOpening:
    case kXoEventMenuPick: {
        XoObject* target = PopupMenu() != nullptr ? PopupMenu() : event.stack.get();
        if (target == nullptr) return;
        if (event.type == kXoEventMenuOpening)
            target->sendMessageWithValue(XoNAME("mouseDown"), kXoEmptyString);
        else
            target->sendMessageWithValue(XoNAME("menuPick"), event.text);
        return;
    }
    case kXoEventTask:
        if (event.task != nullptr) event.task->run();
        return;
    default:
        break;
    }
    XoStack* stack = AsStack(event.stack);
    if (stack == nullptr) return;
    switch (event.type) {
    case kXoEventWindowReshape: {
        // The stack takes the rectangle its window has now, then the pending redraw runs.
        XoObjectHandle held(stack);
        XoRectangle rect;
        if (Xoscreen != nullptr && Xoscreen->getStackWindowRect(stack, rect)) stack->syncFromWindow(rect);
        if (held.isValid() && Xodispatcher != nullptr) Xodispatcher->windowReshape(stack);
        break;
    }
    case kXoEventMouseFocus:
        DispatchMouseFocus(event, stack);
        break;
    case kXoEventMousePress:
        DispatchMousePress(event, stack);
        break;
    case kXoEventMouseScroll:
        DispatchScroll(event, stack);
        break;
    case kXoEventMousePosition:
        DispatchMousePosition(event, stack);
        break;
    case kXoEventKeyFocus:
        if (event.flag != 0)
            stack->focusIn();
        else
            stack->focusOut();
        break;
    case kXoEventKeyPress:
        DispatchKeyPress(event, stack);
        break;
    case kXoEventImeCompose:
        if (Xoimecompositionhook != nullptr)
            Xoimecompositionhook(stack, event.flag != 0, event.caret * 2, event.chars, event.count);
        break;
    default:
        break;
    }
}

} // namespace

bool XoEventQueuePostWindowReshape(XoObject* stack, double scale) {
    XoEvent* event = NewStackEvent(kXoEventWindowReshape, stack);
    if (event == nullptr) return false;
    event->scale = scale;
    // At most one reshape per stack waits: an older one goes.
    XoEvent* previous = nullptr;
    for (XoEvent* queued = s_head; queued != nullptr; previous = queued, queued = queued->next) {
        if (queued->type == kXoEventWindowReshape && queued->stack.refersTo(stack)) {
            Unlink(previous, queued);
            FreeEvent(queued);
            break;
        }
    }
    Append(event);
    return true;
}

bool XoEventQueuePostMouseFocus(XoObject* stack, uint32_t time, bool entered) {
    XoEvent* event = NewStackEvent(kXoEventMouseFocus, stack);
    if (event == nullptr) return false;
    event->time = time;
    event->flag = entered ? 1 : 0;
    Append(event);
    return true;
}

bool XoEventQueuePostMouseEntry(XoObject* stack, uint32_t time, uint16_t modifiers, int32_t x, int32_t y) {
    XoEvent* event = NewStackEvent(kXoEventMouseFocus, stack);
    if (event == nullptr) return false;
    event->time = time;
    event->modifiers = modifiers;
    event->flag = 1;
    event->located = true;
    event->x = x;
    event->y = y;
    Append(event);
    return true;
}

bool XoEventQueuePostMousePress(XoObject* stack, uint32_t time, uint16_t modifiers, uint8_t state,
                                uint16_t button) {
    XoEvent* event = NewStackEvent(kXoEventMousePress, stack);
    if (event == nullptr) return false;
    event->time = time;
    event->modifiers = modifiers;
    event->state = state;
    event->button = button;
    Append(event);
    return true;
}

bool XoEventQueuePostMousePosition(XoObject* stack, uint32_t time, uint16_t modifiers, int32_t x, int32_t y) {
    XoEvent* event = NewStackEvent(kXoEventMousePosition, stack);
    if (event == nullptr) return false;
    event->time = time;
    event->modifiers = modifiers;
    event->x = x;
    event->y = y;
    // Consecutive moves collapse: when the stack's last mouse event is a move, it goes.
    XoEvent* last = nullptr;
    XoEvent* last_previous = nullptr;
    XoEvent* previous = nullptr;
    for (XoEvent* queued = s_head; queued != nullptr; previous = queued, queued = queued->next) {
        if (IsMouseEvent(queued->type) && queued->stack.refersTo(stack)) {
            last = queued;
            last_previous = previous;
        }
    }
    if (last != nullptr && last->type == kXoEventMousePosition) {
        Unlink(last_previous, last);
        FreeEvent(last);
    }
    Append(event);
    return true;
}

bool XoEventQueuePostKeyFocus(XoObject* stack, bool gained) {
    XoEvent* event = NewStackEvent(kXoEventKeyFocus, stack);
    if (event == nullptr) return false;
    event->flag = gained ? 1 : 0;
    Append(event);
    return true;
}

bool XoEventQueuePostKeyPress(XoObject* stack, uint16_t modifiers, uint32_t character, uint32_t key,
                              uint8_t state) {
    XoEvent* event = NewStackEvent(kXoEventKeyPress, stack);
    if (event == nullptr) return false;
    event->modifiers = modifiers;
    event->character = character;
    event->key = key;
    event->state = state;
    Append(event);
    return true;
}

bool XoEventQueuePostImeCompose(XoObject* stack, bool composing, uint32_t caret, const char16_t* chars,
                                uint32_t count) {
    XoEvent* event = NewStackEvent(kXoEventImeCompose, stack);
    if (event == nullptr) return false;
    if (count > 0) {
        void* copy;
        if (!XoMemoryAllocateCopy(chars, count * sizeof(char16_t), copy)) {
            FreeEvent(event);
            return false;
        }
        event->chars = static_cast<char16_t*>(copy);
    }
    event->flag = composing ? 1 : 0;
    event->caret = caret;
    event->count = count;
    Append(event);
    return true;
}

bool XoEventQueuePostScroll(XoObject* stack, uint32_t time, uint16_t modifiers, int32_t dx, int32_t dy) {
    XoEvent* event = NewStackEvent(kXoEventMouseScroll, stack);
    if (event == nullptr) return false;
    event->time = time;
    event->modifiers = modifiers;
    event->x = dx;
    event->y = dy;
    Append(event);
    return true;
}

namespace {
bool PostPlain(uint32_t type) {
    XoEvent* event = NewEvent(type);
    if (event == nullptr) return false;
    Append(event);
    return true;
}
} // namespace

bool XoEventQueuePostQuitRequest() {
    return PostPlain(kXoEventQuitRequest);
}
bool XoEventQueuePostSuspend() {
    return PostPlain(kXoEventSuspend);
}
bool XoEventQueuePostResume() {
    return PostPlain(kXoEventResume);
}

bool XoEventQueuePostMenuOpening(XoObject* object) {
    XoEvent* event = NewStackEvent(kXoEventMenuOpening, object);
    if (event == nullptr) return false;
    Append(event);
    return true;
}

bool XoEventQueuePostMenuPick(XoObject* object, XoStringRef item) {
    XoEvent* event = NewStackEvent(kXoEventMenuPick, object);
    if (event == nullptr) return false;
    if (!XoStringCopy(item != nullptr ? item : kXoEmptyString, event->text)) {
        FreeEvent(event);
        return false;
    }
    Append(event);
    return true;
}

bool XoEventQueuePostCallback(XoEventCallback callback, void* data) {
    XoEvent* event = NewEvent(kXoEventCallback);
    if (event == nullptr) return false;
    event->callback = callback;
    event->data = data;
    Append(event);
    return true;
}

bool XoEventQueuePostTask(XoEventTask* task) {
    XoEvent* event = NewEvent(kXoEventTask);
    if (event == nullptr) return false;
    event->task = task;
    Append(event);
    return true;
}

bool XoEventQueuePostTaskFirst(XoEventTask* task) {
    XoEvent* event = NewEvent(kXoEventTask);
    if (event == nullptr) return false;
    event->task = task;
    event->next = s_head;
    s_head = event;
    if (s_tail == nullptr) s_tail = event;
    XoScreenBreakWait();
    return true;
}

void XoEventQueueInitialize() {
    s_head = s_tail = nullptr;
    s_click_count = 0;
    s_have_release = false;
}

void XoEventQueueFinalize() {
    while (XoEvent* event = s_head) {
        Unlink(nullptr, event);
        if (event->type == kXoEventCallback && event->callback != nullptr)
            event->callback(event->data, false);
        FreeEvent(event);
    }
}

bool XoEventQueueDispatchOne() {
    XoEvent* event = s_head;
    if (event == nullptr) return false;
    Unlink(nullptr, event);
    Dispatch(*event);
    FreeEvent(event);
    return true;
}

void XoEventQueueFilter(XoEventPredicate predicate, void* data) {
    XoEvent* previous = nullptr;
    XoEvent* event = s_head;
    while (event != nullptr) {
        XoEvent* next = event->next;
        if (predicate(*event, data)) {
            previous = event;
        } else {
            Unlink(previous, event);
            FreeEvent(event);
        }
        event = next;
    }
}

void XoEventQueueCancelForObject(XoObject* object) {
    XoEventQueueFilter(
        [](const XoEvent& event, void* target) {
            if (!IsStackEvent(event.type)) return true;
            return event.stack.isValid() && !event.stack.refersTo(static_cast<XoObject*>(target));
        },
        object);
}

void XoEventQueueFlushInput(uint32_t kind) {
    if (kind > 4) return;
    XoEventQueueFilter(
        [](const XoEvent& event, void* data) {
            uint32_t flushed = *static_cast<uint32_t*>(data);
            bool press = event.type == kXoEventMousePress && event.state == kXoMousePressed;
            bool release = event.type == kXoEventMousePress && event.state != kXoMousePressed;
            bool key_press = event.type == kXoEventKeyPress && event.state != kXoKeyStateUp;
            bool key_release = event.type == kXoEventKeyPress && event.state == kXoKeyStateUp;
            switch (flushed) {
            case 0:
                return !press && !release && !key_press && !key_release && event.type != kXoEventMouseScroll;
            case 1:
                return !press;
            case 2:
                return !release;
            case 3:
                return !key_press;
            default:
                return !key_release;
            }
        },
        &kind);
}

bool XoEventQueueTakeClick(uint16_t button) {
    XoEvent* press = nullptr;
    XoEvent* last_position = nullptr;
    for (XoEvent* event = s_head; event != nullptr; event = event->next) {
        if (event->type == kXoEventMousePress && event->state == kXoMousePressed &&
            (button == 0 || event->button + 1 == button)) {
            press = event;
            break;
        }
        if (event->type == kXoEventMousePosition) last_position = event;
    }
    if (press == nullptr) return false;
    XoEvent* release = nullptr;
    for (XoEvent* event = press->next; event != nullptr; event = event->next) {
        if (event->type == kXoEventMousePress && event->state == kXoMouseReleased &&
            (button == 0 || event->button == press->button)) {
            release = event;
            break;
        }
    }
    if (release == nullptr) return false;
    Xomodifierstate = release->modifiers;
    Xoclickstack.assign(Xomousestack.get());
    if (last_position != nullptr)
        Xoclickloc = {static_cast<int16_t>(last_position->x), static_cast<int16_t>(last_position->y)};
    else
        Xoclickloc = Xomouseloc;
    // Every mouse event from the head up to and including the release leaves the queue.
    XoEvent* previous = nullptr;
    XoEvent* event = s_head;
    while (event != nullptr) {
        XoEvent* next = event->next;
        bool last = event == release;
        if (IsMouseEvent(event->type)) {
            Unlink(previous, event);
            FreeEvent(event);
        } else {
            previous = event;
        }
        if (last) break;
        event = next;
    }
    return true;
}

const XoEvent* XoEventQueueFirst() {
    return s_head;
}

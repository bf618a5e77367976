// The engine's event queue: input and application events that code outside the main loop hands
// to the engine, turned into engine messages on the main thread one at a time, when a wait says
// that it is safe (XoEventQueueDispatchOne). A first-in, first-out singly linked list; posting
// and dispatching happen on the main thread only (other threads go through the notification
// queue). Every posting function answers false, queueing nothing, when memory runs out, and
// wakes a sleeping wait.
#pragma once

#include "exec/interface_settings.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"
#include "objects/object_handle.h"

#include <cstdint>

class XoObject;
class XoStack;

enum XoEventType : uint32_t {
    kXoEventCallback = 0,
    kXoEventQuitRequest = 1,
    kXoEventSuspend = 2,
    kXoEventResume = 3,
    kXoEventMenuOpening = 4,
    kXoEventMenuPick = 5,
    kXoEventWindowReshape = 6,
    kXoEventMouseFocus = 7,
    kXoEventMousePress = 8,
    kXoEventMouseScroll = 9,
    kXoEventMousePosition = 10,
    kXoEventKeyFocus = 11,
    kXoEventKeyPress = 12,
    kXoEventImeCompose = 13,
    kXoEventTask = 20,
};

// Mouse press states and key press states.
enum : uint8_t {
    kXoMouseReleased = 0,
    kXoMousePressed = 1,
    kXoMouseReleasedOutside = 2,
    kXoKeyStateDown = 0,
    kXoKeyStateUp = 1,
    kXoKeyStateDownUp = 2,
};

// A callback event's function: called with its data and true when dispatched, false when the
// queue is finalized with the event still in it.
using XoEventCallback = void (*)(void* data, bool dispatched);

// A deferred task: run when dispatched, disposed when its event is freed (dispatched or not).
class XoEventTask {
  public:
    virtual void run() = 0;
    virtual void dispose() = 0;

  protected:
    ~XoEventTask() = default;
};

// One queued event; which fields count depends on the type.
struct XoEvent {
    XoEvent* next = nullptr;
    uint32_t type = 0;
    uint32_t time = 0;         // milliseconds, the engine's event time
    XoObjectHandle stack;      // the stack (types 6 to 13) or the target object (4, 5)
    uint16_t modifiers = 0;    // shift 1, control 2, alt 4, caps lock 0x80
    uint8_t flag = 0;          // entered, gained or composing
    bool located = false;      // an entry that carries the point where the pointer came in
    uint8_t state = 0;         // press or key state
    uint16_t button = 0;       // 0-based
    int32_t x = 0, y = 0;      // window position, or the scroll deltas
    uint32_t key = 0;          // engine key code
    uint32_t character = 0;    // a Unicode code point, 0 for none
    double scale = 1.0;        // pixel scale of a reshape
    uint32_t caret = 0;        // composition caret offset
    char16_t* chars = nullptr; // composition characters (owned)
    uint32_t count = 0;
    XoStringRef text = nullptr; // menu item text (owned)
    XoEventCallback callback = nullptr;
    void* data = nullptr;
    XoEventTask* task = nullptr;
};

bool XoEventQueuePostWindowReshape(XoObject* stack, double scale);
bool XoEventQueuePostMouseFocus(XoObject* stack, uint32_t time, bool entered);
// The pointer entered the stack's window at the window position (x, y): a mouse-focus event that
// carries the point, so that the entry (mouseEnter and the first mouse move) sees where the
// pointer is, not where it last was.
bool XoEventQueuePostMouseEntry(XoObject* stack, uint32_t time, uint16_t modifiers, int32_t x, int32_t y);
bool XoEventQueuePostMousePress(XoObject* stack, uint32_t time, uint16_t modifiers, uint8_t state,
                                uint16_t button);
bool XoEventQueuePostMousePosition(XoObject* stack, uint32_t time, uint16_t modifiers, int32_t x, int32_t y);
bool XoEventQueuePostKeyFocus(XoObject* stack, bool gained);
bool XoEventQueuePostKeyPress(XoObject* stack, uint16_t modifiers, uint32_t character, uint32_t key,
                              uint8_t state);
bool XoEventQueuePostImeCompose(XoObject* stack, bool composing, uint32_t caret, const char16_t* chars,
                                uint32_t count);
bool XoEventQueuePostScroll(XoObject* stack, uint32_t time, uint16_t modifiers, int32_t dx, int32_t dy);
bool XoEventQueuePostQuitRequest();
bool XoEventQueuePostSuspend();
bool XoEventQueuePostResume();
bool XoEventQueuePostMenuOpening(XoObject* object);
bool XoEventQueuePostMenuPick(XoObject* object, XoStringRef item);
bool XoEventQueuePostCallback(XoEventCallback callback, void* data);
bool XoEventQueuePostTask(XoEventTask* task);
bool XoEventQueuePostTaskFirst(XoEventTask* task);

// An empty queue; Finalize frees every event (a callback is first called with false).
void XoEventQueueInitialize();
void XoEventQueueFinalize();
// Removes the head event, dispatches and frees it; false when the queue is empty.
bool XoEventQueueDispatchOne();
// Removes every queued event of types 6 to 13 whose stack is the object or is gone.
void XoEventQueueCancelForObject(XoObject* object);
// Takes a queued click (a press and a later release) of the engine button (1 to 3, 0 any):
// the mouse events up to the release leave the queue, the click position and stack are set.
bool XoEventQueueTakeClick(uint16_t button);
// Keeps the events for which the predicate answers true, in order; frees the others.
using XoEventPredicate = bool (*)(const XoEvent& event, void* data);
void XoEventQueueFilter(XoEventPredicate predicate, void* data);
// Frees the queued input of a kind: 0 every press, release, key and wheel turn, 1 mouse presses,
// 2 mouse releases, 3 key presses (a repeat is one too), 4 key releases; any other kind nothing.
void XoEventQueueFlushInput(uint32_t kind);
// The first queued event (null when empty), for the screen's input tests.
const XoEvent* XoEventQueueFirst();

// The click state the queue and the screen's window procedure keep: the position and stack of
// the last press, the time of the last event and the multiple-click flag (the last press was
// the third of a quick series). The double-click limits are the interface settings
// (Xodoubleclickinterval, Xodoubleclickdelta).
extern XoPoint Xoclickloc;
extern XoObjectHandle Xoclickstack;
extern uint32_t Xolasteventtime;
extern bool Xomultipleclick;
// What takes the composition events of a stack's window (the field layer sets it; without it
// they are dropped): composing or ended, the cursor in bytes of UTF-16 text, the characters.
using XoImeCompositionHook = void (*)(XoStack* stack, bool composing, uint32_t caret_bytes,
                                      const char16_t* chars, uint32_t count);
extern XoImeCompositionHook Xoimecompositionhook;

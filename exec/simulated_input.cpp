// Simulated input and direct manipulation: "type" gives each character of its text to the default stack as a
// key press and a key release, "click" and "drag" press, move and release the mouse through the dispatcher,
// as if the user had done it, so the handlers of the key and mouse messages run as they would for the user;
// beep, focus, grab, and the moves of objects along points.
#include "exec/interface_settings.h"
#include "exec/library_interface_exec.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/function_ids.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <cmath>
#include <vector>

namespace {

// The key of a character: control characters and 255 as special keys (line feed as Return),
// Latin-1 characters as themselves, others by their native code when they have one.
uint32_t KeyOfCharacter(uint32_t c) {
    // Tab (9) gives 0xFF09 and 255 gives 0xFFFF. Line feed is the exception, so that a line break
    // in the text acts as the Return key and not as 0xFF0A.
    if (c < 32 || c == 255) return c == '\n' ? kXoKeyReturn : 0xFF00 + c;
    if (c < 128 || (c >= 160 && c < 256)) return c;
    uint8_t native = 0;
    // Codes 128 to 159 are looked up here too. Characters above 0xFFFF do not fit one code unit
    // and skip the lookup: U+1F600 gives 0x101F600.
    if (c <= 0xFFFF && XoUnicharToNativeChar(static_cast<XoUnichar>(c), native)) return native;
    return 0x1000000 + c;
}

// The display keeps the simulated pointer and modifiers while simulated input runs.
class SimulatedInput {
  public:
    // The earlier setting is read before it is switched on. When a handler run by simulated input
    // simulates input itself, the inner object thus puts back "on" and the outer command goes on
    // undisturbed.
    SimulatedInput() : m_was(Xoscreen != nullptr && Xoscreen->isSimulatingInput()) { Set(true); }
    ~SimulatedInput() { Set(m_was); }
    SimulatedInput(const SimulatedInput&) = delete;
    SimulatedInput& operator=(const SimulatedInput&) = delete;

  private:
    static void Set(bool on) {
        if (Xoscreen != nullptr) Xoscreen->setSimulatingInput(on);
    }
    bool m_was;
};

bool IsHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void XoInterfaceExecType(XoExecContext& context, XoStringRef text, uint32_t modifiers) {
    // Put back by the last line of the function, which is why the loop below leaves with break and
    // never with return.
    uint32_t saved_modifiers = Xomodifierstate;
    Xomodifierstate = modifiers;
    SimulatedInput simulated;
    // The default stack types; its window, when it has one, takes the keyboard focus.
    XoObjectHandle stack(Xodefaultstack.get());
    if (XoStack* typing = XoStack::From(stack.get())) typing->setKeyFocus(nullptr);
    // The moment at which the next character is due. It grows by the typing rate and not from the
    // current time, so time spent in handlers is taken off the waits: at 50 ms a character, a
    // handler that takes 20 ms leaves a wait of 30, and one that takes 80 ms leaves none and
    // shortens the next wait by 30.
    double time = XoSystemGetCurrentTime();
    uint32_t length = XoStringGetLength(text);
    for (uint32_t i = 0; i < length;) {
        uint32_t c = XoStringGetCharAtIndex(text, i);
        uint32_t units = 1;
        // A surrogate pair is typed as one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, and the index moves on by two units. A surrogate without its partner is
        // typed as a unit of its own.
        if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(XoStringGetCharAtIndex(text, i + 1))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (XoStringGetCharAtIndex(text, i + 1) - 0xDC00);
            units = 2;
        }
        XoAutoRef<XoString> key_text;
        // The same test as in KeyOfCharacter: characters sent as special keys carry no text, only
        // their key code.
        bool made = c < 32 || c == 255 ? XoStringCopy(kXoEmptyString, key_text.out())
                                       : XoStringCopySubstring(text, XoRangeMake(i, units), key_text.out());
        if (!made) {
            context.status = kXoExecStatusError;
            break;
        }
        uint32_t key = KeyOfCharacter(c);
        // An open menu takes the keys, as it takes those of the keyboard.
        XoObjectHandle menu(Xodispatcher != nullptr ? Xodispatcher->getMenuObject() : nullptr);
        if (XoObject* receiver = menu.get()) {
            receiver->handleKeyDown(key_text.get(), key);
            // The release goes to the object that got the press, provided the press did not delete
            // it.
            if (menu.isValid()) receiver->handleKeyUp(key_text.get(), key);
        } else if (XoStack* typing = XoStack::From(stack.get())) {
            typing->handleKeyDown(key_text.get(), key);
            if (stack.isValid()) typing->handleKeyUp(key_text.get(), key);
        }
        i += units;
        time += double(Xotypingrate) / 1000;
        double delay = time - XoSystemGetCurrentTime();
        // The wait is made even when no time is left, so an interruption is noticed also while
        // typing runs behind its schedule.
        if (XoScreenWaitFor(delay > 0 ? delay : 0, false, false)) {
            context.raiseError(kXoExecErrorTypeInterrupted, nullptr);
            break;
        }
    }
    Xomodifierstate = saved_modifiers;
}

namespace {

// The modifiers, the buttons and the mouse position as they were before a simulated press.
class SavedMouse {
  public:
    SavedMouse() : m_modifiers(Xomodifierstate), m_buttons(Xobuttonstate), m_location(Xomouseloc) {}
    // The mouse position is not put back here: a click returns it only under a condition, so both
    // commands do that themselves through location().
    ~SavedMouse() {
        Xomodifierstate = m_modifiers;
        Xobuttonstate = m_buttons;
    }
    SavedMouse(const SavedMouse&) = delete;
    SavedMouse& operator=(const SavedMouse&) = delete;
    XoPoint location() const { return m_location; }

  private:
    uint32_t m_modifiers;
    uint32_t m_buttons;
    XoPoint m_location;
};

uint32_t ButtonBit(uint32_t button) {
    // Button 1 is bit 0 and button 3 gives 4. A number outside 1 to 32 gives no bit, as shifting
    // by 32 or more is undefined.
    return button >= 1 && button <= 32 ? 1u << (button - 1) : 0;
}

} // namespace

void XoInterfaceExecClickAt(XoExecContext& context, uint32_t button, XoPoint point, uint32_t modifiers) {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr || !stack->isOpen() || !stack->hasWindow() || Xodispatcher == nullptr)
        return context.raiseError(kXoExecErrorClickNoWindow, nullptr);
    // Each dispatcher call below can run handlers that delete the stack, so the plain pointer is
    // used again only after this handle has been checked.
    XoObjectHandle held(stack);
    XoObjectHandle mouse_stack = Xomousestack;
    bool interrupted = false;
    {
        // Made before the globals are overwritten, as it reads them when it is constructed. The
        // block ends before the error is raised, so modifiers and buttons are restored by then.
        SavedMouse saved;
        SimulatedInput simulated;
        Xomouseloc = point;
        Xomousestack.assign(stack);
        Xomodifierstate = modifiers;
        Xobuttonstate = ButtonBit(button);
        uint16_t pressed = static_cast<uint16_t>(button);
        Xodispatcher->mouseMove(stack, point.x, point.y);
        if (held.isValid()) Xodispatcher->mouseDown(stack, pressed);
        // The button stays down for a fifth of a second. An interruption is only noted, because
        // the release must still follow or the pressed control would never get it.
        interrupted = XoScreenWaitFor(0.2, false, false);
        // Set again because handlers run by the press or during the wait may have changed the
        // modifiers.
        Xomodifierstate = modifiers;
        // Cleared before the release is dispatched, so its handlers find this button up; the bits
        // of other buttons are kept.
        Xobuttonstate &= ~ButtonBit(button);
        if (held.isValid()) Xodispatcher->mouseUp(stack, pressed);
        // The mouse goes back where it was while that stack is open.
        XoStack* previous = XoStack::From(mouse_stack.get());
        // When the mouse was in no stack, or in one that has since closed, it stays at the clicked
        // point in the clicked stack.
        if (previous != nullptr && previous->isOpen()) {
            Xomousestack = mouse_stack;
            Xomouseloc = saved.location();
        }
    }
    if (interrupted) context.raiseError(kXoExecErrorClickInterrupted, nullptr);
}

void XoInterfaceExecDrag(XoExecContext& context, uint32_t button, XoPoint from, XoPoint to,
                         uint32_t modifiers) {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    // Without a stack or a dispatcher a drag does nothing, where a click raises an error.
    if (stack == nullptr || Xodispatcher == nullptr) return;
    XoObjectHandle held(stack);
    bool interrupted = false;
    {
        SavedMouse saved;
        SimulatedInput simulated;
        uint16_t pressed = static_cast<uint16_t>(button);
        Xomodifierstate = modifiers;
        Xobuttonstate = ButtonBit(button);
        Xomouseloc = from;
        Xodispatcher->mouseMove(stack, from.x, from.y);
        if (held.isValid()) Xodispatcher->mouseDown(stack, pressed);
        if (Xodragspeed != 0 && held.isValid()) {
            // The pointer travels the straight line at dragSpeed pixels a second, one step per
            // syncRate.
            double dx = double(to.x) - from.x;
            double dy = double(to.y) - from.y;
            // From (0, 0) to (30, 40) at speed 100 the way is 50 pixels and takes 0.5 seconds;
            // after 0.25 seconds the pointer is at (15, 20).
            double duration = std::sqrt(dx * dx + dy * dy) / Xodragspeed;
            double start = XoSystemGetCurrentTime();
            XoPoint at = from;
            while ((at.x != to.x || at.y != to.y) && held.isValid()) {
                if (XoScreenWaitFor(double(Xosyncrate) / 1000, false, true)) {
                    interrupted = true;
                    break;
                }
                // The position follows from the time passed, not from the number of steps, so slow
                // handlers make the steps longer but not the drag.
                double elapsed = XoSystemGetCurrentTime() - start;
                // Once the time is up the step goes to the exact end, which also ends the loop.
                // The division below is reached only while elapsed is less than duration, so a
                // duration of zero never divides.
                XoPoint next = to;
                if (elapsed < duration) {
                    double share = elapsed / duration;
                    next = {static_cast<int16_t>(from.x + static_cast<int32_t>(dx * share)),
                            static_cast<int16_t>(from.y + static_cast<int32_t>(dy * share))};
                }
                // At a low speed several steps can fall on the same pixel; only a change of
                // position is dispatched.
                if (next.x == at.x && next.y == at.y) continue;
                at = next;
                Xomouseloc = at;
                Xodispatcher->mouseMove(stack, at.x, at.y);
            }
        } else {
            // At the dragSpeed 0 the mouse reaches the end at once.
            Xomouseloc = to;
            if (held.isValid()) Xodispatcher->mouseMove(stack, to.x, to.y);
        }
        Xobuttonstate &= ~ButtonBit(button);
        // Sent after an interrupted drag as well, with the pointer where it had got to.
        if (held.isValid()) Xodispatcher->mouseUp(stack, pressed);
        Xomouseloc = saved.location();
    }
    if (interrupted) context.raiseError(kXoExecErrorDragInterrupted, nullptr);
}

// Beeps, keyboard focus and grabbing.

void XoInterfaceExecBeep(XoExecContext& context, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        if (Xoscreen != nullptr) Xoscreen->beep();
        // The pause lies between beeps and not after the last: three beeps wait twice, one second
        // in all. A count of zero or less does nothing.
        if (i + 1 < count && XoScreenWaitFor(0.5, false, false)) {
            context.raiseError(kXoExecErrorWaitAborted, nullptr);
            return;
        }
    }
}

void XoInterfaceExecFocusOnNothing(XoExecContext&) {
    // Acts on the stack that has the focus, which need not be the default stack.
    XoStack* stack = XoStack::From(Xofocusedstack.get());
    if (stack != nullptr && stack->getCurrentCard() != nullptr) stack->getCurrentCard()->focusOut();
}

void XoInterfaceExecFocusOnObject(XoExecContext& context, XoObject* object) {
    if (object == nullptr || !object->hasFlag(kXoObjectFlagTraversalOn))
        return context.raiseError(kXoExecErrorFocusNotControl, nullptr);
    XoObjectHandle stack_handle;
    object->getStack(stack_handle);
    if (XoStack* stack = XoStack::From(stack_handle.get())) stack->setKeyFocus(object);
}

void XoInterfaceExecGrab(XoExecContext&, XoObject* object) {
    // Only a control the mouse is pressed in follows the mouse until the release.
    if (object == nullptr || !object->hasState(kXoObjectStatePressed)) return;
    object->setState(true, kXoObjectStateDragging);
    XoRectangle rect = object->getRect();
    // The pointer's place within the object: with the mouse at (120, 80) and the object's corner
    // at (100, 50) it is (20, 30).
    Xograboffset = {static_cast<int16_t>(Xomouseloc.x - rect.x), static_cast<int16_t>(Xomouseloc.y - rect.y)};
}

// Moves.

namespace {

// 500 milliseconds and 30 ticks both give 0.5; any other unit is taken as seconds.
double MoveSeconds(double duration, uint32_t unit) {
    if (unit == kXoFunctionIdMillisec) return duration / 1000;
    if (unit == kXoFunctionIdTick) return duration / 60;
    return duration;
}

// Starts the move and, when asked to wait, stays until its time is up. The relative flag counts
// only for a single point; a longer list is used as given.
void MoveAlong(XoExecContext& context, XoObject* object, const XoPoint* given, uint32_t count, bool relative,
               double duration, uint32_t unit, bool wait, bool messages) {
    if (object == nullptr || Xoscreen == nullptr) return;
    std::vector<XoPoint> points(given, given + count);
    if (points.size() == 1) {
        // One point: from the object's centre to the point (or by it).
        XoRectangle rect = object->getRect();
        XoPoint centre{static_cast<int16_t>(rect.x + rect.width / 2),
                       static_cast<int16_t>(rect.y + rect.height / 2)};
        // With the centre at (50, 50), the point (10, 0) ends the move at (60, 50) when relative
        // and at (10, 0) otherwise.
        XoPoint end = relative ? XoPoint{static_cast<int16_t>(centre.x + points[0].x),
                                         static_cast<int16_t>(centre.y + points[0].y)}
                               : points[0];
        points = {centre, end};
    }
    if (points.size() < 2) return;
    double seconds = MoveSeconds(duration, unit);
    // Scripts may delete the object during the wait, so it is checked before the move is stopped.
    XoObjectHandle held(object);
    if (!Xoscreen->startMove(object, points.data(), static_cast<uint16_t>(points.size()), seconds, false)) {
        context.status = kXoExecStatusError;
        return;
    }
    if (!wait) return;
    if (XoScreenWaitFor(seconds, messages, false)) {
        context.raiseError(kXoExecErrorMoveAborted, nullptr);
        return;
    }
    if (held.isValid()) Xoscreen->stopMove(object, true);
}

} // namespace

void XoInterfaceExecMoveObjectAlongPoints(XoExecContext& context, XoObjectPtr object, const XoPoint* points,
                                          uint32_t count, bool relative, double duration, uint32_t unit,
                                          bool wait, bool messages) {
    MoveAlong(context, object.object, points, count, relative, duration, unit, wait, messages);
}

void XoInterfaceExecMoveObjectBetween(XoExecContext& context, XoObjectPtr object, const XoPoint* points,
                                      uint32_t count, bool relative, double duration, uint32_t unit,
                                      bool wait, bool messages) {
    MoveAlong(context, object.object, points, count, relative, duration, unit, wait, messages);
}

void XoInterfaceExecStopMovingObject(XoExecContext&, XoObject* object) {
    if (object != nullptr && Xoscreen != nullptr) Xoscreen->stopMove(object, false);
}

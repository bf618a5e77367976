// Simulated input: "type" gives each character of its text to the default stack as a key press
// and a key release, "click" and "drag" press, move and release the mouse through the
// dispatcher, as if the user had done it, so the handlers of the key and mouse messages run as
// they would for the user.
#include "exec/library_interface_exec.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

namespace {

// The milliseconds between typed keys (the typingRate at its start value).
constexpr double kTypingRate = 100;

// The key of a character: control characters and 255 as special keys (line feed as Return),
// Latin-1 characters as themselves, others by their native code when they have one.
uint32_t KeyOfCharacter(uint32_t c) {
    if (c < 32 || c == 255) return c == '\n' ? kXoKeyReturn : 0xFF00 + c;
    if (c < 128 || (c >= 160 && c < 256)) return c;
    uint8_t native = 0;
    if (c <= 0xFFFF && XoUnicharToNativeChar(static_cast<XoUnichar>(c), native)) return native;
    return 0x1000000 + c;
}

bool IsHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

void XoInterfaceExecType(XoExecContext& context, XoStringRef text, uint32_t modifiers) {
    uint32_t saved_modifiers = Xomodifierstate;
    Xomodifierstate = modifiers;
    // The default stack types; its window, when it has one, takes the keyboard focus.
    XoObjectHandle stack(Xodefaultstack.get());
    double time = XoSystemGetCurrentTime();
    uint32_t length = XoStringGetLength(text);
    for (uint32_t i = 0; i < length;) {
        uint32_t c = XoStringGetCharAtIndex(text, i);
        uint32_t units = 1;
        if (IsHighSurrogate(c) && i + 1 < length && IsLowSurrogate(XoStringGetCharAtIndex(text, i + 1))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (XoStringGetCharAtIndex(text, i + 1) - 0xDC00);
            units = 2;
        }
        XoAutoRef<XoString> key_text;
        bool made = c < 32 || c == 255 ? XoStringCopy(kXoEmptyString, key_text.out())
                                       : XoStringCopySubstring(text, XoRangeMake(i, units), key_text.out());
        if (!made) {
            context.status = kXoExecStatusError;
            break;
        }
        uint32_t key = KeyOfCharacter(c);
        if (XoStack* typing = XoStack::From(stack.get())) {
            typing->handleKeyDown(key_text.get(), key);
            if (stack.isValid()) typing->handleKeyUp(key_text.get(), key);
        }
        i += units;
        time += kTypingRate / 1000;
        double delay = time - XoSystemGetCurrentTime();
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
    return button >= 1 && button <= 32 ? 1u << (button - 1) : 0;
}

} // namespace

void XoInterfaceExecClickAt(XoExecContext& context, uint32_t button, XoPoint point, uint32_t modifiers) {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr || !stack->isOpen() || !stack->hasWindow() || Xodispatcher == nullptr)
        return context.raiseError(kXoExecErrorClickNoWindow, nullptr);
    XoObjectHandle held(stack);
    XoObjectHandle mouse_stack = Xomousestack;
    bool interrupted = false;
    {
        SavedMouse saved;
        Xomouseloc = point;
        Xomousestack.assign(stack);
        Xomodifierstate = modifiers;
        Xobuttonstate = ButtonBit(button);
        uint16_t pressed = static_cast<uint16_t>(button);
        Xodispatcher->mouseMove(stack, point.x, point.y);
        if (held.isValid()) Xodispatcher->mouseDown(stack, pressed);
        interrupted = XoScreenWaitFor(0.2, false, false);
        Xomodifierstate = modifiers;
        Xobuttonstate &= ~ButtonBit(button);
        if (held.isValid()) Xodispatcher->mouseUp(stack, pressed);
        // The mouse goes back where it was while that stack is open.
        XoStack* previous = XoStack::From(mouse_stack.get());
        if (previous != nullptr && previous->isOpen()) {
            Xomousestack = mouse_stack;
            Xomouseloc = saved.location();
        }
    }
    if (interrupted) context.raiseError(kXoExecErrorClickInterrupted, nullptr);
}

void XoInterfaceExecDrag(XoExecContext&, uint32_t button, XoPoint from, XoPoint to, uint32_t modifiers) {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr || Xodispatcher == nullptr) return;
    XoObjectHandle held(stack);
    SavedMouse saved;
    uint16_t pressed = static_cast<uint16_t>(button);
    Xomodifierstate = modifiers;
    Xobuttonstate = ButtonBit(button);
    Xomouseloc = from;
    Xodispatcher->mouseMove(stack, from.x, from.y);
    if (held.isValid()) Xodispatcher->mouseDown(stack, pressed);
    // At the dragSpeed 0 the mouse reaches the end at once.
    Xomouseloc = to;
    if (held.isValid()) Xodispatcher->mouseMove(stack, to.x, to.y);
    Xobuttonstate &= ~ButtonBit(button);
    if (held.isValid()) Xodispatcher->mouseUp(stack, pressed);
    Xomouseloc = saved.location();
}

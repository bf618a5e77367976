// Simulated input: "type" gives each character of its text to the default stack as a key press
// and a key release, as if the user had typed it, so the handlers of the key messages run as
// they would for the user.
#include "exec/library_interface_exec.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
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

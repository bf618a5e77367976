// The base behaviour of an object's input operations: the key messages of a key press and a
// release in the order they are tried, and the drag start. Mouse moves, presses and releases
// act only for an object whose menu is popped up; cards, stacks and controls route them.
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "stacks/card.h"
#include "stacks/stack.h"

namespace {

bool Handled(uint32_t status) {
    return status == kXoMessageStatusHandled;
}

bool IsFunctionKey(uint32_t key) {
    return key >= kXoKeyF1 && key <= kXoKeyF35;
}

bool IsArrowKey(uint32_t key) {
    return key >= kXoKeyLeft && key <= kXoKeyDown;
}

// The parameter of "commandKeyDown", "optionKeyDown" and "keyDown" for a key without a message
// of its own: the code in decimal for the special ranges, the character itself with command
// down, else the text.
bool KeyParameter(XoStringRef text, uint32_t key, XoStringRef& r_parameter) {
    if ((key >= 0x100 && key <= 0xFF7F) || (key >= kXoKeyF1 && key <= 0xFFFFFF))
        return XoStringFormat(r_parameter, "%u", key);
    if ((Xomodifierstate & kXoEventModifierControl) != 0) {
        char c = static_cast<char>(key & 0xFF);
        return XoStringCreateWithNativeChars(&c, 1, r_parameter);
    }
    return XoStringCopy(text, r_parameter);
}

// The current card of the object's stack moves the keyboard focus on (back with shift).
void TabFromObject(XoObject* object) {
    XoObjectHandle stack_handle;
    object->getStack(stack_handle);
    XoStack* stack = XoStack::From(stack_handle.get());
    XoCard* card = stack != nullptr ? stack->getCurrentCard() : nullptr;
    if (card == nullptr) return;
    if ((Xomodifierstate & kXoEventModifierShift) != 0)
        card->focusPrevious();
    else
        card->focusNext();
}

} // namespace

bool XoObject::handleKeyDown(XoStringRef text, uint32_t key) {
    uint32_t modifiers = Xomodifierstate;
    bool command = (modifiers & kXoEventModifierControl) != 0;
    bool option = (modifiers & kXoEventModifierAlt) != 0;
    bool shift = (modifiers & kXoEventModifierShift) != 0;
    auto send = [this](const char* message) { return Handled(sendMessage(XoNAME(message), nullptr)); };

    // 1. The raw key.
    if (Handled(sendMessageWithInteger(XoNAME("rawKeyDown"), static_cast<int32_t>(key)))) return true;
    bool special_done = false;
    // 2. Function keys; F1 that no handler takes asks for help.
    if (IsFunctionKey(key)) {
        if (Handled(sendMessageWithInteger(XoNAME("functionKey"), static_cast<int32_t>(key - kXoKeyF1 + 1))))
            return true;
        if (key == kXoKeyF1 && Handled(sendMessageWithValue(XoNAME("help"), text))) return true;
    } else if (key == kXoKeyCopy || key == kXoKeyCut || key == kXoKeyPaste || key == kXoKeyUndo ||
               key == kXoKeyHelp) {
        // 3, 4. The editing keys; when not handled they go on to the accelerators.
        const char* message = key == kXoKeyCopy    ? "copyKey"
                              : key == kXoKeyCut   ? "cutKey"
                              : key == kXoKeyPaste ? "pasteKey"
                              : key == kXoKeyUndo  ? "undoKey"
                                                   : "help";
        if (send(message)) return true;
        special_done = true;
    } else {
        // 5. Special keys.
        const char* message = nullptr;
        const char* arrow = nullptr;
        switch (key) {
        case kXoKeyBackspace:
            message = option ? "undoKey" : "backspaceKey";
            break;
        case kXoKeyTab:
            if (send("tabKey")) return true;
            TabFromObject(this);
            special_done = true;
            break;
        case kXoKeyReturn:
            message = "returnKey";
            break;
        case kXoKeyKeypadEnter:
            message = "enterKey";
            break;
        case kXoKeyEscape:
            message = "escapeKey";
            break;
        case kXoKeyLeft:
            arrow = "left";
            break;
        case kXoKeyUp:
            arrow = "up";
            break;
        case kXoKeyRight:
            arrow = "right";
            break;
        case kXoKeyDown:
            arrow = "down";
            break;
        case kXoKeyInsert:
            // Plain insert sends nothing.
            message = command ? "copyKey" : shift ? "pasteKey" : nullptr;
            special_done = true;
            break;
        case kXoKeyDelete:
            message = shift ? "cutKey" : "deleteKey";
            break;
        default:
            break;
        }
        if (arrow != nullptr) {
            XoAutoRef<XoString> direction;
            if (!XoStringCreateWithCString(arrow, direction.out())) return false;
            if (Handled(sendMessageWithValue(XoNAME("arrowKey"), direction.get()))) return true;
            special_done = true;
        } else if (message != nullptr) {
            if (send(message)) return true;
            special_done = true;
        }
    }
    // Any other key (and a function key no handler took).
    if (!special_done) {
        XoAutoRef<XoString> parameter;
        if (!KeyParameter(text, key, parameter.out())) return false;
        if (command) {
            if (Handled(sendMessageWithValue(XoNAME("commandKeyDown"), parameter.get()))) return true;
        } else if (option) {
            if (Handled(sendMessageWithValue(XoNAME("optionKeyDown"), parameter.get()))) return true;
        } else if (!XoStringIsEmpty(text)) {
            if (Handled(sendMessageWithValue(XoNAME("keyDown"), text))) return true;
        }
    }
    // 6. The menu accelerators of the open stacks: none until stacks open in windows.
    // 7. The control-key editing commands.
    if (!Xoemacskeybindings && command) {
        const char* message = nullptr;
        switch (key) {
        case 'C':
        case 'c':
            message = "copyKey";
            break;
        case 'V':
        case 'v':
            message = "pasteKey";
            break;
        case 'X':
        case 'x':
            message = "cutKey";
            break;
        case 'Z':
        case 'z':
            message = "undoKey";
            break;
        default:
            break;
        }
        if (message != nullptr && send(message)) return true;
    }
    // 8. A popped-up menu of this object chooses by key: menus pop up only in windows.
    return false;
}

bool XoObject::handleKeyUp(XoStringRef text, uint32_t key) {
    if (Handled(sendMessageWithInteger(XoNAME("rawKeyUp"), static_cast<int32_t>(key)))) return true;
    if (XoStringIsEmpty(text) || IsArrowKey(key)) return false;
    XoUnichar first = XoStringGetCharAtIndex(text, 0);
    if (first < 32 || first == 127) return false;
    return Handled(sendMessageWithValue(XoNAME("keyUp"), text));
}

// The mouse operations serve a popped-up menu of this object; menus pop up only in windows.
bool XoObject::handleMouseMove(int16_t, int16_t) {
    return false;
}
bool XoObject::handleMouseDown(uint16_t) {
    return false;
}
bool XoObject::handleMouseUp(uint16_t, bool) {
    return false;
}

bool XoObject::handleDragStart() {
    sendMessage(XoNAME("dragStart"), nullptr);
    // Whatever the answer, this object is the candidate drag source.
    Xodragobject.assign(this);
    return true;
}

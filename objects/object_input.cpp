// The base behaviour of an object's input operations: the key messages of a key press and a
// release in the order they are tried, and the drag start. Mouse moves, presses and releases
// act only for an object whose menu is popped up; cards, stacks and controls route them. Due
// pending messages: "idle" repeats while its handler is there; any other message that no
// handler takes runs as a command line.
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/control.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "runtime/display.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/variables.h"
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

// Pending messages.

namespace {

bool NameIs(XoNameRef name, const char* text) {
    return XoStringIsEqualToCString(XoNameGetString(name), text, kXoStringOptionsCaseless);
}

// The message as a command line: its name, and its first parameter's value after a space.
bool CommandLine(XoNameRef message, XoParameter* parameters, XoStringRef& r_line) {
    if (parameters == nullptr || !XoExecValueIsValueHandle(parameters->value.type))
        return XoStringCopy(XoNameGetString(message), r_line);
    return XoStringFormat(r_line, "%@ %@", XoNameGetString(message), parameters->value.payload.value);
}

} // namespace

void XoObject::handleTimer(XoNameRef message, XoParameter* parameters) {
    if (NameIs(message, "idle")) {
        XoObjectHandle stack_handle;
        getStack(stack_handle);
        XoStack* stack = XoStack::From(stack_handle.get());
        if (m_open_count == 0 || (m_script_flags & kXoScriptFlagIdle) == 0 ||
            (stack != nullptr && stack->getTool(this) != kXoToolBrowse))
            return;
        XoObjectHandle self(this);
        uint32_t status = sendMessage(message, parameters, true, true, false);
        if (!self.isValid()) return;
        // A failing "idle" is not asked for again; its error is reported as every pending
        // message's is, when the turn ends.
        if (status != kXoMessageStatusError && Xoscreen != nullptr)
            Xoscreen->delayMessage(this, message, Xoidlerate);
        return;
    }
    XoObjectHandle self(this);
    uint32_t status = sendMessage(message, parameters, true, true, false);
    if (!self.isValid()) return;
    if (status == kXoMessageStatusNotHandled) {
        // No handler anywhere took it: the message runs as a command, unless it names a private
        // handler of this object's own script.
        if (XoScriptHandler* own = findHandler(kXoHandlerKindCommand, message);
            own != nullptr && own->isPrivate())
            return;
        XoAutoRef<XoString> line;
        if (CommandLine(message, parameters, line.out())) doMessage(line.get(), nullptr, true);
    }
}

// Mouse focus after a change of visibility or geometry.

void XoObjectSyncMouseFocus(XoObject* object, bool focus_changed) {
    XoObjectHandle stack_handle;
    object->getStack(stack_handle);
    XoStack* stack = XoStack::From(stack_handle.get());
    XoCard* card = stack != nullptr ? stack->getCurrentCard() : nullptr;
    bool resync = false;
    if (object->getOpenCount() > 0 && card != nullptr && Xomousestack.refersTo(stack)) {
        if (!object->isVisible(false)) {
            // Hidden: a resync when the control under the mouse is the object or inside it.
            for (XoObject* under = card->getMouseFocusedControl(); under != nullptr && !resync;
                 under = under->getParent())
                resync = under == object;
            for (XoObject* under = Xomousecontrol.get(); under != nullptr && !resync;
                 under = under->getParent())
                resync = under == object;
        } else {
            XoRectangle rect = object->getRect();
            resync = Xomouseloc.x >= rect.x && Xomouseloc.y >= rect.y && Xomouseloc.x < rect.x + rect.width &&
                     Xomouseloc.y < rect.y + rect.height;
        }
    }
    if (focus_changed && card != nullptr) {
        if (object->hasState(kXoObjectStateFocused) && object != card) card->focusOut();
        if (object->hasState(kXoObjectStateDragging)) object->setState(false, kXoObjectStateDragging);
    }
    if (resync) card->handleMouseMove(Xomouseloc.x, Xomouseloc.y);
}

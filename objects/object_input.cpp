// The base behaviour of an object's input operations: the key messages of a key press and a
// release in the order they are tried, and the drag start. Mouse moves, presses and releases
// act only for an object whose menu is popped up; cards, stacks and controls route them. Due
// pending messages: "idle" repeats while its handler is there; any other message that no
// handler takes runs as a command line.
#include "controls/button.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "runtime/display.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/variables.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <cstdlib>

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
    // 8. A popped-up menu of this object chooses by key.
    return menuKey(text, key);
}

bool XoObject::handleKeyUp(XoStringRef text, uint32_t key) {
    if (Handled(sendMessageWithInteger(XoNAME("rawKeyUp"), static_cast<int32_t>(key)))) return true;
    if (XoStringIsEmpty(text) || IsArrowKey(key)) return false;
    XoUnichar first = XoStringGetCharAtIndex(text, 0);
    if (first < 32 || first == 127) return false;
    return Handled(sendMessageWithValue(XoNAME("keyUp"), text));
}

// The popped-up menu of an object.

namespace {

XoStack* MenuStack() {
    return XoStack::From(Xomenustack.get());
}

XoStack* StackOf(XoObject* object) {
    XoObjectHandle stack;
    object->getStack(stack);
    return XoStack::From(stack.get());
}

// The point (in the object's stack) seen from the menu stack.
XoPoint InMenu(XoObject* object, XoStack* menu, XoPoint point) {
    if (XoStack* own = StackOf(object); own != nullptr && own != menu) own->mapPointToStack(menu, point);
    return point;
}

// Whether the point one pixel left of and above it lies on the stack's current card.
bool OnCard(XoStack* stack, XoPoint point) {
    XoCard* card = stack != nullptr ? stack->getCurrentCard() : nullptr;
    if (card == nullptr) return false;
    XoRectangle rect = card->getRect();
    int32_t x = point.x - 1, y = point.y - 1;
    return x >= rect.x && y >= rect.y && x < rect.x + int32_t(rect.width) &&
           y < rect.y + int32_t(rect.height);
}

// The cascade button under the mouse on the stack's card, or null.
XoButton* CascadeUnder(XoStack* stack) {
    XoCard* card = stack != nullptr ? stack->getCurrentCard() : nullptr;
    XoButton* under = XoButton::From(card != nullptr ? card->getMouseFocusedControl() : nullptr);
    return under != nullptr && under->isMenuStyle() && under->getMenuMode() == kXoButtonMenuCascade ? under
                                                                                                    : nullptr;
}

} // namespace

bool XoObject::popUpMenu(XoObject* menu_stack) {
    if (Xomenustack.isValid() || menu_stack == nullptr) return false;
    Xomenustack.assign(menu_stack);
    if (Xoscreen != nullptr)
        if (XoStack* own = StackOf(this); own != nullptr) Xoscreen->grabPointer(own);
    if (Xodispatcher != nullptr) Xodispatcher->setMenuObject(this);
    setState(true, kXoObjectStateMenuPopped);
    Xomenudepth++;
    Xomenuobject.assign(this);
    Xomenuclickpoint = Xomouseloc;
    return true;
}

void XoObject::closeMenu(bool unfocus_menu, bool disarm) {
    if (!hasState(kXoObjectStateMenuPopped)) return;
    XoObjectHandle self(this);
    // 1.
    if (Xoscreen != nullptr) Xoscreen->releasePointer();
    setState(false, kXoObjectStateMenuPopped);
    if (Xodispatcher != nullptr && Xodispatcher->getMenuObject() == this) Xodispatcher->clearMenuObject();
    // 2.
    if (XoControl* control = XoControl::From(this); control != nullptr) control->redrawIfOpen();
    XoStack* menu = MenuStack();
    if (menu != nullptr) {
        XoObjectHandle held(menu);
        // 3.
        if (unfocus_menu && !hasState(kXoObjectStatePressed)) {
            menu->setState(true, kXoObjectStateFocused);
            menu->focusOut();
        }
        // 4.
        if (held.isValid())
            if (XoButton* cascade = CascadeUnder(menu); cascade != nullptr)
                cascade->closeMenu(unfocus_menu, disarm);
        // 5. The menu is forgotten first, so that its close does not come back here.
        Xomenustack.clear();
        if (held.isValid()) menu->close();
    }
    Xomenustack.clear();
    if (Xomenudepth > 0) Xomenudepth--;
    if (!self.isValid()) return;
    if (Xomenuobject.refersTo(this)) Xomenuobject.clear();
    // The press that popped the menu up had its release taken by the menu: the object and its
    // card are no longer pressed.
    setState(false, kXoObjectStatePressed);
    if (XoStack* own = StackOf(this); own != nullptr && own->getCurrentCard() != nullptr)
        own->getCurrentCard()->releaseMouseGrab();
}

bool XoObject::menuKey(XoStringRef text, uint32_t key) {
    XoStack* menu = MenuStack();
    if (!hasState(kXoObjectStateMenuPopped) || menu == nullptr) return false;
    XoObjectHandle self(this);
    XoObjectHandle held(menu);
    auto choose = [&](XoObject* button) {
        XoObjectHandle chosen(button);
        closeMenu(false, true);
        XoAutoRef<XoString> item;
        uint16_t number = 0;
        if (held.isValid()) menu->menuKeyDown(text, key, item.out(), number);
        if (chosen.isValid() && Xobuttonactivatehook != nullptr) Xobuttonactivatehook(chosen.get(), key);
        if (self.isValid()) sendMessageWithInteger(XoNAME("mouseUp"), 1);
        return true;
    };
    // The wheel scrolls a menu taller than the screen.
    if (menu->scrollMenuByWheel(key)) return true;
    switch (key) {
    case kXoKeyEscape:
        closeMenu(true, true);
        return true;
    case ' ':
    case kXoKeyReturn:
    case kXoKeyKeypadEnter:
        return choose(nullptr);
    default:
        break;
    }
    XoObject* button = menu->findMnemonic(key);
    if (button == nullptr) return false;
    return choose(button);
}

bool XoObject::handleMouseMove(int16_t x, int16_t y) {
    XoStack* menu = MenuStack();
    if (!hasState(kXoObjectStateMenuPopped) || menu == nullptr) return false;
    XoPoint at = InMenu(this, menu, {x, y});
    menu->handleMouseMove(at.x, at.y);
    return true;
}

bool XoObject::handleMouseDown(uint16_t button) {
    XoStack* menu = MenuStack();
    if (!hasState(kXoObjectStateMenuPopped) || menu == nullptr) return false;
    XoPoint at = InMenu(this, menu, Xomouseloc);
    if (OnCard(menu, at)) {
        setState(true, kXoObjectStatePressed);
        menu->handleMouseDown(button);
        return true;
    }
    // The chain of cascades under the mouse.
    XoStack* level = menu;
    for (uint32_t depth = 0; depth < 32; depth++) {
        XoButton* cascade = CascadeUnder(level);
        XoStack* sub = cascade != nullptr ? XoStack::From(cascade->getMenu()) : nullptr;
        if (sub == nullptr) break;
        XoPoint inner = Xomouseloc;
        if (XoStack* own = StackOf(this); own != nullptr) own->mapPointToStack(sub, inner);
        if (OnCard(sub, inner)) {
            setState(true, kXoObjectStatePressed);
            return true;
        }
        level = sub;
    }
    closeMenu(false, true);
    setState(false, kXoObjectStatePressed);
    return false;
}

bool XoObject::handleMouseUp(uint16_t button, bool) {
    XoStack* menu = MenuStack();
    if (!hasState(kXoObjectStateMenuPopped) || menu == nullptr) return false;
    // A release where the menu popped up leaves it up.
    if (std::abs(Xomouseloc.x - Xomenuclickpoint.x) < Xoclicktolerance &&
        std::abs(Xomouseloc.y - Xomenuclickpoint.y) < Xoclicktolerance)
        return true;
    setState(false, kXoObjectStatePressed);
    XoObjectHandle held(menu);
    if (XoButton* cascade = CascadeUnder(menu); cascade != nullptr) {
        cascade->handleMouseUp(button, false);
        closeMenu(true, true);
        return true;
    }
    // The menu stack reports the item and hands the release to its card: with a pick in
    // progress the item hears it even when the press was not its own. The report itself goes
    // nowhere.
    XoAutoRef<XoString> item;
    uint16_t number = 0;
    bool picking = Xobuttonpickinprogress;
    Xobuttonpickinprogress = true;
    menu->menuMouseUp(button, item.out(), number);
    Xobuttonpickinprogress = picking;
    closeMenu(true, true);
    return true;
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

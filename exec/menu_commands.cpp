// The menu commands of "doMenu" (a table of menu item names and the script each runs), the
// marks of menu items in a button's text (disabled, checked, chosen), the disabled and hilite
// properties that enable, disable, hilite and unhilite set on objects, and popping up a
// button's menu.
#include "exec/library_interface_exec.h"

#include "controls/button.h"

#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/value_record.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "stacks/stack.h"

#include <iterator>

namespace {

// The lines of a script after the first are indented by 32 spaces.
#define XO_MENU_LINE "\n                                "

struct MenuCommand {
    const char* item;
    const char* script;
};

constexpr MenuCommand kMenuCommands[] = {
    {"new stack...", "create stack" XO_MENU_LINE "set the mainStack of the topStack to \"Home\"" XO_MENU_LINE
                     "modal \"Stack Properties\""},
    {"open stack...",
     "answer file \"Choose a stack to open...\"" XO_MENU_LINE "if it is not empty then" XO_MENU_LINE
     "set the cursor to watch" XO_MENU_LINE "topLevel it" XO_MENU_LINE "end if"},
    {"close stack", "close this stack"},
    {"compact stack", "compact stack"},
    {"print card", "print this card"},
    {"print stack...", "print this stack"},
    {"quit hypercard", "quit"},
    {"quit", "quit"},
    {"undo", "undo"},
    {"cut", "cut"},
    {"copy", "copy"},
    {"paste", "paste"},
    {"new card", "create card"},
    {"delete card", "delete this card"},
    {"cut card", "cut this card"},
    {"copy card", "copy this card"},
    {"background", "edit background"},
    {"back", "go back"},
    {"home", "go home"},
    {"help", "help"},
    {"recent", "go recent"},
    {"first", "go to first card"},
    {"prev", "go to prev card"},
    {"next", "go to next card"},
    {"last", "go to last card"},
    {"find...", "modeless \"Find\""},
    {"message", "modeless \"Message Box\""},
    {"bring closer", "set the layer of the selobj to the layer of the selobj+1"},
    {"send farther", "set the layer of the selobj to the layer of the selobj-1"},
    {"new button", "create button"},
    {"new field", "create field"},
    {"new background", "create background"},
};
static_assert(std::size(kMenuCommands) == 32);

#undef XO_MENU_LINE

} // namespace

void XoInterfaceExecDoMenu(XoExecContext& context, XoStringRef item) {
    // The table is searched from its last row up.
    for (size_t i = std::size(kMenuCommands); i-- > 0;) {
        if (!XoStringIsEqualToCString(item, kMenuCommands[i].item, kXoStringOptionsCaseless)) continue;
        XoAutoRef<XoString> script;
        if (!XoStringCreateWithCString(kMenuCommands[i].script, script.out()) || context.object == nullptr ||
            !context.object->doMessage(script.get(), nullptr, false))
            context.status = kXoExecStatusError;
        return;
    }
    XoAutoRef<XoString> result;
    if (!XoStringFormat(result.out(), "doMenu \"%@\" not implemented", item)) {
        context.status = kXoExecStatusError;
        return;
    }
    context.setResult(result.get());
}

// Menu items: the marks at the start of a line of a button's text. Each edit works on a copy of
// the text of the part and stores it back only when it changed.

namespace {

// The button's text for the part as a new mutable string; false with the error raised.
bool ReadMenuText(XoExecContext& context, const XoFieldTextRecord& item, XoStringRef& r_text) {
    XoExecValue value = XoExecValueMakeNull();
    if (!item.object->getProperty(context, item.part, kXoPropertyIdText, nullptr, false, value)) return false;
    if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return false;
    XoAutoRef<XoString> text(value.payload.string);
    return XoStringMutableCopy(text.get(), r_text);
}

void WriteMenuText(XoExecContext& context, const XoFieldTextRecord& item, XoStringRef text) {
    XoExecValue value;
    value.type = kXoExecValueTypeString;
    value.payload.string = XoValueRetainAs(text);
    item.object->setProperty(context, item.part, kXoPropertyIdText, nullptr, false, value);
}

enum class MenuEdit { disable, enable, hilite, unhilite };

void EditMenuItem(XoExecContext& context, const XoFieldTextRecord& item, MenuEdit edit) {
    if (item.object == nullptr) return;
    XoAutoRef<XoString> text;
    if (!ReadMenuText(context, item, text.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    uint32_t length = XoStringGetLength(text.get());
    uint32_t start = item.start;
    auto at = [&](uint32_t index) { return index < length ? XoStringGetCharAtIndex(text.get(), index) : 0; };
    bool changed = false;
    switch (edit) {
    case MenuEdit::disable:
        if (at(start) != '(') changed = XoStringInsertChar(text.get(), start <= length ? start : length, '(');
        break;
    case MenuEdit::enable:
        if (at(start) == '(') changed = XoStringRemove(text.get(), XoRangeMake(start, 1));
        break;
    case MenuEdit::hilite:
    case MenuEdit::unhilite: {
        // The mark letter follows an assumed "!" (after the "(" of a disabled item).
        uint32_t mark = start + 1 + (at(start) == '(' ? 1 : 0);
        XoUnichar now = at(mark);
        XoUnichar partner = 0;
        if (edit == MenuEdit::hilite)
            partner = now == 'n' ? 'c' : now == 'u' ? 'r' : 0;
        else
            partner = now == 'c' ? 'n' : now == 'r' ? 'u' : 0;
        changed = partner != 0 && XoStringRemove(text.get(), XoRangeMake(mark, 1)) &&
                  XoStringInsertChar(text.get(), mark, partner);
        break;
    }
    }
    if (changed) WriteMenuText(context, item, text.get());
}

void SetObjectFlag(XoExecContext& context, const XoObjectPtr& target, uint32_t property, bool on) {
    if (target.object == nullptr) return;
    XoExecValue value;
    value.type = kXoExecValueTypeBool;
    value.payload.boolValue = on ? 1 : 0;
    target.object->setProperty(context, target.part, property, nullptr, false, value);
}

} // namespace

void XoInterfaceDisableMenuItem(XoExecContext& context, const XoFieldTextRecord& item) {
    EditMenuItem(context, item, MenuEdit::disable);
}

void XoInterfaceEnableMenuItem(XoExecContext& context, const XoFieldTextRecord& item) {
    EditMenuItem(context, item, MenuEdit::enable);
}

void XoInterfaceHiliteMenuItem(XoExecContext& context, const XoFieldTextRecord& item) {
    EditMenuItem(context, item, MenuEdit::hilite);
}

void XoInterfaceUnhiliteMenuItem(XoExecContext& context, const XoFieldTextRecord& item) {
    EditMenuItem(context, item, MenuEdit::unhilite);
}

void XoInterfaceExecDisableObject(XoExecContext& context, XoObjectPtr object) {
    SetObjectFlag(context, object, kXoPropertyIdDisabled, true);
}

void XoInterfaceExecEnableObject(XoExecContext& context, XoObjectPtr object) {
    SetObjectFlag(context, object, kXoPropertyIdDisabled, false);
}

void XoInterfaceExecHiliteObject(XoExecContext& context, XoObjectPtr object) {
    SetObjectFlag(context, object, kXoPropertyIdHighlight, true);
}

void XoInterfaceExecUnhiliteObject(XoExecContext& context, XoObjectPtr object) {
    SetObjectFlag(context, object, kXoPropertyIdHighlight, false);
}

void XoInterfacePopupButton(XoExecContext& context, XoObject* object, const XoPoint* at) {
    XoStack* mouse = XoStack::From(Xomousestack.get());
    XoButton* button = XoButton::From(object);
    if (mouse == nullptr || button == nullptr) {
        context.raiseError(kXoExecErrorSubwindowButton, nullptr);
        return;
    }
    if (at != nullptr) Xomouseloc = *at;
    if (button->getMenuMode() != kXoButtonMenuPopup) button->setMenuMode(kXoButtonMenuPopup);
    if (!button->findMenu(true)) return;
    // The object the press went to hears its release before the menu takes the mouse.
    XoObjectHandle held(button);
    if (XoObject* target = Xotarget.getObject(); target != nullptr)
        for (uint16_t which = 1; which <= 3; which++)
            if ((Xobuttonstate & (1u << (which - 1))) != 0) target->handleMouseUp(which, false);
    if (!held.isValid()) return;
    // The menu opens at the pointer, seen from the button's stack.
    XoPoint point = Xomouseloc;
    if (XoStack* own = XoStack::From(button->getOwningStack()); own != nullptr && own != mouse) {
        point.x = int16_t(point.x + mouse->getRect().x - own->getRect().x);
        point.y = int16_t(point.y + mouse->getRect().y - own->getRect().y);
    }
    button->setMousePosition(point.x, point.y);
    button->openMenu(true);
}

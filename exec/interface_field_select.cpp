// Selecting the whole text of a field: the field takes the keyboard focus of its stack and the
// selection runs from the start of its first paragraph to the end of its last. Selecting the text
// of a button: a combo box selects its entry field's text, a button with a menu chooses its first
// line; selecting a line of a button's text chooses that line of its menu.
#include "controls/button.h"
#include "exec/library_interface_exec.h"
#include "fields/field.h"
#include "fields/paragraph.h"
#include "foundation/text/string.h"
#include "objects/object_handle.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cstdint>

void XoInterfaceExecSelectAllTextOfField(XoExecContext& context, XoObject* object, uint32_t) {
    XoField* field = XoField::From(object);
    if (field == nullptr) return context.raiseError(kXoExecErrorChunkTextOfObject, nullptr);
    if (field->getOpenCount() == 0) return;
    XoObjectHandle alive(field);
    if (field->hasFlag(kXoObjectFlagTraversalOn) && !field->hasState(kXoObjectStateFocused)) {
        XoObjectHandle stack_handle;
        field->getStack(stack_handle);
        if (XoStack* stack = XoStack::From(stack_handle.get())) stack->setKeyFocus(field);
        if (!alive.isValid()) return;
    }
    XoParagraph* first = field->getParagraphs();
    if (first == nullptr) return;
    XoParagraph* last = first->previous();
    field->placeCaret(first, 0, false);
    field->placeCaret(last, static_cast<int32_t>(last->getLength()), true);
}

void XoInterfaceExecSelectAllTextOfButton(XoExecContext& context, XoObject* object, uint32_t part) {
    XoButton* button = XoButton::From(object);
    if (button == nullptr) return context.raiseError(kXoExecErrorChunkTextOfObject, nullptr);
    if (XoField* entry = button->getEntryField(); entry != nullptr)
        return XoInterfaceExecSelectAllTextOfField(context, entry, part);
    if (button->isMenuStyle()) button->setMenuHistory(1);
}

void XoInterfaceExecSelectTextOfButton(XoExecContext& context, uint32_t, XoObject* object, uint32_t,
                                       XoRange range) {
    XoButton* button = XoButton::From(object);
    if (button == nullptr) return context.raiseError(kXoExecErrorChunkTextOfObject, nullptr);
    // The chosen line is the one the chunk starts in: one more than the line feeds before it.
    XoStringRef text = button->getText();
    uint32_t length = text != nullptr ? XoStringGetLength(text) : 0;
    uint32_t line = 1;
    for (uint32_t i = 0; i < range.offset && i < length; ++i)
        if (XoStringGetCharAtIndex(text, i) == '\n') line++;
    button->setMenuHistory(uint16_t(std::min<uint32_t>(line, UINT16_MAX)));
}

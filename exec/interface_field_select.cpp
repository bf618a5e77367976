// Selecting the whole text of a field: the field takes the keyboard focus of its stack and the
// selection runs from the start of its first paragraph to the end of its last.
#include "exec/library_interface_exec.h"
#include "fields/field.h"
#include "fields/paragraph.h"
#include "objects/object_handle.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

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

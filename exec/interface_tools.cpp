// Tool selection: the 27 tools by number and name, choosing one by number or by the first three
// characters of its name, what changes when the tool changes (the undo list is cleared and,
// unless the tool is the pointer, the selection), and the tool property.
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "images/image.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/selected_list.h"
#include "objects/undo_list.h"
#include "rendering/redraw.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <cstring>
#include <iterator>

namespace {

constexpr const char* kToolNames[] = {
    "undefined",
    "browse",
    "brush",
    "bucket",
    "button",
    "curve",
    "dropper",
    "eraser",
    "field",
    "graphic",
    "help",
    "image",
    "lasso",
    "line",
    "oval",
    "pencil",
    "pointer",
    "polygon",
    "rectangle",
    "regular polygon",
    "rounded rectangle",
    "scrollbar",
    "player",
    "browser",
    "select",
    "spray",
    "text",
};
static_assert(std::size(kToolNames) == 27);

uint32_t s_previous_tool = kXoToolBrowse;

// The row whose name's first three characters equal the name's, exactly; 0 for none.
uint32_t ToolByName(XoStringRef name) {
    if (name == nullptr || XoStringGetLength(name) <= 2) return 0;
    char prefix[3];
    for (uint32_t i = 0; i < 3; i++) {
        XoUnichar unit = XoStringGetCharAtIndex(name, i);
        if (unit > 0x7F) return 0;
        prefix[i] = char(unit);
    }
    for (uint32_t row = 0; row < std::size(kToolNames); row++)
        if (std::strncmp(kToolNames[row], prefix, 3) == 0) return row == 0 ? 0 : row;
    return 0;
}

} // namespace

void XoInterfaceExecChooseTool(XoExecContext& context, XoStringRef name, int32_t number) {
    uint32_t chosen =
        number > 0 && uint32_t(number) < std::size(kToolNames) ? uint32_t(number) : ToolByName(name);
    if (chosen == 0) return context.raiseError(kXoExecErrorToolName, name);
    s_previous_tool = Xocurrenttool;
    if (chosen == Xocurrenttool) return;
    // The image being edited finishes its shape and a floating selection is stamped.
    XoImageEditingToolChanged(chosen);
    Xocurrenttool = chosen;
    if (Xoundolist != nullptr) Xoundolist->clear();
    // Objects stay selected only for the pointer tool.
    if (chosen != kXoToolPointer && Xoselected != nullptr && Xoselected->count() != 0) {
        Xoselected->clear(true);
        XoRedrawDirtyAllStacks();
    }
    // Every open stack passes the change to its current card, which tells its controls.
    if (Xostacks != nullptr)
        for (uint32_t i = 0; i < Xostacks->getCount(); i++)
            if (XoStack* stack = Xostacks->getStackAt(i);
                stack != nullptr && stack->getCurrentCard() != nullptr)
                stack->getCurrentCard()->layerToolChanged(chosen);
    XoAutoRef<XoString> tool_name;
    if (context.object != nullptr && XoStringCreateWithCString(kToolNames[chosen], tool_name.out()))
        context.object->sendMessageWithValue(XoNAME("newTool"), tool_name.get());
}

void XoInterfaceGetTool(XoExecContext& context, XoNameRef, XoStringRef& r_tool) {
    uint32_t tool = Xocurrenttool < std::size(kToolNames) ? Xocurrenttool : 0;
    if (!XoStringFormat(r_tool, "%s tool", kToolNames[tool])) context.status = kXoExecStatusError;
}

void XoInterfaceSetTool(XoExecContext& context, XoNameRef, XoStringRef tool) {
    XoInterfaceExecChooseTool(context, tool, 0);
}

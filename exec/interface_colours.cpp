// The colour queries of the interface: the names the colour parser knows and the colour of the
// screen pixel under the mouse.
#include "exec/library_interface_query.h"

#include "runtime/colour_parsing.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"

void XoInterfaceEvalColorNames(XoExecContext& context, XoStringRef& r_string) {
    XoStringRef names = nullptr;
    bool made = Xoscreen != nullptr ? Xoscreen->listColorNames(names) : XoNamedColourListCreate(names);
    if (!made) {
        context.status = kXoExecStatusError;
        return;
    }
    r_string = names;
}

void XoInterfaceEvalMouseColor(XoExecContext& context, XoColor& r_colour) {
    // The point under the mouse comes with windows; without a screen to read the picker answers
    // black with "not supported" in the result.
    XoColor colour = {0, 0, 0};
    XoPoint at = {0, 0};
    uint32_t buttons = 0;
    if (Xoscreen != nullptr && Xoscreen->queryMouse(at, buttons) &&
        Xoscreen->pickScreenColor(nullptr, at.x, at.y, colour)) {
        context.clearResult();
    } else if (!XoResultSetCString("not supported")) {
        context.status = kXoExecStatusError;
        return;
    }
    r_colour = colour;
}

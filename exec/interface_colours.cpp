// The colour queries of the interface: the names the colour parser knows.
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

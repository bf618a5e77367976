// Command and function library: the interface: objects, the mouse, the keyboard,
// selections and screens.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"

// Built queries of this area.
void XoInterfaceEvalColorNames(XoExecContext& context, XoStringRef& r_string);
// The colour of the screen pixel under the mouse: black with "not supported" in the result
// when the display has no screen to read.
void XoInterfaceEvalMouseColor(XoExecContext& context, XoColor& r_colour);

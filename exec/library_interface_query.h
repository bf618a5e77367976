// Command and function library: the interface: objects, the mouse, the keyboard,
// selections and screens.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"

// Built queries of this area.
// The short names of the main stacks, one per line; the open stacks (none without windows).
void XoInterfaceEvalMainStacks(XoExecContext& context, XoStringRef& r_string);
void XoInterfaceEvalOpenStacks(XoExecContext& context, XoStringRef& r_string);
// "there is a" object: the reference is resolved with errors locked; never fails.
void XoInterfaceEvalThereIsAnObject(XoExecContext& context, XoChunk* chunk, bool& r_result);
void XoInterfaceEvalThereIsNotAnObject(XoExecContext& context, XoChunk* chunk, bool& r_result);
// The defaultStack property: the default stack's short name; setting it finds the stack by name
// (error 91 when there is none) and makes it the default stack and the one it returns to.
void XoInterfaceGetDefaultStack(XoExecContext& context, XoNameRef key, XoStringRef& r_name);
void XoInterfaceSetDefaultStack(XoExecContext& context, XoNameRef key, XoStringRef name);
void XoInterfaceEvalColorNames(XoExecContext& context, XoStringRef& r_string);
// The colour of the screen pixel under the mouse: black with "not supported" in the result
// when the display has no screen to read.
void XoInterfaceEvalMouseColor(XoExecContext& context, XoColor& r_colour);

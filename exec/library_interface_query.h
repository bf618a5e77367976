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
// Discards the queued input of the named kind ("all", "mouseDown", "mouseUp", "keyDown", "keyUp",
// "autokey", "disk", "activate", "highlevel", "system", caselessly); any other name does nothing.
// The result is empty.
void XoInterfaceEvalFlushEvents(XoExecContext& context, XoNameRef kind, XoStringRef& r_string);

// Command and function library: the interface: commands that act on objects,
// cards, stacks and visual effects.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"

void XoStringsExecSortContainer(XoExecContext& context, XoStringRef text, uint32_t chunk_type, bool ascending,
                                uint32_t kind, XoExpression* key, XoStringRef& r_text);

// Stacks (exec/interface_stacks.cpp): "create stack" copies the template stack (a substack of
// the owner when one is given; error 131 when that fails), "create script only stack" makes an
// invisible script-only stack; both open the new stack and put its long id into "it". "clone" of
// a stack makes a main stack named "Copy of NAME" unless a name is given.
void XoInterfaceExecCreateStack(XoExecContext& context, XoObject* owner, XoStringRef name, bool invisible);
void XoInterfaceExecCreateScriptOnlyStack(XoExecContext& context, XoStringRef name);
void XoInterfaceExecClone(XoExecContext& context, XoObject* object, XoStringRef name, bool invisible);

// Creating a card, deleting objects (interface_object_changes.cpp).
void XoInterfaceExecCreateCard(XoExecContext& context, XoStringRef name, XoObject* stack, bool invisible);
void XoInterfaceExecDeleteObjects(XoExecContext& context, const XoObjectPtr* objects, uint32_t count);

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

// Creating a card, deleting objects (interface_object_changes.cpp).
void XoInterfaceExecCreateCard(XoExecContext& context, XoStringRef name, XoObject* stack, bool invisible);
void XoInterfaceExecDeleteObjects(XoExecContext& context, const XoObjectPtr* objects, uint32_t count);

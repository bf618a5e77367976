// The accessors of the global properties that keep a value of their own or answer a fixed one
// (legacy and server-only properties, the debugger's plain settings), from stored_properties.def;
// and those with a rule of their own: usermodify, traceStack, debugContext, executionContexts and
// networkInterfaces.
#pragma once

#include "exec/library_types.h"

#include <cstdint>

#define XO_ACCESSORS(Name, Type)                                                                             \
    void XoEngineGet##Name(XoExecContext& context, XoNameRef key, Type& r_value);                            \
    void XoEngineSet##Name(XoExecContext& context, XoNameRef key, Type value);
#define XO_STORED_BOOL(Name, id, start) XO_ACCESSORS(Name, bool)
#define XO_STORED_UINT16(Name, id, start) XO_ACCESSORS(Name, uint16_t)
#define XO_STORED_STRING(Name, id) XO_ACCESSORS(Name, XoStringRef)
#define XO_STORED_NAME(Name, id, start) XO_ACCESSORS(Name, XoNameRef)
#define XO_FIXED_BOOL(Name, id, value) XO_ACCESSORS(Name, bool)
#define XO_FIXED_STRING(Name, id, text) XO_ACCESSORS(Name, XoStringRef)
#define XO_FIXED_NAME(Name, id, text) XO_ACCESSORS(Name, XoNameRef)
#define XO_FIXED_UINT(Name, id, value) XO_ACCESSORS(Name, uint32_t)
#define XO_FIXED_EMPTY(Name, id, settable) XO_ACCESSORS(Name, XoValueRef)
#include "exec/stored_properties.def"
#undef XO_STORED_BOOL
#undef XO_STORED_UINT16
#undef XO_STORED_STRING
#undef XO_STORED_NAME
#undef XO_FIXED_BOOL
#undef XO_FIXED_STRING
#undef XO_FIXED_NAME
#undef XO_FIXED_UINT
#undef XO_FIXED_EMPTY

// Properties with rules of their own.
XO_ACCESSORS(UserModify, bool)        // any value sets it to true
XO_ACCESSORS(TraceStack, XoStringRef) // empty clears it; a name must name a stack (454)
XO_ACCESSORS(DebugContext, XoStringRef)
#undef XO_ACCESSORS
void XoEngineGetExecutionContexts(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoNetworkGetNetworkInterfaces(XoExecContext& context, XoNameRef key, XoStringRef& r_value);

// Handler values: callable values made of a handler type, a table of callbacks supplied by the
// handler's implementation (the module runtime for script handlers) and a context of the
// table's size stored in the value. A handler can be invoked with an argument array, and it
// can be turned into a native function address (a libffi closure) through which native code
// calls back into it.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// The implementation's table; its address identifies the implementation, which recognises
// its own handlers by it. Owners may extend it with entries of their own after these.
struct XoHandlerCallbacks {
    // Bytes of context stored in each handler value.
    uint32_t context_size;
    // Called when the handler value is destroyed.
    void (*release)(void* context);
    // The call: the arguments are borrowed and may be replaced by the callee (out and in-out
    // parameters); the result is handed to the caller.
    bool (*invoke)(void* context, XoValueRef* arguments, uint32_t argument_count, XoValueRef& r_result);
    // The description; absent: "<handler>".
    bool (*describe)(void* context, XoStringRef& r_description);
};

// A handler with a copy of the context (the table's size in bytes), the type retained.
bool XoHandlerCreate(XoTypeInfoRef type, const XoHandlerCallbacks* callbacks, const void* context,
                     XoHandlerRef& r_handler);
void* XoHandlerGetContext(XoHandlerRef handler);
const XoHandlerCallbacks* XoHandlerGetCallbacks(XoHandlerRef handler);
XoTypeInfoRef XoHandlerGetTypeInfo(XoHandlerRef handler);

bool XoHandlerInvoke(XoHandlerRef handler, XoValueRef* arguments, uint32_t argument_count,
                     XoValueRef& r_result);
bool XoHandlerExternalInvoke(XoHandlerRef handler, XoValueRef* arguments, uint32_t argument_count,
                             XoValueRef& r_result);

// Invokes with the elements of the list. On success x_list is replaced by a new immutable list
// of the arguments after the call (the old list released), r_result receives the result and
// the answer is null. On failure the list is unchanged, r_result is null and the caught error
// is handed to the caller.
XoErrorRef XoHandlerTryToInvokeWithList(XoHandlerRef handler, XoProperListRef& x_list, XoValueRef& r_result);
XoErrorRef XoHandlerTryToExternalInvokeWithList(XoHandlerRef handler, XoProperListRef& x_list,
                                                XoValueRef& r_result);

// A native function address that calls the handler: ABI 0 and 4 cdecl (the default), 1
// stdcall, 2 thiscall, 3 fastcall, 5 pascal, 6 register; above 6 fails with "invalid abi
// specified". One closure per handler and ABI, made on first request; valid while the
// handler lives. When the call fails, native code gets a zero result and the error stays
// pending.
bool XoHandlerGetFunctionPtr(XoHandlerRef handler, void*& r_function);
bool XoHandlerGetFunctionPtrWithAbi(XoHandlerRef handler, uint32_t abi, void*& r_function);

// Registers the handler kind with the value core; done by the first creation, safe to repeat.
void XoHandlerRegisterKind();

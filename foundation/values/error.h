// Error values and the pending error. A failing foundation function returns false and
// leaves exactly one pending error; callers pass it up or catch it.
#pragma once

#include "foundation/values/value.h"

#include <cstdarg>
#include <cstdint>

extern XoTypeInfoRef kXoOutOfMemoryErrorTypeInfo;
extern XoTypeInfoRef kXoGenericErrorTypeInfo;
extern XoTypeInfoRef kXoUnboundTypeErrorTypeInfo;
extern XoTypeInfoRef kXoUnimplementedErrorTypeInfo;

// Creating. The S forms take (key: native C text, value) pairs ended by a null key; a pair
// whose value is null is left out. The pairs become the error's information array.
bool XoErrorCreate(XoTypeInfoRef type, XoArrayRef info, XoErrorRef& r_error);
bool XoErrorCreateWithMessage(XoTypeInfoRef type, XoStringRef message_template, XoArrayRef info,
                              XoErrorRef& r_error);
bool XoErrorCreateS(XoErrorRef& r_error, XoTypeInfoRef type, ...);
bool XoErrorCreateV(XoErrorRef& r_error, XoTypeInfoRef type, va_list pairs);
bool XoErrorCreateWithMessageS(XoErrorRef& r_error, XoTypeInfoRef type, XoStringRef message_template, ...);
bool XoErrorCreateWithMessageV(XoErrorRef& r_error, XoTypeInfoRef type, XoStringRef message_template,
                               va_list pairs);

// Raising: each returns false so a failing function can end with it.
bool XoErrorThrow(XoErrorRef error);
bool XoErrorCreateAndThrow(XoTypeInfoRef type, ...);
bool XoErrorCreateAndThrowWithMessage(XoTypeInfoRef type, XoStringRef message_template, ...);
bool XoErrorThrowGeneric(XoStringRef reason);
bool XoErrorThrowGenericWithMessage(XoStringRef message_template, ...);
bool XoErrorThrowUnimplemented(XoStringRef reason);
bool XoErrorThrowUnboundType(XoTypeInfoRef named_type);
bool XoErrorThrowOutOfMemory();

// The pending error.
bool XoErrorIsPending();
// Whether the pending error is the out-of-memory error (the failure callers never soften).
bool XoErrorIsPendingOutOfMemory();
XoErrorRef XoErrorPeek();
bool XoErrorCatch(XoErrorRef& r_error);
void XoErrorReset();

// Runs an allocation whose failure is not an error of the caller: when it fails, the
// pending error is put back as it was before. Answers whether the allocation succeeded.
template <typename Allocation> bool XoErrorAllocateQuietly(Allocation allocation) {
    XoErrorRef prior = XoErrorPeek();
    if (prior != nullptr) XoValueRetain(prior);
    bool allocated = allocation();
    if (!allocated) {
        if (prior != nullptr)
            XoErrorThrow(prior);
        else
            XoErrorReset();
    }
    XoValueRelease(prior);
    return allocated;
}

// Reading an error.
XoNameRef XoErrorGetDomain(XoErrorRef error);
XoStringRef XoErrorGetMessage(XoErrorRef error);
XoArrayRef XoErrorGetInfo(XoErrorRef error);
XoTypeInfoRef XoErrorGetType(XoErrorRef error);
uint32_t XoErrorGetDepth(XoErrorRef error);
XoValueRef XoErrorGetTargetAtLevel(XoErrorRef error, uint32_t level);
int32_t XoErrorGetRowAtLevel(XoErrorRef error, uint32_t level);
int32_t XoErrorGetColumnAtLevel(XoErrorRef error, uint32_t level);
bool XoErrorUnwind(XoErrorRef error, XoValueRef target, int32_t row, int32_t column);

// Formats a "%{name}" message template against an information array (null allowed).
bool XoErrorFormatMessage(XoStringRef message_template, XoArrayRef info, XoStringRef& r_message);

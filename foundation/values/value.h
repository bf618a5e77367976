// Foundation values: the common header, the sixteen kinds, retain/release and the generic
// operations every kind answers (copy, equality, hash, description, uniquing).
//
// Conventions of the whole foundation interface:
// - functions that can fail return a success flag and leave the reason as the pending error
//   (foundation/values/error.h); out-parameters (named r_...) are written only on success;
// - Create/Copy hand the caller one reference; AndRelease functions take over the reference
//   passed in when they succeed; Fetch/Get functions lend their result.
// All of it runs on one thread at a time: no locks, no atomics.
#pragma once

#include <cstddef>
#include <cstdint>

// The header at the start of every value record.
struct XoValueHeader {
    uint32_t references;
    uint32_t flags; // bits 28-31 type code, bit 27 interned, bits 0-26 kind-specific
};

// Typed handles are the same address seen as one kind; each kind's record derives from its
// handle struct, so every typed handle converts to XoValueRef implicitly.
struct XoNullValue : XoValueHeader {};
struct XoBooleanValue : XoValueHeader {};
struct XoNumber : XoValueHeader {};
struct XoName : XoValueHeader {};
struct XoString : XoValueHeader {};
struct XoData : XoValueHeader {};
struct XoArray : XoValueHeader {};
struct XoList : XoValueHeader {};
struct XoSet : XoValueHeader {};
struct XoProperList : XoValueHeader {};
struct XoCustomValue : XoValueHeader {};
struct XoRecord : XoValueHeader {};
struct XoHandler : XoValueHeader {};
struct XoTypeInfo : XoValueHeader {};
struct XoError : XoValueHeader {};
struct XoForeignValue : XoValueHeader {};

using XoValueRef = XoValueHeader*;
using XoNullRef = XoNullValue*;
using XoBooleanRef = XoBooleanValue*;
using XoNumberRef = XoNumber*;
using XoNameRef = XoName*;
using XoStringRef = XoString*;
using XoDataRef = XoData*;
using XoArrayRef = XoArray*;
using XoListRef = XoList*;
using XoSetRef = XoSet*;
using XoProperListRef = XoProperList*;
using XoCustomValueRef = XoCustomValue*;
using XoRecordRef = XoRecord*;
using XoHandlerRef = XoHandler*;
using XoTypeInfoRef = XoTypeInfo*;
using XoErrorRef = XoError*;
using XoForeignValueRef = XoForeignValue*;

enum XoValueTypeCode : uint32_t {
    kXoValueTypeCodeNull = 0,
    kXoValueTypeCodeBoolean = 1,
    kXoValueTypeCodeNumber = 2,
    kXoValueTypeCodeName = 3,
    kXoValueTypeCodeString = 4,
    kXoValueTypeCodeData = 5,
    kXoValueTypeCodeArray = 6,
    kXoValueTypeCodeList = 7,
    kXoValueTypeCodeSet = 8,
    kXoValueTypeCodeProperList = 9,
    kXoValueTypeCodeCustom = 10,
    kXoValueTypeCodeRecord = 11,
    kXoValueTypeCodeHandler = 12,
    kXoValueTypeCodeTypeInfo = 13,
    kXoValueTypeCodeError = 14,
    kXoValueTypeCodeForeignValue = 15,
};

// Native characters are the 8-bit Windows-1252 layout; UTF-16 code units are char16_t.
using XoNativeChar = char;
using XoUnichar = char16_t;
using XoCodepoint = uint32_t;

// Shared constants made by the values unit at start-up (null after shutdown).
extern XoNullRef kXoNull;
extern XoBooleanRef kXoTrue;
extern XoBooleanRef kXoFalse;

// The code, the count and the counting itself are inline: every statement of a script retains
// and releases values many times over.
inline XoValueTypeCode XoValueGetTypeCode(XoValueRef value) {
    return static_cast<XoValueTypeCode>(value->flags >> 28);
}
XoTypeInfoRef XoValueGetTypeInfo(XoValueRef value);
inline uint32_t XoValueGetRetainCount(XoValueRef value) {
    return value->references;
}

// Frees the record with its last reference (the release path's out-of-line half).
void XoValueDestroy(XoValueRef value);
inline XoValueRef XoValueRetain(XoValueRef value) {
    ++value->references;
    return value;
}
inline void XoValueRelease(XoValueRef value) {
    if (value == nullptr) return;
    if (value->references == 1) {
        XoValueDestroy(value);
        return;
    }
    --value->references;
}

// Typed retain: hands back the handle in its own type.
template <typename T> inline T* XoValueRetainAs(T* value) {
    XoValueRetain(value);
    return value;
}

bool XoValueCopy(XoValueRef value, XoValueRef& r_copy);
bool XoValueCopyAndRelease(XoValueRef value, XoValueRef& r_copy);
bool XoValueMutableCopy(XoValueRef value, XoValueRef& r_copy);
bool XoValueMutableCopyAndRelease(XoValueRef value, XoValueRef& r_copy);
bool XoValueIsMutable(XoValueRef value);

bool XoValueIsEqualTo(XoValueRef a, XoValueRef b);
uint32_t XoValueHash(XoValueRef value);

bool XoValueIsUnique(XoValueRef value);
bool XoValueInter(XoValueRef value, XoValueRef& r_unique);
bool XoValueInterAndRelease(XoValueRef value, XoValueRef& r_unique);

bool XoValueCopyDescription(XoValueRef value, XoStringRef& r_description);
void XoValueLog(XoValueRef value);

bool XoBooleanCreateWithBool(bool flag, XoBooleanRef& r_boolean);

// The unique string with the given native text; a constant the caller never releases.
XoStringRef XoSTR(const char* text);

// The foundation's life cycle: start-up of every unit in its fixed order, and shutdown.
bool XoFoundationInitialize();
void XoFoundationFinalize();

// Type information: builtin, named, alias, optional, custom, record, handler, error and
// foreign types. Type infos are interned, so equal type infos are one record.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

enum XoTypeInfoKind : uint8_t {
    kXoTypeInfoKindNull = 0,
    kXoTypeInfoKindBoolean = 1,
    kXoTypeInfoKindNumber = 2,
    kXoTypeInfoKindName = 3,
    kXoTypeInfoKindString = 4,
    kXoTypeInfoKindData = 5,
    kXoTypeInfoKindArray = 6,
    kXoTypeInfoKindList = 7,
    kXoTypeInfoKindSet = 8,
    kXoTypeInfoKindProperList = 9,
    kXoTypeInfoKindCustom = 10,
    kXoTypeInfoKindRecord = 11,
    kXoTypeInfoKindHandler = 12,
    kXoTypeInfoKindError = 14,
    kXoTypeInfoKindForeign = 251,
    kXoTypeInfoKindOptional = 252,
    kXoTypeInfoKindAlias = 253,
    kXoTypeInfoKindNamed = 254,
    kXoTypeInfoKindAny = 255,
};

extern XoTypeInfoRef kXoNullTypeInfo;
extern XoTypeInfoRef kXoBooleanTypeInfo;
extern XoTypeInfoRef kXoNumberTypeInfo;
extern XoTypeInfoRef kXoStringTypeInfo;
extern XoTypeInfoRef kXoNameTypeInfo;
extern XoTypeInfoRef kXoDataTypeInfo;
extern XoTypeInfoRef kXoArrayTypeInfo;
extern XoTypeInfoRef kXoListTypeInfo;
extern XoTypeInfoRef kXoSetTypeInfo;
extern XoTypeInfoRef kXoProperListTypeInfo;
extern XoTypeInfoRef kXoAnyTypeInfo;

XoTypeInfoKind XoTypeInfoGetKind(XoTypeInfoRef type);

bool XoBuiltinTypeInfoCreate(XoTypeInfoKind kind, XoTypeInfoRef& r_type);
bool XoNamedTypeInfoCreate(XoNameRef name, XoTypeInfoRef& r_type);
bool XoErrorTypeInfoCreate(XoNameRef domain, XoStringRef message_template, XoTypeInfoRef& r_type);
bool XoNamedErrorTypeInfoCreate(XoNameRef name, XoNameRef domain, XoStringRef message_template,
                                XoTypeInfoRef& r_type);

XoNameRef XoNamedTypeInfoGetName(XoTypeInfoRef type);
bool XoNamedTypeInfoIsBound(XoTypeInfoRef type);
XoTypeInfoRef XoNamedTypeInfoGetBoundTypeInfo(XoTypeInfoRef type);
bool XoNamedTypeInfoBind(XoTypeInfoRef named, XoTypeInfoRef target);
bool XoNamedTypeInfoUnbind(XoTypeInfoRef named);
bool XoNamedTypeInfoResolve(XoTypeInfoRef named, XoTypeInfoRef& r_type);

bool XoTypeInfoIsAlias(XoTypeInfoRef type);
bool XoTypeInfoIsNamed(XoTypeInfoRef type);
bool XoTypeInfoIsOptional(XoTypeInfoRef type);
bool XoTypeInfoIsRecord(XoTypeInfoRef type);
bool XoTypeInfoIsHandler(XoTypeInfoRef type);
bool XoTypeInfoIsError(XoTypeInfoRef type);
bool XoTypeInfoIsForeign(XoTypeInfoRef type);
bool XoTypeInfoIsCustom(XoTypeInfoRef type);

// Error types (a named type is read through its binding).
XoNameRef XoErrorTypeInfoGetDomain(XoTypeInfoRef type);
XoStringRef XoErrorTypeInfoGetMessage(XoTypeInfoRef type);

XoTypeInfoRef XoAnyTypeInfo();
XoTypeInfoRef XoNullTypeInfo();
XoTypeInfoRef XoBooleanTypeInfo();
XoTypeInfoRef XoNumberTypeInfo();
XoTypeInfoRef XoStringTypeInfo();
XoTypeInfoRef XoNameTypeInfo();
XoTypeInfoRef XoDataTypeInfo();
XoTypeInfoRef XoArrayTypeInfo();
XoTypeInfoRef XoSetTypeInfo();
XoTypeInfoRef XoListTypeInfo();
XoTypeInfoRef XoProperListTypeInfo();

// Type information: builtin, named, alias, optional, custom, record, handler, error and
// foreign types. Type infos are interned, so equal type infos are one record and compare by
// identity. Creators hand back that unique record, retained; accessors lend.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

struct XoCustomTypeCallbacks;   // foundation/values/custom_types.h
struct XoForeignTypeDescriptor; // foundation/values/foreign_types.h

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

// One field of a record type.
struct XoRecordTypeFieldInfo {
    XoNameRef name;
    XoTypeInfoRef type;
};

enum XoHandlerTypeFieldMode : uint32_t {
    kXoHandlerTypeFieldModeIn = 0,
    kXoHandlerTypeFieldModeOut = 1,
    kXoHandlerTypeFieldModeInOut = 2,
    // Only at creation, as the last parameter: the handler takes further arguments.
    kXoHandlerTypeFieldModeVariadic = 3,
};

// One parameter of a handler type.
struct XoHandlerTypeFieldInfo {
    XoTypeInfoRef type;
    XoHandlerTypeFieldMode mode;
};

// What a type resolves to: the concrete type, the named type through which it was reached
// (or null), and whether an optional type was passed on the way.
struct XoResolvedTypeInfo {
    bool is_optional;
    XoTypeInfoRef named_type;
    XoTypeInfoRef type;
};

// The eleven builtin types: named types bound to the builtin type of their kind.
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

XoTypeInfoKind XoTypeInfoGetKind(XoTypeInfoRef type);

// Creation. Creators fail only for want of memory, except for the variadic rule of handler
// types. A negative count means the array ends at the first entry without a name (records)
// or without a type (handlers).
bool XoBuiltinTypeInfoCreate(XoTypeInfoKind kind, XoTypeInfoRef& r_type);
// A name that already has a named type gives that type, bound or not. Names match
// caselessly; every named type of the empty name is a distinct type.
bool XoNamedTypeInfoCreate(XoNameRef name, XoTypeInfoRef& r_type);
bool XoAliasTypeInfoCreate(XoNameRef name, XoTypeInfoRef target, XoTypeInfoRef& r_type);
// An optional base gives the base itself.
bool XoOptionalTypeInfoCreate(XoTypeInfoRef base, XoTypeInfoRef& r_type);
// The callback table is copied; null stands for a table without callbacks.
bool XoCustomTypeInfoCreate(XoTypeInfoRef base, const XoCustomTypeCallbacks* callbacks,
                            XoTypeInfoRef& r_type);
bool XoRecordTypeInfoCreate(const XoRecordTypeFieldInfo* fields, int32_t count, XoTypeInfoRef& r_type);
// A variadic parameter may only be the last and not the first; it is not stored, and the
// handler type becomes variadic.
bool XoHandlerTypeInfoCreate(const XoHandlerTypeFieldInfo* parameters, int32_t count,
                             XoTypeInfoRef return_type, XoTypeInfoRef& r_type);
bool XoForeignHandlerTypeInfoCreate(const XoHandlerTypeFieldInfo* parameters, int32_t count,
                                    XoTypeInfoRef return_type, XoTypeInfoRef& r_type);
bool XoErrorTypeInfoCreate(XoNameRef domain, XoStringRef message_template, XoTypeInfoRef& r_type);
bool XoForeignTypeInfoCreate(const XoForeignTypeDescriptor* descriptor, XoTypeInfoRef& r_type);
// A type, the named type of the name, and the binding of the one to the other; the result
// is the named type.
bool XoNamedErrorTypeInfoCreate(XoNameRef name, XoNameRef domain, XoStringRef message_template,
                                XoTypeInfoRef& r_type);
bool XoNamedCustomTypeInfoCreate(XoNameRef name, XoTypeInfoRef base, const XoCustomTypeCallbacks* callbacks,
                                 XoTypeInfoRef& r_type);
bool XoNamedForeignTypeInfoCreate(XoNameRef name, const XoForeignTypeDescriptor* descriptor,
                                  XoTypeInfoRef& r_type);

// Named types.
XoNameRef XoNamedTypeInfoGetName(XoTypeInfoRef type);
bool XoNamedTypeInfoIsBound(XoTypeInfoRef type);
XoTypeInfoRef XoNamedTypeInfoGetBoundTypeInfo(XoTypeInfoRef type); // null when unbound
bool XoNamedTypeInfoBind(XoTypeInfoRef named, XoTypeInfoRef target);
bool XoNamedTypeInfoUnbind(XoTypeInfoRef named);
bool XoNamedTypeInfoResolve(XoTypeInfoRef named, XoTypeInfoRef& r_type);

// Kind tests on the type info itself, without resolving.
bool XoTypeInfoIsAlias(XoTypeInfoRef type);
bool XoTypeInfoIsNamed(XoTypeInfoRef type);
bool XoTypeInfoIsOptional(XoTypeInfoRef type);
bool XoTypeInfoIsRecord(XoTypeInfoRef type);
bool XoTypeInfoIsHandler(XoTypeInfoRef type);
bool XoTypeInfoIsError(XoTypeInfoRef type);
bool XoTypeInfoIsForeign(XoTypeInfoRef type);
bool XoTypeInfoIsCustom(XoTypeInfoRef type);

// Accessors. These three read the type info given; the others below first replace a named
// type by its bound type.
XoNameRef XoAliasTypeInfoGetName(XoTypeInfoRef type);
XoTypeInfoRef XoAliasTypeInfoGetTarget(XoTypeInfoRef type);
XoTypeInfoRef XoOptionalTypeInfoGetBaseTypeInfo(XoTypeInfoRef type);

const XoCustomTypeCallbacks* XoCustomTypeInfoGetCallbacks(XoTypeInfoRef type);
XoTypeInfoRef XoCustomTypeInfoGetBaseTypeInfo(XoTypeInfoRef type);

uint32_t XoRecordTypeInfoGetFieldCount(XoTypeInfoRef type);
XoNameRef XoRecordTypeInfoGetFieldName(XoTypeInfoRef type, uint32_t index);
XoTypeInfoRef XoRecordTypeInfoGetFieldType(XoTypeInfoRef type, uint32_t index);

bool XoHandlerTypeInfoIsForeign(XoTypeInfoRef type);
bool XoHandlerTypeInfoIsVariadic(XoTypeInfoRef type);
XoTypeInfoRef XoHandlerTypeInfoGetReturnType(XoTypeInfoRef type);
uint32_t XoHandlerTypeInfoGetParameterCount(XoTypeInfoRef type);
XoHandlerTypeFieldMode XoHandlerTypeInfoGetParameterMode(XoTypeInfoRef type, uint32_t index);
XoTypeInfoRef XoHandlerTypeInfoGetParameterType(XoTypeInfoRef type, uint32_t index);

XoNameRef XoErrorTypeInfoGetDomain(XoTypeInfoRef type);
XoStringRef XoErrorTypeInfoGetMessage(XoTypeInfoRef type);

const XoForeignTypeDescriptor* XoForeignTypeInfoGetDescriptor(XoTypeInfoRef type);

// Resolution through aliases, named and optional types. An unbound named type fails with
// "Can't resolve typeinfo: not bound".
bool XoTypeInfoResolve(XoTypeInfoRef type, XoResolvedTypeInfo& r_resolved);
// Whether a value of the source type may be used where the target type is expected. False
// also when either type cannot be resolved (the resolution error is then pending).
bool XoTypeInfoConforms(XoTypeInfoRef source, XoTypeInfoRef target);
bool XoResolvedTypeInfoConforms(const XoResolvedTypeInfo& source, const XoResolvedTypeInfo& target);

// The default value of the type (lent), or null when it has none.
XoValueRef XoTypeInfoGetDefault(XoTypeInfoRef type);

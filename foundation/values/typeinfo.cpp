// Type information: creation and interning, named types and their binding, builtin types.
#include "foundation/values/typeinfo.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/typeinfo_record.h"
#include "foundation/values/units.h"

#include <cstring>

XoTypeInfoRef kXoNullTypeInfo = nullptr;
XoTypeInfoRef kXoBooleanTypeInfo = nullptr;
XoTypeInfoRef kXoNumberTypeInfo = nullptr;
XoTypeInfoRef kXoStringTypeInfo = nullptr;
XoTypeInfoRef kXoNameTypeInfo = nullptr;
XoTypeInfoRef kXoDataTypeInfo = nullptr;
XoTypeInfoRef kXoArrayTypeInfo = nullptr;
XoTypeInfoRef kXoListTypeInfo = nullptr;
XoTypeInfoRef kXoSetTypeInfo = nullptr;
XoTypeInfoRef kXoProperListTypeInfo = nullptr;
XoTypeInfoRef kXoAnyTypeInfo = nullptr;

namespace {

bool IsBuiltinKind(XoTypeInfoKind kind) { return kind <= kXoTypeInfoKindProperList || kind == kXoTypeInfoKindAny; }

void FinalizeTypeInfo(XoValueRef value) {
    XoTypeInfoRecord* type = XoTypeInfoRecordOf(static_cast<XoTypeInfoRef>(value));
    switch (XoTypeInfoKindOf(type)) {
    case kXoTypeInfoKindNamed:
        XoValueRelease(type->named.name);
        XoValueRelease(type->named.bound);
        break;
    case kXoTypeInfoKindAlias:
        XoValueRelease(type->alias.name);
        XoValueRelease(type->alias.target);
        break;
    case kXoTypeInfoKindOptional:
        XoValueRelease(type->optional.base);
        break;
    case kXoTypeInfoKindError:
        XoValueRelease(type->error.domain);
        XoValueRelease(type->error.message);
        break;
    default:
        break;
    }
}

// Two type infos are equal when they are of one kind and describe the same type. A named
// type is identified by its name alone: its binding may change while it is interned.
bool EqualTypeInfos(XoValueRef a_value, XoValueRef b_value) {
    XoTypeInfoRecord* a = XoTypeInfoRecordOf(static_cast<XoTypeInfoRef>(a_value));
    XoTypeInfoRecord* b = XoTypeInfoRecordOf(static_cast<XoTypeInfoRef>(b_value));
    if ((a->flags & 0x3FF) != (b->flags & 0x3FF)) return false;
    switch (XoTypeInfoKindOf(a)) {
    case kXoTypeInfoKindNamed:
        return a->named.name == b->named.name;
    case kXoTypeInfoKindAlias:
        return a->alias.name == b->alias.name && XoValueIsEqualTo(a->alias.target, b->alias.target);
    case kXoTypeInfoKindOptional:
        return XoValueIsEqualTo(a->optional.base, b->optional.base);
    case kXoTypeInfoKindError:
        return a->error.domain == b->error.domain &&
               XoStringIsEqualTo(a->error.message, b->error.message, kXoStringOptionsExact);
    default:
        return IsBuiltinKind(XoTypeInfoKindOf(a));
    }
}

uint32_t HashTypeInfo(XoValueRef value) {
    XoTypeInfoRecord* type = XoTypeInfoRecordOf(static_cast<XoTypeInfoRef>(value));
    uint32_t hash = XoHashUInteger(type->flags & 0x3FF);
    switch (XoTypeInfoKindOf(type)) {
    case kXoTypeInfoKindNamed:
        return hash ^ XoValueHash(type->named.name);
    case kXoTypeInfoKindAlias:
        return hash ^ XoValueHash(type->alias.name);
    case kXoTypeInfoKindOptional:
        return hash ^ XoValueHash(type->optional.base);
    case kXoTypeInfoKindError:
        return hash ^ XoValueHash(type->error.domain) ^ XoStringHash(type->error.message, kXoStringOptionsExact);
    default:
        return hash;
    }
}

const XoValueKindOperations kTypeInfoOperations = {
    .finalize = FinalizeTypeInfo, .copy = nullptr, .equal = EqualTypeInfos, .hash = HashTypeInfo,
    .describe = nullptr, .type_info = nullptr, .is_mutable = nullptr, .mutable_copy = nullptr,
    .is_unique = nullptr,
};

bool NewTypeInfo(XoTypeInfoKind kind, XoTypeInfoRecord*& r_type) {
    if (!XoValueAllocateTyped(kXoValueTypeCodeTypeInfo, r_type)) return false;
    r_type->flags |= kind;
    return true;
}

// Interns a freshly built record, handing back the one shared equal type info.
bool InternTypeInfo(XoTypeInfoRecord* type, XoTypeInfoRef& r_type) {
    XoValueRef unique;
    if (!XoValueInterAndRelease(type, unique)) {
        XoValueRelease(type);
        return false;
    }
    r_type = static_cast<XoTypeInfoRef>(unique);
    return true;
}

struct BuiltinRow {
    XoTypeInfoRef* constant;
    const char* id;
    XoTypeInfoKind kind;
};

const BuiltinRow kBuiltins[] = {
    {&kXoNullTypeInfo, "tarvish.lang.undefined", kXoTypeInfoKindNull},
    {&kXoBooleanTypeInfo, "tarvish.lang.boolean", kXoTypeInfoKindBoolean},
    {&kXoNumberTypeInfo, "tarvish.lang.number", kXoTypeInfoKindNumber},
    {&kXoStringTypeInfo, "tarvish.lang.string", kXoTypeInfoKindString},
    {&kXoNameTypeInfo, "tarvish.lang.name", kXoTypeInfoKindName},
    {&kXoDataTypeInfo, "tarvish.lang.data", kXoTypeInfoKindData},
    {&kXoArrayTypeInfo, "tarvish.lang.array", kXoTypeInfoKindArray},
    {&kXoListTypeInfo, "tarvish.lang.stringlist", kXoTypeInfoKindList},
    {&kXoSetTypeInfo, "tarvish.lang.set", kXoTypeInfoKindSet},
    {&kXoProperListTypeInfo, "tarvish.lang.list", kXoTypeInfoKindProperList},
    {&kXoAnyTypeInfo, "tarvish.lang.any", kXoTypeInfoKindAny},
};

bool CreateBuiltinConstant(const BuiltinRow& row) {
    XoAutoRef<XoName> name;
    XoAutoRef<XoTypeInfo> builtin, named;
    if (!XoNameCreateWithNativeChars(row.id, uint32_t(strlen(row.id)), name.out()) ||
        !XoBuiltinTypeInfoCreate(row.kind, builtin.out()) || !XoNamedTypeInfoCreate(name.get(), named.out()))
        return false;
    if (!XoNamedTypeInfoIsBound(named.get()) && !XoNamedTypeInfoBind(named.get(), builtin.get())) return false;
    *row.constant = named.take();
    if (row.kind != kXoTypeInfoKindAny) XoValueSetBuiltinTypeInfo(XoValueTypeCode(row.kind), *row.constant);
    return true;
}

} // namespace

XoTypeInfoRef XoTypeInfoFollowNamed(XoTypeInfoRef type) {
    if (XoTypeInfoKindOf(type) == kXoTypeInfoKindNamed && XoTypeInfoRecordOf(type)->named.bound != nullptr)
        return XoTypeInfoRecordOf(type)->named.bound;
    return type;
}

XoTypeInfoKind XoTypeInfoGetKind(XoTypeInfoRef type) { return XoTypeInfoKindOf(type); }

bool XoBuiltinTypeInfoCreate(XoTypeInfoKind kind, XoTypeInfoRef& r_type) {
    XoTypeInfoRecord* type;
    if (!NewTypeInfo(kind, type)) return false;
    return InternTypeInfo(type, r_type);
}

bool XoNamedTypeInfoCreate(XoNameRef name, XoTypeInfoRef& r_type) {
    XoTypeInfoRecord* type;
    if (!NewTypeInfo(kXoTypeInfoKindNamed, type)) return false;
    type->named.name = XoValueRetainAs(name);
    return InternTypeInfo(type, r_type);
}

bool XoErrorTypeInfoCreate(XoNameRef domain, XoStringRef message_template, XoTypeInfoRef& r_type) {
    XoStringRef message;
    if (!XoStringCopy(message_template, message)) return false;
    XoTypeInfoRecord* type;
    if (!NewTypeInfo(kXoTypeInfoKindError, type)) {
        XoValueRelease(message);
        return false;
    }
    type->error.domain = XoValueRetainAs(domain);
    type->error.message = message;
    return InternTypeInfo(type, r_type);
}

bool XoNamedErrorTypeInfoCreate(XoNameRef name, XoNameRef domain, XoStringRef message_template,
                                XoTypeInfoRef& r_type) {
    XoAutoRef<XoTypeInfo> error_type, named;
    if (!XoErrorTypeInfoCreate(domain, message_template, error_type.out()) ||
        !XoNamedTypeInfoCreate(name, named.out()))
        return false;
    if (XoNamedTypeInfoGetBoundTypeInfo(named.get()) != error_type.get() &&
        !XoNamedTypeInfoBind(named.get(), error_type.get()))
        return false;
    r_type = named.take();
    return true;
}

XoNameRef XoNamedTypeInfoGetName(XoTypeInfoRef type) { return XoTypeInfoRecordOf(type)->named.name; }
bool XoNamedTypeInfoIsBound(XoTypeInfoRef type) { return XoTypeInfoRecordOf(type)->named.bound != nullptr; }
XoTypeInfoRef XoNamedTypeInfoGetBoundTypeInfo(XoTypeInfoRef type) { return XoTypeInfoRecordOf(type)->named.bound; }

bool XoNamedTypeInfoBind(XoTypeInfoRef named, XoTypeInfoRef target) {
    XoTypeInfoRecord* record = XoTypeInfoRecordOf(named);
    if (record->named.bound != nullptr)
        return XoErrorThrowGenericWithMessage(XoSTR("Can't bind typeinfo %{name}: already bound to %{self}"), "name",
                                              record->named.name, "self", record->named.bound, nullptr);
    record->named.bound = XoValueRetainAs(target);
    return true;
}

bool XoNamedTypeInfoUnbind(XoTypeInfoRef named) {
    XoTypeInfoRecord* record = XoTypeInfoRecordOf(named);
    if (record->named.bound == nullptr) return XoErrorThrowGeneric(XoSTR("Can't unbind typeinfo: not bound"));
    XoValueRelease(record->named.bound);
    record->named.bound = nullptr;
    return true;
}

bool XoNamedTypeInfoResolve(XoTypeInfoRef named, XoTypeInfoRef& r_type) {
    XoTypeInfoRecord* record = XoTypeInfoRecordOf(named);
    if (record->named.bound == nullptr) return XoErrorThrowGeneric(XoSTR("Can't resolve typeinfo: not bound"));
    r_type = record->named.bound;
    return true;
}

bool XoTypeInfoIsAlias(XoTypeInfoRef type) { return XoTypeInfoKindOf(type) == kXoTypeInfoKindAlias; }
bool XoTypeInfoIsNamed(XoTypeInfoRef type) { return XoTypeInfoKindOf(type) == kXoTypeInfoKindNamed; }
bool XoTypeInfoIsOptional(XoTypeInfoRef type) { return XoTypeInfoKindOf(type) == kXoTypeInfoKindOptional; }
bool XoTypeInfoIsRecord(XoTypeInfoRef type) { return XoTypeInfoKindOf(type) == kXoTypeInfoKindRecord; }
bool XoTypeInfoIsHandler(XoTypeInfoRef type) { return XoTypeInfoKindOf(type) == kXoTypeInfoKindHandler; }
bool XoTypeInfoIsError(XoTypeInfoRef type) { return XoTypeInfoKindOf(type) == kXoTypeInfoKindError; }
bool XoTypeInfoIsForeign(XoTypeInfoRef type) { return XoTypeInfoKindOf(type) == kXoTypeInfoKindForeign; }
bool XoTypeInfoIsCustom(XoTypeInfoRef type) { return XoTypeInfoKindOf(type) == kXoTypeInfoKindCustom; }

XoNameRef XoErrorTypeInfoGetDomain(XoTypeInfoRef type) {
    return XoTypeInfoRecordOf(XoTypeInfoFollowNamed(type))->error.domain;
}
XoStringRef XoErrorTypeInfoGetMessage(XoTypeInfoRef type) {
    return XoTypeInfoRecordOf(XoTypeInfoFollowNamed(type))->error.message;
}

XoTypeInfoRef XoAnyTypeInfo() { return kXoAnyTypeInfo; }
XoTypeInfoRef XoNullTypeInfo() { return kXoNullTypeInfo; }
XoTypeInfoRef XoBooleanTypeInfo() { return kXoBooleanTypeInfo; }
XoTypeInfoRef XoNumberTypeInfo() { return kXoNumberTypeInfo; }
XoTypeInfoRef XoStringTypeInfo() { return kXoStringTypeInfo; }
XoTypeInfoRef XoNameTypeInfo() { return kXoNameTypeInfo; }
XoTypeInfoRef XoDataTypeInfo() { return kXoDataTypeInfo; }
XoTypeInfoRef XoArrayTypeInfo() { return kXoArrayTypeInfo; }
XoTypeInfoRef XoSetTypeInfo() { return kXoSetTypeInfo; }
XoTypeInfoRef XoListTypeInfo() { return kXoListTypeInfo; }
XoTypeInfoRef XoProperListTypeInfo() { return kXoProperListTypeInfo; }

// --- the type-information unit ---------------------------------------------------------------

void XoTypeInfoRegisterKind() { XoValueRegisterKind(kXoValueTypeCodeTypeInfo, &kTypeInfoOperations); }

bool XoTypeInfosInitialize() {
    XoTypeInfoRegisterKind();
    for (const BuiltinRow& row : kBuiltins)
        if (!CreateBuiltinConstant(row)) return false;
    return true;
}

void XoTypeInfosFinalize() {
    for (const BuiltinRow& row : kBuiltins) {
        XoTypeInfoRef named = *row.constant;
        *row.constant = nullptr;
        if (named == nullptr) continue;
        // Unbinding breaks the named type's hold on its target before the last release.
        if (XoNamedTypeInfoIsBound(named)) XoNamedTypeInfoUnbind(named);
        XoValueRelease(named);
    }
}

// Type information: the type-info kind of the value layer, creation and interning, named
// types and their binding, accessors and the builtin types.
#include "foundation/values/typeinfo.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/typeinfo_record.h"
#include "foundation/values/units.h"

#include <cstring>

// Builds the records that describe types and interns them, so that equal types become one shared
// record and component types can be compared by address. A creation function fills a fresh record
// held by an auto reference, then passes it to InternTypeInfo; EqualTypeInfos and HashTypeInfo
// define which records count as equal. A named type is identified by its name alone and carries a
// binding to another type, which can be set and removed later and which most component accessors
// follow by one step. XoTypeInfosInitialize registers the kind's hooks first and then fills the
// constants below; XoTypeInfosFinalize unbinds and releases them.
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

// The flag bits that tell handler types apart. EqualTypeInfos compares them but HashTypeInfo
// leaves them out, so a foreign and a native handler type of one signature share a hash and still
// stay distinct.
constexpr uint32_t kHandlerFlags = kXoTypeInfoFlagForeignHandler | kXoTypeInfoFlagVariadic;

// Relies on the order of the enumeration: the builtin kinds lie at or below the proper list, with
// "any" apart. A component-bearing kind numbered below the proper list would wrongly pass as
// builtin.
bool IsBuiltinKind(XoTypeInfoKind kind) {
    return kind <= kXoTypeInfoKindProperList || kind == kXoTypeInfoKindAny;
}

XoTypeInfoRecord* RecordOf(XoValueRef value) {
    return XoTypeInfoRecordOf(static_cast<XoTypeInfoRef>(value));
}

// --- value-layer hooks -----------------------------------------------------------------------

void FinalizeTypeInfo(XoValueRef value) {
    // Also runs for records whose creation failed before interning, so a creation function must
    // keep its record in a state that can be released at every early return.
    XoTypeInfoRecord* type = RecordOf(value);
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
    case kXoTypeInfoKindCustom:
        // The callbacks were copied into the record by value, so the base is the only reference to
        // give back.
        XoValueRelease(type->custom.base);
        break;
    case kXoTypeInfoKindRecord:
        // XoRecordTypeInfoCreate raises field_count one entry at a time, so the count covers just
        // the entries that hold references.
        for (uint32_t i = 0; i < type->record.field_count; ++i) {
            XoValueRelease(type->record.fields[i].name);
            XoValueRelease(type->record.fields[i].type);
        }
        XoMemoryDeleteArray(type->record.fields);
        break;
    case kXoTypeInfoKindHandler:
        for (uint32_t i = 0; i < type->handler.parameter_count; ++i)
            XoValueRelease(type->handler.parameters[i].type);
        XoValueRelease(type->handler.return_type);
        XoMemoryDeleteArray(type->handler.parameters);
        XoHandlerTypeInfoFreeLayouts(type);
        break;
    case kXoTypeInfoKindForeign:
        // These references belong to the record: XoForeignTypeInfoCreate replaced the caller's
        // borrowed ones with retained ones.
        XoValueRelease(type->foreign.descriptor.base);
        XoValueRelease(type->foreign.descriptor.bridge);
        XoValueRelease(type->foreign.descriptor.promoted_type);
        XoForeignTypeInfoFreeLayoutType(type);
        // The layout codes are the record's own copy, or null when layout_size was 0; the const is
        // cast away only to free them.
        XoMemoryDeallocate(const_cast<uint8_t*>(type->foreign.descriptor.layout));
        break;
    default:
        break;
    }
}

// Names of named types and aliases match caselessly, so both hash their caseless key.
bool SameTypeName(XoNameRef a, XoNameRef b) {
    return !XoNameIsEmpty(a) && !XoNameIsEmpty(b) && XoNameIsEqualToCaseless(a, b);
}

// Called for two distinct records. Record, custom and foreign types are equal only to
// themselves; an alias or named type of the empty name is too (it stands for no name).
bool EqualTypeInfos(XoValueRef a_value, XoValueRef b_value) {
    XoTypeInfoRecord* a = RecordOf(a_value);
    XoTypeInfoRecord* b = RecordOf(b_value);
    XoTypeInfoKind kind = XoTypeInfoKindOf(a);
    // The kind decides which members of a record are meaningful, so it has to match before any of
    // them is read.
    if (kind != XoTypeInfoKindOf(b)) return false;
    switch (kind) {
    case kXoTypeInfoKindNamed:
        // The binding takes no part: it can change after interning, and asking again for a name
        // must find the same record whether it is bound or not.
        return SameTypeName(a->named.name, b->named.name);
    case kXoTypeInfoKindAlias:
        // The target is compared by address, without looking into it. Aliases "Size" and "size" of
        // one target are equal; the same name with another target is a different alias.
        return SameTypeName(a->alias.name, b->alias.name) && a->alias.target == b->alias.target;
    case kXoTypeInfoKindOptional:
        return a->optional.base == b->optional.base;
    case kXoTypeInfoKindError:
        return a->error.domain == b->error.domain && a->error.message == b->error.message;
    case kXoTypeInfoKindHandler: {
        // The variadic bit takes part: (in number) and (in number, ...) are different types.
        if ((a->flags & kHandlerFlags) != (b->flags & kHandlerFlags) ||
            a->handler.parameter_count != b->handler.parameter_count ||
            a->handler.return_type != b->handler.return_type)
            return false;
        // Parameter types are compared by address and named types are not followed, so a handler
        // taking a named type differs from one taking the type it is bound to.
        for (uint32_t i = 0; i < a->handler.parameter_count; ++i)
            if (a->handler.parameters[i].type != b->handler.parameters[i].type ||
                a->handler.parameters[i].mode != b->handler.parameters[i].mode)
                return false;
        return true;
    }
    case kXoTypeInfoKindRecord:
    case kXoTypeInfoKindCustom:
    case kXoTypeInfoKindForeign:
        return false;
    default:
        // Two records of one builtin kind have nothing else to differ in, which is why
        // XoBuiltinTypeInfoCreate can hand back the same record each time.
        return IsBuiltinKind(kind);
    }
}

// Each word enters the byte hash as its host-width little-endian bytes.
uint32_t HashWord(uint32_t hash, uintptr_t word) {
    // The bytes are taken by shifting, so the host's byte order does not matter: on a 64-bit host
    // 0x0102 enters as 02 01 followed by six zero bytes. The word's width does matter, as a 32-bit
    // host feeds four bytes.
    uint8_t bytes[sizeof(uintptr_t)];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = uint8_t(word >> (8 * i));
    return XoHashBytesStream(hash, bytes, sizeof bytes);
}
uint32_t HashAddress(uint32_t hash, const void* address) {
    // Hashes the address, not what it points to, so the result holds only within one run of the
    // process.
    return HashWord(hash, reinterpret_cast<uintptr_t>(address));
}

// Must agree with EqualTypeInfos: whatever that function calls equal has to hash alike here. The
// reverse is not needed, so leaving something out costs only collisions, while adding something
// equality ignores, such as a binding, would break interning.
uint32_t HashTypeInfo(XoValueRef value) {
    XoTypeInfoRecord* type = RecordOf(value);
    XoTypeInfoKind kind = XoTypeInfoKindOf(type);
    uint32_t hash = HashWord(0, kind);
    switch (kind) {
    case kXoTypeInfoKindNamed:
        // The caseless key makes "Size" and "size" hash alike, as SameTypeName requires. Named
        // types of the empty name all get one hash, and equality keeps them apart.
        return HashAddress(hash, XoNameGetCaselessSearchKey(type->named.name));
    case kXoTypeInfoKindAlias:
        // An alias of the empty name equals only itself, so its own address serves as its hash.
        if (XoNameIsEmpty(type->alias.name)) return XoHashPointer(type);
        hash = HashAddress(hash, XoNameGetCaselessSearchKey(type->alias.name));
        return HashAddress(hash, type->alias.target);
    case kXoTypeInfoKindOptional:
        return HashAddress(hash, type->optional.base);
    case kXoTypeInfoKindRecord:
        // Record types are equal only to themselves, yet are hashed by their fields: two with the
        // same fields collide but remain two types.
        hash = HashWord(hash, type->record.field_count);
        for (uint32_t i = 0; i < type->record.field_count; ++i) {
            hash = HashAddress(hash, type->record.fields[i].name);
            hash = HashAddress(hash, type->record.fields[i].type);
        }
        return hash;
    case kXoTypeInfoKindHandler:
        hash = HashWord(hash, type->handler.parameter_count);
        hash = HashAddress(hash, type->handler.return_type);
        for (uint32_t i = 0; i < type->handler.parameter_count; ++i) {
            hash = HashAddress(hash, type->handler.parameters[i].type);
            hash = HashWord(hash, type->handler.parameters[i].mode);
        }
        return hash;
    case kXoTypeInfoKindError:
        hash = HashAddress(hash, type->error.domain);
        return HashAddress(hash, type->error.message);
    case kXoTypeInfoKindCustom:
    case kXoTypeInfoKindForeign:
        return XoHashPointer(type);
    default:
        return hash;
    }
}

// "<type: optional unnamed[0x...]>", "<type: tarvish.lang.number>".
bool DescribeTypeInfo(XoValueRef value, XoStringRef& r_description) {
    XoTypeInfoRef type = static_cast<XoTypeInfoRef>(value);
    const char* prefix = XoTypeInfoIsOptional(type) ? "optional " : "";
    // Only a named type prints a name. The bare builtin record behind a constant prints as unnamed
    // with its address, and so does an optional, with the word "optional" before it.
    if (XoTypeInfoIsNamed(type))
        return XoStringFormat(r_description, "<type: %s%@>", prefix,
                              XoNameGetString(XoNamedTypeInfoGetName(type)));
    return XoStringFormat(r_description, "<type: %sunnamed[%p]>", prefix, static_cast<void*>(type));
}

// The equal and hash entries form a pair and have to be changed together.
const XoValueKindOperations kTypeInfoOperations = {
    .finalize = FinalizeTypeInfo,
    .copy = nullptr,
    .equal = EqualTypeInfos,
    .hash = HashTypeInfo,
    .describe = DescribeTypeInfo,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

// --- creation --------------------------------------------------------------------------------

// A fresh record of the kind, held until it is interned.
bool NewTypeInfo(XoTypeInfoKind kind, XoAutoRef<XoTypeInfo>& r_type) {
    XoTypeInfoRecord* type = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeTypeInfo, type)) return false;
    // The kind shares the flags word with other bits, so it is added rather than assigned. It goes
    // in before the holder takes the record, because finalizing chooses what to release by the
    // kind.
    type->flags |= kind;
    r_type.reset(type);
    return true;
}

// Write access to a record still being built. Once interned, a record may be shared, and changing
// a member that equality or the hash reads would make it impossible to find.
XoTypeInfoRecord* Building(XoAutoRef<XoTypeInfo>& type) {
    return XoTypeInfoRecordOf(type.get());
}

// Interns a freshly built record, handing back the one shared equal type info.
bool InternTypeInfo(XoAutoRef<XoTypeInfo>& type, XoTypeInfoRef& r_type) {
    // The result may be an older equal record instead of the one just built, so pointers obtained
    // from Building must not be used after this call.
    XoValueRef unique = nullptr;
    if (!XoValueInterAndRelease(type.get(), unique)) return false;
    // The successful call has used up the holder's reference, so the holder lets go without
    // releasing. After a failure the holder still owns the record and releases it.
    type.take();
    r_type = static_cast<XoTypeInfoRef>(unique);
    return true;
}

// For references that may be absent, such as a custom type's base.
template <typename T> T* RetainIfAny(T* value) {
    return value != nullptr ? XoValueRetainAs(value) : nullptr;
}

bool CreateHandlerType(const XoHandlerTypeFieldInfo* parameters, int32_t count, XoTypeInfoRef return_type,
                       bool foreign, XoTypeInfoRef& r_type) {
    // A negative count means the parameters end at the first entry with a null type. In such a
    // list the variadic marker itself needs a non-null type, or the scan stops before reaching it.
    uint32_t given = 0;
    if (count < 0)
        while (parameters[given].type != nullptr)
            ++given;
    else
        given = uint32_t(count);
    // A variadic parameter is allowed only last, and not first; it marks the tail.
    uint32_t stored = given;
    bool variadic = false;
    for (uint32_t i = 0; i < given; ++i) {
        if (parameters[i].mode != kXoHandlerTypeFieldModeVariadic) continue;
        // With (number, variadic) the marker has i = 1 and given = 2, so it passes. A marker alone
        // fails on i == 0, and in (number, variadic, number) it fails because i + 1 is 2 and given
        // is 3.
        if (i == 0 || i + 1 != given)
            return XoErrorThrowGeneric(XoSTR("Variadic parameter cannot be first, and must be last"));
        // The marker is not kept as a parameter: (number, variadic) is stored as one parameter
        // plus the variadic flag.
        stored = i;
        variadic = true;
    }
    XoAutoRef<XoTypeInfo> holder;
    if (!NewTypeInfo(kXoTypeInfoKindHandler, holder)) return false;
    XoTypeInfoRecord* type = Building(holder);
    void* block = nullptr;
    if (!XoMemoryNewArray(stored, sizeof(XoHandlerTypeFieldInfo), block)) return false;
    type->handler.parameters = static_cast<XoHandlerTypeFieldInfo*>(block);
    for (uint32_t i = 0; i < stored; ++i) {
        type->handler.parameters[i] = {XoValueRetainAs(parameters[i].type), parameters[i].mode};
        // The count grows with each retained entry, so finalizing never releases a slot that has
        // not been filled.
        type->handler.parameter_count = i + 1;
    }
    type->handler.return_type = XoValueRetainAs(return_type);
    // Both flags have to be in place before interning, since equality reads them.
    if (foreign) type->flags |= kXoTypeInfoFlagForeignHandler;
    if (variadic) type->flags |= kXoTypeInfoFlagVariadic;
    return InternTypeInfo(holder, r_type);
}

// Creates the named type of the name and binds it to a type just made; an existing binding
// to that very type is kept.
bool NameAndBind(XoNameRef name, XoTypeInfoRef target, XoTypeInfoRef& r_type) {
    // XoNamedTypeInfoCreate may hand back an existing named type of this name, already bound. A
    // binding to another type makes the call fail with the error from XoNamedTypeInfoBind.
    XoAutoRef<XoTypeInfo> named;
    if (!XoNamedTypeInfoCreate(name, named.out())) return false;
    if (XoNamedTypeInfoGetBoundTypeInfo(named.get()) != target && !XoNamedTypeInfoBind(named.get(), target))
        return false;
    r_type = named.take();
    return true;
}

// --- the builtin types -----------------------------------------------------------------------

struct BuiltinRow {
    // The global to fill. It receives the named type, not the bare builtin record the name is
    // bound to.
    XoTypeInfoRef* constant = nullptr;
    const char* id = nullptr;
    XoTypeInfoKind kind;
};

// The ids do not all mirror the constants: kXoListTypeInfo is "tarvish.lang.stringlist", while
// "tarvish.lang.list" belongs to kXoProperListTypeInfo.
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

// The local references to the name and the builtin record end with this function; the named type
// in the constant keeps both alive through its own.
bool CreateBuiltinConstant(const BuiltinRow& row) {
    XoAutoRef<XoName> name;
    XoAutoRef<XoTypeInfo> builtin;
    if (!XoNameCreateWithNativeChars(row.id, uint32_t(strlen(row.id)), name.out()) ||
        !XoBuiltinTypeInfoCreate(row.kind, builtin.out()) ||
        !NameAndBind(name.get(), builtin.get(), *row.constant))
        return false;
    // The cast relies on each builtin kind having the same number as the type code of its values.
    // "Any" is left out, since it is registered for no value code.
    if (row.kind != kXoTypeInfoKindAny) XoValueSetBuiltinTypeInfo(XoValueTypeCode(row.kind), *row.constant);
    return true;
}

} // namespace

XoTypeInfoRef XoTypeInfoFollowNamed(XoTypeInfoRef type) {
    // Follows one step only: a type bound to a second named type yields that second named type. An
    // unbound named type comes back as itself, without an error. The result is lent.
    if (XoTypeInfoKindOf(type) == kXoTypeInfoKindNamed && XoTypeInfoRecordOf(type)->named.bound != nullptr)
        return XoTypeInfoRecordOf(type)->named.bound;
    return type;
}

XoTypeInfoKind XoTypeInfoGetKind(XoTypeInfoRef type) {
    // Reports the type's own kind; a bound named type answers "named", not the kind of its target.
    return XoTypeInfoKindOf(type);
}

// The kind must be a builtin one. No component members are filled in here, so a record of another
// kind would be interned incomplete.
bool XoBuiltinTypeInfoCreate(XoTypeInfoKind kind, XoTypeInfoRef& r_type) {
    XoAutoRef<XoTypeInfo> type;
    return NewTypeInfo(kind, type) && InternTypeInfo(type, r_type);
}

bool XoNamedTypeInfoCreate(XoNameRef name, XoTypeInfoRef& r_type) {
    XoAutoRef<XoTypeInfo> type;
    if (!NewTypeInfo(kXoTypeInfoKindNamed, type)) return false;
    // Only the name is set. The result may still be bound, if a named type of that name, in
    // whatever case, is already interned.
    Building(type)->named.name = XoValueRetainAs(name);
    return InternTypeInfo(type, r_type);
}

bool XoAliasTypeInfoCreate(XoNameRef name, XoTypeInfoRef target, XoTypeInfoRef& r_type) {
    XoAutoRef<XoTypeInfo> type;
    if (!NewTypeInfo(kXoTypeInfoKindAlias, type)) return false;
    Building(type)->alias.name = XoValueRetainAs(name);
    Building(type)->alias.target = XoValueRetainAs(target);
    return InternTypeInfo(type, r_type);
}

bool XoOptionalTypeInfoCreate(XoTypeInfoRef base, XoTypeInfoRef& r_type) {
    // An optional of an optional collapses to the one given, retained so that the caller owns the
    // result on both paths. A named type bound to an optional is not recognised here and gets
    // wrapped.
    if (XoTypeInfoIsOptional(base)) {
        r_type = XoValueRetainAs(base);
        return true;
    }
    XoAutoRef<XoTypeInfo> type;
    if (!NewTypeInfo(kXoTypeInfoKindOptional, type)) return false;
    Building(type)->optional.base = XoValueRetainAs(base);
    return InternTypeInfo(type, r_type);
}

bool XoCustomTypeInfoCreate(XoTypeInfoRef base, const XoCustomTypeCallbacks* callbacks,
                            XoTypeInfoRef& r_type) {
    XoAutoRef<XoTypeInfo> type;
    if (!NewTypeInfo(kXoTypeInfoKindCustom, type)) return false;
    // A null table stands for one without any callbacks.
    Building(type)->custom.callbacks = callbacks != nullptr ? *callbacks : XoCustomTypeCallbacks{};
    // A custom type may have no base, in which case null is stored.
    Building(type)->custom.base = RetainIfAny(base);
    return InternTypeInfo(type, r_type);
}

bool XoRecordTypeInfoCreate(const XoRecordTypeFieldInfo* fields, int32_t count, XoTypeInfoRef& r_type) {
    // Same convention as for handler parameters, except that a negative count makes a null name
    // end the list.
    uint32_t given = 0;
    if (count < 0)
        while (fields[given].name != nullptr)
            ++given;
    else
        given = uint32_t(count);
    XoAutoRef<XoTypeInfo> holder;
    if (!NewTypeInfo(kXoTypeInfoKindRecord, holder)) return false;
    XoTypeInfoRecord* type = Building(holder);
    void* block = nullptr;
    if (!XoMemoryNewArray(given, sizeof(XoRecordTypeFieldInfo), block)) return false;
    type->record.fields = static_cast<XoRecordTypeFieldInfo*>(block);
    for (uint32_t i = 0; i < given; ++i) {
        type->record.fields[i] = {XoValueRetainAs(fields[i].name), XoValueRetainAs(fields[i].type)};
        type->record.field_count = i + 1;
    }
    // Records equal only themselves, so each successful call gives a new type even for identical
    // fields.
    return InternTypeInfo(holder, r_type);
}

bool XoHandlerTypeInfoCreate(const XoHandlerTypeFieldInfo* parameters, int32_t count,
                             XoTypeInfoRef return_type, XoTypeInfoRef& r_type) {
    return CreateHandlerType(parameters, count, return_type, false, r_type);
}

// Differs from XoHandlerTypeInfoCreate only in the foreign flag, which is enough to make the
// result a different type for the same signature.
bool XoForeignHandlerTypeInfoCreate(const XoHandlerTypeFieldInfo* parameters, int32_t count,
                                    XoTypeInfoRef return_type, XoTypeInfoRef& r_type) {
    return CreateHandlerType(parameters, count, return_type, true, r_type);
}

bool XoErrorTypeInfoCreate(XoNameRef domain, XoStringRef message_template, XoTypeInfoRef& r_type) {
    // The message is interned, so that equal error types share it and compare it by identity.
    XoValueRef message = nullptr;
    if (!XoValueInter(message_template, message)) return false;
    // Holds the interned message until the record takes it over, so that a failure to make the
    // record does not leak it.
    XoAutoRef<XoString> message_holder(static_cast<XoStringRef>(message));
    XoAutoRef<XoTypeInfo> type;
    if (!NewTypeInfo(kXoTypeInfoKindError, type)) return false;
    Building(type)->error.domain = XoValueRetainAs(domain);
    Building(type)->error.message = message_holder.take();
    return InternTypeInfo(type, r_type);
}

bool XoForeignTypeInfoCreate(const XoForeignTypeDescriptor* descriptor, XoTypeInfoRef& r_type) {
    XoAutoRef<XoTypeInfo> holder;
    if (!NewTypeInfo(kXoTypeInfoKindForeign, holder)) return false;
    XoTypeInfoRecord* type = Building(holder);
    void* codes = nullptr;
    // A layout_size of 0 leaves codes null, and the caller's layout pointer is then not kept
    // either.
    if (descriptor->layout_size != 0 &&
        !XoMemoryAllocateCopy(descriptor->layout, descriptor->layout_size, codes))
        return false;
    XoForeignTypeDescriptor& copy = type->foreign.descriptor;
    // The plain copy brings in pointers the record does not own. They are all replaced in the next
    // four lines, and no early return may come between, or finalizing would release the caller's
    // references and free the caller's layout.
    copy = *descriptor;
    copy.layout = static_cast<const uint8_t*>(codes);
    copy.base = RetainIfAny(descriptor->base);
    copy.bridge = RetainIfAny(descriptor->bridge);
    copy.promoted_type = RetainIfAny(descriptor->promoted_type);
    // Runs once the descriptor is wholly the record's own, so a failure here can simply let the
    // holder finalize it.
    if (!XoForeignTypeInfoBuildLayoutType(type)) return false;
    return InternTypeInfo(holder, r_type);
}

bool XoNamedErrorTypeInfoCreate(XoNameRef name, XoNameRef domain, XoStringRef message_template,
                                XoTypeInfoRef& r_type) {
    // Repeating the call with equal arguments succeeds while the first type is alive: interning
    // yields the same error type, so NameAndBind finds the name bound to that very target.
    XoAutoRef<XoTypeInfo> type;
    return XoErrorTypeInfoCreate(domain, message_template, type.out()) &&
           NameAndBind(name, type.get(), r_type);
}

bool XoNamedCustomTypeInfoCreate(XoNameRef name, XoTypeInfoRef base, const XoCustomTypeCallbacks* callbacks,
                                 XoTypeInfoRef& r_type) {
    // Each call makes a distinct custom type, so a second call with a name still bound to the
    // first one fails as already bound, even with the same arguments.
    XoAutoRef<XoTypeInfo> type;
    return XoCustomTypeInfoCreate(base, callbacks, type.out()) && NameAndBind(name, type.get(), r_type);
}

bool XoNamedForeignTypeInfoCreate(XoNameRef name, const XoForeignTypeDescriptor* descriptor,
                                  XoTypeInfoRef& r_type) {
    XoAutoRef<XoTypeInfo> type;
    return XoForeignTypeInfoCreate(descriptor, type.out()) && NameAndBind(name, type.get(), r_type);
}

// --- named types -----------------------------------------------------------------------------

XoNameRef XoNamedTypeInfoGetName(XoTypeInfoRef type) {
    // Reads the record directly, so the type itself must be a named one; the kind is not checked.
    // The name is lent.
    return XoTypeInfoRecordOf(type)->named.name;
}
bool XoNamedTypeInfoIsBound(XoTypeInfoRef type) {
    return XoTypeInfoRecordOf(type)->named.bound != nullptr;
}
XoTypeInfoRef XoNamedTypeInfoGetBoundTypeInfo(XoTypeInfoRef type) {
    return XoTypeInfoRecordOf(type)->named.bound;
}

// Refuses a bound type even when the target is the one it already has; NameAndBind tests for that
// case beforehand. A type must be unbound before it can be bound anew.
bool XoNamedTypeInfoBind(XoTypeInfoRef named, XoTypeInfoRef target) {
    XoTypeInfoRecord* record = XoTypeInfoRecordOf(named);
    if (record->named.bound != nullptr) {
        // The error names the type offered, when it has a name, and the named type.
        XoNameRef offered = nullptr;
        // Stays null for a target that is neither named nor an alias, so the message then has no
        // name to show for it.
        if (XoTypeInfoIsNamed(target)) offered = XoNamedTypeInfoGetName(target);
        if (XoTypeInfoIsAlias(target)) offered = XoAliasTypeInfoGetName(target);
        return XoErrorThrowGenericWithMessage(XoSTR("Can't bind typeinfo %{name}: already bound to %{self}"),
                                              "name", offered, "self", record->named.name, nullptr);
    }
    record->named.bound = XoValueRetainAs(target);
    return true;
}

bool XoNamedTypeInfoUnbind(XoTypeInfoRef named) {
    XoTypeInfoRecord* record = XoTypeInfoRecordOf(named);
    if (record->named.bound == nullptr) return XoErrorThrowGeneric(XoSTR("Can't unbind typeinfo: not bound"));
    // Targets handed out by XoNamedTypeInfoResolve or XoTypeInfoFollowNamed are lent, so one that
    // nobody else retains may be gone after this.
    XoValueRelease(record->named.bound);
    record->named.bound = nullptr;
    return true;
}

bool XoNamedTypeInfoResolve(XoTypeInfoRef named, XoTypeInfoRef& r_type) {
    XoTypeInfoRecord* record = XoTypeInfoRecordOf(named);
    if (record->named.bound == nullptr)
        return XoErrorThrowGeneric(XoSTR("Can't resolve typeinfo: not bound"));
    // Lent, and only one step away, as with XoTypeInfoFollowNamed; the difference is that an
    // unbound type is an error here and leaves r_type untouched.
    r_type = record->named.bound;
    return true;
}

// --- kinds and accessors ---------------------------------------------------------------------

bool XoTypeInfoIsAlias(XoTypeInfoRef type) {
    // This and the tests below look at the type itself. A named type bound to a record answers
    // true to XoTypeInfoIsNamed and false to XoTypeInfoIsRecord, although the record accessors
    // accept it.
    return XoTypeInfoKindOf(type) == kXoTypeInfoKindAlias;
}
bool XoTypeInfoIsNamed(XoTypeInfoRef type) {
    return XoTypeInfoKindOf(type) == kXoTypeInfoKindNamed;
}
bool XoTypeInfoIsOptional(XoTypeInfoRef type) {
    return XoTypeInfoKindOf(type) == kXoTypeInfoKindOptional;
}
bool XoTypeInfoIsRecord(XoTypeInfoRef type) {
    return XoTypeInfoKindOf(type) == kXoTypeInfoKindRecord;
}
bool XoTypeInfoIsHandler(XoTypeInfoRef type) {
    return XoTypeInfoKindOf(type) == kXoTypeInfoKindHandler;
}
bool XoTypeInfoIsError(XoTypeInfoRef type) {
    return XoTypeInfoKindOf(type) == kXoTypeInfoKindError;
}
bool XoTypeInfoIsForeign(XoTypeInfoRef type) {
    return XoTypeInfoKindOf(type) == kXoTypeInfoKindForeign;
}
bool XoTypeInfoIsCustom(XoTypeInfoRef type) {
    return XoTypeInfoKindOf(type) == kXoTypeInfoKindCustom;
}

XoNameRef XoAliasTypeInfoGetName(XoTypeInfoRef type) {
    // The alias and optional accessors do not follow named types, so they need the alias or
    // optional itself.
    return XoTypeInfoRecordOf(type)->alias.name;
}
XoTypeInfoRef XoAliasTypeInfoGetTarget(XoTypeInfoRef type) {
    return XoTypeInfoRecordOf(type)->alias.target;
}
XoTypeInfoRef XoOptionalTypeInfoGetBaseTypeInfo(XoTypeInfoRef type) {
    return XoTypeInfoRecordOf(type)->optional.base;
}

namespace {
XoTypeInfoRecord* Concrete(XoTypeInfoRef type) {
    // Lets the accessors below take either a type or a named type bound to it. The kind reached is
    // not checked: the caller has to know it fits the members being read.
    return XoTypeInfoRecordOf(XoTypeInfoFollowNamed(type));
}
} // namespace

const XoCustomTypeCallbacks* XoCustomTypeInfoGetCallbacks(XoTypeInfoRef type) {
    // Points into the record, so it is good only while the type is held. It is non-null even for a
    // type created without callbacks; the table's entries are then empty.
    return &Concrete(type)->custom.callbacks;
}
XoTypeInfoRef XoCustomTypeInfoGetBaseTypeInfo(XoTypeInfoRef type) {
    return Concrete(type)->custom.base;
}

uint32_t XoRecordTypeInfoGetFieldCount(XoTypeInfoRef type) {
    return Concrete(type)->record.field_count;
}
XoNameRef XoRecordTypeInfoGetFieldName(XoTypeInfoRef type, uint32_t index) {
    // The index must be below the field count; it is not checked here, nor in the handler
    // parameter accessors.
    return Concrete(type)->record.fields[index].name;
}
XoTypeInfoRef XoRecordTypeInfoGetFieldType(XoTypeInfoRef type, uint32_t index) {
    return Concrete(type)->record.fields[index].type;
}

bool XoHandlerTypeInfoIsForeign(XoTypeInfoRef type) {
    return (Concrete(type)->flags & kXoTypeInfoFlagForeignHandler) != 0;
}
bool XoHandlerTypeInfoIsVariadic(XoTypeInfoRef type) {
    return (Concrete(type)->flags & kXoTypeInfoFlagVariadic) != 0;
}
XoTypeInfoRef XoHandlerTypeInfoGetReturnType(XoTypeInfoRef type) {
    return Concrete(type)->handler.return_type;
}
uint32_t XoHandlerTypeInfoGetParameterCount(XoTypeInfoRef type) {
    // Does not count a variadic tail, which XoHandlerTypeInfoIsVariadic reports.
    return Concrete(type)->handler.parameter_count;
}
XoHandlerTypeFieldMode XoHandlerTypeInfoGetParameterMode(XoTypeInfoRef type, uint32_t index) {
    return Concrete(type)->handler.parameters[index].mode;
}
XoTypeInfoRef XoHandlerTypeInfoGetParameterType(XoTypeInfoRef type, uint32_t index) {
    return Concrete(type)->handler.parameters[index].type;
}

XoNameRef XoErrorTypeInfoGetDomain(XoTypeInfoRef type) {
    return Concrete(type)->error.domain;
}
XoStringRef XoErrorTypeInfoGetMessage(XoTypeInfoRef type) {
    return Concrete(type)->error.message;
}

const XoForeignTypeDescriptor* XoForeignTypeInfoGetDescriptor(XoTypeInfoRef type) {
    return &Concrete(type)->foreign.descriptor;
}

XoTypeInfoRef XoAnyTypeInfo() {
    // This and the getters below return a lent named type, and null before XoTypeInfosInitialize
    // has run or after XoTypeInfosFinalize.
    return kXoAnyTypeInfo;
}
XoTypeInfoRef XoNullTypeInfo() {
    return kXoNullTypeInfo;
}
XoTypeInfoRef XoBooleanTypeInfo() {
    return kXoBooleanTypeInfo;
}
XoTypeInfoRef XoNumberTypeInfo() {
    return kXoNumberTypeInfo;
}
XoTypeInfoRef XoStringTypeInfo() {
    return kXoStringTypeInfo;
}
XoTypeInfoRef XoNameTypeInfo() {
    return kXoNameTypeInfo;
}
XoTypeInfoRef XoDataTypeInfo() {
    return kXoDataTypeInfo;
}
XoTypeInfoRef XoArrayTypeInfo() {
    return kXoArrayTypeInfo;
}
XoTypeInfoRef XoSetTypeInfo() {
    return kXoSetTypeInfo;
}
XoTypeInfoRef XoListTypeInfo() {
    return kXoListTypeInfo;
}
XoTypeInfoRef XoProperListTypeInfo() {
    return kXoProperListTypeInfo;
}

// --- the type-information unit ---------------------------------------------------------------

void XoTypeInfoRegisterKind() {
    XoValueRegisterKind(kXoValueTypeCodeTypeInfo, &kTypeInfoOperations);
}

bool XoTypeInfosInitialize() {
    // Has to come before the loop, which allocates, hashes and compares type infos through the
    // registered hooks.
    XoTypeInfoRegisterKind();
    for (const BuiltinRow& row : kBuiltins)
        if (!CreateBuiltinConstant(row)) return false;
    // After a failure the constants already made stay set; XoTypeInfosFinalize can still clear
    // them, as it skips the rows never reached.
    return true;
}

void XoTypeInfosFinalize() {
    for (const BuiltinRow& row : kBuiltins) {
        XoTypeInfoRef named = *row.constant;
        *row.constant = nullptr;
        if (named == nullptr) continue;
        // Unbinding breaks the named type's hold on its target before the last release.
        if (XoNamedTypeInfoIsBound(named)) XoNamedTypeInfoUnbind(named);
        // Drops only the constant's own reference. Anyone else holding the named type keeps it,
        // but finds it unbound.
        XoValueRelease(named);
    }
}

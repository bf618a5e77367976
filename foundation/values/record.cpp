// Records: creation with field conformance checks, copies, field access, and encoding to and
// from arrays.
#include "foundation/values/record.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/typeinfo_record.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

namespace {

// Keeps each record as one retained value per field, in the field order of a record type. Creation
// resolves the given type and checks the values against the field types, then NewRecord takes
// references on everything the record holds. Fetching and storing go from a field name through
// FindField to an index, and a store passes the conformance check in StoreAt before the slot
// changes. Freezing, copying and decoding turn on the mutable flag and the reference count: a
// mutable record with a single reference is frozen in place, a shared one is created anew.
// XoRecordsInitialize must register the hooks before the value layer can dispatch to them.
constexpr uint32_t kRecordFlagMutable = 1u << 0;

// NewRecord fixes count to the field count of record_type, so one index serves both the field
// lists of record_type and values. Equality and hashing look at type, while field names and field
// types come from record_type.
struct RecordRecord : XoRecord {
    XoTypeInfoRef type;        // as given at creation, retained
    XoTypeInfoRef record_type; // what it resolved to, retained: the fields stay known
    XoValueRef* values;        // one per field, each holding a reference
    uint32_t count;
};

RecordRecord* RecordOf(XoValueRef value) {
    return static_cast<RecordRecord*>(static_cast<XoRecordRef>(value));
}

bool ResolveRecordType(XoTypeInfoRef type, XoTypeInfoRef& r_record_type) {
    XoResolvedTypeInfo resolved;
    if (!XoTypeInfoResolve(type, resolved)) return false;
    // The resolved type is passed on without a retain here; NewRecord takes the record's own
    // reference.
    r_record_type = resolved.type;
    return true;
}

// A record of the type holding one reference on each value.
bool NewRecord(XoTypeInfoRef type, XoTypeInfoRef record_type, const XoValueRef* values, uint32_t count,
               bool is_mutable, XoRecordRef& r_record) {
    // Both allocations come before any retain, so a failure has at most the bare array to give
    // back. Once the record is allocated nothing else can fail, and it never gets out half filled.
    void* block = nullptr;
    if (!XoMemoryNewArray(count, sizeof(XoValueRef), block)) return false;
    RecordRecord* record = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeRecord, record)) {
        XoMemoryDeleteArray(block);
        return false;
    }
    record->type = XoValueRetainAs(type);
    record->record_type = XoValueRetainAs(record_type);
    record->values = static_cast<XoValueRef*>(block);
    record->count = count;
    // Without a source array every slot gets a reference on kXoNull, so FinalizeRecord can release
    // all slots alike.
    for (uint32_t i = 0; i < count; ++i)
        record->values[i] = XoValueRetain(values != nullptr ? values[i] : kXoNull);
    if (is_mutable) record->flags |= kRecordFlagMutable;
    r_record = record;
    return true;
}

// Linear search in type order: when two names differ only in case, the earlier field wins.
bool FindField(RecordRecord* record, XoNameRef field, uint32_t& r_index) {
    for (uint32_t i = 0; i < record->count; ++i)
        if (XoNameIsEqualToCaseless(XoRecordTypeInfoGetFieldName(record->record_type, i), field)) {
            r_index = i;
            return true;
        }
    return false;
}

bool StoreAt(RecordRecord* record, uint32_t index, XoValueRef value) {
    bool conforms = false;
    if (!XoTypeInfoCheckConformance(XoValueGetTypeInfo(value),
                                    XoRecordTypeInfoGetFieldType(record->record_type, index), conforms))
        return false;
    // The slot is untouched at this point, so a rejected value leaves the record as it was.
    if (!conforms) return XoErrorThrowGeneric(nullptr);
    // The new value is retained before the old one is released: if both are the same value and the
    // record holds its last reference, releasing first would destroy it.
    XoValueRef old = record->values[index];
    record->values[index] = XoValueRetain(value);
    XoValueRelease(old);
    return true;
}

// --- value-layer hooks -----------------------------------------------------------------------

void FinalizeRecord(XoValueRef value) {
    RecordRecord* record = RecordOf(value);
    // Gives back exactly what NewRecord took: a reference per slot, the array, then the two types.
    for (uint32_t i = 0; i < record->count; ++i)
        XoValueRelease(record->values[i]);
    XoMemoryDeleteArray(record->values);
    XoValueRelease(record->record_type);
    XoValueRelease(record->type);
}

bool CopyRecord(XoValueRef value, bool release, XoValueRef& r_copy) {
    XoRecordRef copy = nullptr;
    XoRecordRef record = static_cast<XoRecordRef>(value);
    if (!(release ? XoRecordCopyAndRelease(record, copy) : XoRecordCopy(record, copy))) return false;
    r_copy = copy;
    return true;
}

bool EqualRecords(XoValueRef a_value, XoValueRef b_value) {
    RecordRecord* a = RecordOf(a_value);
    RecordRecord* b = RecordOf(b_value);
    // Types are compared by address, so records made through two different type objects are
    // unequal even when both resolve to the same record type and the values match.
    if (a->type != b->type || a->count != b->count) return false;
    for (uint32_t i = 0; i < a->count; ++i)
        if (!XoValueIsEqualTo(a->values[i], b->values[i])) return false;
    return true;
}

// Feeds the word low byte first, so the hash does not depend on the machine's byte order:
// 0x01020304 goes in as 04 03 02 01.
uint32_t HashWord(uint32_t hash, uint32_t word) {
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    return XoHashBytesStream(hash, bytes, sizeof bytes);
}

uint32_t HashRecord(XoValueRef value) {
    RecordRecord* record = RecordOf(value);
    // Starts from the same type pointer that EqualRecords compares; the two must change together,
    // or equal records could hash differently.
    uint32_t hash = HashWord(0, XoHashPointer(record->type));
    for (uint32_t i = 0; i < record->count; ++i)
        hash = HashWord(hash, XoValueHash(record->values[i]));
    return hash;
}

XoTypeInfoRef RecordTypeInfo(XoValueRef value) {
    return RecordOf(value)->type;
}

// Records have no description: describing one fails without a pending error.
const XoValueKindOperations kRecordOperations = {
    .finalize = FinalizeRecord,
    .copy = CopyRecord,
    .equal = EqualRecords,
    .hash = HashRecord,
    .describe = nullptr,
    .type_info = RecordTypeInfo,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

} // namespace

bool XoRecordCreate(XoTypeInfoRef type, const XoValueRef* values, uint32_t count, XoRecordRef& r_record) {
    XoTypeInfoRef record_type = nullptr;
    if (!ResolveRecordType(type, record_type)) return false;
    uint32_t field_count = XoRecordTypeInfoGetFieldCount(record_type);
    if (count < field_count)
        return XoErrorThrowGeneric(XoSTR("record does not conform to target type: not enough fields"));
    // Only the first field_count values are checked and kept: five values for a three-field type
    // give a record of three, and the last two are ignored.
    for (uint32_t i = 0; i < field_count; ++i) {
        XoTypeInfoRef field_type = XoRecordTypeInfoGetFieldType(record_type, i);
        bool conforms = false;
        if (!XoTypeInfoCheckConformance(XoValueGetTypeInfo(values[i]), field_type, conforms)) return false;
        if (!conforms)
            return XoErrorThrowGenericWithMessage(
                XoSTR("record field %{field} does not conform to target type %{type}"), "field", values[i],
                "type", field_type, nullptr);
    }
    return NewRecord(type, record_type, values, field_count, false, r_record);
}

// The initial nulls are not checked against the field types here; a later copy through
// XoRecordCreate does check them.
bool XoRecordCreateMutable(XoTypeInfoRef type, XoRecordRef& r_record) {
    XoTypeInfoRef record_type = nullptr;
    return ResolveRecordType(type, record_type) &&
           NewRecord(type, record_type, nullptr, XoRecordTypeInfoGetFieldCount(record_type), true, r_record);
}

bool XoRecordIsMutable(XoRecordRef record) {
    return (record->flags & kRecordFlagMutable) != 0;
}

bool XoRecordCopy(XoRecordRef record, XoRecordRef& r_copy) {
    if (!XoRecordIsMutable(record)) {
        r_copy = XoValueRetainAs(record);
        return true;
    }
    // Goes through XoRecordCreate, so each value is checked again and the copy can fail on a field
    // that does not conform to its type.
    return XoRecordCreate(RecordOf(record)->type, RecordOf(record)->values, RecordOf(record)->count, r_copy);
}

bool XoRecordCopyAndRelease(XoRecordRef record, XoRecordRef& r_copy) {
    if (!XoRecordIsMutable(record)) {
        r_copy = record;
        return true;
    }
    // The caller holds the only reference, so nobody else can see the record change from mutable
    // to immutable, and no values need copying or checking.
    if (XoValueGetRetainCount(record) == 1) {
        record->flags &= ~kRecordFlagMutable;
        r_copy = record;
        return true;
    }
    // Other holders may still change the shared record, so the caller gets a separate one. The
    // reference is released only after success; on failure the caller still owns it.
    if (!XoRecordCreate(RecordOf(record)->type, RecordOf(record)->values, RecordOf(record)->count, r_copy))
        return false;
    XoValueRelease(record);
    return true;
}

bool XoRecordMutableCopy(XoRecordRef record, XoRecordRef& r_copy) {
    XoRecordRef copy = nullptr;
    if (!XoRecordCreate(RecordOf(record)->type, RecordOf(record)->values, RecordOf(record)->count, copy))
        return false;
    // The record was just created and is known only here, so it can be made mutable before it is
    // handed out.
    copy->flags |= kRecordFlagMutable;
    r_copy = copy;
    return true;
}

// Makes a new record even when the caller holds the only reference. On failure that reference is
// kept.
bool XoRecordMutableCopyAndRelease(XoRecordRef record, XoRecordRef& r_copy) {
    if (!XoRecordMutableCopy(record, r_copy)) return false;
    XoValueRelease(record);
    return true;
}

bool XoRecordFetchValue(XoRecordRef record, XoNameRef field, XoValueRef& r_value) {
    uint32_t index = 0;
    if (!FindField(RecordOf(record), field, index)) return false;
    r_value = RecordOf(record)->values[index];
    return true;
}

bool XoRecordStoreValue(XoRecordRef record, XoNameRef field, XoValueRef value) {
    uint32_t index = 0;
    if (!FindField(RecordOf(record), field, index)) return false;
    // Changing an entry of the uniquing table would leave it filed under a stale hash.
    if ((record->flags & kXoValueFlagInterned) != 0)
        return XoErrorThrowGeneric(XoSTR("cannot store into an interned record"));
    return StoreAt(RecordOf(record), index, value);
}

bool XoRecordIterate(XoRecordRef record, uintptr_t& x_position, XoNameRef& r_field, XoValueRef& r_value) {
    RecordRecord* fields = RecordOf(record);
    if (x_position >= fields->count) return false;
    r_field = XoRecordTypeInfoGetFieldName(fields->record_type, uint32_t(x_position));
    r_value = fields->values[x_position];
    ++x_position;
    return true;
}

bool XoRecordEncodeAsArray(XoRecordRef record, XoArrayRef& r_array) {
    RecordRecord* fields = RecordOf(record);
    XoAutoRef<XoArray> array;
    if (!XoArrayCreateMutable(array.out())) return false;
    for (uint32_t i = 0; i < fields->count; ++i)
        if (!XoArrayStoreValue(array.get(), false, XoRecordTypeInfoGetFieldName(fields->record_type, i),
                               fields->values[i]))
            return false;
    XoArrayRef frozen = nullptr;
    if (!XoArrayCopyAndRelease(array.get(), frozen)) return false;
    // XoArrayCopyAndRelease has used up the reference, so the holder must let go of it without
    // releasing it again. On the earlier failure returns the holder still releases the array.
    array.take();
    r_array = frozen;
    return true;
}

bool XoRecordDecodeFromArray(XoArrayRef array, XoTypeInfoRef type, XoRecordRef& r_record) {
    XoAutoRef<XoRecord> record;
    if (!XoRecordCreateMutable(type, record.out())) return false;
    RecordRecord* fields = RecordOf(record.get());
    // Every null slot is replaced through StoreAt, so each field has passed the conformance check
    // before the record is frozen. A failure part way drops the unfinished record through its
    // holder.
    for (uint32_t i = 0; i < fields->count; ++i) {
        XoValueRef value = nullptr;
        if (!XoArrayFetchValue(array, false, XoRecordTypeInfoGetFieldName(fields->record_type, i), value) ||
            !StoreAt(fields, i, value))
            return false;
    }
    XoRecordRef frozen = nullptr;
    if (!XoRecordCopyAndRelease(record.get(), frozen)) return false;
    record.take();
    r_record = frozen;
    return true;
}

// --- the records unit ------------------------------------------------------------------------

bool XoRecordsInitialize() {
    XoValueRegisterKind(kXoValueTypeCodeRecord, &kRecordOperations);
    return true;
}

void XoRecordsFinalize() {}

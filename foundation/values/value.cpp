// The value core: record allocation, retain/release, the generic
// operations that dispatch on the type code, and the uniquing table.
#include "foundation/values/value.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <cstring>
#include <unordered_set>

// Keeps the values core running: records are allocated with one reference, and generic operations
// look up the record's type code in a table that each kind's unit fills in by registering. An
// operation a kind leaves out falls back to a default here. Interning goes through one hash table
// that holds addresses without references, so destroying an interned record must take it out of
// the table first. The values unit has to start before values are created or interned, since it
// registers the first kinds, makes the shared constants and gives the table its first slots.
XoNullRef kXoNull = nullptr;
XoBooleanRef kXoTrue = nullptr;
XoBooleanRef kXoFalse = nullptr;

namespace {

// Indexed by type code, which is four bits wide, hence 16 entries. An entry stays null until its
// kind is registered, so callers of KindOf check for null.
const XoValueKindOperations* g_kinds[16] = {};
XoTypeInfoRef g_builtin_type_infos[16] = {};

// The uniquing table: open addressing, stored hashes, tombstones. It owns no references.
struct UniqueSlot {
    // Kept so that probing can reject most entries without calling kind code, and so that a rehash
    // can place entries without hashing them again.
    uint32_t hash;
    XoValueRef value = nullptr;
};

// Marks a slot whose entry was removed. Records are aligned, so none can have the all-ones
// address.
XoValueRef const kTombstone = reinterpret_cast<XoValueRef>(~uintptr_t(0));

// An entry is a borrowed address. It stays valid because XoValueDestroy calls UniqueRemove before
// an interned record is freed.
struct UniqueTable {
    UniqueSlot* slots = nullptr;
    uint8_t capacity_index = 0;
    uint32_t count = 0;

    uint32_t capacity() const { return kXoHashTableCapacities[capacity_index]; }
};

UniqueTable g_unique;

// XoSTR constants live until the process ends; keeping them listed keeps them reachable.
std::unordered_set<XoStringRef>* g_string_constants = nullptr;

const XoValueKindOperations* KindOf(XoValueRef value) {
    return g_kinds[XoValueTypeCodeOf(value)];
}

// The slot for a value of hash h: a match, else the first tombstone met, else the empty slot
// that ended the probe; null when the table is full of other live entries.
UniqueSlot* UniqueLookup(XoValueRef value, uint32_t hash) {
    uint32_t capacity = g_unique.capacity();
    // Avoids a modulo by zero when the table has no slots.
    if (capacity == 0) return nullptr;
    UniqueSlot* tombstone = nullptr;
    uint32_t index = hash % capacity;
    for (uint32_t probe = 0; probe < capacity; ++probe) {
        UniqueSlot& slot = g_unique.slots[index];
        if (slot.value == nullptr) return tombstone != nullptr ? tombstone : &slot;
        if (slot.value == kTombstone) {
            // The probe goes on past a tombstone, because an equal entry may have been placed
            // further along while this slot was still occupied.
            if (tombstone == nullptr) tombstone = &slot;
        } else if (slot.value == value || (slot.hash == hash && XoValueIsEqualTo(value, slot.value))) {
            return &slot;
        }
        // Linear probing with wrap-around: with a capacity of 7, index 6 is followed by 0.
        index = index + 1 == capacity ? 0 : index + 1;
    }
    return tombstone;
}

// Tests for null alone and knows nothing of tombstones or equal entries, so it suits a table that
// has just been rebuilt.
UniqueSlot* FirstEmptySlot(UniqueSlot* slots, uint32_t capacity, uint32_t hash) {
    if (capacity == 0) return nullptr;
    uint32_t index = hash % capacity;
    for (uint32_t probe = 0; probe < capacity; ++probe) {
        if (slots[index].value == nullptr) return &slots[index];
        index = index + 1 == capacity ? 0 : index + 1;
    }
    return nullptr;
}

// Resizes the table for its count plus the requested change (see the capacity tables).
bool UniqueRehash(int change) {
    // A negative change does not lower the need; it only causes a new size to be picked from the
    // current count. A change of 0 keeps the size and merely clears out tombstones.
    uint32_t needed = g_unique.count + (change > 0 ? uint32_t(change) : 0);
    uint8_t index = g_unique.capacity_index;
    if (change != 0) {
        if (needed == 0) {
            index = 0;
        } else {
            index = 1;
            // Takes the smallest size whose threshold covers the need, so the table can shrink as
            // well as grow. The last size is used even when its threshold is too low.
            while (index < kXoHashTableCapacityCount - 1 && kXoHashTableThresholds[index] < needed)
                ++index;
        }
    }
    uint32_t capacity = kXoHashTableCapacities[index];
    void* block = nullptr;
    // The slots are used without being constructed, so the block has to arrive zero-filled: a null
    // value is what marks a slot as empty. On failure the old table is still in place, untouched.
    if (!XoMemoryNewArray(capacity, sizeof(UniqueSlot), block)) return false;
    UniqueSlot* slots = static_cast<UniqueSlot*>(block);
    for (uint32_t i = 0; i < g_unique.capacity(); ++i) {
        const UniqueSlot& old = g_unique.slots[i];
        if (old.value == nullptr || old.value == kTombstone) continue;
        *FirstEmptySlot(slots, capacity, old.hash) = old;
    }
    XoMemoryDeleteArray(g_unique.slots);
    g_unique.slots = slots;
    g_unique.capacity_index = index;
    return true;
}

// Finds the entry by address, not by equality. The hash is computed afresh, so the value's
// contents must still be intact and must give the same hash as when it was interned.
void UniqueRemove(XoValueRef value) {
    uint32_t capacity = g_unique.capacity();
    if (capacity == 0) return;
    uint32_t hash = XoValueHash(value);
    uint32_t index = hash % capacity;
    for (uint32_t probe = 0; probe < capacity; ++probe) {
        UniqueSlot& slot = g_unique.slots[index];
        if (slot.value == nullptr) return;
        if (slot.value == value) {
            slot.hash = 0;
            // A tombstone rather than null: an empty slot here would cut off the probe for entries
            // that had been placed after this one.
            slot.value = kTombstone;
            value->flags &= ~kXoValueFlagInterned;
            --g_unique.count;
            return;
        }
        index = index + 1 == capacity ? 0 : index + 1;
    }
}

// With release set, the caller's reference is taken over on success only; r_unique receives one
// reference either way.
bool InterValue(XoValueRef value, bool release, XoValueRef& r_unique) {
    if (XoValueIsUnique(value)) {
        r_unique = release ? value : XoValueRetain(value);
        return true;
    }
    uint32_t hash = XoValueHash(value);
    UniqueSlot* slot = UniqueLookup(value, hash);
    // Null means that no slot is empty or a tombstone, so the table must grow before anything can
    // be added.
    if (slot == nullptr) {
        if (!UniqueRehash(1)) return false;
        slot = FirstEmptySlot(g_unique.slots, g_unique.capacity(), hash);
        if (slot == nullptr) return XoErrorThrowOutOfMemory();
    }
    if (slot->value != nullptr && slot->value != kTombstone) {
        XoValueRef entry = slot->value;
        if (release && entry == value) {
            r_unique = value;
            return true;
        }
        XoValueRetain(entry);
        if (release) XoValueRelease(value);
        r_unique = entry;
        return true;
    }
    // The copy is taken without consuming the caller's reference, so that any failure below
    // leaves the caller exactly as it was. The copy can run kind code that interns values
    // itself and moves the table: look the slot up again afterwards.
    XoValueRef copy = nullptr;
    if (!XoValueCopyByKind(value, false, copy)) return false;
    // Reuses the hash of the original, which requires a kind's copy to hash the same as its
    // source.
    slot = UniqueLookup(copy, hash);
    if (slot != nullptr && slot->value != nullptr && slot->value != kTombstone) {
        // An equal entry appeared while copying: share it.
        XoValueRef entry = XoValueRetain(slot->value);
        XoValueRelease(copy);
        if (release) XoValueRelease(value);
        r_unique = entry;
        return true;
    }
    if (slot == nullptr &&
        (!UniqueRehash(1) || (slot = FirstEmptySlot(g_unique.slots, g_unique.capacity(), hash)) == nullptr)) {
        XoValueRelease(copy);
        return false;
    }
    // The copy may be the value itself, retained, as for a kind without a copy operation. With
    // release set, a count of 1 then goes to 2 at the copy and back to 1 when the caller's
    // reference is dropped, leaving the one that r_unique hands out.
    copy->flags |= kXoValueFlagInterned;
    slot->hash = hash;
    slot->value = copy;
    ++g_unique.count;
    if (release) XoValueRelease(value);
    r_unique = copy;
    return true;
}

// Descriptions of the kinds the core owns.
bool DescribeNull(XoValueRef, XoStringRef& r_description) {
    return XoStringCreateWithCString("<null>", r_description);
}

bool DescribeBoolean(XoValueRef value, XoStringRef& r_description) {
    r_description = XoValueRetainAs(value == kXoTrue ? kXoTrueString : kXoFalseString);
    return true;
}

// Fixed numbers instead of the address-based default keep the hashes of null and the booleans the
// same from run to run.
uint32_t HashNull(XoValueRef) {
    return 0xDEADBEEFu;
}
uint32_t HashBoolean(XoValueRef value) {
    return value == kXoTrue ? 0xFEEDBEEFu : 0xDEADFEEDu;
}

// No equality is needed here or for booleans: XoValueIsUnique reports both kinds as unique, so
// XoValueIsEqualTo decides by address.
const XoValueKindOperations kNullOperations = {
    .finalize = nullptr,
    .copy = nullptr,
    .equal = nullptr,
    .hash = HashNull,
    .describe = DescribeNull,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};
const XoValueKindOperations kBooleanOperations = {
    .finalize = nullptr,
    .copy = nullptr,
    .equal = nullptr,
    .hash = HashBoolean,
    .describe = DescribeBoolean,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

} // namespace

// Stores the pointer and does not copy the table, so the operations must outlive their use. A
// second registration replaces the first.
void XoValueRegisterKind(XoValueTypeCode code, const XoValueKindOperations* operations) {
    g_kinds[code] = operations;
}

void XoValueSetBuiltinTypeInfo(XoValueTypeCode code, XoTypeInfoRef type_info) {
    g_builtin_type_infos[code] = type_info;
}

bool XoValueAllocate(XoValueTypeCode code, size_t record_size, XoValueRef& r_value) {
    void* block = nullptr;
    if (!XoMemoryNew(record_size, block)) return false;
    XoValueRef value = static_cast<XoValueRef>(block);
    value->references = 1;
    // The code fills the top four bits and the rest start clear: code 4 gives 0x40000000, not
    // interned.
    value->flags = uint32_t(code) << kXoValueTypeCodeShift;
    r_value = value;
    return true;
}

void XoValueDestroy(XoValueRef value) {
    // Must come before finalize, since UniqueRemove hashes the contents that finalize gives up.
    if ((value->flags & kXoValueFlagInterned) != 0) UniqueRemove(value);
    const XoValueKindOperations* kind = KindOf(value);
    if (kind != nullptr && kind->finalize != nullptr) kind->finalize(value);
    XoMemoryDelete(value);
}

XoTypeInfoRef XoValueGetTypeInfo(XoValueRef value) {
    const XoValueKindOperations* kind = KindOf(value);
    if (kind != nullptr && kind->type_info != nullptr) return kind->type_info(value);
    XoValueTypeCode code = XoValueTypeCodeOf(value);
    // A type info reports the null type info, like the kinds without a builtin one.
    if (code == kXoValueTypeCodeTypeInfo) return g_builtin_type_infos[kXoValueTypeCodeNull];
    return g_builtin_type_infos[code];
}

// Without a copy operation the value serves as its own copy: with release the caller's reference
// simply passes through, otherwise one is added.
bool XoValueCopyByKind(XoValueRef value, bool release, XoValueRef& r_copy) {
    const XoValueKindOperations* kind = KindOf(value);
    if (kind != nullptr && kind->copy != nullptr) return kind->copy(value, release, r_copy);
    r_copy = release ? value : XoValueRetain(value);
    return true;
}

bool XoValueCopy(XoValueRef value, XoValueRef& r_copy) {
    return XoValueCopyByKind(value, false, r_copy);
}
bool XoValueCopyAndRelease(XoValueRef value, XoValueRef& r_copy) {
    return XoValueCopyByKind(value, true, r_copy);
}

bool XoValueMutableCopy(XoValueRef value, XoValueRef& r_copy) {
    const XoValueKindOperations* kind = KindOf(value);
    if (kind == nullptr || kind->mutable_copy == nullptr) return false;
    return kind->mutable_copy(value, false, r_copy);
}

bool XoValueMutableCopyAndRelease(XoValueRef value, XoValueRef& r_copy) {
    const XoValueKindOperations* kind = KindOf(value);
    if (kind == nullptr || kind->mutable_copy == nullptr) return false;
    return kind->mutable_copy(value, true, r_copy);
}

bool XoValueIsMutable(XoValueRef value) {
    const XoValueKindOperations* kind = KindOf(value);
    return kind != nullptr && kind->is_mutable != nullptr && kind->is_mutable(value);
}

bool XoValueIsEqualTo(XoValueRef a, XoValueRef b) {
    if (a == b) return true;
    if (XoValueTypeCodeOf(a) != XoValueTypeCodeOf(b)) return false;
    // Two different unique records cannot be equal, as equal ones would have been shared. If only
    // one of them is unique, the contents are still compared.
    if (XoValueIsUnique(a) && XoValueIsUnique(b)) return false;
    const XoValueKindOperations* kind = KindOf(a);
    return kind != nullptr && kind->equal != nullptr && kind->equal(a, b);
}

uint32_t XoValueHash(XoValueRef value) {
    const XoValueKindOperations* kind = KindOf(value);
    if (kind != nullptr && kind->hash != nullptr) return kind->hash(value);
    return XoHashPointer(value);
}

// Null, booleans and names count as unique by kind, without the interned bit; other kinds need the
// bit or their own is_unique answer.
bool XoValueIsUnique(XoValueRef value) {
    switch (XoValueTypeCodeOf(value)) {
    case kXoValueTypeCodeNull:
    case kXoValueTypeCodeBoolean:
    case kXoValueTypeCodeName:
        return true;
    default:
        break;
    }
    if ((value->flags & kXoValueFlagInterned) != 0) return true;
    const XoValueKindOperations* kind = KindOf(value);
    return kind != nullptr && kind->is_unique != nullptr && kind->is_unique(value);
}

bool XoValueInter(XoValueRef value, XoValueRef& r_unique) {
    return InterValue(value, false, r_unique);
}
bool XoValueInterAndRelease(XoValueRef value, XoValueRef& r_unique) {
    return InterValue(value, true, r_unique);
}

bool XoValueCopyDescription(XoValueRef value, XoStringRef& r_description) {
    const XoValueKindOperations* kind = KindOf(value);
    if (kind == nullptr || kind->describe == nullptr) return false;
    return kind->describe(value, r_description);
}

void XoValueLog(XoValueRef value) {
    XoStringRef description = nullptr;
    if (XoValueCopyDescription(value, description))
        XoValueRelease(description);
    else
        XoErrorReset();
}

bool XoBooleanCreateWithBool(bool flag, XoBooleanRef& r_boolean) {
    r_boolean = XoValueRetainAs(flag ? kXoTrue : kXoFalse);
    return true;
}

// Returns null if the string cannot be made or interned. The reference gained by interning is kept
// for good, which is why the caller has none to release.
XoStringRef XoSTR(const char* text) {
    XoStringRef string = nullptr;
    XoValueRef unique = nullptr;
    if (!XoStringCreateWithCString(text, string) || !XoValueInterAndRelease(string, unique)) return nullptr;
    XoStringRef constant = static_cast<XoStringRef>(unique);
    if (g_string_constants == nullptr) g_string_constants = new std::unordered_set<XoStringRef>();
    g_string_constants->insert(constant);
    return constant;
}

// --- the values unit -------------------------------------------------------------------------

bool XoValuesInitialize() {
    XoValueRegisterKind(kXoValueTypeCodeNull, &kNullOperations);
    XoValueRegisterKind(kXoValueTypeCodeBoolean, &kBooleanOperations);
    XoValueRef value = nullptr;
    if (!XoValueAllocate(kXoValueTypeCodeNull, sizeof(XoNullValue), value)) return false;
    kXoNull = static_cast<XoNullRef>(value);
    if (!XoValueAllocate(kXoValueTypeCodeBoolean, sizeof(XoBooleanValue), value)) return false;
    kXoTrue = static_cast<XoBooleanRef>(value);
    if (!XoValueAllocate(kXoValueTypeCodeBoolean, sizeof(XoBooleanValue), value)) return false;
    kXoFalse = static_cast<XoBooleanRef>(value);
    g_unique.count = 0;
    g_unique.capacity_index = 0;
    // With a count of 0 the need is 1, so the table starts at size index 1 or above.
    return UniqueRehash(1);
}

void XoValuesFinalize() {
    XoValueRelease(kXoFalse);
    kXoFalse = nullptr;
    XoValueRelease(kXoTrue);
    kXoTrue = nullptr;
    XoValueRelease(kXoNull);
    kXoNull = nullptr;
    XoMemoryDeleteArray(g_unique.slots);
    g_unique = UniqueTable();
    // Cleared after the constants are released, because XoValueDestroy still looks up their kinds.
    for (auto& kind : g_kinds)
        kind = nullptr;
    for (auto& type_info : g_builtin_type_infos)
        type_info = nullptr;
}

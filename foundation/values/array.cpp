// Arrays: open-addressing hash tables over the shared prime capacities, keyed by names.
//
// A direct array owns its slot array; an indirect array is a mutable copy that reads
// through to an immutable target until its first change. Live slots hold one reference
// on their key and one on their value.
#include "foundation/values/array.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <cstdint>

XoArrayRef kXoEmptyArray = nullptr;

namespace {

constexpr uint32_t kArrayFlagCapacityMask = 0x3F;
constexpr uint32_t kArrayFlagMutable = 0x40;
constexpr uint32_t kArrayFlagIndirect = 0x80;

// Empty: value null. Tombstone: key null, value all ones. A live slot keeps its key's hash,
// so that probing and rehashing compare and place entries without reading their names.
struct Slot {
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    uint32_t hash = 0;
};

XoValueRef const kTombstone = reinterpret_cast<XoValueRef>(~uintptr_t(0));

struct ArrayRecord : XoArray {
    union {
        Slot* slots = nullptr;
        ArrayRecord* target; // retained; immutable and direct
    };
    uint32_t count; // not kept in an indirect array
};

ArrayRecord* RecordOf(XoArrayRef array) {
    return static_cast<ArrayRecord*>(array);
}
bool IsMutable(const ArrayRecord* array) {
    return (array->flags & kArrayFlagMutable) != 0;
}
bool IsIndirect(const ArrayRecord* array) {
    return (array->flags & kArrayFlagIndirect) != 0;
}
bool IsLive(const Slot& slot) {
    return slot.value != nullptr && slot.value != kTombstone;
}
uint32_t CapacityIndex(const ArrayRecord* array) {
    return array->flags & kArrayFlagCapacityMask;
}
uint32_t Capacity(const ArrayRecord* array) {
    return kXoHashTableCapacities[CapacityIndex(array)];
}

void SetCapacityIndex(ArrayRecord* array, uint32_t index) {
    array->flags = (array->flags & ~kArrayFlagCapacityMask) | index;
}

// The array whose slots hold the entries: the target of an indirect array, else itself.
ArrayRecord* Entries(XoArrayRef array) {
    ArrayRecord* record = RecordOf(array);
    return IsIndirect(record) ? record->target : record;
}

bool IsArray(XoValueRef value) {
    return XoValueGetTypeCode(value) == kXoValueTypeCodeArray;
}

bool KeyMatches(XoNameRef slot_key, XoNameRef key, bool case_sensitive) {
    if (slot_key == key) return true;
    return !case_sensitive && XoNameGetCaselessSearchKey(slot_key) == XoNameGetCaselessSearchKey(key);
}

// Looks the key up in a direct array. Found: true with its slot. Not found: false, with the
// slot where the key would go (the empty slot that ended the probe, else the first
// tombstone met), or null when there is none. A name's hash is its caseless hash, so exact
// and caseless lookups probe the same slots.
bool Lookup(ArrayRecord* array, XoNameRef key, bool case_sensitive, Slot*& r_slot) {
    r_slot = nullptr;
    uint32_t capacity = Capacity(array);
    if (capacity == 0) return false;
    Slot* tombstone = nullptr;
    uint32_t hash = XoValueHash(key);
    uint32_t index = hash % capacity;
    for (uint32_t probe = 0; probe < capacity; ++probe) {
        Slot& slot = array->slots[index];
        if (slot.value == nullptr) {
            r_slot = &slot;
            return false;
        }
        if (slot.value == kTombstone) {
            if (tombstone == nullptr) tombstone = &slot;
        } else if (slot.key == key || (slot.hash == hash && KeyMatches(slot.key, key, case_sensitive))) {
            r_slot = &slot;
            return true;
        }
        index = index + 1 == capacity ? 0 : index + 1;
    }
    r_slot = tombstone;
    return false;
}

// Resizes a direct array for its count plus `change` (0 keeps the capacity). Entries move
// in slot order to the first empty slot of their probe path; tombstones are dropped. On
// failure the array is unchanged.
bool Rehash(ArrayRecord* array, int change) {
    uint32_t index = CapacityIndex(array);
    if (change != 0) {
        uint32_t needed = array->count + (change > 0 ? uint32_t(change) : 0);
        index = 0;
        if (needed != 0) {
            index = 1;
            while (index < kXoHashTableCapacityCount - 1 && kXoHashTableThresholds[index] < needed)
                ++index;
        }
    }
    uint32_t capacity = kXoHashTableCapacities[index];
    Slot* slots = nullptr;
    if (capacity != 0) {
        void* block = nullptr;
        if (!XoMemoryNewArray(capacity, sizeof(Slot), block)) return false;
        slots = static_cast<Slot*>(block);
    }
    for (uint32_t i = 0, old_capacity = Capacity(array); i < old_capacity; ++i) {
        const Slot& old = array->slots[i];
        if (!IsLive(old)) continue;
        uint32_t probe = old.hash % capacity;
        while (slots[probe].value != nullptr)
            probe = probe + 1 == capacity ? 0 : probe + 1;
        slots[probe] = old;
    }
    XoMemoryDeleteArray(array->slots);
    array->slots = slots;
    SetCapacityIndex(array, index);
    return true;
}

// Un-shares an indirect array before its first change. A target that only this array
// holds gives up its slots; a shared (or interned) one is copied.
bool MakeDirect(ArrayRecord* array) {
    if (!IsIndirect(array)) return true;
    ArrayRecord* target = array->target;
    Slot* slots = nullptr;
    bool take_over = target->references == 1 && (target->flags & kXoValueFlagInterned) == 0;
    if (take_over) {
        slots = target->slots;
    } else if (uint32_t capacity = Capacity(target); capacity != 0) {
        void* block = nullptr;
        if (!XoMemoryNewArray(capacity, sizeof(Slot), block)) return false;
        slots = static_cast<Slot*>(block);
        for (uint32_t i = 0; i < capacity; ++i) {
            slots[i] = target->slots[i];
            if (IsLive(slots[i])) {
                XoValueRetain(slots[i].key);
                XoValueRetain(slots[i].value);
            }
        }
    }
    uint32_t index = CapacityIndex(target);
    array->slots = slots;
    array->count = target->count;
    array->flags &= ~kArrayFlagIndirect;
    SetCapacityIndex(array, index);
    if (take_over) {
        target->slots = nullptr;
        target->count = 0;
        SetCapacityIndex(target, 0);
    }
    XoValueRelease(target);
    return true;
}

// Replaces every value of a direct array by its immutable copy, before the array is
// shared as immutable.
bool Freeze(ArrayRecord* array) {
    for (uint32_t i = 0, capacity = Capacity(array); i < capacity; ++i) {
        Slot& slot = array->slots[i];
        if (!IsLive(slot)) continue;
        XoValueRef copy = nullptr;
        if (!XoValueCopyByKind(slot.value, true, copy)) return false;
        slot.value = copy;
    }
    return true;
}

// Turns a direct mutable array into an indirect one whose new immutable target takes its
// entries; an empty array reads through to kXoEmptyArray.
bool MakeIndirect(ArrayRecord* array) {
    ArrayRecord* target = nullptr;
    if (array->count == 0) {
        XoMemoryDeleteArray(array->slots);
        target = RecordOf(XoValueRetainAs(kXoEmptyArray));
    } else {
        if (!XoValueAllocateTyped(kXoValueTypeCodeArray, target)) return false;
        target->slots = array->slots;
        target->count = array->count;
        SetCapacityIndex(target, CapacityIndex(array));
    }
    array->target = target;
    array->count = 0;
    SetCapacityIndex(array, 0);
    array->flags |= kArrayFlagIndirect;
    return true;
}

// The immutable array that holds the entries, making a direct mutable array indirect.
bool ImmutableForm(ArrayRecord* array, ArrayRecord*& r_form) {
    if (IsMutable(array) && !IsIndirect(array) && (!Freeze(array) || !MakeIndirect(array))) return false;
    r_form = Entries(array);
    return true;
}

bool NewIndirect(ArrayRecord* target, XoArrayRef& r_array) {
    ArrayRecord* array = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeArray, array)) return false;
    array->flags |= kArrayFlagMutable | kArrayFlagIndirect;
    array->target = RecordOf(XoValueRetainAs(target));
    r_array = array;
    return true;
}

bool RequireMutable(ArrayRecord* array) {
    if (IsMutable(array)) return true;
    return XoErrorThrowGeneric(XoSTR("array is immutable"));
}

bool Store(ArrayRecord* array, bool case_sensitive, XoNameRef key, XoValueRef value) {
    if (!RequireMutable(array) || !MakeDirect(array)) return false;
    Slot* slot = nullptr;
    if (Lookup(array, key, case_sensitive, slot)) {
        XoValueRetain(value);
        XoValueRelease(slot->value);
        slot->value = value;
        return true;
    }
    if (slot == nullptr || array->count >= kXoHashTableThresholds[CapacityIndex(array)]) {
        if (!Rehash(array, 1)) return false;
        Lookup(array, key, case_sensitive, slot);
    }
    slot->key = XoValueRetainAs(key);
    slot->value = XoValueRetain(value);
    slot->hash = XoValueHash(key);
    ++array->count;
    return true;
}

bool Remove(ArrayRecord* array, bool case_sensitive, XoNameRef key) {
    if (!RequireMutable(array) || !MakeDirect(array)) return false;
    Slot* slot = nullptr;
    if (!Lookup(array, key, case_sensitive, slot)) return true;
    XoNameRef old_key = slot->key;
    XoValueRef old_value = slot->value;
    *slot = Slot{nullptr, kTombstone, 0};
    --array->count;
    uint32_t index = CapacityIndex(array);
    // Shrinking is an economy: when it cannot be had the removal still stands.
    if (index > 2 && array->count < kXoHashTableThresholds[index - 2])
        XoErrorAllocateQuietly([&] { return Rehash(array, -1); });
    XoValueRelease(old_key);
    XoValueRelease(old_value);
    return true;
}

// A nested array may be changed in place only when it is mutable and its slot is its only
// holder: a value fetched from the array (into a variable, say) keeps it as it was.
bool OwnedBySlot(const ArrayRecord* nested) {
    return IsMutable(nested) && nested->references == 1;
}

// For each key before the last, the current array's value under it becomes a mutable
// array held by the slot (descended into) or, when it is missing or not an array, a new
// nested array that takes the rest of the path.
bool StoreOnPath(ArrayRecord* array, bool case_sensitive, std::span<const XoNameRef> path, XoValueRef value) {
    if (path.size() == 1) return Store(array, case_sensitive, path[0], value);
    if (!RequireMutable(array) || !MakeDirect(array)) return false;
    Slot* slot = nullptr;
    if (Lookup(array, path[0], case_sensitive, slot) && IsArray(slot->value)) {
        ArrayRecord* nested = RecordOf(static_cast<XoArrayRef>(slot->value));
        if (!OwnedBySlot(nested)) {
            XoArrayRef copy = nullptr;
            if (!XoArrayMutableCopyAndRelease(nested, copy)) return false;
            slot->value = copy;
            nested = RecordOf(copy);
        }
        return StoreOnPath(nested, case_sensitive, path.subspan(1), value);
    }
    XoAutoRef<XoArray> nested;
    return XoArrayCreateMutable(nested.out()) &&
           StoreOnPath(RecordOf(nested.get()), case_sensitive, path.subspan(1), value) &&
           Store(array, case_sensitive, path[0], nested.get());
}

bool RemoveOnPath(ArrayRecord* array, bool case_sensitive, std::span<const XoNameRef> path) {
    if (path.size() == 1) return Remove(array, case_sensitive, path[0]);
    if (!RequireMutable(array) || !MakeDirect(array)) return false;
    Slot* slot = nullptr;
    if (!Lookup(array, path[0], case_sensitive, slot) || !IsArray(slot->value)) return true;
    ArrayRecord* nested = RecordOf(static_cast<XoArrayRef>(slot->value));
    if (!OwnedBySlot(nested)) {
        XoArrayRef copy = nullptr;
        if (!XoArrayMutableCopyAndRelease(nested, copy)) return false;
        slot->value = copy;
        nested = RecordOf(copy);
    }
    return RemoveOnPath(nested, case_sensitive, path.subspan(1));
}

bool EmptyPath() {
    return XoErrorThrowGeneric(XoSTR("array path is empty"));
}

// --- value-layer hooks ---

void FinalizeArray(XoValueRef value) {
    ArrayRecord* array = RecordOf(static_cast<XoArrayRef>(value));
    if (IsIndirect(array)) {
        XoValueRelease(array->target);
        return;
    }
    for (uint32_t i = 0, capacity = Capacity(array); i < capacity; ++i) {
        Slot& slot = array->slots[i];
        if (!IsLive(slot)) continue;
        XoValueRelease(slot.key);
        XoValueRelease(slot.value);
    }
    XoMemoryDeleteArray(array->slots);
}

bool CopyArray(XoValueRef value, bool release, XoValueRef& r_copy) {
    XoArrayRef copy = nullptr;
    XoArrayRef array = static_cast<XoArrayRef>(value);
    if (!(release ? XoArrayCopyAndRelease(array, copy) : XoArrayCopy(array, copy))) return false;
    r_copy = copy;
    return true;
}

// Same count, and every key of a maps exactly to an equal value in b.
bool EqualArrays(XoValueRef a, XoValueRef b) {
    ArrayRecord* left = Entries(static_cast<XoArrayRef>(a));
    ArrayRecord* right = Entries(static_cast<XoArrayRef>(b));
    if (left->count != right->count) return false;
    for (uint32_t i = 0, capacity = Capacity(left); i < capacity; ++i) {
        const Slot& slot = left->slots[i];
        if (!IsLive(slot)) continue;
        Slot* match = nullptr;
        if (!Lookup(right, slot.key, true, match) || !XoValueIsEqualTo(slot.value, match->value))
            return false;
    }
    return true;
}

uint32_t HashArray(XoValueRef value) {
    return Entries(static_cast<XoArrayRef>(value))->count;
}

// "{key: value, ...}" in slot order, each value by its own description.
bool DescribeArray(XoValueRef value, XoStringRef& r_description) {
    ArrayRecord* array = Entries(static_cast<XoArrayRef>(value));
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out()) || !XoStringAppendNativeChar(text.get(), '{')) return false;
    bool first = true;
    for (uint32_t i = 0, capacity = Capacity(array); i < capacity; ++i) {
        const Slot& slot = array->slots[i];
        if (!IsLive(slot)) continue;
        XoAutoRef<XoString> description;
        if ((!first && !XoStringAppendNativeChars(text.get(), ", ", 2)) ||
            !XoStringAppend(text.get(), XoNameGetString(slot.key)) ||
            !XoStringAppendNativeChars(text.get(), ": ", 2) ||
            !XoValueCopyDescription(slot.value, description.out()) ||
            !XoStringAppend(text.get(), description.get()))
            return false;
        first = false;
    }
    if (!XoStringAppendNativeChar(text.get(), '}')) return false;
    return XoStringCopyAndRelease(text.take(), r_description);
}

const XoValueKindOperations kArrayOperations = {
    .finalize = FinalizeArray,
    .copy = CopyArray,
    .equal = EqualArrays,
    .hash = HashArray,
    .describe = DescribeArray,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

} // namespace

bool XoArrayCreate(bool case_sensitive, const XoNameRef* keys, const XoValueRef* values, uint32_t count,
                   XoArrayRef& r_array) {
    XoAutoRef<XoArray> array;
    if (count == 0) {
        r_array = XoValueRetainAs(kXoEmptyArray);
        return true;
    }
    if (!XoArrayCreateMutable(array.out())) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!Store(RecordOf(array.get()), case_sensitive, keys[i], values[i])) return false;
    return XoArrayCopyAndRelease(array.take(), r_array);
}

bool XoArrayCreateMutable(XoArrayRef& r_array) {
    ArrayRecord* array = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeArray, array)) return false;
    array->flags |= kArrayFlagMutable;
    r_array = array;
    return true;
}

bool XoArrayReserve(XoArrayRef array, uint32_t count) {
    ArrayRecord* record = RecordOf(array);
    if (!RequireMutable(record) || !MakeDirect(record)) return false;
    if (count <= kXoHashTableThresholds[CapacityIndex(record)] || count <= record->count) return true;
    return Rehash(record, int(std::min<uint32_t>(count - record->count, INT32_MAX)));
}

bool XoArrayCopy(XoArrayRef array, XoArrayRef& r_copy) {
    ArrayRecord* form = nullptr;
    if (!ImmutableForm(RecordOf(array), form)) return false;
    r_copy = XoValueRetainAs(form);
    return true;
}

bool XoArrayCopyAndRelease(XoArrayRef array, XoArrayRef& r_copy) {
    ArrayRecord* record = RecordOf(array);
    if (!IsMutable(record)) {
        r_copy = array;
        return true;
    }
    if (IsIndirect(record)) {
        r_copy = XoValueRetainAs(record->target);
        XoValueRelease(array);
        return true;
    }
    if (!Freeze(record)) return false;
    if (record->references == 1 && record->count != 0) {
        // The only holder: the array itself becomes the immutable copy.
        record->flags &= ~kArrayFlagMutable;
        r_copy = array;
        return true;
    }
    if (!MakeIndirect(record)) return false;
    r_copy = XoValueRetainAs(record->target);
    XoValueRelease(array);
    return true;
}

bool XoArrayMutableCopy(XoArrayRef array, XoArrayRef& r_copy) {
    ArrayRecord* form = nullptr;
    return ImmutableForm(RecordOf(array), form) && NewIndirect(form, r_copy);
}

bool XoArrayMutableCopyAndRelease(XoArrayRef array, XoArrayRef& r_copy) {
    ArrayRecord* record = RecordOf(array);
    // The only holder may change the array in place, unless the uniquing table or the
    // foundation's constant relies on its contents.
    if (record->references == 1 && (record->flags & kXoValueFlagInterned) == 0 && array != kXoEmptyArray) {
        record->flags |= kArrayFlagMutable;
        r_copy = array;
        return true;
    }
    if (!XoArrayMutableCopy(array, r_copy)) return false;
    XoValueRelease(array);
    return true;
}

bool XoArrayIsMutable(XoArrayRef array) {
    return IsMutable(RecordOf(array));
}
uint32_t XoArrayGetCount(XoArrayRef array) {
    return Entries(array)->count;
}
bool XoArrayIsEmpty(XoArrayRef array) {
    return Entries(array)->count == 0;
}
uint32_t XoArrayGetCapacity(XoArrayRef array) {
    return Capacity(Entries(array));
}

bool XoArrayFetchValue(XoArrayRef array, bool case_sensitive, XoNameRef key, XoValueRef& r_value) {
    Slot* slot = nullptr;
    if (!Lookup(Entries(array), key, case_sensitive, slot)) return false;
    r_value = slot->value;
    return true;
}

bool XoArrayStoreValue(XoArrayRef array, bool case_sensitive, XoNameRef key, XoValueRef value) {
    return Store(RecordOf(array), case_sensitive, key, value);
}

bool XoArrayRemoveValue(XoArrayRef array, bool case_sensitive, XoNameRef key) {
    return Remove(RecordOf(array), case_sensitive, key);
}

bool XoArrayFetchValueAtIndex(XoArrayRef array, int32_t index, XoValueRef& r_value) {
    XoNameRef key = XoNameLookupIndex(index);
    return key != nullptr && XoArrayFetchValue(array, true, key, r_value);
}

bool XoArrayStoreValueAtIndex(XoArrayRef array, int32_t index, XoValueRef value) {
    XoAutoRef<XoName> key;
    return XoNameCreateWithIndex(index, key.out()) && Store(RecordOf(array), true, key.get(), value);
}

bool XoArrayRemoveValueAtIndex(XoArrayRef array, int32_t index) {
    XoNameRef key = XoNameLookupIndex(index);
    return key == nullptr || Remove(RecordOf(array), true, key);
}

bool XoArrayFetchValueOnPath(XoArrayRef array, bool case_sensitive, std::span<const XoNameRef> path,
                             XoValueRef& r_value) {
    if (path.empty()) return false;
    XoValueRef current = array;
    for (XoNameRef key : path) {
        Slot* slot = nullptr;
        if (!IsArray(current) ||
            !Lookup(Entries(static_cast<XoArrayRef>(current)), key, case_sensitive, slot))
            return false;
        current = slot->value;
    }
    r_value = current;
    return true;
}

bool XoArrayStoreValueOnPath(XoArrayRef array, bool case_sensitive, std::span<const XoNameRef> path,
                             XoValueRef value) {
    if (path.empty()) return EmptyPath();
    return StoreOnPath(RecordOf(array), case_sensitive, path, value);
}

bool XoArrayRemoveValueOnPath(XoArrayRef array, bool case_sensitive, std::span<const XoNameRef> path) {
    if (path.empty()) return EmptyPath();
    return RemoveOnPath(RecordOf(array), case_sensitive, path);
}

bool XoArrayFetchValueOnPath(XoArrayRef array, bool case_sensitive, const XoNameRef* keys, uint32_t key_count,
                             XoValueRef& r_value) {
    return XoArrayFetchValueOnPath(array, case_sensitive, std::span(keys, key_count), r_value);
}

bool XoArrayStoreValueOnPath(XoArrayRef array, bool case_sensitive, const XoNameRef* keys, uint32_t key_count,
                             XoValueRef value) {
    return XoArrayStoreValueOnPath(array, case_sensitive, std::span(keys, key_count), value);
}

bool XoArrayRemoveValueOnPath(XoArrayRef array, bool case_sensitive, const XoNameRef* keys,
                              uint32_t key_count) {
    return XoArrayRemoveValueOnPath(array, case_sensitive, std::span(keys, key_count));
}

bool XoArrayApply(XoArrayRef array, XoArrayApplyCallback callback, void* context) {
    ArrayRecord* entries = Entries(array);
    for (uint32_t i = 0, capacity = Capacity(entries); i < capacity; ++i) {
        const Slot& slot = entries->slots[i];
        if (IsLive(slot) && !callback(context, array, slot.key, slot.value)) return false;
    }
    return true;
}

bool XoArrayIterate(XoArrayRef array, uintptr_t& x_position, XoNameRef& r_key, XoValueRef& r_value) {
    ArrayRecord* entries = Entries(array);
    for (uintptr_t i = x_position, capacity = Capacity(entries); i < capacity; ++i) {
        const Slot& slot = entries->slots[i];
        if (!IsLive(slot)) continue;
        r_key = slot.key;
        r_value = slot.value;
        x_position = i + 1;
        return true;
    }
    return false;
}

// --- the arrays unit -------------------------------------------------------------------------

bool XoArraysInitialize() {
    XoValueRegisterKind(kXoValueTypeCodeArray, &kArrayOperations);
    ArrayRecord* empty = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeArray, empty)) return false;
    kXoEmptyArray = empty;
    return true;
}

void XoArraysFinalize() {
    XoValueRelease(kXoEmptyArray);
    kXoEmptyArray = nullptr;
}

bool XoArrayConvertToProperList(XoArrayRef array, XoProperListRef& r_list) {
    uint32_t count = XoArrayGetCount(array);
    XoAutoRef<XoProperList> list;
    if (!XoProperListCreateMutable(list.out())) return false;
    for (uint32_t i = 1; i <= count; ++i) {
        XoNameRef key = i <= 0x7FFFFFFFu ? XoNameLookupIndex(int32_t(i)) : nullptr;
        XoValueRef value = nullptr;
        if (key == nullptr || !XoArrayFetchValue(array, true, key, value)) {
            r_list = nullptr;
            return true;
        }
        if (!XoProperListPushElementOntoBack(list.get(), value)) return false;
    }
    return XoProperListCopyAndRelease(list.take(), r_list);
}

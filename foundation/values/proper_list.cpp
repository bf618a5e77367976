// Proper lists: the record, copies that share storage, editing, sorting and searching.
#include "foundation/values/proper_list.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <cstring>

XoProperListRef kXoEmptyProperList = nullptr;

namespace {

constexpr uint32_t kFlagMutable = 1u << 0;
// A mutable list that holds no elements of its own and reads through to an immutable target.
constexpr uint32_t kFlagIndirect = 1u << 1;
constexpr uint32_t kMinimumCapacity = 4;

struct ProperListRecord : XoProperList {
    union {
        XoValueRef* elements;   // each holds one reference
        XoProperListRef target; // indirect: the retained immutable source
    };
    uint32_t length;
    uint32_t capacity; // slots of the element array
};

ProperListRecord* RecordOf(XoProperListRef list) {
    return static_cast<ProperListRecord*>(list);
}
ProperListRecord* RecordOf(XoValueRef value) {
    return RecordOf(static_cast<XoProperListRef>(value));
}
bool IsMutable(const ProperListRecord* record) {
    return (record->flags & kFlagMutable) != 0;
}
bool IsIndirect(const ProperListRecord* record) {
    return (record->flags & kFlagIndirect) != 0;
}

// What every read sees: an indirect list's target, else the list itself.
const ProperListRecord* Contents(XoProperListRef list) {
    const ProperListRecord* record = RecordOf(list);
    return IsIndirect(record) ? RecordOf(record->target) : record;
}

bool ThrowGeneric(const char* reason) {
    return XoErrorThrowGeneric(XoSTR(reason));
}

void ClampRange(uint32_t length, uint32_t start, uint32_t count, uint32_t& r_start, uint32_t& r_end) {
    r_start = std::min(start, length);
    r_end = uint32_t(std::min<uint64_t>(uint64_t(r_start) + count, length));
}

bool NewRecord(uint32_t flags, ProperListRecord*& r_record) {
    ProperListRecord* record = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeProperList, record)) return false;
    record->flags |= flags;
    r_record = record;
    return true;
}

// An immutable list that takes over `elements` (each holding a reference) on success.
bool NewImmutable(XoValueRef* elements, uint32_t length, XoProperListRef& r_list) {
    ProperListRecord* record = nullptr;
    if (!NewRecord(0, record)) return false;
    record->elements = elements;
    record->length = length;
    record->capacity = length;
    r_list = record;
    return true;
}

void ReleaseElements(XoValueRef* elements, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        XoValueRelease(elements[i]);
}

bool NewElementArray(uint32_t count, XoValueRef*& r_elements) {
    if (count == 0) {
        r_elements = nullptr;
        return true;
    }
    void* block = nullptr;
    if (!XoMemoryNewArray(count, sizeof(XoValueRef), block)) return false;
    r_elements = static_cast<XoValueRef*>(block);
    return true;
}

// An immutable list of `count` elements, element i made by fill(i, r_element) with a reference
// of its own. A failure of any step releases everything made so far.
template <typename Fill> bool NewImmutableFilled(uint32_t count, XoProperListRef& r_list, Fill fill) {
    XoValueRef* elements = nullptr;
    if (!NewElementArray(count, elements)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!fill(i, elements[i])) {
            ReleaseElements(elements, i);
            XoMemoryDeleteArray(elements);
            return false;
        }
    }
    if (!NewImmutable(elements, count, r_list)) {
        ReleaseElements(elements, count);
        XoMemoryDeleteArray(elements);
        return false;
    }
    return true;
}

// Replaces every element of a direct list by its immutable copy. A failure leaves the elements
// frozen so far frozen, which changes no element's contents.
bool Freeze(ProperListRecord* record) {
    for (uint32_t i = 0; i < record->length; ++i) {
        XoValueRef copy = nullptr;
        if (!XoValueCopyByKind(record->elements[i], true, copy)) return false;
        record->elements[i] = copy;
    }
    return true;
}

// Hands the elements of a (frozen) direct list to a new immutable list and makes the list read
// through to it.
bool MakeIndirect(ProperListRecord* record) {
    ProperListRecord* target = nullptr;
    if (!NewRecord(0, target)) return false;
    target->elements = record->elements;
    target->length = record->length;
    target->capacity = record->capacity;
    record->target = target;
    record->length = 0;
    record->capacity = 0;
    record->flags |= kFlagIndirect;
    return true;
}

// Gives an indirect list elements of its own before its first change: the target's array when
// no one else holds the target, else a copy with every element retained.
bool Unshare(ProperListRecord* record) {
    ProperListRecord* target = RecordOf(record->target);
    // An interned target keeps its elements: the uniquing table finds it again by its hash.
    if (target->references == 1 && (target->flags & kXoValueFlagInterned) == 0) {
        record->elements = target->elements;
        record->length = target->length;
        record->capacity = target->capacity;
        target->elements = nullptr;
        target->length = 0;
        target->capacity = 0;
    } else {
        XoValueRef* elements = nullptr;
        if (!NewElementArray(target->length, elements)) return false;
        for (uint32_t i = 0; i < target->length; ++i)
            elements[i] = XoValueRetain(target->elements[i]);
        record->elements = elements;
        record->length = target->length;
        record->capacity = target->length;
    }
    record->flags &= ~kFlagIndirect;
    XoValueRelease(target);
    return true;
}

// Every change starts here: only mutable lists change, and a shared list gets its own elements.
bool PrepareEdit(XoProperListRef list, ProperListRecord*& r_record) {
    ProperListRecord* record = RecordOf(list);
    if (!IsMutable(record)) return ThrowGeneric("cannot change an immutable proper list");
    if (IsIndirect(record) && !Unshare(record)) return false;
    r_record = record;
    return true;
}

// Room for n more elements; the array grows geometrically so pushes are amortised constant.
bool Reserve(ProperListRecord* record, uint32_t n) {
    uint64_t needed = uint64_t(record->length) + n;
    if (needed > UINT32_MAX) return XoErrorThrowOutOfMemory();
    if (needed <= record->capacity) return true;
    uint64_t capacity = std::max<uint64_t>({needed, uint64_t(record->capacity) * 2, kMinimumCapacity});
    capacity = std::min<uint64_t>(capacity, UINT32_MAX);
    void* elements = record->elements;
    uint32_t slots = record->capacity;
    if (!XoMemoryResizeArray(uint32_t(capacity), sizeof(XoValueRef), elements, slots)) return false;
    record->elements = static_cast<XoValueRef*>(elements);
    record->capacity = slots;
    return true;
}

bool InElementArray(const ProperListRecord* record, const XoValueRef* values) {
    if (record->elements == nullptr || values == nullptr) return false;
    uintptr_t begin = reinterpret_cast<uintptr_t>(record->elements);
    uintptr_t end = reinterpret_cast<uintptr_t>(record->elements + record->capacity);
    uintptr_t address = reinterpret_cast<uintptr_t>(values);
    return address >= begin && address < end;
}

// Inserts the values, retained, before `index` of a list ready for editing.
bool InsertValues(ProperListRecord* record, const XoValueRef* values, uint32_t count, uint32_t index) {
    if (index > record->length) return ThrowGeneric("proper list insertion position beyond the end");
    if (count == 0) return true;
    // Values read from the list's own array would move when it grows: copy them first.
    void* saved = nullptr;
    if (InElementArray(record, values)) {
        if (!XoMemoryAllocateCopy(values, size_t(count) * sizeof(XoValueRef), saved)) return false;
        values = static_cast<const XoValueRef*>(saved);
    }
    if (!Reserve(record, count)) {
        XoMemoryDeallocate(saved);
        return false;
    }
    XoValueRef* at = record->elements + index;
    std::memmove(at + count, at, size_t(record->length - index) * sizeof(XoValueRef));
    for (uint32_t i = 0; i < count; ++i)
        at[i] = XoValueRetain(values[i]);
    record->length += count;
    XoMemoryDeallocate(saved);
    return true;
}

bool InsertIntoList(XoProperListRef list, const XoValueRef* values, uint32_t count, uint32_t index) {
    ProperListRecord* record = nullptr;
    if (!PrepareEdit(list, record)) return false;
    return InsertValues(record, values, count, index);
}

// Inserts another list's elements; a list inserted into itself is read from a copy taken first.
bool InsertListAt(XoProperListRef list, XoProperListRef other, uint32_t index, bool at_end) {
    XoAutoRef<XoProperList> snapshot;
    if (other == list) {
        if (!XoProperListCopy(list, snapshot.out())) return false;
        other = snapshot.get();
    }
    ProperListRecord* record = nullptr;
    if (!PrepareEdit(list, record)) return false;
    const ProperListRecord* source = Contents(other);
    return InsertValues(record, source->elements, source->length, at_end ? record->length : index);
}

// Removes [start, start + count) of a list ready for editing. The removed elements are moved
// past the new end and released only after the list has been shortened.
void RemoveRange(ProperListRecord* record, uint32_t start, uint32_t count) {
    XoValueRef* elements = record->elements;
    uint32_t old_length = record->length;
    std::rotate(elements + start, elements + start + count, elements + old_length);
    record->length = old_length - count;
    for (uint32_t i = record->length; i < old_length; ++i) {
        XoValueRef removed = elements[i];
        elements[i] = nullptr;
        XoValueRelease(removed);
    }
}

bool RemoveChecked(XoProperListRef list, uint32_t start, uint32_t count) {
    uint32_t length = Contents(list)->length;
    if (start > length || count > length - start) return ThrowGeneric("proper list range outside the list");
    ProperListRecord* record = nullptr;
    if (!PrepareEdit(list, record)) return false;
    RemoveRange(record, start, count);
    return true;
}

bool Pop(XoProperListRef list, bool front, XoValueRef& r_value) {
    if (Contents(list)->length == 0) return ThrowGeneric("pop from empty proper list");
    ProperListRecord* record = nullptr;
    if (!PrepareEdit(list, record)) return false;
    uint32_t index = front ? 0 : record->length - 1;
    XoValueRef value = record->elements[index];
    std::memmove(record->elements + index, record->elements + index + 1,
                 size_t(record->length - index - 1) * sizeof(XoValueRef));
    record->elements[--record->length] = nullptr;
    r_value = value;
    return true;
}

// Top-down merge sort over `buffer` (n entries). take_second(a, b) says whether the second
// part's next element b goes before the first part's next element a; when it does not, the
// first part's element is taken, which keeps equal elements in their order. The merge only
// reads within the parts, so an inconsistent compare function cannot go out of bounds.
template <typename TakeSecond>
void MergeSort(XoValueRef* items, XoValueRef* buffer, uint32_t n, const TakeSecond& take_second) {
    if (n < 2) return;
    uint32_t half = n / 2;
    MergeSort(items, buffer, half, take_second);
    MergeSort(items + half, buffer, n - half, take_second);
    uint32_t i = 0, j = half, k = 0;
    while (i < half && j < n)
        buffer[k++] = take_second(items[i], items[j]) ? items[j++] : items[i++];
    while (i < half)
        buffer[k++] = items[i++];
    // What is left of the second part is already in place.
    std::copy(buffer, buffer + k, items);
}

template <typename TakeSecond> bool SortList(XoProperListRef list, const TakeSecond& take_second) {
    ProperListRecord* record = nullptr;
    if (!PrepareEdit(list, record)) return false;
    if (record->length < 2) return true;
    XoValueRef* buffer = nullptr;
    if (!NewElementArray(record->length, buffer)) return false;
    MergeSort(record->elements, buffer, record->length, take_second);
    XoMemoryDeleteArray(buffer);
    return true;
}

bool RunMatches(const XoValueRef* at, const ProperListRecord* needle) {
    for (uint32_t k = needle->length; k-- > 0;)
        if (!XoValueIsEqualTo(at[k], needle->elements[k])) return false;
    return true;
}

bool RunMatchesForward(const XoValueRef* at, const ProperListRecord* needle) {
    for (uint32_t k = 0; k < needle->length; ++k)
        if (!XoValueIsEqualTo(at[k], needle->elements[k])) return false;
    return true;
}

// --- copies -------------------------------------------------------------------------------------

bool CopyList(XoProperListRef list, bool release, XoProperListRef& r_copy) {
    ProperListRecord* record = RecordOf(list);
    if (!IsMutable(record)) {
        r_copy = release ? list : XoValueRetainAs(list);
        return true;
    }
    if (IsIndirect(record)) {
        r_copy = XoValueRetainAs(record->target);
        if (release) XoValueRelease(list);
        return true;
    }
    if (!Freeze(record)) return false;
    if (release && record->references == 1) {
        // No one else holds it: it becomes immutable in place.
        record->flags &= ~kFlagMutable;
        r_copy = list;
        return true;
    }
    if (!MakeIndirect(record)) return false;
    r_copy = XoValueRetainAs(record->target);
    if (release) XoValueRelease(list);
    return true;
}

// The immutable form a mutable copy reads through to, retained.
bool ImmutableForm(XoProperListRef list, XoProperListRef& r_form) {
    ProperListRecord* record = RecordOf(list);
    if (!IsMutable(record)) {
        r_form = XoValueRetainAs(list);
        return true;
    }
    if (!IsIndirect(record) && (!Freeze(record) || !MakeIndirect(record))) return false;
    r_form = XoValueRetainAs(record->target);
    return true;
}

bool MutableCopyList(XoProperListRef list, bool release, XoProperListRef& r_copy) {
    ProperListRecord* record = RecordOf(list);
    if (release && record->references == 1 && (record->flags & kXoValueFlagInterned) == 0) {
        record->flags |= kFlagMutable;
        r_copy = list;
        return true;
    }
    ProperListRecord* copy = nullptr;
    if (!NewRecord(kFlagMutable | kFlagIndirect, copy)) return false;
    XoProperListRef form = nullptr;
    if (!ImmutableForm(list, form)) {
        XoValueRelease(copy);
        return false;
    }
    copy->target = form;
    if (release) XoValueRelease(list);
    r_copy = copy;
    return true;
}

// --- value-layer hooks -------------------------------------------------------------------------

void FinalizeList(XoValueRef value) {
    ProperListRecord* record = RecordOf(value);
    if (IsIndirect(record)) {
        XoValueRelease(record->target);
        return;
    }
    ReleaseElements(record->elements, record->length);
    XoMemoryDeleteArray(record->elements);
}

bool CopyListValue(XoValueRef value, bool release, XoValueRef& r_copy) {
    XoProperListRef copy = nullptr;
    if (!CopyList(static_cast<XoProperListRef>(value), release, copy)) return false;
    r_copy = copy;
    return true;
}

bool EqualLists(XoValueRef a, XoValueRef b) {
    return XoProperListIsEqualTo(static_cast<XoProperListRef>(a), static_cast<XoProperListRef>(b));
}

uint32_t HashList(XoValueRef value) {
    return Contents(static_cast<XoProperListRef>(value))->length;
}

// "[]", or the element descriptions joined by ", " in brackets.
bool DescribeList(XoValueRef value, XoStringRef& r_description) {
    const ProperListRecord* contents = Contents(static_cast<XoProperListRef>(value));
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out()) || !XoStringAppendNativeChar(text.get(), '[')) return false;
    for (uint32_t i = 0; i < contents->length; ++i) {
        XoAutoRef<XoString> element;
        if (!XoValueCopyDescription(contents->elements[i], element.out())) return false;
        if (i != 0 && !XoStringAppendNativeChars(text.get(), ", ", 2)) return false;
        if (!XoStringAppend(text.get(), element.get())) return false;
    }
    if (!XoStringAppendNativeChar(text.get(), ']')) return false;
    XoStringRef frozen = nullptr;
    if (!XoStringCopyAndRelease(text.get(), frozen)) return false;
    text.take();
    r_description = frozen;
    return true;
}

const XoValueKindOperations kProperListOperations = {
    .finalize = FinalizeList,
    .copy = CopyListValue,
    .equal = EqualLists,
    .hash = HashList,
    .describe = DescribeList,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

} // namespace

// --- creation and copying -----------------------------------------------------------------------

bool XoProperListCreate(const XoValueRef* values, uint32_t count, XoProperListRef& r_list) {
    return NewImmutableFilled(count, r_list, [values](uint32_t i, XoValueRef& r_element) {
        return XoValueCopy(values[i], r_element);
    });
}

bool XoProperListCreateMutable(XoProperListRef& r_list) {
    ProperListRecord* record = nullptr;
    if (!NewRecord(kFlagMutable, record)) return false;
    r_list = record;
    return true;
}

bool XoProperListCopy(XoProperListRef list, XoProperListRef& r_copy) {
    return CopyList(list, false, r_copy);
}
bool XoProperListCopyAndRelease(XoProperListRef list, XoProperListRef& r_copy) {
    return CopyList(list, true, r_copy);
}
bool XoProperListMutableCopy(XoProperListRef list, XoProperListRef& r_copy) {
    return MutableCopyList(list, false, r_copy);
}
bool XoProperListMutableCopyAndRelease(XoProperListRef list, XoProperListRef& r_copy) {
    return MutableCopyList(list, true, r_copy);
}

// --- reading ------------------------------------------------------------------------------------

bool XoProperListIsMutable(XoProperListRef list) {
    return IsMutable(RecordOf(list));
}
uint32_t XoProperListGetLength(XoProperListRef list) {
    return Contents(list)->length;
}
bool XoProperListIsEmpty(XoProperListRef list) {
    return Contents(list)->length == 0;
}

bool XoProperListFetchHead(XoProperListRef list, XoValueRef& r_value) {
    const ProperListRecord* contents = Contents(list);
    if (contents->length == 0) return ThrowGeneric("head of empty proper list");
    r_value = contents->elements[0];
    return true;
}

bool XoProperListFetchTail(XoProperListRef list, XoValueRef& r_value) {
    const ProperListRecord* contents = Contents(list);
    if (contents->length == 0) return ThrowGeneric("tail of empty proper list");
    r_value = contents->elements[contents->length - 1];
    return true;
}

XoValueRef XoProperListFetchElementAtIndex(XoProperListRef list, uint32_t index) {
    const ProperListRecord* contents = Contents(list);
    return index < contents->length ? contents->elements[index] : kXoNull;
}

bool XoProperListCopySublist(XoProperListRef list, uint32_t start, uint32_t count, XoProperListRef& r_list) {
    const ProperListRecord* contents = Contents(list);
    uint32_t s, e;
    ClampRange(contents->length, start, count, s, e);
    return XoProperListCreate(contents->elements + s, e - s, r_list);
}

bool XoProperListIterate(XoProperListRef list, uint32_t& x_position, XoValueRef& r_value) {
    const ProperListRecord* contents = Contents(list);
    if (x_position >= contents->length) return false;
    r_value = contents->elements[x_position++];
    return true;
}

bool XoProperListApply(XoProperListRef list, XoProperListApplyCallback callback, void* context) {
    const ProperListRecord* contents = Contents(list);
    for (uint32_t i = 0; i < contents->length; ++i)
        if (!callback(context, contents->elements[i])) return false;
    return true;
}

bool XoProperListMap(XoProperListRef list, XoProperListMapCallback callback, XoProperListRef& r_list,
                     void* context) {
    const ProperListRecord* contents = Contents(list);
    return NewImmutableFilled(contents->length, r_list, [&](uint32_t i, XoValueRef& r_result) {
        return callback(context, contents->elements[i], r_result);
    });
}

// --- ordering -----------------------------------------------------------------------------------

bool XoProperListSort(XoProperListRef list, bool /*descending*/, XoProperListCompareCallback compare) {
    return SortList(list,
                    [compare](const XoValueRef& a, const XoValueRef& b) { return compare(&a, &b) > 0; });
}

bool XoProperListStableSort(XoProperListRef list, bool descending, XoProperListStableCompareCallback compare,
                            void* context) {
    return SortList(list, [=](XoValueRef a, XoValueRef b) {
        int32_t order = compare(context, a, b);
        return descending ? order < 0 : order > 0;
    });
}

bool XoProperListReverse(XoProperListRef list) {
    ProperListRecord* record = nullptr;
    if (!PrepareEdit(list, record)) return false;
    std::reverse(record->elements, record->elements + record->length);
    return true;
}

// --- inserting ----------------------------------------------------------------------------------

bool XoProperListInsertElement(XoProperListRef list, XoValueRef value, uint32_t index) {
    return InsertIntoList(list, &value, 1, index);
}

bool XoProperListInsertElements(XoProperListRef list, const XoValueRef* values, uint32_t count,
                                uint32_t index) {
    return InsertIntoList(list, values, count, index);
}

bool XoProperListInsertList(XoProperListRef list, XoProperListRef other, uint32_t index) {
    return InsertListAt(list, other, index, false);
}

bool XoProperListPushElementOntoFront(XoProperListRef list, XoValueRef value) {
    return InsertIntoList(list, &value, 1, 0);
}

bool XoProperListPushElementOntoBack(XoProperListRef list, XoValueRef value) {
    return XoProperListPushElementsOntoBack(list, &value, 1);
}

bool XoProperListPushElementsOntoFront(XoProperListRef list, const XoValueRef* values, uint32_t count) {
    return InsertIntoList(list, values, count, 0);
}

bool XoProperListPushElementsOntoBack(XoProperListRef list, const XoValueRef* values, uint32_t count) {
    ProperListRecord* record = nullptr;
    if (!PrepareEdit(list, record)) return false;
    return InsertValues(record, values, count, record->length);
}

bool XoProperListAppendList(XoProperListRef list, XoProperListRef other) {
    return InsertListAt(list, other, 0, true);
}

// --- removing -----------------------------------------------------------------------------------

bool XoProperListPopFront(XoProperListRef list, XoValueRef& r_value) {
    return Pop(list, true, r_value);
}
bool XoProperListPopBack(XoProperListRef list, XoValueRef& r_value) {
    return Pop(list, false, r_value);
}

bool XoProperListRemoveElement(XoProperListRef list, uint32_t index) {
    if (index >= Contents(list)->length) return ThrowGeneric("proper list index beyond the end");
    return RemoveChecked(list, index, 1);
}

bool XoProperListRemoveElements(XoProperListRef list, uint32_t start, uint32_t count) {
    return RemoveChecked(list, start, count);
}

// --- searching ----------------------------------------------------------------------------------

bool XoProperListFirstIndexOfElement(XoProperListRef list, XoValueRef value, uint32_t start,
                                     uint32_t& r_index) {
    return XoProperListFirstIndexOfElementInRange(list, value, start, UINT32_MAX, r_index);
}

bool XoProperListFirstIndexOfElementInRange(XoProperListRef list, XoValueRef value, uint32_t start,
                                            uint32_t count, uint32_t& r_index) {
    const ProperListRecord* contents = Contents(list);
    uint32_t s, e;
    ClampRange(contents->length, start, count, s, e);
    for (uint32_t i = s; i < e; ++i) {
        if (XoValueIsEqualTo(contents->elements[i], value)) {
            r_index = i - s;
            return true;
        }
    }
    return false;
}

bool XoProperListLastIndexOfElementInRange(XoProperListRef list, XoValueRef value, uint32_t start,
                                           uint32_t count, uint32_t& r_index) {
    const ProperListRecord* contents = Contents(list);
    uint32_t s, e;
    ClampRange(contents->length, start, count, s, e);
    for (uint32_t i = e; i-- > s;) {
        if (XoValueIsEqualTo(contents->elements[i], value)) {
            r_index = i - s;
            return true;
        }
    }
    return false;
}

bool XoProperListFirstOffsetOfList(XoProperListRef list, XoProperListRef needle, uint32_t start,
                                   uint32_t& r_offset) {
    return XoProperListFirstOffsetOfListInRange(list, needle, start, UINT32_MAX, r_offset);
}

bool XoProperListFirstOffsetOfListInRange(XoProperListRef list, XoProperListRef needle, uint32_t start,
                                          uint32_t count, uint32_t& r_offset) {
    const ProperListRecord* contents = Contents(list);
    const ProperListRecord* pin = Contents(needle);
    uint32_t s, e;
    ClampRange(contents->length, start, count, s, e);
    if (pin->length == 0 || pin->length > e - s) return false;
    for (uint32_t offset = 0; offset <= e - s - pin->length; ++offset) {
        if (RunMatches(contents->elements + s + offset, pin)) {
            r_offset = offset;
            return true;
        }
    }
    return false;
}

bool XoProperListLastOffsetOfListInRange(XoProperListRef list, XoProperListRef needle, uint32_t start,
                                         uint32_t count, uint32_t& r_offset) {
    const ProperListRecord* contents = Contents(list);
    const ProperListRecord* pin = Contents(needle);
    uint32_t s, e;
    ClampRange(contents->length, start, count, s, e);
    if (pin->length == 0 || pin->length > e - s) return false;
    for (uint32_t offset = e - s - pin->length + 1; offset-- > 0;) {
        if (RunMatchesForward(contents->elements + s + offset, pin)) {
            r_offset = offset;
            return true;
        }
    }
    return false;
}

// --- comparing and classifying --------------------------------------------------------------------

bool XoProperListIsEqualTo(XoProperListRef a, XoProperListRef b) {
    if (a == b) return true;
    const ProperListRecord* x = Contents(a);
    const ProperListRecord* y = Contents(b);
    return x->length == y->length && RunMatchesForward(x->elements, y);
}

bool XoProperListBeginsWithList(XoProperListRef list, XoProperListRef needle) {
    const ProperListRecord* contents = Contents(list);
    const ProperListRecord* pin = Contents(needle);
    return pin->length <= contents->length && RunMatchesForward(contents->elements, pin);
}

bool XoProperListEndsWithList(XoProperListRef list, XoProperListRef needle) {
    const ProperListRecord* contents = Contents(list);
    const ProperListRecord* pin = Contents(needle);
    return pin->length <= contents->length &&
           RunMatchesForward(contents->elements + (contents->length - pin->length), pin);
}

bool XoProperListIsListOfType(XoProperListRef list, XoValueTypeCode code) {
    const ProperListRecord* contents = Contents(list);
    return std::all_of(contents->elements, contents->elements + contents->length,
                       [code](XoValueRef element) { return XoValueGetTypeCode(element) == code; });
}

bool XoProperListIsHomogeneous(XoProperListRef list, XoValueTypeCode& r_code) {
    const ProperListRecord* contents = Contents(list);
    if (contents->length == 0) {
        r_code = kXoValueTypeCodeNull;
        return true;
    }
    XoValueTypeCode code = XoValueGetTypeCode(contents->elements[0]);
    if (!XoProperListIsListOfType(list, code)) return false;
    r_code = code;
    return true;
}

bool XoProperListConvertToArray(XoProperListRef list, XoArrayRef& r_array) {
    const ProperListRecord* contents = Contents(list);
    if (contents->length > uint32_t(INT32_MAX)) return XoErrorThrowOutOfMemory();
    XoAutoRef<XoArray> array;
    if (!XoArrayCreateMutable(array.out())) return false;
    for (uint32_t i = 0; i < contents->length; ++i)
        if (!XoArrayStoreValueAtIndex(array.get(), int32_t(i + 1), contents->elements[i])) return false;
    XoArrayRef frozen = nullptr;
    if (!XoArrayCopyAndRelease(array.get(), frozen)) return false;
    array.take();
    r_array = frozen;
    return true;
}

// --- the proper lists unit ----------------------------------------------------------------------

bool XoProperListsInitialize() {
    XoValueRegisterKind(kXoValueTypeCodeProperList, &kProperListOperations);
    return XoProperListCreate(nullptr, 0, kXoEmptyProperList);
}

void XoProperListsFinalize() {
    XoValueRelease(kXoEmptyProperList);
    kXoEmptyProperList = nullptr;
}

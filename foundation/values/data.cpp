// Byte data: the record, creation, the copy rules, reading, searching and editing.
#include "foundation/values/data.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <cstring>
#include <span>

// Keeps reference-counted byte strings whose copies share one buffer until someone changes them. A
// record either owns its bytes or, when mutable, may read through to a retained immutable target;
// reads go through Contents, so they work on both forms. Edits run PrepareEdit first, which
// refuses immutable values and gives a sharing value its own buffer, and then mostly
// ReplaceClamped, which opens or closes the gap. Copying goes the other way: MakeIndirect moves a
// mutable value's buffer into a new immutable record that both sides then hold. XoDataInitialize
// must run before the rest, since empty and one-byte results come from values it makes.
XoDataRef kXoEmptyData = nullptr;

namespace {

// The flags word is shared with the value layer, which keeps bits such as kXoValueFlagInterned
// there, so flags are set and cleared singly and the word is never assigned whole.
constexpr uint32_t kFlagMutable = 1u << 0;
// A mutable value that holds no bytes of its own and reads through to an immutable target.
constexpr uint32_t kFlagIndirect = 1u << 1;
// Buffers grow in steps of this many bytes.
constexpr uint64_t kGrowthStep = 64;
// One entry for each value a uint8_t can take, so a byte can index the table without a range
// check.
constexpr int kSingleByteCount = 256;

// An indirect value is also mutable, and its target is an immutable record with bytes of its own,
// so chains never form. MakeIndirect sets an indirect record's own length and capacity to 0; the
// real length is the target's.
struct DataRecord : XoData {
    uint32_t length;
    // Mutable values only: how many bytes the buffer holds; 0 means exactly `length`.
    uint32_t capacity;
    // Both members occupy the same storage, and kFlagIndirect alone tells which is live. Code that
    // switches form must save or free the old member before it writes the other.
    union {
        uint8_t* bytes = nullptr;
        XoDataRef target; // indirect: the retained immutable source
    };
};

// The shared immutable values of one byte each, indexed by the byte.
XoDataRef* g_single_bytes = nullptr;

DataRecord* RecordOf(XoDataRef data) {
    return static_cast<DataRecord*>(data);
}
DataRecord* RecordOf(XoValueRef value) {
    return RecordOf(static_cast<XoDataRef>(value));
}
bool IsMutable(const DataRecord* record) {
    return (record->flags & kFlagMutable) != 0;
}
bool IsIndirect(const DataRecord* record) {
    return (record->flags & kFlagIndirect) != 0;
}

// What every read sees: an indirect value's target, else the value itself.
const DataRecord* Contents(XoDataRef data) {
    // One step is enough, because a target is never indirect itself.
    const DataRecord* record = RecordOf(data);
    return IsIndirect(record) ? RecordOf(record->target) : record;
}

// The C library's byte functions must not see a null buffer, even for no bytes.
void MoveBytes(uint8_t* to, const uint8_t* from, size_t count) {
    if (count != 0) std::memmove(to, from, count);
}

// The result is handed straight back as the caller's own failure, so a check can throw and return
// in one statement.
bool ThrowGeneric(const char* reason) {
    return XoErrorThrowGeneric(XoSTR(reason));
}

bool NewRecord(uint32_t flags, DataRecord*& r_record) {
    DataRecord* record = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeData, record)) return false;
    // Added to the flags the allocation has already set, which must survive.
    record->flags |= flags;
    r_record = record;
    return true;
}

// An immutable value of `length` > 0 bytes that takes over `bytes` on success.
bool NewImmutable(uint8_t* bytes, uint32_t length, XoDataRef& r_data) {
    DataRecord* record = nullptr;
    if (!NewRecord(0, record)) return false;
    record->bytes = bytes;
    record->length = length;
    r_data = record;
    return true;
}

// No bytes, or a null pointer with whatever count, give the shared empty value instead of a new
// record.
bool CreateCopyOfBytes(const uint8_t* bytes, uint32_t count, XoDataRef& r_data) {
    if (count == 0 || bytes == nullptr) {
        r_data = XoValueRetainAs(kXoEmptyData);
        return true;
    }
    if (count > kXoDataMaxLength) return XoErrorThrowOutOfMemory();
    void* block = nullptr;
    if (!XoMemoryAllocateCopy(bytes, count, block)) return false;
    // The block changes owner only when NewImmutable succeeds, so on failure it is still this
    // function's to free.
    if (!NewImmutable(static_cast<uint8_t*>(block), count, r_data)) {
        XoMemoryDeallocate(block);
        return false;
    }
    return true;
}

// Fits the buffer of a direct value to its length, ready to be shared as immutable.
bool ShrinkToLength(DataRecord* record) {
    // A capacity of 0 already means an exact fit, and an equal one needs no move. With 100 bytes
    // in a 128-byte buffer the block is reallocated to 100. The callers deal with length 0
    // beforehand, so this never asks for a block of no bytes.
    if (record->capacity != 0 && record->capacity != record->length) {
        uint8_t* shrunk = nullptr;
        if (!XoMemoryReallocateTyped(record->bytes, record->length, shrunk)) return false;
        record->bytes = shrunk;
    }
    record->capacity = 0;
    return true;
}

// Hands the bytes of a mutable direct value to a new immutable value and makes the mutable
// value read through to it. Fails with the value unchanged.
bool MakeIndirect(DataRecord* record) {
    // The target record is made before the buffer is touched, and the buffer changes hands only
    // after both steps that can fail. A target released on the failure path still has null bytes,
    // so the mutable value's buffer is not freed with it.
    XoDataRef frozen = nullptr;
    if (record->length == 0) {
        frozen = XoValueRetainAs(kXoEmptyData);
    } else {
        DataRecord* target = nullptr;
        if (!NewRecord(0, target)) return false;
        if (!ShrinkToLength(record)) {
            XoValueRelease(target);
            return false;
        }
        target->bytes = record->bytes;
        target->length = record->length;
        record->bytes = nullptr;
        frozen = target;
    }
    // Frees the spare buffer that a value emptied by edits may still hold; after a hand-over the
    // pointer is null here. It must come before the next line, which overwrites the same storage
    // with the target.
    XoMemoryDeallocate(record->bytes);
    record->target = frozen;
    record->length = 0;
    record->capacity = 0;
    record->flags |= kFlagIndirect;
    return true;
}

// Gives an indirect value bytes of its own before its first change: the target's buffer when
// no one else holds the target, else a copy.
bool Unshare(DataRecord* record) {
    // Kept in a local because writing record->bytes below overwrites record->target.
    DataRecord* target = RecordOf(record->target);
    // An interned target must keep its bytes until the uniquing table has let go of it.
    if (target->references == 1 && (target->flags & kXoValueFlagInterned) == 0) {
        record->bytes = target->bytes;
        record->length = target->length;
        record->capacity = target->capacity;
        // The target is about to be released and would free its buffer on the way out; clearing
        // the pointer leaves that buffer to the new owner.
        target->bytes = nullptr;
        target->length = 0;
    } else {
        uint8_t* copy = nullptr;
        if (target->length != 0) {
            void* block = nullptr;
            if (!XoMemoryAllocateCopy(target->bytes, target->length, block)) return false;
            copy = static_cast<uint8_t*>(block);
        }
        record->bytes = copy;
        record->length = target->length;
        record->capacity = target->length;
    }
    // Cleared only once the bytes are in place, so a failed copy leaves the value indirect and
    // readable as before.
    record->flags &= ~kFlagIndirect;
    XoValueRelease(target);
    return true;
}

// Every edit starts here: only mutable values change, and a shared value gets its own bytes.
bool PrepareEdit(XoDataRef data, DataRecord*& r_record) {
    // Callers must take lengths and positions from the record after this returns: before it, an
    // indirect record's own length is 0, not the length that reads see.
    DataRecord* record = RecordOf(data);
    if (!IsMutable(record)) return ThrowGeneric("cannot change an immutable data value");
    if (IsIndirect(record) && !Unshare(record)) return false;
    r_record = record;
    return true;
}

// Makes room for n bytes at position `at`; the caller writes them.
bool MakeRoom(DataRecord* record, uint32_t at, uint32_t n) {
    if (n == 0) return true;
    // Summed in 64 bits, so two large 32-bit lengths cannot wrap past the limit check.
    uint64_t needed = uint64_t(record->length) + n;
    if (needed > kXoDataMaxLength) return XoErrorThrowOutOfMemory();
    // Capacity 0 counts as full, so a value that was made mutable in place gets a new buffer at
    // its first growth.
    if (record->capacity == 0 || needed > record->capacity) {
        // A half more than held at least, so that bytes added piece by piece are moved a
        // bounded number of times in all (a fixed step would copy the whole value every few
        // pieces wherever the allocator cannot grow a block in place).
        uint64_t grown_by_half = uint64_t(record->capacity) + record->capacity / 2;
        // Rounds up to a whole step. With length 100 and capacity 128, adding 30 bytes needs 130;
        // a half more than held is 192, already a multiple of 64, so 192 is taken. The first byte
        // put in an empty value gives a capacity of 64.
        uint64_t capacity = (std::max(needed, grown_by_half) + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
        // Rounding or the extra half may overshoot the limit while the needed size still fits, so
        // the request is cut back rather than refused. Both choices are at least `needed`.
        if (capacity > kXoDataMaxLength) capacity = needed > grown_by_half ? needed : kXoDataMaxLength;
        uint8_t* grown = nullptr;
        if (!XoMemoryReallocateTyped(record->bytes, size_t(capacity), grown)) return false;
        record->bytes = grown;
        record->capacity = uint32_t(capacity);
    }
    // Shifts the tail up before the length changes, since the old length says how many bytes
    // follow `at`. At the end of the value the tail is empty and nothing moves.
    MoveBytes(record->bytes + at + n, record->bytes + at, record->length - at);
    record->length = uint32_t(needed);
    return true;
}

// Compares addresses as integers, because ordering pointers into unrelated blocks is not defined.
// The larger of capacity and length is the extent, as capacity may be 0 for a buffer that holds
// bytes.
bool InBuffer(const DataRecord* record, const uint8_t* bytes) {
    if (record->bytes == nullptr || bytes == nullptr) return false;
    uintptr_t begin = reinterpret_cast<uintptr_t>(record->bytes);
    uintptr_t end = begin + std::max(record->capacity, record->length);
    uintptr_t address = reinterpret_cast<uintptr_t>(bytes);
    return address >= begin && address < end;
}

// Replaces the range [start, start + count) (already clamped) by n bytes. Bytes that come from
// the value's own buffer are copied first, since growing moves the buffer.
bool ReplaceClamped(DataRecord* record, uint32_t start, uint32_t count, const uint8_t* bytes, uint32_t n) {
    void* saved = nullptr;
    if (n != 0 && InBuffer(record, bytes)) {
        if (!XoMemoryAllocateCopy(bytes, n, saved)) return false;
        bytes = static_cast<const uint8_t*>(saved);
    }
    uint32_t end = start + count;
    // The gap opens at the end of the old range, so the new bytes overwrite the old ones and run
    // on into it. Replacing 2 bytes at 3 by 5 makes room for 3 at position 5, then writes
    // positions 3 to 7.
    if (n > count) {
        if (!MakeRoom(record, end, n - count)) {
            XoMemoryDeallocate(saved);
            return false;
        }
    } else if (n < count) {
        // Closes the gap by moving the tail down. Replacing 4 bytes at 2 by 1 moves the bytes from
        // 6 on to 3 and takes 3 off the length. The buffer keeps its size for later growth.
        MoveBytes(record->bytes + start + n, record->bytes + end, record->length - end);
        record->length -= count - n;
    }
    MoveBytes(record->bytes + start, bytes, n);
    XoMemoryDeallocate(saved);
    return true;
}

// Never fails: it gives r_start <= r_end <= length. For length 10, start 8 and count 5 give [8,
// 10), and start 12 gives the empty range [10, 10). The sum is made in 64 bits, so a count of
// UINT32_MAX reaches the end instead of wrapping.
void ClampRange(uint32_t length, uint32_t start, uint32_t count, uint32_t& r_start, uint32_t& r_end) {
    r_start = std::min(start, length);
    r_end = uint32_t(std::min<uint64_t>(uint64_t(r_start) + count, length));
}

// The bytes every read sees, and the clamped range of them.
std::span<const uint8_t> BytesOf(XoDataRef data) {
    const DataRecord* contents = Contents(data);
    return {contents->bytes, contents->length};
}

std::span<const uint8_t> RangeOf(XoDataRef data, uint32_t start, uint32_t count) {
    std::span<const uint8_t> bytes = BytesOf(data);
    uint32_t s, e;
    ClampRange(uint32_t(bytes.size()), start, count, s, e);
    return bytes.subspan(s, e - s);
}

// The general edit behind append, prepend, remove and replace: an insertion has count 0, a removal
// has n 0. An immutable value is an error even if the edit would change nothing.
bool EditBytes(XoDataRef data, uint32_t start, uint32_t count, const uint8_t* bytes, uint32_t n) {
    DataRecord* record = nullptr;
    if (!PrepareEdit(data, record)) return false;
    uint32_t s, e;
    ClampRange(record->length, start, count, s, e);
    return ReplaceClamped(record, s, e - s, bytes, n);
}

bool InsertBytesAt(XoDataRef data, uint32_t at, const uint8_t* bytes, uint32_t n) {
    DataRecord* record = nullptr;
    if (!PrepareEdit(data, record)) return false;
    // Insertion is strict where the other edits clamp: a position equal to the length appends, and
    // one beyond it is an error. An indirect value has already been given its own bytes by then,
    // which leaves its contents the same.
    if (at > record->length) return ThrowGeneric("data insertion position beyond the end");
    return ReplaceClamped(record, at, 0, bytes, n);
}

// Edits with another data value's bytes. A value used on itself is read from an immutable copy
// taken first, so the edit cannot pull its own bytes from under it.
template <typename Edit> bool EditWithData(XoDataRef data, XoDataRef other, Edit edit) {
    // Holding the snapshot until the edit returns keeps a second reference on the target, so
    // Unshare copies the bytes instead of taking the buffer that `source` points into.
    XoAutoRef<XoData> snapshot;
    if (other == data) {
        if (!XoDataCopy(data, snapshot.out())) return false;
        other = snapshot.get();
    }
    const DataRecord* source = Contents(other);
    return edit(source->bytes, source->length);
}

// Copies (the value layer's copy and the exported forms).
bool CopyData(XoDataRef data, bool release, XoDataRef& r_copy) {
    // With `release`, the caller's reference to data is used up on success and kept on failure. An
    // immutable value is its own copy, so that reference simply becomes the result.
    DataRecord* record = RecordOf(data);
    if (!IsMutable(record)) {
        r_copy = release ? data : XoValueRetainAs(data);
        return true;
    }
    if (IsIndirect(record)) {
        // The target is retained before data is released, because data may hold the last reference
        // to it.
        r_copy = XoValueRetainAs(record->target);
        if (release) XoValueRelease(data);
        return true;
    }
    if (release && record->references == 1) {
        // No one else holds it: freeze it in place.
        if (record->length == 0) {
            XoValueRelease(data);
            r_copy = XoValueRetainAs(kXoEmptyData);
            return true;
        }
        if (!ShrinkToLength(record)) return false;
        // The same record becomes the immutable value, with neither a new record nor a copy of the
        // bytes. ShrinkToLength comes first because it can fail, and then the value must still be
        // mutable.
        record->flags &= ~kFlagMutable;
        r_copy = data;
        return true;
    }
    // Others still hold the mutable value, so it stays mutable and shares its bytes with the
    // result. Further copies only retain the target until the next edit.
    if (!MakeIndirect(record)) return false;
    r_copy = XoValueRetainAs(record->target);
    if (release) XoValueRelease(data);
    return true;
}

// The immutable form a mutable copy reads through to, retained.
bool ImmutableForm(XoDataRef data, XoDataRef& r_form) {
    DataRecord* record = RecordOf(data);
    if (!IsMutable(record)) {
        r_form = XoValueRetainAs(data);
        return true;
    }
    if (!IsIndirect(record) && !MakeIndirect(record)) return false;
    r_form = XoValueRetainAs(record->target);
    return true;
}

bool MutableCopyData(XoDataRef data, bool release, XoDataRef& r_copy) {
    DataRecord* record = RecordOf(data);
    // A sole holder that gives up its reference gets the same record back, now mutable. An
    // interned value is excluded because the uniquing table still relies on its bytes.
    if (release && record->references == 1 && (record->flags & kXoValueFlagInterned) == 0) {
        record->flags |= kFlagMutable;
        r_copy = data;
        return true;
    }
    DataRecord* copy = nullptr;
    // Made before ImmutableForm, so that running out of memory here leaves data in its direct
    // form.
    if (!NewRecord(kFlagMutable | kFlagIndirect, copy)) return false;
    XoDataRef form = nullptr;
    if (!ImmutableForm(data, form)) {
        XoValueRelease(copy);
        return false;
    }
    // Copying a mutable value leaves both sides on one target with two references. Whichever is
    // edited first copies the bytes and drops its reference; the other is then the sole holder,
    // and its next edit takes the buffer without copying.
    copy->target = form;
    if (release) XoValueRelease(data);
    r_copy = copy;
    return true;
}

// --- value-layer hooks -------------------------------------------------------------------------

void FinalizeData(XoValueRef value) {
    // The form decides what is owned: a reference to the target or the buffer itself, never both.
    DataRecord* record = RecordOf(value);
    if (IsIndirect(record))
        XoValueRelease(record->target);
    else
        XoMemoryDeallocate(record->bytes);
}

bool CopyDataValue(XoValueRef value, bool release, XoValueRef& r_copy) {
    XoDataRef copy = nullptr;
    if (!CopyData(static_cast<XoDataRef>(value), release, copy)) return false;
    r_copy = copy;
    return true;
}

bool EqualData(XoValueRef a, XoValueRef b) {
    return XoDataIsEqualTo(static_cast<XoDataRef>(a), static_cast<XoDataRef>(b));
}

// Hashes the bytes that reads see, so a mutable value and its immutable copy, which compare equal,
// also hash alike.
uint32_t HashData(XoValueRef value) {
    const DataRecord* contents = Contents(static_cast<XoDataRef>(value));
    return XoHashBytes(contents->bytes, contents->length);
}

// Gives the length and not the bytes: twelve bytes read as "<data: 12 B>".
bool DescribeData(XoValueRef value, XoStringRef& r_description) {
    return XoStringFormat(r_description, "<data: %u B>", XoDataGetLength(static_cast<XoDataRef>(value)));
}

const XoValueKindOperations kDataOperations = {
    .finalize = FinalizeData,
    .copy = CopyDataValue,
    .equal = EqualData,
    .hash = HashData,
    .describe = DescribeData,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

} // namespace

// --- creation and copying -----------------------------------------------------------------------

bool XoDataCreateWithBytes(const uint8_t* bytes, uint32_t count, XoDataRef& r_data) {
    return CreateCopyOfBytes(bytes, count, r_data);
}

// Takes over `bytes` on success, even when the result is the empty value, and leaves them to the
// caller on failure. They must come from the memory unit's allocator, since they are later freed
// or resized there.
bool XoDataCreateWithBytesAndRelease(uint8_t* bytes, uint32_t count, XoDataRef& r_data) {
    if (count == 0 || bytes == nullptr) {
        XoMemoryDeallocate(bytes);
        r_data = XoValueRetainAs(kXoEmptyData);
        return true;
    }
    return NewImmutable(bytes, count, r_data);
}

// Either part may be mutable, and both may be the same value: the parts are only read, and the
// result has a buffer of its own.
bool XoDataCreateWithData(XoDataRef& r_data, XoDataRef first, XoDataRef second) {
    const DataRecord* a = Contents(first);
    const DataRecord* b = Contents(second);
    uint64_t total = uint64_t(a->length) + b->length;
    if (total > kXoDataMaxLength) return XoErrorThrowOutOfMemory();
    if (total == 0) {
        r_data = XoValueRetainAs(kXoEmptyData);
        return true;
    }
    uint8_t* bytes = nullptr;
    if (!XoMemoryAllocateTyped(size_t(total), bytes)) return false;
    MoveBytes(bytes, a->bytes, a->length);
    MoveBytes(bytes + a->length, b->bytes, b->length);
    if (!NewImmutable(bytes, uint32_t(total), r_data)) {
        XoMemoryDeallocate(bytes);
        return false;
    }
    return true;
}

bool XoDataConvertStringToData(XoStringRef string, XoDataRef& r_data) {
    // Holds the native copy until its characters have been copied, since the pointer below reads
    // from it.
    XoAutoRef<XoString> native;
    if (!XoStringNativeCopy(string, native.out())) return false;
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(native.get(), length);
    return CreateCopyOfBytes(reinterpret_cast<const uint8_t*>(chars), length, r_data);
}

// The value starts with a length of `count`, not merely room for it, and the buffer is exactly
// full, so the first added byte makes it grow.
bool XoDataCreateMutable(uint32_t count, XoDataRef& r_data) {
    if (count > kXoDataMaxLength) return XoErrorThrowOutOfMemory();
    DataRecord* record = nullptr;
    if (!NewRecord(kFlagMutable, record)) return false;
    if (count != 0) {
        if (!XoMemoryAllocateTyped(count, record->bytes)) {
            XoValueRelease(record);
            return false;
        }
        record->length = count;
        record->capacity = count;
    }
    r_data = record;
    return true;
}

bool XoDataCopy(XoDataRef data, XoDataRef& r_copy) {
    return CopyData(data, false, r_copy);
}
bool XoDataCopyAndRelease(XoDataRef data, XoDataRef& r_copy) {
    return CopyData(data, true, r_copy);
}
bool XoDataMutableCopy(XoDataRef data, XoDataRef& r_copy) {
    return MutableCopyData(data, false, r_copy);
}
bool XoDataMutableCopyAndRelease(XoDataRef data, XoDataRef& r_copy) {
    return MutableCopyData(data, true, r_copy);
}

bool XoDataCopyRange(XoDataRef data, uint32_t start, uint32_t count, XoDataRef& r_data) {
    const DataRecord* contents = Contents(data);
    uint32_t s, e;
    ClampRange(contents->length, start, count, s, e);
    // Tested before the whole-value case, so a one-byte range gives the shared value for that byte
    // even when it is all of data.
    if (e - s == 1) {
        r_data = XoValueRetainAs(g_single_bytes[contents->bytes[s]]);
        return true;
    }
    // Only an immutable value can stand for its own range; a mutable one could change later under
    // the holder of the result.
    if (s == 0 && e == contents->length && !IsMutable(RecordOf(data))) {
        r_data = XoValueRetainAs(data);
        return true;
    }
    return CreateCopyOfBytes(contents->bytes + s, e - s, r_data);
}

bool XoDataCopyRangeAndRelease(XoDataRef data, uint32_t start, uint32_t count, XoDataRef& r_data) {
    // On failure the caller still holds data.
    if (!XoDataCopyRange(data, start, count, r_data)) return false;
    XoValueRelease(data);
    return true;
}

// --- reading ------------------------------------------------------------------------------------

bool XoDataIsMutable(XoDataRef data) {
    return IsMutable(RecordOf(data));
}
bool XoDataIsEmpty(XoDataRef data) {
    return Contents(data)->length == 0;
}
uint32_t XoDataGetLength(XoDataRef data) {
    return Contents(data)->length;
}
// Null is possible for an empty value. The pointer holds only until the next edit, which may move
// the buffer, and for a sharing value it points into the bytes of the common target.
uint8_t* XoDataGetBytePtr(XoDataRef data) {
    return Contents(data)->bytes;
}

bool XoDataGetByteAtIndex(XoDataRef data, uint32_t index, uint8_t& r_byte) {
    const DataRecord* contents = Contents(data);
    if (index >= contents->length) return ThrowGeneric("data index beyond the end");
    r_byte = contents->bytes[index];
    return true;
}

bool XoDataIsEqualTo(XoDataRef a, XoDataRef b) {
    if (a == b) return true;
    std::span<const uint8_t> x = BytesOf(a), y = BytesOf(b);
    // Passing both ends makes different lengths unequal without reading past the shorter value.
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

int32_t XoDataCompareTo(XoDataRef a, XoDataRef b) {
    std::span<const uint8_t> x = BytesOf(a), y = BytesOf(b);
    // The first differing byte decides, compared as unsigned. If there is none, one value begins
    // with the other and the difference in length decides: {1, 2} against {1, 2, 3, 4} gives -2.
    auto [p, q] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    if (p != x.end() && q != y.end()) return *p < *q ? -1 : 1;
    int64_t difference = int64_t(x.size()) - int64_t(y.size());
    // Lengths are unsigned 32-bit numbers, so their difference can lie outside int32_t; clamping
    // keeps its sign.
    return int32_t(std::clamp<int64_t>(difference, INT32_MIN, INT32_MAX));
}

bool XoDataContains(XoDataRef data, XoDataRef needle) {
    std::span<const uint8_t> hay = BytesOf(data), pin = BytesOf(needle);
    // An empty needle is contained in everything, although the index searches below report it as
    // not found.
    return pin.empty() || std::search(hay.begin(), hay.end(), pin.begin(), pin.end()) != hay.end();
}

bool XoDataBeginsWith(XoDataRef data, XoDataRef prefix) {
    std::span<const uint8_t> hay = BytesOf(data), pin = BytesOf(prefix);
    return pin.size() <= hay.size() && std::equal(pin.begin(), pin.end(), hay.begin());
}

bool XoDataEndsWith(XoDataRef data, XoDataRef suffix) {
    std::span<const uint8_t> hay = BytesOf(data), pin = BytesOf(suffix);
    // The size test comes first, because otherwise the start position could lie before the
    // beginning of the value.
    return pin.size() <= hay.size() && std::equal(pin.begin(), pin.end(), hay.end() - pin.size());
}

bool XoDataFirstIndexOf(XoDataRef data, XoDataRef needle, uint32_t start, uint32_t count,
                        uint32_t& r_offset) {
    std::span<const uint8_t> range = RangeOf(data, start, count), pin = BytesOf(needle);
    if (pin.empty() || pin.size() > range.size()) return false;
    auto found = std::search(range.begin(), range.end(), pin.begin(), pin.end());
    if (found == range.end()) return false;
    // Counted from the clamped start of the range, not from the start of the data: with start 5, a
    // match at byte 7 gives 2. The match must lie wholly inside the range.
    r_offset = uint32_t(found - range.begin());
    return true;
}

bool XoDataLastIndexOf(XoDataRef data, XoDataRef needle, uint32_t start, uint32_t count, uint32_t& r_offset) {
    std::span<const uint8_t> range = RangeOf(data, start, count), pin = BytesOf(needle);
    if (pin.empty() || pin.size() > range.size()) return false;
    // Finds the match that starts last, which may overlap an earlier one: the bytes {1, 1} in {1,
    // 1, 1} are found at offset 1.
    auto found = std::find_end(range.begin(), range.end(), pin.begin(), pin.end());
    if (found == range.end()) return false;
    r_offset = uint32_t(found - range.begin());
    return true;
}

// --- editing ------------------------------------------------------------------------------------

bool XoDataAppend(XoDataRef data, XoDataRef other) {
    return EditWithData(data, other, [data](const uint8_t* bytes, uint32_t n) {
        // The start is clamped to the current length, so UINT32_MAX means the end, and the length
        // need not be read before the value has its own bytes.
        return EditBytes(data, UINT32_MAX, 0, bytes, n);
    });
}

bool XoDataAppendBytes(XoDataRef data, const uint8_t* bytes, uint32_t count) {
    return EditBytes(data, UINT32_MAX, 0, bytes, count);
}

bool XoDataAppendByte(XoDataRef data, uint8_t byte) {
    return EditBytes(data, UINT32_MAX, 0, &byte, 1);
}

bool XoDataPrepend(XoDataRef data, XoDataRef other) {
    return EditWithData(data, other,
                        [data](const uint8_t* bytes, uint32_t n) { return EditBytes(data, 0, 0, bytes, n); });
}

bool XoDataPrependBytes(XoDataRef data, const uint8_t* bytes, uint32_t count) {
    return EditBytes(data, 0, 0, bytes, count);
}

bool XoDataPrependByte(XoDataRef data, uint8_t byte) {
    return EditBytes(data, 0, 0, &byte, 1);
}

bool XoDataInsert(XoDataRef data, uint32_t at, XoDataRef other) {
    return EditWithData(data, other, [data, at](const uint8_t* bytes, uint32_t n) {
        return InsertBytesAt(data, at, bytes, n);
    });
}

bool XoDataInsertBytes(XoDataRef data, uint32_t at, const uint8_t* bytes, uint32_t count) {
    return InsertBytesAt(data, at, bytes, count);
}

bool XoDataRemove(XoDataRef data, uint32_t start, uint32_t count) {
    // Replaces the range by nothing; the null pointer is never read because n is 0. A range past
    // the end is clamped and removes what there is.
    return EditBytes(data, start, count, nullptr, 0);
}

bool XoDataReplace(XoDataRef data, uint32_t start, uint32_t count, XoDataRef other) {
    return EditWithData(data, other, [data, start, count](const uint8_t* bytes, uint32_t n) {
        return EditBytes(data, start, count, bytes, n);
    });
}

bool XoDataReplaceBytes(XoDataRef data, uint32_t start, uint32_t count, const uint8_t* bytes,
                        uint32_t byte_count) {
    return EditBytes(data, start, count, bytes, byte_count);
}

bool XoDataReverse(XoDataRef data) {
    DataRecord* record = nullptr;
    if (!PrepareEdit(data, record)) return false;
    std::reverse(record->bytes, record->bytes + record->length);
    return true;
}

bool XoDataPad(XoDataRef data, uint8_t byte, uint32_t count) {
    DataRecord* record = nullptr;
    if (!PrepareEdit(data, record)) return false;
    // Saved first, since MakeRoom raises the length and the fill must begin at the old end.
    uint32_t at = record->length;
    if (!MakeRoom(record, at, count)) return false;
    std::fill_n(record->bytes + at, count, byte);
    return true;
}

// --- the data unit ------------------------------------------------------------------------------

bool XoDataInitialize() {
    // Registered before the first record of this kind is made.
    XoValueRegisterKind(kXoValueTypeCodeData, &kDataOperations);
    DataRecord* empty = nullptr;
    // Built directly, because CreateCopyOfBytes answers a count of 0 by retaining kXoEmptyData,
    // which is still null here.
    if (!NewRecord(0, empty)) return false;
    kXoEmptyData = empty;
    void* table = nullptr;
    if (!XoMemoryNewArray(kSingleByteCount, sizeof(XoDataRef), table)) return false;
    g_single_bytes = static_cast<XoDataRef*>(table);
    // The counter is an int, as a uint8_t would wrap from 255 to 0 and the loop would never end.
    for (int byte = 0; byte < kSingleByteCount; ++byte) {
        uint8_t value = uint8_t(byte);
        if (!CreateCopyOfBytes(&value, 1, g_single_bytes[byte])) return false;
    }
    return true;
}

void XoDataFinalize() {
    // The table is null when start-up failed before making it. Both globals are set to null again,
    // so the unit can be initialized afresh.
    if (g_single_bytes != nullptr) {
        for (int byte = 0; byte < kSingleByteCount; ++byte)
            XoValueRelease(g_single_bytes[byte]);
        XoMemoryDeleteArray(g_single_bytes);
        g_single_bytes = nullptr;
    }
    XoValueRelease(kXoEmptyData);
    kXoEmptyData = nullptr;
}

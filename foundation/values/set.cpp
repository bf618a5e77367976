// Sets: bit vectors of 32-bit limbs, their copies and the set operations.
#include "foundation/values/set.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace {

// Stores a set of unsigned indices as an array of 32-bit limbs, one bit per index, with limbs
// beyond the array counting as zero. Two arrays of different length can therefore hold the same
// set, and equality, hashing and the emptiness test are written to ignore trailing zero limbs. The
// changing operations work in place on mutable sets and refuse immutable ones, growing the array
// when a higher index arrives. Copies share immutable sets, and the releasing forms can flip the
// mutable flag when the caller holds the only reference. XoSetsInitialize must run first, since it
// registers the hooks and creates the shared empty set.
constexpr uint32_t kFlagMutable = 1u << 0;
// Index i lives in limb i / 32 at bit i % 32: index 37 is bit 5 of limb 1.
constexpr uint32_t kLimbBits = 32;

// The record owns limbs, which may be null when limb_count is 0. Trailing limbs may be zero, so
// limb_count says nothing about the highest member.
struct SetRecord : XoSet {
    uint32_t* limbs = nullptr;
    uint32_t limb_count;
};

// Holds one reference from XoSetsInitialize to XoSetsFinalize; creation from zero indices hands
// out further references to it.
XoSetRef g_empty_set = nullptr;

SetRecord* RecordOf(XoSetRef set) {
    return static_cast<SetRecord*>(set);
}
SetRecord* RecordOf(XoValueRef value) {
    return RecordOf(static_cast<XoSetRef>(value));
}
bool IsMutable(const SetRecord* record) {
    return (record->flags & kFlagMutable) != 0;
}

// Reads past the end as zero, which lets sets of different lengths be compared without growing
// either.
uint32_t LimbAt(const SetRecord* record, uint32_t index) {
    return index < record->limb_count ? record->limbs[index] : 0;
}

// The limb count without trailing zero limbs: what equality and hashing look at.
uint32_t SignificantLimbs(const SetRecord* record) {
    // Limbs {5, 0, 0} give 1; an array of zeros, or none at all, gives 0.
    uint32_t count = record->limb_count;
    while (count > 0 && record->limbs[count - 1] == 0)
        --count;
    return count;
}

// Takes over the limb array without copying it. On failure the array still belongs to the caller,
// which is why NewCopy and XoSetCreateWithIndices free it themselves.
bool NewSet(uint32_t flags, uint32_t* limbs, uint32_t limb_count, XoSetRef& r_set) {
    SetRecord* record = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeSet, record)) return false;
    record->flags |= flags;
    record->limbs = limbs;
    record->limb_count = limb_count;
    r_set = record;
    return true;
}

// A new set with a copy of the source's limbs.
bool NewCopy(const SetRecord* source, uint32_t flags, XoSetRef& r_set) {
    uint32_t* limbs = nullptr;
    // A source without limbs needs no block; the copy then starts with a null array, as a new
    // mutable set does.
    if (source->limb_count != 0) {
        void* block = nullptr;
        if (!XoMemoryAllocateCopy(source->limbs, size_t(source->limb_count) * sizeof(uint32_t), block))
            return false;
        limbs = static_cast<uint32_t*>(block);
    }
    if (!NewSet(flags, limbs, source->limb_count, r_set)) {
        XoMemoryDeallocate(limbs);
        return false;
    }
    return true;
}

// Grows the limb array to `count` limbs, the new ones zero.
bool Grow(SetRecord* record, uint32_t count) {
    if (count <= record->limb_count) return true;
    // The resize works on local copies, and the record is updated only once it succeeds, so a
    // failed growth leaves the set's fields as they were.
    void* limbs = record->limbs;
    uint32_t limb_count = record->limb_count;
    if (!XoMemoryResizeArray(count, sizeof(uint32_t), limbs, limb_count)) return false;
    record->limbs = static_cast<uint32_t*>(limbs);
    record->limb_count = limb_count;
    return true;
}

bool CopySet(XoSetRef set, bool release, XoSetRef& r_copy) {
    SetRecord* record = RecordOf(set);
    // An immutable set is its own copy: the releasing form passes the caller's reference on, the
    // other adds one.
    if (!IsMutable(record)) {
        r_copy = release ? set : XoValueRetainAs(set);
        return true;
    }
    // With a single reference no other holder can notice the change, so the set is frozen in place
    // instead of copied.
    if (release && record->references == 1) {
        record->flags &= ~kFlagMutable;
        r_copy = set;
        return true;
    }
    // The caller's reference is given up only after the copy exists; on failure it is still the
    // caller's.
    if (!NewCopy(record, 0, r_copy)) return false;
    if (release) XoValueRelease(set);
    return true;
}

bool MutableCopySet(XoSetRef set, bool release, XoSetRef& r_copy) {
    SetRecord* record = RecordOf(set);
    // An interned set must stay as the uniquing table knows it.
    if (release && record->references == 1 && (record->flags & kXoValueFlagInterned) == 0) {
        record->flags |= kFlagMutable;
        r_copy = set;
        return true;
    }
    if (!NewCopy(record, kFlagMutable, r_copy)) return false;
    if (release) XoValueRelease(set);
    return true;
}

// --- value-layer hooks -------------------------------------------------------------------------

void FinalizeSet(XoValueRef value) {
    XoMemoryDeleteArray(RecordOf(value)->limbs);
}

bool CopySetValue(XoValueRef value, bool release, XoValueRef& r_copy) {
    XoSetRef copy = nullptr;
    if (!CopySet(static_cast<XoSetRef>(value), release, copy)) return false;
    r_copy = copy;
    return true;
}

bool EqualSets(XoValueRef a, XoValueRef b) {
    return XoSetIsEqualTo(static_cast<XoSetRef>(a), static_cast<XoSetRef>(b));
}

// Each significant limb as four little-endian bytes, so equal sets hash equally whatever their
// trailing zero limbs.
uint32_t HashSet(XoValueRef value) {
    const SetRecord* record = RecordOf(value);
    // Must look at the same limbs as XoSetIsEqualTo. An empty set hashes to 0 however many zero
    // limbs it carries.
    uint32_t hash = 0;
    uint32_t count = SignificantLimbs(record);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t limb = record->limbs[i];
        const uint8_t bytes[4] = {uint8_t(limb), uint8_t(limb >> 8), uint8_t(limb >> 16),
                                  uint8_t(limb >> 24)};
        hash = XoHashBytesStream(hash, bytes, sizeof bytes);
    }
    return hash;
}

// "{" then the members in ascending order joined by "," then "}".
bool DescribeSet(XoValueRef value, XoStringRef& r_description) {
    XoSetRef set = static_cast<XoSetRef>(value);
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out()) || !XoStringAppendNativeChar(text.get(), '{')) return false;
    uint32_t position = 0;
    uint32_t index = 0;
    bool first = true;
    while (XoSetIterate(set, position, index)) {
        // Room for a comma and the ten digits of 4294967295, eleven characters; no terminator is
        // written because the length is passed along.
        char digits[12];
        char* end = digits;
        if (!first) *end++ = ',';
        end = std::to_chars(end, digits + sizeof digits, index).ptr;
        if (!XoStringAppendNativeChars(text.get(), digits, uint32_t(end - digits))) return false;
        first = false;
    }
    if (!XoStringAppendNativeChar(text.get(), '}')) return false;
    XoStringRef frozen = nullptr;
    if (!XoStringCopyAndRelease(text.get(), frozen)) return false;
    // The copy consumed the reference, so the holder gives it up here to avoid a second release.
    text.take();
    r_description = frozen;
    return true;
}

const XoValueKindOperations kSetOperations = {
    .finalize = FinalizeSet,
    .copy = CopySetValue,
    .equal = EqualSets,
    .hash = HashSet,
    .describe = DescribeSet,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

} // namespace

// --- creation and copying -----------------------------------------------------------------------

bool XoSetCreateWithIndices(const uint32_t* indices, uint32_t count, XoSetRef& r_set) {
    // Must come before the search for the highest index, which would otherwise dereference the end
    // of an empty range.
    if (count == 0) {
        r_set = XoValueRetainAs(g_empty_set);
        return true;
    }
    uint32_t highest = *std::max_element(indices, indices + count);
    // Sized by the highest index, not by the count: {3, 40} needs 40 / 32 + 1 = 2 limbs, and a
    // single large index needs an array reaching up to it.
    uint32_t limb_count = highest / kLimbBits + 1;
    void* block = nullptr;
    if (!XoMemoryNewArray(limb_count, sizeof(uint32_t), block)) return false;
    uint32_t* limbs = static_cast<uint32_t*>(block);
    // Bits are or-ed in, so order and duplicates do not matter, but the new array has to start out
    // zeroed. For {3, 40} limb 0 becomes 8 and limb 1 becomes 256.
    for (uint32_t i = 0; i < count; ++i)
        limbs[indices[i] / kLimbBits] |= 1u << (indices[i] % kLimbBits);
    if (!NewSet(0, limbs, limb_count, r_set)) {
        XoMemoryDeleteArray(limbs);
        return false;
    }
    return true;
}

bool XoSetCreateSingleton(uint32_t index, XoSetRef& r_set) {
    return XoSetCreateWithIndices(&index, 1, r_set);
}

// On success the set owns the array and frees it when finalized, so the caller must not use or
// free it afterwards.
bool XoSetCreateWithLimbsAndRelease(uint32_t* limbs, uint32_t limb_count, XoSetRef& r_set) {
    return NewSet(0, limbs, limb_count, r_set);
}

bool XoSetCreateMutable(XoSetRef& r_set) {
    return NewSet(kFlagMutable, nullptr, 0, r_set);
}

bool XoSetCopy(XoSetRef set, XoSetRef& r_copy) {
    return CopySet(set, false, r_copy);
}
bool XoSetCopyAndRelease(XoSetRef set, XoSetRef& r_copy) {
    return CopySet(set, true, r_copy);
}
bool XoSetMutableCopy(XoSetRef set, XoSetRef& r_copy) {
    return MutableCopySet(set, false, r_copy);
}
bool XoSetMutableCopyAndRelease(XoSetRef set, XoSetRef& r_copy) {
    return MutableCopySet(set, true, r_copy);
}

XoSetRef XoSetGetEmpty() {
    // Lent: no reference is added, so a caller that keeps the set must retain it.
    return g_empty_set;
}

// --- reading ------------------------------------------------------------------------------------

bool XoSetIsMutable(XoSetRef set) {
    return IsMutable(RecordOf(set));
}
bool XoSetIsEmpty(XoSetRef set) {
    return SignificantLimbs(RecordOf(set)) == 0;
}

bool XoSetIsEqualTo(XoSetRef a, XoSetRef b) {
    const SetRecord* x = RecordOf(a);
    const SetRecord* y = RecordOf(b);
    // Runs to the longer length, so extra limbs in either set matter only if they hold a bit.
    uint32_t count = std::max(x->limb_count, y->limb_count);
    for (uint32_t i = 0; i < count; ++i)
        if (LimbAt(x, i) != LimbAt(y, i)) return false;
    return true;
}

bool XoSetContains(XoSetRef a, XoSetRef b) {
    const SetRecord* x = RecordOf(a);
    const SetRecord* y = RecordOf(b);
    // True when b has no bit that a lacks. With a = {1, 2} (6) and b = {2} (4), 4 & ~6 is 0, so a
    // contains b. An empty b is contained in every set.
    for (uint32_t i = 0; i < y->limb_count; ++i)
        if ((y->limbs[i] & ~LimbAt(x, i)) != 0) return false;
    return true;
}

bool XoSetIntersects(XoSetRef a, XoSetRef b) {
    const SetRecord* x = RecordOf(a);
    const SetRecord* y = RecordOf(b);
    // Limbs that only one set has cannot hold a common member, so the shorter length is enough.
    uint32_t count = std::min(x->limb_count, y->limb_count);
    for (uint32_t i = 0; i < count; ++i)
        if ((x->limbs[i] & y->limbs[i]) != 0) return true;
    return false;
}

bool XoSetContainsIndex(XoSetRef set, uint32_t index) {
    return (LimbAt(RecordOf(set), index / kLimbBits) >> (index % kLimbBits) & 1u) != 0;
}

bool XoSetIterate(XoSetRef set, uint32_t& x_position, uint32_t& r_index) {
    const SetRecord* record = RecordOf(set);
    // Position and limb number are widened to 64 bits so that the loop and the index arithmetic
    // cannot wrap. For {3, 40} at position 4, the mask clears bit 3 of limb 0, limb 1 yields bit
    // 8, and the answer is 40 with the position moved to 41.
    uint64_t position = x_position;
    for (uint64_t limb = position / kLimbBits; limb < record->limb_count; ++limb) {
        uint32_t bits = record->limbs[limb];
        // Only the bits at or after the position count in its own limb.
        if (limb == position / kLimbBits) bits &= ~0u << (position % kLimbBits);
        if (bits != 0) {
            uint32_t index = uint32_t(limb * kLimbBits + uint32_t(std::countr_zero(bits)));
            r_index = index;
            // Past the largest index there is nothing left; the position saturates.
            x_position = index == UINT32_MAX ? UINT32_MAX : index + 1;
            return true;
        }
    }
    return false;
}

// --- changing -----------------------------------------------------------------------------------

bool XoSetIncludeIndex(XoSetRef set, uint32_t index) {
    SetRecord* record = RecordOf(set);
    // An immutable set is refused with a plain false; no error is raised here.
    if (!IsMutable(record)) return false;
    if (!Grow(record, index / kLimbBits + 1)) return false;
    record->limbs[index / kLimbBits] |= 1u << (index % kLimbBits);
    return true;
}

bool XoSetExcludeIndex(XoSetRef set, uint32_t index) {
    SetRecord* record = RecordOf(set);
    if (!IsMutable(record)) return false;
    // An index beyond the array is already absent, so nothing grows and the call still succeeds.
    if (index / kLimbBits < record->limb_count)
        record->limbs[index / kLimbBits] &= ~(1u << (index % kLimbBits));
    return true;
}

bool XoSetUnion(XoSetRef set, XoSetRef other) {
    SetRecord* record = RecordOf(set);
    const SetRecord* source = RecordOf(other);
    if (!IsMutable(record)) return false;
    // Growing comes before any bit is changed, so a failure leaves the members as they were, and
    // afterwards each source limb has a counterpart to be or-ed into.
    if (!Grow(record, source->limb_count)) return false;
    for (uint32_t i = 0; i < source->limb_count; ++i)
        record->limbs[i] |= source->limbs[i];
    return true;
}

bool XoSetIntersect(XoSetRef set, XoSetRef other) {
    SetRecord* record = RecordOf(set);
    const SetRecord* source = RecordOf(other);
    if (!IsMutable(record)) return false;
    // Shrinking only lowers the count; the limbs past it read as zero from now on.
    record->limb_count = std::min(record->limb_count, source->limb_count);
    // The count is already cut to the shorter length, so both arrays can be indexed: {3, 40} with
    // {3} drops to one limb and keeps 3.
    for (uint32_t i = 0; i < record->limb_count; ++i)
        record->limbs[i] &= source->limbs[i];
    return true;
}

bool XoSetDifference(XoSetRef set, XoSetRef other) {
    SetRecord* record = RecordOf(set);
    const SetRecord* source = RecordOf(other);
    if (!IsMutable(record)) return false;
    // Limbs beyond the source have nothing to remove and stay as they are; the array does not
    // shrink even if it ends in zeros.
    uint32_t count = std::min(record->limb_count, source->limb_count);
    for (uint32_t i = 0; i < count; ++i)
        record->limbs[i] &= ~source->limbs[i];
    return true;
}

// --- the sets unit ------------------------------------------------------------------------------

bool XoSetsInitialize() {
    XoValueRegisterKind(kXoValueTypeCodeSet, &kSetOperations);
    // The result is that of creating the empty set, so a failed allocation fails the whole unit's
    // start.
    return NewSet(0, nullptr, 0, g_empty_set);
}

void XoSetsFinalize() {
    // Drops the unit's own reference; a holder that retained the empty set keeps it alive.
    XoValueRelease(g_empty_set);
    g_empty_set = nullptr;
}

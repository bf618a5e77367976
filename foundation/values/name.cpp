// Names and the process-wide name table that keeps them unique.
//
// The table is an array of bucket chains; the bucket count is a power of two, never below
// 1024. It doubles when the groups reach the buckets and shrinks, when a new group finds fewer
// groups than a sixteenth of the buckets, to twice the groups. Within a chain the names of one
// caseless group are adjacent: the group's key first, then its variants, the newest variant
// right after the key. All names of a group share the caseless hash, so they share a bucket.
// Each bucket keeps a filter of the hashes in its chain, so that looking for a name that is not
// there mostly reads no name at all. The table holds no references: a name leaves it when it is
// destroyed, and every variant holds a reference on its key.
#include "foundation/values/name.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <charconv>
#include <cstring>

XoNameRef kXoEmptyName = nullptr;
XoNameRef kXoTrueName = nullptr;
XoNameRef kXoFalseName = nullptr;

namespace {

constexpr uint32_t kMinimumBucketCount = 1024;

struct NameRecord : XoName {
    NameRecord* next = nullptr;
    NameRecord* key; // the group's key; a key refers to itself
    XoStringRef string = nullptr;
    uint32_t hash; // caseless hash of the text (normalised and caseless options)
};

// A bucket: its chain and a filter of its names' hashes. Bit (hash >> 27) is set for every name
// in the chain, and may stay set for names gone since (it is cleared when the chain empties or
// the table resizes): a search for a hash whose bit is clear reads no name.
struct Bucket {
    NameRecord* first;
    uint32_t hashes;
};

uint32_t FilterBit(uint32_t hash) {
    return 1u << (hash >> 27);
}

struct NameTable {
    Bucket* buckets = nullptr;
    uint32_t bucket_count = 0;
    uint32_t group_count = 0;
};

NameTable g_table;

NameRecord* RecordOf(XoNameRef name) {
    return static_cast<NameRecord*>(name);
}
bool IsKey(const NameRecord* name) {
    return name->key == name;
}
Bucket& BucketOf(uint32_t hash) {
    return g_table.buckets[hash & (g_table.bucket_count - 1)];
}
// The first name of the hash's chain, or null when the filter says no name has the hash.
NameRecord* ChainFor(uint32_t hash) {
    const Bucket& bucket = BucketOf(hash);
    return (bucket.hashes & FilterBit(hash)) != 0 ? bucket.first : nullptr;
}

// Moves the chains of buckets [first, last) to their index under `mask`, in runs of
// consecutive names with the same new index, so every group stays in one piece. The chains'
// names lie anywhere: the first two of the buckets a little further on are asked for ahead, so
// that their reads overlap.
void Redistribute(uint32_t first, uint32_t last, uint32_t mask) {
    constexpr uint32_t kAhead = 8;
    for (uint32_t bucket = first; bucket < last; ++bucket) {
        if (bucket + 2 * kAhead < last) __builtin_prefetch(g_table.buckets[bucket + 2 * kAhead].first, 1);
        if (bucket + kAhead < last) {
            if (const NameRecord* ahead = g_table.buckets[bucket + kAhead].first)
                __builtin_prefetch(ahead->next, 1);
        }
        Bucket& source = g_table.buckets[bucket];
        uint32_t kept = 0;
        NameRecord** link = &source.first;
        while (*link != nullptr) {
            NameRecord* run_first = *link;
            uint32_t target = run_first->hash & mask;
            uint32_t bits = FilterBit(run_first->hash);
            NameRecord* run_last = run_first;
            while (run_last->next != nullptr && (run_last->next->hash & mask) == target) {
                run_last = run_last->next;
                bits |= FilterBit(run_last->hash);
            }
            if (target == bucket) {
                kept |= bits;
                link = &run_last->next;
                continue;
            }
            *link = run_last->next;
            Bucket& destination = g_table.buckets[target];
            run_last->next = destination.first;
            destination.first = run_first;
            destination.hashes |= bits;
        }
        source.hashes = kept;
    }
}

// Doubles the bucket array; a failure leaves the table as it was and raises nothing. The buckets
// move to a new block rather than a resized one: a large table, read at random places, then
// lies on huge pages from its first write.
void GrowTable() {
    uint32_t old_count = g_table.bucket_count;
    void* block = nullptr;
    if (!XoErrorAllocateQuietly([&] { return XoMemoryNewArray(old_count * 2, sizeof(Bucket), block); }))
        return;
    std::memcpy(block, g_table.buckets, size_t(old_count) * sizeof(Bucket));
    XoMemoryDeleteArray(g_table.buckets);
    g_table.buckets = static_cast<Bucket*>(block);
    g_table.bucket_count = old_count * 2;
    Redistribute(0, old_count, old_count * 2 - 1);
}

// Shrinks the bucket array in one step to twice the groups (a power of two, never below the
// minimum). The chains move to the lower part first, so when the smaller block cannot be had
// the table goes on in the lower part of the larger one.
void ShrinkTable() {
    uint32_t old_count = g_table.bucket_count;
    uint32_t new_count = kMinimumBucketCount;
    while (new_count < old_count && new_count / 2 < g_table.group_count + 1)
        new_count *= 2;
    if (new_count >= old_count) return;
    Redistribute(new_count, old_count, new_count - 1);
    g_table.bucket_count = new_count;
    void* block = g_table.buckets;
    uint32_t count = old_count;
    if (XoErrorAllocateQuietly([&] { return XoMemoryResizeArray(new_count, sizeof(Bucket), block, count); }))
        g_table.buckets = static_cast<Bucket*>(block);
}

// The key of the group whose text equals `string` under the normalised caseless options.
NameRecord* FindGroup(XoStringRef string, uint32_t hash) {
    NameRecord* name = ChainFor(hash);
    while (name != nullptr) {
        if (name->hash == hash && XoStringIsEqualTo(string, name->string, kXoStringOptionsNormalizedCaseless))
            return name;
        NameRecord* key = name;
        do
            name = name->next;
        while (name != nullptr && name->key == key);
    }
    return nullptr;
}

// Whether the name's text is exactly the native characters: a length test and a byte
// comparison when the name's text is native too.
bool HasNativeText(const NameRecord* name, const char* chars, uint32_t count) {
    if (const char* own = XoStringGetNativeCharPtr(name->string))
        return XoStringGetLength(name->string) == count && std::memcmp(own, chars, count) == 0;
    return XoStringIsEqualToNativeChars(name->string, chars, count, kXoStringOptionsExact);
}

bool HasText(const NameRecord* name, XoStringRef string) {
    if (const char* chars = XoStringGetNativeCharPtr(string))
        return HasNativeText(name, chars, XoStringGetLength(string));
    return XoStringIsEqualTo(string, name->string, kXoStringOptionsExact);
}

// The name whose text is exactly `string`, whatever its group: every name of a group shares
// the group's hash, so one walk of the bucket with cheap exact comparisons finds it, and
// the caseless comparison is needed only to place a new name.
NameRecord* FindExact(XoStringRef string, uint32_t hash) {
    for (NameRecord* name = ChainFor(hash); name != nullptr; name = name->next)
        if (name->hash == hash && HasText(name, string)) return name;
    return nullptr;
}

NameRecord* FindExactNative(const char* chars, uint32_t count, uint32_t hash) {
    for (NameRecord* name = ChainFor(hash); name != nullptr; name = name->next)
        if (name->hash == hash && HasNativeText(name, chars, count)) return name;
    return nullptr;
}

// A new name record owning `text` (taken over on success), linked into the table: after
// the key when it joins an existing group, else at the head of its bucket as a new group.
bool AddName(XoStringRef text, uint32_t hash, NameRecord* group_key, XoNameRef& r_name) {
    NameRecord* name = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeName, name)) return false;
    name->string = text;
    name->hash = hash;
    if (group_key != nullptr) {
        name->key = static_cast<NameRecord*>(XoValueRetainAs(group_key));
        name->next = group_key->next;
        group_key->next = name;
    } else {
        // At least as many groups as buckets, not exactly: after a doubling that failed,
        // the next new group tries again. The table shrinks only here too, when a new group
        // finds fewer groups than a sixteenth of the buckets: releasing names never resizes
        // it, so that many names going at once (a large array freed) cost no table work, and
        // a table that empties and fills again does not shrink and grow on every step.
        if (g_table.group_count >= g_table.bucket_count)
            GrowTable();
        else if (g_table.bucket_count > kMinimumBucketCount &&
                 g_table.group_count * 16 < g_table.bucket_count)
            ShrinkTable();
        name->key = name;
        Bucket& bucket = BucketOf(hash);
        name->next = bucket.first;
        bucket.first = name;
        bucket.hashes |= FilterBit(hash);
        ++g_table.group_count;
    }
    r_name = name;
    return true;
}

void Unlink(NameRecord* name) {
    Bucket& bucket = BucketOf(name->hash);
    for (NameRecord** link = &bucket.first; *link != nullptr; link = &(*link)->next) {
        if (*link == name) {
            *link = name->next;
            if (bucket.first == nullptr) bucket.hashes = 0;
            return;
        }
    }
}

void FinalizeName(XoValueRef value) {
    NameRecord* name = RecordOf(static_cast<XoNameRef>(value));
    Unlink(name);
    if (IsKey(name)) {
        --g_table.group_count;
    } else {
        XoValueRelease(name->key);
    }
    XoValueRelease(name->string);
}

uint32_t HashName(XoValueRef value) {
    return RecordOf(static_cast<XoNameRef>(value))->hash;
}

bool DescribeName(XoValueRef value, XoStringRef& r_description) {
    r_description = XoValueRetainAs(RecordOf(static_cast<XoNameRef>(value))->string);
    return true;
}

// Names are unique: equality is identity, which the value layer answers itself.
const XoValueKindOperations kNameOperations = {
    .finalize = FinalizeName,
    .copy = nullptr,
    .equal = nullptr,
    .hash = HashName,
    .describe = DescribeName,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

// The decimal text of an index: "-" for a negative value, then the digits of the magnitude.
uint32_t FormatIndex(int32_t index, char (&buffer)[12]) {
    return uint32_t(std::to_chars(buffer, buffer + sizeof(buffer), index).ptr - buffer);
}

// The existing name of the index text. Digits and "-" have no case, so its caseless hash is
// the plain hash of its characters.
NameRecord* FindIndexName(int32_t index) {
    char buffer[12];
    uint32_t length = FormatIndex(index, buffer);
    return FindExactNative(buffer, length, XoHashNativeChars(buffer, length));
}

// The name of a text not yet in the table, its caseless hash known: a new key, or a variant
// of the group that its text joins.
bool AddNameForText(XoStringRef string, uint32_t hash, XoNameRef& r_name) {
    XoStringRef text = nullptr;
    if (!XoStringCopy(string, text)) return false;
    if (!AddName(text, hash, FindGroup(string, hash), r_name)) {
        XoValueRelease(text);
        return false;
    }
    return true;
}

} // namespace

bool XoNameCreate(XoStringRef string, XoNameRef& r_name) {
    if (kXoEmptyName != nullptr && XoStringIsEmpty(string)) {
        r_name = XoValueRetainAs(kXoEmptyName);
        return true;
    }
    uint32_t hash = XoStringHash(string, kXoStringOptionsNormalizedCaseless);
    if (NameRecord* name = FindExact(string, hash)) {
        r_name = XoValueRetainAs(name);
        return true;
    }
    return AddNameForText(string, hash, r_name);
}

bool XoNameCreateAndRelease(XoStringRef string, XoNameRef& r_name) {
    if (!XoNameCreate(string, r_name)) return false;
    XoValueRelease(string);
    return true;
}

bool XoNameCreateWithChars(const XoUnichar* units, uint32_t count, XoNameRef& r_name) {
    XoAutoRef<XoString> string;
    if (!XoStringCreateWithChars(units, count, string.out())) return false;
    return XoNameCreate(string.get(), r_name);
}

// An existing name is found from the characters themselves; only a new one needs a string.
bool XoNameCreateWithNativeChars(const char* chars, uint32_t count, XoNameRef& r_name) {
    return XoNameCreateWithNativeCharsAndHash(
        chars, count, XoStringHashNativeChars(chars, count, kXoStringOptionsNormalizedCaseless), r_name);
}

bool XoNameCreateWithNativeCharsAndHash(const char* chars, uint32_t count, uint32_t hash, XoNameRef& r_name) {
    if (count == 0 && kXoEmptyName != nullptr) {
        r_name = XoValueRetainAs(kXoEmptyName);
        return true;
    }
    if (NameRecord* name = FindExactNative(chars, count, hash)) {
        r_name = XoValueRetainAs(name);
        return true;
    }
    XoAutoRef<XoString> string;
    return XoStringCreateWithNativeChars(chars, count, string.out()) &&
           AddNameForText(string.get(), hash, r_name);
}

bool XoNameCreateWithIndex(int32_t index, XoNameRef& r_name) {
    char buffer[12];
    uint32_t length = FormatIndex(index, buffer);
    uint32_t hash = XoHashNativeChars(buffer, length);
    if (NameRecord* name = FindExactNative(buffer, length, hash)) {
        r_name = XoValueRetainAs(name);
        return true;
    }
    XoAutoRef<XoString> string;
    return XoStringCreateWithNativeChars(buffer, length, string.out()) &&
           AddNameForText(string.get(), hash, r_name);
}

XoNameRef XoNameLookupCaseless(XoStringRef string) {
    return FindGroup(string, XoStringHash(string, kXoStringOptionsNormalizedCaseless));
}

XoNameRef XoNameLookupIndex(int32_t index) {
    return FindIndexName(index);
}

XoNameRef XoNameGetCaselessSearchKey(XoNameRef name) {
    return RecordOf(name)->key;
}
XoStringRef XoNameGetString(XoNameRef name) {
    return RecordOf(name)->string;
}
bool XoNameIsEmpty(XoNameRef name) {
    return name == kXoEmptyName;
}

bool XoNameIsEqualTo(XoNameRef a, XoNameRef b, XoStringOptions options) {
    if (a == b) return true;
    switch (options) {
    case kXoStringOptionsExact:
        return false;
    case kXoStringOptionsNormalizedCaseless:
        return RecordOf(a)->key == RecordOf(b)->key;
    default:
        return XoStringIsEqualTo(RecordOf(a)->string, RecordOf(b)->string, options);
    }
}

bool XoNameIsEqualToCaseless(XoNameRef a, XoNameRef b) {
    return a == b || RecordOf(a)->key == RecordOf(b)->key;
}

uint32_t XoNameGetHash(XoNameRef name) {
    return RecordOf(name)->hash;
}

// A group's variants follow its key in the chain.
bool XoNameIsAloneInGroup(XoNameRef name) {
    const NameRecord* record = RecordOf(name);
    return IsKey(record) && (record->next == nullptr || record->next->key != record);
}

bool XoNameHasNativeText(XoNameRef name, const char* chars, uint32_t count) {
    return HasNativeText(RecordOf(name), chars, count);
}

bool XoNameGroupHasNativeText(XoNameRef name, const char* chars, uint32_t count) {
    return XoStringIsEqualToNativeChars(RecordOf(name)->key->string, chars, count,
                                        kXoStringOptionsNormalizedCaseless);
}

void XoNamePrefetchForRelease(XoNameRef name) {
    __builtin_prefetch(&BucketOf(RecordOf(name)->hash), 1);
}

void XoNamePrefetchForHash(uint32_t hash) {
    __builtin_prefetch(&BucketOf(hash));
}

XoNameRef XoNAME(const char* text) {
    XoStringRef string = XoSTR(text);
    XoNameRef name = nullptr;
    if (string == nullptr || !XoNameCreate(string, name)) return nullptr;
    // The reference is never released: the table keeps the name reachable until the end.
    return name;
}

uint32_t XoNameTableGetBucketCount() {
    return g_table.bucket_count;
}
uint32_t XoNameTableGetGroupCount() {
    return g_table.group_count;
}

// --- the names unit --------------------------------------------------------------------------

bool XoNamesInitialize() {
    XoValueRegisterKind(kXoValueTypeCodeName, &kNameOperations);
    // Names that outlived an earlier shutdown (constants of XoNAME) are still in the table.
    if (g_table.buckets == nullptr) {
        void* block = nullptr;
        if (!XoMemoryNewArray(kMinimumBucketCount, sizeof(Bucket), block)) return false;
        g_table.buckets = static_cast<Bucket*>(block);
        g_table.bucket_count = kMinimumBucketCount;
        g_table.group_count = 0;
    }
    return XoNameCreate(kXoEmptyString, kXoEmptyName) && XoNameCreate(kXoTrueString, kXoTrueName) &&
           XoNameCreate(kXoFalseString, kXoFalseName);
}

void XoNamesFinalize() {
    for (XoNameRef* constant : {&kXoFalseName, &kXoTrueName, &kXoEmptyName}) {
        XoValueRelease(*constant);
        *constant = nullptr;
    }
    // Constant names live until the process ends; the table stays for them.
    if (g_table.group_count == 0) {
        XoMemoryDeleteArray(g_table.buckets);
        g_table = NameTable();
    }
}

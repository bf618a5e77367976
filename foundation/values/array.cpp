// Arrays: open-addressing hash tables over the shared prime capacities, keyed by names.
//
// A direct array owns one block: its index (a slot per capacity, in probe order) followed by
// its entries (key and value pairs, in the order they were added, room for the capacity's
// threshold). An index slot keeps its entry's number and its key's hash, so probing compares
// hashes without reading entries, and the random part of a lookup is the small index alone;
// entries made one after another stay side by side. The visible order (iteration, description)
// is the index's slot order. Lookups by text that follow the entries in their order (a loop over
// the keys in the order a loop made them) check the next entry before probing the index. An
// indirect array is a mutable copy that reads through to an immutable target until its first
// change. Live entries hold one reference on their key and one on their value.
#include "foundation/values/array.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

XoArrayRef kXoEmptyArray = nullptr;

namespace {

constexpr uint32_t kArrayFlagCapacityMask = 0x3F;
constexpr uint32_t kArrayFlagMutable = 0x40;
constexpr uint32_t kArrayFlagIndirect = 0x80;
// Set once a case-sensitive store added a key whose caseless group has other names: two keys
// of the array may then share a group, and a caseless lookup must take the first in probe
// order.
constexpr uint32_t kArrayFlagCaselessTwins = 0x100;
// Set while the lookups by text walk the entries in their order (see GuessEntry).
constexpr uint32_t kArrayFlagFollowing = 0x200;
// Set while the block lies in the record's own allocation, right after it (an array made with
// room for its entries, see XoArrayCreateMutableWithRoom): it goes with the record, and no other
// record may take it over.
constexpr uint32_t kArrayFlagInlineBlock = 0x400;

// An index slot: `entry` is the entry's number plus one, 0 for an empty slot and all ones for
// a slot whose entry was removed (a tombstone); `hash` is the live entry's key hash.
struct IndexSlot {
    uint32_t entry;
    uint32_t hash;
};
constexpr uint32_t kEmptySlot = 0;
constexpr uint32_t kRemovedSlot = ~uint32_t(0);

// An entry. A removed entry is a hole (key null), reused by the next new key; holes are
// chained through `value`, which then holds the next hole's number plus one.
struct Entry {
    XoNameRef key;
    XoValueRef value;
};

struct ArrayRecord : XoArray {
    union {
        IndexSlot* slots = nullptr; // the block: the index, then the entries
        ArrayRecord* target;        // retained; immutable and direct
    };
    // None is kept in an indirect array.
    uint32_t count; // live entries
    uint32_t used;  // entries handed out, holes included
    union {
        struct {
            uint32_t first_hole; // the first hole's number plus one, or 0
            // The number plus one of the entry that the last lookup by text found or added, or
            // 0; a hint only, checked before it is used (kept in an indirect array's target).
            uint32_t last_by_text;
        };
        // Once the array is dead and waits to be finalised (see ReleaseHeld): the next waiting.
        ArrayRecord* next_dying;
    };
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
bool HasInlineBlock(const ArrayRecord* array) {
    return (array->flags & kArrayFlagInlineBlock) != 0;
}
bool IsLive(const IndexSlot& slot) {
    return slot.entry != kEmptySlot && slot.entry != kRemovedSlot;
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

// The entries of a direct array's block: right after its index.
Entry* EntriesOf(IndexSlot* slots, uint32_t capacity) {
    return reinterpret_cast<Entry*>(slots + capacity);
}
Entry* EntriesOf(const ArrayRecord* array) {
    return EntriesOf(array->slots, Capacity(array));
}
Entry& EntryAt(const ArrayRecord* array, const IndexSlot& slot) {
    return EntriesOf(array)[slot.entry - 1];
}

uintptr_t LinkOf(const Entry& hole) {
    return reinterpret_cast<uintptr_t>(hole.value);
}
void SetLink(Entry& hole, uintptr_t link) {
    hole.value = reinterpret_cast<XoValueRef>(link);
}

// The arrays a walk over a nesting is inside, kept off the native stack so that a nesting of
// any depth can be walked: the first levels in place, deeper ones in a block that doubles as
// needed. Frames are plain records.
template <typename Frame> class WalkStack {
  public:
    WalkStack() = default;
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;
    ~WalkStack() {
        if (m_frames != m_inline) XoMemoryDeleteArray(m_frames);
    }
    bool empty() const { return m_count == 0; }
    Frame& top() { return m_frames[m_count - 1]; }
    void pop() { --m_count; }
    // False, with the out-of-memory error pending, when the stack cannot grow.
    bool push(const Frame& frame) {
        if (m_count == m_capacity && !grow()) return false;
        m_frames[m_count++] = frame;
        return true;
    }

  private:
    bool grow() {
        void* block = nullptr;
        if (m_capacity > UINT32_MAX / 2 || !XoMemoryNewArray(m_capacity * 2, sizeof(Frame), block))
            return false;
        std::copy_n(m_frames, m_count, static_cast<Frame*>(block));
        if (m_frames != m_inline) XoMemoryDeleteArray(m_frames);
        m_frames = static_cast<Frame*>(block);
        m_capacity *= 2;
        return true;
    }

    static constexpr uint32_t kInline = 16;
    Frame m_inline[kInline];
    Frame* m_frames = m_inline;
    uint32_t m_count = 0;
    uint32_t m_capacity = kInline;
};

// The block of an index of the capacity, its entries with room for the capacity's threshold;
// the index comes zeroed (every slot empty). Null for the empty capacity. A zeroed block is asked
// for: a large one then lies on huge pages from its first write (see XoMemoryNew).
bool NewBlock(uint32_t index, IndexSlot*& r_slots) {
    r_slots = nullptr;
    uint32_t capacity = kXoHashTableCapacities[index];
    if (capacity == 0) return true;
    size_t bytes =
        size_t(capacity) * sizeof(IndexSlot) + size_t(kXoHashTableThresholds[index]) * sizeof(Entry);
    void* block = nullptr;
    if (!XoMemoryNew(bytes, block)) return false;
    r_slots = static_cast<IndexSlot*>(block);
    return true;
}

// The largest block made in one allocation with its record.
constexpr size_t kInlineBlockLimit = 1024 - sizeof(ArrayRecord);

// Frees a direct array's block, unless it lies in the record's allocation (then it goes with the
// record); the array keeps no block after this.
void ReleaseBlock(ArrayRecord* array) {
    if (HasInlineBlock(array))
        array->flags &= ~kArrayFlagInlineBlock;
    else
        XoMemoryDeleteArray(array->slots);
    array->slots = nullptr;
}

// The array whose block holds the entries: the target of an indirect array, else itself.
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

// Probes a direct array's index from the hash's slot for a live slot of that hash whose entry
// `matches`. Found: that slot. Not found: null, with r_empty the empty slot that ended the
// probe (null when every slot was probed) and r_removed the first removed slot met, if any.
// Kept inline: it is the path of every lookup.
template <typename Matches>
[[gnu::always_inline]] inline IndexSlot* Probe(ArrayRecord* array, uint32_t hash, Matches matches,
                                               IndexSlot*& r_empty, IndexSlot*& r_removed) {
    r_empty = r_removed = nullptr;
    uint32_t capacity = Capacity(array);
    if (capacity == 0) return nullptr;
    Entry* entries = EntriesOf(array->slots, capacity);
    uint32_t index = hash % capacity;
    for (uint32_t probe = 0; probe < capacity; ++probe) {
        IndexSlot& slot = array->slots[index];
        if (slot.entry == kEmptySlot) {
            r_empty = &slot;
            return nullptr;
        }
        if (slot.entry == kRemovedSlot) {
            if (r_removed == nullptr) r_removed = &slot;
        } else if (slot.hash == hash && matches(entries[slot.entry - 1])) {
            return &slot;
        }
        index = index + 1 == capacity ? 0 : index + 1;
    }
    return nullptr;
}

// Looks the key up in a direct array. Found: true with its slot. Not found: false, with the
// slot where the key would go (the empty slot that ended the probe, else the first
// tombstone met), or null when there is none. A name's hash is its caseless hash, so exact
// and caseless lookups probe the same slots.
bool Lookup(ArrayRecord* array, XoNameRef key, bool case_sensitive, IndexSlot*& r_slot) {
    IndexSlot *empty, *removed;
    IndexSlot* found = Probe(
        array, XoNameGetHash(key),
        [&](const Entry& entry) { return KeyMatches(entry.key, key, case_sensitive); }, empty, removed);
    r_slot = found != nullptr ? found : empty != nullptr ? empty : removed;
    return found != nullptr;
}

// Whether the entry's key has the text of the native characters (exactly, or by its caseless
// group), `hash` being their caseless hash.
bool HasKeyText(const Entry& entry, bool case_sensitive, const char* chars, uint32_t count, uint32_t hash) {
    return XoNameHasNativeText(entry.key, chars, count) ||
           (!case_sensitive && XoNameGetHash(entry.key) == hash &&
            XoNameGroupHasNativeText(entry.key, chars, count));
}

// A loop that reads or changes the keys in the order they were added (k1, k2, ... made by an
// earlier loop) would probe the index at random places. While the lookups by text follow the
// entries, the entry after the last one found is tried first, then that one again: when its
// key has the text it is the entry the probe would find, since only one key can match (names
// are unique, and a caseless lookup tries no guess in an array whose keys may share a group).
Entry* GuessEntry(ArrayRecord* array, bool case_sensitive, const char* chars, uint32_t count, uint32_t hash) {
    if ((array->flags & kArrayFlagFollowing) == 0 ||
        (!case_sensitive && (array->flags & kArrayFlagCaselessTwins) != 0))
        return nullptr;
    Entry* entries = EntriesOf(array);
    uint32_t last = array->last_by_text;
    if (last < array->used && entries[last].key != nullptr &&
        HasKeyText(entries[last], case_sensitive, chars, count, hash)) {
        array->last_by_text = last + 1;
        return &entries[last];
    }
    if (last != 0 && last <= array->used && entries[last - 1].key != nullptr &&
        HasKeyText(entries[last - 1], case_sensitive, chars, count, hash))
        return &entries[last - 1];
    return nullptr;
}

// Notes the entry (its number plus one, 0 for none) that a probe found for a lookup by text:
// the guesses go on while each lookup finds the entry after the last one, or that one again.
void NoteFoundByText(ArrayRecord* array, uint32_t number) {
    uint32_t last = array->last_by_text;
    bool following = number != 0 && (number == last + 1 || number == last);
    if (following != ((array->flags & kArrayFlagFollowing) != 0)) array->flags ^= kArrayFlagFollowing;
    if (number != 0) array->last_by_text = number;
}

// The entry of a direct array whose key has the text of the native characters (exactly, or by
// its caseless group), or null with r_free set to the slot where the key would go (the first
// tombstone met, else the empty slot that ended the probe). `hash` is the characters' caseless
// hash, the hash the name of their text has, so the probe visits the slots a lookup of that
// name would.
Entry* FindNativeText(ArrayRecord* array, bool case_sensitive, const char* chars, uint32_t count,
                      uint32_t hash, IndexSlot*& r_free) {
    r_free = nullptr;
    if (Entry* guessed = GuessEntry(array, case_sensitive, chars, count, hash)) return guessed;
    IndexSlot *empty, *removed;
    IndexSlot* found = Probe(
        array, hash,
        [&](const Entry& entry) { return HasKeyText(entry, case_sensitive, chars, count, hash); }, empty,
        removed);
    NoteFoundByText(array, found != nullptr ? found->entry : 0);
    if (found != nullptr) return &EntryAt(array, *found);
    r_free = removed != nullptr ? removed : empty;
    return nullptr;
}

// Resizes a direct array for its count plus `change` (0 keeps the capacity). Index slots move
// in slot order to the first empty slot of their probe path (tombstones are dropped); the
// entries keep their order and close up over the holes. On failure the array is unchanged.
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
    IndexSlot* slots = nullptr;
    if (!NewBlock(index, slots)) return false;
    uint32_t capacity = kXoHashTableCapacities[index];
    uint32_t old_capacity = Capacity(array);
    if (old_capacity != 0) {
        // The live entries close up in their order over the holes, each old entry then keeping
        // its new number (plus one) in place of its value for its index slot to find; without
        // holes the entries keep their numbers.
        Entry* old_entries = EntriesOf(array->slots, old_capacity);
        Entry* entries = EntriesOf(slots, capacity);
        bool renumber = array->first_hole != 0;
        if (renumber) {
            uint32_t kept = 0;
            for (uint32_t i = 0; i < array->used; ++i) {
                if (old_entries[i].key == nullptr) continue;
                entries[kept] = old_entries[i];
                SetLink(old_entries[i], ++kept);
            }
        } else {
            std::copy_n(old_entries, array->used, entries);
        }
        // The new slots are written in no order: those of the slots a little further on are
        // asked for ahead.
        constexpr uint32_t kAhead = 32;
        for (uint32_t i = 0; i < old_capacity; ++i) {
            if (i + kAhead < old_capacity && IsLive(array->slots[i + kAhead]))
                __builtin_prefetch(&slots[array->slots[i + kAhead].hash % capacity], 1);
            const IndexSlot& old = array->slots[i];
            if (!IsLive(old)) continue;
            uint32_t probe = old.hash % capacity;
            while (slots[probe].entry != kEmptySlot)
                probe = probe + 1 == capacity ? 0 : probe + 1;
            uint32_t number = renumber ? uint32_t(LinkOf(old_entries[old.entry - 1])) : old.entry;
            slots[probe] = IndexSlot{number, old.hash};
        }
    }
    ReleaseBlock(array);
    array->slots = slots;
    array->used = array->count;
    array->first_hole = 0;
    SetCapacityIndex(array, index);
    return true;
}

// Un-shares an indirect array before its first change. A target that only this array
// holds gives up its block; a shared (or interned) one is copied.
bool MakeDirect(ArrayRecord* array) {
    if (!IsIndirect(array)) return true;
    ArrayRecord* target = array->target;
    IndexSlot* slots = nullptr;
    uint32_t index = CapacityIndex(target);
    // (A block in the target's own allocation goes with the target: it is copied.)
    bool take_over =
        target->references == 1 && (target->flags & kXoValueFlagInterned) == 0 && !HasInlineBlock(target);
    if (take_over) {
        slots = target->slots;
    } else if (target->slots != nullptr) {
        if (!NewBlock(index, slots)) return false;
        uint32_t capacity = Capacity(target);
        std::copy_n(target->slots, capacity, slots);
        Entry* entries = EntriesOf(slots, capacity);
        std::copy_n(EntriesOf(target), target->used, entries);
        for (uint32_t i = 0; i < target->used; ++i) {
            if (entries[i].key == nullptr) continue;
            XoValueRetain(entries[i].key);
            XoValueRetain(entries[i].value);
        }
    }
    array->slots = slots;
    array->count = target->count;
    array->used = target->used;
    array->first_hole = target->first_hole;
    array->last_by_text = target->last_by_text;
    array->flags = (array->flags & ~(kArrayFlagIndirect | kArrayFlagCaselessTwins)) |
                   (target->flags & kArrayFlagCaselessTwins);
    SetCapacityIndex(array, index);
    if (take_over) {
        target->slots = nullptr;
        target->count = 0;
        target->used = 0;
        target->first_hole = 0;
        target->flags &= ~kArrayFlagCaselessTwins;
        SetCapacityIndex(target, 0);
    }
    XoValueRelease(target);
    return true;
}

bool CopyAndRelease(XoArrayRef array, bool freeze, XoArrayRef& r_copy);

// Replaces every value of a direct array by its immutable copy, before the array is shared as
// immutable. A nested array that is mutable and direct is frozen the same way first, then made
// immutable in its entry; the walk keeps the nesting on a stack of its own.
bool Freeze(ArrayRecord* root) {
    struct Frame {
        ArrayRecord* array;
        uint32_t next; // the entry to look at next
    };
    WalkStack<Frame> stack;
    if (!stack.push({root, 0})) return false;
    while (!stack.empty()) {
        Frame& frame = stack.top();
        ArrayRecord* array = frame.array;
        if (frame.next == array->used) {
            stack.pop();
            if (stack.empty()) break;
            // The nested array's values are frozen: its entry takes its immutable copy.
            const Frame& outer = stack.top();
            Entry& holder = EntriesOf(outer.array)[outer.next - 1];
            XoArrayRef copy = nullptr;
            if (!CopyAndRelease(static_cast<XoArrayRef>(holder.value), false, copy)) return false;
            holder.value = copy;
            continue;
        }
        Entry& entry = EntriesOf(array)[frame.next++];
        if (entry.key == nullptr) continue;
        if (IsArray(entry.value)) {
            ArrayRecord* nested = RecordOf(static_cast<XoArrayRef>(entry.value));
            if (IsMutable(nested) && !IsIndirect(nested)) {
                if (!stack.push({nested, 0})) return false;
                continue;
            }
        }
        XoValueRef copy = nullptr;
        if (!XoValueCopyByKind(entry.value, true, copy)) return false;
        entry.value = copy;
    }
    return true;
}

// Turns a direct mutable array into an indirect one whose new immutable target takes its
// entries; an empty array reads through to kXoEmptyArray.
bool MakeIndirect(ArrayRecord* array) {
    ArrayRecord* target = nullptr;
    if (array->count == 0) {
        ReleaseBlock(array);
        target = RecordOf(XoValueRetainAs(kXoEmptyArray));
    } else {
        // A block in the array's own allocation cannot move: the target takes a copy, and the
        // references of the entries with it.
        IndexSlot* slots = array->slots;
        if (HasInlineBlock(array)) {
            uint32_t capacity = Capacity(array);
            if (!NewBlock(CapacityIndex(array), slots)) return false;
            std::copy_n(array->slots, capacity, slots);
            std::copy_n(EntriesOf(array), array->used, EntriesOf(slots, capacity));
        }
        if (!XoValueAllocateTyped(kXoValueTypeCodeArray, target)) {
            if (slots != array->slots) XoMemoryDeleteArray(slots);
            return false;
        }
        if (slots != array->slots) ReleaseBlock(array);
        target->slots = slots;
        target->count = array->count;
        target->used = array->used;
        target->first_hole = array->first_hole;
        target->last_by_text = array->last_by_text;
        target->flags |= array->flags & kArrayFlagCaselessTwins;
        SetCapacityIndex(target, CapacityIndex(array));
    }
    array->target = target;
    array->count = 0;
    array->used = 0;
    array->first_hole = 0;
    SetCapacityIndex(array, 0);
    array->flags = (array->flags & ~kArrayFlagCaselessTwins) | kArrayFlagIndirect;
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

// Fills an empty or tombstone slot of a direct array with a new entry (the first hole, else
// the next unused entry); the caller has made room.
[[gnu::always_inline]] inline void AddEntry(ArrayRecord* array, bool case_sensitive, IndexSlot& slot,
                                            uint32_t hash, XoNameRef key, XoValueRef value) {
    if (case_sensitive && !XoNameIsAloneInGroup(key)) array->flags |= kArrayFlagCaselessTwins;
    Entry* entries = EntriesOf(array);
    uint32_t number = array->first_hole;
    if (number != 0) {
        array->first_hole = uint32_t(LinkOf(entries[number - 1]));
    } else {
        number = ++array->used;
    }
    entries[number - 1] = Entry{XoValueRetainAs(key), XoValueRetain(value)};
    slot = IndexSlot{number, hash};
    array->last_by_text = number;
    ++array->count;
}

void ReplaceValue(Entry& entry, XoValueRef value) {
    XoValueRetain(value);
    XoValueRelease(entry.value);
    entry.value = value;
}

// Stores the value under the key; r_number (when given) is then the number plus one of the
// entry that holds it.
bool Store(ArrayRecord* array, bool case_sensitive, XoNameRef key, XoValueRef value,
           uint32_t* r_number = nullptr) {
    if (!RequireMutable(array) || (IsIndirect(array) && !MakeDirect(array))) return false;
    // The lookup, inline, keeps the key's hash for the new entry.
    uint32_t hash = XoNameGetHash(key);
    IndexSlot *empty, *removed;
    IndexSlot* slot = Probe(
        array, hash, [&](const Entry& entry) { return KeyMatches(entry.key, key, case_sensitive); }, empty,
        removed);
    if (slot != nullptr) {
        if (r_number != nullptr) *r_number = slot->entry;
        ReplaceValue(EntryAt(array, *slot), value);
        return true;
    }
    slot = empty != nullptr ? empty : removed;
    if (slot == nullptr || array->count >= kXoHashTableThresholds[CapacityIndex(array)]) {
        if (!Rehash(array, 1)) return false;
        Lookup(array, key, case_sensitive, slot);
    }
    AddEntry(array, case_sensitive, *slot, hash, key, value);
    if (r_number != nullptr) *r_number = slot->entry;
    return true;
}

// The entry of the hint (an entry's number plus one) when it holds the key, so that it is the
// entry a lookup would find: an exact key has one entry at most, and so has a caseless group
// while the array has no caseless twins. Null otherwise. The key itself is tried inline; a key
// of another case of its group, out of line.
Entry* HintedEntryOfGroup(const ArrayRecord* array, XoNameRef key, uint32_t hint);
[[gnu::always_inline]] inline Entry* HintedEntry(const ArrayRecord* array, bool case_sensitive, XoNameRef key,
                                                 uint32_t hint) {
    if (hint == 0 || hint > array->used) return nullptr;
    if (!case_sensitive && (array->flags & kArrayFlagCaselessTwins) != 0) return nullptr;
    Entry& entry = EntriesOf(array)[hint - 1];
    if (entry.key == key) return &entry;
    return case_sensitive ? nullptr : HintedEntryOfGroup(array, key, hint);
}
[[gnu::noinline]] Entry* HintedEntryOfGroup(const ArrayRecord* array, XoNameRef key, uint32_t hint) {
    Entry& entry = EntriesOf(array)[hint - 1];
    if (entry.key == nullptr || XoNameGetCaselessSearchKey(entry.key) != XoNameGetCaselessSearchKey(key))
        return nullptr;
    return &entry;
}

// The key's entry looked up in an array holding its own entries, the hint renewed; null when the
// key is absent.
[[gnu::noinline]] Entry* FindAndHint(ArrayRecord* array, bool case_sensitive, XoNameRef key,
                                     uint32_t& x_hint) {
    IndexSlot* slot = nullptr;
    if (!Lookup(array, key, case_sensitive, slot)) return nullptr;
    x_hint = slot->entry;
    return &EntryAt(array, *slot);
}

// The key's entry (the hint checked, else looked up and the hint renewed), or null.
[[gnu::always_inline]] inline Entry* FindWithHint(ArrayRecord* array, bool case_sensitive, XoNameRef key,
                                                  uint32_t& x_hint) {
    if (Entry* entry = HintedEntry(array, case_sensitive, key, x_hint)) return entry;
    return FindAndHint(array, case_sensitive, key, x_hint);
}

bool StoreAtNativeText(ArrayRecord* array, bool case_sensitive, const XoArrayTextKey& text,
                       XoValueRef value) {
    if (!RequireMutable(array) || !MakeDirect(array)) return false;
    const char* chars = text.chars;
    uint32_t count = text.count;
    uint32_t hash = text.hash;
    // A new key needs the name table too: its memory is fetched while the array is probed.
    XoNamePrefetchForHash(hash);
    IndexSlot* free_slot = nullptr;
    if (Entry* entry = FindNativeText(array, case_sensitive, chars, count, hash, free_slot)) {
        XoValueRetain(value);
        XoValueRelease(entry->value);
        entry->value = value;
        return true;
    }
    XoAutoRef<XoName> key;
    if (!XoNameCreateWithNativeCharsAndHash(chars, count, hash, key.out())) return false;
    // No entry's key has the text: the new one goes where the probe ended, as after Lookup.
    if (free_slot == nullptr || array->count >= kXoHashTableThresholds[CapacityIndex(array)])
        return Store(array, case_sensitive, key.get(), value);
    AddEntry(array, case_sensitive, *free_slot, hash, key.get(), value);
    return true;
}

bool Remove(ArrayRecord* array, bool case_sensitive, XoNameRef key) {
    if (!RequireMutable(array) || !MakeDirect(array)) return false;
    IndexSlot* slot = nullptr;
    if (!Lookup(array, key, case_sensitive, slot)) return true;
    Entry& entry = EntryAt(array, *slot);
    XoNameRef old_key = entry.key;
    XoValueRef old_value = entry.value;
    entry.key = nullptr;
    SetLink(entry, array->first_hole);
    array->first_hole = slot->entry;
    *slot = IndexSlot{kRemovedSlot, 0};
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

// The mutable array held by the entry alone, copying the array it holds when another holder
// shares it.
bool NestedToChange(Entry& entry, ArrayRecord*& r_nested) {
    ArrayRecord* nested = RecordOf(static_cast<XoArrayRef>(entry.value));
    if (!OwnedBySlot(nested)) {
        XoArrayRef copy = nullptr;
        if (!XoArrayMutableCopyAndRelease(nested, copy)) return false;
        entry.value = copy;
        nested = RecordOf(copy);
    }
    r_nested = nested;
    return true;
}

// For each key before the last, the current array's value under it becomes a mutable
// array held by the slot (descended into) or, when it is missing or not an array, a new
// nested array that takes the rest of the path.
bool StoreOnPath(ArrayRecord* array, bool case_sensitive, std::span<const XoNameRef> path, XoValueRef value) {
    if (path.size() == 1) return Store(array, case_sensitive, path[0], value);
    if (!RequireMutable(array) || !MakeDirect(array)) return false;
    IndexSlot* slot = nullptr;
    if (Lookup(array, path[0], case_sensitive, slot) && IsArray(EntryAt(array, *slot).value)) {
        ArrayRecord* nested = nullptr;
        return NestedToChange(EntryAt(array, *slot), nested) &&
               StoreOnPath(nested, case_sensitive, path.subspan(1), value);
    }
    XoAutoRef<XoArray> nested;
    return XoArrayCreateMutable(nested.out()) &&
           StoreOnPath(RecordOf(nested.get()), case_sensitive, path.subspan(1), value) &&
           Store(array, case_sensitive, path[0], nested.get());
}

bool RemoveOnPath(ArrayRecord* array, bool case_sensitive, std::span<const XoNameRef> path) {
    if (path.size() == 1) return Remove(array, case_sensitive, path[0]);
    if (!RequireMutable(array) || !MakeDirect(array)) return false;
    IndexSlot* slot = nullptr;
    if (!Lookup(array, path[0], case_sensitive, slot) || !IsArray(EntryAt(array, *slot).value)) return true;
    ArrayRecord* nested = nullptr;
    return NestedToChange(EntryAt(array, *slot), nested) &&
           RemoveOnPath(nested, case_sensitive, path.subspan(1));
}

bool EmptyPath() {
    return XoErrorThrowGeneric(XoSTR("array path is empty"));
}

// --- value-layer hooks ---

// Arrays whose last reference went while an array was being finalised: they wait here, chained
// through their records, and the outermost finalisation frees them one after
// another, so that freeing a deep nesting takes no native stack.
thread_local ArrayRecord* t_dying = nullptr;
thread_local bool t_finalizing = false;

// Releases a value that an array being finalised held: an array that goes with it waits its turn.
// (An interned array is freed at once: the uniquing table must never hold a dead record.)
void ReleaseHeld(XoValueRef value) {
    if (value->references == 1 && XoValueTypeCodeOf(value) == kXoValueTypeCodeArray &&
        (value->flags & kXoValueFlagInterned) == 0) {
        ArrayRecord* array = RecordOf(static_cast<XoArrayRef>(value));
        array->next_dying = t_dying;
        t_dying = array;
        return;
    }
    XoValueRelease(value);
}

void ReleaseEntries(ArrayRecord* array) {
    if (IsIndirect(array)) {
        ReleaseHeld(array->target);
        return;
    }
    if (array->slots == nullptr) return;
    // The entries go newest first. A key that goes leaves its bucket's chain in the name table,
    // where newer names come first: so its own entry's key is mostly the chain's first name.
    // Keys and values made apart lie apart, and buckets lie wherever their hashes put them:
    // the records of the entries further on are asked for ahead, then their buckets.
    constexpr uint32_t kAhead = 8;
    Entry* entries = EntriesOf(array);
    for (uint32_t i = array->used; i-- > 0;) {
        if (i >= 2 * kAhead && entries[i - 2 * kAhead].key != nullptr) {
            __builtin_prefetch(entries[i - 2 * kAhead].key, 1);
            __builtin_prefetch(entries[i - 2 * kAhead].value, 1);
        }
        if (i >= kAhead && entries[i - kAhead].key != nullptr)
            XoNamePrefetchForRelease(entries[i - kAhead].key);
        Entry& entry = entries[i];
        if (entry.key == nullptr) continue;
        XoValueRelease(entry.key);
        ReleaseHeld(entry.value);
    }
    if (!HasInlineBlock(array)) XoMemoryDeleteArray(array->slots);
}

void FinalizeArray(XoValueRef value) {
    ReleaseEntries(RecordOf(static_cast<XoArrayRef>(value)));
    if (t_finalizing) return;
    t_finalizing = true;
    while (ArrayRecord* next = t_dying) {
        t_dying = next->next_dying;
        XoValueDestroy(next);
    }
    t_finalizing = false;
}

bool CopyArray(XoValueRef value, bool release, XoValueRef& r_copy) {
    XoArrayRef copy = nullptr;
    XoArrayRef array = static_cast<XoArrayRef>(value);
    if (!(release ? XoArrayCopyAndRelease(array, copy) : XoArrayCopy(array, copy))) return false;
    r_copy = copy;
    return true;
}

// Same count, and every key of a maps exactly to an equal value in b. Nested arrays are compared
// in turn with a stack of their own, so that a nesting of any depth compares; only when that
// stack cannot grow does a pair of nested arrays compare through the generic equality.
bool EqualArrays(XoValueRef a, XoValueRef b) {
    struct Frame {
        ArrayRecord* left;
        ArrayRecord* right;
        uint32_t slot; // the left index slot to look at next
    };
    ArrayRecord* left = Entries(static_cast<XoArrayRef>(a));
    ArrayRecord* right = Entries(static_cast<XoArrayRef>(b));
    if (left->count != right->count) return false;
    WalkStack<Frame> stack;
    stack.push({left, right, 0});
    while (!stack.empty()) {
        Frame& frame = stack.top();
        uint32_t capacity = Capacity(frame.left);
        while (frame.slot < capacity && !IsLive(frame.left->slots[frame.slot]))
            ++frame.slot;
        if (frame.slot == capacity) {
            stack.pop();
            continue;
        }
        const Entry& entry = EntryAt(frame.left, frame.left->slots[frame.slot++]);
        IndexSlot* match = nullptr;
        if (!Lookup(frame.right, entry.key, true, match)) return false;
        XoValueRef x = entry.value;
        XoValueRef y = EntryAt(frame.right, *match).value;
        if (x == y) continue;
        if (!IsArray(x) || !IsArray(y) || (XoValueIsUnique(x) && XoValueIsUnique(y))) {
            if (!XoValueIsEqualTo(x, y)) return false;
            continue;
        }
        ArrayRecord* nested_left = Entries(static_cast<XoArrayRef>(x));
        ArrayRecord* nested_right = Entries(static_cast<XoArrayRef>(y));
        if (nested_left == nested_right) continue;
        if (nested_left->count != nested_right->count) return false;
        if (!XoErrorAllocateQuietly([&] {
                return stack.push({nested_left, nested_right, 0});
            }) &&
            !XoValueIsEqualTo(x, y))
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
        const IndexSlot& slot = array->slots[i];
        if (!IsLive(slot)) continue;
        const Entry& entry = EntryAt(array, slot);
        XoAutoRef<XoString> description;
        if ((!first && !XoStringAppendNativeChars(text.get(), ", ", 2)) ||
            !XoStringAppend(text.get(), XoNameGetString(entry.key)) ||
            !XoStringAppendNativeChars(text.get(), ": ", 2) ||
            !XoValueCopyDescription(entry.value, description.out()) ||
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

bool XoArrayCreateMutableWithRoom(uint32_t count, XoArrayRef& r_array) {
    uint32_t index = 0;
    while (index < kXoHashTableCapacityCount - 1 && kXoHashTableThresholds[index] < count)
        ++index;
    uint32_t capacity = kXoHashTableCapacities[index];
    size_t bytes =
        size_t(capacity) * sizeof(IndexSlot) + size_t(kXoHashTableThresholds[index]) * sizeof(Entry);
    // A large array is made as before, its block apart (the record's allocation stays small).
    if (capacity == 0 || bytes > kInlineBlockLimit) {
        if (!XoArrayCreateMutable(r_array)) return false;
        if (XoArrayReserve(r_array, count)) return true;
        XoValueRelease(r_array);
        return false;
    }
    ArrayRecord* array = nullptr;
    if (!XoValueAllocateTypedSized(kXoValueTypeCodeArray, bytes, array)) return false;
    array->slots = reinterpret_cast<IndexSlot*>(array + 1);
    // The index starts empty; entries are only ever read up to `used`.
    std::memset(static_cast<void*>(array->slots), 0, size_t(capacity) * sizeof(IndexSlot));
    array->flags |= kArrayFlagMutable | kArrayFlagInlineBlock | index;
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

namespace {

// The immutable copy of an array, taking over the caller's reference; `freeze` replaces each
// value by its immutable copy first.
bool CopyAndRelease(XoArrayRef array, bool freeze, XoArrayRef& r_copy) {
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
    if (freeze && !Freeze(record)) return false;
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

} // namespace

bool XoArrayCopyAndRelease(XoArrayRef array, XoArrayRef& r_copy) {
    return CopyAndRelease(array, true, r_copy);
}

bool XoArrayCopyWithImmutableValuesAndRelease(XoArrayRef array, XoArrayRef& r_copy) {
    return CopyAndRelease(array, false, r_copy);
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
    ArrayRecord* entries = Entries(array);
    IndexSlot* slot = nullptr;
    if (!Lookup(entries, key, case_sensitive, slot)) return false;
    r_value = EntryAt(entries, *slot).value;
    return true;
}

XoArrayTextKey XoArrayTextKeyOf(const char* chars, uint32_t count) {
    return XoArrayTextKey{chars, count,
                          XoStringHashNativeChars(chars, count, kXoStringOptionsNormalizedCaseless)};
}

bool XoArrayFetchValueWithTextKey(XoArrayRef array, bool case_sensitive, const XoArrayTextKey& key,
                                  XoValueRef& r_value) {
    IndexSlot* free_slot = nullptr;
    Entry* entry = FindNativeText(Entries(array), case_sensitive, key.chars, key.count, key.hash, free_slot);
    if (entry == nullptr) return false;
    r_value = entry->value;
    return true;
}

bool XoArrayStoreValueWithTextKey(XoArrayRef array, bool case_sensitive, const XoArrayTextKey& key,
                                  XoValueRef value) {
    return StoreAtNativeText(RecordOf(array), case_sensitive, key, value);
}

void XoArrayPrefetchForTextKey(XoArrayRef array, const XoArrayTextKey& key) {
    const ArrayRecord* entries = Entries(array);
    if (uint32_t capacity = Capacity(entries); capacity != 0)
        __builtin_prefetch(&entries->slots[key.hash % capacity]);
    XoNamePrefetchForHash(key.hash);
}

bool XoArrayFetchValueWithNativeChars(XoArrayRef array, bool case_sensitive, const char* chars,
                                      uint32_t count, XoValueRef& r_value) {
    return XoArrayFetchValueWithTextKey(array, case_sensitive, XoArrayTextKeyOf(chars, count), r_value);
}

bool XoArrayStoreValueWithNativeChars(XoArrayRef array, bool case_sensitive, const char* chars,
                                      uint32_t count, XoValueRef value) {
    return StoreAtNativeText(RecordOf(array), case_sensitive, XoArrayTextKeyOf(chars, count), value);
}

bool XoArrayStoreValue(XoArrayRef array, bool case_sensitive, XoNameRef key, XoValueRef value) {
    return Store(RecordOf(array), case_sensitive, key, value);
}

bool XoArrayFetchValueWithHint(XoArrayRef array, bool case_sensitive, XoNameRef key, XoArrayEntryHint& x_hint,
                               XoValueRef& r_value) {
    Entry* entry = FindWithHint(Entries(array), case_sensitive, key, x_hint);
    if (entry == nullptr) return false;
    r_value = entry->value;
    return true;
}

bool XoArrayStoreValueWithHint(XoArrayRef array, bool case_sensitive, XoNameRef key, XoArrayEntryHint& x_hint,
                               XoValueRef value) {
    ArrayRecord* record = RecordOf(array);
    if (IsMutable(record) && !IsIndirect(record)) {
        if (Entry* entry = HintedEntry(record, case_sensitive, key, x_hint)) {
            ReplaceValue(*entry, value);
            return true;
        }
    }
    // An immutable array refuses, and one that reads through to its copy is split first.
    return Store(record, case_sensitive, key, value, &x_hint);
}

bool XoArraySetRealInPlaceWithHint(XoArrayRef array, bool case_sensitive, XoNameRef key,
                                   XoArrayEntryHint& x_hint, double real) {
    ArrayRecord* record = RecordOf(array);
    if (!IsMutable(record) || IsIndirect(record)) return false;
    Entry* entry = FindWithHint(record, case_sensitive, key, x_hint);
    return entry != nullptr && XoValueGetTypeCode(entry->value) == kXoValueTypeCodeNumber &&
           XoNumberSetRealIfUnshared(static_cast<XoNumberRef>(entry->value), real);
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
        if (!IsArray(current)) return false;
        ArrayRecord* entries = Entries(static_cast<XoArrayRef>(current));
        IndexSlot* slot = nullptr;
        if (!Lookup(entries, key, case_sensitive, slot)) return false;
        current = EntryAt(entries, *slot).value;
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
        const IndexSlot& slot = entries->slots[i];
        if (!IsLive(slot)) continue;
        const Entry& entry = EntryAt(entries, slot);
        if (!callback(context, array, entry.key, entry.value)) return false;
    }
    return true;
}

bool XoArrayIterate(XoArrayRef array, uintptr_t& x_position, XoNameRef& r_key, XoValueRef& r_value) {
    ArrayRecord* entries = Entries(array);
    for (uintptr_t i = x_position, capacity = Capacity(entries); i < capacity; ++i) {
        const IndexSlot& slot = entries->slots[i];
        if (!IsLive(slot)) continue;
        const Entry& entry = EntryAt(entries, slot);
        r_key = entry.key;
        r_value = entry.value;
        x_position = i + 1;
        return true;
    }
    return false;
}

bool XoArrayIterateByEntry(XoArrayRef array, uintptr_t& x_position, XoNameRef& r_key, XoValueRef& r_value) {
    ArrayRecord* entries = Entries(array);
    for (uintptr_t i = x_position; i < entries->used; ++i) {
        const Entry& entry = EntriesOf(entries)[i];
        if (entry.key == nullptr) continue;
        r_key = entry.key;
        r_value = entry.value;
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

// The id cache of a stack.
#include "objects/object_id_cache.h"

#include "foundation/values/memory.h"
#include "objects/object.h"
#include "objects/object_handle.h"

#include <iterator>

namespace {

// Implements an open-addressed table with linear probing, where a slot is empty, deleted or a
// counted proxy pointer. Lookup, insertion and removal go through one probe, which also drops
// proxies whose object is gone. Insertion grows the table only when the probe finds no usable
// slot, and growing rehashes the live entries into a new array. An object's cached mark is set and
// cleared together with its slot, and the hash comes from its current id, so an object must be
// removed before its id changes.
constexpr uint32_t kCapacities[] = {
    0,       3,        7,        13,       23,       41,       71,        127,       191,       251,
    383,     631,      1087,     1723,     2803,     4523,     7351,      11959,     19447,     31231,
    50683,   81919,    132607,   214519,   346607,   561109,   907759,    1468927,   2376191,   3845119,
    6221311, 10066421, 16287743, 26354171, 42641881, 68996069, 111638519, 180634607, 292272623, 472907251};
// Read only when growing, to pick the smallest capacity for a wanted count: 4 objects skip limit 3
// and take limit 6, which is capacity 7.
constexpr uint32_t kLoadLimits[] = {
    0,       3,       6,        11,       19,       32,       52,       85,        118,       155,
    237,     390,     672,      1065,     1732,     2795,     4543,     7391,      12019,     19302,
    31324,   50629,   81956,    132580,   214215,   346784,   561026,   907847,    1468567,   2376414,
    3844982, 6221390, 10066379, 16287773, 26354132, 42641916, 68996399, 111638327, 180634415, 292272755};
static_assert(std::size(kCapacities) == XoObjectIdCache::kCapacityCount);
static_assert(std::size(kLoadLimits) == XoObjectIdCache::kCapacityCount);

constexpr uintptr_t kEmpty = 0;
// Kept apart from empty because a probe stops at an empty slot but must walk on past a deleted one
// to reach entries placed beyond it.
constexpr uintptr_t kDeleted = ~uintptr_t{0};

bool HoldsProxy(uintptr_t slot) {
    return slot != kEmpty && slot != kDeleted;
}

XoObjectProxy* ProxyOf(uintptr_t slot) {
    return reinterpret_cast<XoObjectProxy*>(slot);
}

} // namespace

uint32_t XoObjectIdCache::CapacityOf(uint32_t index) {
    return index < kCapacityCount ? kCapacities[index] : 0;
}

uint32_t XoObjectIdCache::LoadLimitOf(uint32_t index) {
    return index < kCapacityCount ? kLoadLimits[index] : 0;
}

// Folds the higher bits into the low ones before the modulo. Id 1003 gives 1003 ^ 62 ^ 7 = 978,
// whose home slot at capacity 7 is 978 % 7 = 5.
uint32_t XoObjectIdCache::Hash(uint32_t id) {
    uint32_t y = id ^ (id >> 12) ^ (id >> 20);
    return y ^ (y >> 4) ^ (y >> 7);
}

XoObjectIdCache::~XoObjectIdCache() {
    clear();
}

// Walks from the home slot, wrapping at the end, for at most one full round. A live object with
// the id ends the walk in either mode, so a caller asking for an exact match gets a slot that
// holds a live proxy, or -1.
int64_t XoObjectIdCache::probe(uint32_t id, uint32_t hash, bool exact) {
    uint32_t capacity = getCapacity();
    if (capacity == 0 || m_slots == nullptr) return -1;
    int64_t first_free = -1;
    uint32_t index = hash % capacity;
    for (uint32_t step = 0; step < capacity; step++, index = index + 1 == capacity ? 0 : index + 1) {
        uintptr_t slot = m_slots[index];
        if (HoldsProxy(slot)) {
            XoObject* object = ProxyOf(slot)->get();
            if (object != nullptr) {
                if (object->getId() == id) return index;
                continue;
            }
            // The object is gone: its slot is dropped and the walk goes on.
            ProxyOf(slot)->release();
            // Marked deleted, not empty, so that entries further along the chain can still be
            // found.
            m_slots[index] = kDeleted;
            m_count--;
            slot = kDeleted;
        }
        // The first reusable slot is only remembered; the walk goes on, as the id may still sit
        // further along.
        if (first_free < 0) first_free = index;
        if (slot == kEmpty) break;
    }
    return exact ? -1 : first_free;
}

// A new cache has capacity 0, so its first insertion finds no slot and grows to capacity 3.
void XoObjectIdCache::insert(XoObjectProxy* proxy) {
    XoObject* object = proxy != nullptr ? proxy->get() : nullptr;
    if (object == nullptr || object->isInIdCache()) return;
    uint32_t id = object->getId();
    uint32_t hash = Hash(id);
    int64_t slot = probe(id, hash, false);
    if (slot < 0) {
        if (!grow(1)) return;
        // The first empty slot from the home slot; deleted slots are not reused here.
        uint32_t capacity = getCapacity();
        uint32_t index = hash % capacity;
        for (uint32_t step = 0; step < capacity; step++, index = index + 1 == capacity ? 0 : index + 1) {
            if (m_slots[index] == kEmpty) {
                slot = index;
                break;
            }
        }
        if (slot < 0) return;
    }
    // Marked only once a slot is certain, so an object that could not be stored can be tried again
    // later.
    object->setInIdCache(true);
    proxy->retain();
    m_slots[slot] = reinterpret_cast<uintptr_t>(proxy);
    m_count++;
}

// Finds the slot through the object's present id, so it must run while that is still the id it was
// cached under.
void XoObjectIdCache::remove(XoObjectProxy* proxy) {
    XoObject* object = proxy != nullptr ? proxy->get() : nullptr;
    if (object == nullptr || !object->isInIdCache()) return;
    uint32_t id = object->getId();
    int64_t slot = probe(id, Hash(id), true);
    if (slot < 0) return;
    object->setInIdCache(false);
    ProxyOf(m_slots[slot])->release();
    m_slots[slot] = kDeleted;
    m_count--;
}

XoObject* XoObjectIdCache::find(uint32_t id) {
    int64_t slot = probe(id, Hash(id), true);
    return slot < 0 ? nullptr : ProxyOf(m_slots[slot])->get();
}

// Counts entries whose object is gone but not yet noticed as well, so the capacity chosen may be
// larger than needed, not smaller.
bool XoObjectIdCache::grow(int32_t extra) {
    uint32_t index = m_capacity_index;
    if (extra != 0) {
        uint64_t needed = uint64_t{m_count} + static_cast<uint32_t>(extra < 0 ? 0 : extra);
        index = 0;
        while (index < kCapacityCount && kLoadLimits[index] < needed)
            index++;
        if (index == kCapacityCount) return false;
    }
    uint32_t capacity = kCapacities[index];
    uintptr_t* slots = nullptr;
    if (capacity > 0) {
        void* block = nullptr;
        // Allocated before the old table is touched, so a failure leaves it whole. The rehash
        // below relies on the new slots reading as empty.
        if (!XoMemoryNewArray(capacity, sizeof(uintptr_t), block)) return false;
        slots = static_cast<uintptr_t*>(block);
    }
    uint32_t old_capacity = getCapacity();
    for (uint32_t i = 0; i < old_capacity && m_slots != nullptr; i++) {
        uintptr_t slot = m_slots[i];
        if (!HoldsProxy(slot)) continue;
        XoObject* object = ProxyOf(slot)->get();
        // Entries of deleted objects are not carried over; with no slots at all, live objects are
        // unmarked too so that they can be cached again.
        if (object == nullptr || capacity == 0) {
            if (object != nullptr) object->setInIdCache(false);
            ProxyOf(slot)->release();
            m_count--;
            continue;
        }
        uint32_t home = Hash(object->getId()) % capacity;
        while (slots[home] != kEmpty)
            home = home + 1 == capacity ? 0 : home + 1;
        // The counted reference moves with the slot, so there is no retain or release here.
        slots[home] = slot;
    }
    XoMemoryDeleteArray(m_slots);
    m_slots = slots;
    m_capacity_index = index;
    return true;
}

// Live objects are unmarked first, otherwise a later insert would take them for cached and skip
// them.
void XoObjectIdCache::clear() {
    uint32_t capacity = getCapacity();
    for (uint32_t i = 0; i < capacity && m_slots != nullptr; i++) {
        uintptr_t slot = m_slots[i];
        if (!HoldsProxy(slot)) continue;
        XoObject* object = ProxyOf(slot)->get();
        if (object != nullptr) object->setInIdCache(false);
        ProxyOf(slot)->release();
    }
    XoMemoryDeleteArray(m_slots);
    m_slots = nullptr;
    m_count = 0;
    // Index 0 means capacity 0, so the cache stays usable and the next insertion allocates again.
    m_capacity_index = 0;
}

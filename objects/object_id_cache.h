// The id cache of a stack: a hash table from object id to object, filled by the stack's lookups
// and emptied of an object when it is about to be deleted or changes its id. Slots hold counted
// references to object proxies, so an object deleted without leaving the cache is never
// reached: the probe that meets it drops it. The table grows through a fixed list of prime
// capacities, each with the most objects it may hold.
#pragma once

#include <cstdint>

class XoObject;
class XoObjectProxy;

class XoObjectIdCache {
  public:
    static constexpr uint32_t kCapacityCount = 40;
    // The capacity and the load limit of an index (0..39).
    static uint32_t CapacityOf(uint32_t index);
    static uint32_t LoadLimitOf(uint32_t index);
    // The hash of an id; its home slot is the hash modulo the capacity.
    static uint32_t Hash(uint32_t id);

    XoObjectIdCache() = default;
    XoObjectIdCache(const XoObjectIdCache&) = delete;
    XoObjectIdCache& operator=(const XoObjectIdCache&) = delete;
    // Clears the cache.
    ~XoObjectIdCache();

    // Inserts the object's proxy (nothing when the object is marked as cached already). Grows
    // when no free slot is found; nothing is inserted when growing fails.
    void insert(XoObjectProxy* proxy);
    // Removes a cached object.
    void remove(XoObjectProxy* proxy);
    // The live object cached under the id, or null.
    XoObject* find(uint32_t id);
    // The slot of the id (exact), or the first free slot met (not exact); -1 when none. Slots
    // of deleted objects met on the way are dropped.
    int64_t probe(uint32_t id, uint32_t hash, bool exact);
    // Rebuilds the table so that it holds `extra` more objects (0: the same size, dropping
    // deleted slots). False, with the table as it was, when no capacity is large enough or
    // memory runs out.
    bool grow(int32_t extra);
    // Unmarks every live object, drops every reference and frees the slots.
    void clear();

    uint32_t getCapacity() const { return CapacityOf(m_capacity_index); }
    uint32_t getCapacityIndex() const { return m_capacity_index; }
    uint32_t getCount() const { return m_count; }

  private:
    uint32_t m_capacity_index = 0;
    uint32_t m_count = 0;
    uintptr_t* m_slots = nullptr;
};

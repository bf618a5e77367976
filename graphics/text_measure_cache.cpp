// The text measure cache: open addressing with linear probing and backward-shift removal.
#include "graphics/text_measure_cache.h"

#include "foundation/values/memory.h"
#include "graphics/context.h"
#include "graphics/font.h"

#include <cstring>

namespace {

// Keeps measured text widths under byte keys in a hash table with a fixed number of slots, and
// builds those keys from a text and its font. Measuring looks the key up in the shared cache; on a
// miss it asks the platform and stores the answer, and from then on the cache owns the key block.
// A store first evicts from a pseudo-random place while the budget or the entry limit is reached,
// then probes for its slot. Lookups stop at the first empty slot, so removal must not leave a gap
// inside a chain.
struct Slot {
    // The full hash, kept so that a probe can reject most other keys without comparing bytes and a
    // removal can work out the home slot again.
    uint32_t hash;
    uint32_t length;
    // Owned by the slot. Null marks the slot as empty, so even a key of length 0 needs a block.
    uint8_t* key;
    uint8_t value[4];
};

// Figures for the budget only: allocations use sizeof, so changing these moves the used bytes and
// the smallest accepted budget, not the memory requested.
constexpr uint32_t kRecordBytes = 24;
constexpr uint32_t kSlotBytes = 16;

} // namespace

struct XoGTextMeasureCache {
    uint32_t capacity;
    uint32_t count;
    uint32_t max_entries;
    uint32_t max_bytes;
    // The table's fixed share plus the lengths of all stored keys; values add nothing, as they lie
    // in the slots.
    uint32_t used_bytes;
    // Must not be 0: the shifts and xors would map it to 0 for good, and each eviction would start
    // at slot 0.
    uint64_t random;
    // Mutable because lookups take a const cache and still count.
    mutable uint64_t hits;
    mutable uint64_t misses;
    Slot* slots;
};

namespace {

uint32_t NextRandom(XoGTextMeasureCache* cache) {
    // xorshift64*: fast, seedable and good enough to spread evictions over the table.
    uint64_t x = cache->random;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    cache->random = x;
    return static_cast<uint32_t>((x * 0x2545F4914F6CDD1DULL) >> 32);
}

bool KeysEqual(const uint8_t* a, const uint8_t* b, uint32_t length) {
    return std::memcmp(a, b, length) == 0;
}

// The slot of the key, or the empty slot where it would go; -1 when the table is full.
int64_t Probe(const XoGTextMeasureCache* cache, const uint8_t* key, uint32_t length, uint32_t hash) {
    // A capacity of 0 has to be caught before the modulo below.
    if (cache->capacity == 0 || cache->count == cache->capacity) return -1;
    uint32_t index = hash % cache->capacity;
    for (uint32_t step = 0; step < cache->capacity; ++step) {
        const Slot& slot = cache->slots[index];
        if (slot.key == nullptr ||
            (slot.hash == hash && slot.length == length && KeysEqual(slot.key, key, length)))
            return index;
        index = index + 1 == cache->capacity ? 0 : index + 1;
    }
    return -1;
}

// Removes the entry at the index and shifts back every following entry of the chain that would
// otherwise become unreachable (its home slot lies at or before the hole, cyclically).
void RemoveAt(XoGTextMeasureCache* cache, uint32_t index) {
    Slot& removed = cache->slots[index];
    cache->count -= 1;
    // Only the key's length comes off; the slot itself stays part of the table's fixed share.
    cache->used_bytes -= removed.length;
    XoMemoryDeallocate(removed.key);
    removed = Slot{};
    uint32_t hole = index;
    uint32_t next = index;
    for (;;) {
        next = next + 1 == cache->capacity ? 0 : next + 1;
        Slot& slot = cache->slots[next];
        // The loop ends even if the table was full, because the hole itself is an empty slot that
        // the walk comes back to.
        if (slot.key == nullptr) return;
        uint32_t home = slot.hash % cache->capacity;
        // Distance from home to the slot and from home to the hole, both cyclic.
        uint32_t to_slot = (next + cache->capacity - home) % cache->capacity;
        uint32_t to_hole = (hole + cache->capacity - home) % cache->capacity;
        // With 37 slots, a hole at 36 and an entry at 2 whose home is 35, the distances are 1 and
        // 4, so the entry moves back. With the hole at 0 and an entry at 2 whose home is 1, they
        // are 36 and 1: it stays, since a probe from 1 would never pass slot 0.
        if (to_hole < to_slot) {
            cache->slots[hole] = slot;
            // Cleared so that two slots do not own the same key block; the vacated slot is the
            // next hole.
            slot = Slot{};
            hole = next;
        }
    }
}

// The first occupied slot at or after the start (wrapping).
uint32_t OccupiedFrom(const XoGTextMeasureCache* cache, uint32_t start) {
    uint32_t index = start;
    // Needs at least one occupied slot or it never ends; both uses check the count first.
    while (cache->slots[index].key == nullptr)
        index = index + 1 == cache->capacity ? 0 : index + 1;
    return index;
}

XoGTextMeasureCache* s_shared = nullptr;

} // namespace

uint32_t XoGTextMeasureCacheHash(const uint8_t* key, uint32_t length) {
    uint32_t hash = 0x811C9DC5u;
    for (uint32_t i = 0; i < length; ++i) {
        hash ^= key[i];
        hash *= 16777619u;
    }
    return hash;
}

bool XoGTextMeasureCacheCreate(uint32_t capacity, uint32_t max_entries, uint32_t max_bytes,
                               XoGTextMeasureCache*& r_cache) {
    // Computed in 64 bits, as 2^28 slots of 16 bytes would already wrap a 32-bit product to 0.
    // Passing the next check also proves that the sum fits the 32-bit used bytes.
    uint64_t footprint = static_cast<uint64_t>(capacity) * kSlotBytes + kRecordBytes;
    if (max_bytes <= footprint) return false;
    void* record = nullptr;
    if (!XoMemoryAllocate(sizeof(XoGTextMeasureCache), record)) return false;
    void* slots = nullptr;
    if (capacity > 0 && !XoMemoryAllocate(sizeof(Slot) * capacity, slots)) {
        XoMemoryDeallocate(record);
        return false;
    }
    // Zeroed slots have null keys, which makes the whole table empty.
    if (slots != nullptr) std::memset(slots, 0, sizeof(Slot) * capacity);
    auto* cache = static_cast<XoGTextMeasureCache*>(record);
    cache->capacity = capacity;
    cache->count = 0;
    cache->max_entries = max_entries;
    cache->max_bytes = max_bytes;
    cache->used_bytes = static_cast<uint32_t>(footprint);
    cache->random = 0x9E3779B97F4A7C15ULL;
    cache->hits = 0;
    cache->misses = 0;
    cache->slots = static_cast<Slot*>(slots);
    // Written on success only, so a failed call leaves the caller's pointer as it was.
    r_cache = cache;
    return true;
}

// Frees the keys but keeps the table, the generator's state and the hit and miss counts.
void XoGTextMeasureCacheClear(XoGTextMeasureCache* cache) {
    if (cache == nullptr) return;
    for (uint32_t i = 0; i < cache->capacity; ++i) {
        XoMemoryDeallocate(cache->slots[i].key);
        cache->slots[i] = Slot{};
    }
    cache->count = 0;
    cache->used_bytes = cache->capacity * kSlotBytes + kRecordBytes;
}

void XoGTextMeasureCacheDestroy(XoGTextMeasureCache* cache) {
    if (cache == nullptr) return;
    XoGTextMeasureCacheClear(cache);
    XoMemoryDeallocate(cache->slots);
    XoMemoryDeallocate(cache);
}

void XoGTextMeasureCacheSeed(XoGTextMeasureCache* cache, uint64_t seed) {
    if (cache != nullptr) cache->random = seed == 0 ? 0x9E3779B97F4A7C15ULL : seed;
}

// The result points into the slot and holds only until the next store, clear or destroy. The key
// stays the caller's.
const void* XoGTextMeasureCacheFind(const XoGTextMeasureCache* cache, const uint8_t* key, uint32_t length) {
    if (cache == nullptr) return nullptr;
    int64_t index = Probe(cache, key, length, XoGTextMeasureCacheHash(key, length));
    static constexpr uint8_t kZero[4] = {};
    // Compares bytes, not floats: 0.0f is a miss, while -0.0f has its sign bit set and is a hit.
    if (index < 0 || cache->slots[index].key == nullptr ||
        std::memcmp(cache->slots[index].value, kZero, 4) == 0) {
        cache->misses += 1;
        return nullptr;
    }
    cache->hits += 1;
    return cache->slots[index].value;
}

// Takes over the key on every path, either keeping it in a slot or freeing it. Evictions come
// before the probe because a removal shifts entries and would make a found index stale; a store
// under a key already present can therefore evict too.
void XoGTextMeasureCacheStore(XoGTextMeasureCache* cache, uint8_t* key, uint32_t length, const void* value,
                              size_t value_size) {
    if (cache == nullptr || cache->capacity == 0) {
        XoMemoryDeallocate(key);
        return;
    }
    if (value_size > 4) value_size = 4;
    // Over the budget: evict consecutive occupied slots from a random start.
    if (cache->used_bytes >= cache->max_bytes && cache->count > 0) {
        uint32_t position = NextRandom(cache) % cache->capacity;
        while (cache->used_bytes >= cache->max_bytes && cache->count > 0) {
            // Searches again from the same position, as the removal may have shifted another entry
            // into it.
            position = OccupiedFrom(cache, position);
            RemoveAt(cache, position);
        }
    }
    // At the entry limit (or full): evict one entry from a random start.
    if ((cache->count >= cache->max_entries || cache->count == cache->capacity) && cache->count > 0)
        RemoveAt(cache, OccupiedFrom(cache, NextRandom(cache) % cache->capacity));
    uint32_t hash = XoGTextMeasureCacheHash(key, length);
    int64_t index = Probe(cache, key, length, hash);
    if (index < 0) {
        XoMemoryDeallocate(key);
        return;
    }
    Slot& slot = cache->slots[index];
    if (slot.key != nullptr) {
        // The slot keeps its equal key, so the new block is freed and the count and used bytes
        // stay unchanged.
        XoMemoryDeallocate(key);
    } else {
        slot.hash = hash;
        slot.key = key;
        slot.length = length;
        cache->used_bytes += length;
        cache->count += 1;
    }
    // Cleared first so that a value shorter than 4 bytes keeps nothing of the old one.
    std::memset(slot.value, 0, 4);
    std::memcpy(slot.value, value, value_size);
}

uint32_t XoGTextMeasureCacheGetCount(const XoGTextMeasureCache* cache) {
    return cache == nullptr ? 0 : cache->count;
}

// Includes the table's fixed share, so an empty cache does not report 0.
uint32_t XoGTextMeasureCacheGetUsedBytes(const XoGTextMeasureCache* cache) {
    return cache == nullptr ? 0 : cache->used_bytes;
}

uint64_t XoGTextMeasureCacheGetHits(const XoGTextMeasureCache* cache) {
    return cache == nullptr ? 0 : cache->hits;
}

uint64_t XoGTextMeasureCacheGetMisses(const XoGTextMeasureCache* cache) {
    return cache == nullptr ? 0 : cache->misses;
}

bool XoGTextMeasureCacheStartShared(uint64_t seed) {
    // A second start keeps the running cache and ignores the new seed.
    if (s_shared != nullptr) return true;
    // The table takes 65535 * 16 + 24 = 1048584 bytes of the budget. The entry limit is about half
    // the slots, which keeps chains short and the table from filling up.
    if (!XoGTextMeasureCacheCreate(65535, 32767, 0xFFFF00, s_shared)) return false;
    XoGTextMeasureCacheSeed(s_shared, seed);
    return true;
}

void XoGTextMeasureCacheStopShared() {
    XoGTextMeasureCacheDestroy(s_shared);
    // Reset so that measuring sees there is no cache and a later start can create a new one.
    s_shared = nullptr;
}

XoGTextMeasureCache* XoGTextMeasureCacheGetShared() {
    return s_shared;
}

namespace {

// The width stored under the key in the layer's cache, or the text measured and stored under it;
// the cache takes over the key either way.
float CachedWidth(uint8_t* key, uint32_t length, const char16_t* text, uint32_t byte_length,
                  const XoGFont& font) {
    if (const void* found = XoGTextMeasureCacheFind(s_shared, key, length)) {
        float width;
        std::memcpy(&width, found, 4);
        // A lookup does not take the key, so it is freed here on a hit.
        XoMemoryDeallocate(key);
        return width;
    }
    float width = XoGMeasurePlatformTextWidth(text, byte_length, font);
    // The key may already be freed once this returns and must not be used again.
    XoGTextMeasureCacheStore(s_shared, key, length, &width, sizeof width);
    return width;
}

} // namespace

float XoGMeasureTextWidth(const char16_t* text, uint32_t byte_length, const XoGFont& font) {
    constexpr uint32_t kHeader = 9;
    // Without a cache, for a long text, or when the key cannot be allocated, the width is measured
    // directly.
    if (s_shared == nullptr || byte_length > 0xFFFF)
        return XoGMeasurePlatformTextWidth(text, byte_length, font);
    uint32_t length = kHeader + byte_length;
    void* block = nullptr;
    if (!XoMemoryAllocate(length, block)) return XoGMeasurePlatformTextWidth(text, byte_length, font);
    auto* key = static_cast<uint8_t*>(block);
    // The key holds the handle at 0, the size at 4, the advance at 6, the flag at 8 and the text
    // from 9 on; a text of 4 bytes gives a key of 13.
    std::memcpy(key, &font.handle, 4);
    std::memcpy(key + 4, &font.size, 2);
    std::memcpy(key + 6, &font.fixed_advance, 2);
    key[8] = font.metrics_flag;
    if (byte_length > 0) std::memcpy(key + kHeader, text, byte_length);
    return CachedWidth(key, length, text, byte_length, font);
}

float XoGContextMeasureText(XoGContext*, const char16_t* text, uint32_t byte_length, const XoGFont& font,
                            const XoGAffineTransform& transform) {
    if (text == nullptr || byte_length == 0) return 0;
    if (byte_length >= 0x10000) return XoGMeasurePlatformTextWidth(text, byte_length, font);
    // Unlike the function above, this one answers 0 when there is no cache or no memory for the
    // key.
    if (s_shared == nullptr) return 0;
    // The text, its length, the font's handle, the size with the metrics and advance flags, and
    // the transform's linear terms: everything that changes the width.
    const uint32_t length = byte_length + 4 + 4 + 2 + 16;
    void* block = nullptr;
    if (!XoMemoryAllocate(length, block)) return 0;
    auto* key = static_cast<uint8_t*>(block);
    uint8_t* at = key;
    std::memcpy(at, text, byte_length);
    at += byte_length;
    // Lowest byte first: a length of 0x0102 is written as 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        *at++ = uint8_t(byte_length >> shift);
    std::memcpy(at, &font.handle, 4);
    at += 4;
    // The size keeps the low 14 bits and the flags take the top two: size 12 with the metrics flag
    // and no fixed advance gives 0x800C.
    uint16_t size = uint16_t((font.size & 0x3FFF) | (font.metrics_flag != 0 ? 0x8000 : 0) |
                             (font.fixed_advance != 0 ? 0x4000 : 0));
    std::memcpy(at, &size, 2);
    at += 2;
    // The translation is left out, so the same text drawn elsewhere finds the same entry.
    const float terms[4] = {transform.a, transform.b, transform.c, transform.d};
    std::memcpy(at, terms, sizeof terms);
    return CachedWidth(key, length, text, byte_length, font);
}

// The text measure cache: FNV-1a keys, replacement, zero values, the entry limit and the byte
// budget, and removal that leaves every counted entry reachable.
#include "foundation/values/memory.h"
#include "graphics/text_measure_cache.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the text measure cache through its public functions, with strings as keys and floats as
// values. The helpers keep the ownership rule in one place: a stored key is a heap block that the
// cache takes over, while a lookup only reads the bytes of the caller's string. The eviction tests
// share one pattern, storing distinct keys with nonzero values and then looking all of them up, so
// that the number found can be held against the cache's own count.
uint8_t* Key(const std::string& text) {
    void* block = nullptr;
    // The extra byte keeps the request above zero for the empty key, which needs a block of its
    // own because a null key pointer marks an empty slot.
    EXPECT_TRUE(XoMemoryAllocate(text.size() + 1, block));
    std::memcpy(block, text.data(), text.size());
    return static_cast<uint8_t*>(block);
}

void Store(XoGTextMeasureCache* cache, const std::string& key, float value) {
    // The length passed leaves out the extra byte, so the used bytes grow by the string's size
    // alone.
    XoGTextMeasureCacheStore(cache, Key(key), static_cast<uint32_t>(key.size()), &value, sizeof value);
}

bool Find(const XoGTextMeasureCache* cache, const std::string& key, float* r_value = nullptr) {
    const void* found = XoGTextMeasureCacheFind(cache, reinterpret_cast<const uint8_t*>(key.data()),
                                                static_cast<uint32_t>(key.size()));
    // Copied out at once: the pointer leads into the slot, which a later store may move or
    // overwrite.
    if (found != nullptr && r_value != nullptr) std::memcpy(r_value, found, 4);
    return found != nullptr;
}

struct Cache {
    XoGTextMeasureCache* cache = nullptr;
    Cache(uint32_t capacity, uint32_t entries, uint32_t bytes) {
        EXPECT_TRUE(XoGTextMeasureCacheCreate(capacity, entries, bytes, cache));
        // A fixed seed makes the evictions the same on each run.
        XoGTextMeasureCacheSeed(cache, 1234);
    }
    ~Cache() { XoGTextMeasureCacheDestroy(cache); }
};

TEST(TextMeasureCache, HashIsFnv1a) {
    EXPECT_EQ(XoGTextMeasureCacheHash(nullptr, 0), 0x811C9DC5u);
    EXPECT_EQ(XoGTextMeasureCacheHash(reinterpret_cast<const uint8_t*>("a"), 1), 0xE40C292Cu);
    EXPECT_EQ(XoGTextMeasureCacheHash(reinterpret_cast<const uint8_t*>("foobar"), 6), 0xBF9CF968u);
}

TEST(TextMeasureCache, CreationNeedsRoomBeyondTheTable) {
    XoGTextMeasureCache* cache = nullptr;
    // The table takes 16 * 16 + 24 = 280 bytes of the budget, and the budget must exceed that: 280
    // is refused, 281 leaves one byte for keys.
    EXPECT_FALSE(XoGTextMeasureCacheCreate(16, 8, 16 * 16 + 24, cache));
    EXPECT_EQ(cache, nullptr);
    ASSERT_TRUE(XoGTextMeasureCacheCreate(16, 8, 16 * 16 + 25, cache));
    EXPECT_EQ(XoGTextMeasureCacheGetUsedBytes(cache), 16u * 16 + 24);
    XoGTextMeasureCacheDestroy(cache);
    // A missing cache stores nothing (the key is still taken over) and finds nothing.
    XoGTextMeasureCacheStore(nullptr, Key("k"), 1, "v", 1);
    EXPECT_FALSE(Find(nullptr, "k"));
    XoGTextMeasureCacheClear(nullptr);
    XoGTextMeasureCacheDestroy(nullptr);
}

TEST(TextMeasureCache, StoreReplacesAndZeroIsAMiss) {
    Cache c(64, 32, 1 << 20);
    Store(c.cache, "width", 12.5f);
    Store(c.cache, "width", 30.25f);
    EXPECT_EQ(XoGTextMeasureCacheGetCount(c.cache), 1u);
    // The second store keeps the first key block, so the 5 bytes of "width" count once.
    EXPECT_EQ(XoGTextMeasureCacheGetUsedBytes(c.cache), 64u * 16 + 24 + 5);
    float value = 0;
    ASSERT_TRUE(Find(c.cache, "width", &value));
    EXPECT_EQ(value, 30.25f);
    // The entry goes into the table, but four zero bytes read as a miss; this lookup and the one
    // for "absent" are the two misses counted below.
    Store(c.cache, "zero", 0.0f);
    EXPECT_FALSE(Find(c.cache, "zero"));
    EXPECT_FALSE(Find(c.cache, "absent"));
    Store(c.cache, "", 7.0f); // the empty key is a key like any other
    ASSERT_TRUE(Find(c.cache, "", &value));
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(XoGTextMeasureCacheGetHits(c.cache), 2u);
    EXPECT_EQ(XoGTextMeasureCacheGetMisses(c.cache), 2u);
    XoGTextMeasureCacheClear(c.cache);
    EXPECT_EQ(XoGTextMeasureCacheGetCount(c.cache), 0u);
    EXPECT_EQ(XoGTextMeasureCacheGetUsedBytes(c.cache), 64u * 16 + 24);
    EXPECT_FALSE(Find(c.cache, "width"));
}

// Every entry the cache counts can be found: an eviction in the middle of a probe chain moves the
// rest of the chain back instead of cutting it off.
size_t Reachable(const XoGTextMeasureCache* cache, const std::vector<std::string>& keys) {
    size_t found = 0;
    for (const std::string& key : keys)
        found += Find(cache, key) ? 1 : 0;
    return found;
}

TEST(TextMeasureCache, EntryLimitEvictsOneAndLeavesNoOrphans) {
    // A small, crowded table makes long chains that wrap around its end.
    Cache c(37, 30, 1 << 20);
    std::vector<std::string> keys;
    for (int i = 0; i < 2000; ++i) {
        keys.push_back("key " + std::to_string(i));
        // Values start at 1, since an entry holding 0 would be counted but never found.
        Store(c.cache, keys.back(), static_cast<float>(i + 1));
        ASSERT_LE(XoGTextMeasureCacheGetCount(c.cache), 30u);
        ASSERT_EQ(Reachable(c.cache, keys), XoGTextMeasureCacheGetCount(c.cache)) << "after " << i;
    }
    EXPECT_EQ(XoGTextMeasureCacheGetCount(c.cache), 30u);
    float value = 0;
    ASSERT_TRUE(Find(c.cache, keys.back(), &value));
    EXPECT_EQ(value, 2000.0f);
}

TEST(TextMeasureCache, ByteBudgetEvictsUntilBelowIt) {
    constexpr uint32_t kTable = 64 * 16 + 24;
    Cache c(64, 64, kTable + 100);
    std::vector<std::string> keys;
    for (int i = 0; i < 200; ++i) {
        keys.push_back(std::string(20, static_cast<char>('a' + i % 26)) + std::to_string(i));
        uint32_t before = XoGTextMeasureCacheGetUsedBytes(c.cache);
        Store(c.cache, keys.back(), 1.0f);
        // The budget is checked before each store, so at most one key's bytes lie beyond it.
        if (before >= kTable + 100) {
            EXPECT_LT(XoGTextMeasureCacheGetUsedBytes(c.cache) - keys.back().size(), kTable + 100u);
        }
        ASSERT_EQ(Reachable(c.cache, keys), XoGTextMeasureCacheGetCount(c.cache));
    }
    // Keys are 21 to 23 bytes long. Four of them take at most 92 of the 100 spare bytes and let a
    // fifth in; five take at least 105, so the next store evicts first.
    EXPECT_LE(XoGTextMeasureCacheGetCount(c.cache), 5u);
}

TEST(TextMeasureCache, EvictionFollowsTheSeed) {
    // 100 stores under a limit of 20 make 80 evictions, each starting at a slot drawn from the
    // generator, so the set of survivors depends on the seed.
    auto survivors = [](uint64_t seed) {
        XoGTextMeasureCache* cache = nullptr;
        EXPECT_TRUE(XoGTextMeasureCacheCreate(101, 20, 1 << 20, cache));
        XoGTextMeasureCacheSeed(cache, seed);
        std::vector<std::string> keys;
        for (int i = 0; i < 100; ++i) {
            keys.push_back(std::to_string(i));
            Store(cache, keys.back(), 1.0f);
        }
        std::set<std::string> kept;
        for (const std::string& key : keys)
            if (Find(cache, key)) kept.insert(key);
        XoGTextMeasureCacheDestroy(cache);
        return kept;
    };
    EXPECT_EQ(survivors(7), survivors(7));
    EXPECT_EQ(survivors(7).size(), 20u);
    EXPECT_NE(survivors(7), survivors(8));
}

} // namespace

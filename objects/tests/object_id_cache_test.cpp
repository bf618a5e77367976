// The id cache: its capacity and load-limit tables, the hash, growth only when a probe finds no
// free slot, deleted objects dropped by the probes that meet them, and the reuse of deleted
// slots.
#include "objects/object_id_cache.h"
#include "objects/tests/object_test_support.h"

#include <memory>
#include <vector>

namespace {

class IdCacheTest : public ObjectTreeFixture {
  protected:
    void TearDown() override {
        cache.clear();
        objects.clear();
        ObjectTreeFixture::TearDown();
    }
    TestObject* make(uint32_t id) {
        objects.push_back(std::make_unique<TestObject>("button", kXoObjectTypeButton, id, owner));
        return objects.back().get();
    }
    void insert(TestObject* object) { cache.insert(object->getProxy()); }

    XoObjectIdCache cache;
    std::vector<std::unique_ptr<TestObject>> objects;
};

TEST(IdCacheTables, CapacitiesGrowAndEachLoadLimitFitsItsCapacity) {
    EXPECT_EQ(XoObjectIdCache::CapacityOf(0), 0u);
    EXPECT_EQ(XoObjectIdCache::CapacityOf(1), 3u);
    EXPECT_EQ(XoObjectIdCache::CapacityOf(39), 472907251u);
    EXPECT_EQ(XoObjectIdCache::LoadLimitOf(39), 292272755u);
    for (uint32_t i = 1; i < XoObjectIdCache::kCapacityCount; i++) {
        EXPECT_GT(XoObjectIdCache::CapacityOf(i), XoObjectIdCache::CapacityOf(i - 1)) << i;
        EXPECT_GT(XoObjectIdCache::LoadLimitOf(i), XoObjectIdCache::LoadLimitOf(i - 1)) << i;
        EXPECT_LE(XoObjectIdCache::LoadLimitOf(i), XoObjectIdCache::CapacityOf(i)) << i;
    }
}

TEST(IdCacheTables, HashMixesTheHighBitsIn) {
    struct Case {
        uint32_t id, hash;
    } cases[] = {{0, 0}, {1, 1}, {4096, 4096 ^ 1 ^ 256 ^ 32}};
    for (const Case& c : cases)
        EXPECT_EQ(XoObjectIdCache::Hash(c.id), c.hash) << c.id;
    EXPECT_EQ(XoObjectIdCache::Hash(4096), 4385u);
}

TEST_F(IdCacheTest, GrowsOnlyWhenNoSlotIsFreeAtTheLoadLimits) {
    // The first insertion makes a table of capacity 3; the fourth object grows it to 7 (the
    // smallest load limit holding 4 is 6), objects five to seven fit, the eighth grows it to 13.
    const uint32_t expected[] = {3, 3, 3, 7, 7, 7, 7, 13, 13, 13, 13};
    for (uint32_t i = 0; i < std::size(expected); i++) {
        TestObject* object = make(1000 + i * 17);
        insert(object);
        EXPECT_TRUE(object->isInIdCache());
        EXPECT_EQ(cache.getCapacity(), expected[i]) << "object " << i + 1;
        EXPECT_EQ(cache.getCount(), i + 1);
    }
    for (const auto& object : objects)
        EXPECT_EQ(cache.find(object->getId()), object.get());
    EXPECT_EQ(cache.find(999), nullptr);
    // A second insertion of a cached object changes nothing.
    insert(objects[0].get());
    EXPECT_EQ(cache.getCount(), std::size(expected));
}

TEST_F(IdCacheTest, ADeletedObjectIsNeverFoundAndItsSlotIsDropped) {
    TestObject* kept = make(1);
    TestObject* doomed = make(2);
    insert(kept);
    insert(doomed);
    EXPECT_EQ(cache.getCount(), 2u);
    // Deleted without leaving the cache: its proxy reads empty.
    doomed->removeReferences();
    objects.pop_back();
    EXPECT_EQ(cache.find(2), nullptr);
    EXPECT_EQ(cache.getCount(), 1u) << "the probe through its slot dropped it";
    EXPECT_EQ(cache.find(1), kept);
}

TEST_F(IdCacheTest, RemovalFreesTheSlotForTheNextInsertionThatMeetsIt) {
    // Ids 1 and 4 share home slot 1 of a table of capacity 3.
    TestObject* one = make(1);
    TestObject* four = make(4);
    insert(one);
    insert(four);
    cache.remove(one->getProxy());
    EXPECT_FALSE(one->isInIdCache());
    EXPECT_EQ(cache.find(1), nullptr);
    EXPECT_EQ(cache.find(4), four);
    // The deleted home slot is met first: the new object takes it, and the table keeps its size.
    TestObject* third = make(7);
    insert(third);
    EXPECT_EQ(cache.probe(7, XoObjectIdCache::Hash(7), true), 1);
    EXPECT_EQ(cache.getCapacity(), 3u);
    EXPECT_EQ(cache.getCount(), 2u);
}

TEST_F(IdCacheTest, GrowingAtTheSameSizeAndClearingUnmarkTheGoneAndTheLive) {
    TestObject* live = make(10);
    TestObject* gone = make(11);
    insert(live);
    insert(gone);
    gone->removeReferences();
    objects.pop_back();
    ASSERT_TRUE(cache.grow(0));
    EXPECT_EQ(cache.getCount(), 1u);
    EXPECT_EQ(cache.getCapacity(), 3u);
    // A negative extra counts as none: the smallest table for the one live object.
    ASSERT_TRUE(cache.grow(-1));
    EXPECT_EQ(cache.getCapacity(), 3u);
    cache.clear();
    EXPECT_FALSE(live->isInIdCache());
    EXPECT_EQ(cache.find(10), nullptr);
    EXPECT_EQ(cache.getCount(), 0u);
}

} // namespace

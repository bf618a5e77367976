// The small-block heap on heaps of its own (so these hold in every build, also where the memory
// primitives leave the heap aside), and the memory primitives over whatever serves them.
#include "foundation/tests/test_support.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/small_blocks.h"
#include "foundation/values/value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr size_t kPage = XoSmallBlockHeap::kPageBytes;

TEST(SmallBlockHeap, BlocksAreAlignedSizedByClassAndReusedByTheirClassOnly) {
    XoSmallBlockHeap heap(size_t(64) << 20);
    struct Case {
        size_t size, class_bytes;
    } cases[] = {{0, 16},    {1, 16},    {16, 16},   {17, 32},     {250, 256},
                 {257, 288}, {512, 512}, {513, 576}, {1000, 1024}, {1024, 1024}};
    for (const Case& c : cases) {
        EXPECT_EQ(XoSmallBlockHeap::classBytes(c.size), c.class_bytes) << c.size;
        void* block = heap.allocate(c.size);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(heap.owns(block));
        EXPECT_EQ(uintptr_t(block) % 16, 0u);
        EXPECT_EQ(XoSmallBlockHeap::blockSize(block), c.class_bytes);
        std::memset(block, 0xA5, c.class_bytes);
        heap.release(block);
    }
    // The most recently freed block of a class serves the next request of that class.
    void* a = heap.allocate(40);
    void* b = heap.allocate(40);
    heap.release(a);
    void* other = heap.allocate(100);
    EXPECT_NE(other, a);
    EXPECT_EQ(heap.allocate(33), a);
    heap.release(other);
    heap.release(a);
    heap.release(b);
    int on_stack = 0;
    EXPECT_FALSE(heap.owns(&on_stack));
    EXPECT_FALSE(heap.owns(nullptr));
}

// Random makes and frees of every size against a record of what each live block holds: no two
// live blocks overlap and none is changed by the others' traffic.
TEST(SmallBlockHeap, LiveBlocksKeepTheirContentsUnderRandomTraffic) {
    XoSmallBlockHeap heap(size_t(256) << 20);
    std::mt19937 random(23);
    struct Live {
        size_t size;
        uint8_t seed;
    };
    std::map<uintptr_t, Live> live;
    for (int step = 0; step < 100000; ++step) {
        if (live.empty() || random() % 5 < 3) {
            size_t size = random() % (XoSmallBlockHeap::kLargestBlock + 1);
            void* block = heap.allocate(size);
            ASSERT_NE(block, nullptr);
            uintptr_t start = uintptr_t(block);
            auto after = live.lower_bound(start);
            ASSERT_TRUE(after == live.end() || after->first >= start + std::max<size_t>(size, 1));
            if (after != live.begin()) {
                auto before = std::prev(after);
                ASSERT_LE(before->first + std::max<size_t>(before->second.size, 1), start);
            }
            uint8_t seed = uint8_t(random());
            XoTestFill(block, size, seed);
            live[start] = {size, seed};
        } else {
            auto victim = live.begin();
            std::advance(victim, random() % live.size());
            ASSERT_TRUE(XoTestHasPattern(reinterpret_cast<void*>(victim->first), victim->second.size,
                                         victim->second.seed));
            heap.release(reinterpret_cast<void*>(victim->first));
            live.erase(victim);
        }
    }
    for (auto& [start, block] : live) {
        EXPECT_TRUE(XoTestHasPattern(reinterpret_cast<void*>(start), block.size, block.seed));
        heap.release(reinterpret_cast<void*>(start));
    }
    // Each class keeps at most its one page; every other emptied page is kept or handed back.
    EXPECT_LE(heap.usedPageCount(), 32u);
    EXPECT_LE(heap.warmPageCount(), XoSmallBlockHeap::kWarmPageLimit);
}

TEST(SmallBlockHeap, EmptiedPagesAreKeptUpToTheLimitThenHandedBackAndReused) {
    XoSmallBlockHeap heap(size_t(64) << 20);
    const uint32_t pages = XoSmallBlockHeap::kWarmPageLimit + 10;
    const size_t per_page = (kPage - 64) / 1024;
    std::vector<void*> blocks;
    for (size_t i = 0; i < pages * per_page; ++i)
        blocks.push_back(heap.allocate(1024));
    EXPECT_EQ(heap.usedPageCount(), pages);
    EXPECT_EQ(heap.warmPageCount(), 0u);
    for (void* block : blocks)
        heap.release(block);
    // The class keeps one page; of the others 64 are kept ready and the rest handed back.
    EXPECT_EQ(heap.usedPageCount(), 1u);
    EXPECT_EQ(heap.warmPageCount(), XoSmallBlockHeap::kWarmPageLimit);
    EXPECT_EQ(heap.coldPageCount(), pages - 1 - XoSmallBlockHeap::kWarmPageLimit);
    // Pages come back for any class, the ready ones first, and serve whole pages again.
    blocks.clear();
    for (size_t i = 0; i < pages * (kPage - 64) / 48; ++i) {
        void* block = heap.allocate(48);
        ASSERT_NE(block, nullptr);
        XoTestFill(block, 48, uint8_t(i));
        blocks.push_back(block);
    }
    EXPECT_EQ(heap.warmPageCount(), 0u);
    EXPECT_EQ(heap.coldPageCount(), 0u);
    for (size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_TRUE(XoTestHasPattern(blocks[i], 48, uint8_t(i)));
        heap.release(blocks[i]);
    }
}

TEST(SmallBlockHeap, AFullOrUnreservedHeapAnswersNullUntilABlockIsFreed) {
    XoSmallBlockHeap none(0);
    EXPECT_EQ(none.allocate(16), nullptr);
    EXPECT_FALSE(none.owns(nullptr));

    XoSmallBlockHeap heap(2 * kPage);
    std::vector<void*> blocks;
    while (void* block = heap.allocate(512))
        blocks.push_back(block);
    EXPECT_EQ(blocks.size(), 2 * ((kPage - 64) / 512));
    EXPECT_EQ(heap.allocate(16), nullptr); // no page left for another class either
    heap.release(blocks.back());
    blocks.pop_back();
    EXPECT_NE(heap.allocate(512), nullptr);
    for (void* block : blocks)
        heap.release(block);
}

#if defined(XO_SMALL_BLOCKS_POISONING)
TEST(SmallBlockHeapDeathTest, UsesOfFreedAndUnusedBlocksAreReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        [] {
            XoSmallBlockHeap heap(size_t(4) << 20);
            auto* block = static_cast<volatile char*>(heap.allocate(64));
            heap.release(const_cast<char*>(block));
            block[20] = 1;
        }(),
        "use-after-poison");
    EXPECT_DEATH(
        [] {
            XoSmallBlockHeap heap(size_t(4) << 20);
            auto* block = static_cast<volatile char*>(heap.allocate(64));
            block[64] = 1; // the next block, never handed out
        }(),
        "use-after-poison");
}
#endif

// The primitives: a resize keeps the contents across classes and to and from large blocks, a
// new block is zeroed also when it reuses a freed one, and every take is an allocation.
TEST(MemoryPrimitives, ResizesKeepContentsAndNewBlocksAreZeroed) {
    void* block = nullptr;
    ASSERT_TRUE(XoMemoryAllocate(24, block));
    XoTestFill(block, 24, 3);
    size_t size = 24;
    for (size_t next :
         {size_t(30), size_t(200), size_t(1024), size_t(5000), size_t(700), size_t(40), size_t(8)}) {
        void* resized = nullptr;
        ASSERT_TRUE(XoMemoryReallocate(block, next, resized));
        ASSERT_TRUE(XoTestHasPattern(resized, std::min(size, next), 3)) << size << " to " << next;
        XoTestFill(resized, next, 3);
        block = resized;
        size = next;
    }
    XoMemoryDeallocate(block);

    for (size_t bytes : {size_t(48), size_t(600), size_t(3000)}) {
        void* used = nullptr;
        ASSERT_TRUE(XoMemoryAllocate(bytes, used));
        std::memset(used, 0xFF, bytes);
        XoMemoryDeallocate(used);
        void* zeroed = nullptr;
        ASSERT_TRUE(XoMemoryNew(bytes, zeroed));
        auto* bytes_of = static_cast<const uint8_t*>(zeroed);
        EXPECT_TRUE(std::all_of(bytes_of, bytes_of + bytes, [](uint8_t b) { return b == 0; })) << bytes;
        XoMemoryDelete(zeroed);
    }
    XoMemoryDeallocate(nullptr);
}

#ifdef TARVISH_FAULT_INJECTION
TEST(MemoryPrimitives, EveryTakeCountsAndCanBeMadeToFail) {
    void* reused = nullptr;
    ASSERT_TRUE(XoMemoryAllocate(64, reused));
    XoMemoryDeallocate(reused);
    long before = XoMemoryAllocationCount();
    XoMemoryFailAfter(0);
    void* block = nullptr;
    EXPECT_FALSE(XoMemoryAllocate(64, block)); // a freed block was ready: it still fails
    EXPECT_EQ(block, nullptr);
    XoErrorRef error = nullptr;
    EXPECT_TRUE(XoErrorCatch(error));
    XoValueRelease(error);
    EXPECT_EQ(XoMemoryAllocationCount(), before + 1);
    ASSERT_TRUE(XoMemoryNew(64, block));
    XoMemoryDelete(block);
}
#endif

} // namespace

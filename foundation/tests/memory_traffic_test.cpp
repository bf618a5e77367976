// The memory primitives under random traffic of every size from 0 to 2 KiB, across the small
// blocks and the C allocator's: allocations, zeroed allocations, resizes within and between size
// classes and to and from large blocks, and frees, each live block aligned to 16 bytes, apart
// from every other and holding what was written into it.
#include "foundation/tests/test_support.h"
#include "foundation/values/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>

namespace {

TEST(MemoryTraffic, LiveBlocksStayAlignedApartAndIntactThroughResizes) {
    std::mt19937 random(20261227);
    struct Live {
        size_t size;
        uint8_t seed;
    };
    std::map<uintptr_t, Live> live;
    // No two live blocks overlap (a zero-byte block still takes an address of its own).
    auto expect_apart = [&live](uintptr_t start, size_t size) {
        auto after = live.lower_bound(start);
        ASSERT_TRUE(after == live.end() || after->first >= start + std::max<size_t>(size, 1));
        if (after != live.begin()) {
            auto before = std::prev(after);
            ASSERT_LE(before->first + std::max<size_t>(before->second.size, 1), start);
        }
    };
    auto random_size = [&random]() -> size_t {
        // Mostly small blocks, with the edges of the classes and of the heap well represented.
        switch (random() % 4) {
        case 0:
            return random() % 65;
        case 1:
            return 1024 + size_t(random() % 5) - 2;
        default:
            return random() % 2049;
        }
    };
    for (int step = 0; step < 60000; ++step) {
        uint32_t action = live.empty() ? 0 : random() % 10;
        if (action < 4) {
            size_t size = random_size();
            void* block = nullptr;
            bool zeroed = random() % 3 == 0;
            ASSERT_TRUE(zeroed ? XoMemoryNew(size, block) : XoMemoryAllocate(size, block));
            ASSERT_EQ(uintptr_t(block) % 16, 0u) << size;
            if (zeroed) {
                auto* bytes = static_cast<const uint8_t*>(block);
                ASSERT_TRUE(std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; })) << size;
            }
            expect_apart(uintptr_t(block), size);
            uint8_t seed = uint8_t(random());
            XoTestFill(block, size, seed);
            live[uintptr_t(block)] = {size, seed};
        } else if (action < 7) {
            auto victim = live.begin();
            std::advance(victim, random() % live.size());
            Live held = victim->second;
            void* block = reinterpret_cast<void*>(victim->first);
            live.erase(victim);
            size_t size = random_size();
            void* resized = nullptr;
            ASSERT_TRUE(XoMemoryReallocate(block, size, resized));
            ASSERT_EQ(uintptr_t(resized) % 16, 0u) << held.size << " to " << size;
            ASSERT_TRUE(XoTestHasPattern(resized, std::min(held.size, size), held.seed))
                << held.size << " to " << size;
            expect_apart(uintptr_t(resized), size);
            XoTestFill(resized, size, held.seed);
            live[uintptr_t(resized)] = {size, held.seed};
        } else {
            auto victim = live.begin();
            std::advance(victim, random() % live.size());
            void* block = reinterpret_cast<void*>(victim->first);
            ASSERT_TRUE(XoTestHasPattern(block, victim->second.size, victim->second.seed))
                << victim->second.size;
            XoMemoryDeallocate(block);
            live.erase(victim);
        }
    }
    for (auto& [start, block] : live) {
        EXPECT_TRUE(XoTestHasPattern(reinterpret_cast<void*>(start), block.size, block.seed)) << block.size;
        XoMemoryDeallocate(reinterpret_cast<void*>(start));
    }
}

// Blocks around the size from which whole 2 MiB stretches are offered to huge pages: a zeroed
// one is zeroed even where an earlier block of the same size was written and freed, and a
// large block keeps its contents when resized to and from a small one.
TEST(MemoryTraffic, LargeBlocksAreZeroedAndKeepTheirContents) {
    constexpr size_t kStretch = size_t(2) << 20;
    for (size_t size : {kStretch - 1, kStretch, kStretch + 16, 5 * kStretch + 3}) {
        for (int round = 0; round < 3; ++round) {
            void* block = nullptr;
            ASSERT_TRUE(XoMemoryNew(size, block));
            ASSERT_EQ(uintptr_t(block) % 16, 0u) << size;
            auto* bytes = static_cast<const uint8_t*>(block);
            ASSERT_TRUE(std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; })) << size;
            XoTestFill(block, size, uint8_t(round + 1));
            XoMemoryDelete(block);
        }
        void* block = nullptr;
        ASSERT_TRUE(XoMemoryAllocate(size, block));
        XoTestFill(block, size, 7);
        void* resized = nullptr;
        ASSERT_TRUE(XoMemoryReallocate(block, 2 * size, resized));
        ASSERT_TRUE(XoTestHasPattern(resized, size, 7)) << size;
        ASSERT_TRUE(XoMemoryReallocate(resized, 100, block));
        ASSERT_TRUE(XoTestHasPattern(block, 100, 7)) << size;
        XoMemoryDeallocate(block);
    }
}

} // namespace

// The small-block heap: the allocator behind the memory primitives for blocks of up to 1 KiB,
// which the engine makes and frees in great numbers (value records, string blocks, names,
// small slot arrays).
//
// Blocks of one size class are carved from 64 KiB pages of one address range reserved at the
// first use; a freed block goes onto its page's free list, the next block of its class comes
// from the most recently freed-into page. Nothing is coalesced or consolidated, so making and
// freeing large numbers of blocks costs the same whatever happened before, and a page left
// empty is kept for any class (up to 4 MiB of them) or given back to the system, which
// reclaims it when memory is short. Whether a block belongs to the heap is a range test, so
// blocks of other origins (the C allocator) can be told apart without a header.
//
// Not internally locked: one thread at a time allocates and frees values, as for the rest of
// the foundation. Under AddressSanitizer freed and never-used blocks are poisoned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define XO_SMALL_BLOCKS_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XO_SMALL_BLOCKS_POISONING 1
#endif
#endif
#if defined(XO_SMALL_BLOCKS_POISONING)
#include <sanitizer/asan_interface.h>
#define XO_SMALL_BLOCKS_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define XO_SMALL_BLOCKS_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define XO_SMALL_BLOCKS_POISON(address, size) ((void)(address), (void)(size))
#define XO_SMALL_BLOCKS_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

class XoSmallBlockHeap {
  public:
    static constexpr size_t kLargestBlock = 1024;
    static constexpr size_t kPageBytes = size_t(64) << 10;
    // Empty pages kept ready for reuse; more are handed back to the system.
    static constexpr uint32_t kWarmPageLimit = 64;

    // `reserved_bytes` of address space, rounded down to whole pages, taken at the first
    // allocation; nothing is committed until a page is used.
    constexpr explicit XoSmallBlockHeap(size_t reserved_bytes) : m_wanted(reserved_bytes) {}
    ~XoSmallBlockHeap();
    XoSmallBlockHeap(const XoSmallBlockHeap&) = delete;
    XoSmallBlockHeap& operator=(const XoSmallBlockHeap&) = delete;

    // A block of at least `size` bytes (at most kLargestBlock), aligned to 16 bytes, its
    // contents undefined; null when the heap has no page left for it (its range is used up,
    // or could not be reserved): the caller then takes the block elsewhere.
    void* allocate(size_t size) {
        uint32_t size_class = kClassOfSteps[(size + kStep - 1) / kStep];
        Page* page = m_classes[size_class];
        if (page == nullptr) [[unlikely]]
            return allocateInNewPage(size_class);
        return take(page);
    }

    // Whether the block came from this heap.
    bool owns(const void* block) const { return uintptr_t(block) - m_base < m_reserved; }

    // The usable size of one of this heap's blocks: its class's size.
    static size_t blockSize(const void* block) { return PageOf(block)->block_bytes; }

    // Takes back one of this heap's blocks.
    void release(void* block) {
        Page* page = PageOf(block);
        XO_SMALL_BLOCKS_POISON(block, page->block_bytes);
        XO_SMALL_BLOCKS_UNPOISON(block, sizeof(void*));
        *static_cast<void**>(block) = page->free;
        XO_SMALL_BLOCKS_POISON(block, sizeof(void*));
        page->free = block;
        if (--page->live == 0 || !page->listed) [[unlikely]]
            settle(page);
    }

    // For tests and diagnostics: pages in use by a class, empty pages kept ready, empty pages
    // handed back to the system.
    uint32_t usedPageCount() const { return m_used_pages; }
    uint32_t warmPageCount() const { return m_warm_count; }
    uint32_t coldPageCount() const { return m_cold_count; }
    // The size of the blocks that serve a request of `size` bytes.
    static size_t classBytes(size_t size) { return kClassBytes[kClassOfSteps[(size + kStep - 1) / kStep]]; }

  private:
    // The head of each page; its blocks follow it.
    struct Page {
        void* free; // freed blocks, linked through their first word
        char* bump; // the first block never handed out
        char* last; // the start of the last whole block of the page
        Page* next; // in its class's list of pages with room, or in an empty-page list
        Page* prev; // in its class's list
        uint32_t live;
        uint32_t block_bytes;
        uint32_t size_class;
        bool listed; // in its class's list of pages with room
    };
    static constexpr size_t kHeaderBytes = 64;
    static_assert(sizeof(Page) <= kHeaderBytes);

    static constexpr size_t kStep = 16;
    static constexpr uint32_t kClassCount = 32;
    // 16-byte steps to 256, 32-byte steps to 512, 64-byte steps to 1024.
    static constexpr std::array<uint32_t, kClassCount> kClassBytes = [] {
        std::array<uint32_t, kClassCount> bytes{};
        uint32_t size = 0;
        for (uint32_t c = 0; c < kClassCount; ++c)
            bytes[c] = size += size < 256 ? 16 : size < 512 ? 32 : 64;
        return bytes;
    }();
    static_assert(kClassBytes[kClassCount - 1] == kLargestBlock);
    static constexpr std::array<uint8_t, kLargestBlock / kStep + 1> kClassOfSteps = [] {
        std::array<uint8_t, kLargestBlock / kStep + 1> classes{};
        uint8_t size_class = 0;
        for (size_t step = 0; step < classes.size(); ++step) {
            while (step * kStep > kClassBytes[size_class])
                ++size_class;
            classes[step] = size_class;
        }
        return classes;
    }();

    static Page* PageOf(const void* block) {
        return reinterpret_cast<Page*>(uintptr_t(block) & ~uintptr_t(kPageBytes - 1));
    }

    // A block of a page with room; a page left full leaves its class's list (it is the head:
    // blocks are taken from the head).
    void* take(Page* page) {
        void* block = page->free;
        uint32_t bytes = page->block_bytes;
        if (block != nullptr) {
            XO_SMALL_BLOCKS_UNPOISON(block, sizeof(void*));
            page->free = *static_cast<void**>(block);
            // The next block of the class is asked for ahead: the next allocation reads its link
            // and its maker writes it, and freed blocks lie wherever they were freed.
            __builtin_prefetch(page->free, 1);
        } else {
            block = page->bump;
            page->bump += bytes;
        }
        XO_SMALL_BLOCKS_UNPOISON(block, bytes);
        ++page->live;
        if (page->free == nullptr && page->bump > page->last) [[unlikely]] {
            m_classes[page->size_class] = page->next;
            if (page->next != nullptr) page->next->prev = nullptr;
            page->listed = false;
        }
        return block;
    }

    void* allocateInNewPage(uint32_t size_class);
    // After a release that left the page empty or was the first into a full page.
    void settle(Page* page);
    Page* takePage(uint32_t size_class);
    void retire(Page* page);
    void list(Page* page);
    void unlist(Page* page);

    size_t m_wanted;
    uintptr_t m_base = 0;
    size_t m_reserved = 0;
    bool m_tried = false;
    size_t m_fresh = 0;     // offset of the first page never used
    size_t m_committed = 0; // bytes from the start made readable and writable
    std::array<Page*, kClassCount> m_classes{};
    Page* m_warm = nullptr;
    Page* m_cold = nullptr;
    uint32_t m_warm_count = 0;
    uint32_t m_cold_count = 0;
    uint32_t m_used_pages = 0;
};

// The small-block heap's pages: reserving the range, handing out pages, keeping or giving
// back the empty ones.
#include "foundation/values/small_blocks.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The range is made readable and writable in steps of this many bytes as pages are first used.
// Steps after the first are offered to the system's huge pages: a heap that has grown that far
// takes one page fault per 2 MiB instead of one per 4 KiB.
constexpr size_t kCommitStep = size_t(4) << 20;
constexpr size_t kHugePageBytes = size_t(2) << 20;

size_t SystemPageBytes() {
    long bytes = sysconf(_SC_PAGESIZE);
    return bytes > 0 ? size_t(bytes) : 4096;
}

} // namespace

XoSmallBlockHeap::~XoSmallBlockHeap() {
    if (m_reserved != 0) munmap(reinterpret_cast<void*>(m_base), m_reserved);
}

void* XoSmallBlockHeap::allocateInNewPage(uint32_t size_class) {
    Page* page = takePage(size_class);
    return page == nullptr ? nullptr : take(page);
}

void XoSmallBlockHeap::settle(Page* page) {
    if (!page->listed) list(page);
    // An empty page stays with its class while it is the class's only page with room, so that
    // a block made and freed again and again does not take and retire a page each time.
    if (page->live == 0 && (page->prev != nullptr || page->next != nullptr)) retire(page);
}

XoSmallBlockHeap::Page* XoSmallBlockHeap::takePage(uint32_t size_class) {
    Page* page = nullptr;
    if (m_warm != nullptr) {
        page = m_warm;
        m_warm = page->next;
        --m_warm_count;
    } else if (m_cold != nullptr) {
        page = m_cold;
        m_cold = page->next;
        --m_cold_count;
    } else {
        if (!m_tried) {
            // Address space only: no memory is committed until a page is made writable.
            m_tried = true;
            size_t wanted = m_wanted & ~(kPageBytes - 1);
            void* range = wanted == 0 ? MAP_FAILED
                                      : mmap(nullptr, wanted + kHugePageBytes, PROT_NONE,
                                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (range == MAP_FAILED) return nullptr;
            // Pages are aligned to their size, so a block finds its page by masking its address;
            // the range to huge pages, so that every commit step can be made of them.
            uintptr_t start = uintptr_t(range);
            uintptr_t aligned = (start + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
            if (aligned != start) munmap(range, aligned - start);
            uintptr_t end = start + wanted + kHugePageBytes;
            if (end != aligned + wanted)
                munmap(reinterpret_cast<void*>(aligned + wanted), end - aligned - wanted);
            m_base = aligned;
            m_reserved = wanted;
        }
        if (m_reserved - m_fresh < kPageBytes) return nullptr;
        if (m_fresh + kPageBytes > m_committed) {
            size_t step = std::min(kCommitStep, m_reserved - m_committed);
            void* commit = reinterpret_cast<void*>(m_base + m_committed);
            if (mprotect(commit, step, PROT_READ | PROT_WRITE) != 0) return nullptr;
#if defined(MADV_HUGEPAGE)
            if (m_committed != 0) madvise(commit, step, MADV_HUGEPAGE);
#endif
            m_committed += step;
        }
        page = reinterpret_cast<Page*>(m_base + m_fresh);
        m_fresh += kPageBytes;
    }
    uint32_t bytes = kClassBytes[size_class];
    char* start = reinterpret_cast<char*>(page);
    page->free = nullptr;
    page->bump = start + kHeaderBytes;
    page->last = start + kHeaderBytes + (kPageBytes - kHeaderBytes) / bytes * bytes - bytes;
    page->live = 0;
    page->block_bytes = bytes;
    page->size_class = size_class;
    page->listed = false;
    XO_SMALL_BLOCKS_POISON(start + kHeaderBytes, kPageBytes - kHeaderBytes);
    list(page);
    ++m_used_pages;
    return page;
}

void XoSmallBlockHeap::retire(Page* page) {
    if (page->listed) unlist(page);
    --m_used_pages;
    if (m_warm_count < kWarmPageLimit) {
        page->next = m_warm;
        m_warm = page;
        ++m_warm_count;
        return;
    }
    // The system may take the page's memory back; its first system page keeps the head, which
    // links the page into the list of handed-back pages.
    static const size_t system_page = SystemPageBytes();
    if (system_page < kPageBytes) {
        void* body = reinterpret_cast<char*>(page) + system_page;
        size_t length = kPageBytes - system_page;
#if defined(MADV_FREE)
        if (madvise(body, length, MADV_FREE) != 0) madvise(body, length, MADV_DONTNEED);
#else
        madvise(body, length, MADV_DONTNEED);
#endif
    }
    page->next = m_cold;
    m_cold = page;
    ++m_cold_count;
}

void XoSmallBlockHeap::list(Page* page) {
    Page*& head = m_classes[page->size_class];
    page->prev = nullptr;
    page->next = head;
    if (head != nullptr) head->prev = page;
    head = page;
    page->listed = true;
}

void XoSmallBlockHeap::unlist(Page* page) {
    if (page->prev != nullptr) {
        page->prev->next = page->next;
    } else {
        m_classes[page->size_class] = page->next;
    }
    if (page->next != nullptr) page->next->prev = page->prev;
    page->listed = false;
}

// Memory primitives over the small-block heap and the C allocator (the whole 2 MiB stretches of
// its large blocks offered to huge pages), and the hash primitives.
#include "foundation/values/memory.h"
#include "foundation/values/error.h"
#include "foundation/values/small_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {

// Blocks of up to 1 KiB come from the small-block heap, larger ones (and any the heap has no
// room for) from the C allocator. Under AddressSanitizer every block is the C allocator's, so
// that the sanitizer checks each one on its own.
#if !defined(XO_SMALL_BLOCKS_POISONING)
#define XO_SMALL_BLOCK_HEAP 1

// 32 GiB of address space: far more small blocks than a process keeps at once.
constexpr size_t kSmallBlockRange = size_t(32) << 30;

// Never destroyed: blocks may still be freed while the process ends.
union SmallBlocks {
    XoSmallBlockHeap heap;
    constexpr SmallBlocks() : heap(kSmallBlockRange) {}
    ~SmallBlocks() {}
};
constinit SmallBlocks g_small;
#endif

void* AllocateBlock(size_t size) {
#if defined(XO_SMALL_BLOCK_HEAP)
    if (size <= XoSmallBlockHeap::kLargestBlock)
        if (void* block = g_small.heap.allocate(size)) return block;
#endif
    return std::malloc(size);
}

void FreeBlock(void* block) {
    // Null is freed often (a record's absent buffers): no call to the C allocator for it.
    if (block == nullptr) return;
#if defined(XO_SMALL_BLOCK_HEAP)
    if (g_small.heap.owns(block)) return g_small.heap.release(block);
#endif
    std::free(block);
}

// A large block's whole 2 MiB stretches are offered to the system's huge pages: tables of that
// size are read at random places (a huge page spares the address translation a miss each
// time), and the block is faulted in per 2 MiB instead of per 4 KiB.
constexpr size_t kHugePageBytes = size_t(2) << 20;
void OfferHugePages(void* block, size_t size) {
#if defined(MADV_HUGEPAGE)
    if (block == nullptr || size < kHugePageBytes) return;
    uintptr_t start = (uintptr_t(block) + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
    uintptr_t end = (uintptr_t(block) + size) & ~uintptr_t(kHugePageBytes - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block, (void)size;
#endif
}

// A block of `size` bytes with the contents of `block` up to that size; `block` is freed
// unless this fails.
void* ResizeBlock(void* block, size_t size) {
#if defined(XO_SMALL_BLOCK_HEAP)
    if (block == nullptr) return AllocateBlock(size);
    if (g_small.heap.owns(block)) {
        size_t held = XoSmallBlockHeap::blockSize(block);
        // Stays where it is while the size needs the same class.
        if (size <= held && XoSmallBlockHeap::classBytes(size) == held) return block;
        void* moved = AllocateBlock(size);
        if (moved == nullptr) return nullptr;
        std::memcpy(moved, block, std::min(held, size));
        g_small.heap.release(block);
        return moved;
    }
#endif
    void* resized = std::realloc(block, size);
    OfferHugePages(resized, size);
    return resized;
}

#ifdef TARVISH_FAULT_INJECTION
long g_fail_after = -1;
long g_allocation_count = 0;

// True when this allocation is the one a test asked to fail.
bool InjectedFailure() {
    ++g_allocation_count;
    if (g_fail_after < 0) return false;
    if (g_fail_after == 0) {
        g_fail_after = -1;
        return true;
    }
    --g_fail_after;
    return false;
}
#else
constexpr bool InjectedFailure() {
    return false;
}
#endif

// A size of zero still allocates a small block, so every success hands out a real address.
size_t EffectiveSize(size_t size) {
    return size == 0 ? 4 : size;
}

bool ArrayBytes(uint32_t count, size_t element_size, size_t& r_bytes) {
    uint64_t bytes = uint64_t(count) * uint64_t(element_size);
    if (element_size != 0 && bytes / element_size != count) return false;
    if (bytes > 0xFFFFFFFFull) return false;
    r_bytes = EffectiveSize(size_t(bytes));
    return true;
}

} // namespace

#ifdef TARVISH_FAULT_INJECTION
void XoMemoryFailAfter(long count) {
    g_fail_after = count;
}
long XoMemoryAllocationCount() {
    return g_allocation_count;
}
#endif

namespace {

// The blocks the fast paths below leave: empty and large ones, and any when the heap is full.
[[gnu::noinline]] bool AllocateElsewhere(size_t size, bool zeroed, void*& r_block) {
    size = EffectiveSize(size);
    void* block = nullptr;
    if (!zeroed) {
        block = AllocateBlock(size);
        OfferHugePages(block, size);
    } else if (size >= kHugePageBytes) {
        // Aligned, so that the block's first stretch can be a huge page too (a table's index
        // lies at its start); offered before it is first written.
        if (posix_memalign(&block, kHugePageBytes, size) != 0) block = nullptr;
        OfferHugePages(block, size);
        if (block != nullptr) std::memset(block, 0, size);
    } else if (size > XoSmallBlockHeap::kLargestBlock || (block = AllocateBlock(size)) == nullptr) {
        // calloc need not clear pages fresh from the system.
        block = std::calloc(1, size);
        OfferHugePages(block, size);
    } else {
        std::memset(block, 0, size);
    }
    if (block == nullptr) return XoErrorThrowOutOfMemory();
    r_block = block;
    return true;
}

} // namespace

bool XoMemoryAllocate(size_t size, void*& r_block) {
    if (InjectedFailure()) return XoErrorThrowOutOfMemory();
#if defined(XO_SMALL_BLOCK_HEAP)
    if (size - 1 < XoSmallBlockHeap::kLargestBlock)
        if (void* block = g_small.heap.allocate(size)) {
            r_block = block;
            return true;
        }
#endif
    return AllocateElsewhere(size, false, r_block);
}

bool XoMemoryAllocateCopy(const void* source, size_t size, void*& r_block) {
    void* block = nullptr;
    if (!XoMemoryAllocate(size, block)) return false;
    if (size != 0) std::memcpy(block, source, size);
    r_block = block;
    return true;
}

bool XoMemoryReallocate(void* block, size_t new_size, void*& r_block) {
    void* resized = InjectedFailure() ? nullptr : ResizeBlock(block, EffectiveSize(new_size));
    if (resized == nullptr) return XoErrorThrowOutOfMemory();
    r_block = resized;
    return true;
}

void XoMemoryDeallocate(void* block) {
    FreeBlock(block);
}

bool XoMemoryNew(size_t size, void*& r_block) {
    if (InjectedFailure()) return XoErrorThrowOutOfMemory();
#if defined(XO_SMALL_BLOCK_HEAP)
    if (size - 1 < XoSmallBlockHeap::kLargestBlock)
        if (void* block = g_small.heap.allocate(size)) {
            std::memset(block, 0, size);
            r_block = block;
            return true;
        }
#endif
    return AllocateElsewhere(size, true, r_block);
}

void XoMemoryDelete(void* block) {
    FreeBlock(block);
}

void* XoMemoryAllocateObject(size_t size) {
    return AllocateBlock(EffectiveSize(size));
}

void* XoMemoryAllocateObjectOrThrow(size_t size) {
    if (void* block = XoMemoryAllocateObject(size)) return block;
    throw std::bad_alloc();
}

void XoMemoryFreeObject(void* block) {
    if (block != nullptr) FreeBlock(block);
}

void XoMemoryClearSecure(void* buffer, size_t length) {
    // Writes through a volatile pointer are observable, so the optimiser keeps them.
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(buffer);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = 0;
}

bool XoMemoryNewArray(uint32_t count, size_t element_size, void*& r_array) {
    size_t bytes = 0;
    if (!ArrayBytes(count, element_size, bytes)) return XoErrorThrowOutOfMemory();
    return XoMemoryNew(bytes, r_array);
}

bool XoMemoryNewArrayWithCount(uint32_t count, size_t element_size, void*& r_array, uint32_t& r_count) {
    if (!XoMemoryNewArray(count, element_size, r_array)) return false;
    r_count = count;
    return true;
}

bool XoMemoryResizeArray(uint32_t new_count, size_t element_size, void*& x_array, uint32_t& x_count) {
    size_t bytes = 0;
    if (!ArrayBytes(new_count, element_size, bytes)) return XoErrorThrowOutOfMemory();
    void* resized = nullptr;
    if (!XoMemoryReallocate(x_array, bytes, resized)) return false;
    if (new_count > x_count)
        std::memset(static_cast<char*>(resized) + size_t(x_count) * element_size, 0,
                    size_t(new_count - x_count) * element_size);
    x_array = resized;
    x_count = new_count;
    return true;
}

void XoMemoryDeleteArray(void* array) {
    FreeBlock(array);
}

bool XoMemoryNewBytes(size_t size, void*& r_block) {
    return XoMemoryAllocate(size, r_block);
}

// --- hashing ---------------------------------------------------------------------------------

namespace {
constexpr uint32_t kGoldenRatio = 0x9E3779B1u;
constexpr uint32_t kFnvOffset = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 0x01000193u;
// Every not-a-number hashes alike, since all of them are equal to one another.
constexpr uint32_t kNaNHash = 0x7FF80000u * kGoldenRatio;
} // namespace

uint32_t XoHashBool(bool flag) {
    return flag ? 1 : 0;
}

uint32_t XoHashInteger(int32_t value) {
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    return magnitude * kGoldenRatio;
}

uint32_t XoHashUInteger(uint32_t value) {
    return value * kGoldenRatio;
}

uint32_t XoHashSize(ptrdiff_t value) {
    return XoHashInteger(int32_t(value));
}
uint32_t XoHashUSize(size_t value) {
    return XoHashUInteger(uint32_t(value));
}

uint32_t XoHashUInt64(uint64_t value) {
    return (uint32_t(value) + uint32_t(value >> 32)) * kGoldenRatio;
}

uint32_t XoHashInt64(int64_t value) {
    uint64_t magnitude = value < 0 ? 0ull - uint64_t(value) : uint64_t(value);
    return XoHashUInt64(magnitude);
}

uint32_t XoHashDouble(double value) {
    if (std::isnan(value)) return kNaNHash;
    double a = std::fabs(value);
    double r = std::floor(a + 0.5);
    // Infinite values have no whole part to reduce; they hash by their sign-free class.
    if (std::isinf(r)) return 0xFFFFFFFFu * kGoldenRatio;
    uint32_t i = uint32_t(std::fmod(r, 4294967295.0));
    double scaled = (r - a) * 4294967295.0;
    uint32_t f = uint32_t(int64_t(scaled));
    return i * kGoldenRatio + f;
}

uint32_t XoHashPointer(const void* address) {
    return uint32_t(uintptr_t(address)) * kGoldenRatio;
}

uint32_t XoHashBytesStream(uint32_t previous, const void* bytes, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t h = previous;
    for (size_t i = 0; i < length; ++i) {
        h = (h << 4) + p[i];
        uint32_t g = h & 0xF0000000u;
        if (g != 0) {
            h ^= g >> 24;
            h &= ~g;
        }
    }
    return h;
}

uint32_t XoHashBytes(const void* bytes, size_t length) {
    return XoHashBytesStream(0, bytes, length);
}

uint32_t XoHashNativeChars(const char* chars, size_t count) {
    uint32_t h = kFnvOffset;
    for (size_t i = 0; i < count; ++i) {
        h = (h ^ uint8_t(chars[i])) * kFnvPrime;
        h = (h ^ 0u) * kFnvPrime;
    }
    return h;
}

uint32_t XoHashChars(const char16_t* units, size_t count) {
    uint32_t h = kFnvOffset;
    for (size_t i = 0; i < count; ++i) {
        h = (h ^ (units[i] & 0xFFu)) * kFnvPrime;
        h = (h ^ (units[i] >> 8)) * kFnvPrime;
    }
    return h;
}

uint32_t XoHashBytes(std::span<const uint8_t> bytes) {
    return XoHashBytes(bytes.data(), bytes.size());
}
uint32_t XoHashBytesStream(uint32_t previous, std::span<const uint8_t> bytes) {
    return XoHashBytesStream(previous, bytes.data(), bytes.size());
}
uint32_t XoHashNativeChars(std::span<const char> chars) {
    return XoHashNativeChars(chars.data(), chars.size());
}
uint32_t XoHashChars(std::span<const char16_t> units) {
    return XoHashChars(units.data(), units.size());
}

const uint32_t kXoHashTableCapacities[kXoHashTableCapacityCount] = {
    0,         3,         7,         13,        23,          41,       71,       127,      191,
    251,       383,       631,       1087,      1723,        2803,     4523,     7351,     11959,
    19447,     31231,     50683,     81919,     132607,      214519,   346607,   561109,   907759,
    1468927,   2376191,   3845119,   6221311,   10066421,    16287743, 26354171, 42641881, 68996069,
    111638519, 180634607, 292272623, 472907251, 4294967295u,
};

const uint32_t kXoHashTableThresholds[kXoHashTableCapacityCount] = {
    0,        3,         6,         11,        19,          32,       52,       85,       118,
    155,      237,       390,       672,       1065,        1732,     2795,     4543,     7391,
    12019,    19302,     31324,     50629,     81956,       132580,   214215,   346784,   561026,
    907847,   1468567,   2376414,   3844982,   6221390,     10066379, 16287773, 26354132, 42641916,
    68996399, 111638327, 180634415, 292272755, 4294967295u,
};

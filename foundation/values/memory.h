// Memory and hash primitives. Every allocation of the foundation goes through these, so a
// failure always raises the preallocated out-of-memory error and returns false. Blocks of up
// to 1 KiB come from the small-block heap (small_blocks.h), larger ones from the C allocator;
// a block is freed, resized or deleted only through these primitives. A zeroed block (New) of
// 2 MiB or more is aligned to 2 MiB and offered whole to huge pages before it is first written,
// for tables read at random places; other large blocks offer only the huge-page stretches they
// happen to hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

bool XoMemoryAllocate(size_t size, void*& r_block);
bool XoMemoryAllocateCopy(const void* source, size_t size, void*& r_block);
bool XoMemoryReallocate(void* block, size_t new_size, void*& r_block);
void XoMemoryDeallocate(void* block);
bool XoMemoryNew(size_t size, void*& r_block);
void XoMemoryDelete(void* block);
void XoMemoryClearSecure(void* buffer, size_t length);
bool XoMemoryNewArray(uint32_t count, size_t element_size, void*& r_array);
bool XoMemoryNewArrayWithCount(uint32_t count, size_t element_size, void*& r_array, uint32_t& r_count);
bool XoMemoryResizeArray(uint32_t new_count, size_t element_size, void*& x_array, uint32_t& x_count);
void XoMemoryDeleteArray(void* array);
bool XoMemoryNewBytes(size_t size, void*& r_block);

// Blocks for the C++ objects whose classes allocate through the engine (`operator new` of the
// class): the small-block heap up to 1 KiB, the C allocator beyond; null when memory runs out,
// with no error raised and no failure injected, so that `new` behaves as the C++ allocator's.
void* XoMemoryAllocateObject(size_t size);
// The same for a throwing `new`: std::bad_alloc when memory runs out.
void* XoMemoryAllocateObjectOrThrow(size_t size);
void XoMemoryFreeObject(void* block);

// A base whose classes' `new` and `delete` take their blocks from the calls above.
struct XoEngineAllocated {
    static void* operator new(size_t size) { return XoMemoryAllocateObjectOrThrow(size); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept {
        return XoMemoryAllocateObject(size);
    }
    static void operator delete(void* block) noexcept { XoMemoryFreeObject(block); }
};

// Typed conveniences over the primitives above.
template <typename T> inline bool XoMemoryAllocateTyped(size_t count, T*& r_block) {
    void* block;
    if (!XoMemoryAllocate(count * sizeof(T), block)) return false;
    r_block = static_cast<T*>(block);
    return true;
}
template <typename T> inline bool XoMemoryReallocateTyped(T* block, size_t count, T*& r_block) {
    void* resized;
    if (!XoMemoryReallocate(block, count * sizeof(T), resized)) return false;
    r_block = static_cast<T*>(resized);
    return true;
}
template <typename T> inline bool XoMemoryNewTyped(size_t count, T*& r_block) {
    void* block;
    if (!XoMemoryNew(count * sizeof(T), block)) return false;
    r_block = static_cast<T*>(block);
    return true;
}

#ifdef TARVISH_FAULT_INJECTION
// Test builds only: make the allocation after the next `count` succeed fail (count 0: the
// next one fails); a negative count stops failing. Returns how many allocations have been made.
void XoMemoryFailAfter(long count);
long XoMemoryAllocationCount();
#endif

// Hash primitives: unsigned 32-bit results, arithmetic modulo 2^32.
uint32_t XoHashBool(bool flag);
uint32_t XoHashInteger(int32_t value);
uint32_t XoHashUInteger(uint32_t value);
uint32_t XoHashSize(ptrdiff_t value);
uint32_t XoHashUSize(size_t value);
uint32_t XoHashInt64(int64_t value);
uint32_t XoHashUInt64(uint64_t value);
uint32_t XoHashDouble(double value);
uint32_t XoHashPointer(const void* address);
uint32_t XoHashBytes(const void* bytes, size_t length);
uint32_t XoHashBytesStream(uint32_t previous, const void* bytes, size_t length);
uint32_t XoHashNativeChars(const char* chars, size_t count);
uint32_t XoHashChars(const char16_t* units, size_t count);
uint32_t XoHashBytes(std::span<const uint8_t> bytes);
uint32_t XoHashBytesStream(uint32_t previous, std::span<const uint8_t> bytes);
uint32_t XoHashNativeChars(std::span<const char> chars);
uint32_t XoHashChars(std::span<const char16_t> units);

// The prime capacities and fill thresholds shared by the uniquing table and arrays.
inline constexpr int kXoHashTableCapacityCount = 41;
extern const uint32_t kXoHashTableCapacities[kXoHashTableCapacityCount];
extern const uint32_t kXoHashTableThresholds[kXoHashTableCapacityCount];

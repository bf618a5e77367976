// Pixel storage shared by reference count.
#include "graphics/bitmap.h"

#include "foundation/values/memory.h"

#include <atomic>
#include <cstdlib>
#include <utility>

// The counted pixels. Counting is atomic: images share storage between threads.
struct XoGPixelStorage {
    enum class Owner : uint8_t { kLayer, kCaller, kSystemHeap };
    std::atomic<uint32_t> references;
    // Decides in Release how the pixels end: kLayer goes back to XoMemoryDeallocate, kSystemHeap
    // to free(), and kCaller pixels are left alone.
    Owner owner;
    void* pixels;
    // The raster back end's object over these pixels, made once and freed with them.
    std::atomic<void*> cache{nullptr};
    void (*cacheFree)(void*) = nullptr;
};

namespace {

bool NewStorage(XoGPixelStorage::Owner owner, void* pixels, XoGPixelStorage*& r_storage) {
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(XoGPixelStorage), block)) return false;
    r_storage = new (block) XoGPixelStorage{{1}, owner, pixels};
    return true;
}

// Refuses null for both kinds; 32-bit pixels must also start on a multiple of 4, since they are
// read as whole words.
bool Aligned(const void* pixels, XoGPixelKind kind) {
    return pixels != nullptr &&
           (kind == XoGPixelKind::kAlpha8 || reinterpret_cast<uintptr_t>(pixels) % 4 == 0);
}

// Drops one reference, and only the holder that takes the count from 1 to 0 goes on. The
// acquire-release order makes writes by other holders visible before anything is freed. The cache
// object goes first because it refers to the pixels.
void Release(XoGPixelStorage* storage) {
    if (storage == nullptr || storage->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (void* cache = storage->cache.load(std::memory_order_acquire)) storage->cacheFree(cache);
    if (storage->owner == XoGPixelStorage::Owner::kLayer)
        XoMemoryDeallocate(storage->pixels);
    else if (storage->owner == XoGPixelStorage::Owner::kSystemHeap)
        std::free(storage->pixels);
    storage->~XoGPixelStorage();
    XoMemoryDelete(storage);
}

} // namespace

XoGBitmap::XoGBitmap(const XoGBitmap& other)
    : m_storage(other.m_storage), m_pixels(other.m_pixels), m_width(other.m_width), m_height(other.m_height),
      m_stride(other.m_stride), m_kind(other.m_kind), m_alpha(other.m_alpha) {
    // Relaxed order is enough here: `other` already holds a reference, so the storage cannot
    // disappear during the copy.
    if (m_storage != nullptr) m_storage->references.fetch_add(1, std::memory_order_relaxed);
}

XoGBitmap::XoGBitmap(XoGBitmap&& other) noexcept
    : m_storage(std::exchange(other.m_storage, nullptr)), m_pixels(std::exchange(other.m_pixels, nullptr)),
      m_width(std::exchange(other.m_width, 0)), m_height(std::exchange(other.m_height, 0)),
      m_stride(std::exchange(other.m_stride, 0)), m_kind(other.m_kind), m_alpha(other.m_alpha) {}

XoGBitmap& XoGBitmap::operator=(const XoGBitmap& other) {
    if (this != &other) {
        // The copy takes its reference before the move releases the old storage, so assigning
        // between two bitmaps that share pixels never lets the count reach 0.
        XoGBitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

XoGBitmap& XoGBitmap::operator=(XoGBitmap&& other) noexcept {
    if (this != &other) {
        Release(m_storage);
        m_storage = std::exchange(other.m_storage, nullptr);
        m_pixels = std::exchange(other.m_pixels, nullptr);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_stride = std::exchange(other.m_stride, 0);
        m_kind = other.m_kind;
        m_alpha = other.m_alpha;
    }
    return *this;
}

XoGBitmap::~XoGBitmap() {
    Release(m_storage);
}

// Leaves a null bitmap of size 0 × 0. The pixel and alpha kinds keep their last values.
void XoGBitmap::reset() {
    Release(m_storage);
    m_storage = nullptr;
    m_pixels = nullptr;
    m_width = m_height = m_stride = 0;
}

uint32_t XoGBitmap::MinimumStride(uint32_t width, XoGPixelKind kind) {
    // Computed in 64 bits so that overflow can be seen: a 32-bit width of 0x40000000 needs 2^32
    // bytes and gives 0.
    uint64_t bytes = kind == XoGPixelKind::kAlpha8 ? uint64_t{width} : uint64_t{width} * 4;
    return bytes > UINT32_MAX ? 0 : static_cast<uint32_t>(bytes);
}

bool XoGBitmap::describe(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha,
                         uint32_t stride) {
    // The limit must be tested before the stride: a width whose minimum stride overflows yields 0,
    // and then no stride would be too short.
    if (width > kXoGBitmapDimensionLimit || height > kXoGBitmapDimensionLimit) return false;
    if (stride < MinimumStride(width, kind)) return false;
    // 32-bit pixels are read as words.
    if (kind == XoGPixelKind::kColour32 && stride % 4 != 0) return false;
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_kind = kind;
    m_alpha = alpha;
    return true;
}

bool XoGBitmap::allocate(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha) {
    reset();
    uint32_t stride = MinimumStride(width, kind);
    // Rounds up to a multiple of 4: an alpha row of 5 pixels takes 8 bytes. Colour rows are
    // multiples of 4 already.
    stride = (stride + 3) & ~3u;
    if (width > kXoGBitmapDimensionLimit || height > kXoGBitmapDimensionLimit) return false;
    // At the dimension limit this is 131068 × 32767 = 4294705156 bytes, the largest block asked
    // for.
    size_t bytes = size_t{stride} * height;
    void* pixels = nullptr;
    // At least one byte, so that an empty bitmap still has storage of its own.
    if (!XoMemoryNew(bytes == 0 ? 1 : bytes, pixels)) return false;
    XoGPixelStorage* storage = nullptr;
    if (!NewStorage(XoGPixelStorage::Owner::kLayer, pixels, storage)) {
        XoMemoryDeallocate(pixels);
        return false;
    }
    // Cannot fail here: the limit was tested above, and the stride is at least the minimum and a
    // multiple of 4.
    describe(width, height, kind, alpha, stride);
    m_storage = storage;
    m_pixels = static_cast<uint8_t*>(pixels);
    return true;
}

bool XoGBitmap::holdPixels(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha,
                           void* pixels, uint32_t stride, uint8_t owner) {
    // Lets go of the old pixels before the new ones are examined, so a failed call still empties
    // the bitmap.
    reset();
    XoGPixelStorage* storage = nullptr;
    if (!Aligned(pixels, kind) || !describe(width, height, kind, alpha, stride) ||
        !NewStorage(XoGPixelStorage::Owner(owner), pixels, storage)) {
        // describe may already have filled in the size before NewStorage failed, so the fields are
        // cleared again. The caller's pixels are not touched.
        reset();
        return false;
    }
    m_storage = storage;
    m_pixels = static_cast<uint8_t*>(pixels);
    return true;
}

bool XoGBitmap::installPixels(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha,
                              void* pixels, uint32_t stride) {
    return holdPixels(width, height, kind, alpha, pixels, stride, uint8_t(XoGPixelStorage::Owner::kCaller));
}

bool XoGBitmap::adoptPixels(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha,
                            void* pixels, uint32_t stride) {
    if (holdPixels(width, height, kind, alpha, pixels, stride, uint8_t(XoGPixelStorage::Owner::kSystemHeap)))
        return true;
    // holdPixels leaves the buffer alone when it fails, and the contract here is that ownership
    // passes in either case.
    std::free(pixels);
    return false;
}

bool XoGBitmap::adoptAllocatedPixels(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha,
                                     void* pixels, uint32_t stride) {
    return holdPixels(width, height, kind, alpha, pixels, stride, uint8_t(XoGPixelStorage::Owner::kLayer));
}

void* XoGBitmap::backendCache() const {
    return m_storage != nullptr ? m_storage->cache.load(std::memory_order_acquire) : nullptr;
}

void* XoGBitmap::setBackendCache(void* cache, void (*free)(void*)) const {
    // With no storage there is nothing to attach to, and `cache` is not freed: it stays with the
    // caller.
    if (m_storage == nullptr) return nullptr;
    void* expected = nullptr;
    // Of several threads that build a cache at once, one exchange succeeds. For the others
    // `expected` receives the installed object, which is what they return after freeing their own.
    if (m_storage->cache.compare_exchange_strong(expected, cache, std::memory_order_acq_rel)) {
        m_storage->cacheFree = free;
        return cache;
    }
    // Another one was installed first: that one is kept.
    free(cache);
    return expected;
}

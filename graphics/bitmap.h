// Pixel storage: a bitmap describes width × height pixels (32-bit BGRA words, premultiplied or
// opaque, or 8-bit alpha) with a row stride, over pixels that bitmaps copied from one another
// share by a reference count. The pixels are new (cleared), borrowed from the caller, or adopted
// from the system heap (freed with the last holder). Pixels stay resident for as long as any
// bitmap holds them, so a pointer taken from a bitmap is good while it is held.
#pragma once

#include <cstddef>
#include <cstdint>

enum class XoGPixelKind : uint8_t {
    kColour32, // one little-endian u32 per pixel: alpha 24-31, red 16-23, green 8-15, blue 0-7
    kAlpha8,   // one byte of alpha per pixel
};

enum class XoGAlphaKind : uint8_t {
    kOpaque,        // the alpha byte is not read: every pixel is opaque
    kPremultiplied, // colour channels premultiplied by alpha
};

// The largest width or height the raster back end draws into or from.
inline constexpr uint32_t kXoGBitmapDimensionLimit = 32767;

struct XoGPixelStorage;

class XoGBitmap {
  public:
    XoGBitmap() = default;
    XoGBitmap(const XoGBitmap& other);
    XoGBitmap(XoGBitmap&& other) noexcept;
    XoGBitmap& operator=(const XoGBitmap& other);
    XoGBitmap& operator=(XoGBitmap&& other) noexcept;
    ~XoGBitmap();

    // New pixels, every byte 0, rows of the minimum stride (rounded up to 4 bytes for alpha
    // pixels). False, with the bitmap left empty, for a size beyond the dimension limit or when
    // memory runs out (the out-of-memory error is then pending).
    bool allocate(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha);
    // Borrows the caller's pixels: never freed here; the caller keeps them alive and unchanged
    // while any bitmap or image made from them is in use. False when the pixels are missing or
    // the stride is shorter than a row (32-bit pixels: not word-aligned).
    bool installPixels(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha, void* pixels,
                       uint32_t stride);
    // Takes over a buffer of the system heap (malloc), freed with free() when the last holder
    // goes; freed at once when this fails.
    bool adoptPixels(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha, void* pixels,
                     uint32_t stride);
    // Takes over a buffer of the foundation's allocator (XoMemoryAllocate), freed with it when
    // the last holder goes; left to the caller when this fails.
    bool adoptAllocatedPixels(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha,
                              void* pixels, uint32_t stride);
    void reset();

    bool isNull() const { return m_storage == nullptr; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    uint32_t stride() const { return m_stride; }
    XoGPixelKind kind() const { return m_kind; }
    XoGAlphaKind alpha() const { return m_alpha; }
    uint8_t* pixels() const { return m_pixels; }
    uint8_t* row(uint32_t y) const { return m_pixels + size_t{y} * m_stride; }
    uint32_t bytesPerPixel() const { return m_kind == XoGPixelKind::kAlpha8 ? 1 : 4; }
    // Whether both bitmaps hold the same pixel storage.
    bool sharesPixelsWith(const XoGBitmap& other) const {
        return m_storage != nullptr && m_storage == other.m_storage;
    }

    // The raster back end's object over the pixels (its surface), made on first use and freed
    // with the pixels: null until set. Setting answers the object now installed (the given one,
    // or one installed first, in which case the given one is freed).
    void* backendCache() const;
    void* setBackendCache(void* cache, void (*free)(void*)) const;

    // The smallest stride of a row, 0 when it does not fit 32 bits.
    static uint32_t MinimumStride(uint32_t width, XoGPixelKind kind);

  private:
    bool describe(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha, uint32_t stride);
    // Holds the pixels under the storage owner given (the storage's own kinds); false, with the
    // bitmap left empty and the pixels untouched, when they do not describe a bitmap.
    bool holdPixels(uint32_t width, uint32_t height, XoGPixelKind kind, XoGAlphaKind alpha, void* pixels,
                    uint32_t stride, uint8_t owner);

    XoGPixelStorage* m_storage = nullptr;
    uint8_t* m_pixels = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_stride = 0;
    XoGPixelKind m_kind = XoGPixelKind::kColour32;
    XoGAlphaKind m_alpha = XoGAlphaKind::kPremultiplied;
};

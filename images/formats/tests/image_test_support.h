// Holders and makers shared by the image library's tests.
#pragma once

#include "foundation/io/stream.h"
#include "foundation/values/memory.h"
#include "images/formats/image_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

struct XoTestBitmap {
    XoImageBitmap* bitmap = nullptr;
    XoTestBitmap() = default;
    explicit XoTestBitmap(XoImageBitmap* b) : bitmap(b) {}
    XoTestBitmap(const XoTestBitmap&) = delete;
    XoTestBitmap& operator=(const XoTestBitmap&) = delete;
    ~XoTestBitmap() { XoImageBitmapDestroy(bitmap); }
    uint32_t at(uint32_t x, uint32_t y) const {
        return XoImageBitmapGetPixel(bitmap, int32_t(x), int32_t(y));
    }
};

// A stream released at the end of the scope.
struct XoTestStream {
    XoStreamRef stream = nullptr;
    ~XoTestStream() {
        if (stream != nullptr) XoValueRelease(stream);
    }
};

// What `write(stream, r_written)` puts into a memory stream; the count it
// reports must match.
template <typename Write> std::vector<uint8_t> XoTestWritten(Write write) {
    XoTestStream out;
    EXPECT_TRUE(XoMemoryOutputStreamCreate(out.stream));
    uint32_t written = 0;
    EXPECT_TRUE(write(out.stream, written));
    void* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(XoMemoryOutputStreamFinish(out.stream, buffer, size));
    EXPECT_EQ(written, size);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    XoMemoryDeallocate(buffer);
    return bytes;
}

struct XoTestIndexed {
    XoIndexedImageBitmap* bitmap = nullptr;
    ~XoTestIndexed() { XoIndexedImageBitmapDestroy(bitmap); }
};

// A bitmap of the pixels (rows top first; opaque black past the list), scanned.
inline XoImageBitmap* XoTestMakeBitmap(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    XoImageBitmap* bitmap = nullptr;
    EXPECT_TRUE(XoImageBitmapCreate(width, height, bitmap));
    std::vector<uint32_t> words(pixels);
    words.resize(size_t{width} * height, 0xFF000000u);
    if (!words.empty()) std::memcpy(bitmap->pixels, words.data(), words.size() * 4);
    XoImageBitmapCheckTransparency(bitmap);
    return bitmap;
}

inline std::vector<uint32_t> XoTestPixels(const XoImageBitmap* bitmap) {
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < bitmap->height; ++y)
        pixels.insert(pixels.end(), XoImageBitmapRow(bitmap, y), XoImageBitmapRow(bitmap, y) + bitmap->width);
    return pixels;
}

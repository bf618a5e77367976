// Holders and makers shared by the image library's tests.
#pragma once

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

// A small fixture for the rendering tests: a raster context over new transparent pixels, pixel
// reads in straight colours, and golden PNGs written through the image library (kept in the build's
// artifact folder, compared byte for byte with rendering/tests/golden; TARVISH_UPDATE_GOLDEN
// writes the golden file instead).
#pragma once

#include "foundation/io/stream.h"
#include "foundation/values/memory.h"
#include "images/formats/image_bitmap.h"
#include "images/formats/png_codec.h"
#include "rendering/drawing_context.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

// The pixel at (x, y) of a context's pixels, as premultiplied 0xAARRGGBB.
inline uint32_t XoTestContextPixel(XoGContext* context, uint32_t x, uint32_t y) {
    const uint8_t* row =
        static_cast<const uint8_t*>(XoGContextGetPixels(context)) + size_t(y) * XoGContextGetStride(context);
    uint32_t pixel;
    std::memcpy(&pixel, row + size_t(x) * 4, 4);
    return pixel;
}

// Every channel within the tolerance.
inline bool XoTestPixelNear(uint32_t actual, uint32_t expected, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) return false;
    }
    return true;
}

inline std::vector<uint8_t> XoTestReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Encodes the bitmap (straight colours) as PNG, keeps it as artifacts/screenshots/rendering_NAME.png
// and compares it with the golden file.
inline void XoTestExpectGoldenBitmap(const XoImageBitmap* bitmap, const std::string& name) {
    XoStreamRef stream = nullptr;
    ASSERT_TRUE(XoMemoryOutputStreamCreate(stream));
    uint32_t written = 0;
    XoImageCodecOptions options;
    ASSERT_TRUE(XoImageWritePNG(bitmap, nullptr, &options, stream, written));
    void* buffer = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(XoMemoryOutputStreamFinish(stream, buffer, size));
    XoValueRelease(stream);
    std::vector<uint8_t> png(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    XoMemoryDeallocate(buffer);

    std::filesystem::create_directories(TARVISH_RENDERING_ARTIFACTS);
    std::string artifact = std::string(TARVISH_RENDERING_ARTIFACTS) + "/rendering_" + name + ".png";
    std::ofstream(artifact, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    std::string golden = std::string(TARVISH_RENDERING_GOLDEN) + "/" + name + ".png";
    if (std::getenv("TARVISH_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
        return;
    }
    EXPECT_TRUE(XoTestReadFile(golden) == png) << "differs from " << golden << "; see " << artifact;
}

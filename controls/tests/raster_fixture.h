// The controls' drawing tests: a raster context over white pixels of a fixed size, pixel reads
// as 0xAARRGGBB, golden pictures of the whole canvas, and the engine fonts stopped after the
// suite (labels and values are drawn in them).
#pragma once

#include "rendering/drawing_context.h"
#include "rendering/engine_fonts.h"
#include "rendering/tests/drawing_test_support.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

inline constexpr uint32_t kXoTestWhitePixel = 0xFFFFFFFF;

// An opaque colour as the pixel it draws.
inline uint32_t XoTestPixelOf(const XoColor& colour) {
    return 0xFF000000u | uint32_t(colour.red >> 8) << 16 | uint32_t(colour.green >> 8) << 8 |
           uint32_t(colour.blue >> 8);
}

template <uint32_t Width, uint32_t Height> class XoRasterFixture : public ScriptErrorsFixture {
  protected:
    static constexpr uint32_t kWidth = Width, kHeight = Height;

    static void TearDownTestSuite() { XoFontFinalize(); }
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        pixels.assign(size_t(kWidth) * kHeight, kXoTestWhitePixel);
        context = new XoRasterContext(kWidth, kHeight, kWidth * 4, pixels.data(), true);
        ASSERT_TRUE(context->isValid());
    }
    void TearDown() override {
        delete context;
        ScriptErrorsFixture::TearDown();
    }

    void Clear() { std::fill(pixels.begin(), pixels.end(), kXoTestWhitePixel); }
    uint32_t Pixel(uint32_t x, uint32_t y) const { return pixels[size_t(y) * kWidth + x]; }
    // The pixels are opaque (drawn over white), so premultiplied and straight agree.
    void ExpectGolden(const std::string& name) {
        XoImageBitmap bitmap = {kWidth, kHeight, kWidth * 4, pixels.data(), false, false};
        XoTestExpectGoldenBitmap(&bitmap, name);
    }

    std::vector<uint32_t> pixels;
    XoRasterContext* context = nullptr;
};

// A small fixture for drawing tests: a context over new premultiplied pixels, pixel reads,
// snapshots written to the build's artifact folder and comparisons with golden PNGs.
#pragma once

#include "graphics/context.h"
#include "graphics/internal/png_io.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class DrawingTest : public testing::Test {
  protected:
    void SetUp() override { Make(64, 64); }
    void TearDown() override { XoGContextRelease(context); }

    void Make(uint32_t width, uint32_t height, bool alpha = true) {
        XoGContextRelease(context);
        context = nullptr;
        ASSERT_TRUE(XoGContextCreate(width, height, alpha, context));
    }

    // The premultiplied pixel at (x, y) of the bottom layer.
    uint32_t Pixel(uint32_t x, uint32_t y) const {
        const uint8_t* row = static_cast<const uint8_t*>(XoGContextGetPixels(context)) +
                             size_t(y) * XoGContextGetStride(context);
        uint32_t pixel;
        std::memcpy(&pixel, row + size_t(x) * 4, 4);
        return pixel;
    }
    uint32_t Alpha(uint32_t x, uint32_t y) const { return Pixel(x, y) >> 24; }

    // Every channel within the tolerance.
    static bool Near(uint32_t actual, uint32_t expected, int tolerance = 2) {
        for (int shift = 0; shift < 32; shift += 8) {
            int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
            if (std::abs(a - e) > tolerance) return false;
        }
        return true;
    }

    void FillRect(float x, float y, float width, float height) {
        XoGContextAddRectangle(context, x, y, width, height);
        ASSERT_TRUE(XoGContextFill(context));
    }

    XoGBitmap Snapshot() const {
        XoGBitmap bitmap;
        EXPECT_TRUE(bitmap.installPixels(XoGContextGetWidth(context), XoGContextGetHeight(context),
                                         XoGPixelKind::kColour32, XoGAlphaKind::kPremultiplied,
                                         XoGContextGetPixels(context), XoGContextGetStride(context)));
        return bitmap;
    }

    // Keeps what the test drew in the artifact folder, and compares it with the golden PNG of
    // that name (byte for byte: the raster back end is deterministic here). With
    // TARVISH_UPDATE_GOLDEN set, the golden file is written instead.
    void ExpectGolden(const std::string& name) {
        XoGBitmap bitmap = Snapshot();
        std::filesystem::create_directories(TARVISH_GRAPHICS_ARTIFACTS);
        std::string artifact = std::string(TARVISH_GRAPHICS_ARTIFACTS) + "/graphics_" + name + ".png";
        ASSERT_TRUE(XoGBitmapWritePng(bitmap, artifact.c_str()));
        std::string golden = std::string(TARVISH_GRAPHICS_GOLDEN) + "/" + name + ".png";
        if (std::getenv("TARVISH_UPDATE_GOLDEN") != nullptr) {
            ASSERT_TRUE(XoGBitmapWritePng(bitmap, golden.c_str()));
            return;
        }
        // Both go through the same file conversion (colours stored unpremultiplied).
        XoGBitmap expected;
        ASSERT_TRUE(XoGBitmapReadPng(golden.c_str(), expected)) << golden;
        ASSERT_TRUE(XoGBitmapReadPng(artifact.c_str(), bitmap));
        ASSERT_EQ(expected.width(), bitmap.width());
        ASSERT_EQ(expected.height(), bitmap.height());
        uint32_t differing = 0;
        for (uint32_t y = 0; y < bitmap.height(); ++y)
            differing += std::memcmp(expected.row(y), bitmap.row(y), size_t(bitmap.width()) * 4) != 0;
        EXPECT_EQ(differing, 0u) << "rows differ from " << golden << "; see " << artifact;
    }

    XoGContext* context = nullptr;
};

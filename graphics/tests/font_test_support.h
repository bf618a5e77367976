// The font tests' fixture part: the layer's font state over the project's fontconfig file for a
// suite, and the platform fonts a test makes, released after it.
#pragma once

#include "graphics/font.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

class TestFonts {
  public:
    static void Start() {
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        ASSERT_TRUE(XoGPlatformInitialize());
    }
    static void Stop() { XoGPlatformFinalize(); }

    ~TestFonts() { releaseAll(); }
    void releaseAll() {
        for (XoGPlatformFontId font : fonts)
            XoGPlatformFontRelease(font);
        fonts.clear();
    }
    // A font record at a pixel size; the descriptor's size is the record's.
    XoGFont make(const char* family, float size, uint16_t weight = 400, bool italic = false) {
        XoGFont font;
        EXPECT_TRUE(XoGPlatformFontCreate(family, size, weight, italic, font.handle)) << family;
        font.size = static_cast<uint16_t>(size);
        fonts.push_back(font.handle);
        return font;
    }

    std::vector<XoGPlatformFontId> fonts;
};

// Glyph drawing into the graphics context, over the tests' own fontconfig file: where the ink
// falls (left to right, right to left with trailing white space, under transforms and clips),
// subpixel antialiasing only on opaque layers, the paints that go through the glyph outlines,
// what draws nothing, and a scene compared with its golden PNG.
#include "foundation/text/string.h"
#include "graphics/font.h"
#include "graphics/tests/context_test_support.h"
#include "graphics/tests/font_test_support.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

class TextDrawing : public DrawingTest {
  protected:
    static void SetUpTestSuite() { TestFonts::Start(); }
    static void TearDownTestSuite() { TestFonts::Stop(); }
    void TearDown() override {
        test_fonts.releaseAll();
        DrawingTest::TearDown();
    }

    XoGFont Font(const char* family, float size, uint16_t weight = 400, bool italic = false) {
        return test_fonts.make(family, size, weight, italic);
    }

    // An opaque white canvas, text in black unless the test sets another paint.
    void MakeWhite(uint32_t width, uint32_t height) {
        Make(width, height, false);
        XoGContextSetFillRGBA(context, 1, 1, 1, 1);
        FillRect(0, 0, float(width), float(height));
        XoGContextSetFillRGBA(context, 0, 0, 0, 1);
    }

    void Draw(const std::u16string& text, float x, float y, const XoGFont& font, bool rtl = false) {
        XoGContextDrawPlatformText(context, text.data(), static_cast<uint32_t>(text.size() * 2), x, y, font,
                                   rtl);
    }

    static float Width(const std::u16string& text, const XoGFont& font) {
        return XoGMeasurePlatformTextWidth(text.data(), static_cast<uint32_t>(text.size() * 2), font);
    }

    // The box of the pixels that differ from the background; empty (left > right) when none do.
    struct Ink {
        int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        bool empty() const { return right < left; }
    };
    Ink InkOf(uint32_t background) const {
        Ink ink;
        for (uint32_t y = 0; y < XoGContextGetHeight(context); ++y)
            for (uint32_t x = 0; x < XoGContextGetWidth(context); ++x)
                if (!Near(Pixel(x, y), background, 8)) {
                    ink.left = std::min(ink.left, int(x));
                    ink.right = std::max(ink.right, int(x));
                    ink.top = std::min(ink.top, int(y));
                    ink.bottom = std::max(ink.bottom, int(y));
                }
        return ink;
    }

    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < XoGContextGetHeight(context); ++y)
            for (uint32_t x = 0; x < XoGContextGetWidth(context); ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }

    TestFonts test_fonts;
    std::vector<XoGPlatformFontId>& fonts = test_fonts.fonts;
};

constexpr uint32_t kWhite = 0xFFFFFFFF;

TEST_F(TextDrawing, InkFallsWithinTheLineBox) {
    XoGFont sans = Font("DejaVu Sans", 20);
    XoGFontMetrics metrics;
    ASSERT_TRUE(XoGPlatformFontGetMetrics(sans.handle, metrics));
    MakeWhite(160, 40);
    std::u16string text = u"Hamburg";
    Draw(text, 10, 28, sans);
    ASSERT_TRUE(XoGContextIsValid(context));
    Ink ink = InkOf(kWhite);
    ASSERT_FALSE(ink.empty());
    // H's left side bearing is 201 of 2048 units (about 2 pixels at 20); g's descender and b's
    // ascender reach close to the font's own extents.
    EXPECT_GE(ink.left, 11);
    EXPECT_LE(ink.left, 13);
    EXPECT_LE(ink.right, int(10 + Width(text, sans)) + 1);
    EXPECT_GE(ink.right, int(10 + Width(text, sans)) - 3);
    EXPECT_GE(ink.top, int(28 - metrics.ascent) - 1);
    EXPECT_LE(ink.top, 14);
    EXPECT_LE(ink.bottom, int(28 + metrics.descent) + 1);
    EXPECT_GE(ink.bottom, 31);
    // The baseline: H stands on it (a dark pixel in H's stem just above y = 28, none below).
    EXPECT_LT(Pixel(13, 27) & 0xFF, 100u);
    EXPECT_TRUE(Near(Pixel(13, 29), kWhite, 8));
}

TEST_F(TextDrawing, RightToLeftEndsAtTheWidthWithoutTrailingWhiteSpace) {
    XoGFont sans = Font("DejaVu Sans", 20);
    std::u16string word = u"\u05E9\u05DC\u05D5\u05DD"; // Hebrew, right to left
    MakeWhite(200, 40);
    Draw(word, 40, 28, sans, true);
    std::vector<uint32_t> bare = Pixels();
    Ink ink = InkOf(kWhite);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 40);
    EXPECT_LE(ink.right, int(40 + Width(word, sans)) + 1);
    // Trailing spaces (visually at the line's left) move nothing: the word's ink stays put.
    MakeWhite(200, 40);
    Draw(word + u"   ", 40, 28, sans, true);
    EXPECT_EQ(Pixels(), bare);
    // Left to right, the same text's trailing spaces are at its right: the word starts at x.
    MakeWhite(200, 40);
    Draw(word + u"   ", 40, 28, sans, false);
    EXPECT_EQ(Pixels(), bare);
    // Mixed text keeps the visual order of the layout: Latin first at x in a left-to-right line.
    MakeWhite(200, 40);
    Draw(u"ab \u05E9\u05DC", 40, 28, sans, false);
    Ink mixed = InkOf(kWhite);
    EXPECT_GE(mixed.left, 40);
    EXPECT_LE(mixed.left, 43);
}

TEST_F(TextDrawing, SubpixelAntialiasingOnlyOnOpaqueLayers) {
    XoGFont sans = Font("DejaVu Sans", 14);
    auto fringed = [&]() {
        for (uint32_t p : Pixels()) {
            uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r != g || g != b || (a != 0xFF && r != a)) return true;
        }
        return false;
    };
    MakeWhite(80, 24);
    Draw(u"Wavy lines", 2, 16, sans);
    EXPECT_TRUE(fringed()) << "coloured edges on an opaque layer";
    // White text on a transparent layer: every pixel is grey coverage, r = g = b = a.
    Make(80, 24, true);
    XoGContextSetFillRGBA(context, 1, 1, 1, 1);
    Draw(u"Wavy lines", 2, 16, sans);
    EXPECT_FALSE(InkOf(0).empty());
    EXPECT_FALSE(fringed());
}

TEST_F(TextDrawing, TransformsAndClipsApplyToGlyphs) {
    XoGFont sans = Font("DejaVu Sans", 16);
    MakeWhite(200, 80);
    Draw(u"Iiii", 10, 20, sans);
    Ink plain = InkOf(kWhite);
    MakeWhite(200, 80);
    XoGContextScaleCTM(context, 2, 2);
    Draw(u"Iiii", 10, 20, sans);
    Ink scaled = InkOf(kWhite);
    EXPECT_NEAR(scaled.left, 2 * plain.left, 2);
    EXPECT_NEAR(scaled.right - scaled.left, 2 * (plain.right - plain.left), 3);
    EXPECT_NEAR(scaled.bottom, 2 * (plain.bottom + 1) - 1, 2);
    // A quarter turn about the origin sends the line down the canvas (x' = -y, y' = x).
    MakeWhite(80, 120);
    XoGContextTranslateCTM(context, 40, 0);
    XoGContextRotateCTM(context, 90);
    Draw(u"Iiii", 10, 20, sans);
    Ink turned = InkOf(kWhite);
    EXPECT_NEAR(turned.top, plain.left, 2);
    EXPECT_NEAR(turned.bottom - turned.top, plain.right - plain.left, 2);
    EXPECT_LE(turned.right, 40 - 20 + 12 + 1);
    // A clip to the left half keeps the right half white.
    MakeWhite(200, 40);
    XoGContextClipToRect(context, 0, 0, 30, 40);
    Draw(u"Iiiiiiiiii", 10, 30, sans);
    Ink clipped = InkOf(kWhite);
    EXPECT_FALSE(clipped.empty());
    EXPECT_LT(clipped.right, 30);
}

TEST_F(TextDrawing, OutlinePaintsDrawWhereGlyphsDo) {
    // A gradient at full opacity goes through the glyph rasteriser; at half opacity, and under an
    // operator that reaches beyond the shape, through the outlines: the ink sits in the same place
    // and nothing beyond the glyphs changes.
    XoGFont serif = Font("DejaVu Serif", 24);
    const float offsets[2] = {0, 1};
    const uint32_t colours[2] = {0xFFFF0000, 0xFF0000FF};
    auto gradient = [&](float opacity) {
        XoGContextSetFillGradient(context, 0, offsets, colours, 2, false, false, 1,
                                  XoGAffineTransformMakeScale(120, 1), 0);
        XoGContextSetFillOpacity(context, opacity);
    };
    MakeWhite(140, 40);
    gradient(1);
    Draw(u"Glyph", 10, 30, serif);
    Ink full = InkOf(kWhite);
    ASSERT_FALSE(full.empty());
    MakeWhite(140, 40);
    gradient(0.5f);
    Draw(u"Glyph", 10, 30, serif);
    ASSERT_TRUE(XoGContextIsValid(context));
    Ink faded = InkOf(kWhite);
    EXPECT_NEAR(faded.left, full.left, 1);
    EXPECT_NEAR(faded.right, full.right, 1);
    EXPECT_NEAR(faded.top, full.top, 1);
    EXPECT_NEAR(faded.bottom, full.bottom, 1);
    // Source-in over a half-covered canvas: beyond the glyphs the canvas is as it was.
    Make(140, 40, true);
    XoGContextSetFillRGBA(context, 0, 0, 1, 1);
    FillRect(0, 0, 70, 40);
    uint32_t before_left = Pixel(2, 2), before_right = Pixel(130, 2);
    XoGContextSetBlendMode(context, kXoGBlendModeSourceIn);
    XoGContextSetFillRGBA(context, 1, 0, 0, 1);
    Draw(u"Glyph", 10, 30, serif);
    ASSERT_TRUE(XoGContextIsValid(context));
    EXPECT_EQ(Pixel(2, 2), before_left);
    EXPECT_EQ(Pixel(130, 2), before_right);
    EXPECT_GT((Pixel(full.left + 2, 20) >> 16) & 0xFF, 0u) << "red inside the G over the blue";
    // A stippled fill goes through the outlines too and still inks within the glyphs' box.
    MakeWhite(140, 40);
    XoGContextSetFillStyle(context, 1);
    Draw(u"Glyph", 10, 30, serif);
    Ink stippled = InkOf(kWhite);
    if (!stippled.empty()) {
        EXPECT_GE(stippled.left, full.left - 1);
        EXPECT_LE(stippled.right, full.right + 1);
    }
}

TEST_F(TextDrawing, NothingDrawnLeavesThePixelsAlone) {
    XoGFont sans = Font("DejaVu Sans", 16);
    MakeWhite(60, 30);
    std::vector<uint32_t> blank = Pixels();
    Draw(u"", 5, 20, sans);
    Draw(u"   ", 5, 20, sans);
    XoGFont released = Font("DejaVu Sans", 16);
    XoGPlatformFontRelease(released.handle);
    fonts.pop_back();
    Draw(u"gone", 5, 20, released);
    XoGContextClearFillPaint(context);
    Draw(u"no paint", 5, 20, sans);
    EXPECT_EQ(Pixels(), blank);
    EXPECT_TRUE(XoGContextIsValid(context));
    XoGContextDrawPlatformText(nullptr, u"x", 2, 0, 0, sans, false);
}

TEST_F(TextDrawing, FacesFollowThePrivateCollection) {
    // A privately loaded family draws, and drawing after it was removed again draws the family
    // the name resolves to then (the cached face of the removed file is let go).
    std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file;
    ASSERT_TRUE(XoGFontAddPrivateFontFile(file.c_str()));
    XoGFont math = Font("DejaVu Math TeX Gyre", 20);
    MakeWhite(120, 40);
    Draw(u"Sum", 5, 28, math);
    EXPECT_FALSE(InkOf(kWhite).empty());
    XoGPlatformFontRelease(math.handle);
    fonts.pop_back();
    ASSERT_TRUE(XoGFontRemovePrivateFontFile(file.c_str()));
    XoGFont after = Font("DejaVu Math TeX Gyre", 20);
    MakeWhite(120, 40);
    Draw(u"Sum", 5, 28, after);
    EXPECT_FALSE(InkOf(kWhite).empty());
    EXPECT_TRUE(XoGContextIsValid(context));
}

TEST_F(TextDrawing, SceneMatchesItsGolden) {
    // Kerned and ligated Latin, mixed bidi text, CJK and symbols through fallback, a gradient,
    // half opacity, bold italic and a rotated line.
    MakeWhite(240, 120);
    XoGFont sans = Font("DejaVu Sans", 16);
    XoGFont serif = Font("DejaVu Serif", 18, 700, true);
    XoGFont mono = Font("Courier New", 14);
    Draw(u"AVATAR office \u2192 \u2713", 6, 20, sans);
    Draw(u"\u05E9\u05DC\u05D5\u05DD abc \u0645\u0631\u062D\u0628\u0627", 6, 42, sans, true);
    Draw(u"\u4E2D\u6587 mixed", 6, 64, sans);
    const float offsets[2] = {0, 1};
    const uint32_t colours[2] = {0xFFC00000, 0xFF0000C0};
    XoGContextSetFillGradient(context, 0, offsets, colours, 2, false, false, 1,
                              XoGAffineTransformMakeScale(160, 1), 0);
    Draw(u"Gradient Bold", 6, 88, serif);
    XoGContextSetFillRGBA(context, 0, 0.4f, 0, 1);
    XoGContextSetFillOpacity(context, 0.5f);
    Draw(u"half = 0.5", 6, 110, mono);
    XoGContextSetFillOpacity(context, 1);
    XoGContextSetFillRGBA(context, 0.6f, 0, 0.6f, 1);
    XoGContextTranslateCTM(context, 215, 112);
    XoGContextRotateCTM(context, -90);
    Draw(u"turned", 0, 0, sans);
    ASSERT_TRUE(XoGContextIsValid(context));
    ExpectGolden("text_drawing");
}

} // namespace

// Fonts and text over the tests' own fontconfig file: matching of names (the default names
// included), widths against the fonts' own advances (at 2048 pixels, one pixel per font unit),
// kerning and ligatures, bounds, bidi runs, per-cluster fallback and the private collection.
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/proper_list.h"
#include "graphics/context.h"
#include "graphics/font.h"
#include "graphics/tests/font_test_support.h"
#include "graphics/text_measure_cache.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr float kUnits = 2048; // DejaVu's and Liberation's units per em

class FontTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { TestFonts::Start(); }
    static void TearDownTestSuite() { TestFonts::Stop(); }

    XoGFont Font(const char* family, float size = kUnits, uint16_t weight = 400, bool italic = false) {
        return test_fonts.make(family, size, weight, italic);
    }

    static std::string Family(const XoGFont& font) {
        char* family = nullptr;
        if (!XoGPlatformFontCopyFamily(font.handle, family)) return "";
        std::string result = family;
        XoMemoryDeallocate(family);
        return result;
    }

    static float Width(const XoGFont& font, const std::u16string& text) {
        return XoGMeasurePlatformTextWidth(text.data(), static_cast<uint32_t>(text.size() * 2), font);
    }

    struct Laid {
        std::vector<XoGLayoutGlyph> glyphs;
        std::vector<std::string> files; // the face file of each glyph
        float width = 0;
    };
    static Laid Layout(const XoGFont& font, const std::u16string& text, bool rtl = false) {
        Laid laid;
        XoGTextLayout* layout = nullptr;
        EXPECT_TRUE(XoGTextLayoutCreate(font.handle, text.data(), static_cast<uint32_t>(text.size() * 2), rtl,
                                        layout));
        if (layout == nullptr) return laid;
        const XoGLayoutGlyph* glyphs = XoGTextLayoutGetGlyphs(layout);
        for (uint32_t i = 0; i < XoGTextLayoutGetGlyphCount(layout); ++i) {
            laid.glyphs.push_back(glyphs[i]);
            std::string file = XoGTextLayoutGetFaceFile(layout, glyphs[i].face);
            laid.files.push_back(file.substr(file.rfind('/') + 1));
        }
        laid.width = XoGTextLayoutGetWidth(layout);
        XoGTextLayoutDestroy(layout);
        return laid;
    }

    static std::vector<uint32_t> Clusters(const Laid& laid) {
        std::vector<uint32_t> clusters;
        for (const XoGLayoutGlyph& glyph : laid.glyphs)
            clusters.push_back(glyph.cluster);
        return clusters;
    }

    TestFonts test_fonts;
    std::vector<XoGPlatformFontId>& fonts = test_fonts.fonts;
};

TEST_F(FontTest, NamesResolveThroughMatching) {
    struct {
        const char* name;
        uint16_t weight;
        bool italic;
        const char* family;
        const char* file;
    } cases[] = {
        {"DejaVu Sans", 400, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {"dejavu sans", 700, false, "DejaVu Sans", "DejaVuSans-Bold.ttf"},
        {"DejaVu Serif", 400, true, "DejaVu Serif", "DejaVuSerif-Italic.ttf"},
        {"Segoe UI", 400, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {"Tahoma", 400, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {"MS Sans Serif", 400, false, "DejaVu Sans", "DejaVuSans.ttf"},
        {"Courier New", 400, false, "Liberation Mono", "LiberationMono-Regular.ttf"},
        {"Arial", 700, true, "Liberation Sans", "LiberationSans-BoldItalic.ttf"},
        {"Times New Roman", 400, false, "Liberation Serif", "LiberationSerif-Regular.ttf"},
        {"monospace", 400, false, "DejaVu Sans Mono", "DejaVuSansMono.ttf"},
        {"No Such Family At All", 400, false, "DejaVu Sans", "DejaVuSans.ttf"},
    };
    for (const auto& c : cases) {
        XoGFont font = Font(c.name, 12, c.weight, c.italic);
        EXPECT_EQ(Family(font), c.family) << c.name;
        char* path = nullptr;
        ASSERT_TRUE(XoGPlatformFontCopyFile(font.handle, path));
        std::string file = path;
        XoMemoryDeallocate(path);
        EXPECT_EQ(file.substr(file.rfind('/') + 1), c.file) << c.name;
    }
    XoGPlatformFontId none = 0;
    EXPECT_FALSE(XoGPlatformFontCreate("DejaVu Sans", 0, 400, false, none));
    EXPECT_FALSE(XoGPlatformFontCreate("DejaVu Sans", -3, 400, false, none));
}

TEST_F(FontTest, IdsAreNeverReused) {
    XoGPlatformFontId first = 0;
    ASSERT_TRUE(XoGPlatformFontCreate("DejaVu Sans", 12, 400, false, first));
    XoGPlatformFontRelease(first);
    XoGPlatformFontId second = 0;
    ASSERT_TRUE(XoGPlatformFontCreate("DejaVu Sans", 12, 400, false, second));
    fonts.push_back(second);
    EXPECT_NE(first, second);
    XoGFont released;
    released.handle = first;
    EXPECT_EQ(Width(released, u"abc"), 0.0f);
    XoGFontMetrics metrics;
    EXPECT_FALSE(XoGPlatformFontGetMetrics(first, metrics));
}

TEST_F(FontTest, WidthsAreTheFontsOwnAdvances) {
    struct {
        const char* family;
        const char16_t* text;
        float width;
    } cases[] = {
        // Monospaced: every character one advance.
        {"DejaVu Sans Mono", u"abcd", 4 * 1233},
        {"Courier New", u"iiWW ", 5 * 1229},
        // Proportional: each glyph its own advance.
        {"DejaVu Sans", u"iW", 569 + 2025},
        {"DejaVu Sans", u"A V", 1401 + 651 + 1401},
        // Kerning pulls A and V together.
        {"DejaVu Sans", u"AV", 1270 + 1401},
        // Ligatures: fi and ffi are one glyph each.
        {"DejaVu Sans", u"fi", 1290},
        {"DejaVu Sans", u"office", 1253 + 1980 + 1126 + 1260},
        {"DejaVu Sans", u"", 0},
    };
    for (const auto& c : cases) {
        XoGFont font = Font(c.family);
        EXPECT_FLOAT_EQ(Width(font, c.text), c.width) << c.family;
    }
    XoGFont sans = Font("DejaVu Sans");
    EXPECT_EQ(Layout(sans, u"fi").glyphs.size(), 1u);
    EXPECT_EQ(Layout(sans, u"office").glyphs.size(), 4u);
    // Widths scale with the size (unhinted).
    XoGFont small = Font("DejaVu Sans Mono", 16);
    EXPECT_NEAR(Width(small, u"abcd"), 4 * 1233 * 16 / kUnits, 0.05);
    // An odd byte length drops the half unit.
    XoGFont mono = Font("DejaVu Sans Mono");
    EXPECT_FLOAT_EQ(XoGMeasurePlatformTextWidth(u"abc", 5, mono), 2 * 1233);
}

TEST_F(FontTest, MetricsAndBounds) {
    XoGFont sans = Font("DejaVu Sans");
    XoGFontMetrics metrics;
    ASSERT_TRUE(XoGPlatformFontGetMetrics(sans.handle, metrics));
    EXPECT_FLOAT_EQ(metrics.ascent, 1901);
    EXPECT_FLOAT_EQ(metrics.descent, 483);
    EXPECT_FALSE(metrics.fixed_pitch);
    XoGFontMetrics mono;
    ASSERT_TRUE(XoGPlatformFontGetMetrics(Font("Courier New").handle, mono));
    EXPECT_TRUE(mono.fixed_pitch);
    EXPECT_FLOAT_EQ(mono.average_advance, 1229);

    XoGTextBounds bounds{};
    std::u16string text = u"iW  ";
    ASSERT_TRUE(
        XoGMeasurePlatformTextBounds(text.data(), static_cast<uint32_t>(text.size() * 2), sans, bounds));
    EXPECT_FLOAT_EQ(bounds.x, 0);
    EXPECT_FLOAT_EQ(bounds.y, -1901);
    EXPECT_FLOAT_EQ(bounds.width, 569 + 2025); // trailing whitespace left out
    EXPECT_FLOAT_EQ(bounds.height, 1901 + 483);
    EXPECT_FLOAT_EQ(Width(sans, text), 569 + 2025 + 2 * 651); // but counted in the width

    XoGTextBounds untouched{1, 2, 3, 4};
    for (const char16_t* broken : {u"a\nb", u"a\rb", u"a\u2028b"}) {
        std::u16string line = broken;
        EXPECT_FALSE(XoGMeasurePlatformTextBounds(line.data(), static_cast<uint32_t>(line.size() * 2), sans,
                                                  untouched));
    }
    EXPECT_FLOAT_EQ(untouched.x, 1);
    EXPECT_FLOAT_EQ(untouched.height, 4);
}

TEST_F(FontTest, RightToLeftAndMixedText) {
    XoGFont sans = Font("DejaVu Sans");
    // Hebrew alone: glyphs in visual order, the last character leftmost.
    Laid hebrew = Layout(sans, u"\u05E9\u05DC\u05D5\u05DD");
    EXPECT_EQ(Clusters(hebrew), (std::vector<uint32_t>{3, 2, 1, 0}));
    EXPECT_FLOAT_EQ(hebrew.width, 1451 + 1164 + 558 + 1359);
    EXPECT_FLOAT_EQ(hebrew.glyphs[0].x, 0);
    EXPECT_FLOAT_EQ(hebrew.glyphs[1].x, 1359);
    // Mixed in a left-to-right paragraph: the Latin run first, then the Hebrew one reversed.
    EXPECT_EQ(Clusters(Layout(sans, u"abc \u05E9\u05DC\u05D5\u05DD")),
              (std::vector<uint32_t>{0, 1, 2, 3, 7, 6, 5, 4}));
    // In a right-to-left paragraph the runs are ordered from the right: Hebrew, space, Latin.
    EXPECT_EQ(Clusters(Layout(sans, u"abc \u05E9\u05DC\u05D5\u05DD", true)),
              (std::vector<uint32_t>{7, 6, 5, 4, 3, 0, 1, 2}));
    // Arabic is shaped: the joined forms of a word are not the isolated ones.
    Laid word = Layout(sans, u"\u0628\u0628\u0628");
    Laid letter = Layout(sans, u"\u0628");
    ASSERT_EQ(word.glyphs.size(), 3u);
    EXPECT_NE(word.glyphs[0].glyph, letter.glyphs[0].glyph);
    EXPECT_NE(word.glyphs[1].glyph, letter.glyphs[0].glyph);
}

TEST_F(FontTest, RunsForDevicesThatPlaceGlyphs) {
    // Latin, a CJK ideograph from the fallback font, then Hebrew: three faces or levels, four runs
    // in visual order (the space joins the Latin run), each with the text it shows.
    struct Run {
        std::string file;
        uint8_t level;
        uint32_t first, count, glyphs;
        float x; // the first glyph's pen position
    };
    std::u16string text = u"ab \u4E2D c\u05E9\u05DC";
    XoGTextLayout* layout = nullptr;
    ASSERT_TRUE(XoGTextLayoutCreate(Font("DejaVu Sans", 12).handle, text.data(), uint32_t(text.size() * 2),
                                    false, layout));
    std::vector<Run> runs;
    ASSERT_TRUE(XoGTextLayoutForEachRun(
        layout,
        [](void* data, const XoGTextRun& run) {
            std::string file = run.file;
            static_cast<std::vector<Run>*>(data)->push_back({file.substr(file.rfind('/') + 1), run.level,
                                                             run.first_unit, run.unit_count, run.glyph_count,
                                                             run.glyphs[0].x});
            return true;
        },
        &runs));
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].file, "DejaVuSans.ttf");
    EXPECT_EQ(runs[0].first, 0u);
    EXPECT_EQ(runs[0].count, 3u);
    EXPECT_EQ(runs[1].file, "wqy-microhei.ttc");
    EXPECT_EQ(runs[1].first, 3u);
    EXPECT_EQ(runs[1].count, 1u);
    EXPECT_EQ(runs[2].file, "DejaVuSans.ttf");
    EXPECT_EQ(runs[2].level, 0);
    EXPECT_EQ(runs[3].level, 1); // Hebrew, right to left, its glyphs still left to right on the line
    EXPECT_EQ(runs[3].first, 6u);
    EXPECT_EQ(runs[3].count, 2u);
    EXPECT_EQ(runs[3].glyphs, 2u);
    for (size_t i = 1; i < runs.size(); ++i)
        EXPECT_GT(runs[i].x, runs[i - 1].x);
    // A callback answering false stops the walk after the first run.
    int seen = 0;
    EXPECT_FALSE(XoGTextLayoutForEachRun(
        layout,
        [](void* data, const XoGTextRun&) {
            ++*static_cast<int*>(data);
            return false;
        },
        &seen));
    EXPECT_EQ(seen, 1);
    XoGTextLayoutDestroy(layout);
}

TEST_F(FontTest, FallbackPerCluster) {
    // CJK in a Latin font: the ideograph from the CJK font, the letters around it from the font.
    Laid cjk = Layout(Font("DejaVu Sans"), u"a\u4E2Db");
    EXPECT_EQ(cjk.files, (std::vector<std::string>{"DejaVuSans.ttf", "wqy-microhei.ttc", "DejaVuSans.ttf"}));
    EXPECT_NE(cjk.glyphs[1].glyph, 0u);
    EXPECT_FLOAT_EQ(cjk.glyphs[2].x, cjk.glyphs[0].advance + cjk.glyphs[1].advance);
    // A symbol the Liberation fonts lack comes from a font that has it.
    Laid symbol = Layout(Font("Arial"), u"x\u2603");
    ASSERT_EQ(symbol.files.size(), 2u);
    EXPECT_EQ(symbol.files[0], "LiberationSans-Regular.ttf");
    EXPECT_NE(symbol.files[1], "LiberationSans-Regular.ttf");
    EXPECT_NE(symbol.glyphs[1].glyph, 0u);
    // A base and its combining mark stay in one font, even when the font has the mark alone.
    Laid marked = Layout(Font("DejaVu Sans"), u"e\u0301\u4E2D\u0301");
    EXPECT_EQ(marked.files.front(), "DejaVuSans.ttf");
    EXPECT_EQ(marked.files.back(), marked.files[marked.files.size() - 2]);
    // A character no font has draws the primary font's missing glyph.
    Laid missing = Layout(Font("DejaVu Sans"), u"\U0010FFFD");
    ASSERT_EQ(missing.glyphs.size(), 1u);
    EXPECT_EQ(missing.files[0], "DejaVuSans.ttf");
    EXPECT_EQ(missing.glyphs[0].glyph, 0u);
}

bool ListHas(XoProperListRef list, const char* name) {
    for (uint32_t i = 0; i < XoProperListGetLength(list); ++i)
        if (XoStringIsEqualToCString(static_cast<XoStringRef>(XoProperListFetchElementAtIndex(list, i)), name,
                                     kXoStringOptionsExact))
            return true;
    return false;
}

TEST_F(FontTest, PrivateFontsChangeWhatANameResolvesTo) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
    const char* family = "DejaVu Math TeX Gyre";
    XoProperListRef names = nullptr;
    ASSERT_TRUE(XoGFontCopyFamilyNames(names));
    EXPECT_TRUE(ListHas(names, "DejaVu Sans"));
    EXPECT_TRUE(ListHas(names, "Liberation Mono"));
    EXPECT_FALSE(ListHas(names, family));
    XoValueRelease(names);
    EXPECT_EQ(Family(Font(family, 12)), "DejaVu Sans");

    uint32_t generation = XoGFontPrivateCollectionGeneration();
    EXPECT_TRUE(XoGFontRemovePrivateFontFile(path)); // never added: nothing rebuilt
    EXPECT_EQ(XoGFontPrivateCollectionGeneration(), generation);
    ASSERT_TRUE(XoGFontAddPrivateFontFile(path));
    ASSERT_TRUE(XoGFontAddPrivateFontFile(path)); // twice: one entry, one rebuild
    EXPECT_EQ(XoGFontPrivateCollectionGeneration(), generation + 1);
    XoGFont math = Font(family, 12);
    EXPECT_EQ(Family(math), family);
    ASSERT_TRUE(XoGFontCopyFamilyNames(names));
    EXPECT_TRUE(ListHas(names, family));
    XoValueRelease(names);
    // A name the private collection does not hold still resolves among the installed fonts.
    EXPECT_EQ(Family(Font("Courier New", 12)), "Liberation Mono");

    EXPECT_FALSE(XoGFontAddPrivateFontFile("/nonexistent/font.ttf"));
    EXPECT_EQ(XoGFontPrivateCollectionGeneration(), generation + 1);

    ASSERT_TRUE(XoGFontRemovePrivateFontFile(path));
    EXPECT_EQ(XoGFontPrivateCollectionGeneration(), generation + 2);
    EXPECT_EQ(Family(Font(family, 12)), "DejaVu Sans");
    // A record made while the file was loaded keeps its face.
    EXPECT_EQ(Family(math), family);
    EXPECT_GT(Width(math, u"x"), 0);
}

TEST_F(FontTest, CachedWidthsHitAndStayPerFont) {
    XoGTextMeasureCache* cache = XoGTextMeasureCacheGetShared();
    ASSERT_NE(cache, nullptr);
    XoGTextMeasureCacheClear(cache);
    XoGFont mono = Font("DejaVu Sans Mono");
    std::u16string text = u"cached";
    uint64_t hits = XoGTextMeasureCacheGetHits(cache);
    EXPECT_FLOAT_EQ(XoGMeasureTextWidth(text.data(), 12, mono), 6 * 1233);
    EXPECT_EQ(XoGTextMeasureCacheGetHits(cache), hits);
    EXPECT_FLOAT_EQ(XoGMeasureTextWidth(text.data(), 12, mono), 6 * 1233);
    EXPECT_EQ(XoGTextMeasureCacheGetHits(cache), hits + 1);
    // A font made after another is released never meets the old one's widths.
    XoGPlatformFontRelease(mono.handle);
    fonts.erase(std::find(fonts.begin(), fonts.end(), mono.handle));
    XoGFont sans = Font("DejaVu Sans");
    sans.size = mono.size;
    EXPECT_NE(sans.handle, mono.handle);
    EXPECT_FLOAT_EQ(XoGMeasureTextWidth(text.data(), 12, sans), Width(sans, text));
    EXPECT_NE(Width(sans, text), 6 * 1233);
}

TEST_F(FontTest, ContextWidthsAreCachedPerTransform) {
    XoGTextMeasureCache* cache = XoGTextMeasureCacheGetShared();
    ASSERT_NE(cache, nullptr);
    XoGTextMeasureCacheClear(cache);
    XoGFont mono = Font("DejaVu Sans Mono");
    std::u16string text = u"width";
    const XoGAffineTransform plain{1, 0, 0, 1, 0, 0};
    const XoGAffineTransform moved{1, 0, 0, 1, 40, 7};
    const XoGAffineTransform scaled{2, 0, 0, 2, 0, 0};
    EXPECT_EQ(XoGContextMeasureText(nullptr, nullptr, 10, mono, plain), 0);
    EXPECT_EQ(XoGContextMeasureText(nullptr, text.data(), 0, mono, plain), 0);
    EXPECT_EQ(XoGTextMeasureCacheGetCount(cache), 0u);
    EXPECT_FLOAT_EQ(XoGContextMeasureText(nullptr, text.data(), 10, mono, plain), 5 * 1233);
    EXPECT_EQ(XoGTextMeasureCacheGetCount(cache), 1u);
    // A translation leaves the key alone; another scale is another entry.
    uint64_t hits = XoGTextMeasureCacheGetHits(cache);
    EXPECT_FLOAT_EQ(XoGContextMeasureText(nullptr, text.data(), 10, mono, moved), 5 * 1233);
    EXPECT_EQ(XoGTextMeasureCacheGetHits(cache), hits + 1);
    XoGContextMeasureText(nullptr, text.data(), 10, mono, scaled);
    EXPECT_EQ(XoGTextMeasureCacheGetCount(cache), 2u);
    // Texts of 64 KiB or more are measured every time, never kept.
    std::u16string long_text(0x8000, u'x');
    EXPECT_FLOAT_EQ(XoGContextMeasureText(nullptr, long_text.data(), 0x10000, mono, plain),
                    Width(mono, long_text));
    EXPECT_EQ(XoGTextMeasureCacheGetCount(cache), 2u);
}

} // namespace

// The engine's fonts over the tests' own fontconfig file: the font table's matching,
// substitution and cell metrics, the counted font list and its sharing, the fixed advance, the
// chunk walk's cuts, chunked measuring, bounds and drawing, and fonts resolved again when a font
// file comes.
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "graphics/context.h"
#include "rendering/engine_fonts.h"
#include "rendering/platform_font_table.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class EngineFontsTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        ASSERT_TRUE(XoFontsStartPlatform());
    }
    static void TearDownTestSuite() { XoFontFinalize(); }
    void TearDown() override {
        for (XoFont* font : fonts)
            XoFontRelease(font);
        for (XoValueRef value : values)
            XoValueRelease(value);
        XoFontTableClear();
    }

    XoNameRef Name(const char* text) {
        XoNameRef name = nullptr;
        EXPECT_TRUE(XoNameCreateWithNativeChars(text, uint32_t(std::strlen(text)), name));
        values.push_back(name);
        return name;
    }
    XoStringRef Text(const std::u16string& text) {
        XoStringRef string = nullptr;
        EXPECT_TRUE(XoStringCreateWithChars(text.data(), uint32_t(text.size()), string));
        values.push_back(string);
        return string;
    }
    XoFont* Font(const char* family, uint32_t style, int32_t size) {
        XoFont* font = nullptr;
        EXPECT_TRUE(XoFontCreate(Name(family), style, size, font));
        fonts.push_back(font);
        return font;
    }
    static std::string Family(XoGPlatformFontId font) {
        char* family = nullptr;
        if (!XoGPlatformFontCopyFamily(font, family)) return "";
        std::string result = family;
        XoMemoryDeallocate(family);
        return result;
    }
    static std::string File(XoGPlatformFontId font) {
        char* path = nullptr;
        if (!XoGPlatformFontCopyFile(font, path)) return "";
        std::string result = path;
        XoMemoryDeallocate(path);
        return result.substr(result.rfind('/') + 1);
    }

    // The chunks the walk hands over, as text.
    static std::vector<std::u16string> Chunks(XoFont* font, const std::u16string& text,
                                              bool reverse = false) {
        std::vector<std::u16string> chunks;
        XoFontForEachChunk(
            font, text.data(), 0, uint32_t(text.size()),
            [](XoFont*, const XoUnichar* chunk, uint32_t length, void* data) {
                static_cast<std::vector<std::u16string>*>(data)->emplace_back(chunk, length);
                return true;
            },
            &chunks, reverse);
        return chunks;
    }

    std::vector<XoFont*> fonts;
    std::vector<XoValueRef> values;
};

const XoGAffineTransform kIdentity = XoGAffineTransformMakeIdentity();

TEST_F(EngineFontsTest, TableMatchesSubstitutesAndMeasuresCells) {
    EXPECT_EQ(XoFontTableCellHeight(12), 15);
    EXPECT_EQ(XoFontTableCellHeight(9), 11);
    struct {
        const char* name;
        uint16_t style;
        bool printer;
        const char* file;
    } cases[] = {
        // Found as asked (fontconfig's own aliases included).
        {"DejaVu Sans", 0x55, false, "DejaVuSans.ttf"},
        {"DejaVu Sans,bold", 0x107, false, "DejaVuSans-BoldOblique.ttf"}, // 700, italic
        {"DejaVu Serif", 0x255, false, "DejaVuSerif-Italic.ttf"},         // oblique asks a slanted face
        // The substitution table: "Helvetica" is not a face here, so "Arial" is asked for.
        {"Helvetica", 0x55, false, "LiberationSans-Regular.ttf"},
        {"Times", 0x57, false, "LiberationSerif-Bold.ttf"},
        // A family neither installed nor in the table: the printer gets "Arial", the screen keeps
        // whatever the fonts give for its own name.
        {"No Such Face", 0x55, true, "LiberationSans-Regular.ttf"},
        {"No Such Face", 0x55, false, "DejaVuSans.ttf"},
        // The special names use the user-interface face.
        {"(Menu)", 0x55, false, "DejaVuSans.ttf"},
    };
    for (const auto& c : cases) {
        XoPlatformFont* font = XoFontTableLookup(Name(c.name), 12, c.style, c.printer);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(File(font->handle), c.file) << c.name;
        EXPECT_EQ(font->size, 12);
        EXPECT_EQ(font->printer, c.printer ? 1 : 0);
    }
    // The cell metrics at 12: a cell of 15, DejaVu's 1901 + 483 units in proportion (12 + 3),
    // half of the internal leading of 2 added to each.
    XoPlatformFont* sans = XoFontTableLookup(Name("dejavu sans"), 12, 0x55, false);
    EXPECT_FLOAT_EQ(sans->ascent, 13);
    EXPECT_FLOAT_EQ(sans->descent, 4);
    // A caseless name finds the entry; size 0 takes the first of the name whatever its style.
    EXPECT_EQ(XoFontTableLookup(Name("DEJAVU SANS"), 0, 0x107, false),
              XoFontTableLookup(Name("DejaVu Sans"), 12, 0x55, false));
    uint32_t count = XoFontTableCount();
    EXPECT_NE(XoFontTableLookup(Name("DejaVu Sans"), 13, 0x55, false), sans);
    EXPECT_EQ(XoFontTableCount(), count + 1);
    XoNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    bool printer = true;
    ASSERT_TRUE(XoFontTableFindFontInfo(sans, name, size, style, printer));
    EXPECT_TRUE(XoNameIsEqualToCaseless(name, Name("DejaVu Sans")));
    EXPECT_EQ(size, 12);
    EXPECT_EQ(style, 0x55);
    EXPECT_FALSE(printer);
    // A face of 32 units or more makes an entry without a font.
    XoPlatformFont* empty =
        XoFontTableLookup(Name("A family name far longer than thirty-one"), 12, 0x55, false);
    EXPECT_EQ(empty->handle, 0u);
    XoFontTableDeletePrinterFonts();
    EXPECT_FALSE(XoFontTableFindFontInfo(XoFontTableLookup(Name("x"), 12, 0x55, false) + 1, name, size, style,
                                         printer));
    EXPECT_EQ(XoFontTableSubstitute("HELVETICA"), std::string("Arial"));
    EXPECT_EQ(XoFontTableSubstitute("Arial"), nullptr);
}

TEST_F(EngineFontsTest, FontsAreSharedByKeyAndByPlatformFont) {
    uint32_t before = XoFontListCount();
    XoFont* first = Font("DejaVu Sans", kXoFontStyleBold, 12);
    XoFont* again = Font("DejaVu Sans", kXoFontStyleBold, 12);
    EXPECT_EQ(first, again);
    EXPECT_EQ(XoFontListCount(), before + 1);
    // Size 0 resolves to the table's first entry of the name: the same platform font, so the
    // same engine font, which keeps its first key.
    XoFont* any = Font("DejaVu Sans", 0, 0);
    EXPECT_EQ(any, first);
    EXPECT_EQ(XoFontGetStyle(any), kXoFontStyleBold);
    EXPECT_EQ(XoFontGetSize(any), 12);
    XoFont* other = Font("DejaVu Sans", 0, 14);
    EXPECT_NE(other, first);
    EXPECT_EQ(XoFontListCount(), before + 2);
    EXPECT_EQ(File(XoFontGetHandle(first)), "DejaVuSans-Bold.ttf");
    EXPECT_GT(XoFontGetAscent(first), 0);
    EXPECT_GT(XoFontGetAverageCharWidth(first), 0);
    EXPECT_FALSE(XoFontIsPrinterFont(first));
    // Releasing every reference takes the font out of the list.
    XoFontRelease(other);
    fonts.pop_back();
    EXPECT_EQ(XoFontListCount(), before + 1);
}

TEST_F(EngineFontsTest, StyleFlagsAndStyleWordsConvert) {
    EXPECT_EQ(XoTextStyleFromFontStyle(0), 0x55);
    EXPECT_EQ(XoTextStyleFromFontStyle(kXoFontStyleBold | kXoFontStyleItalic), 0x157);
    EXPECT_EQ(XoTextStyleFromFontStyle(kXoFontStyleOblique | kXoFontStyleExpanded | kXoFontStyleCondensed),
              0x235);
    EXPECT_EQ(XoFontStyleFromTextStyle(0x157), kXoFontStyleBold | kXoFontStyleItalic);
    EXPECT_EQ(XoFontStyleFromTextStyle(0x255), kXoFontStyleOblique);
    EXPECT_EQ(XoFontStyleFromTextStyle(0x75), kXoFontStyleExpanded);
    EXPECT_EQ(XoFontStyleFromTextStyle(0), kXoFontStyleCondensed); // width 0 is below normal
}

TEST_F(EngineFontsTest, FixedAdvanceOfMonospacedFontsOnly) {
    // Liberation Mono's advance is 1229 of 2048 units: 7.2 pixels at 12.
    EXPECT_EQ(XoFontGetFixedAdvance(Font("Courier New", 0, 12)), 7u);
    EXPECT_EQ(XoGFontFromFont(Font("Courier New", 0, 12)).fixed_advance, 7u);
    EXPECT_EQ(XoFontGetFixedAdvance(Font("DejaVu Sans", 0, 12)), 0u);
}

TEST_F(EngineFontsTest, ChunksCutAtSpacesAndSafePlaces) {
    XoFont* font = Font("DejaVu Sans", 0, 12);
    using Cuts = std::vector<std::u16string>;
    EXPECT_EQ(Chunks(font, u"The cat sat"), (Cuts{u"The", u" cat", u" sat"}));
    EXPECT_EQ(Chunks(font, u"a  b"), (Cuts{u"a", u" ", u" b"}));
    EXPECT_EQ(Chunks(font, u" lead"), (Cuts{u" lead"}));
    std::u16string word(100, u'x');
    EXPECT_EQ(Chunks(font, word), (Cuts{word.substr(0, 63), word.substr(63)}));
    // A path: cut before the last '/' of its first 64 units.
    std::u16string path = u"/usr/share/doc/some-package/examples/deeper/and-deeper/still-more/files";
    ASSERT_GT(path.size(), 64u);
    size_t slash = path.rfind(u'/', 63);
    EXPECT_EQ(Chunks(font, path), (Cuts{path.substr(0, slash), path.substr(slash)}));
    // A surrogate pair over the cut stays whole; a combining mark stays with its base.
    std::u16string pair = std::u16string(62, u'x') + u"\U0001F600" + std::u16string(10, u'y');
    EXPECT_EQ(Chunks(font, pair), (Cuts{pair.substr(0, 62), pair.substr(62)}));
    std::u16string marks = std::u16string(62, u'x') + u"e\u0301\u0301" + std::u16string(10, u'y');
    EXPECT_EQ(Chunks(font, marks), (Cuts{marks.substr(0, 62), marks.substr(62)}));
    // Right to left: the same chunks from the last back.
    EXPECT_EQ(Chunks(font, u"The cat sat", true), (Cuts{u" sat", u" cat", u"The"}));
    // No platform font, no chunks.
    XoFont* none = Font("A family name far longer than thirty-one", 0, 12);
    EXPECT_TRUE(Chunks(none, u"The cat").empty());
}

TEST_F(EngineFontsTest, MeasuringAddsTheChunksWidths) {
    XoFont* font = Font("DejaVu Sans", 0, 12);
    XoGFont descriptor = XoGFontFromFont(font);
    auto width = [&](const std::u16string& text) {
        return XoGMeasurePlatformTextWidth(text.data(), uint32_t(text.size() * 2), descriptor);
    };
    float expected = width(u"The") + width(u" cat") + width(u" sat");
    EXPECT_FLOAT_EQ(XoFontMeasureTextFloat(font, Text(u"The cat sat"), kIdentity), expected);
    EXPECT_EQ(XoFontMeasureText(font, Text(u"The cat sat"), kIdentity), int32_t(expected));
    EXPECT_FLOAT_EQ(XoFontMeasureTextSubstringFloat(font, Text(u"The cat sat"), 3, 4, kIdentity),
                    width(u" cat"));
    // Ranges are clamped to the text.
    EXPECT_FLOAT_EQ(XoFontMeasureTextSubstringFloat(font, Text(u"The cat"), 4, 100, kIdentity),
                    width(u"cat"));
    EXPECT_EQ(XoFontMeasureTextSubstringFloat(font, Text(u"The cat"), 40, 2, kIdentity), 0);
    EXPECT_EQ(XoFontMeasureTextFloat(font, Text(u""), kIdentity), 0);
    // Bounds: the chunks' line bounds side by side, from minus the ascent down to the descent.
    XoGRectangle bounds{9, 9, 9, 9};
    ASSERT_TRUE(XoFontMeasureTextImageBounds(font, Text(u"The cat"), kIdentity, bounds));
    XoGFontMetrics metrics;
    ASSERT_TRUE(XoGPlatformFontGetMetrics(descriptor.handle, metrics));
    EXPECT_FLOAT_EQ(bounds.x, 0);
    EXPECT_FLOAT_EQ(bounds.y, -metrics.ascent);
    EXPECT_FLOAT_EQ(bounds.width, width(u"The") + width(u" cat"));
    EXPECT_FLOAT_EQ(bounds.height, metrics.ascent + metrics.descent);
    // A font without a platform font measures nothing.
    XoFont* none = Font("A family name far longer than thirty-one", 0, 12);
    EXPECT_EQ(XoFontMeasureTextFloat(none, Text(u"The cat"), kIdentity), 0);
    ASSERT_TRUE(XoFontMeasureTextImageBounds(none, Text(u"The cat"), kIdentity, bounds));
    EXPECT_EQ(bounds.width, 0);
    EXPECT_EQ(XoGFontFromFont(none).handle, 0u);
}

TEST_F(EngineFontsTest, DrawingChunkedOrWholePutsTheInkAlike) {
    XoFont* font = Font("DejaVu Sans", 0, 14);
    auto ink = [&](const std::u16string& text, bool rtl, bool chunked) {
        XoGContext* context = nullptr;
        EXPECT_TRUE(XoGContextCreate(200, 30, true, context));
        XoGContextSetFillRGBA(context, 0, 0, 0, 1);
        XoFontDrawText(context, 10, 20, Text(text), font, rtl, chunked);
        int left = 1000, right = -1;
        const auto* pixels = static_cast<const uint8_t*>(XoGContextGetPixels(context));
        for (uint32_t y = 0; y < 30; ++y)
            for (uint32_t x = 0; x < 200; ++x)
                if (pixels[y * XoGContextGetStride(context) + x * 4 + 3] > 64) {
                    left = std::min(left, int(x));
                    right = std::max(right, int(x));
                }
        XoGContextRelease(context);
        return std::pair{left, right};
    };
    auto whole = ink(u"The cat sat", false, false);
    auto chunked = ink(u"The cat sat", false, true);
    EXPECT_GE(whole.first, 10);
    EXPECT_NEAR(chunked.first, whole.first, 1);
    EXPECT_NEAR(chunked.second, whole.second, 2);
    // Right to left, the chunks go down from the last: the first word ends up rightmost.
    std::u16string hebrew = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    auto rtl_whole = ink(hebrew, true, false);
    auto rtl_chunked = ink(hebrew, true, true);
    EXPECT_NEAR(rtl_chunked.first, rtl_whole.first, 2);
    EXPECT_NEAR(rtl_chunked.second, rtl_whole.second, 2);
    XoFont* none = Font("A family name far longer than thirty-one", 0, 12);
    XoGContext* context = nullptr;
    ASSERT_TRUE(XoGContextCreate(20, 20, true, context));
    XoFontDrawText(context, 2, 15, Text(u"x"), none, false, true);
    EXPECT_EQ(
        static_cast<const uint8_t*>(XoGContextGetPixels(context))[15 * XoGContextGetStride(context) + 12], 0);
    XoGContextRelease(context);
}

TEST_F(EngineFontsTest, FontsResolveAgainWhenAFontFileComes) {
    const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file;
    XoFont* font = Font("DejaVu Math TeX Gyre", 0, 12);
    EXPECT_EQ(Family(XoFontGetHandle(font)), "DejaVu Sans");
    XoStringRef path = nullptr;
    ASSERT_TRUE(XoStringCreateWithCString(file, path));
    values.push_back(path);
    ASSERT_TRUE(XoFontLoadFile(path, false));
    EXPECT_EQ(Family(XoFontGetHandle(font)), "DejaVu Math TeX Gyre");
    EXPECT_EQ(Font("DejaVu Math TeX Gyre", 0, 12), font); // the same object, resolved again
    ASSERT_TRUE(XoFontUnloadFile(path));
    EXPECT_EQ(Family(XoFontGetHandle(font)), "DejaVu Sans");
}

TEST_F(EngineFontsTest, AFontHeldOverTheFontStatesStopIsResolvedAgain) {
    XoFont* font = Font("DejaVu Sans", 0, 12);
    XoFontFinalize();
    EXPECT_EQ(XoFontGetHandle(font), 0u);
    EXPECT_EQ(XoFontMeasureTextFloat(font, Text(u"abc"), kIdentity), 0);
    ASSERT_TRUE(XoFontsStartPlatform());
    EXPECT_EQ(Font("DejaVu Sans", 0, 12), font);
    EXPECT_NE(XoFontGetHandle(font), 0u);
    EXPECT_GT(XoFontMeasureTextFloat(font, Text(u"abc"), kIdentity), 0);
}

} // namespace

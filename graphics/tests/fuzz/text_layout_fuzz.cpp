// Fuzz target of one-line text layout: the font matching, bidi and script runs, per-cluster font
// fallback and shaping of XoGTextLayoutCreate. The first byte picks a family, the second the pixel
// size, the third right to left, bold and italic; the rest is UTF-16 text (lone surrogates, marks,
// controls and mixed scripts included). Every glyph must name a face of the layout and a cluster
// inside the text, every run a range inside it, the runs together every glyph, and the width must
// be a number.
#include "graphics/tests/fuzz/text_layout_fuzz.h"

#include "foundation/values/error.h"
#include "graphics/font.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kFamilies[] = {"DejaVu Sans",         "Liberation Mono",  "Segoe UI",
                                     "WenQuanYi Micro Hei", "Liberation Serif", "No Such Family"};
constexpr size_t kLongestText = 4096;

void Require(bool condition) {
    if (!condition) std::abort();
}

struct RunWalk {
    uint32_t units;
    uint32_t glyphs;
};

bool CheckRun(void* data, const XoGTextRun& run) {
    RunWalk& walk = *static_cast<RunWalk*>(data);
    Require(run.first_unit <= walk.units && run.unit_count <= walk.units - run.first_unit);
    Require(run.file != nullptr && (run.glyph_count == 0 || run.glyphs != nullptr));
    walk.glyphs += run.glyph_count;
    return true;
}

} // namespace

int XoTextLayoutFuzzInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const char* family = kFamilies[data[0] % (sizeof kFamilies / sizeof kFamilies[0])];
    float pixel_size = float(data[1] % 96 + 1);
    bool right_to_left = (data[2] & 1) != 0;
    uint16_t weight = (data[2] & 2) != 0 ? 700 : 400;
    bool italic = (data[2] & 4) != 0;
    std::vector<XoUnichar> text;
    for (size_t i = 3; i + 1 < size && text.size() < kLongestText; i += 2)
        text.push_back(XoUnichar(data[i] | data[i + 1] << 8));
    XoGPlatformFontId font = 0;
    if (!XoGPlatformFontCreate(family, pixel_size, weight, italic, font)) {
        XoErrorReset();
        return 0;
    }
    XoGTextLayout* layout = nullptr;
    if (XoGTextLayoutCreate(font, text.data(), uint32_t(text.size() * 2), right_to_left, layout)) {
        Require(std::isfinite(XoGTextLayoutGetWidth(layout)));
        uint32_t count = XoGTextLayoutGetGlyphCount(layout);
        const XoGLayoutGlyph* glyphs = XoGTextLayoutGetGlyphs(layout);
        for (uint32_t i = 0; i < count; ++i) {
            Require(glyphs[i].cluster < text.size() || (text.empty() && glyphs[i].cluster == 0));
            Require(XoGTextLayoutGetFaceFile(layout, glyphs[i].face) != nullptr);
            Require(std::isfinite(glyphs[i].x) && std::isfinite(glyphs[i].advance));
        }
        RunWalk walk{uint32_t(text.size()), 0};
        Require(XoGTextLayoutForEachRun(layout, CheckRun, &walk));
        Require(walk.glyphs == count);
        XoGTextLayoutDestroy(layout);
    }
    XoGPlatformFontRelease(font);
    XoErrorReset();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "foundation/values/value.h"

// The tests' own fonts (the same few on every machine), and the font state released before the
// leak checker looks at the end.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 0);
    if (!XoFoundationInitialize() || !XoGPlatformInitialize()) std::abort();
    std::atexit([] { XoGPlatformFinalize(); });
    return 0;
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoTextLayoutFuzzInput(data, size);
}
#endif

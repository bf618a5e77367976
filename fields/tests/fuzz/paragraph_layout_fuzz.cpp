// Fuzz target of a paragraph's line layout: runs of styled text in the tests' fonts (fallback
// across scripts, bidi levels, tabs) broken into lines at a wrap width. The input's first bytes
// set the field-wide values: the text font (byte 0), its size (byte 1, one of eight), the wrap
// width (byte 2, in steps of 3 pixels), the flags (byte 3: no wrapping, right to left, left to
// right, the vertical grid, and the alignment in bits 4-5), the first indent (byte 4, signed)
// and how many runs to cut (byte 5); then a pair of bytes per cut (where, scaled to the text,
// and the run's size and style); the rest is the paragraph's UTF-8 text. The lines must cover
// the text in order, each line must have its segments and its runs, and every width and height
// must be a number.
#include "fields/block.h"
#include "fields/line.h"
#include "fields/paragraph.h"
#include "fields/paragraph_owner.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "rendering/engine_fonts.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#ifdef TARVISH_FUZZER_ENTRY
#include "script/tests/fuzz/engine_fuzz_start.h"
#endif

namespace {

constexpr const char* kFamilies[] = {"DejaVu Sans", "Liberation Mono", "Segoe UI", "WenQuanYi Micro Hei"};
// A few sizes: every font made stays in the engine's font table while the process runs.
constexpr uint16_t kSizes[] = {1, 8, 10, 12, 16, 24, 48, 72};
constexpr size_t kLongestText = 8192;

void Require(bool condition) {
    if (!condition) std::abort();
}

class Owner : public XoParagraphOwner {
  public:
    ~Owner() override { XoFontRelease(font); }
    XoFont* getTextFont() const override { return font; }
    void getFontAttributes(XoNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const override {
        r_name = XoFontGetName(font);
        r_size = XoFontGetSize(font);
        r_style = 0;
    }
    int32_t getLayoutWidth() const override { return width; }
    int32_t getTextDirection() const override { return direction; }
    uint32_t getTextAlign() const override { return align; }
    int16_t getFirstIndent() const override { return first_indent; }
    bool getVGrid() const override { return vgrid; }
    bool getDontWrap() const override { return dont_wrap; }

    XoFont* font = nullptr;
    int32_t width = 0;
    int32_t direction = -1;
    uint32_t align = 0;
    int16_t first_indent = 0;
    bool vgrid = false;
    bool dont_wrap = false;
};

} // namespace

int XoParagraphLayoutFuzzInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    Owner owner;
    const char* family = kFamilies[data[0] % (sizeof kFamilies / sizeof kFamilies[0])];
    if (!XoFontCreate(XoNAME(family), 0, kSizes[data[1] % 8], owner.font)) {
        XoErrorReset();
        return 0;
    }
    owner.width = int32_t(data[2]) * 3;
    owner.dont_wrap = (data[3] & 1) != 0;
    owner.direction = (data[3] & 2) != 0 ? 1 : (data[3] & 4) != 0 ? 0 : -1;
    owner.vgrid = (data[3] & 8) != 0;
    owner.align = (data[3] >> 4) & 3;
    owner.first_indent = int16_t(int8_t(data[4]));
    size_t cuts = data[5] % 8;
    size_t at = 6;
    const uint8_t* cut_bytes = data + at;
    if (size - at < cuts * 2) return 0;
    at += cuts * 2;
    size_t length = size - at < kLongestText ? size - at : kLongestText;
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithBytes(data + at, uint32_t(length), kXoStringEncodingUTF8, false, text.out())) {
        XoErrorReset();
        return 0;
    }
    XoParagraph paragraph;
    if (!paragraph.isValid() || !paragraph.setText(text.get())) {
        XoErrorReset();
        return 0;
    }
    int32_t units = int32_t(paragraph.getLength());
    // Runs of other sizes and styles (bold, italic, underlined, condensed) inside the text.
    for (size_t i = 0; i < cuts && units > 1; ++i) {
        int32_t where = 1 + int32_t(cut_bytes[2 * i] * uint32_t(units - 1) / 256);
        XoBlock* block = paragraph.getBlockAt(where, false, false);
        XoBlock* after = nullptr;
        if (block == nullptr || where <= block->getIndex() || where >= block->getEnd() ||
            !block->split(where, after))
            continue;
        uint8_t style = cut_bytes[2 * i + 1];
        if (!after->setTextSize(kSizes[style % 8]) || !after->setTextStyle(uint16_t(style >> 4)))
            XoErrorReset();
    }
    paragraph.setOwner(&owner);
    paragraph.open(owner.font);
    paragraph.layout(true, false);
    const XoLine* first = paragraph.getLines();
    if (first != nullptr) {
        int32_t expected_start = 0;
        const XoLine* line = first;
        do {
            Require(line->getStart() == expected_start && line->getEnd() >= line->getStart());
            Require(line->firstSegment != nullptr && line->lastSegment != nullptr);
            Require(line->firstBlock != nullptr && line->lastBlock != nullptr);
            Require(std::isfinite(line->width) && std::isfinite(line->getHeight()));
            expected_start = line->getEnd();
            line = line->next();
        } while (line != first);
        Require(expected_start == units);
    }
    paragraph.close();
    XoErrorReset();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoParagraphLayoutFuzzInput(data, size);
}
#endif

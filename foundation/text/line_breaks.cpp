// The line-break tables over ICU's character data: the break-anywhere scripts by their blocks,
// the restrictions by line-break class and general category.
#include "foundation/text/line_breaks.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>

namespace {

struct CodepointRange {
    XoCodepoint first;
    XoCodepoint last;
};

// Sorted, not overlapping.
constexpr CodepointRange kBreakAnywhere[] = {
    {0x0E00, 0x0EFF}, // Thai, Lao
    {0x1000, 0x109F}, // Myanmar
    {0x1100, 0x11FF}, // Hangul Jamo
    {0x1780, 0x17FF}, // Khmer
    {0x1980, 0x19DF}, // New Tai Lue
    {0x2E80, 0x2FDF}, // CJK radicals, Kangxi radicals
    {0x2FF0, 0x31FF}, // ideographic description, CJK symbols, kana, Bopomofo, compatibility Jamo
    {0x3200, 0x4DBF}, // enclosed CJK, CJK compatibility, extension A
    {0x4E00, 0x9FFF}, // CJK ideographs
    {0xA000, 0xA4CF}, // Yi
    {0xAC00, 0xD7AF}, // Hangul syllables
    {0xF900, 0xFAFF}, // CJK compatibility ideographs
    {0xFE30, 0xFE6F}, // CJK compatibility forms, small forms
    {0xFF00, 0xFFEF}, // halfwidth and fullwidth forms
};

} // namespace

bool XoUnicodeAllowsBreakAnywhere(XoCodepoint codepoint) {
    auto after = std::upper_bound(std::begin(kBreakAnywhere), std::end(kBreakAnywhere), codepoint,
                                  [](XoCodepoint c, const CodepointRange& range) { return c < range.first; });
    return after != std::begin(kBreakAnywhere) && codepoint <= std::prev(after)->last;
}

uint32_t XoUnicodeGetLineBreakRestrictions(XoCodepoint codepoint) {
    if (codepoint > 0x10FFFF) return 0;
    auto c = UChar32(codepoint);
    switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
    case U_LB_GLUE:
    case U_LB_WORD_JOINER:
        return kXoLineBreakNotAtStart | kXoLineBreakNotAtEnd;
    case U_LB_OPEN_PUNCTUATION:
        return kXoLineBreakNotAtEnd;
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_EXCLAMATION:
    case U_LB_INFIX_NUMERIC:
    case U_LB_NONSTARTER:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
    case U_LB_COMBINING_MARK:
    case U_LB_ZWJ:
        return kXoLineBreakNotAtStart;
    case U_LB_QUOTATION:
        // Quotes open or close by their category.
        switch (u_charType(c)) {
        case U_INITIAL_PUNCTUATION:
        case U_START_PUNCTUATION:
            return kXoLineBreakNotAtEnd;
        case U_FINAL_PUNCTUATION:
        case U_END_PUNCTUATION:
            return kXoLineBreakNotAtStart;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

// The fixed character tables: the native (Windows-1252) set and its compositions, combining
// marks, the scripts that break anywhere and the line-break restrictions of the text layout.
#include "foundation/text/unicode.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <unicode/uchar.h>

namespace {

// The reverse for the 27 characters that are not C1 controls, sorted by code point: the code
// point in the low 24 bits, the byte in the top 8.
constexpr uint32_t kWindows1252Reverse[27] = {
    0x8C000152, 0x9C000153, 0x8A000160, 0x9A000161, 0x9F000178, 0x8E00017D, 0x9E00017E,
    0x83000192, 0x880002C6, 0x980002DC, 0x96002013, 0x97002014, 0x91002018, 0x92002019,
    0x8200201A, 0x9300201C, 0x9400201D, 0x8400201E, 0x86002020, 0x87002021, 0x95002022,
    0x85002026, 0x89002030, 0x8B002039, 0x9B00203A, 0x800020AC, 0x99002122,
};

// The ASCII letters and combining marks that compose to a Windows-1252 byte, sorted: base << 16
// | mark in the low 24 bits, the byte in the top 8. The grave, acute, circumflex, tilde,
// diaeresis and ring forms of the vowels, N and Y, C with cedilla, S and Z with caron.
constexpr uint32_t kWindows1252Compositions[58] = {
    0xC0410300, 0xC1410301, 0xC2410302, 0xC3410303, 0xC4410308, 0xC541030A, 0xC7430327, 0xC8450300,
    0xC9450301, 0xCA450302, 0xCB450308, 0xCC490300, 0xCD490301, 0xCE490302, 0xCF490308, 0xD14E0303,
    0xD24F0300, 0xD34F0301, 0xD44F0302, 0xD54F0303, 0xD64F0308, 0x8A53030C, 0xD9550300, 0xDA550301,
    0xDB550302, 0xDC550308, 0xDD590301, 0x9F590308, 0x8E5A030C, 0xE0610300, 0xE1610301, 0xE2610302,
    0xE3610303, 0xE4610308, 0xE561030A, 0xE7630327, 0xE8650300, 0xE9650301, 0xEA650302, 0xEB650308,
    0xEC690300, 0xED690301, 0xEE690302, 0xEF690308, 0xF16E0303, 0xF26F0300, 0xF36F0301, 0xF46F0302,
    0xF56F0303, 0xF66F0308, 0x9A73030C, 0xF9750300, 0xFA750301, 0xFB750302, 0xFC750308, 0xFD790301,
    0xFF790308, 0x9E7A030C,
};

// Finds the entry whose low 24 bits are `key` and answers its top byte.
template <size_t N> bool LookupByte(const uint32_t (&table)[N], uint32_t key, uint8_t& r_byte) {
    const uint32_t* end = std::end(table);
    const uint32_t* found = std::lower_bound(
        std::begin(table), end, key, [](uint32_t entry, uint32_t k) { return (entry & 0xFFFFFF) < k; });
    if (found == end || (*found & 0xFFFFFF) != key) return false;
    r_byte = uint8_t(*found >> 24);
    return true;
}

// Line-break classes of the scripts written without spaces: complex-context letters (Thai,
// Lao, Myanmar, Khmer, New Tai Lue), ideographic characters, Hangul and small kana.
constexpr ULineBreak kBreakAnywhereClasses[] = {
    U_LB_COMPLEX_CONTEXT,
    U_LB_IDEOGRAPHIC,
    U_LB_H2,
    U_LB_H3,
    U_LB_JL,
    U_LB_JV,
    U_LB_JT,
    U_LB_CONDITIONAL_JAPANESE_STARTER,
};

// The restriction each line-break class carries; quotation marks (U_LB_QUOTATION) depend on
// whether they open or close and are decided by their general category.
constexpr std::array<uint8_t, U_LB_COUNT> kLineBreakRestrictions = [] {
    std::array<uint8_t, U_LB_COUNT> classes{};
    const ULineBreak not_at_start[] = {
        U_LB_CLOSE_PUNCTUATION,
        U_LB_CLOSE_PARENTHESIS,
        U_LB_EXCLAMATION,
        U_LB_INFIX_NUMERIC,
        U_LB_NONSTARTER,
        U_LB_POSTFIX_NUMERIC,
        U_LB_COMBINING_MARK,
        U_LB_ZWJ,
        U_LB_CONDITIONAL_JAPANESE_STARTER,
    };
    for (ULineBreak lb : not_at_start)
        classes[lb] = kXoUnicodeLineBreakNotAtStart;
    classes[U_LB_OPEN_PUNCTUATION] = kXoUnicodeLineBreakNotAtEnd;
    classes[U_LB_GLUE] = kXoUnicodeLineBreakGlue;
    classes[U_LB_WORD_JOINER] = kXoUnicodeLineBreakGlue;
    return classes;
}();

} // namespace

XoCodepoint XoUnicodeWindows1252ToCodepoint(uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kXoUnicodeWindows1252Codepoints[byte - 0x80];
    return byte;
}

bool XoUnicodeLookupWindows1252Byte(XoCodepoint codepoint, uint8_t& r_byte) {
    if (codepoint > 0xFFFFFF) return false;
    return LookupByte(kWindows1252Reverse, codepoint, r_byte);
}

bool XoUnicodeComposeWindows1252Byte(XoCodepoint base, XoCodepoint mark, uint8_t& r_byte) {
    if (base > 0xFF || mark > 0xFFFF) return false;
    return LookupByte(kWindows1252Compositions, base << 16 | mark, r_byte);
}

bool XoUnicodeIsCombiningMark(XoCodepoint codepoint) {
    return codepoint >= 0x300 && (U_GET_GC_MASK(UChar32(codepoint)) & U_GC_M_MASK) != 0;
}

bool XoUnicodeNeedsComplexBreaking(XoCodepoint codepoint) {
    if (codepoint > 0xFFFF) return false;
    auto lb = ULineBreak(u_getIntPropertyValue(UChar32(codepoint), UCHAR_LINE_BREAK));
    return std::find(std::begin(kBreakAnywhereClasses), std::end(kBreakAnywhereClasses), lb) !=
           std::end(kBreakAnywhereClasses);
}

uint32_t XoUnicodeGetLineBreakClass(XoCodepoint codepoint) {
    if (codepoint > 0xFFFF) return kXoUnicodeLineBreakFree;
    UChar32 c = UChar32(codepoint);
    auto lb = ULineBreak(u_getIntPropertyValue(c, UCHAR_LINE_BREAK));
    if (lb == U_LB_QUOTATION) {
        int8_t category = u_charType(c);
        if (category == U_INITIAL_PUNCTUATION || category == U_START_PUNCTUATION)
            return kXoUnicodeLineBreakNotAtEnd;
        if (category == U_FINAL_PUNCTUATION || category == U_END_PUNCTUATION)
            return kXoUnicodeLineBreakNotAtStart;
        return kXoUnicodeLineBreakFree;
    }
    if (lb < 0 || lb >= U_LB_COUNT) return kXoUnicodeLineBreakFree;
    return kLineBreakRestrictions[lb];
}

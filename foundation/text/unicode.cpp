// Unicode services over ICU: start-up, properties, NFC of buffers, the grapheme-cluster
// boundary rule and the native character table.
#include "foundation/text/unicode.h"
#include "foundation/values/memory.h"
#include "foundation/values/units.h"

#include <algorithm>
#include <iterator>
#include <unicode/uchar.h>
#include <unicode/uclean.h>
#include <unicode/unorm2.h>

namespace {

// The reverse for the 27 characters that are not C1 controls, sorted by code point: the code
// point in the low 24 bits, the byte in the top 8.
constexpr uint32_t kWindows1252Reverse[27] = {
    0x8C000152, 0x9C000153, 0x8A000160, 0x9A000161, 0x9F000178, 0x8E00017D, 0x9E00017E,
    0x83000192, 0x880002C6, 0x980002DC, 0x96002013, 0x97002014, 0x91002018, 0x92002019,
    0x8200201A, 0x9300201C, 0x9400201D, 0x8400201E, 0x86002020, 0x87002021, 0x95002022,
    0x85002026, 0x89002030, 0x8B002039, 0x9B00203A, 0x800020AC, 0x99002122,
};

// ICU property codes of the code-point mappings 81-86.
constexpr UProperty kCodepointProperties[] = {
    UCHAR_BIDI_MIRRORING_GLYPH,     UCHAR_SIMPLE_CASE_FOLDING,      UCHAR_SIMPLE_LOWERCASE_MAPPING,
    UCHAR_SIMPLE_TITLECASE_MAPPING, UCHAR_SIMPLE_UPPERCASE_MAPPING, UCHAR_BIDI_PAIRED_BRACKET,
};

bool IsJamo(int32_t gcb) {
    return gcb == U_GCB_L || gcb == U_GCB_LV || gcb == U_GCB_LVT || gcb == U_GCB_T || gcb == U_GCB_V;
}

// Whether two Hangul jamo classes join into one syllable block.
bool JamoJoin(int32_t first, int32_t second) {
    switch (first) {
    case U_GCB_L:
        return second != U_GCB_T;
    case U_GCB_LV:
    case U_GCB_V:
        return second == U_GCB_V || second == U_GCB_T;
    case U_GCB_LVT:
    case U_GCB_T:
        return second == U_GCB_T;
    default:
        return false;
    }
}

} // namespace

bool XoUnicodeInitialize() {
    // ICU's data library is linked in; u_init loads it once and reports whether it is usable.
    UErrorCode status = U_ZERO_ERROR;
    u_init(&status);
    return U_SUCCESS(status);
}

void XoUnicodeFinalize() {}

bool XoUnicodeHasBinaryProperty(XoCodepoint codepoint, XoUnicodeProperty property) {
    if (property > kXoUnicodePropertyLastBinary) return false;
    return u_hasBinaryProperty(UChar32(codepoint), UProperty(property));
}

int32_t XoUnicodeGetIntegerProperty(XoCodepoint codepoint, XoUnicodeProperty property) {
    if (property <= kXoUnicodePropertyLastBinary)
        return u_getIntPropertyValue(UChar32(codepoint), UProperty(property));
    if (property <= kXoUnicodePropertyLastEnumerated)
        return u_getIntPropertyValue(UChar32(codepoint),
                                     UProperty(UCHAR_INT_START + (property - kXoUnicodePropertyBidiClass)));
    return 0;
}

int32_t XoUnicodeGetCodepointProperty(XoCodepoint codepoint, XoUnicodeProperty property) {
    UChar32 c = UChar32(codepoint);
    switch (property) {
    case kXoUnicodePropertyBidiMirroringGlyph:
        return u_charMirror(c);
    case kXoUnicodePropertySimpleCaseFolding:
        return u_foldCase(c, U_FOLD_CASE_DEFAULT);
    case kXoUnicodePropertySimpleLowercase:
        return u_tolower(c);
    case kXoUnicodePropertySimpleTitlecase:
        return u_totitle(c);
    case kXoUnicodePropertySimpleUppercase:
        return u_toupper(c);
    case kXoUnicodePropertyBidiPairedBracket:
        return u_getBidiPairedBracket(c);
    default:
        return -1;
    }
}

bool XoUnicodeNormalizeNFC(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return false;
    // Measure first, then normalise into a buffer of the exact size.
    const UChar* source = reinterpret_cast<const UChar*>(units);
    int32_t needed = unorm2_normalize(nfc, source, int32_t(count), nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    status = U_ZERO_ERROR;
    XoUnichar* buffer;
    if (!XoMemoryAllocateTyped(size_t(needed) + 1, buffer)) return false;
    int32_t written =
        unorm2_normalize(nfc, source, int32_t(count), reinterpret_cast<UChar*>(buffer), needed + 1, &status);
    if (U_FAILURE(status)) {
        XoMemoryDeallocate(buffer);
        return false;
    }
    buffer[written] = 0;
    r_units = buffer;
    r_count = uint32_t(written);
    return true;
}

bool XoUnicodeIsGraphemeBreak(XoCodepoint first, XoCodepoint second) {
    // Below U+0300 every character is a control or of class Other: always a boundary.
    if (first < 0x300 && second < 0x300) return true;
    int32_t a = u_getIntPropertyValue(UChar32(first), UCHAR_GRAPHEME_CLUSTER_BREAK);
    int32_t b = u_getIntPropertyValue(UChar32(second), UCHAR_GRAPHEME_CLUSTER_BREAK);
    auto is_break_class = [](int32_t gcb) {
        return gcb == U_GCB_CONTROL || gcb == U_GCB_CR || gcb == U_GCB_LF;
    };
    if (is_break_class(a) || is_break_class(b)) return true;
    if (IsJamo(a) && IsJamo(b) && JamoJoin(a, b)) return false;
    if (a == U_GCB_REGIONAL_INDICATOR && b == U_GCB_REGIONAL_INDICATOR) return false;
    if (b == U_GCB_EXTEND || b == U_GCB_SPACING_MARK || a == U_GCB_PREPEND) return false;
    return true;
}

XoCodepoint XoUnicodeWindows1252ToCodepoint(uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kXoUnicodeWindows1252Codepoints[byte - 0x80];
    return byte;
}

bool XoUnicodeLookupWindows1252Byte(XoCodepoint codepoint, uint8_t& r_byte) {
    const uint32_t* end = std::end(kWindows1252Reverse);
    const uint32_t* found =
        std::lower_bound(std::begin(kWindows1252Reverse), end, codepoint,
                         [](uint32_t entry, XoCodepoint cp) { return (entry & 0xFFFFFF) < cp; });
    if (found == end || (*found & 0xFFFFFF) != codepoint) return false;
    r_byte = uint8_t(*found >> 24);
    return true;
}

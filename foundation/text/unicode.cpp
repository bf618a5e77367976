// Unicode services over ICU: start-up, character properties by the foundation's property
// numbers, the single character tests and the grapheme-cluster boundary rule.
#include "foundation/text/unicode.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/units.h"

#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace {

// The ICU property code of each foundation property number.
constexpr std::array<UProperty, kXoUnicodePropertyCount> kIcuProperties = [] {
    std::array<UProperty, kXoUnicodePropertyCount> codes{};
    // Binary numbers are ICU's own, so they map to themselves; the assertion on the last one
    // guards this.
    for (uint32_t n = 0; n <= kXoUnicodePropertyLastBinary; ++n)
        codes[n] = UProperty(n);
    // Keeps the order of ICU's enumerated block: 57 maps to UCHAR_INT_START and 78 to
    // UCHAR_INT_START + 21, the value asserted below the table.
    for (uint32_t n = kXoUnicodePropertyBidiClass; n <= kXoUnicodePropertyLastEnumerated; ++n)
        codes[n] = UProperty(UCHAR_INT_START + (n - kXoUnicodePropertyBidiClass));
    codes[kXoUnicodePropertyGeneralCategoryMask] = UCHAR_GENERAL_CATEGORY_MASK;
    codes[kXoUnicodePropertyNumericValue] = UCHAR_NUMERIC_VALUE;
    // The position sets the number: entry 0 is property 81, entry 7 (UCHAR_CASE_FOLDING) is 88 and
    // entry 13 is 94, the last slot. Reordering this list silently changes what the numbers mean.
    const UProperty tail[] = {
        UCHAR_BIDI_MIRRORING_GLYPH,
        UCHAR_SIMPLE_CASE_FOLDING,
        UCHAR_SIMPLE_LOWERCASE_MAPPING,
        UCHAR_SIMPLE_TITLECASE_MAPPING,
        UCHAR_SIMPLE_UPPERCASE_MAPPING,
        UCHAR_BIDI_PAIRED_BRACKET,
        UCHAR_AGE,
        UCHAR_CASE_FOLDING,
        UCHAR_ISO_COMMENT,
        UCHAR_LOWERCASE_MAPPING,
        UCHAR_NAME,
        UCHAR_TITLECASE_MAPPING,
        UCHAR_UNICODE_1_NAME,
        UCHAR_UPPERCASE_MAPPING,
    };
    for (uint32_t i = 0; i < std::size(tail); ++i)
        codes[kXoUnicodePropertyBidiMirroringGlyph + i] = tail[i];
    return codes;
}();

// ICU versions with more binary properties number them from 57 on, where the foundation's
// enumerated properties begin, so those cannot be reached by number here.
static_assert(UCHAR_CHANGES_WHEN_NFKC_CASEFOLDED == kXoUnicodePropertyLastBinary);
static_assert(UCHAR_BIDI_PAIRED_BRACKET_TYPE == UCHAR_INT_START + 21);

// A copy of `count` units in a new terminated buffer.
XoUnichar* CopyUnits(const UChar* units, int32_t count) {
    // A count of 0 still gives a buffer holding just the terminator, so null means that the
    // allocation failed.
    XoUnichar* buffer = nullptr;
    if (!XoMemoryAllocateTyped(size_t(count) + 1, buffer)) return nullptr;
    std::memcpy(buffer, units, size_t(count) * sizeof(XoUnichar));
    buffer[count] = 0;
    return buffer;
}

// A full case mapping of one code point (88 folding, 90 lower, 94 upper) with the root locale.
XoUnichar* CopyCaseMapping(XoCodepoint codepoint, XoUnicodeProperty property) {
    // One code point takes one or two units. The unsafe append does no range check;
    // XoUnicodeGetStringProperty has already replaced values above 0x10FFFF.
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, UChar32(codepoint));
    // A full mapping is at most three code points; 16 units is ample.
    UChar mapped[16];
    UErrorCode status = U_ZERO_ERROR;
    int32_t count = 0;
    // Full mappings may grow: folding U+00DF gives "ss" and upper-casing it gives "SS", two units
    // each.
    if (property == kXoUnicodePropertyCaseFolding)
        count = u_strFoldCase(mapped, 16, source, length, U_FOLD_CASE_DEFAULT, &status);
    else if (property == kXoUnicodePropertyLowercaseMapping)
        count = u_strToLower(mapped, 16, source, length, "", &status);
    else
        count = u_strToUpper(mapped, 16, source, length, "", &status);
    // An ICU failure becomes an empty text, which keeps null for running out of memory.
    if (U_FAILURE(status)) count = 0;
    // ICU may fill all 16 units without a terminator and only warn; CopyUnits adds its own, so
    // that result is still usable.
    return CopyUnits(mapped, count < 16 ? count : 16);
}

// A character name; names are ASCII, each byte becomes one unit.
XoUnichar* CopyName(XoCodepoint codepoint, UCharNameChoice choice) {
    char name[256];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_charName(UChar32(codepoint), choice, name, int32_t(sizeof name), &status);
    // A character without a name has length 0 and gives an empty text, not null.
    if (U_FAILURE(status) || length < 0) length = 0;
    // Leaves out the byte that ICU uses for its terminator in the 256-byte array.
    if (length > 255) length = 255;
    XoUnichar* buffer = nullptr;
    if (!XoMemoryAllocateTyped(size_t(length) + 1, buffer)) return nullptr;
    for (int32_t i = 0; i < length; ++i)
        buffer[i] = XoUnichar(uint8_t(name[i]));
    buffer[length] = 0;
    return buffer;
}

// U_GET_GC_MASK sets the one bit of the character's category, so mask may join several categories
// and a match on any of them is enough.
bool InGeneralCategories(XoCodepoint codepoint, uint32_t mask) {
    return (U_GET_GC_MASK(UChar32(codepoint)) & mask) != 0;
}

// Stores one value of the requested type; false (with an error) when it does not fit.
template <typename T> bool StoreInteger(void* values, uint32_t index, int32_t value, int32_t limit) {
    // The lower bound applies to int32_t as well. The upper one matters for narrow types: the
    // category mask of a decimal digit is 1 << 9 = 512, which is refused for uint8_t but fits
    // uint16_t.
    if (value < 0 || value > limit)
        return XoErrorThrowGeneric(XoSTR("a property value does not fit the requested type"));
    static_cast<T*>(values)[index] = T(value);
    return true;
}

// The type also decides how values is indexed, so it must match the array's real element type;
// nothing here can check that. A property number that does not suit the type is no error: the
// getter's fallback, such as false, 0, NaN or -1, is stored.
bool StoreValue(XoCodepoint codepoint, XoUnicodeProperty property, XoUnicodePropertyValueType type,
                void* values, uint32_t index) {
    switch (type) {
    case kXoUnicodeValueTypeBoolean:
        static_cast<bool*>(values)[index] = XoUnicodeHasBinaryProperty(codepoint, property);
        return true;
    case kXoUnicodeValueTypeUInt8:
        return StoreInteger<uint8_t>(values, index, XoUnicodeGetIntegerProperty(codepoint, property), 0xFF);
    case kXoUnicodeValueTypeUInt16:
        return StoreInteger<uint16_t>(values, index, XoUnicodeGetIntegerProperty(codepoint, property),
                                      0xFFFF);
    case kXoUnicodeValueTypeInt32:
        return StoreInteger<int32_t>(values, index, XoUnicodeGetIntegerProperty(codepoint, property),
                                     std::numeric_limits<int32_t>::max());
    case kXoUnicodeValueTypeFloat:
        // Narrowing rounds: the marker for no numeric value, -123456789, is stored as -123456792,
        // because floats of that size lie 8 apart.
        static_cast<float*>(values)[index] = float(XoUnicodeGetNumericProperty(codepoint, property));
        return true;
    case kXoUnicodeValueTypeDouble:
        static_cast<double*>(values)[index] = XoUnicodeGetNumericProperty(codepoint, property);
        return true;
    case kXoUnicodeValueTypeCodepoint:
        static_cast<int32_t*>(values)[index] = XoUnicodeGetCodepointProperty(codepoint, property);
        return true;
    case kXoUnicodeValueTypeString: {
        XoUnichar* text = XoUnicodeGetStringProperty(codepoint, property);
        // Null has two meanings: with an error pending memory ran out, without one the property
        // has no text here and null is stored as the value.
        if (text == nullptr && XoErrorIsPending()) return false;
        static_cast<XoUnichar**>(values)[index] = text;
        return true;
    }
    }
    // Reached just for numbers outside the enumeration, since every case above returns.
    return XoErrorThrowGeneric(XoSTR("unknown property value type"));
}

// JamoJoin relies on this test for its second argument.
bool IsJamo(int32_t gcb) {
    return gcb == U_GCB_L || gcb == U_GCB_LV || gcb == U_GCB_LVT || gcb == U_GCB_T || gcb == U_GCB_V;
}

// Whether two Hangul jamo classes join into one syllable block.
bool JamoJoin(int32_t first, int32_t second) {
    switch (first) {
    case U_GCB_L:
        // The second class is already known to be a jamo, so this admits L, V, LV and LVT. For
        // example U+1100 (L) joins U+1161 (V), while a trailing consonant needs a vowel before it.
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

// --- start-up --------------------------------------------------------------------------------

bool XoUnicodeInitialize() {
    // ICU's data library is linked in (or its package was found and handed to ICU, whose header
    // it checked). Each ICU service opens the data it needs at its first use; u_init would load
    // the converters' alias table now, touching data pages that a faceless run never reads.
    return XoUnicodeDataAttached();
}

// Start-up opens nothing of its own, so there is nothing to release.
void XoUnicodeFinalize() {}

// --- properties ------------------------------------------------------------------------------

bool XoUnicodeHasBinaryProperty(XoCodepoint codepoint, XoUnicodeProperty property) {
    // The bound is needed because from 57 on the foundation's numbers no longer match ICU's;
    // passing one through could ask about an unrelated property.
    if (property > kXoUnicodePropertyLastBinary) return false;
    return u_hasBinaryProperty(UChar32(codepoint), UProperty(property));
}

int32_t XoUnicodeGetIntegerProperty(XoCodepoint codepoint, XoUnicodeProperty property) {
    // Admits 0 to 79, so binary properties work here too and answer 0 or 1. The bound also keeps
    // the table index in range.
    if (property > kXoUnicodePropertyGeneralCategoryMask) return 0;
    return u_getIntPropertyValue(UChar32(codepoint), kIcuProperties[property]);
}

double XoUnicodeGetNumericProperty(XoCodepoint codepoint, XoUnicodeProperty property) {
    // NaN marks a wrong property number, while a character without a value gives ICU's marker, so
    // callers can tell the two apart. U+00BD gives 0.5.
    if (property != kXoUnicodePropertyNumericValue) return std::numeric_limits<double>::quiet_NaN();
    return u_getNumericValue(UChar32(codepoint));
}

int32_t XoUnicodeGetCodepointProperty(XoCodepoint codepoint, XoUnicodeProperty property) {
    UChar32 c = UChar32(codepoint);
    // A character without a mapping comes back unchanged: '(' mirrors to ')', but 'a' to 'a'. So
    // -1 can only mean an unsupported property number.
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

XoUnichar* XoUnicodeGetStringProperty(XoCodepoint codepoint, XoUnicodeProperty property) {
    // Every call hands out a buffer of its own: callers may hold several results at once (one
    // per code unit in XoUnicodeGetPropertyOfChars).
    if (codepoint > 0x10FFFF) codepoint = 0xFFFD;
    // The string properties 87, 89 and 92 (age, ISO comment, full title case) are not served and
    // fall to the default: null with no new error.
    switch (property) {
    case kXoUnicodePropertyCaseFolding:
    case kXoUnicodePropertyLowercaseMapping:
    case kXoUnicodePropertyUppercaseMapping:
        return CopyCaseMapping(codepoint, property);
    case kXoUnicodePropertyName:
        return CopyName(codepoint, U_UNICODE_CHAR_NAME);
    case kXoUnicodePropertyUnicode1Name:
        return CopyName(codepoint, U_UNICODE_10_CHAR_NAME);
    default:
        return nullptr;
    }
}

bool XoUnicodeGetPropertyOfChars(const XoUnichar* units, uint32_t count, XoUnicodeProperty property,
                                 XoUnicodePropertyValueType type, void* r_values) {
    // The step is chosen in the body, so a pair is looked up once as a whole and its low half is
    // not visited again.
    for (uint32_t i = 0; i < count;) {
        XoCodepoint codepoint = units[i];
        uint32_t step = 1;
        // The i + 1 < count test keeps a high surrogate at the very end from reading past the
        // array; it is then looked up as a lone surrogate.
        if (U16_IS_LEAD(units[i]) && i + 1 < count && U16_IS_TRAIL(units[i + 1])) {
            codepoint = XoCodepoint(U16_GET_SUPPLEMENTARY(units[i], units[i + 1]));
            step = 2;
        }
        // For the units D83D DE00 the code point is 0x1F600 and slots i and i + 1 are both filled.
        // StoreValue runs for each slot, not once with a copy, so that string results have
        // separate buffers to free.
        for (uint32_t k = 0; k < step; ++k)
            if (!StoreValue(codepoint, property, type, r_values, i + k)) return false;
        i += step;
    }
    return true;
}

const char* XoUnicodeGetPropertyValueName(XoUnicodeProperty property, int32_t value) {
    if (property >= kXoUnicodePropertyCount) return nullptr;
    // The value must be in the property's own form: a decimal digit is 9 for property 62 but the
    // mask 512 for 79. ICU answers null for a property whose values have no names. The text is
    // ICU's and must not be freed.
    return u_getPropertyValueName(kIcuProperties[property], value, U_LONG_PROPERTY_NAME);
}

// --- single tests ------------------------------------------------------------------------------

bool XoUnicodeIsAlphabetic(XoCodepoint codepoint) {
    // Wider than the letter categories: the Roman numeral U+2160 is a letter number and still
    // counts.
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyAlphabetic);
}
// A derived property, not the category Ll: the ordinal sign U+00AA counts although it has no
// upper-case form.
bool XoUnicodeIsLowercase(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyLowercase);
}
bool XoUnicodeIsUppercase(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyUppercase);
}
// Includes the no-break space U+00A0 but not the zero-width space U+200B.
bool XoUnicodeIsWhitespace(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyWhiteSpace);
}
// Not limited to ASCII: decimal digits of other scripts and fullwidth A to F pass too, so a caller
// must not get the digit's value by subtracting '0'.
bool XoUnicodeIsHexDigit(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyPosixXdigit);
}
bool XoUnicodeIsAlnum(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyPosixAlnum);
}
// Horizontal space only: tab and the space separators, but no line ends.
bool XoUnicodeIsBlank(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyPosixBlank);
}
bool XoUnicodeIsGraph(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyPosixGraph);
}
// Differs from the graph test by the space characters: U+0020 is printable but not graphic, while
// tab, a control, is neither.
bool XoUnicodeIsPrint(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyPosixPrint);
}
// The underscore is no initial character by this property, though it passes as a later one; a
// syntax that allows it first must test for it separately.
bool XoUnicodeIsIdentifierInitial(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyIdStart);
}
bool XoUnicodeIsIdentifierPart(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, kXoUnicodePropertyIdContinue);
}
// Decimal digits of any script, but not other numbers: the superscript two U+00B2 fails.
bool XoUnicodeIsDigit(XoCodepoint codepoint) {
    return InGeneralCategories(codepoint, U_GC_ND_MASK);
}
// Category Cc alone; format characters such as U+200D are not controls here.
bool XoUnicodeIsControl(XoCodepoint codepoint) {
    return InGeneralCategories(codepoint, U_GC_CC_MASK);
}
bool XoUnicodeIsTitlecase(XoCodepoint codepoint) {
    return InGeneralCategories(codepoint, U_GC_LT_MASK);
}
// Covers every punctuation category but no symbols, so '$' and '+' answer false.
bool XoUnicodeIsPunctuation(XoCodepoint codepoint) {
    return InGeneralCategories(codepoint, U_GC_P_MASK);
}

// --- grapheme clusters -----------------------------------------------------------------------

bool XoUnicodeIsGraphemeBreak(XoCodepoint first, XoCodepoint second) {
    // Below U+0300 every character is a control or of class Other: always a boundary.
    if (first < 0x300 && second < 0x300) return true;
    int32_t a = u_getIntPropertyValue(UChar32(first), UCHAR_GRAPHEME_CLUSTER_BREAK);
    int32_t b = u_getIntPropertyValue(UChar32(second), UCHAR_GRAPHEME_CLUSTER_BREAK);
    auto is_break_class = [](int32_t gcb) {
        return gcb == U_GCB_CONTROL || gcb == U_GCB_CR || gcb == U_GCB_LF;
    };
    // Must come before the joining rules: a line feed followed by U+0301 is a boundary, although
    // Extend joins to other characters.
    if (is_break_class(a) || is_break_class(b)) return true;
    if (IsJamo(a) && IsJamo(b) && JamoJoin(a, b)) return false;
    // Two code points do not show where a run began, so inside a run of four indicators no
    // position reports a boundary.
    if (a == U_GCB_REGIONAL_INDICATOR && b == U_GCB_REGIONAL_INDICATOR) return false;
    // Looks at one side only: "e" and U+0301 stay together because of the second, whatever the
    // first is, and Prepend holds whatever follows it.
    if (b == U_GCB_EXTEND || b == U_GCB_SPACING_MARK || a == U_GCB_PREPEND) return false;
    return true;
}

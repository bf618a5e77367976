// Unicode services over ICU: character properties by the foundation's property numbers,
// normalisation and case mapping of UTF-16 buffers, normalised copies of strings, the
// grapheme-cluster boundary rule and the fixed character tables of the text layout and the
// native (Windows-1252) character set.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// A locale object (foundation/text/locale.h); case mapping takes one.
struct XoLocale;
using XoLocaleRef = XoLocale*;

// The foundation's property numbers: 0-56 binary properties (ICU's own numbers), 57-78
// enumerated properties, 79 the general category mask, 80 the numeric value, 81-86 code-point
// mappings, 87-94 string properties.
using XoUnicodeProperty = uint32_t;
inline constexpr XoUnicodeProperty kXoUnicodePropertyAlphabetic = 0;
inline constexpr XoUnicodeProperty kXoUnicodePropertyGraphemeBase = 10;
inline constexpr XoUnicodeProperty kXoUnicodePropertyIdContinue = 15;
inline constexpr XoUnicodeProperty kXoUnicodePropertyIdStart = 16;
inline constexpr XoUnicodeProperty kXoUnicodePropertyLowercase = 22;
inline constexpr XoUnicodeProperty kXoUnicodePropertyUppercase = 30;
inline constexpr XoUnicodeProperty kXoUnicodePropertyWhiteSpace = 31;
inline constexpr XoUnicodeProperty kXoUnicodePropertyPosixAlnum = 44;
inline constexpr XoUnicodeProperty kXoUnicodePropertyPosixBlank = 45;
inline constexpr XoUnicodeProperty kXoUnicodePropertyPosixGraph = 46;
inline constexpr XoUnicodeProperty kXoUnicodePropertyPosixPrint = 47;
inline constexpr XoUnicodeProperty kXoUnicodePropertyPosixXdigit = 48;
inline constexpr XoUnicodeProperty kXoUnicodePropertyLastBinary = 56;
inline constexpr XoUnicodeProperty kXoUnicodePropertyBidiClass = 57;
inline constexpr XoUnicodeProperty kXoUnicodePropertyGeneralCategory = 62;
inline constexpr XoUnicodeProperty kXoUnicodePropertyLineBreak = 65;
inline constexpr XoUnicodeProperty kXoUnicodePropertyGraphemeClusterBreak = 75;
inline constexpr XoUnicodeProperty kXoUnicodePropertyLastEnumerated = 78;
inline constexpr XoUnicodeProperty kXoUnicodePropertyGeneralCategoryMask = 79;
inline constexpr XoUnicodeProperty kXoUnicodePropertyNumericValue = 80;
inline constexpr XoUnicodeProperty kXoUnicodePropertyBidiMirroringGlyph = 81;
inline constexpr XoUnicodeProperty kXoUnicodePropertySimpleCaseFolding = 82;
inline constexpr XoUnicodeProperty kXoUnicodePropertySimpleLowercase = 83;
inline constexpr XoUnicodeProperty kXoUnicodePropertySimpleTitlecase = 84;
inline constexpr XoUnicodeProperty kXoUnicodePropertySimpleUppercase = 85;
inline constexpr XoUnicodeProperty kXoUnicodePropertyBidiPairedBracket = 86;
inline constexpr XoUnicodeProperty kXoUnicodePropertyAge = 87;
inline constexpr XoUnicodeProperty kXoUnicodePropertyCaseFolding = 88;
inline constexpr XoUnicodeProperty kXoUnicodePropertyIsoComment = 89;
inline constexpr XoUnicodeProperty kXoUnicodePropertyLowercaseMapping = 90;
inline constexpr XoUnicodeProperty kXoUnicodePropertyName = 91;
inline constexpr XoUnicodeProperty kXoUnicodePropertyTitlecaseMapping = 92;
inline constexpr XoUnicodeProperty kXoUnicodePropertyUnicode1Name = 93;
inline constexpr XoUnicodeProperty kXoUnicodePropertyUppercaseMapping = 94;
inline constexpr uint32_t kXoUnicodePropertyCount = 95;

// The value returned for a code point without a numeric value.
inline constexpr double kXoUnicodeNoNumericValue = -123456789;

// Element types of the array XoUnicodeGetPropertyOfChars fills.
enum XoUnicodePropertyValueType : uint32_t {
    kXoUnicodeValueTypeBoolean = 0,   // bool
    kXoUnicodeValueTypeUInt8 = 1,     // uint8_t
    kXoUnicodeValueTypeUInt16 = 2,    // uint16_t
    kXoUnicodeValueTypeInt32 = 3,     // int32_t, negative values refused
    kXoUnicodeValueTypeFloat = 4,     // float
    kXoUnicodeValueTypeDouble = 5,    // double
    kXoUnicodeValueTypeCodepoint = 6, // int32_t
    kXoUnicodeValueTypeString = 7,    // XoUnichar*, each owned by the caller
};

// --- properties --------------------------------------------------------------------------------
// An out-of-range property number answers false, 0, NaN, -1 or null.

bool XoUnicodeHasBinaryProperty(XoCodepoint codepoint, XoUnicodeProperty property);
// The enumerated value (57-78), the general category mask (79) or a binary property as 0/1.
int32_t XoUnicodeGetIntegerProperty(XoCodepoint codepoint, XoUnicodeProperty property);
// The numeric value for 80 (kXoUnicodeNoNumericValue when there is none); NaN otherwise.
double XoUnicodeGetNumericProperty(XoCodepoint codepoint, XoUnicodeProperty property);
// The code point a mapping 81-86 gives; -1 for other numbers.
int32_t XoUnicodeGetCodepointProperty(XoCodepoint codepoint, XoUnicodeProperty property);
// A new NUL-terminated UTF-16 text the caller frees with XoMemoryDeallocate: 88 full case
// folding, 90 full lower case, 94 full upper case, 91 the name, 93 the Unicode 1 name. Null
// for other numbers, and when memory runs out (then out-of-memory is pending).
XoUnichar* XoUnicodeGetStringProperty(XoCodepoint codepoint, XoUnicodeProperty property);
// One value per code unit into `r_values`, an array of `count` elements of the value type;
// both units of a valid surrogate pair get the pair's value (for strings, each its own copy).
// False at the first value that does not fit the type, for an unknown value type, or when
// memory runs out (an error pending in each case); the values written before stay.
bool XoUnicodeGetPropertyOfChars(const XoUnichar* units, uint32_t count, XoUnicodeProperty property,
                                 XoUnicodePropertyValueType type, void* r_values);
// ICU's long name of a property value (static text), or null.
const char* XoUnicodeGetPropertyValueName(XoUnicodeProperty property, int32_t value);

bool XoUnicodeIsAlphabetic(XoCodepoint codepoint);
bool XoUnicodeIsLowercase(XoCodepoint codepoint);
bool XoUnicodeIsUppercase(XoCodepoint codepoint);
bool XoUnicodeIsWhitespace(XoCodepoint codepoint);
bool XoUnicodeIsHexDigit(XoCodepoint codepoint);
bool XoUnicodeIsAlnum(XoCodepoint codepoint);
bool XoUnicodeIsBlank(XoCodepoint codepoint);
bool XoUnicodeIsGraph(XoCodepoint codepoint);
bool XoUnicodeIsPrint(XoCodepoint codepoint);
bool XoUnicodeIsIdentifierInitial(XoCodepoint codepoint);
bool XoUnicodeIsIdentifierPart(XoCodepoint codepoint);
bool XoUnicodeIsDigit(XoCodepoint codepoint);
bool XoUnicodeIsControl(XoCodepoint codepoint);
bool XoUnicodeIsTitlecase(XoCodepoint codepoint);
bool XoUnicodeIsPunctuation(XoCodepoint codepoint);

// --- normalisation and case mapping of buffers ---------------------------------------------------
// Each writes a new buffer the caller frees with XoMemoryDeallocate; the result is terminated
// (the terminator not counted). False on an ICU error (nothing pending) or when memory runs out
// (out-of-memory pending).

bool XoUnicodeNormalizeNFC(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count);
bool XoUnicodeNormalizeNFD(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count);
bool XoUnicodeNormalizeNFKC(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count);
bool XoUnicodeNormalizeNFKD(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count);

// True when the text is in the form; false when it is not or ICU fails.
bool XoUnicodeIsNormalizedNFC(const XoUnichar* units, uint32_t count);
bool XoUnicodeIsNormalizedNFD(const XoUnichar* units, uint32_t count);
bool XoUnicodeIsNormalizedNFKC(const XoUnichar* units, uint32_t count);
bool XoUnicodeIsNormalizedNFKD(const XoUnichar* units, uint32_t count);

// Full, locale-sensitive casing with the locale's ICU locale (null: the root locale); the
// length may change. Title casing finds words with ICU's default word break iterator.
bool XoUnicodeLowercase(XoLocaleRef locale, const XoUnichar* units, uint32_t count, XoUnichar*& r_units,
                        uint32_t& r_count);
bool XoUnicodeUppercase(XoLocaleRef locale, const XoUnichar* units, uint32_t count, XoUnichar*& r_units,
                        uint32_t& r_count);
bool XoUnicodeTitlecase(XoLocaleRef locale, const XoUnichar* units, uint32_t count, XoUnichar*& r_units,
                        uint32_t& r_count);
// The text rebuilt code point by code point through the simple lower-case mapping.
bool XoUnicodeFold(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count);

// --- normalised copies of strings -----------------------------------------------------------------
// A new string of the normalised text, native when it can be. Native text is already NFC, so its
// NFC copy is the string itself. The source keeps its storage. False with an error pending.

bool XoStringNormalizedCopyNFC(XoStringRef string, XoStringRef& r_copy);
bool XoStringNormalizedCopyNFD(XoStringRef string, XoStringRef& r_copy);
bool XoStringNormalizedCopyNFKC(XoStringRef string, XoStringRef& r_copy);
bool XoStringNormalizedCopyNFKD(XoStringRef string, XoStringRef& r_copy);

// --- grapheme clusters ---------------------------------------------------------------------------

// True when a grapheme-cluster boundary lies between the two code points. The rule looks at
// the pair only: controls, CR and LF always break (so CR LF is two clusters), Hangul jamo
// sequences join, and regional-indicator pairs, Extend and SpacingMark after anything, and
// anything after Prepend join. There is no emoji or zero-width-joiner rule.
bool XoUnicodeIsGraphemeBreak(XoCodepoint first, XoCodepoint second);

// --- fixed tables --------------------------------------------------------------------------------

// Combining marks (general categories Mn, Mc and Me) from U+0300 on; nothing below U+0300 is one.
bool XoUnicodeIsCombiningMark(XoCodepoint codepoint);

// The native table: bytes 0x80-0x9F to code points, and the reverse for the 27 of them that
// are not C1 controls. The five bytes the set leaves undefined stand for the C1 controls of
// the same value.
inline constexpr XoCodepoint kXoUnicodeWindows1252Codepoints[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
XoCodepoint XoUnicodeWindows1252ToCodepoint(uint8_t byte);
bool XoUnicodeLookupWindows1252Byte(XoCodepoint codepoint, uint8_t& r_byte);
// The Windows-1252 byte of an ASCII letter followed by one combining mark (A + U+0300 is 0xC0,
// z + U+030C is 0x9E); false when the pair has no precomposed native form.
bool XoUnicodeComposeWindows1252Byte(XoCodepoint base, XoCodepoint mark, uint8_t& r_byte);

// Characters of the basic multilingual plane written without spaces between words, where a
// line may break between any two of them: Thai, Lao, Myanmar, Khmer and New Tai Lue letters,
// Hangul jamo and syllables, kana, Bopomofo, Yi, CJK ideographs, radicals, symbols and
// punctuation, and the compatibility, small and fullwidth forms.
bool XoUnicodeNeedsComplexBreaking(XoCodepoint codepoint);

// Line-break restrictions of a character of the basic multilingual plane.
enum : uint32_t {
    kXoUnicodeLineBreakFree = 0,
    kXoUnicodeLineBreakNotAtStart = 1, // closing brackets and quotes, "!", "?", "%", marks, controls
    kXoUnicodeLineBreakNotAtEnd = 2,   // opening brackets and quotes
    kXoUnicodeLineBreakGlue = 3,       // no break on either side: U+00A0, U+034F, U+2060 ...
};
uint32_t XoUnicodeGetLineBreakClass(XoCodepoint codepoint);

// Unicode services over ICU: character properties by the foundation's property numbers,
// normalisation of UTF-16 buffers, the grapheme-cluster boundary rule and the native
// (Windows-1252) character table.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// The foundation's property numbers: 0-56 binary properties (ICU's own numbers), 57-78
// enumerated properties, 79 the general category mask, 80 the numeric value, 81-86 code-point
// mappings, 87-94 string properties.
using XoUnicodeProperty = uint32_t;
inline constexpr XoUnicodeProperty kXoUnicodePropertyAlphabetic = 0;
inline constexpr XoUnicodeProperty kXoUnicodePropertyGraphemeBase = 10;
inline constexpr XoUnicodeProperty kXoUnicodePropertyWhiteSpace = 31;
inline constexpr XoUnicodeProperty kXoUnicodePropertyLastBinary = 56;
inline constexpr XoUnicodeProperty kXoUnicodePropertyBidiClass = 57;
inline constexpr XoUnicodeProperty kXoUnicodePropertyGeneralCategory = 62;
inline constexpr XoUnicodeProperty kXoUnicodePropertyGraphemeClusterBreak = 75;
inline constexpr XoUnicodeProperty kXoUnicodePropertyLastEnumerated = 78;
inline constexpr XoUnicodeProperty kXoUnicodePropertyBidiMirroringGlyph = 81;
inline constexpr XoUnicodeProperty kXoUnicodePropertySimpleCaseFolding = 82;
inline constexpr XoUnicodeProperty kXoUnicodePropertySimpleLowercase = 83;
inline constexpr XoUnicodeProperty kXoUnicodePropertySimpleTitlecase = 84;
inline constexpr XoUnicodeProperty kXoUnicodePropertySimpleUppercase = 85;
inline constexpr XoUnicodeProperty kXoUnicodePropertyBidiPairedBracket = 86;

// Properties. An out-of-range property number answers false, 0 or -1.
bool XoUnicodeHasBinaryProperty(XoCodepoint codepoint, XoUnicodeProperty property);
int32_t XoUnicodeGetIntegerProperty(XoCodepoint codepoint, XoUnicodeProperty property);
int32_t XoUnicodeGetCodepointProperty(XoCodepoint codepoint, XoUnicodeProperty property);

// NFC of a UTF-16 buffer into a new buffer the caller frees with XoMemoryDeallocate; the
// result is terminated (not counted). False on an ICU error (nothing pending) or when memory
// runs out (out-of-memory pending).
bool XoUnicodeNormalizeNFC(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count);

// True when a grapheme-cluster boundary lies between the two code points. The rule looks at
// the pair only: controls, CR and LF always break (so CR LF is two clusters), Hangul jamo
// sequences join, and regional-indicator pairs, Extend and SpacingMark after anything, and
// anything after Prepend join.
bool XoUnicodeIsGraphemeBreak(XoCodepoint first, XoCodepoint second);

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

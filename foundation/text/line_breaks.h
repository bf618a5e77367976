// The two character tables of the field's line breaking: the scripts written without spaces,
// whose text may break between any two characters, and the characters that may not begin or
// may not end a line (with the glue characters that may do neither).
#pragma once

#include "foundation/text/string.h"

#include <cstdint>

enum : uint32_t {
    kXoLineBreakNotAtStart = 0x1, // may not begin a line
    kXoLineBreakNotAtEnd = 0x2,   // may not end a line
};

// Thai, Lao, Myanmar, Khmer, New Tai Lue, Hangul, CJK radicals, symbols and ideographs, kana,
// Bopomofo, Yi, CJK compatibility and small forms and the fullwidth forms.
bool XoUnicodeAllowsBreakAnywhere(XoCodepoint codepoint);
// The restriction bits of a code point (0 for most).
uint32_t XoUnicodeGetLineBreakRestrictions(XoCodepoint codepoint);

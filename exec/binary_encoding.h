// The format language of binaryEncode and binaryDecode: a run of directives, each a letter,
// optionally an encoding name in braces (for u and U) and optionally a count (digits or "*").
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// The count of a directive written with "*".
inline constexpr int32_t kXoBinaryCountAll = -1;

// Reads the directive at x_position and moves past it. Without a count the count is 1; digits
// that do not fit 31 bits give 0. The encoding is native unless braces name another. False
// when the braces are not closed or name an unknown encoding; nothing is written then.
bool XoBinaryParseDirective(XoStringRef format, uint32_t& x_position, char16_t& r_letter, int32_t& r_count,
                            uint32_t& r_encoding);

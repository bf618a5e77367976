// Bidirectional embedding levels of a paragraph: one level per UTF-16 code unit by the
// explicit, weak, neutral and implicit rules of the bidirectional algorithm, without bracket
// pairs, isolating run sequences or the line rules. Reordering is the caller's business.
#pragma once

#include "foundation/text/string.h"

#include <cstdint>

// The levels of the string's text in a new buffer of one byte per code unit (the caller frees
// it with XoMemoryDeallocate); r_count is the string's length. A negative paragraph level asks
// for it to be found from the first strong character (1 when that is right to left, else 0).
// The string keeps its storage. False when memory runs out or the level is above 1.
bool XoBidiResolveLevels(XoStringRef string, int32_t paragraph_level, uint8_t*& r_levels, uint32_t& r_count);

// Whether the first strong character from the index, outside isolates, is right to left (R or
// AL); false for left to right (L) or when there is none.
bool XoBidiFirstStrongIsRightToLeft(XoStringRef string, uint32_t start);

// True for text that can be native, else whether the first strong character is not right to left.
bool XoStringResolvesLeftToRight(XoStringRef string);

// Position resolvers: the 1-based, possibly negative positions scripts write ("char -3 to -1",
// "item 0", "line 5 to 2") turned into a 0-based start and a count. The units are counted only
// when a negative position or a strict check needs them, and at most once per call.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/proper_list.h"

#include <cstdint>

// Counts the units of the container, limited to the region when there is one. False with an
// error pending when counting failed; a negative count stands for 2147483647.
using XoChunkCountCallback = bool (*)(void* data, const XoRange* region, int32_t& r_count);

// First and last (1-based, negative from the end) to a start and a count. Non-strict it always
// succeeds (unless counting fails), clamping the start and the count at 0. Strict it fails,
// with nothing pending, when the start lies before the first unit (position 0 only with
// `allow_zero`), when the run is empty, or when it ends beyond the units (by one only with
// `allow_past_end`).
bool XoChunkResolveRange(bool strict, bool allow_zero, bool allow_past_end, int32_t first, int32_t last,
                         XoChunkCountCallback count, void* data, const XoRange* region, uint32_t& r_start,
                         uint32_t& r_count);
// An index to a start; `r_found` is false when the index lies before the first unit. Strict it
// fails as the range form does (an index one past the last unit only with `allow_past_end`).
bool XoChunkResolveIndex(bool strict, bool allow_zero, bool allow_past_end, int32_t index,
                         XoChunkCountCallback count, void* data, const XoRange* region, uint32_t& r_start,
                         bool& r_found);

// The same over the bytes of data, the code units or characters (grapheme clusters) of a
// string, and the elements of a proper list. With a region the units within it are counted.
bool XoChunkResolveByteRange(bool strict, bool allow_zero, bool allow_past_end, int32_t first, int32_t last,
                             XoDataRef data, const XoRange* region, uint32_t& r_start, uint32_t& r_count);
bool XoChunkResolveByteIndex(bool strict, bool allow_zero, bool allow_past_end, int32_t index, XoDataRef data,
                             const XoRange* region, uint32_t& r_start, bool& r_found);
bool XoChunkResolveCodeunitRange(bool strict, bool allow_zero, bool allow_past_end, int32_t first,
                                 int32_t last, XoStringRef string, const XoRange* region, uint32_t& r_start,
                                 uint32_t& r_count);
bool XoChunkResolveCodeunitIndex(bool strict, bool allow_zero, bool allow_past_end, int32_t index,
                                 XoStringRef string, const XoRange* region, uint32_t& r_start, bool& r_found);
bool XoChunkResolveCharRange(bool strict, bool allow_zero, bool allow_past_end, int32_t first, int32_t last,
                             XoStringRef string, const XoRange* region, uint32_t& r_start, uint32_t& r_count);
bool XoChunkResolveCharIndex(bool strict, bool allow_zero, bool allow_past_end, int32_t index,
                             XoStringRef string, const XoRange* region, uint32_t& r_start, bool& r_found);
bool XoChunkResolveElementRange(bool strict, bool allow_zero, bool allow_past_end, int32_t first,
                                int32_t last, XoProperListRef list, const XoRange* region, uint32_t& r_start,
                                uint32_t& r_count);
bool XoChunkResolveElementIndex(bool strict, bool allow_zero, bool allow_past_end, int32_t index,
                                XoProperListRef list, const XoRange* region, uint32_t& r_start,
                                bool& r_found);

// Point lists read from text: the lenient reader that polygon points and message arguments share.
#pragma once

#include "foundation/values/value.h"
#include "graphics/geometry.h"

#include <cstdint>

// Pairs of numbers in any separation, rounded at the point and clamped to 16 bits, are appended
// to the array (of the memory primitives, the caller's; it ends exactly x_count long). A pair
// that does not read is stored as the separator, and an empty line adds one. True only when every
// pair read and no separator was added. Running out of memory fails with the error pending and
// leaves the array and count as they were.
bool XoStringToPointList(XoPoint*& x_points, uint32_t& x_count, XoStringRef string);

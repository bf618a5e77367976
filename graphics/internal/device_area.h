// The device pixels a draw can reach, for sources shaded per device pixel.
#pragma once

#include "graphics/geometry.h"

#include <cairo.h>

// The device bounds of a fill (or, with `stroke`, a stroke) of cr's current path under its
// matrix, within its clip and, for an image target, the target's pixels; empty (left >= right or
// top >= bottom) when the draw reaches nothing.
XoGIntegerEdgeRectangle XoGRasterDrawArea(cairo_t* cr, bool stroke);

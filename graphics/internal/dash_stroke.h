// Dashed strokes, cut into pieces by the canvas itself: each "on" length of the pattern becomes
// an open sub-path (a closed path's first and last pieces meet at its start), and only pieces that
// can reach the clip are made. Neighbouring pieces never share a path, since pieces one pixel
// apart in one path meet when cairo rasterises them without antialiasing.
#pragma once

#include <cairo.h>

#include <cstdint>

// Strokes the current path of `cr` (line width, caps, joins and matrix already set) with the
// dash lengths and phase in user units; the path is consumed. Answers false, leaving the path,
// when the pattern has no positive length (the caller hands it to cairo, which refuses it).
// `width` is the stroke's width and `reach` how far from the path it can mark, both in user units.
bool XoGStrokeDashed(cairo_t* cr, const double* dashes, uint32_t count, double phase, double width,
                     double reach);

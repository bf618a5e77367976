// Object snapshots and the overlap test of two objects: a card or control drawn outside the
// screen update into a new image bitmap, and whether two objects overlap by their rectangles or
// by the pixels they draw. Both open a closed object (and its closed owners below the stack) for
// the duration, borrowing the default stack's current card as owner for an object without one.
#pragma once

#include "graphics/geometry.h"
#include "images/formats/image_bitmap.h"

#include <cstdint>

class XoObject;

// Draws the object into a new bitmap of premultiplied pixels, cleared to transparent: a card over
// its rectangle, a control over its rectangle grown by its transient margin, clipped to the
// region when one is given; the bitmap is the size when one is given, else the area's, times the
// scale (rounded up), the drawing scaled to fit. False, with no bitmap, for a stack, an empty
// area or when memory runs out.
bool XoObjectSnapshot(XoObject* object, const XoRectangle* region, const XoPoint* size, double scale,
                      bool with_effects, XoImageBitmap*& r_bitmap);

// Whether the two objects overlap: threshold 0 compares their rectangles (in screen
// coordinates, through their stacks' windows), 1 to 255 the pixels they draw, a pixel counting
// where its alpha reaches the threshold (exceeds it against an opaque card); above 255 never.
bool XoObjectIntersects(XoObject* first, XoObject* second, uint32_t threshold);

// The bounds of a shape: the rectangle; for a mask shape the origin with the bitmap's size
// divided by the scale (rounded up), within the rectangle; empty for nothing.
XoRectangle XoObjectShapeBounds(const struct XoObjectShape& shape);

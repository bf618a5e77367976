// The engine's regions (the dirty region of a stack window, the area of a visual effect): the
// graphics layer's regions seen through the engine's 16-bit rectangles. Rectangles going in are
// widened to 32 bits; rectangles coming out are clamped back, the origin to -32768..32767 and the
// size to at most 65535.
#pragma once

#include "graphics/geometry.h"
#include "graphics/region.h"

#include <cstdint>

// An engine region is the handle of a graphics-layer region; null stands for none.
using XoRegion = XoGRegion*;

// The callback of XoRegionForEachRect: true goes on to the next rectangle.
using XoRegionForEachRectCallback = bool (*)(void* user_data, const XoRectangle& rect);

// A region with a transform, to collect rectangles given in one coordinate space into a region
// kept in another.
struct XoRegionAndTransform {
    XoRegion region;
    XoGAffineTransform transform;
};

// A new empty region; false when memory runs out.
bool XoRegionCreate(XoRegion& r_region);
void XoRegionDestroy(XoRegion region);
// True when it covers nothing; none counts as empty.
bool XoRegionIsEmpty(XoRegion region);
// The bounds, clamped; all 0 for none.
XoRectangle XoRegionGetBounds(XoRegion region);
bool XoRegionSetEmpty(XoRegion region);
bool XoRegionSetRect(XoRegion region, const XoRectangle& rect);
bool XoRegionIncludeRect(XoRegion region, const XoRectangle& rect);
bool XoRegionIncludeRegion(XoRegion region, XoRegion other);
// Unites the rectangles at once (XoGRegionAddRects).
bool XoRegionIncludeRects(XoRegion region, const XoRectangle* rects, uint32_t count);
// region = a united with b, through a copy of a: on failure the region is unchanged.
bool XoRegionSetToUnion(XoRegion region, XoRegion a, XoRegion b);
// A new region holding the region mapped through the transform (XoGRegionCopyWithTransform).
bool XoRegionCopyWithTransform(XoRegion region, const XoGAffineTransform& transform, XoRegion& r_region);
// Calls the callback with each rectangle, clamped, in band order until it answers false; answers
// the iteration's result.
bool XoRegionForEachRect(XoRegion region, XoRegionForEachRectCallback callback, void* user_data);
// Maps the rectangle through the pair's transform (a flip measured from its other side; a
// non-finite result adds nothing), takes the integer bounds of the result clamped
// to a 16-bit rectangle (XoRectangleFromGRectangle) and unites that into the pair's region.
bool XoRegionIncludeRectWithTransform(XoRegionAndTransform& pair, const XoRectangle& rect);

// The conversions: widening, and clamping a 32-bit rectangle back into 16 bits.
XoGIntegerRectangle XoRectangleToGIntegerRectangle(const XoRectangle& rect);
XoRectangle XoRectangleFromGIntegerRectangle(const XoGIntegerRectangle& rect);

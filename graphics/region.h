// Regions: sets of device pixels kept as unions of integer rectangles, for the invalid areas of
// windows, the update areas of the tile cache and compositor, and clipping a context to an area.
// A region is a separately allocated object owned by its creator (no reference count).
//
// Every operation answers false and does nothing when a required region is null. Rectangles are
// taken as (x, y, width, height) with right = x + width and bottom = y + height; edges are kept
// within ±(2^30 − 1) (a rectangle reaching beyond is cut there rather than wrapping round), so
// that every width and height of a region fits a signed 32-bit number.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

struct XoGRegion;
using XoGRegionRef = XoGRegion*;

// The callback of XoGRegionIterate: true goes on to the next rectangle.
using XoGRegionIterateCallback = bool (*)(void* context, const XoGIntegerRectangle& rect);

// The largest magnitude of an edge of a region.
inline constexpr int32_t kXoGRegionCoordinateLimit = (1 << 30) - 1;

// A new empty region; false (with the out-of-memory error pending) when memory runs out.
bool XoGRegionCreate(XoGRegionRef& r_region);
void XoGRegionDestroy(XoGRegionRef region);
// True for an empty region and for null.
bool XoGRegionIsEmpty(XoGRegionRef region);
// The bounding box (right - left, bottom - top); all zero for an empty region and for null.
XoGIntegerRectangle XoGRegionGetBounds(XoGRegionRef region);

// The changes below answer false also when the region's storage could not grow: the region is
// then empty.
bool XoGRegionSetEmpty(XoGRegionRef region);
bool XoGRegionSetRect(XoGRegionRef region, const XoGIntegerRectangle& rect);
bool XoGRegionSetRegion(XoGRegionRef region, XoGRegionRef other);
bool XoGRegionAddRect(XoGRegionRef region, const XoGIntegerRectangle& rect);
bool XoGRegionAddRegion(XoGRegionRef region, XoGRegionRef other);
// Unites any number of rectangles, overlapping or not, at once: the cost grows with the count
// times its logarithm, where adding them one by one costs each as much as the region has bands.
bool XoGRegionAddRects(XoGRegionRef region, const XoGIntegerRectangle* rects, uint32_t count);
bool XoGRegionIntersectRect(XoGRegionRef region, const XoGIntegerRectangle& rect);
bool XoGRegionIntersectRegion(XoGRegionRef region, XoGRegionRef other);
// Moves every rectangle; what moves beyond the coordinate limit is cut off.
bool XoGRegionOffset(XoGRegionRef region, int32_t dx, int32_t dy);

// Calls the callback with each rectangle in band order (top to bottom, left to right within a
// band) until it answers false. Answers the callback's last answer: true when every answer was
// true or the region is empty, false for a null region.
bool XoGRegionIterate(XoGRegionRef region, XoGRegionIterateCallback callback, void* context);

// A new region equal to the given one.
bool XoGRegionCopy(XoGRegionRef region, XoGRegionRef& r_region);
// A new region holding the region mapped through the transform. A scale and translation (b and
// c both 0) maps each rectangle and rounds it outwards; a negative scale flips it. Any other
// transform gives the pixels whose centres the transformed outline covers. A transform with a
// non-finite term gives the empty region.
bool XoGRegionCopyWithTransform(XoGRegionRef region, const XoGAffineTransform& transform,
                                XoGRegionRef& r_region);

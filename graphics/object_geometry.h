// The integer geometry objects share, on 16-bit rectangles and points: setting, moving,
// insetting, scaling, centring, constraining, clipping, intersection and union of rectangles;
// point-in-rectangle, point-on-polyline and point-in-polygon tests; the outline points of ovals,
// arcs and rounded rectangles from a quarter-circle table; grid snapping; and the bit runs of a
// colour mask. Pure functions: what they need of the runtime (the grid) is passed in.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

void XoRectSet(XoRectangle& r_rect, int16_t x, int16_t y, uint16_t width, uint16_t height);
XoRectangle XoRectOffset(const XoRectangle& rect, int32_t dx, int32_t dy);
// x + n, y + n, width − 2n, height − 2n, the sizes kept at 0 or more (a negative n grows it).
XoRectangle XoRectInset(const XoRectangle& rect, int32_t n);
// Every field multiplied by n, or divided by −n when n is negative.
XoRectangle XoRectScale(const XoRectangle& rect, int32_t n);
// From the smaller corner, both corners inside.
XoRectangle XoRectFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
XoRectangle XoRectCenterSize(const XoRectangle& rect, uint16_t width, uint16_t height);
// Moved (not resized) into the bounds; the left and top edges win.
XoRectangle XoRectConstrainTo(const XoRectangle& rect, const XoRectangle& bounds);
XoRectangle XoRectClipTo(const XoRectangle& rect, const XoRectangle& bounds);
// An empty input answers itself (a first, then b).
XoRectangle XoRectIntersect(const XoRectangle& a, const XoRectangle& b);
XoRectangle XoRectUnion(const XoRectangle& a, const XoRectangle& b);
bool XoRectContainsPoint(const XoRectangle& rect, int32_t px, int32_t py);
bool XoRectIsWithin(const XoRectangle& a, const XoRectangle& b);
// b widened to at least one pixel each way, then intersected.
bool XoRectTouches(const XoRectangle& a, const XoRectangle& b);

// Whether (px, py) is within half the line width (plus 4 pixels) of one of the count − 1
// segments.
bool XoPolylineHitTest(const XoPoint* points, uint32_t count, int32_t px, int32_t py, uint32_t line_width);
// The even-odd test over the edges between consecutive points (no closing edge is added).
bool XoPolygonContainsPoint(const XoPoint* points, uint32_t count, int32_t px, int32_t py);
// Every point but the separators moved.
void XoPointsOffset(XoPoint* points, uint32_t count, int32_t dx, int32_t dy);

// The quarter-circle table: for k = 0..90 degrees, x = trunc(sin k · 32767) and
// y = 32767 − trunc(cos k · 32767).
const XoPoint* XoQuarterCircleTable();
// Flag of XoArcPoints: degrees outside the arc become the oval's centre (a wedge).
inline constexpr uint32_t kXoArcPointsWedge = 0x40;
// The outline points of an oval or rounded rectangle in `rect` (corner radius; an oval passes
// one at least half its size), over the arc from `start` degrees through `arc` degrees
// (counter-clockwise on the screen from three o'clock; 0 is the whole outline), in a new
// array of the memory primitives (the caller frees it). False when memory runs out.
bool XoArcPoints(XoPoint*& r_points, uint32_t& r_count, const XoRectangle& rect, int32_t radius,
                 int32_t start, int32_t arc, uint32_t flags);

// The coordinate snapped to the grid when it is on: ((size / 2 + v) / size) · size, dividing
// towards zero.
int32_t XoGridSnap(int32_t value, bool grid, uint16_t size);
// A rectangle in a stack's coordinates converted to the screen's: moved by the origin of the
// stack's window rectangle (given in screen coordinates), the size kept.
XoRectangle XoStackRectToGlobal(const XoRectangle& stack_rect, const XoRectangle& rect);
// The lowest set bit of a mask (32 for 0) and the run of set bits from there.
void XoMaskBits(uint32_t mask, uint32_t& r_shift, uint32_t& r_count);

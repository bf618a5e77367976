// Paths: contours of straight, quadratic and cubic segments behind a small reference-counted
// handle, with shapes (rectangles, rounded rectangles, ellipses, arcs, sectors, segments,
// polygons) and three ways of continuing with an elliptical arc, all reduced to cubics by one
// arc builder. A path carries a validity flag instead of error returns: an operation that
// cannot be carried out clears it, and every later operation does nothing. Immutable copies are
// shared; building on an immutable path invalidates it. Counting is plain: paths stay on the
// thread that draws.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

struct XoGPath;

// The commands a walk reports, with the points passed for each.
enum : uint32_t {
    kXoGPathCommandEnd = 0,         // none
    kXoGPathCommandMoveTo = 1,      // 1
    kXoGPathCommandLineTo = 2,      // 1
    kXoGPathCommandCubicTo = 3,     // 3: two control points, the end point
    kXoGPathCommandQuadraticTo = 4, // 2: the control point, the end point
    kXoGPathCommandClose = 5,       // none
};
// Answers whether the walk goes on.
using XoGPathIterateCallback = bool (*)(void* context, uint32_t command, const XoGPoint* points,
                                        uint32_t count);

bool XoGPathCreateMutable(XoGPath*& r_path);
XoGPath* XoGPathRetain(XoGPath* path);
void XoGPathRelease(XoGPath* path);
bool XoGPathIsValid(const XoGPath* path);
bool XoGPathIsMutable(const XoGPath* path);
bool XoGPathIsEmpty(const XoGPath* path);
bool XoGPathIsEqualTo(const XoGPath* path, const XoGPath* other);
// Copies: the immutable ones share an immutable input; see each operation's rules.
bool XoGPathCopy(XoGPath* path, XoGPath*& r_copy);
bool XoGPathCopyAndRelease(XoGPath* path, XoGPath*& r_copy);
bool XoGPathMutableCopy(XoGPath* path, XoGPath*& r_copy);
bool XoGPathMutableCopyAndRelease(XoGPath* path, XoGPath*& r_copy);
// A new mutable path of the contours first to last (numbered from 0 by their moves).
bool XoGPathMutableCopySubpaths(XoGPath* path, uint32_t first, uint32_t last, XoGPath*& r_copy);
bool XoGPathGetCurrentPoint(const XoGPath* path, XoGPoint& r_point);
bool XoGPathGetBoundingBox(const XoGPath* path, XoGRectangle& r_box);
bool XoGPathTransform(XoGPath* path, const XoGAffineTransform& transform);
// Walks the path with degenerate segments consumed; the callback gets command 0 last, and its
// answer then is the result.
bool XoGPathIterate(const XoGPath* path, XoGPathIterateCallback callback, void* context);

// Building; every operation takes a path that may be null. Angles are degrees; radii are an
// ellipse's; a rotation turns the ellipse about its centre.
void XoGPathMoveTo(XoGPath* path, float x, float y);
void XoGPathLineTo(XoGPath* path, float x, float y);
void XoGPathQuadraticTo(XoGPath* path, float cx, float cy, float x, float y);
void XoGPathCubicTo(XoGPath* path, float c1x, float c1y, float c2x, float c2y, float x, float y);
void XoGPathCloseSubpath(XoGPath* path);
void XoGPathAddLine(XoGPath* path, float x1, float y1, float x2, float y2);
void XoGPathAddRectangle(XoGPath* path, float x, float y, float width, float height);
void XoGPathAddRoundedRectangle(XoGPath* path, float x, float y, float width, float height, float rx,
                                float ry);
void XoGPathAddEllipse(XoGPath* path, float cx, float cy, float rx, float ry, float rotation);
void XoGPathAddArc(XoGPath* path, float cx, float cy, float rx, float ry, float rotation, float start,
                   float end);
void XoGPathAddSector(XoGPath* path, float cx, float cy, float rx, float ry, float rotation, float start,
                      float end);
void XoGPathAddSegment(XoGPath* path, float cx, float cy, float rx, float ry, float rotation, float start,
                       float end);
void XoGPathAddPolygon(XoGPath* path, const XoGPoint* points, uint32_t count);
void XoGPathAddPolyline(XoGPath* path, const XoGPoint* points, uint32_t count);
void XoGPathAddPath(XoGPath* path, const XoGPath* other);
// The arc of radius r tangent to the lines from the current point to p1 and from p1 to p2, then
// a line to p2.
void XoGPathArcTo(XoGPath* path, XoGPoint p1, XoGPoint p2, float radius);
// The endpoint arc of an ellipse to `end`, its centre chosen by the flags.
void XoGPathEllipticArcToWithFlags(XoGPath* path, float rx, float ry, float rotation, bool large_arc,
                                   bool sweep, XoGPoint end);
// The same with the flags chosen so that the arc continues the path's last segment smoothly.
void XoGPathEllipticArcTo(XoGPath* path, float rx, float ry, float rotation, XoGPoint end);

// The back end's path of a layer path, for the drawing context.
class XoGRasterPath;
XoGRasterPath& XoGPathGetRasterPath(XoGPath* path);
const XoGRasterPath& XoGPathGetRasterPath(const XoGPath* path);

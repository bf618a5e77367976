// The shared geometry of the engine: the 16-bit points, rectangles and colours of objects, the
// 32-bit float points, sizes and rectangles of the graphics layer, device pixel rectangles, and
// six-term affine transforms with their arithmetic. Every operation is a pure function on values;
// nothing allocates and nothing fails except the explicit solvers.
#pragma once

#include <cstdint>

// --- the integer geometry of objects -----------------------------------------------------------

// A point of an object: 16-bit coordinates.
struct XoPoint {
    int16_t x;
    int16_t y;
};
// Colours: three 16-bit channels.
struct XoColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};
// Rectangles of objects: a 16-bit origin and a 16-bit unsigned size.
struct XoRectangle {
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
};
// The point that splits a point list into separate runs.
inline constexpr XoPoint kXoPointSeparator = {-32768, -32768};

// --- the float geometry of the graphics layer --------------------------------------------------

struct XoGPoint {
    float x;
    float y;
};
// A displacement: transforms map it without their translation.
struct XoGSize {
    float width;
    float height;
};
// Origin at the top-left corner. No operation normalises a negative width or height; "empty"
// means a width or height of exactly 0.
struct XoGRectangle {
    float x;
    float y;
    float width;
    float height;
};
// Device pixels. Right and bottom edges are 32-bit sums compared as signed numbers.
struct XoGIntegerRectangle {
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
};
// Device bounds by their edges (right and bottom exclusive).
struct XoGIntegerEdgeRectangle {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct XoGAffineTransform {
    float a;
    float b;
    float c;
    float d;
    float tx;
    float ty;
};

// --- conversions between the two --------------------------------------------------------------

XoGRectangle XoRectangleToGRectangle(const XoRectangle& rect);
// The smallest integer rectangle holding it, origin clamped to 16 bits and size to 0..65535.
XoRectangle XoRectangleFromGRectangle(const XoGRectangle& rect);
// The largest integer rectangle inside it, clamped the same way.
XoRectangle XoGRectangleGetInterior(const XoGRectangle& rect);

// The smallest object rectangle holding both, sizes of 0 included (a group's children are
// joined as they are).
XoRectangle XoRectangleUnion(const XoRectangle& a, const XoRectangle& b);

// --- rectangles ---------------------------------------------------------------------------------

// The larger origin, and max(0, smaller far edge − origin) as the size.
XoGRectangle XoGRectangleIntersection(XoGRectangle p, XoGRectangle q);
// q when p is empty, p when q is empty, else the smallest rectangle holding both.
XoGRectangle XoGRectangleUnion(XoGRectangle p, XoGRectangle q);
XoGIntegerRectangle XoGIntegerRectangleIntersection(XoGIntegerRectangle p, XoGIntegerRectangle q);
// Floored origin; the size reaches the ceiling of the far edges, or 0 × 0 for an empty rectangle.
XoGIntegerRectangle XoGRectangleGetIntegerBounds(XoGRectangle rect);
// floor(x), floor(y), ceil(x + width), ceil(y + height), empty or not.
XoGIntegerEdgeRectangle XoGRectangleGetIntegerEdges(XoGRectangle rect);
XoGIntegerEdgeRectangle XoGIntegerEdgeRectangleMake(int32_t left, int32_t top, int32_t right, int32_t bottom);
XoGIntegerEdgeRectangle XoGIntegerEdgeRectangleUnion(XoGIntegerEdgeRectangle p, XoGIntegerEdgeRectangle q);
// Edge-wise; not clamped, so disjoint inputs give an inverted result.
XoGIntegerEdgeRectangle XoGIntegerEdgeRectangleIntersection(XoGIntegerEdgeRectangle p,
                                                            XoGIntegerEdgeRectangle q);
XoGIntegerEdgeRectangle XoGIntegerEdgeRectangleOffset(XoGIntegerEdgeRectangle p, int32_t dx, int32_t dy);
XoGIntegerEdgeRectangle XoGIntegerEdgeRectangleOutset(XoGIntegerEdgeRectangle p, int32_t dx, int32_t dy);
// True when left >= right or top >= bottom.
bool XoGIntegerEdgeRectangleIsEmpty(XoGIntegerEdgeRectangle p);
// The same area with a width and height of at least 0: a negative size is measured from the
// other edge (what a flipping transform gives a rectangle).
XoGRectangle XoGRectangleStandardize(XoGRectangle rect);

// --- angles and transforms ----------------------------------------------------------------------

// Degrees to radians as every angle of the layer is converted: multiplied by π and divided by
// 180 in double precision, then rounded to a float.
float XoGDegreesToRadians(float degrees);

XoGAffineTransform XoGAffineTransformMakeIdentity();
XoGAffineTransform XoGAffineTransformMakeRotation(float degrees);
XoGAffineTransform XoGAffineTransformMakeTranslation(float dx, float dy);
XoGAffineTransform XoGAffineTransformMakeScale(float sx, float sy);
XoGAffineTransform XoGAffineTransformMakeSkew(float x, float y);
bool XoGAffineTransformIsIdentity(XoGAffineTransform t);

// p ↦ t1(t2(p)): t2 applies first.
XoGAffineTransform XoGAffineTransformConcat(XoGAffineTransform t1, XoGAffineTransform t2);
// "Post" applies the elementary transform after t, "pre" before it.
XoGAffineTransform XoGAffineTransformPostRotate(XoGAffineTransform t, float degrees);
XoGAffineTransform XoGAffineTransformPreRotate(XoGAffineTransform t, float degrees);
XoGAffineTransform XoGAffineTransformPostTranslate(XoGAffineTransform t, float dx, float dy);
XoGAffineTransform XoGAffineTransformPreTranslate(XoGAffineTransform t, float dx, float dy);
XoGAffineTransform XoGAffineTransformPostScale(XoGAffineTransform t, float sx, float sy);
XoGAffineTransform XoGAffineTransformPreScale(XoGAffineTransform t, float sx, float sy);
XoGAffineTransform XoGAffineTransformPostSkew(XoGAffineTransform t, float x, float y);
XoGAffineTransform XoGAffineTransformPreSkew(XoGAffineTransform t, float x, float y);

// The inverse by the determinant a·d − b·c, with no test: a singular transform gives infinite or
// not-a-number terms. Code that hands a transform on (the drawing context, shaders) asks
// XoGAffineTransformIsInvertible first, or uses the checked form.
XoGAffineTransform XoGAffineTransformInvert(XoGAffineTransform t);
// True when every term is finite and the determinant is finite and not 0.
bool XoGAffineTransformIsInvertible(XoGAffineTransform t);
// The inverse, computed in double; false (r_inverse untouched) when t is not invertible or the
// inverse does not fit a float.
bool XoGAffineTransformInvertChecked(XoGAffineTransform t, XoGAffineTransform& r_inverse);
// The scale and translation that carries `from` onto `to`.
XoGAffineTransform XoGAffineTransformFromRectangles(XoGRectangle from, XoGRectangle to);
// The transform carrying the three points `from` onto the three points `to`; false, r_transform
// untouched, when the source points are collinear or the solution does not carry all three
// exactly.
bool XoGAffineTransformFromPoints(const XoGPoint from[3], const XoGPoint to[3],
                                  XoGAffineTransform& r_transform);
// The pair of equations p1·u + q1·v + r1 = 0 and p2·u + q2·v + r2 = 0; false on a zero
// determinant or when back-substitution leaves a residual.
bool XoGSolveLinearPair(double p1, double q1, double r1, double p2, double q2, double r2, double& r_u,
                        double& r_v);

XoGPoint XoGAffineTransformApplyToPoint(XoGPoint point, XoGAffineTransform t);
XoGSize XoGAffineTransformApplyToSize(XoGSize size, XoGAffineTransform t);
// Term by term without rotation or skew (a negative scale gives a negative size), otherwise the
// bounding box of the four mapped corners.
XoGRectangle XoGAffineTransformApplyToRectangle(XoGRectangle rect, XoGAffineTransform t);
XoGIntegerRectangle XoGAffineTransformApplyToIntegerRectangle(XoGIntegerRectangle rect, XoGAffineTransform t);

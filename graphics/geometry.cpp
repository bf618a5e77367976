// The shared geometry: rectangle arithmetic, angles and affine transforms.
#include "graphics/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Converts rectangles between 16-bit, 32-bit and float forms, combines them, and builds, composes,
// inverts and applies affine transforms. The functions keep no shared state, so they need no order
// of calls. The small helpers at the top settle what happens at the limits: 16-bit results clamp,
// float-to-32-bit results saturate, and sums of device edges wrap. Mapping an integer rectangle
// chains several steps: it is widened to float, its mapped box is found, and the box is rounded
// outward to whole pixels. The solvers report failure by returning false and write their outputs
// only on success.
int16_t ClampOrigin(double value) {
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

// A size below 0, as when rounding inward leaves nothing, becomes 0 here.
uint16_t ClampSize(double value) {
    return static_cast<uint16_t>(std::clamp(value, 0.0, 65535.0));
}

// A floor or ceiling taken in double and converted to 32 bits; values beyond the range saturate
// (and not-a-number gives 0) instead of being undefined.
int32_t ToInt32(double value) {
    // Not-a-number is the one value unequal to itself. It has to leave here, because converting it
    // to an integer is undefined.
    if (!(value == value)) return 0;
    // Both limits are exact in a double, whereas a float cannot hold 2147483647. An input of 3e9
    // gives 2147483647.
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}
int32_t Floor(float value) {
    return ToInt32(std::floor(double{value}));
}
int32_t Ceil(float value) {
    return ToInt32(std::ceil(double{value}));
}

// Right and bottom edges of device rectangles: 32-bit sums, wrapping, read as signed.
int32_t FarEdge(int32_t origin, uint32_t size) {
    // The sum is unsigned because signed overflow is undefined: origin 2147483647 with size 1
    // gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(origin) + size);
}

// Edges move by 32-bit sums that wrap rather than overflow.
int32_t Wrap(int32_t edge, int64_t delta) {
    // delta is 64 bits wide so that a caller can pass the negation of any int32_t; the cast keeps
    // the low 32 bits, which are enough for a wrapping sum.
    return static_cast<int32_t>(static_cast<uint32_t>(edge) + static_cast<uint32_t>(delta));
}

// The cosine and sine of one angle, already rounded to float precision although the fields are
// doubles.
struct CosSin {
    double cos;
    double sin;
};
// The radians are rounded to a float before the cosine is taken, so right angles are not exact: 90
// degrees gives a cosine near -4.4e-8 instead of 0. Plain, pre and post rotation share this
// helper, so they use identical terms.
CosSin AngleOf(float degrees) {
    double radians = XoGDegreesToRadians(degrees);
    return {static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))};
}

} // namespace

XoGRectangle XoRectangleToGRectangle(const XoRectangle& rect) {
    return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
            static_cast<float>(rect.height)};
}

XoRectangle XoRectangleUnion(const XoRectangle& a, const XoRectangle& b) {
    int32_t left = std::min<int32_t>(a.x, b.x);
    int32_t top = std::min<int32_t>(a.y, b.y);
    // The 16-bit operands are promoted to int, so a far edge may pass 32767 without overflow: x
    // 30000 with width 10000 gives 40000.
    int32_t right = std::max<int32_t>(a.x + a.width, b.x + b.width);
    int32_t bottom = std::max<int32_t>(a.y + a.height, b.y + b.height);
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

XoRectangle XoRectangleFromGRectangle(const XoGRectangle& rect) {
    double left = std::floor(rect.x);
    double top = std::floor(rect.y);
    // The far edge is summed in double to avoid float rounding before the ceiling. With x 1.5 and
    // width 2, left is 1 and right is ceil(3.5) = 4, a width of 3.
    double right = std::ceil(double{rect.x} + rect.width);
    double bottom = std::ceil(double{rect.y} + rect.height);
    return {ClampOrigin(left), ClampOrigin(top), ClampSize(right - left), ClampSize(bottom - top)};
}

// Rounds each edge the opposite way to XoRectangleFromGRectangle. With x 1.5 and width 2, left is
// 2 and right is 3, a width of 1. With x 1.2 and width 0.5 the edges cross at 2 and 1, and
// ClampSize turns the -1 into 0.
XoRectangle XoGRectangleGetInterior(const XoGRectangle& rect) {
    double left = std::ceil(rect.x);
    double top = std::ceil(rect.y);
    double right = std::floor(double{rect.x} + rect.width);
    double bottom = std::floor(double{rect.y} + rect.height);
    return {ClampOrigin(left), ClampOrigin(top), ClampSize(right - left), ClampSize(bottom - top)};
}

// --- rectangles ---------------------------------------------------------------------------------

XoGRectangle XoGRectangleIntersection(XoGRectangle p, XoGRectangle q) {
    float x = std::max(p.x, q.x);
    float y = std::max(p.y, q.y);
    // Rectangles that are apart or merely touch get a size of 0 here, yet the result keeps the
    // larger origin instead of becoming all zero.
    float width = std::max(0.0f, std::min(p.x + p.width, q.x + q.width) - x);
    float height = std::max(0.0f, std::min(p.y + p.height, q.y + q.height) - y);
    return {x, y, width, height};
}

XoGRectangle XoGRectangleUnion(XoGRectangle p, XoGRectangle q) {
    // An empty rectangle must not pull the result towards its origin, so it is dropped; when both
    // are empty, q comes back. XoRectangleUnion differs, as it joins empty rectangles too.
    if (p.width == 0 || p.height == 0) return q;
    if (q.width == 0 || q.height == 0) return p;
    float x = std::min(p.x, q.x);
    float y = std::min(p.y, q.y);
    float right = std::max(p.x + p.width, q.x + q.width);
    float bottom = std::max(p.y + p.height, q.y + q.height);
    return {x, y, right - x, bottom - y};
}

XoGIntegerRectangle XoGIntegerRectangleIntersection(XoGIntegerRectangle p, XoGIntegerRectangle q) {
    int32_t x = std::max(p.x, q.x);
    int32_t y = std::max(p.y, q.y);
    // The edges are held in 64 bits because right - x can leave the 32-bit range, for example
    // -2147483648 minus 2147483647.
    int64_t right = std::min(FarEdge(p.x, p.width), FarEdge(q.x, q.width));
    int64_t bottom = std::min(FarEdge(p.y, p.height), FarEdge(q.y, q.height));
    return {x, y, static_cast<uint32_t>(std::max<int64_t>(0, right - x)),
            static_cast<uint32_t>(std::max<int64_t>(0, bottom - y))};
}

XoGIntegerRectangle XoGRectangleGetIntegerBounds(XoGRectangle rect) {
    int32_t x = Floor(rect.x);
    int32_t y = Floor(rect.y);
    // Without this exit an empty rectangle at x 0.5 would gain a pixel, since floor(0.5) is 0 and
    // ceil(0.5) is 1.
    if (rect.width == 0 || rect.height == 0) return {x, y, 0, 0};
    // Unsigned subtraction lets the width exceed the signed range: edges -2147483648 and
    // 2147483647 give 4294967295.
    uint32_t width = static_cast<uint32_t>(Ceil(rect.x + rect.width)) - static_cast<uint32_t>(x);
    uint32_t height = static_cast<uint32_t>(Ceil(rect.y + rect.height)) - static_cast<uint32_t>(y);
    return {x, y, width, height};
}

// Unlike XoGRectangleGetIntegerBounds this makes no exception for width 0: x 0.5 gives left 0 and
// right 1, which XoGIntegerEdgeRectangleIsEmpty does not count as empty when the height also spans
// a pixel.
XoGIntegerEdgeRectangle XoGRectangleGetIntegerEdges(XoGRectangle rect) {
    return {Floor(rect.x), Floor(rect.y), Ceil(rect.x + rect.width), Ceil(rect.y + rect.height)};
}

XoGIntegerEdgeRectangle XoGIntegerEdgeRectangleMake(int32_t left, int32_t top, int32_t right,
                                                    int32_t bottom) {
    return {left, top, right, bottom};
}

// Empty or inverted inputs are not skipped; their edges take part like the rest.
XoGIntegerEdgeRectangle XoGIntegerEdgeRectangleUnion(XoGIntegerEdgeRectangle p, XoGIntegerEdgeRectangle q) {
    return {std::min(p.left, q.left), std::min(p.top, q.top), std::max(p.right, q.right),
            std::max(p.bottom, q.bottom)};
}

XoGIntegerEdgeRectangle XoGIntegerEdgeRectangleIntersection(XoGIntegerEdgeRectangle p,
                                                            XoGIntegerEdgeRectangle q) {
    // With p ending at 10 and q starting at 20, left is 20 and right is 10.
    // XoGIntegerEdgeRectangleIsEmpty recognises that result as empty.
    return {std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
            std::min(p.bottom, q.bottom)};
}

XoGIntegerEdgeRectangle XoGIntegerEdgeRectangleOffset(XoGIntegerEdgeRectangle p, int32_t dx, int32_t dy) {
    return {Wrap(p.left, dx), Wrap(p.top, dy), Wrap(p.right, dx), Wrap(p.bottom, dy)};
}

XoGIntegerEdgeRectangle XoGIntegerEdgeRectangleOutset(XoGIntegerEdgeRectangle p, int32_t dx, int32_t dy) {
    // dx is widened before it is negated because -INT32_MIN does not fit 32 bits. A negative dx or
    // dy shrinks the rectangle.
    return {Wrap(p.left, -int64_t{dx}), Wrap(p.top, -int64_t{dy}), Wrap(p.right, dx), Wrap(p.bottom, dy)};
}

bool XoGIntegerEdgeRectangleIsEmpty(XoGIntegerEdgeRectangle p) {
    return p.left >= p.right || p.top >= p.bottom;
}

XoGRectangle XoGRectangleStandardize(XoGRectangle rect) {
    if (rect.width < 0) {
        // The origin has to move while the width is still negative: x 10 with width -4 becomes x 6
        // with width 4.
        rect.x += rect.width;
        rect.width = -rect.width;
    }
    if (rect.height < 0) {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

// --- transforms ---------------------------------------------------------------------------------

float XoGDegreesToRadians(float degrees) {
    return static_cast<float>(double{degrees} * std::numbers::pi / 180.0);
}

XoGAffineTransform XoGAffineTransformMakeIdentity() {
    return {1, 0, 0, 1, 0, 0};
}

XoGAffineTransform XoGAffineTransformMakeRotation(float degrees) {
    CosSin r = AngleOf(degrees);
    float cos = static_cast<float>(r.cos);
    float sin = static_cast<float>(r.sin);
    // The terms send (1, 0) to (cos, sin), so a positive angle turns the x axis towards the y
    // axis.
    return {cos, sin, -sin, cos, 0, 0};
}

XoGAffineTransform XoGAffineTransformMakeTranslation(float dx, float dy) {
    return {1, 0, 0, 1, dx, dy};
}

XoGAffineTransform XoGAffineTransformMakeScale(float sx, float sy) {
    return {sx, 0, 0, sy, 0, 0};
}

XoGAffineTransform XoGAffineTransformMakeSkew(float x, float y) {
    // x lands in c and y in b, so the point (px, py) goes to (px + x·py, y·px + py). The arguments
    // are plain factors, not angles.
    return {1, y, x, 1, 0, 0};
}

bool XoGAffineTransformIsIdentity(XoGAffineTransform t) {
    // The comparison is exact, with no tolerance; a transform that rounding has moved slightly off
    // the identity gives false.
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

XoGAffineTransform XoGAffineTransformConcat(XoGAffineTransform t1, XoGAffineTransform t2) {
    // The translation of t2 passes through t1 before t1's own is added. With t1 a scale by 2 and
    // t2 a translation by 3, tx is 2·3 = 6; with the two swapped it is 3.
    return {t1.a * t2.a + t1.c * t2.b,           t1.b * t2.a + t1.d * t2.b,
            t1.a * t2.c + t1.c * t2.d,           t1.b * t2.c + t1.d * t2.d,
            t1.a * t2.tx + t1.c * t2.ty + t1.tx, t1.b * t2.tx + t1.d * t2.ty + t1.ty};
}

XoGAffineTransform XoGAffineTransformPostRotate(XoGAffineTransform t, float degrees) {
    CosSin r = AngleOf(degrees);
    float cos = static_cast<float>(r.cos);
    float sin = static_cast<float>(r.sin);
    // This is the rotation concatenated with t, written out. The translation turns as well,
    // because the rotation acts on points that t has already moved.
    return {cos * t.a - sin * t.b, sin * t.a + cos * t.b,   cos * t.c - sin * t.d,
            sin * t.c + cos * t.d, cos * t.tx - sin * t.ty, sin * t.tx + cos * t.ty};
}

XoGAffineTransform XoGAffineTransformPreRotate(XoGAffineTransform t, float degrees) {
    CosSin r = AngleOf(degrees);
    float cos = static_cast<float>(r.cos);
    float sin = static_cast<float>(r.sin);
    // This is t concatenated with the rotation, written out. Rotating about the origin leaves the
    // origin in place, so tx and ty do not change.
    return {cos * t.a + sin * t.c,
            cos * t.b + sin * t.d,
            cos * t.c - sin * t.a,
            cos * t.d - sin * t.b,
            t.tx,
            t.ty};
}

XoGAffineTransform XoGAffineTransformPostTranslate(XoGAffineTransform t, float dx, float dy) {
    return {t.a, t.b, t.c, t.d, t.tx + dx, t.ty + dy};
}

XoGAffineTransform XoGAffineTransformPreTranslate(XoGAffineTransform t, float dx, float dy) {
    // The offset is in the space before t, so the linear part maps it first. Under a scale by 2, a
    // dx of 3 adds 6 to tx; the post form adds 3.
    return {t.a, t.b, t.c, t.d, t.tx + t.a * dx + t.c * dy, t.ty + t.b * dx + t.d * dy};
}

XoGAffineTransform XoGAffineTransformPostScale(XoGAffineTransform t, float sx, float sy) {
    // Scaling afterwards multiplies everything that feeds one output coordinate, translation
    // included. The pre form scales by input coordinate and leaves the translation alone.
    return {t.a * sx, t.b * sy, t.c * sx, t.d * sy, t.tx * sx, t.ty * sy};
}

XoGAffineTransform XoGAffineTransformPreScale(XoGAffineTransform t, float sx, float sy) {
    return {t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

XoGAffineTransform XoGAffineTransformPostSkew(XoGAffineTransform t, float x, float y) {
    return {t.a + x * t.b, t.b + y * t.a, t.c + x * t.d, t.d + y * t.c, t.tx + x * t.ty, t.ty + y * t.tx};
}

XoGAffineTransform XoGAffineTransformPreSkew(XoGAffineTransform t, float x, float y) {
    return {t.a + y * t.c, t.b + y * t.d, t.c + x * t.a, t.d + x * t.b, t.tx, t.ty};
}

XoGAffineTransform XoGAffineTransformInvert(XoGAffineTransform t) {
    float det = t.a * t.d - t.b * t.c;
    // The last two terms are the negated translation mapped through the inverted linear part, so
    // that the inverse brings (tx, ty) back to the origin.
    return {t.d / det,
            -t.b / det,
            -t.c / det,
            t.a / det,
            t.ty * t.c / det - t.tx * t.d / det,
            t.tx * t.b / det - t.ty * t.a / det};
}

bool XoGAffineTransformIsInvertible(XoGAffineTransform t) {
    for (float term : {t.a, t.b, t.c, t.d, t.tx, t.ty})
        if (!std::isfinite(term)) return false;
    // The product of two floats is exact in a double and cannot underflow there. A scale of 1e-30
    // has determinant 1e-60, which would be 0 in float.
    double det = double{t.a} * t.d - double{t.b} * t.c;
    return std::isfinite(det) && det != 0;
}

bool XoGAffineTransformInvertChecked(XoGAffineTransform t, XoGAffineTransform& r_inverse) {
    if (!XoGAffineTransformIsInvertible(t)) return false;
    double det = double{t.a} * t.d - double{t.b} * t.c;
    double terms[6] = {t.d / det,
                       -t.b / det,
                       -t.c / det,
                       t.a / det,
                       (double{t.ty} * t.c - double{t.tx} * t.d) / det,
                       (double{t.tx} * t.b - double{t.ty} * t.a) / det};
    constexpr double kLargest = std::numeric_limits<float>::max();
    // The negated comparison also rejects not-a-number. Testing each term before the assignment
    // keeps r_inverse untouched on failure: a scale of 1e-40 has an inverse of 1e40, too large for
    // a float.
    for (double term : terms)
        if (!(std::fabs(term) <= kLargest)) return false;
    r_inverse = {static_cast<float>(terms[0]), static_cast<float>(terms[1]), static_cast<float>(terms[2]),
                 static_cast<float>(terms[3]), static_cast<float>(terms[4]), static_cast<float>(terms[5])};
    return true;
}

XoGAffineTransform XoGAffineTransformFromRectangles(XoGRectangle from, XoGRectangle to) {
    float sx = to.width / from.width;
    float sy = to.height / from.height;
    // Mapping x 10, width 5 onto x 0, width 10 gives sx 2 and tx 0 - 10·2 = -20. A source width or
    // height of 0 makes the scale infinite or not-a-number, which XoGAffineTransformIsInvertible
    // rejects.
    return {sx, 0, 0, sy, to.x - from.x * sx, to.y - from.y * sy};
}

namespace {

// One coordinate's system: u·xs[i] + v·ys[i] + w = targets[i] for the three points, solved by
// differences against the first point, Cramer's rule for u, back-substitution for v and a check
// of the other equation and of the translation from every point.
bool SolveAxis(const double xs[3], const double ys[3], const double targets[3], double& r_u, double& r_v,
               double& r_w) {
    double dx1 = xs[1] - xs[0], dy1 = ys[1] - ys[0], dt1 = targets[1] - targets[0];
    double dx2 = xs[2] - xs[0], dy2 = ys[2] - ys[0], dt2 = targets[2] - targets[0];
    double det = dx1 * dy2 - dx2 * dy1;
    // The differences have removed w, leaving two equations. Their determinant is 0 when the three
    // points lie on one line.
    if (det == 0) return false;
    double u = (dt1 * dy2 - dt2 * dy1) / det;
    double v = 0;
    double residual = 0;
    // v is taken from an equation whose dy is not 0, to avoid dividing by 0, and the other
    // equation supplies the residual.
    if (dy1 != 0) {
        v = (dt1 - u * dx1) / dy1;
        residual = u * dx2 + v * dy2 - dt2;
    } else if (dy2 != 0) {
        v = (dt2 - u * dx2) / dy2;
        residual = u * dx1 + v * dy1 - dt1;
    } else {
        return false;
    }
    if (residual != 0) return false;
    double w = targets[0] - u * xs[0] - v * ys[0];
    // The match must be exact, so a solution that is off by rounding alone is refused. The points
    // (0,0), (1,0), (0,1) with targets 5, 7, 5 give u 2, v 0 and w 5 from each point.
    for (int i = 1; i < 3; ++i)
        if (targets[i] - u * xs[i] - v * ys[i] != w) return false;
    r_u = u;
    r_v = v;
    r_w = w;
    return true;
}

} // namespace

bool XoGAffineTransformFromPoints(const XoGPoint from[3], const XoGPoint to[3],
                                  XoGAffineTransform& r_transform) {
    double xs[3], ys[3], tx[3], ty[3];
    for (int i = 0; i < 3; ++i) {
        xs[i] = from[i].x;
        ys[i] = from[i].y;
        tx[i] = to[i].x;
        ty[i] = to[i].y;
    }
    double a, c, e, b, d, f;
    // The x targets give a, c and e, the y targets b, d and f. Both systems must succeed before
    // r_transform is written.
    if (!SolveAxis(xs, ys, tx, a, c, e) || !SolveAxis(xs, ys, ty, b, d, f)) return false;
    r_transform = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                   static_cast<float>(d), static_cast<float>(e), static_cast<float>(f)};
    return true;
}

bool XoGSolveLinearPair(double p1, double q1, double r1, double p2, double q2, double r2, double& r_u,
                        double& r_v) {
    double det = p1 * q2 - p2 * q1;
    if (det == 0) return false;
    // Cramer's rule with the constants on the left-hand side. For u + v - 3 = 0 and u - v - 1 = 0,
    // det is -2, u is -4 / -2 = 2 and v then comes out as 1.
    double u = (q1 * r2 - q2 * r1) / det;
    double v = 0;
    double residual = 0;
    if (q1 != 0) {
        v = -(p1 * u + r1) / q1;
        residual = p2 * u + q2 * v + r2;
    } else {
        // q2 cannot be 0 here, because q1 is 0 and the determinant is not.
        v = -(p2 * u + r2) / q2;
        residual = p1 * u + q1 * v + r1;
    }
    if (residual != 0) return false;
    r_u = u;
    r_v = v;
    return true;
}

XoGPoint XoGAffineTransformApplyToPoint(XoGPoint point, XoGAffineTransform t) {
    return {t.a * point.x + t.c * point.y + t.tx, t.b * point.x + t.d * point.y + t.ty};
}

XoGSize XoGAffineTransformApplyToSize(XoGSize size, XoGAffineTransform t) {
    return {t.a * size.width + t.c * size.height, t.b * size.width + t.d * size.height};
}

XoGRectangle XoGAffineTransformApplyToRectangle(XoGRectangle rect, XoGAffineTransform t) {
    // The exact test sends a rotation by 180 degrees to the corner path, since its sine is about
    // -8.7e-8 rather than 0.
    if (t.b == 0 && t.c == 0)
        return {t.a * rect.x + t.tx, t.d * rect.y + t.ty, t.a * rect.width, t.d * rect.height};
    XoGPoint corners[4] = {{rect.x, rect.y},
                           {rect.x + rect.width, rect.y},
                           {rect.x, rect.y + rect.height},
                           {rect.x + rect.width, rect.y + rect.height}};
    XoGPoint first = XoGAffineTransformApplyToPoint(corners[0], t);
    // Starting from a real corner avoids sentinel limits. A quarter turn {0, 1, -1, 0, 0, 0} of a
    // 2 × 1 rectangle at the origin gives left -1, top 0, width 1 and height 2.
    float left = first.x, right = first.x, top = first.y, bottom = first.y;
    for (int i = 1; i < 4; ++i) {
        XoGPoint p = XoGAffineTransformApplyToPoint(corners[i], t);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

XoGIntegerRectangle XoGAffineTransformApplyToIntegerRectangle(XoGIntegerRectangle rect,
                                                              XoGAffineTransform t) {
    // A float holds integers exactly up to 16777216; larger coordinates may be rounded before they
    // are mapped.
    XoGRectangle r = {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
                      static_cast<float>(rect.height)};
    return XoGRectangleGetIntegerBounds(XoGAffineTransformApplyToRectangle(r, t));
}

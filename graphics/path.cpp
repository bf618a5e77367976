// Paths: the handle, copies, the building operations and the arc builders.
#include "graphics/path.h"

#include "foundation/values/memory.h"
#include "graphics/internal/raster_path.h"

#include <algorithm>
#include <cmath>
#include <new>

// Wraps a raster path in a counted handle with a validity and a mutability flag, and turns shapes
// and arcs into calls on that raster path. Most building operations pass a lambda to Build, which
// checks the flags, runs it and records the outcome in valid, so callers test validity once at the
// end. Curved shapes go through BuildArc and ArcPiece as cubics; endpoint arcs first pass through
// Frame and ArcFromCentre to find their centre. Copies share an immutable handle by raising its
// count and duplicate a mutable one. Subpath copying walks the source with XoGPathIterate and
// replays it through the public building operations.
struct XoGPath {
    XoGRasterPath path;
    // Starts at 1; once it is 0, Build returns early and no longer writes it, so a failure sticks.
    uint8_t valid = 1;
    // Goes from 1 to 0 when a copy is made immutable or a sole owner's path is frozen in place.
    uint8_t mutable_ = 1;
    // The initial 1 is the creator's own reference, which Release gives back.
    int32_t references = 1;
};

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

// How the first piece of an arc joins the path: kNone takes the current point as the arc's start,
// kMove begins a contour there, kLine draws a line to it.
enum class LeadIn { kNone, kMove, kLine };

// Runs a building operation under the validity rule: nothing on a null or invalid path; on a
// mutable one the operation runs; the flag then becomes whether the path is mutable and the
// operation succeeded.
template <typename Operation> void Build(XoGPath* path, Operation operation) {
    if (path == nullptr || path->valid == 0) return;
    // The operation is not run on an immutable path, yet the flag is still cleared. Nothing is
    // rolled back either: if a compound operation fails halfway, the segments it already added
    // stay in the path.
    bool done = path->mutable_ != 0 && operation(path->path);
    path->valid = done ? 1 : 0;
}

struct Arc {
    float cx, cy, rx, ry;
    float rotation; // radians
};

// Takes u and v along the ellipse's own axes, turns them by the rotation and then shifts them by
// the centre. With a rotation of a quarter turn, (1, 0) lands at (cx, cy + 1).
XoGPoint Place(const Arc& arc, float u, float v) {
    float cos = static_cast<float>(std::cos(double{arc.rotation}));
    float sin = static_cast<float>(std::sin(double{arc.rotation}));
    return {arc.cx + u * cos - v * sin, arc.cy + v * cos + u * sin};
}

// One piece of at most a quarter turn from angle t0 through q, as one cubic.
bool ArcPiece(XoGRasterPath& path, const Arc& arc, float t0, float q, LeadIn lead_in) {
    // The control distance for a cubic that follows an arc of angle q, about 0.5523 for a quarter
    // turn. A negative q makes k negative, which flips the control points, so both directions
    // share the formulas below.
    float k = static_cast<float>(4.0 / 3.0 * std::tan(double{q / 4.0f}));
    float t1 = t0 + q;
    float cos0 = static_cast<float>(std::cos(double{t0})), sin0 = static_cast<float>(std::sin(double{t0}));
    float cos1 = static_cast<float>(std::cos(double{t1})), sin1 = static_cast<float>(std::sin(double{t1}));
    float rx = arc.rx, ry = arc.ry;
    XoGPoint start = Place(arc, rx * cos0, ry * sin0);
    XoGPoint c1 = Place(arc, rx * cos0 - k * rx * sin0, ry * sin0 + k * ry * cos0);
    XoGPoint c2 = Place(arc, rx * cos1 + k * rx * sin1, ry * sin1 - k * ry * cos1);
    XoGPoint end = Place(arc, rx * cos1, ry * sin1);
    if (lead_in == LeadIn::kMove && !path.moveTo(start)) return false;
    if (lead_in == LeadIn::kLine && !path.lineTo(start)) return false;
    return path.cubicTo(c1, c2, end);
}

// The arc builder: start angle s and sweep w in radians, cut into pieces of a quarter turn.
bool BuildArc(XoGRasterPath& path, const Arc& arc, float s, float w, LeadIn lead_in) {
    // Drops whole turns from the start, so 450 degrees starts at 90; the sweep is not reduced, and
    // 720 degrees gives eight pieces. A zero sweep adds nothing, not even the lead-in, and still
    // succeeds.
    s = std::fmod(s, kTwoPi);
    if (w > 0) {
        while (w > 0) {
            // A sweep of 200 degrees becomes pieces of 90, 90 and 20. As a float kTwoPi is exactly
            // four times kHalfPi, so a full turn gives four pieces with no sliver left over.
            float q = w < kHalfPi ? w : kHalfPi;
            if (!ArcPiece(path, arc, s, q, lead_in)) return false;
            // Later pieces start where the previous one ended; another lead-in would break the
            // contour or add empty lines.
            lead_in = LeadIn::kNone;
            s += q;
            w -= q;
        }
    } else if (w < 0) {
        while (w < 0) {
            // The mirror of the positive case: -200 degrees becomes -90, -90 and -20.
            float q = -std::min(-w, kHalfPi);
            if (!ArcPiece(path, arc, s, q, lead_in)) return false;
            lead_in = LeadIn::kNone;
            s += q;
            w -= q;
        }
    }
    return true;
}

float Radians(float degrees) {
    return XoGDegreesToRadians(degrees);
}

// The sweep of an arc from start to end degrees.
float Sweep(float start, float end) {
    // Signed and not wrapped: 350 to 10 degrees sweeps 340 backwards, not 20 forwards.
    return Radians(end - start);
}

// Falls back to the origin when the path has no point. The arc operations ignore the answer and
// simply continue from (0, 0) in that case.
bool LastPoint(const XoGRasterPath& path, XoGPoint& r_point) {
    if (path.lastPoint(r_point)) return true;
    r_point = {0, 0};
    return false;
}

double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// The unsigned angle, 0 to pi; callers take the direction from a cross product. Both vectors need
// a length above zero.
double AngleBetween(double ux, double uy, double vx, double vy) {
    double cosine = (ux * vx + uy * vy) / (Length(ux, uy) * Length(vx, vy));
    // Rounding can push the cosine of parallel vectors just past 1, where acos would give NaN.
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

// Steps 3 and 4 of the endpoint conversion: the start point turned into the ellipse's frame, the
// radii made positive and, when too small, enlarged, and the root factor of the centre.
struct EndpointFrame {
    XoGPoint p0, p1;
    double x, y;   // (P0 − M) turned by −φ
    double rx, ry; // possibly enlarged
    double factor; // 0 when enlarged
    bool enlarged;
};

// Needs non-zero radii and two different points, since it divides by the radii and by a sum that
// is zero when the points coincide. The callers handle both cases before coming here.
EndpointFrame Frame(XoGPoint p0, XoGPoint p1, float rx, float ry, float rotation) {
    // Value initialisation leaves factor at 0 and enlarged false, which the branches below rely
    // on.
    EndpointFrame f{};
    f.p0 = p0;
    f.p1 = p1;
    double mx = (double{p0.x} + p1.x) / 2, my = (double{p0.y} + p1.y) / 2;
    double dx = p0.x - mx, dy = p0.y - my;
    double cos = std::cos(-double{rotation}), sin = std::sin(-double{rotation});
    f.x = dx * cos - dy * sin;
    f.y = dy * cos + dx * sin;
    f.rx = std::fabs(double{rx});
    f.ry = std::fabs(double{ry});
    // Above 1, the ellipse is too small to reach both points. For points 10 apart and radii of 3,
    // lambda is 25/9, so the radii grow by 5/3 to 5 and the centre falls on the midpoint.
    double lambda = f.y * f.y / (f.ry * f.ry) + f.x * f.x / (f.rx * f.rx);
    if (lambda > 1) {
        double scale = std::sqrt(lambda);
        f.rx *= scale;
        f.ry *= scale;
        f.enlarged = true;
    } else {
        double rx2 = f.rx * f.rx, ry2 = f.ry * f.ry;
        double numerator = rx2 * ry2 - rx2 * f.y * f.y - ry2 * f.x * f.x;
        double denominator = ry2 * f.x * f.x + rx2 * f.y * f.y;
        // The quotient equals 1/lambda - 1, which rounding can take below zero when the ellipse
        // barely fits. For points (0, 0) and (6, 0) with radii of 5 it is 400/225, so the factor
        // is 4/3 and the centre lies 4 from the chord.
        f.factor = std::sqrt(std::max(0.0, numerator / denominator));
    }
    return f;
}

// Steps 5 to 7: the centre turned back and moved, the angles, and the arc.
bool ArcFromCentre(XoGRasterPath& path, const EndpointFrame& f, double cx, double cy, float rotation,
                   bool sweep) {
    double cos = std::cos(double{rotation}), sin = std::sin(double{rotation});
    double mx = (double{f.p0.x} + f.p1.x) / 2, my = (double{f.p0.y} + f.p1.y) / 2;
    double centre_x = cx * cos - cy * sin + mx;
    double centre_y = cy * cos + cx * sin + my;
    // The vectors from the centre to the start and end points, scaled so that the ellipse becomes
    // a unit circle. The end point is (-x, -y) because the frame's origin is the midpoint.
    double ux = (f.x - cx) / f.rx, uy = (f.y - cy) / f.ry;
    double vx = (-f.x - cx) / f.rx, vy = (-f.y - cy) / f.ry;
    double theta = std::acos(std::clamp(ux / Length(ux, uy), -1.0, 1.0));
    if (uy < 0) theta = -theta;
    double delta = AngleBetween(ux, uy, vx, vy);
    // The cross product gives the shorter way round its sign.
    if (ux * vy - uy * vx < 0) delta = -delta;
    delta = std::fmod(delta, double{kTwoPi});
    // Forces the direction asked for by going the long way when needed: -90 degrees becomes 270.
    // This also settles half turns, where the cross product is zero or mere rounding noise.
    if (sweep && delta < 0) delta += kTwoPi;
    if (!sweep && delta > 0) delta -= kTwoPi;
    Arc arc = {static_cast<float>(centre_x), static_cast<float>(centre_y), static_cast<float>(f.rx),
               static_cast<float>(f.ry), rotation};
    // No lead-in, because the arc begins at the current point from which the frame was computed.
    return BuildArc(path, arc, static_cast<float>(theta), static_cast<float>(delta), LeadIn::kNone);
}

bool EllipticArcWithFlags(XoGRasterPath& path, float rx, float ry, float rotation, bool large_arc, bool sweep,
                          XoGPoint end) {
    if (rx == 0 || ry == 0) return path.lineTo(end);
    XoGPoint p0;
    LastPoint(path, p0);
    if (p0.x == end.x && p0.y == end.y) return true;
    EndpointFrame f = Frame(p0, end, rx, ry, rotation);
    double cx = 0, cy = 0;
    if (!f.enlarged) {
        // Two ellipses of this size pass through both points, with centres on opposite sides of
        // the chord; equal flags select the negative root. For (0, 0) to (6, 0) with radii of 5,
        // equal flags put the centre at (3, -4) and different ones at (3, 4).
        double factor = large_arc == sweep ? -f.factor : f.factor;
        cx = factor * f.rx * f.y / f.ry;
        cy = -factor * f.ry * f.x / f.rx;
    }
    return ArcFromCentre(path, f, cx, cy, rotation, sweep);
}

// Drops one reference; the last one runs the destructor by hand, since the object was placed into
// a block from XoMemoryNew, and then frees that block.
void Release(XoGPath* path) {
    if (path == nullptr || --path->references != 0) return;
    path->~XoGPath();
    XoMemoryDelete(path);
}

bool NewPath(XoGPath*& r_path) {
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(XoGPath), block)) return false;
    r_path = new (block) XoGPath;
    return true;
}

// A new path with the input's contours appended, mutable or not; null when it cannot be made.
XoGPath* Duplicate(const XoGPath* path, bool mutable_) {
    XoGPath* copy = nullptr;
    if (!NewPath(copy)) return nullptr;
    // Works on the raster path directly instead of through Build, so a failure is reported by the
    // null result, and the half-made copy is released first.
    if (!copy->path.addPath(path->path)) {
        Release(copy);
        return nullptr;
    }
    copy->path.setFillType(path->path.fillType());
    copy->mutable_ = mutable_ ? 1 : 0;
    return copy;
}

} // namespace

bool XoGPathCreateMutable(XoGPath*& r_path) {
    r_path = nullptr;
    return NewPath(r_path);
}

XoGPath* XoGPathRetain(XoGPath* path) {
    if (path != nullptr) ++path->references;
    return path;
}

void XoGPathRelease(XoGPath* path) {
    Release(path);
}

bool XoGPathIsValid(const XoGPath* path) {
    return path != nullptr && path->valid != 0;
}

bool XoGPathIsMutable(const XoGPath* path) {
    // Unlike XoGPathIsValid, this and the two queries below need a path that is not null.
    return path->mutable_ != 0;
}

bool XoGPathIsEmpty(const XoGPath* path) {
    return path->path.isEmpty();
}

bool XoGPathIsEqualTo(const XoGPath* path, const XoGPath* other) {
    // Compares the raster paths only; validity, mutability and reference counts play no part.
    return path->path.equals(other->path);
}

// An immutable path comes back as the same handle with one more reference, so the caller must
// release both. A mutable one is duplicated, and later building on it does not reach the copy.
bool XoGPathCopy(XoGPath* path, XoGPath*& r_copy) {
    r_copy = nullptr;
    if (!XoGPathIsValid(path)) return false;
    if (path->mutable_ == 0) {
        r_copy = XoGPathRetain(path);
        return true;
    }
    r_copy = Duplicate(path, false);
    return r_copy != nullptr;
}

// Consumes the caller's reference only on success; after false the caller still owns the path.
bool XoGPathCopyAndRelease(XoGPath* path, XoGPath*& r_copy) {
    r_copy = nullptr;
    if (!XoGPathIsValid(path)) return false;
    if (path->mutable_ == 0) {
        r_copy = path;
        return true;
    }
    // With a single owner the path can be frozen in place, which saves duplicating the contours.
    // With more owners, the others would find their mutable path suddenly immutable, so a copy is
    // made instead.
    if (path->references == 1) {
        path->mutable_ = 0;
        r_copy = path;
        return true;
    }
    if (!XoGPathCopy(path, r_copy)) return false;
    Release(path);
    return true;
}

bool XoGPathMutableCopy(XoGPath* path, XoGPath*& r_copy) {
    r_copy = nullptr;
    if (!XoGPathIsValid(path)) return false;
    r_copy = Duplicate(path, true);
    return r_copy != nullptr;
}

// Duplicates even when the caller is the sole owner, and keeps the caller's reference on failure.
bool XoGPathMutableCopyAndRelease(XoGPath* path, XoGPath*& r_copy) {
    if (!XoGPathMutableCopy(path, r_copy)) return false;
    Release(path);
    return true;
}

namespace {

struct SubpathCopy {
    XoGPath* target;
    // Signed and 64 bits wide, so that -1, meaning no move seen yet, compares below any first.
    int64_t contour;
    uint32_t first;
    uint32_t last;
    // Tells a walk that ended on purpose past the last contour from one that failed, as both make
    // XoGPathIterate return false.
    bool stopped;
};

bool ReplaySubpath(void* context, uint32_t command, const XoGPoint* p, uint32_t) {
    SubpathCopy& copy = *static_cast<SubpathCopy*>(context);
    // Counted before the range checks, so that a move already belongs to the contour it opens.
    // With first and last both 1, the move of contour 1 is copied and the move of contour 2 stops
    // the walk.
    if (command == kXoGPathCommandMoveTo) ++copy.contour;
    if (command == kXoGPathCommandEnd) return true;
    if (copy.contour < copy.first) return true;
    if (copy.contour > copy.last) {
        copy.stopped = true;
        return false;
    }
    XoGPath* t = copy.target;
    switch (command) {
    case kXoGPathCommandMoveTo:
        XoGPathMoveTo(t, p[0].x, p[0].y);
        break;
    case kXoGPathCommandLineTo:
        XoGPathLineTo(t, p[0].x, p[0].y);
        break;
    case kXoGPathCommandQuadraticTo:
        XoGPathQuadraticTo(t, p[0].x, p[0].y, p[1].x, p[1].y);
        break;
    case kXoGPathCommandCubicTo:
        XoGPathCubicTo(t, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        break;
    case kXoGPathCommandClose:
        XoGPathCloseSubpath(t);
        break;
    }
    // The building operations return nothing, so the target's flag is what shows a failed step and
    // ends the walk.
    return XoGPathIsValid(t);
}

} // namespace

bool XoGPathMutableCopySubpaths(XoGPath* path, uint32_t first, uint32_t last, XoGPath*& r_copy) {
    r_copy = nullptr;
    XoGPath* copy = nullptr;
    if (!XoGPathCreateMutable(copy)) return false;
    SubpathCopy state = {copy, -1, first, last, false};
    bool finished = XoGPathIterate(path, ReplaySubpath, &state);
    // A null or invalid source also ends here, because the walk fails without setting stopped. A
    // range beyond the last contour, or with first above last, succeeds with an empty path.
    if ((!finished && !state.stopped) || !XoGPathIsValid(copy)) {
        Release(copy);
        return false;
    }
    r_copy = copy;
    return true;
}

bool XoGPathGetCurrentPoint(const XoGPath* path, XoGPoint& r_point) {
    return path != nullptr && path->path.lastPoint(r_point);
}

bool XoGPathGetBoundingBox(const XoGPath* path, XoGRectangle& r_box) {
    if (!XoGPathIsValid(path)) return false;
    r_box = path->path.bounds();
    return true;
}

// Changes the points in place, so every holder of the handle sees it. An immutable path is refused
// with false and stays valid, as this does not go through Build.
bool XoGPathTransform(XoGPath* path, const XoGAffineTransform& transform) {
    if (!XoGPathIsValid(path) || path->mutable_ == 0) return false;
    path->path.transform(transform);
    return true;
}

bool XoGPathIterate(const XoGPath* path, XoGPathIterateCallback callback, void* context) {
    if (!XoGPathIsValid(path)) return false;
    XoGRasterPathIterator walk(path->path);
    XoGPathVerb verb;
    XoGPoint points[3];
    uint32_t count = 0;
    while (walk.next(verb, points, count)) {
        // Close is the default, which is why its case below has nothing to set.
        uint32_t command = kXoGPathCommandClose;
        switch (verb) {
        case XoGPathVerb::kMove:
            command = kXoGPathCommandMoveTo;
            break;
        case XoGPathVerb::kLine:
            command = kXoGPathCommandLineTo;
            break;
        case XoGPathVerb::kQuadratic:
            command = kXoGPathCommandQuadraticTo;
            break;
        case XoGPathVerb::kCubic:
            command = kXoGPathCommandCubicTo;
            break;
        case XoGPathVerb::kClose:
            break;
        }
        // The points array is reused for each segment, so a callback must copy what it wants to
        // keep. Answering false ends the walk at once, without the final end command.
        if (!callback(context, command, points, count)) return false;
    }
    return callback(context, kXoGPathCommandEnd, nullptr, 0);
}

void XoGPathMoveTo(XoGPath* path, float x, float y) {
    Build(path, [&](XoGRasterPath& p) { return p.moveTo({x, y}); });
}

void XoGPathLineTo(XoGPath* path, float x, float y) {
    Build(path, [&](XoGRasterPath& p) { return p.lineTo({x, y}); });
}

void XoGPathQuadraticTo(XoGPath* path, float cx, float cy, float x, float y) {
    Build(path, [&](XoGRasterPath& p) { return p.quadraticTo({cx, cy}, {x, y}); });
}

void XoGPathCubicTo(XoGPath* path, float c1x, float c1y, float c2x, float c2y, float x, float y) {
    Build(path, [&](XoGRasterPath& p) { return p.cubicTo({c1x, c1y}, {c2x, c2y}, {x, y}); });
}

void XoGPathCloseSubpath(XoGPath* path) {
    Build(path, [&](XoGRasterPath& p) { return p.close(); });
}

void XoGPathAddLine(XoGPath* path, float x1, float y1, float x2, float y2) {
    Build(path, [&](XoGRasterPath& p) { return p.moveTo({x1, y1}) && p.lineTo({x2, y2}); });
}

void XoGPathAddRectangle(XoGPath* path, float x, float y, float width, float height) {
    Build(path, [&](XoGRasterPath& p) { return p.addRectangle(x, y, x + width, y + height); });
}

void XoGPathAddRoundedRectangle(XoGPath* path, float x, float y, float width, float height, float rx,
                                float ry) {
    Build(path, [&](XoGRasterPath& p) { return p.addRoundedRectangle(x, y, x + width, y + height, rx, ry); });
}

void XoGPathAddEllipse(XoGPath* path, float cx, float cy, float rx, float ry, float rotation) {
    Build(path, [&](XoGRasterPath& p) {
        // An unturned ellipse is left to the raster path's own oval; a turned one is built from
        // four cubics starting at angle 0.
        if (rotation == 0) return p.addOval(cx - rx, cy - ry, cx + rx, cy + ry);
        return BuildArc(p, {cx, cy, rx, ry, Radians(rotation)}, 0, kTwoPi, LeadIn::kMove);
    });
}

void XoGPathAddArc(XoGPath* path, float cx, float cy, float rx, float ry, float rotation, float start,
                   float end) {
    Build(path, [&](XoGRasterPath& p) {
        return BuildArc(p, {cx, cy, rx, ry, Radians(rotation)}, Radians(start), Sweep(start, end),
                        LeadIn::kMove);
    });
}

void XoGPathAddSector(XoGPath* path, float cx, float cy, float rx, float ry, float rotation, float start,
                      float end) {
    Build(path, [&](XoGRasterPath& p) {
        // The move to the centre comes first so that the line lead-in draws one straight edge and
        // the close draws the other.
        return p.moveTo({cx, cy}) &&
               BuildArc(p, {cx, cy, rx, ry, Radians(rotation)}, Radians(start), Sweep(start, end),
                        LeadIn::kLine) &&
               p.close();
    });
}

void XoGPathAddSegment(XoGPath* path, float cx, float cy, float rx, float ry, float rotation, float start,
                       float end) {
    Build(path, [&](XoGRasterPath& p) {
        XoGPoint last;
        // Without a rotation the chord joins the current point, when there is one.
        LeadIn lead_in = rotation == 0 && p.lastPoint(last) ? LeadIn::kLine : LeadIn::kMove;
        return BuildArc(p, {cx, cy, rx, ry, Radians(rotation)}, Radians(start), Sweep(start, end), lead_in) &&
               p.close();
    });
}

void XoGPathAddPolygon(XoGPath* path, const XoGPoint* points, uint32_t count) {
    Build(path, [&](XoGRasterPath& p) { return p.addPolygon(points, count, true); });
}

void XoGPathAddPolyline(XoGPath* path, const XoGPoint* points, uint32_t count) {
    Build(path, [&](XoGRasterPath& p) { return p.addPolygon(points, count, false); });
}

void XoGPathAddPath(XoGPath* path, const XoGPath* other) {
    if (path == nullptr || path->valid == 0) return;
    // An invalid or null source invalidates the target, so the failure carries over into the
    // combined path.
    if (!XoGPathIsValid(other)) {
        path->valid = 0;
        return;
    }
    Build(path, [&](XoGRasterPath& p) { return p.addPath(other->path); });
}

void XoGPathArcTo(XoGPath* path, XoGPoint p1, XoGPoint p2, float radius) {
    // Returns before Build on an immutable path, so this operation leaves its flag alone.
    if (path == nullptr || path->valid == 0 || path->mutable_ == 0) return;
    Build(path, [&](XoGRasterPath& p) {
        XoGPoint p0;
        LastPoint(p, p0);
        // Both vectors point away from the corner p1, one back to the current point and one on to
        // p2.
        double ax = double{p0.x} - p1.x, ay = double{p0.y} - p1.y;
        double bx = double{p2.x} - p1.x, by = double{p2.y} - p1.y;
        double turn = AngleBetween(ax, ay, bx, by);
        if (by * ax - bx * ay < 0) turn = -turn;
        // How far from the corner the circle touches both lines. From (0, 0) by (10, 0) to (10,
        // 10) with radius 5, turn is -90 degrees and the distance 5, so the arc runs from (5, 0)
        // to (10, 5) about (5, 5).
        double distance = std::fabs(radius / std::tan(turn / 2));
        double la = Length(ax, ay), lb = Length(bx, by);
        // When a side is not longer than that distance, its far end stands in for the tangent
        // point.
        XoGPoint t1 = la > distance ? XoGPoint{static_cast<float>(p1.x + ax * (distance / la)),
                                               static_cast<float>(p1.y + ay * (distance / la))}
                                    : p0;
        XoGPoint t2 = lb > distance ? XoGPoint{static_cast<float>(p1.x + bx * (distance / lb)),
                                               static_cast<float>(p1.y + by * (distance / lb))}
                                    : p2;
        return p.lineTo(t1) && EllipticArcWithFlags(p, radius, radius, 0, false, turn < 0, t2) &&
               p.lineTo(p2);
    });
}

void XoGPathEllipticArcToWithFlags(XoGPath* path, float rx, float ry, float rotation, bool large_arc,
                                   bool sweep, XoGPoint end) {
    Build(path, [&](XoGRasterPath& p) {
        return EllipticArcWithFlags(p, rx, ry, Radians(rotation), large_arc, sweep, end);
    });
}

void XoGPathEllipticArcTo(XoGPath* path, float rx, float ry, float rotation, XoGPoint end) {
    Build(path, [&](XoGRasterPath& p) {
        float phi = Radians(rotation);
        if (rx == 0 || ry == 0) return p.lineTo(end);
        XoGPoint p0;
        LastPoint(p, p0);
        if (p0.x == end.x && p0.y == end.y) return true;
        EndpointFrame f = Frame(p0, end, rx, ry, phi);
        double c1x = 0, c1y = 0;
        if (!f.enlarged) {
            c1x = f.factor * f.rx * f.y / f.ry;
            c1y = -f.factor * f.ry * f.x / f.rx;
        }
        double c2x = -c1x, c2y = -c1y;
        XoGPoint q = {0, 0};
        uint32_t count = p.pointCount();
        // The point before the current one gives the direction in which the path arrives: a line's
        // start or a curve's last control point. With fewer than two points the origin is used.
        if (count >= 2) q = p.point(count - 2);
        double cx = c1x, cy = c1y;
        bool sweep = true;
        // Without an arrival direction, the first centre and a positive sweep stand.
        if (!(q.x == p0.x && q.y == p0.y)) {
            double cos = std::cos(-double{phi}), sin = std::sin(-double{phi});
            double ddx = double{p0.x} - q.x, ddy = double{p0.y} - q.y;
            double dx = ddx * cos - ddy * sin, dy = ddy * cos + ddx * sin;
            auto deviation = [&](double centre_x, double centre_y, double& r_alpha) {
                double ux = (f.x - centre_x) / f.rx, uy = (f.y - centre_y) / f.ry;
                // The ellipse's tangent at the start point, in the direction of decreasing angle.
                double tx = uy * f.rx, ty = -ux * f.ry;
                r_alpha = std::fabs(AngleBetween(dx, dy, tx, ty));
                // Measures how far the tangent line is from the arrival direction, whichever way
                // it is travelled; r_alpha keeps the way for the sweep.
                return std::min(r_alpha, kPi - r_alpha);
            };
            double alpha1 = 0, alpha2 = 0;
            double d1 = deviation(c1x, c1y, alpha1);
            double d2 = deviation(c2x, c2y, alpha2);
            if (d2 < d1) {
                cx = c2x;
                cy = c2y;
                // An angle above a quarter turn means the path arrives against the decreasing
                // direction, so the sweep is positive. Arriving at (10, 0) from (0, 0), with end
                // (10, 10) and radii of 5, alpha is pi and the arc bulges right through (15, 5).
                sweep = kPi - alpha2 < alpha2;
            } else {
                sweep = kPi - alpha1 < alpha1;
            }
        }
        return ArcFromCentre(p, f, cx, cy, phi, sweep);
    });
}

// Changes made through this reference bypass Build, so neither flag is checked or updated. The
// reference is good only while the handle lives.
XoGRasterPath& XoGPathGetRasterPath(XoGPath* path) {
    return path->path;
}

const XoGRasterPath& XoGPathGetRasterPath(const XoGPath* path) {
    return path->path;
}

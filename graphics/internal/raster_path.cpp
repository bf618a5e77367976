// Path storage and its walk.
#include "graphics/internal/raster_path.h"

#include "foundation/values/memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The cubic control distance of a quarter ellipse: 4/3 · tan(π/8).
constexpr float kQuarterArc = 0.5522847498f;

// The comparison is exact, with no tolerance. A NaN coordinate equals nothing, itself included, so
// a path holding one is not even equal to itself.
bool Same(XoGPoint p, XoGPoint q) {
    return p.x == q.x && p.y == q.y;
}

// Grows an array to hold `needed` elements (doubling), through the memory primitives.
template <typename T> bool Grow(T*& x_array, uint32_t& x_capacity, uint64_t needed) {
    // Capacity 0 with 5 needed becomes 16, 16 with 17 needed becomes 32, and 16 with 100 needed
    // becomes exactly 100.
    if (needed <= x_capacity) return true;
    // Any capacity that has to grow is below this limit too, so doubling it cannot overflow 32
    // bits.
    if (needed > UINT32_MAX / 2) return false;
    uint32_t grown = std::max<uint32_t>(static_cast<uint32_t>(needed), x_capacity < 8 ? 16 : x_capacity * 2);
    T* resized = nullptr;
    if (!XoMemoryReallocateTyped(x_array, grown, resized)) return false;
    // Array and capacity change together and only after the reallocation succeeded, so a false
    // answer leaves both as they were.
    x_array = resized;
    x_capacity = grown;
    return true;
}

// Verbs and points sit in separate arrays, and this count is what keeps them in step: anyone
// walking the verbs must advance by it in the points. A segment's start is not stored with it, so
// a cubic counts 3, not 4.
uint32_t PointsOf(XoGPathVerb verb) {
    switch (verb) {
    case XoGPathVerb::kMove:
    case XoGPathVerb::kLine:
        return 1;
    case XoGPathVerb::kQuadratic:
        return 2;
    case XoGPathVerb::kCubic:
        return 3;
    case XoGPathVerb::kClose:
        break;
    }
    return 0;
}

} // namespace

XoGRasterPath::~XoGRasterPath() {
    XoMemoryDeallocate(m_verbs);
    XoMemoryDeallocate(m_points);
}

// The arguments are additions to the current counts, summed in 64 bits so the sum cannot wrap. If
// the verbs grow and the points do not, the path's contents are still unchanged; only spare room
// was gained.
bool XoGRasterPath::reserve(uint32_t verbs, uint32_t points) {
    return Grow(m_verbs, m_verb_capacity, uint64_t{m_verb_count} + verbs) &&
           Grow(m_points, m_point_capacity, uint64_t{m_point_count} + points);
}

bool XoGRasterPath::append(XoGPathVerb verb, const XoGPoint* points, uint32_t count) {
    if (!reserve(1, count)) return false;
    // Recorded before the point is stored, when the point count is still the index the move's
    // point will get.
    if (verb == XoGPathVerb::kMove) m_last_move = m_point_count;
    m_verbs[m_verb_count++] = static_cast<uint8_t>(verb);
    for (uint32_t i = 0; i < count; ++i)
        m_points[m_point_count++] = points[i];
    return true;
}

bool XoGRasterPath::injectMove() {
    if (m_verb_count > 0 && m_verbs[m_verb_count - 1] != static_cast<uint8_t>(XoGPathVerb::kClose))
        return true;
    // After move (1, 1), line, close, a further line starts with an inserted move to (1, 1).
    // Without any point there is nothing to index, hence the origin.
    XoGPoint start = m_point_count > 0 ? m_points[m_last_move] : XoGPoint{0, 0};
    return append(XoGPathVerb::kMove, &start, 1);
}

bool XoGRasterPath::moveTo(XoGPoint p) {
    return append(XoGPathVerb::kMove, &p, 1);
}

bool XoGRasterPath::lineTo(XoGPoint p) {
    // Room for a possible injected move as well as the line is secured up front. The two appends
    // then cannot fail, which is why the result of injectMove is ignored, and a failure cannot
    // leave a stray move behind. The quadratic and cubic versions do the same with 3 and 4 points.
    if (!reserve(2, 2)) return false;
    injectMove();
    return append(XoGPathVerb::kLine, &p, 1);
}

bool XoGRasterPath::quadraticTo(XoGPoint control, XoGPoint end) {
    if (!reserve(2, 3)) return false;
    injectMove();
    XoGPoint points[2] = {control, end};
    return append(XoGPathVerb::kQuadratic, points, 2);
}

bool XoGRasterPath::cubicTo(XoGPoint control1, XoGPoint control2, XoGPoint end) {
    if (!reserve(2, 4)) return false;
    injectMove();
    XoGPoint points[3] = {control1, control2, end};
    return append(XoGPathVerb::kCubic, points, 3);
}

bool XoGRasterPath::close() {
    // With no contour to close, nothing is stored and the call still succeeds.
    if (m_verb_count == 0) return true;
    XoGPathVerb last = static_cast<XoGPathVerb>(m_verbs[m_verb_count - 1]);
    // A close right after a move or another close closes nothing.
    if (last == XoGPathVerb::kClose) return true;
    return append(XoGPathVerb::kClose, nullptr, 0);
}

bool XoGRasterPath::addRectangle(float left, float top, float right, float bottom) {
    // One move, three lines and a close; the close itself draws the left edge.
    if (!reserve(5, 4)) return false;
    moveTo({left, top});
    lineTo({right, top});
    lineTo({right, bottom});
    lineTo({left, bottom});
    return close();
}

bool XoGRasterPath::addOval(float left, float top, float right, float bottom) {
    // One move, four cubics and a close make 6 verbs and 1 + 4 × 3 = 13 points.
    if (!reserve(6, 13)) return false;
    float cx = left + (right - left) / 2, cy = top + (bottom - top) / 2;
    // Distances of the control points from the axis ends: an oval 100 wide has a half width of 50,
    // so kx is about 27.6.
    float kx = (right - left) / 2 * kQuarterArc, ky = (bottom - top) / 2 * kQuarterArc;
    // From the right end, clockwise on the screen: bottom, left, top.
    moveTo({right, cy});
    cubicTo({right, cy + ky}, {cx + kx, bottom}, {cx, bottom});
    cubicTo({cx - kx, bottom}, {left, cy + ky}, {left, cy});
    cubicTo({left, cy - ky}, {cx - kx, top}, {cx, top});
    cubicTo({cx + kx, top}, {right, cy - ky}, {right, cy});
    return close();
}

bool XoGRasterPath::addRoundedRectangle(float left, float top, float right, float bottom, float rx,
                                        float ry) {
    float width = right - left, height = bottom - top;
    // Radii are limited to half a side so that opposite corners cannot overlap: in a 20 by 10 box,
    // radii of 8 and 8 become 8 and 5. The absolute value keeps the limit positive when the edges
    // are given in reverse.
    rx = std::min(rx, std::fabs(width) / 2);
    ry = std::min(ry, std::fabs(height) / 2);
    // Written as negated comparisons so that a NaN radius, like a zero or negative one, gives
    // plain corners.
    if (!(rx > 0) || !(ry > 0)) return addRectangle(left, top, right, bottom);
    if (!reserve(10, 17)) return false;
    // Each control point lies on a side of the box, the radius minus this distance away from the
    // corner.
    float kx = rx * kQuarterArc, ky = ry * kQuarterArc;
    moveTo({left + rx, top});
    lineTo({right - rx, top});
    cubicTo({right - rx + kx, top}, {right, top + ry - ky}, {right, top + ry});
    lineTo({right, bottom - ry});
    cubicTo({right, bottom - ry + ky}, {right - rx + kx, bottom}, {right - rx, bottom});
    lineTo({left + rx, bottom});
    cubicTo({left + rx - kx, bottom}, {left, bottom - ry + ky}, {left, bottom - ry});
    lineTo({left, top + ry});
    cubicTo({left, top + ry - ky}, {left + rx - kx, top}, {left + rx, top});
    return close();
}

bool XoGRasterPath::addPolygon(const XoGPoint* points, uint32_t count, bool closed) {
    if (count == 0) return true;
    if (!reserve(count + 1, count)) return false;
    moveTo(points[0]);
    // Appending directly skips the check for an open contour, which the move just before has
    // already begun.
    for (uint32_t i = 1; i < count; ++i)
        append(XoGPathVerb::kLine, &points[i], 1);
    return closed ? close() : true;
}

// The fill type of this path stays as it is; only verbs and points are taken over. The counts are
// read first because for a self-append they are also this path's own counts.
bool XoGRasterPath::addPath(const XoGRasterPath& other) {
    uint32_t verbs = other.m_verb_count, points = other.m_point_count;
    // An empty path adds nothing (and may have no storage to copy from).
    if (verbs == 0) return true;
    if (!reserve(verbs, points)) return false;
    // Reserved first, so appending a path to itself reads storage that does not move.
    uint32_t base = m_point_count;
    std::memcpy(m_verbs + m_verb_count, other.m_verbs, verbs);
    std::memcpy(static_cast<void*>(m_points + m_point_count), other.m_points, sizeof(XoGPoint) * points);
    // The raw copy bypasses append, so the last move index is worked out here. With 4 points
    // already present and a single contour added, it becomes 4 + 0 = 4, and a segment after a
    // later close starts there.
    for (uint32_t i = 0, p = 0; i < verbs; ++i) {
        XoGPathVerb verb = static_cast<XoGPathVerb>(other.m_verbs[i]);
        if (verb == XoGPathVerb::kMove) m_last_move = base + p;
        p += PointsOf(verb);
    }
    m_verb_count += verbs;
    m_point_count += points;
    return true;
}

// Moving the control points is enough, since an affine map of a Bézier curve is the curve of the
// mapped points.
void XoGRasterPath::transform(const XoGAffineTransform& t) {
    for (uint32_t i = 0; i < m_point_count; ++i)
        m_points[i] = XoGAffineTransformApplyToPoint(m_points[i], t);
}

bool XoGRasterPath::equals(const XoGRasterPath& other) const {
    // Counts are compared before contents so that the element comparisons never run past the other
    // path's arrays.
    return m_fill_type == other.m_fill_type && m_verb_count == other.m_verb_count &&
           m_point_count == other.m_point_count &&
           std::equal(m_verbs, m_verbs + m_verb_count, other.m_verbs) &&
           std::equal(m_points, m_points + m_point_count, other.m_points, Same);
}

bool XoGRasterPath::lastPoint(XoGPoint& r_point) const {
    if (m_point_count == 0) return false;
    // This is the last point stored, which after a close is the end of the final segment and not
    // the contour's start.
    r_point = m_points[m_point_count - 1];
    return true;
}

XoGRectangle XoGRasterPath::bounds() const {
    if (m_point_count == 0) return {0, 0, 0, 0};
    float left = m_points[0].x, right = left, top = m_points[0].y, bottom = top;
    for (uint32_t i = 1; i < m_point_count; ++i) {
        left = std::min(left, m_points[i].x);
        right = std::max(right, m_points[i].x);
        top = std::min(top, m_points[i].y);
        bottom = std::max(bottom, m_points[i].y);
    }
    return {left, top, right - left, bottom - top};
}

bool XoGRasterPath::isFinite() const {
    for (uint32_t i = 0; i < m_point_count; ++i)
        if (!std::isfinite(m_points[i].x) || !std::isfinite(m_points[i].y)) return false;
    return true;
}

// Move (0, 0), move (5, 5), line to (5, 5), line to (9, 5), close is reported as move (5, 5), line
// to (9, 5), close. The position persists between calls, so the path must not change during a
// walk.
bool XoGRasterPathIterator::next(XoGPathVerb& r_verb, XoGPoint r_points[3], uint32_t& r_count) {
    while (m_verb < m_path.verbCount()) {
        XoGPathVerb verb = m_path.verb(m_verb);
        uint32_t count = PointsOf(verb);
        const XoGPoint* points = m_path.points() + m_point;
        switch (verb) {
        case XoGPathVerb::kMove:
            // A later move overwrites an unreported one, so only the last of a run can surface.
            m_move_point = m_last = points[0];
            m_move_pending = true;
            break;
        case XoGPathVerb::kLine:
        case XoGPathVerb::kQuadratic:
        case XoGPathVerb::kCubic: {
            bool degenerate = true;
            for (uint32_t i = 0; i < count; ++i)
                degenerate = degenerate && Same(points[i], m_last);
            if (degenerate) break;
            // Returning without advancing the verb or point index makes the next call meet the
            // same segment again, this time with no move pending.
            if (m_move_pending) {
                // The move is reported first; the segment on the next call.
                m_move_pending = false;
                r_verb = XoGPathVerb::kMove;
                r_points[0] = m_move_point;
                r_count = 1;
                return true;
            }
            m_last = points[count - 1];
            for (uint32_t i = 0; i < count; ++i)
                r_points[i] = points[i];
            r_verb = verb;
            r_count = count;
            m_point += count;
            ++m_verb;
            return true;
        }
        case XoGPathVerb::kClose:
            // A close is reported only if a segment was reported since the move. Setting the move
            // pending again lets later segments reopen the contour at the same start.
            if (!m_move_pending) {
                m_move_pending = true;
                m_last = m_move_point;
                ++m_verb;
                r_verb = XoGPathVerb::kClose;
                r_count = 0;
                return true;
            }
            break;
        }
        // Shared step for whatever was not reported: moves, degenerate segments and skipped
        // closes.
        m_point += count;
        ++m_verb;
    }
    return false;
}

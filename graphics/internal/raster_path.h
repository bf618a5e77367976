// The raster back end's path: verbs and points in user space with a fill type, the storage
// behind the layer's paths. Growth goes through the foundation's memory primitives; an append
// that cannot grow the storage answers false and leaves the path as it was.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

enum class XoGPathVerb : uint8_t { kMove, kLine, kQuadratic, kCubic, kClose };

enum class XoGFillType : uint8_t { kWinding, kEvenOdd };

class XoGRasterPath {
  public:
    XoGRasterPath() = default;
    ~XoGRasterPath();
    XoGRasterPath(const XoGRasterPath&) = delete;
    XoGRasterPath& operator=(const XoGRasterPath&) = delete;

    bool moveTo(XoGPoint p);
    // A segment without a contour begins one at the last move point (or at (0, 0)).
    bool lineTo(XoGPoint p);
    bool quadraticTo(XoGPoint control, XoGPoint end);
    bool cubicTo(XoGPoint control1, XoGPoint control2, XoGPoint end);
    bool close();
    // Clockwise contours (in a y-down space), closed.
    bool addRectangle(float left, float top, float right, float bottom);
    bool addOval(float left, float top, float right, float bottom);
    bool addRoundedRectangle(float left, float top, float right, float bottom, float rx, float ry);
    bool addPolygon(const XoGPoint* points, uint32_t count, bool closed);
    // Appends the other path's verbs and points (it may be this path).
    bool addPath(const XoGRasterPath& other);
    void transform(const XoGAffineTransform& t);

    bool isEmpty() const { return m_verb_count == 0; }
    bool equals(const XoGRasterPath& other) const;
    // The last point; false when there is none.
    bool lastPoint(XoGPoint& r_point) const;
    uint32_t pointCount() const { return m_point_count; }
    XoGPoint point(uint32_t index) const { return m_points[index]; }
    uint32_t verbCount() const { return m_verb_count; }
    XoGPathVerb verb(uint32_t index) const { return static_cast<XoGPathVerb>(m_verbs[index]); }
    const XoGPoint* points() const { return m_points; }
    // The box of every point, control points included; (0, 0, 0, 0) for an empty path.
    XoGRectangle bounds() const;
    XoGFillType fillType() const { return m_fill_type; }
    void setFillType(XoGFillType type) { m_fill_type = type; }
    // Whether every point is finite.
    bool isFinite() const;

  private:
    bool reserve(uint32_t verbs, uint32_t points);
    bool append(XoGPathVerb verb, const XoGPoint* points, uint32_t count);
    // Begins a contour at the last move point when the last verb closed one (or there is none).
    bool injectMove();

    uint8_t* m_verbs = nullptr;
    XoGPoint* m_points = nullptr;
    uint32_t m_verb_count = 0;
    uint32_t m_point_count = 0;
    uint32_t m_verb_capacity = 0;
    uint32_t m_point_capacity = 0;
    // Index of the last move's point, for segments after a close.
    uint32_t m_last_move = 0;
    XoGFillType m_fill_type = XoGFillType::kWinding;
};

// The walk of a path with degenerate segments consumed: repeated moves and zero-length segments
// are not reported, a move only when a segment follows it, and a close without the line that
// only returns to the contour's start.
class XoGRasterPathIterator {
  public:
    explicit XoGRasterPathIterator(const XoGRasterPath& path) : m_path(path) {}
    // The next verb with its points (the current point not repeated); false at the end.
    bool next(XoGPathVerb& r_verb, XoGPoint r_points[3], uint32_t& r_count);

  private:
    const XoGRasterPath& m_path;
    uint32_t m_verb = 0;
    uint32_t m_point = 0;
    XoGPoint m_move_point = {0, 0};
    XoGPoint m_last = {0, 0};
    bool m_move_pending = false;
};

// The integer geometry of objects.
#include "graphics/object_geometry.h"

#include "foundation/values/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Results are computed in 32 bits and cut to the low 16 here, so they wrap rather than saturate:
// 40000 becomes −25536.
int16_t Short(int32_t value) {
    return static_cast<int16_t>(value);
}

// Only negative sizes are held at 0; one above 65535 wraps.
uint16_t Size(int32_t value) {
    return static_cast<uint16_t>(std::max(0, value));
}

bool Empty(const XoRectangle& r) {
    return r.width == 0 || r.height == 0;
}

// Exclusive: the first column past the rectangle. In 32 bits, since x + width can exceed the
// 16-bit range.
int32_t Right(const XoRectangle& r) {
    return int32_t{r.x} + r.width;
}

int32_t Bottom(const XoRectangle& r) {
    return int32_t{r.y} + r.height;
}

bool IsSeparator(const XoPoint& p) {
    return p.x == kXoPointSeparator.x && p.y == kXoPointSeparator.y;
}

} // namespace

void XoRectSet(XoRectangle& r_rect, int16_t x, int16_t y, uint16_t width, uint16_t height) {
    r_rect = {x, y, width, height};
}

XoRectangle XoRectOffset(const XoRectangle& rect, int32_t dx, int32_t dy) {
    return {Short(rect.x + dx), Short(rect.y + dy), rect.width, rect.height};
}

// The origin moves by n even when the size runs out: width 10 with n 6 gives width 0 at x + 6.
XoRectangle XoRectInset(const XoRectangle& rect, int32_t n) {
    return {Short(rect.x + n), Short(rect.y + n), Size(int32_t{rect.width} - 2 * n),
            Size(int32_t{rect.height} - 2 * n)};
}

XoRectangle XoRectScale(const XoRectangle& rect, int32_t n) {
    if (n >= 0)
        return {Short(rect.x * n), Short(rect.y * n), static_cast<uint16_t>(rect.width * n),
                static_cast<uint16_t>(rect.height * n)};
    // Division truncates towards zero, so with n = −2 an x of −7 becomes −3 and a width of 7
    // becomes 3.
    int32_t d = -n;
    return {Short(rect.x / d), Short(rect.y / d), static_cast<uint16_t>(rect.width / d),
            static_cast<uint16_t>(rect.height / d)};
}

// The 1 added makes both corners part of the result: (2, 3) and (5, 3) give width 4 and height 1,
// and equal points give a single pixel.
XoRectangle XoRectFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {Short(std::min(x1, x2)), Short(std::min(y1, y2)), static_cast<uint16_t>(std::abs(x2 - x1) + 1),
            static_cast<uint16_t>(std::abs(y2 - y1) + 1)};
}

// The shift rounds down where a division would round towards zero: a width of 13 centred on 10
// starts 2 to the left and sticks out 1 on the right.
XoRectangle XoRectCenterSize(const XoRectangle& rect, uint16_t width, uint16_t height) {
    return {Short(rect.x + ((int32_t{rect.width} - width) >> 1)),
            Short(rect.y + ((int32_t{rect.height} - height) >> 1)), width, height};
}

XoRectangle XoRectConstrainTo(const XoRectangle& rect, const XoRectangle& bounds) {
    int32_t x = rect.x, y = rect.y;
    // The right edge is corrected before the left, so the left wins when the rectangle is too
    // wide: width 15 at x 5 in bounds 0 to 10 moves to −5, then to 0. The same order holds
    // vertically.
    if (x + rect.width > Right(bounds)) x = Right(bounds) - rect.width;
    if (x < bounds.x) x = bounds.x;
    if (y + rect.height > Bottom(bounds)) y = Bottom(bounds) - rect.height;
    if (y < bounds.y) y = bounds.y;
    return {Short(x), Short(y), rect.width, rect.height};
}

// Disjoint rectangles give a size of 0, but the origin is still the larger of each pair: 0 to 5
// clipped to 10 to 15 answers x 10 and width 0.
XoRectangle XoRectClipTo(const XoRectangle& rect, const XoRectangle& bounds) {
    int32_t x = std::max<int32_t>(rect.x, bounds.x), y = std::max<int32_t>(rect.y, bounds.y);
    int32_t right = std::min(Right(rect), Right(bounds)), bottom = std::min(Bottom(rect), Bottom(bounds));
    return {Short(x), Short(y), Size(right - x), Size(bottom - y)};
}

XoRectangle XoRectIntersect(const XoRectangle& a, const XoRectangle& b) {
    if (Empty(a)) return a;
    if (Empty(b)) return b;
    return XoRectClipTo(a, b);
}

XoRectangle XoRectUnion(const XoRectangle& a, const XoRectangle& b) {
    // An empty rectangle must not take part, or its position alone would stretch the result.
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {Short(x), Short(y), Size(std::max(Right(a), Right(b)) - x),
            Size(std::max(Bottom(a), Bottom(b)) - y)};
}

bool XoRectContainsPoint(const XoRectangle& rect, int32_t px, int32_t py) {
    return px >= rect.x && px < Right(rect) && py >= rect.y && py < Bottom(rect);
}

bool XoRectIsWithin(const XoRectangle& a, const XoRectangle& b) {
    return a.x >= b.x && a.y >= b.y && Right(a) <= Right(b) && Bottom(a) <= Bottom(b);
}

bool XoRectTouches(const XoRectangle& a, const XoRectangle& b) {
    XoRectangle widened = b;
    // A rectangle without width covers no column and could never intersect. It stands for the
    // column at its x, so a line on a's left edge touches, while one at Right(a) does not.
    if (widened.width == 0) {
        widened.width = 1;
        if (b.x < a.x) widened.x = Short(b.x - 1);
    }
    if (widened.height == 0) {
        widened.height = 1;
        if (b.y < a.y) widened.y = Short(b.y - 1);
    }
    // An empty a never touches anything, as XoRectIntersect hands it back unchanged.
    return !Empty(XoRectIntersect(a, widened));
}

bool XoPolylineHitTest(const XoPoint* points, uint32_t count, int32_t px, int32_t py, uint32_t line_width) {
    int64_t half = line_width / 2;
    // Compared with the squared distance, strictly: a line width of 1 hits closer than 4 pixels,
    // and a width of 6 gives 9 + 16 = 25, closer than 5.
    int64_t threshold = half * half + 16;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        int64_t x1 = points[i].x, y1 = points[i].y, x2 = points[i + 1].x, y2 = points[i + 1].y;
        int64_t dx = x2 - x1, dy = y2 - y1;
        int64_t qx = x1, qy = y1;
        // A segment of zero length would divide by zero below; it is measured as its single point.
        if (dx != 0 || dy != 0) {
            // The position of the perpendicular foot along the segment, 0 at the first point and 1
            // at the second. Outside that range the nearer end point counts, which rounds off the
            // ends.
            double r = double((px - x1) * dx + (py - y1) * dy) / double(dx * dx + dy * dy);
            if (r >= 1) {
                qx = x2;
                qy = y2;
            } else if (r > 0) {
                qx = int64_t(double(x1) + r * double(dx));
                qy = int64_t(double(y1) + r * double(dy));
            }
        }
        int64_t ex = px - qx, ey = py - qy;
        if (ex * ex + ey * ey < threshold) return true;
    }
    return false;
}

bool XoPolygonContainsPoint(const XoPoint* points, uint32_t count, int32_t px, int32_t py) {
    if (count < 2) return false;
    // The points as seen from the test point (separators are not moved).
    auto at = [&](uint32_t i, int32_t& r_x, int32_t& r_y) {
        if (IsSeparator(points[i])) {
            r_x = points[i].x;
            r_y = points[i].y;
        } else {
            r_x = Short(points[i].x - px);
            r_y = Short(points[i].y - py);
        }
    };
    uint32_t crossings = 0;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        int32_t x1, y1, x2, y2;
        at(i, x1, y1);
        at(i + 1, x2, y2);
        // An edge counts only if it passes from above the test row to on or below it, or back. A
        // vertex exactly on the row is thus counted once: of −5 to 0 and 0 to 5, only the first
        // crosses. Horizontal edges drop out too, so y2 − y1 is never 0 below.
        if ((y1 < 0) == (y2 < 0)) continue;
        // Counts crossings to the right of the test point; the exact position is needed only when
        // the signs of x leave it open. From (−2, −4) to (6, 4) it is −2 + 32 / 8 = 2, a crossing.
        // The product is at most 32768 × 65535, which fits int32_t.
        if (x1 > 0 && x2 > 0)
            ++crossings;
        else if (x1 <= 0 && x2 < 0)
            continue;
        else if (x1 - y1 * (x2 - x1) / (y2 - y1) > 0)
            ++crossings;
    }
    return crossings % 2 == 1;
}

void XoPointsOffset(XoPoint* points, uint32_t count, int32_t dx, int32_t dy) {
    // IsSeparator knows a separator by its exact coordinates, so moving one would make it an
    // ordinary point.
    for (uint32_t i = 0; i < count; ++i)
        if (!IsSeparator(points[i])) points[i] = {Short(points[i].x + dx), Short(points[i].y + dy)};
}

const XoPoint* XoQuarterCircleTable() {
    // Built once, on the first call; the pointer handed out stays valid from then on. At 30
    // degrees the entry is (16383, 4390).
    static const struct Table {
        XoPoint points[91];
        Table() {
            for (int k = 0; k <= 90; ++k)
                points[k] = {Short(int32_t(std::sin(k * 0.017453292519943295) * 32767)),
                             Short(32767 - int32_t(std::cos(k * 0.017453292519943295) * 32767))};
        }
    } table;
    return table.points;
}

bool XoArcPoints(XoPoint*& r_points, uint32_t& r_count, const XoRectangle& rect, int32_t radius,
                 int32_t start, int32_t arc, uint32_t flags) {
    const XoPoint* table = XoQuarterCircleTable();
    // Limited so that opposite corners cannot overlap: in a width of 101 a radius of 200 becomes
    // 50 and both corner centres fall on the same column, which makes an oval.
    int32_t rx = std::min(radius, (int32_t{rect.width} - 1) / 2);
    int32_t ry = std::min(radius, (int32_t{rect.height} - 1) / 2);
    int32_t left = rect.x + rx, right = rect.x + rect.width - 1 - rx;
    int32_t top = rect.y + ry, bottom = rect.y + rect.height - 1 - ry;
    bool whole = arc == 0 || start + arc == 360;
    // How far the arc runs past 360 degrees: start 300 with arc 120 gives 60, so degrees from 300
    // up and degrees 0 to 60 are inside.
    int32_t l = start + arc - 360;
    auto inside = [&](int32_t d) {
        if (whole) return true;
        if (l < 0) return d >= start && d <= start + arc;
        return d >= start || d <= l;
    };
    XoPoint* points = nullptr;
    // The loop adds at most one point per degree, so the array cannot overflow.
    if (!XoMemoryAllocateTyped(361, points)) return false;
    uint32_t count = 0;
    for (int32_t d = 0; d < 360; ++d) {
        XoPoint p;
        if (!inside(d)) {
            if ((flags & kXoArcPointsWedge) == 0) continue;
            p = {Short(rect.x + rx), Short(rect.y + ry)};
        } else {
            // One quadrant of the table serves all four by mirroring and swapping its axes. With
            // radii of 50, degree 30 has sx 6 and sy 24, so it lies at (right + 44, top − 24).
            int32_t k = d % 90;
            int32_t tx = rx * table[k].x / 32767, ty = ry * table[k].y / 32767;
            int32_t sx = rx * table[k].y / 32767, sy = ry * table[k].x / 32767;
            switch (d / 90) {
            case 0: // top right, from three o'clock upwards
                p = {Short(right + rx - sx), Short(top - sy)};
                break;
            case 1: // top left
                p = {Short(left - tx), Short(top - ry + ty)};
                break;
            case 2: // bottom left
                p = {Short(left - rx + sx), Short(bottom + sy)};
                break;
            default: // bottom right
                p = {Short(right + tx), Short(bottom + ry - ty)};
                break;
            }
        }
        // Dropping repeats also shrinks each run of degrees outside a wedge to one centre point.
        if (count > 0 && points[count - 1].x == p.x && points[count - 1].y == p.y) continue;
        points[count++] = p;
    }
    XoPoint* exact = nullptr;
    // No degree was inside: the call still succeeds, with a null array and a count of 0.
    if (count == 0) {
        XoMemoryDeallocate(points);
        points = nullptr;
    } else if (XoMemoryReallocateTyped(points, count, exact)) {
        points = exact;
    } else {
        XoMemoryDeallocate(points);
        return false;
    }
    r_points = points;
    r_count = count;
    return true;
}

int32_t XoGridSnap(int32_t value, bool grid, uint16_t size) {
    if (!grid || size == 0) return value;
    // With size 8, 11 snaps to 8 and 12 to 16; below zero, −11 gives 0 and −12 gives −8.
    return ((size / 2 + value) / size) * size;
}

void XoMaskBits(uint32_t mask, uint32_t& r_shift, uint32_t& r_count) {
    // Must return early, as the search for the lowest set bit would never end on 0.
    if (mask == 0) {
        r_shift = 32;
        r_count = 0;
        return;
    }
    uint32_t shift = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    uint32_t count = 0;
    // Stops at the first gap, so higher runs are ignored: 0x00FF0000 gives shift 16 and count 8,
    // while binary 1011000 gives shift 3 and count 2.
    while ((mask & 1u) != 0) {
        mask >>= 1;
        ++count;
    }
    r_shift = shift;
    r_count = count;
}

XoRectangle XoStackRectToGlobal(const XoRectangle& stack_rect, const XoRectangle& rect) {
    return XoRectOffset(rect, stack_rect.x, stack_rect.y);
}

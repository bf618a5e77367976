// The raster engine's region over cairo's (pixman's) banded regions.
#include "graphics/internal/raster_region.h"

#include <cairo.h>

#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Integer rectangles given by their edges are combined into a region held as one owned cairo
// region, where a null pointer stands for the empty region. Newly created regions enter through
// take, while unions and intersections made in place are followed by check. Either way a cairo
// error ends as an empty region and a false result. Conversion turns edges into origin and size,
// so (2, 3, 10, 7) becomes 8 by 4 at (2, 3).
cairo_rectangle_int_t ToCairo(const XoGIntegerEdgeRectangle& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Reversed edges count as empty too, which keeps negative sizes away from cairo.
bool IsEmptyRect(const XoGIntegerEdgeRectangle& rect) {
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

} // namespace

XoGRasterRegion::~XoGRasterRegion() {
    cairo_region_destroy(m_region);
}

// A failed operation leaves cairo's region in a lasting error state: it is replaced by the
// empty region.
bool XoGRasterRegion::check() {
    // Null is the valid empty state, not a failure. After a real failure the former contents are
    // gone.
    if (m_region == nullptr || cairo_region_status(m_region) == CAIRO_STATUS_SUCCESS) return true;
    cairo_region_destroy(m_region);
    m_region = nullptr;
    return false;
}

bool XoGRasterRegion::take(cairo_region_t* region) {
    // The old region is released first, so the argument must be a separate reference from the one
    // held.
    cairo_region_destroy(m_region);
    m_region = region;
    return check();
}

bool XoGRasterRegion::isEmpty() const {
    return m_region == nullptr || cairo_region_is_empty(m_region);
}

XoGIntegerEdgeRectangle XoGRasterRegion::bounds() const {
    if (isEmpty()) return {0, 0, 0, 0};
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(m_region, &extents);
    return {extents.x, extents.y, extents.x + extents.width, extents.y + extents.height};
}

void XoGRasterRegion::setEmpty() {
    take(nullptr);
}

bool XoGRasterRegion::setRect(const XoGIntegerEdgeRectangle& rect) {
    if (IsEmptyRect(rect)) return take(nullptr);
    cairo_rectangle_int_t r = ToCairo(rect);
    return take(cairo_region_create_rectangle(&r));
}

bool XoGRasterRegion::assign(const XoGRasterRegion& other) {
    if (&other == this) return true;
    if (other.m_region == nullptr) return take(nullptr);
    return take(cairo_region_copy(other.m_region));
}

bool XoGRasterRegion::setRects(const XoGIntegerEdgeRectangle* rects, uint32_t count) {
    if (count == 0) return take(nullptr);
    // Keeps both the byte size and the count within int: with 16-byte rectangles the limit is
    // 134217727.
    if (count > uint32_t(std::numeric_limits<int>::max()) / sizeof(cairo_rectangle_int_t)) {
        take(nullptr);
        return false;
    }
    auto* boxes = static_cast<cairo_rectangle_int_t*>(std::malloc(count * sizeof(cairo_rectangle_int_t)));
    if (boxes == nullptr) {
        take(nullptr);
        return false;
    }
    int used = 0;
    // Empty rectangles are dropped and the rest packed to the front, so used may be less than
    // count. Overlaps are allowed, as cairo forms the union.
    for (uint32_t i = 0; i < count; ++i)
        if (!IsEmptyRect(rects[i])) boxes[used++] = ToCairo(rects[i]);
    bool done = used == 0 ? take(nullptr) : take(cairo_region_create_rectangles(boxes, used));
    std::free(boxes);
    return done;
}

bool XoGRasterRegion::unite(const XoGIntegerEdgeRectangle& rect) {
    if (IsEmptyRect(rect)) return true;
    // There is no cairo region to modify yet, so the union is simply the rectangle.
    if (m_region == nullptr) return setRect(rect);
    cairo_rectangle_int_t r = ToCairo(rect);
    cairo_region_union_rectangle(m_region, &r);
    return check();
}

bool XoGRasterRegion::unite(const XoGRasterRegion& other) {
    // Uniting with nothing or with itself changes nothing.
    if (other.m_region == nullptr || &other == this) return true;
    if (m_region == nullptr) return assign(other);
    cairo_region_union(m_region, other.m_region);
    return check();
}

bool XoGRasterRegion::intersect(const XoGIntegerEdgeRectangle& rect) {
    // An empty region stays empty whatever it is intersected with.
    if (m_region == nullptr) return true;
    if (IsEmptyRect(rect)) return take(nullptr);
    cairo_rectangle_int_t r = ToCairo(rect);
    cairo_region_intersect_rectangle(m_region, &r);
    return check();
}

bool XoGRasterRegion::intersect(const XoGRasterRegion& other) {
    if (m_region == nullptr || &other == this) return true;
    if (other.m_region == nullptr) return take(nullptr);
    cairo_region_intersect(m_region, other.m_region);
    return check();
}

void XoGRasterRegion::translate(int32_t dx, int32_t dy) {
    if (m_region != nullptr) cairo_region_translate(m_region, dx, dy);
}

uint32_t XoGRasterRegion::count() const {
    return m_region == nullptr ? 0 : uint32_t(cairo_region_num_rectangles(m_region));
}

// The index must be below count(); an empty region therefore has no valid index.
XoGIntegerEdgeRectangle XoGRasterRegion::rect(uint32_t index) const {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(m_region, int(index), &r);
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

// Regions: the owner of a raster-engine region with the layer's rectangle conventions, and the
// mapping of a region through a transform (rectangle by rectangle for a scale and translation,
// by scan-converting the transformed outline otherwise).
#include "graphics/region.h"

#include "foundation/values/memory.h"
#include "graphics/internal/raster_region.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

// Each region wraps one raster object, and the public functions mostly check for null, convert
// rectangles to clamped edges and hand the work to it. Edges coming in pass through the ±kLimit
// clamp, which is what lets the conversion back to widths and heights stay in 32 bits. Copies are
// built in a fresh region that reaches the caller only once complete. For a transformed copy, the
// zero test on b and c picks between mapping rectangles and building an edge list that is swept
// row by row into bands.
struct XoGRegion {
    XoGRasterRegion raster;
};

namespace {

// Held in 64 bits so that std::clamp gets three arguments of one type and sums can be compared
// before they are narrowed.
constexpr int64_t kLimit = kXoGRegionCoordinateLimit;
// A rotated or skewed region is scan-converted only within the coordinate range the drawing
// context keeps (about ±2^22), which bounds the rows the conversion walks.
constexpr double kScanLimit = double(1 << 22);

int32_t ClampEdge(int64_t edge) {
    return int32_t(std::clamp(edge, -kLimit, kLimit));
}

// The sums are widened first because a signed 32-bit x plus an unsigned width would be computed
// unsigned: x = -5 with width 3 must give right = -2, not 4294967294. A rectangle lying wholly
// past the limit ends with both edges on it, so its width becomes 0.
XoGIntegerEdgeRectangle EdgesOf(const XoGIntegerRectangle& rect) {
    return {ClampEdge(rect.x), ClampEdge(rect.y), ClampEdge(int64_t{rect.x} + rect.width),
            ClampEdge(int64_t{rect.y} + rect.height)};
}

XoGIntegerEdgeRectangle ClampEdges(const XoGIntegerEdgeRectangle& rect) {
    return {ClampEdge(rect.left), ClampEdge(rect.top), ClampEdge(rect.right), ClampEdge(rect.bottom)};
}

// Relies on clamped, ordered edges: the widest case is 2 × (2^30 − 1) = 2147483646, so the signed
// subtraction cannot overflow.
XoGIntegerRectangle RectangleOf(const XoGIntegerEdgeRectangle& edges) {
    return {edges.left, edges.top, uint32_t(edges.right - edges.left), uint32_t(edges.bottom - edges.top)};
}

bool IsFinite(const XoGAffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

// Scale and translation: each rectangle mapped and rounded outwards; a negative scale flips the
// mapped rectangle instead of giving it a negative size.
bool MapRectangles(const XoGRasterRegion& source, const XoGAffineTransform& t, XoGRasterRegion& r_target) {
    std::vector<XoGIntegerEdgeRectangle> mapped;
    mapped.reserve(source.count());
    for (uint32_t i = 0; i < source.count(); ++i) {
        XoGIntegerEdgeRectangle edges = source.rect(i);
        XoGRectangle rect = {float(edges.left), float(edges.top), float(int64_t{edges.right} - edges.left),
                             float(int64_t{edges.bottom} - edges.top)};
        XoGRectangle image = XoGRectangleStandardize(XoGAffineTransformApplyToRectangle(rect, t));
        mapped.push_back(ClampEdges(XoGRectangleGetIntegerEdges(image)));
    }
    // Rounding outwards can make neighbours overlap: under a scale of 0.5, columns 0..1 and 1..2
    // both become 0..1. A negative scale also reverses their order. The list is therefore handed
    // over as a whole to be united, not stored as finished bands.
    return r_target.setRects(mapped.data(), uint32_t(mapped.size()));
}

// An edge of a polygon, oriented downwards; `winding` is +1 when it ran down, -1 when up.
struct Edge {
    // y0 is strictly less than y1, since MapOutline drops level edges; the interpolation in
    // ScanConvert divides by that difference.
    double x0, y0, x1, y1;
    int winding;
};

struct Crossing {
    double x;
    int winding;
};

// The pixels whose centres lie inside the polygons (non-zero winding), within the box, as
// rectangles; rows with the same spans share one rectangle.
void ScanConvert(std::vector<Edge>& edges, const XoGIntegerEdgeRectangle& box,
                 std::vector<XoGIntegerEdgeRectangle>& r_rects) {
    // Sorting by upper end lets `next` move through the list once. `active` points into this
    // vector, so it must not be resized or reordered from here on.
    std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.y0 < q.y0; });
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::vector<XoGIntegerEdgeRectangle> row;
    size_t band = 0; // first rectangle of the last band
    size_t next = 0;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        double centre = y + 0.5;
        // An edge counts for a row when y0 <= centre < y1. One from 0.5 to 2.5 serves rows 0 and 1
        // but not 2, so two edges meeting exactly on a centre are not both counted. Edges starting
        // above the box are all taken in on the first row.
        while (next < edges.size() && edges[next].y0 <= centre)
            active.push_back(&edges[next++]);
        // Runs after the additions so that an edge lying between two centres is added and dropped
        // again before it can yield a crossing.
        std::erase_if(active, [centre](const Edge* e) { return e->y1 <= centre; });
        if (active.empty()) {
            if (next == edges.size()) break;
            // Skip to the first row whose centre reaches the next edge.
            double first = std::ceil(edges[next].y0 - 0.5);
            // One less than the wanted row, because the loop's increment follows. With the next
            // edge at 10.2, first is 10, y becomes 9 and the sweep resumes at row 10. The cap at
            // box.bottom is applied before the cast, so a far-off edge still fits the integer.
            if (first > y + 1) y = int32_t(std::min(first, double(box.bottom))) - 1;
            continue;
        }
        crossings.clear();
        for (const Edge* e : active) {
            // The edge's x at the row's centre: from (0, 0) to (4, 8), row 2 has centre 2.5 and
            // gives x = 1.25.
            double x = e->x0 + (centre - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
            crossings.push_back({x, e->winding});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
        row.clear();
        int winding = 0;
        double start = 0;
        for (const Crossing& c : crossings) {
            int before = winding;
            winding += c.winding;
            // A span opens when the winding leaves 0 and closes when it returns. Crossings at 1,
            // 3, 5, 7 with windings +1, +1, -1, -1 give the single span 1 to 7. A mirroring
            // transform negates every winding, which changes nothing here.
            if (before == 0 && winding != 0) start = c.x;
            if (before == 0 || winding != 0) continue;
            // Pixel x is inside when start <= x + 0.5 < end.
            double left = std::max(std::ceil(start - 0.5), double(box.left));
            // For a span from 1.25 to 4.5, left is 1 and right is 4: pixels 1 to 3, as the centre
            // of pixel 4 lies on the excluded end. Clamping to the box happens in double, before
            // the casts.
            double right = std::min(std::ceil(c.x - 0.5), double(box.right));
            // Drops spans that cover no pixel centre and those outside the box.
            if (left >= right) continue;
            // Two source rectangles sharing a side can close one span and open the next at the
            // same x. Joining them keeps the row's rectangles apart from each other, which the
            // band comparison below depends on.
            if (!row.empty() && row.back().right >= int32_t(left))
                row.back().right = std::max(row.back().right, int32_t(right));
            else
                row.push_back({int32_t(left), y, int32_t(right), y + 1});
        }
        // The row extends the last band only if that band ends exactly at y and has the same
        // columns. The bottom test stops bands on either side of a gap from merging, since an
        // empty row leaves `band` as it was. The first comparison also keeps back() from being
        // called on an empty list.
        bool same = band < r_rects.size() && r_rects.size() - band == row.size() &&
                    r_rects.back().bottom == y &&
                    std::equal(row.begin(), row.end(), r_rects.begin() + ptrdiff_t(band),
                               [](const XoGIntegerEdgeRectangle& p, const XoGIntegerEdgeRectangle& q) {
                                   return p.left == q.left && p.right == q.right;
                               });
        if (same) {
            for (size_t i = band; i < r_rects.size(); ++i)
                r_rects[i].bottom = y + 1;
        } else if (!row.empty()) {
            band = r_rects.size();
            r_rects.insert(r_rects.end(), row.begin(), row.end());
        }
    }
}

// Rotation or skew: the outline of every rectangle mapped through the transform, and the pixels
// it covers within its rounded-out bounds.
bool MapOutline(const XoGRasterRegion& source, const XoGAffineTransform& t, XoGRasterRegion& r_target) {
    std::vector<Edge> edges;
    edges.reserve(size_t{source.count()} * 4);
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (uint32_t i = 0; i < source.count(); ++i) {
        XoGIntegerEdgeRectangle r = source.rect(i);
        XoGPoint corners[4] = {{float(r.left), float(r.top)},
                               {float(r.right), float(r.top)},
                               {float(r.right), float(r.bottom)},
                               {float(r.left), float(r.bottom)}};
        for (XoGPoint& corner : corners) {
            corner = XoGAffineTransformApplyToPoint(corner, t);
            left = std::min(left, double(corner.x));
            top = std::min(top, double(corner.y));
            right = std::max(right, double(corner.x));
            bottom = std::max(bottom, double(corner.y));
        }
        for (int k = 0; k < 4; ++k) {
            XoGPoint p = corners[k];
            XoGPoint q = corners[(k + 1) % 4];
            // A level edge has no height to interpolate over, and the edges joined to it already
            // bound the rows.
            if (p.y == q.y) continue;
            if (p.y < q.y)
                edges.push_back({p.x, p.y, q.x, q.y, 1});
            else
                edges.push_back({q.x, q.y, p.x, p.y, -1});
        }
    }
    // No edges means an empty source or an outline flattened to a level line; this counts as
    // success with an empty result.
    if (edges.empty() || !std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom)) {
        r_target.setEmpty();
        return true;
    }
    // Clamps while still in double, since converting an out-of-range value to int32_t is
    // undefined. Only the box is limited; the edges keep their full length, so their slopes stay
    // true.
    auto edge = [](double value) { return int32_t(std::clamp(value, -kScanLimit, kScanLimit)); };
    XoGIntegerEdgeRectangle box = {edge(std::floor(left)), edge(std::floor(top)), edge(std::ceil(right)),
                                   edge(std::ceil(bottom))};
    std::vector<XoGIntegerEdgeRectangle> rects;
    ScanConvert(edges, box, rects);
    return r_target.setRects(rects.data(), uint32_t(rects.size()));
}

} // namespace

bool XoGRegionCreate(XoGRegionRef& r_region) {
    void* block;
    if (!XoMemoryNew(sizeof(XoGRegion), block)) return false;
    // XoMemoryNew supplies only the block, so the raster is constructed in place; XoGRegionDestroy
    // mirrors this by running the destructor before releasing the block.
    r_region = new (block) XoGRegion;
    return true;
}

void XoGRegionDestroy(XoGRegionRef region) {
    if (region == nullptr) return;
    region->~XoGRegion();
    XoMemoryDelete(region);
}

bool XoGRegionIsEmpty(XoGRegionRef region) {
    return region == nullptr || region->raster.isEmpty();
}

XoGIntegerRectangle XoGRegionGetBounds(XoGRegionRef region) {
    if (region == nullptr) return {0, 0, 0, 0};
    return RectangleOf(region->raster.bounds());
}

bool XoGRegionSetEmpty(XoGRegionRef region) {
    if (region == nullptr) return false;
    region->raster.setEmpty();
    return true;
}

bool XoGRegionSetRect(XoGRegionRef region, const XoGIntegerRectangle& rect) {
    return region != nullptr && region->raster.setRect(EdgesOf(rect));
}

bool XoGRegionSetRegion(XoGRegionRef region, XoGRegionRef other) {
    return region != nullptr && other != nullptr && region->raster.assign(other->raster);
}

bool XoGRegionAddRect(XoGRegionRef region, const XoGIntegerRectangle& rect) {
    return region != nullptr && region->raster.unite(EdgesOf(rect));
}

bool XoGRegionAddRegion(XoGRegionRef region, XoGRegionRef other) {
    return region != nullptr && other != nullptr && region->raster.unite(other->raster);
}

bool XoGRegionAddRects(XoGRegionRef region, const XoGIntegerRectangle* rects, uint32_t count) {
    // A null array is accepted when the count is 0, which then leaves the region unchanged and
    // answers true.
    if (region == nullptr || (rects == nullptr && count != 0)) return false;
    if (count == 0) return true;
    if (count == 1) return region->raster.unite(EdgesOf(rects[0]));
    std::vector<XoGIntegerEdgeRectangle> edges;
    XoGRasterRegion added;
    try {
        edges.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            edges.push_back(EdgesOf(rects[i]));
    } catch (const std::bad_alloc&) {
        // The failure hit only the temporaries, so the region still holds its old area and must be
        // emptied here to match what the other changes leave behind on failure.
        region->raster.setEmpty();
        return false;
    }
    if (!added.setRects(edges.data(), count)) {
        region->raster.setEmpty();
        return false;
    }
    // The new rectangles are combined among themselves first, so the existing region is walked for
    // one union rather than for each of them.
    return region->raster.unite(added);
}

bool XoGRegionIntersectRect(XoGRegionRef region, const XoGIntegerRectangle& rect) {
    return region != nullptr && region->raster.intersect(EdgesOf(rect));
}

bool XoGRegionIntersectRegion(XoGRegionRef region, XoGRegionRef other) {
    return region != nullptr && other != nullptr && region->raster.intersect(other->raster);
}

bool XoGRegionOffset(XoGRegionRef region, int32_t dx, int32_t dy) {
    if (region == nullptr) return false;
    XoGRasterRegion& raster = region->raster;
    if (raster.isEmpty()) return true;
    XoGIntegerEdgeRectangle bounds = raster.bounds();
    // Worked out in 64 bits, because an edge near the limit plus a large offset does not fit in
    // 32.
    int64_t left = int64_t{bounds.left} + dx, top = int64_t{bounds.top} + dy;
    int64_t right = int64_t{bounds.right} + dx, bottom = int64_t{bounds.bottom} + dy;
    // Right and bottom are exclusive, so a region whose right edge lands exactly on -kLimit has
    // nothing left inside.
    if (right <= -kLimit || left >= kLimit || bottom <= -kLimit || top >= kLimit) {
        raster.setEmpty();
        return true;
    }
    raster.translate(dx, dy);
    // The cut is needed only when an edge crossed the limit: columns 0 to 10 moved by kLimit − 4
    // would end at kLimit + 6, and the intersection keeps the first 4.
    if (left >= -kLimit && top >= -kLimit && right <= kLimit && bottom <= kLimit) return true;
    return raster.intersect({int32_t(-kLimit), int32_t(-kLimit), int32_t(kLimit), int32_t(kLimit)});
}

bool XoGRegionIterate(XoGRegionRef region, XoGRegionIterateCallback callback, void* context) {
    if (region == nullptr) return false;
    const XoGRasterRegion& raster = region->raster;
    // Read once before the loop, so the callback must not change the region it is being shown.
    uint32_t count = raster.count();
    for (uint32_t i = 0; i < count; ++i)
        if (!callback(context, RectangleOf(raster.rect(i)))) return false;
    return true;
}

bool XoGRegionCopy(XoGRegionRef region, XoGRegionRef& r_region) {
    if (region == nullptr) return false;
    XoGRegionRef copy;
    if (!XoGRegionCreate(copy)) return false;
    if (!copy->raster.assign(region->raster)) {
        XoGRegionDestroy(copy);
        return false;
    }
    // Assigned last, so a failure leaves the caller's variable untouched. A region it held before
    // is not destroyed, and the caller owns the new one.
    r_region = copy;
    return true;
}

bool XoGRegionCopyWithTransform(XoGRegionRef region, const XoGAffineTransform& transform,
                                XoGRegionRef& r_region) {
    if (region == nullptr) return false;
    XoGRegionRef copy;
    if (!XoGRegionCreate(copy)) return false;
    // Stays true when the mapping is skipped, so a non-finite transform or an empty source yields
    // the new region as created, empty, and counts as success.
    bool mapped = true;
    if (IsFinite(transform) && !region->raster.isEmpty()) {
        // A quarter turn has a and d at 0 but not b and c, so it takes the outline path. The
        // choice matters for small shapes: a rectangle shrunk below a pixel is rounded out here,
        // but vanishes in MapOutline if it covers no pixel centre.
        if (transform.b == 0 && transform.c == 0)
            mapped = MapRectangles(region->raster, transform, copy->raster);
        else
            mapped = MapOutline(region->raster, transform, copy->raster);
    }
    if (!mapped) {
        XoGRegionDestroy(copy);
        return false;
    }
    r_region = copy;
    return true;
}

// The raster engine's region: a set of pixels kept as y-x banded integer rectangles (pixman's
// 32-bit region, through cairo). Rectangles are sorted top to bottom into bands of equal top and
// bottom, left to right within a band, and adjacent bands with the same spans are merged. A
// region whose storage could not grow becomes empty and the operation answers false; it stays
// usable.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

struct _cairo_region;

class XoGRasterRegion {
  public:
    XoGRasterRegion() = default;
    ~XoGRasterRegion();
    XoGRasterRegion(const XoGRasterRegion&) = delete;
    XoGRasterRegion& operator=(const XoGRasterRegion&) = delete;

    bool isEmpty() const;
    // (0, 0, 0, 0) for an empty region.
    XoGIntegerEdgeRectangle bounds() const;

    void setEmpty();
    // Edges must be ordered (left <= right, top <= bottom); an empty rectangle empties the region.
    bool setRect(const XoGIntegerEdgeRectangle& rect);
    bool assign(const XoGRasterRegion& other);
    // The region of any number of rectangles, overlapping or not.
    bool setRects(const XoGIntegerEdgeRectangle* rects, uint32_t count);
    bool unite(const XoGIntegerEdgeRectangle& rect);
    bool unite(const XoGRasterRegion& other);
    bool intersect(const XoGIntegerEdgeRectangle& rect);
    bool intersect(const XoGRasterRegion& other);
    void translate(int32_t dx, int32_t dy);

    // The rectangles in band order.
    uint32_t count() const;
    XoGIntegerEdgeRectangle rect(uint32_t index) const;

  private:
    bool check();
    bool take(_cairo_region* region);

    // Null stands for the empty region, so that a fresh region needs no allocation.
    _cairo_region* m_region = nullptr;
};

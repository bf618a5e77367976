// The device pixels a draw can reach.
#include "graphics/internal/device_area.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The device bounds of a user-space box under the context's matrix, rounded outwards.
XoGIntegerEdgeRectangle DeviceBounds(cairo_t* cr, double x1, double y1, double x2, double y2) {
    // All four corners are mapped, since under a rotation or skew any of them can become an
    // extreme; two opposite ones would not bound the box.
    double xs[4] = {x1, x2, x1, x2};
    double ys[4] = {y1, y1, y2, y2};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    // Converting a double outside the int32_t range is undefined, so the value is clamped before
    // the cast.
    auto edge = [](double value) {
        if (!(value == value)) return 0;
        return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
    };
    // Edges at 10.2 and 19.5 become 10 and 20, so partly covered pixels count.
    return {edge(std::floor(left)), edge(std::floor(top)), edge(std::ceil(right)), edge(std::ceil(bottom))};
}

} // namespace

XoGIntegerEdgeRectangle XoGRasterDrawArea(cairo_t* cr, bool stroke) {
    double x1, y1, x2, y2;
    // Cairo's extents ignore the clip and come in user space, hence the mapping and intersections
    // below.
    if (stroke)
        cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    else
        cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    XoGIntegerEdgeRectangle area = DeviceBounds(cr, x1, y1, x2, y2);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    area = XoGIntegerEdgeRectangleIntersection(area, DeviceBounds(cr, x1, y1, x2, y2));
    cairo_surface_t* target = cairo_get_target(cr);
    // An image surface has a known size, so the area is also held to its pixels.
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        area = XoGIntegerEdgeRectangleIntersection(
            area, {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)});
    return area;
}

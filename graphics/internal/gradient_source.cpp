// The generalized gradient shader as a source of the raster back end.
#include "graphics/internal/gradient_source.h"

#include "graphics/internal/cairo_matrix.h"

#include <algorithm>
#include <cmath>

namespace {

// The device bounds of a user-space box under the context's matrix.
XoGIntegerEdgeRectangle DeviceBounds(cairo_t* cr, double x1, double y1, double x2, double y2) {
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
    auto edge = [](double value) {
        if (!(value == value)) return 0;
        return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
    };
    return {edge(std::floor(left)), edge(std::floor(top)), edge(std::ceil(right)), edge(std::ceil(bottom))};
}

XoGIntegerEdgeRectangle Intersect(const XoGIntegerEdgeRectangle& p, const XoGIntegerEdgeRectangle& q) {
    return {std::max(p.left, q.left), std::max(p.top, q.top), std::min(p.right, q.right),
            std::min(p.bottom, q.bottom)};
}

} // namespace

cairo_surface_t* XoGGeneralizedGradientShaderCreateSurface(const XoGGeneralizedGradientShader& shader,
                                                           const XoGAffineTransform& device,
                                                           const XoGIntegerEdgeRectangle& area) {
    if (area.left >= area.right || area.top >= area.bottom) return nullptr;
    int64_t width = int64_t{area.right} - area.left;
    int64_t height = int64_t{area.bottom} - area.top;
    if (width > INT32_MAX / 4 || height > INT32_MAX) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    XoGGeneralizedGradientShaderContext context;
    shader.makeContext(device, context);
    for (int64_t row = 0; row < height; ++row)
        context.shadeSpan(area.left, int32_t(area.top + row),
                          reinterpret_cast<uint32_t*>(pixels + row * stride), uint32_t(width));
    cairo_surface_mark_dirty(surface);
    return surface;
}

bool XoGGeneralizedGradientShaderSetSource(const XoGGeneralizedGradientShader& shader, cairo_t* cr,
                                           bool stroke) {
    double x1, y1, x2, y2;
    if (stroke)
        cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    else
        cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    XoGIntegerEdgeRectangle area = DeviceBounds(cr, x1, y1, x2, y2);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    area = Intersect(area, DeviceBounds(cr, x1, y1, x2, y2));
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        area = Intersect(
            area, {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)});
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_matrix_t inverse = matrix;
    if (area.left >= area.right || area.top >= area.bottom ||
        cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return true;
    }
    cairo_surface_t* surface =
        XoGGeneralizedGradientShaderCreateSurface(shader, XoGAffineTransformFromMatrix(matrix), area);
    if (surface == nullptr) return false;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        return false;
    }
    // User space → pattern space: the context's matrix, then the area's origin moved to (0, 0).
    matrix.x0 -= area.left;
    matrix.y0 -= area.top;
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

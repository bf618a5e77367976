// The generalized gradient shader as a source of the raster back end.
#include "graphics/internal/gradient_source.h"

#include "graphics/internal/cairo_matrix.h"
#include "graphics/internal/device_area.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The shader as the raster paint's device shader.
class DeviceShader final : public XoGDeviceShader {
  public:
    // Takes over the caller's reference without adding one; the destructor gives it back.
    explicit DeviceShader(XoGGeneralizedGradientShader* taken) : m_shader(taken) {}
    bool setSource(cairo_t* cr, bool stroke) const override {
        return XoGGeneralizedGradientShaderSetSource(*m_shader, cr, stroke);
    }

  private:
    ~DeviceShader() override { m_shader->release(); }
    XoGGeneralizedGradientShader* m_shader;
};

} // namespace

cairo_surface_t* XoGGeneralizedGradientShaderCreateSurface(const XoGGeneralizedGradientShader& shader,
                                                           const XoGAffineTransform& device,
                                                           const XoGIntegerEdgeRectangle& area) {
    if (area.left >= area.right || area.top >= area.bottom) return nullptr;
    // Widened before subtracting, because the edges may lie further apart than an int32_t holds:
    // -2000000000 to 2000000000 is 4000000000.
    int64_t width = int64_t{area.right} - area.left;
    int64_t height = int64_t{area.bottom} - area.top;
    // A row takes four bytes per pixel, so this bound keeps its byte length within an int.
    if (width > INT32_MAX / 4 || height > INT32_MAX) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    // Cairo reports failure through an error surface instead of null, and that surface is
    // destroyed like a good one.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo requires a flush before its pixels are written directly and a mark_dirty afterwards.
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    XoGGeneralizedGradientShaderContext context;
    shader.makeContext(device, context);
    // Row 0 is device row area.top: with top 40, row 3 shades y = 43 at pixels + 3 * stride.
    for (int64_t row = 0; row < height; ++row)
        context.shadeSpan(area.left, int32_t(area.top + row),
                          reinterpret_cast<uint32_t*>(pixels + row * stride), uint32_t(width));
    cairo_surface_mark_dirty(surface);
    return surface;
}

bool XoGGeneralizedGradientShaderSetSource(const XoGGeneralizedGradientShader& shader, cairo_t* cr,
                                           bool stroke) {
    XoGIntegerEdgeRectangle area = XoGRasterDrawArea(cr, stroke);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // Inverted merely as a test: a singular matrix would put the context into an error state once
    // used on a pattern. Nothing visible can be drawn then, so a transparent source counts as
    // success.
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
    // The pattern holds its own reference to the surface.
    cairo_surface_destroy(surface);
    if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        return false;
    }
    // User space → pattern space: the context's matrix, then the area's origin moved to (0, 0).
    matrix.x0 -= area.left;
    matrix.y0 -= area.top;
    cairo_pattern_set_matrix(pattern, &matrix);
    // Pattern and device pixels coincide one to one, so nearest sampling returns the shaded values
    // unblended.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

bool XoGGeneralizedGradientShaderInstall(const XoGGeneralizedGradient& gradient, XoGRasterPaint& paint) {
    XoGGeneralizedGradientShader* shader = nullptr;
    if (!XoGGeneralizedGradientShader::Create(gradient, shader)) return false;
    auto* device = new (std::nothrow) DeviceShader(shader);
    if (device == nullptr) {
        shader->release();
        return false;
    }
    // The paint is touched only once both allocations have succeeded.
    paint.setPattern(nullptr);
    paint.setDeviceShader(device);
    device->release();
    return true;
}

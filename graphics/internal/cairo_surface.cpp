// Image surfaces over pixel storage.
#include "graphics/internal/cairo_surface.h"

#include <cstring>

namespace {

// Frees the surface with its pixels: finished first, so that nothing still holding it can reach
// the pixels afterwards.
void FinishSurface(void* data) {
    cairo_surface_t* surface = static_cast<cairo_surface_t*>(data);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

} // namespace

cairo_format_t XoGBitmapSurfaceFormat(const XoGBitmap& bitmap) {
    if (bitmap.kind() == XoGPixelKind::kAlpha8) return CAIRO_FORMAT_A8;
    return bitmap.alpha() == XoGAlphaKind::kOpaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
}

cairo_surface_t* XoGBitmapCreateSurface(const XoGBitmap& bitmap) {
    if (bitmap.isNull()) return nullptr;
    cairo_format_t format = XoGBitmapSurfaceFormat(bitmap);
    int width = static_cast<int>(bitmap.width());
    int height = static_cast<int>(bitmap.height());
    if (bitmap.stride() % 4 != 0) {
        cairo_surface_t* copy = cairo_image_surface_create(format, width, height);
        if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(copy);
            return nullptr;
        }
        cairo_surface_flush(copy);
        uint8_t* to = cairo_image_surface_get_data(copy);
        int stride = cairo_image_surface_get_stride(copy);
        for (uint32_t y = 0; y < bitmap.height(); ++y)
            std::memcpy(to + size_t(y) * size_t(stride), bitmap.row(y), bitmap.width());
        cairo_surface_mark_dirty(copy);
        return copy;
    }
    // One surface per pixel storage, made on first use: it lives as long as the pixels, so it
    // holds no reference to them.
    if (void* cached = bitmap.backendCache())
        return cairo_surface_reference(static_cast<cairo_surface_t*>(cached));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(bitmap.pixels(), format, width, height,
                                                                   static_cast<int>(bitmap.stride()));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    surface = static_cast<cairo_surface_t*>(bitmap.setBackendCache(surface, FinishSurface));
    cairo_surface_reference(surface);
    return surface;
}

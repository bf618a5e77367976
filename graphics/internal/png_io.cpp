// PNG files of bitmaps.
#include "graphics/internal/png_io.h"

#include "graphics/internal/cairo_surface.h"

#include <cairo.h>
#include <cstring>
#include <utility>

// Bitmaps travel to and from PNG files through a cairo image surface that lives only for the
// length of one call. Writing wraps the bitmap in a surface, and reading decodes into a surface
// and copies its pixels into a freshly allocated bitmap. Both paths destroy the surface before
// returning and report failure as false.
bool XoGBitmapWritePng(const XoGBitmap& bitmap, const char* path) {
    cairo_surface_t* surface = XoGBitmapCreateSurface(bitmap);
    if (surface == nullptr) return false;
    bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

bool XoGBitmapReadPng(const char* path, XoGBitmap& r_bitmap) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path);
    cairo_format_t format = cairo_image_surface_get_format(surface);
    // Files without transparency come back as opaque pixels, whose alpha byte is then set.
    bool opaque = format == CAIRO_FORMAT_RGB24;
    // The format alone is not enough, because a surface in an error state still answers the format
    // query.
    bool read =
        cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && (opaque || format == CAIRO_FORMAT_ARGB32);
    XoGBitmap bitmap;
    if (read) {
        int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
        read = bitmap.allocate(uint32_t(width), uint32_t(height), XoGPixelKind::kColour32,
                               XoGAlphaKind::kPremultiplied);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; read && y < height; ++y) {
            uint8_t* row = bitmap.row(uint32_t(y));
            // Rows are copied one by one because the two strides may differ; a row 5 pixels wide
            // is 20 bytes, and padding is left behind.
            std::memcpy(row, data + size_t(y) * size_t(stride), size_t(width) * 4);
            for (int x = 0; opaque && x < width; ++x)
                row[x * 4 + 3] = 0xFF;
        }
    }
    cairo_surface_destroy(surface);
    // The caller's bitmap is replaced only after success, so a failed read leaves it as it was.
    if (read) r_bitmap = std::move(bitmap);
    return read;
}

// The correspondence between the layer's affine transforms and the back end's matrices.
#pragma once

#include "graphics/geometry.h"

#include <cairo.h>

// A transform as the back end's matrix: rows (a, c, tx) and (b, d, ty).
inline cairo_matrix_t XoGAffineTransformToMatrix(XoGAffineTransform t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// The six terms read back (rounded to floats).
inline XoGAffineTransform XoGAffineTransformFromMatrix(const cairo_matrix_t& m) {
    return {static_cast<float>(m.xx), static_cast<float>(m.yx), static_cast<float>(m.xy),
            static_cast<float>(m.yy), static_cast<float>(m.x0), static_cast<float>(m.y0)};
}

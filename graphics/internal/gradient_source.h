// The generalized gradient shader on the raster back end: the device pixels a draw can reach are
// shaded into an image surface, which becomes the draw's source, sampled pixel for pixel.
#pragma once

#include "graphics/gradient_shader.h"
#include "graphics/internal/raster_paint.h"

#include <cairo.h>

// A new image surface holding the shaded pixels of `area` (device pixels): its pixel (0, 0) is
// device pixel (left, top). Null when the area is empty or the surface cannot be made.
cairo_surface_t* XoGGeneralizedGradientShaderCreateSurface(const XoGGeneralizedGradientShader& shader,
                                                           const XoGAffineTransform& device,
                                                           const XoGIntegerEdgeRectangle& area);

// Makes the shader the source of the next fill (or, with `stroke`, stroke) of the context's current
// path under its current matrix: the pixels shaded are those of the path's extents within the
// clip and the target surface. False when memory runs out (the source is then left as it was).
bool XoGGeneralizedGradientShaderSetSource(const XoGGeneralizedGradientShader& shader, cairo_t* cr,
                                           bool stroke);

// Installs a shader of the gradient (which copies its stops) as the raster paint's device shader,
// in place of any pattern. False when memory runs out (the raster paint is then unchanged).
bool XoGGeneralizedGradientShaderInstall(const XoGGeneralizedGradient& gradient, XoGRasterPaint& paint);

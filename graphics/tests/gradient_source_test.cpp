// The generalized gradient shader as the raster back end's source: a fill shows the shader's pixels
// under the context's matrix, inside the path and the clip only.
#include "graphics/internal/gradient_source.h"

#include "graphics/internal/raster_paint.h"
#include "graphics/paint.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A 40 by 30 surface that cairo creates fully transparent, so an untouched pixel reads 0. The
// surface must stay declared before the context, whose initializer uses it. Do not copy a Canvas:
// both copies would release the same handles.
struct Canvas {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
    cairo_t* cr = cairo_create(surface);
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Cairo requires the flush before its pixel memory is read directly. Rows are found by the
    // stride, which may exceed 4 × width. ARGB32 is a premultiplied word in native byte order, so
    // the value compares directly with shaded pixels. Coordinates are not checked.
    uint32_t pixel(int x, int y) {
        cairo_surface_flush(surface);
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        uint32_t value;
        std::memcpy(&value, row + 4 * x, 4);
        return value;
    }
};

} // namespace

TEST(GradientSourceTest, FillsShowTheShaderUnderTheMatrix) {
    float offsets[] = {0, 0.4f, 1};
    // The translucent middle stop brings premultiplied colours into the comparison; over a
    // transparent surface they must arrive unchanged.
    uint32_t colours[] = {0xFFFF0000, 0x8000FF00, 0xFF0000FF};
    XoGGeneralizedGradient gradient = {
        kXoGGradientKindDiamond, offsets, colours, 3, {6, 1, -1, 6, 4, 4}, 2, 0, true, false};
    XoGGeneralizedGradientShader* shader = nullptr;
    ASSERT_TRUE(XoGGeneralizedGradientShader::Create(gradient, shader));

    Canvas canvas;
    // Without antialiasing a pixel is either wholly in or wholly out, which the exact comparison
    // below relies on.
    cairo_set_antialias(canvas.cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(canvas.cr, 0, 0, 30, 30); // a device clip that cuts the fill's right part off
    cairo_clip(canvas.cr);
    cairo_translate(canvas.cr, 5, 3);
    cairo_scale(canvas.cr, 2, 2);
    cairo_rectangle(canvas.cr, 0, 0, 15, 10); // device (5, 3) to (35, 23)
    // Matrix, clip and path are all set by now, because the shading is measured by the path; the
    // last argument is false for a fill and true for a stroke.
    ASSERT_TRUE(XoGGeneralizedGradientShaderSetSource(*shader, canvas.cr, false));
    cairo_fill(canvas.cr);
    ASSERT_EQ(cairo_status(canvas.cr), CAIRO_STATUS_SUCCESS);

    XoGGeneralizedGradientShaderContext context;
    // The same matrix as the canvas: translating, then scaling, takes (x, y) to (2x + 5, 2y + 3),
    // so the corner (15, 10) lands on (35, 23).
    ASSERT_TRUE(shader->makeContext({2, 0, 0, 2, 5, 3}, context));
    for (int y = 0; y < 30; ++y) {
        std::vector<uint32_t> row(40);
        context.shadeSpan(0, y, row.data(), 40);
        for (int x = 0; x < 40; ++x) {
            // The path would reach column 35, but the clip ends it at 30.
            bool inside = x >= 5 && x < 30 && y >= 3 && y < 23;
            EXPECT_EQ(canvas.pixel(x, y), inside ? row[size_t(x)] : 0u) << x << ", " << y;
        }
    }
    shader->release();
}

TEST(GradientSourceTest, NothingToShadeLeavesTheContextUsable) {
    float offsets[] = {0, 1};
    uint32_t colours[] = {0xFFFF0000, 0xFF0000FF};
    XoGGeneralizedGradient gradient = {
        kXoGGradientKindXY, offsets, colours, 2, {10, 0, 0, 10, 0, 0}, 1, 1, false, false};
    XoGGeneralizedGradientShader* shader = nullptr;
    ASSERT_TRUE(XoGGeneralizedGradientShader::Create(gradient, shader));
    Canvas canvas;
    // A path outside the surface shades nothing and fills nothing; strokes are measured by their
    // own extents.
    cairo_rectangle(canvas.cr, 100, 100, 10, 10);
    // Having nothing to shade counts as success. An error would stick to the cairo context and
    // turn later drawing into no-ops, hence the status checks.
    ASSERT_TRUE(XoGGeneralizedGradientShaderSetSource(*shader, canvas.cr, false));
    cairo_fill(canvas.cr);
    EXPECT_EQ(cairo_status(canvas.cr), CAIRO_STATUS_SUCCESS);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(canvas.pixel(x, y), 0u);
    cairo_set_line_width(canvas.cr, 4);
    // The fill has consumed the old path, so this line stands alone. It starts above the surface
    // and, 4 wide around x = 10, covers columns 8 to 11.
    cairo_move_to(canvas.cr, 10, -1.5);
    cairo_line_to(canvas.cr, 10, 20);
    // A single line encloses no area, so measured as a fill it would have nothing to shade.
    ASSERT_TRUE(XoGGeneralizedGradientShaderSetSource(*shader, canvas.cr, true));
    cairo_stroke(canvas.cr);
    EXPECT_EQ(cairo_status(canvas.cr), CAIRO_STATUS_SUCCESS);
    EXPECT_NE(canvas.pixel(9, 0), 0u);  // the stroke reaches above the line's start
    EXPECT_EQ(canvas.pixel(14, 5), 0u); // and no further than its width
    shader->release();
}

// Gradient paints of the generalized kinds, and any gradient of quality "good", install the shader
// as the raster paint's device shader; so does the sweep gradient its own.
TEST(GradientSourceTest, GeneralizedPaintsInstallTheShader) {
    float offsets[] = {0, 1};
    uint32_t colours[] = {0xFFFF0000, 0xFF0000FF};
    XoGAffineTransform transform = {8, 0, 0, 8, 20, 15};
    for (uint32_t kind : {kXoGGradientKindLinear, kXoGGradientKindDiamond, kXoGGradientKindSqrtXY}) {
        // The linear kind needs quality 1 to go through the shader; the other two do so by their
        // kind alone.
        uint32_t filter = kind == kXoGGradientKindLinear ? 1 : 0;
        XoGPaint* paint = nullptr;
        ASSERT_TRUE(
            XoGPaintCreateWithGradient(kind, offsets, colours, 2, true, false, 3, transform, filter, paint));
        XoGRasterPaint raster;
        ASSERT_TRUE(paint->apply(raster));
        // The paint sets the device shader and leaves the pattern null, so there is only one
        // source to choose from.
        ASSERT_NE(raster.deviceShader, nullptr);
        EXPECT_EQ(raster.pattern, nullptr);

        Canvas canvas;
        cairo_rectangle(canvas.cr, 0, 0, 40, 30);
        ASSERT_TRUE(raster.deviceShader->setSource(canvas.cr, false));
        cairo_fill(canvas.cr);
        // The same settings in another order: the paint takes mirror, wrap and repeat before the
        // transform, the gradient takes them after it. The canvas has no matrix, hence the
        // identity below.
        XoGGeneralizedGradient gradient = {kind, offsets, colours, 2, transform, 3, filter, true, false};
        XoGGeneralizedGradientShaderContext context;
        ASSERT_TRUE(context.setUp(gradient, XoGAffineTransformMakeIdentity()));
        std::vector<uint32_t> row(40);
        // Row 17 samples at 17.5, which is 2.5 / 8 or about 0.3 units below the origin at 15, so
        // the second axis takes part too.
        context.shadeSpan(0, 17, row.data(), 40);
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(canvas.pixel(x, 17), row[size_t(x)]) << kind << ": " << x;
        paint->release();
    }

    XoGGradientStops* stops = nullptr;
    ASSERT_TRUE(XoGGradientStopsCreate(offsets, colours, 2, stops));
    XoGPaint* sweep = nullptr;
    ASSERT_TRUE(XoGPaintCreateWithSweepGradient(20, 15, stops, kXoGGradientTileClamp,
                                                XoGAffineTransformMakeIdentity(), sweep));
    // Released before the paint is first applied, so the paint has to hold on to what it needs of
    // the stops.
    stops->release();
    {
        XoGRasterPaint raster;
        ASSERT_TRUE(sweep->apply(raster));
        ASSERT_NE(raster.deviceShader, nullptr);
        Canvas canvas;
        cairo_rectangle(canvas.cr, 0, 0, 40, 30);
        ASSERT_TRUE(raster.deviceShader->setSource(canvas.cr, false));
        cairo_fill(canvas.cr);
        EXPECT_EQ(cairo_status(canvas.cr), CAIRO_STATUS_SUCCESS);
        // The two pixels lie on nearly opposite sides of the centre (20, 15), about half a turn
        // apart.
        EXPECT_NE(canvas.pixel(30, 20), canvas.pixel(10, 10)); // colours sweep around the centre
    }
    sweep->release();
}

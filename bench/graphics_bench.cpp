// The graphics layer against the same work written directly on cairo, side by side:
// 100,000 random paths filled and stroked, and 10,000 image draws, on a 512 × 512 canvas.
// graphics_vs_cairo.py runs both pairs and prints the layer's overhead as a ratio.
#include "graphics/context.h"
#include "graphics/image.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Times two workloads, each drawn once through the XoG context and once by direct cairo calls.
// Paths and ImageDraws build their data from fixed seeds on the first call and keep it in function
// statics, so both halves of a pair draw the same geometry in the same order, and generation stays
// outside the timed loops. The halves must keep matching settings: a change to one that is not
// mirrored in the other makes the ratio measure something besides the layer. The canvas is not
// cleared between passes, so later passes draw over earlier ones.
constexpr int kSize = 512;
constexpr int kPaths = 100000;
constexpr int kImages = 10000;

// One random path: a closed contour of lines and cubics around a centre, and its colours.
struct RandomPath {
    // Holds 1 + lines + 3 × cubics points: the segments line, cubic, line need 1 + 1 + 3 + 1 = 6.
    std::vector<XoGPoint> points; // a move, then per segment one point (line) or three (cubic)
    std::vector<uint8_t> cubic;   // per segment
    float fill[4];
    float stroke[4];
};

const std::vector<RandomPath>& Paths() {
    static const std::vector<RandomPath> paths = [] {
        // All paths come from this one sequence, so adding, removing or reordering a draw changes
        // the paths that follow it.
        std::mt19937 random(35);
        std::uniform_real_distribution<float> unit(0, 1);
        std::vector<RandomPath> made(kPaths);
        for (RandomPath& path : made) {
            // The radius runs from 4 to 32 and the centre may lie anywhere on the canvas, so a
            // contour can reach up to 32 units past an edge and be clipped.
            float cx = unit(random) * kSize, cy = unit(random) * kSize, r = 4 + unit(random) * 28;
            auto around = [&] {
                // The braces fix the evaluation order from left to right, so x takes its random
                // number before y. Function-call arguments would leave that order open.
                return XoGPoint{cx + (unit(random) * 2 - 1) * r, cy + (unit(random) * 2 - 1) * r};
            };
            path.points.push_back(around());
            // Gives 3 to 7 segments for draws below 1; a draw of 0.5 gives 3 + int(2.5) = 5.
            int segments = 3 + int(unit(random) * 5);
            for (int s = 0; s < segments; ++s) {
                bool cubic = unit(random) < 0.3f;
                path.cubic.push_back(cubic);
                for (int k = 0; k < (cubic ? 3 : 1); ++k)
                    path.points.push_back(around());
            }
            for (float& c : path.fill)
                c = unit(random);
            for (float& c : path.stroke)
                c = unit(random);
            // The loops above draw an alpha too, which is then overwritten to make the colours
            // opaque. Leaving those draws out would shift the random sequence for the later paths.
            path.fill[3] = 1;
            path.stroke[3] = 1;
        }
        return made;
    }();
    return paths;
}

struct ImageDraw {
    float x, y, width, height;
};

const std::vector<ImageDraw>& ImageDraws() {
    static const std::vector<ImageDraw> draws = [] {
        std::mt19937 random(36);
        std::uniform_real_distribution<float> unit(0, 1);
        std::vector<ImageDraw> made(kImages);
        for (ImageDraw& d : made) {
            // The largest draw is 32 × 2 = 64 wide, so keeping the corner within 448 keeps the
            // whole image on the canvas.
            d.x = unit(random) * (kSize - 64);
            d.y = unit(random) * (kSize - 64);
            // Half drawn at their own size, half scaled.
            float scale = unit(random) < 0.5f ? 1 : 0.5f + unit(random) * 1.5f;
            // An unscaled draw gets exactly 32 here, and the direct cairo loop relies on that when
            // it compares the width with 32 to choose its filter.
            d.width = 32 * scale;
            d.height = 32 * scale;
        }
        return made;
    }();
    return draws;
}

std::vector<uint32_t> ImagePixels() {
    std::vector<uint32_t> pixels(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // x + y is at most 62, so alpha runs from 128 to 190 and each pixel has to be blended
            // with what lies under it.
            uint32_t a = uint32_t(128 + ((x + y) & 127));
            // The colours are premultiplied, which keeps them no greater than alpha: at x = 31, y
            // = 0 alpha is 159 and red is 248 × 159 / 255 = 154.
            uint32_t r = uint32_t(x * 8) * a / 255, g = uint32_t(y * 8) * a / 255;
            pixels[size_t(y * 32 + x)] = a << 24 | r << 16 | g << 8;
        }
    return pixels;
}

void BM_GraphicsLayerPaths(benchmark::State& state) {
    const std::vector<RandomPath>& paths = Paths();
    XoGContext* context = nullptr;
    XoGContextCreate(kSize, kSize, true, context);
    XoGContextSetShouldAntialias(context, true);
    XoGContextSetStrokeWidth(context, 2);
    XoGContextSetStrokeJoinStyle(context, 2);
    XoGContextSetStrokeMiterLimit(context, 4);
    for (auto _ : state) {
        for (const RandomPath& path : paths) {
            // The context keeps separate fill and stroke colours, so both can be set before the
            // path is built.
            XoGContextSetFillRGBA(context, path.fill[0], path.fill[1], path.fill[2], path.fill[3]);
            XoGContextSetStrokeRGBA(context, path.stroke[0], path.stroke[1], path.stroke[2], path.stroke[3]);
            // The pointer advances in step with the cubic flags, three points for a cubic and one
            // for a line. It has no bounds check and relies on Paths pushing exactly that many.
            const XoGPoint* p = path.points.data();
            XoGContextMoveTo(context, p->x, p->y);
            ++p;
            for (uint8_t cubic : path.cubic) {
                if (cubic) {
                    XoGContextCubicTo(context, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                    p += 3;
                } else {
                    XoGContextLineTo(context, p->x, p->y);
                    ++p;
                }
            }
            XoGContextCloseSubpath(context);
            XoGContextFillAndStroke(context);
        }
    }
    benchmark::DoNotOptimize(XoGContextGetPixels(context));
    state.SetItemsProcessed(int64_t(state.iterations()) * kPaths);
    XoGContextRelease(context);
}
// The count is fixed at three passes, so the library does not choose its own number for either
// half.
BENCHMARK(BM_GraphicsLayerPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CairoDirectPaths(benchmark::State& state) {
    const std::vector<RandomPath>& paths = Paths();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 4);
    for (auto _ : state) {
        for (const RandomPath& path : paths) {
            const XoGPoint* p = path.points.data();
            cairo_move_to(cr, p->x, p->y);
            ++p;
            for (uint8_t cubic : path.cubic) {
                if (cubic) {
                    cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                    p += 3;
                } else {
                    cairo_line_to(cr, p->x, p->y);
                    ++p;
                }
            }
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, path.fill[0], path.fill[1], path.fill[2], path.fill[3]);
            // Preserving the path lets the stroke below reuse it; a plain fill would clear it and
            // leave nothing to stroke. The stroke then clears it for the next contour.
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, path.stroke[0], path.stroke[1], path.stroke[2], path.stroke[3]);
            cairo_stroke(cr);
        }
    }
    // Cairo requires a flush before the surface's memory is read directly.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    state.SetItemsProcessed(int64_t(state.iterations()) * kPaths);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoDirectPaths)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GraphicsLayerImages(benchmark::State& state) {
    const std::vector<ImageDraw>& draws = ImageDraws();
    std::vector<uint32_t> pixels = ImagePixels();
    XoGImage* image = nullptr;
    // The row stride of 128 is 32 pixels of 4 bytes. The pixel vector outlives the image, which is
    // released at the end of this function.
    XoGImageCreateWithRaster({kXoGRasterFormatPremultiplied, 32, 32, 128, pixels.data()}, image);
    XoGContext* context = nullptr;
    XoGContextCreate(kSize, kSize, true, context);
    for (auto _ : state)
        for (const ImageDraw& d : draws)
            XoGContextDrawImage(context, image, {d.x, d.y, d.width, d.height}, 1);
    benchmark::DoNotOptimize(XoGContextGetPixels(context));
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
    XoGContextRelease(context);
    XoGImageRelease(image);
}
BENCHMARK(BM_GraphicsLayerImages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CairoDirectImages(benchmark::State& state) {
    const std::vector<ImageDraw>& draws = ImageDraws();
    std::vector<uint32_t> pixels = ImagePixels();
    // Cairo uses this memory in place without copying it, so the vector must outlive the surface,
    // which is destroyed at the end of the function.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, 32, 32, 128);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    // Filter code 1: no antialiasing of the image's edges.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (auto _ : state)
        for (const ImageDraw& d : draws) {
            // The clip and the transform are undone after each draw. Without this, the clips would
            // intersect and the offsets and scales would accumulate from one image to the next.
            cairo_save(cr);
            cairo_translate(cr, d.x, d.y);
            // Scaling after the translation leaves the offset in canvas units. From here on the
            // coordinates are image pixels, so the 32 × 32 rectangle covers the whole target: a
            // width of 48 gives a factor of 1.5.
            cairo_scale(cr, d.width / 32, d.height / 32);
            // This installs a new pattern each time, so the filter and the extend mode have to be
            // set after it, for each draw.
            cairo_set_source_surface(cr, image, 0, 0);
            // Unscaled draws sample pixel for pixel, scaled ones bilinearly, as the layer does.
            cairo_pattern_set_filter(cairo_get_source(cr),
                                     d.width == 32 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
            // Bilinear samples that fall just outside the image repeat its edge pixels instead of
            // mixing in transparency.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_rectangle(cr, 0, 0, 32, 32);
            cairo_clip(cr);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    state.SetItemsProcessed(int64_t(state.iterations()) * kImages);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(image);
}
BENCHMARK(BM_CairoDirectImages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

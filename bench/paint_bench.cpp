// The paint tools on a 2000 × 2000 picture: 10,000 brush dabs along a stroke and a flood fill
// of the whole picture, against the same dabs drawn directly on a cairo image surface (a disc
// filled per dab) and a cairo fill of the picture. bench/paint_vs_tk.tcl does the work with Tk's
// photo images (put and copy) for the third column.
#include "graphics/geometry.h"
#include "images/mutable_image_rep.h"
#include "images/paint_support.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace {

constexpr uint32_t kSize = 2000;
constexpr int kDabs = 10000;

XoImageBitmap* White() {
    XoImageBitmap* bitmap = nullptr;
    XoImageBitmapCreate(kSize, kSize, bitmap);
    XoImageBitmapFill(bitmap, 0xFFFFFFFF);
    bitmap->has_transparency = false;
    return bitmap;
}

// The dab's place: a zigzag over the picture, one pixel a dab.
XoPoint DabAt(int i) {
    int row = i / 1800, column = i % 1800;
    return XoPoint{int16_t(100 + ((row & 1) != 0 ? 1799 - column : column)), int16_t(100 + row * 40)};
}

void BM_PaintBrushDabs(benchmark::State& state) {
    for (auto _ : state) {
        XoMutableImageRep rep(nullptr, White());
        XoPoint first = DabAt(0);
        rep.mouseMove(kXoPaintToolBrush, first.x, first.y);
        rep.mouseDown(kXoPaintToolBrush, 1);
        for (int i = 1; i < kDabs; i++) {
            XoPoint p = DabAt(i);
            rep.mouseMove(kXoPaintToolBrush, p.x, p.y);
        }
        rep.mouseUp(kXoPaintToolBrush, 1);
        benchmark::DoNotOptimize(rep.getBitmap()->pixels);
    }
}

void BM_CairoBrushDabs(benchmark::State& state) {
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 1);
        for (int i = 0; i < kDabs; i++) {
            XoPoint p = DabAt(i);
            cairo_arc(cr, p.x, p.y, 5, 0, 6.283185307);
            cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

void BM_PaintFloodFill(benchmark::State& state) {
    for (auto _ : state) {
        XoMutableImageRep rep(nullptr, White());
        rep.mouseMove(kXoPaintToolBucket, 1000, 1000);
        rep.mouseDown(kXoPaintToolBucket, 1);
        rep.mouseUp(kXoPaintToolBucket, 1);
        benchmark::DoNotOptimize(rep.getBitmap()->pixels);
    }
}

void BM_CairoFill(benchmark::State& state) {
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_paint(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

} // namespace

BENCHMARK(BM_PaintBrushDabs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CairoBrushDabs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaintFloodFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CairoFill)->Unit(benchmark::kMillisecond)->Iterations(3);

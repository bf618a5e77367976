// The peer of the printing benchmark (printing_vs_cairo.py): the page content of its 200
// cards (two a page: a filled and stroked rectangle, an oval, a line, a field's frame and three
// lines of text, the third bold) written to a PDF file directly with cairo.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Draws one card of 400 by 300 units with its top left corner at (x, y). The outer save and
// restore keep the translation, clip, colours and font from reaching the next card on the page.
void DrawCard(cairo_t* cr, int number, double x, double y) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, 400, 300);
    // Clipping also clears the path, and limits the paint below to the card's area.
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_paint(cr);
    cairo_rectangle(cr, 20, 20, 160, 60);
    cairo_set_source_rgb(cr, 200 / 255.0, 40 / 255.0, 40 / 255.0);
    // Keeps the path, so the same rectangle can be stroked next.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The oval is a unit circle scaled by 40 about (240, 60), spanning x 200 to 280. The path
    // survives the restore, and stroking after it keeps the pen 1 unit wide instead of 40.
    cairo_save(cr);
    cairo_translate(cr, 240, 60);
    cairo_scale(cr, 40, 40);
    cairo_arc(cr, 0, 0, 1, 0, 6.2831853);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 40 / 255.0, 40 / 255.0, 200 / 255.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    cairo_move_to(cr, 20.5, 110.5);
    cairo_line_to(cr, 380.5, 110.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, 20, 120, 360, 160);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    std::string first = "Card " + std::to_string(number) + " of the benchmark: a line of text,";
    cairo_move_to(cr, 24, 136);
    cairo_show_text(cr, first.c_str());
    cairo_move_to(cr, 24, 150);
    cairo_show_text(cr, "a second line with more words in it,");
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_move_to(cr, 24, 164);
    cairo_show_text(cr, "and a third, bold one.");
    cairo_restore(cr);
}

void BM_CairoDirectPdfCards(benchmark::State& state) {
    // The process id keeps runs going on at the same time from writing to one file.
    std::string path = std::string(P_tmpdir) + "/tarvish-bench-" + std::to_string(getpid()) + ".pdf";
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
        cairo_t* cr = cairo_create(surface);
        // Cards 1 and 2 share the first page, 199 and 200 the last, which makes 100 pages of 612
        // by 792 points. The second card starts at 72 + 300 + 36 = 408.
        for (int card = 1; card <= 200; card += 2) {
            DrawCard(cr, card, 72, 72);
            DrawCard(cr, card + 1, 72, 408);
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        // Finishing writes out the rest of the PDF, so the file's completion is part of the
        // measured time.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    unlink(path.c_str());
}
BENCHMARK(BM_CairoDirectPdfCards)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

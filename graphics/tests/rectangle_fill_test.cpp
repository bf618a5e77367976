// Fills of one axis-aligned rectangle in an opaque colour, which the canvas writes into the
// pixels itself: every pixel must be the one the raster back end makes of the same fill, over a
// background of varied pixels, with and without antialiasing and alpha, at whole, half, quarter
// and 1/256 offsets, under translations and a scale, with no clip, clips of rectangles, of a
// region, a replaced clip and a clip restored away; and fills of other kinds (translucent, a
// shape of two rectangles, a clip with fractional edges) come out as the back end draws them.
#include "graphics/context.h"
#include "graphics/internal/cairo_surface.h"
#include "graphics/region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 48, kHeight = 40;

enum class Clip { kNone, kRectangle, kNested, kRegion, kReplaced, kRestored, kFractional };

struct Fill {
    bool alpha;
    bool antialias;
    float x, y, width, height;
    float tx, ty, scale;
    Clip clip;
    uint32_t colour;        // 0xRRGGBB
    uint32_t opacity = 255; // the fill colour's alpha
    bool twice = false;     // a second rectangle beside the first in the same path
};

std::string Describe(const Fill& f) {
    return "alpha " + std::to_string(f.alpha) + " antialias " + std::to_string(f.antialias) + " rect " +
           std::to_string(f.x) + "," + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
           std::to_string(f.height) + " move " + std::to_string(f.tx) + "," + std::to_string(f.ty) +
           " scale " + std::to_string(f.scale) + " clip " + std::to_string(int(f.clip)) + " opacity " +
           std::to_string(f.opacity) + (f.twice ? " twice" : "");
}

// Premultiplied pixels of varied colours and alphas (opaque ones where the bitmap has no alpha,
// whose fourth byte still varies).
std::vector<uint32_t> Background(bool alpha, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (uint32_t& p : pixels) {
        uint32_t a = alpha ? (random() % 3 == 0 ? random() % 256 : 255) : random() % 256;
        uint32_t limit = alpha ? a : 255;
        p = a << 24 | (random() % (limit + 1)) << 16 | (random() % (limit + 1)) << 8 | random() % (limit + 1);
    }
    return pixels;
}

// The region of the region clip: squares of 4 pixels, every third left out.
const int kRegionSquares[][2] = {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {0, 1}, {2, 1}, {3, 1},
                                 {5, 1}, {1, 2}, {2, 2}, {4, 2}, {5, 2}, {0, 3}, {1, 3},
                                 {3, 3}, {4, 3}, {2, 4}, {3, 4}, {5, 4}, {6, 5}};

// The fill through the context, over the background.
std::vector<uint32_t> Drawn(const Fill& f, const std::vector<uint32_t>& background) {
    std::vector<uint32_t> pixels = background;
    XoGContext* context = nullptr;
    EXPECT_TRUE(XoGContextCreateWithPixels(kWidth, kHeight, kWidth * 4, pixels.data(), f.alpha, context));
    if (context == nullptr) return pixels;
    XoGContextSetShouldAntialias(context, f.antialias);
    switch (f.clip) {
    case Clip::kNone:
        break;
    case Clip::kRectangle:
        XoGContextClipToRect(context, 5, 6, 30, 25);
        break;
    case Clip::kNested:
        XoGContextClipToRect(context, 2, 3, 40, 30);
        XoGContextSave(context);
        XoGContextClipToRect(context, 8, 1, 20, 26);
        break;
    case Clip::kRegion: {
        XoGRegionRef region = nullptr;
        EXPECT_TRUE(XoGRegionCreate(region));
        for (const auto& square : kRegionSquares)
            XoGRegionAddRect(region, {square[0] * 4 + 4, square[1] * 4 + 6, 4, 4});
        XoGContextClipToRegion(context, region);
        XoGRegionDestroy(region);
        break;
    }
    case Clip::kReplaced:
        XoGContextClipToRect(context, 30, 30, 4, 4);
        XoGContextSetClipToRect(context, 3, 4, 33, 21);
        break;
    case Clip::kRestored:
        XoGContextSave(context);
        XoGContextClipToRect(context, 30, 30, 4, 4);
        XoGContextRestore(context);
        break;
    case Clip::kFractional:
        XoGContextClipToRect(context, 4.5f, 5.25f, 30, 25.5f);
        break;
    }
    XoGContextTranslateCTM(context, f.tx, f.ty);
    XoGContextScaleCTM(context, f.scale, f.scale);
    XoGContextSetFillRGBA(context, float((f.colour >> 16) & 0xFF) / 255, float((f.colour >> 8) & 0xFF) / 255,
                          float(f.colour & 0xFF) / 255, float(f.opacity) / 255);
    XoGContextAddRectangle(context, f.x, f.y, f.width, f.height);
    if (f.twice) XoGContextAddRectangle(context, f.x + f.width + 2, f.y, f.width, f.height);
    EXPECT_TRUE(XoGContextFill(context));
    XoGContextRelease(context);
    return pixels;
}

// The same fill drawn by the back end itself as the canvas hands it over: clips in device
// space under the fill's antialiasing (the region's without), the rectangle mapped to device
// space.
std::vector<uint32_t> Expected(const Fill& f, const std::vector<uint32_t>& background) {
    std::vector<uint32_t> pixels = background;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), f.alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
        kWidth, kHeight, kWidth * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, f.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    auto clip = [&](double x, double y, double width, double height) {
        cairo_rectangle(cr, x, y, width, height);
        cairo_clip(cr);
    };
    switch (f.clip) {
    case Clip::kNone:
    case Clip::kRestored:
        break;
    case Clip::kRectangle:
        clip(5, 6, 30, 25);
        break;
    case Clip::kNested:
        clip(2, 3, 40, 30);
        clip(8, 1, 20, 26);
        break;
    case Clip::kRegion:
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        for (const auto& square : kRegionSquares)
            cairo_rectangle(cr, square[0] * 4 + 4, square[1] * 4 + 6, 4, 4);
        cairo_clip(cr);
        break;
    case Clip::kReplaced:
        clip(3, 4, 33, 21);
        break;
    case Clip::kFractional:
        clip(4.5, 5.25, 30, 25.5);
        break;
    }
    cairo_set_antialias(cr, f.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, ((f.colour >> 16) & 0xFF) / 255.0, ((f.colour >> 8) & 0xFF) / 255.0,
                          (f.colour & 0xFF) / 255.0, f.opacity / 255.0);
    auto rectangle = [&](float x, float y) {
        double left = double{f.scale} * x + f.tx, top = double{f.scale} * y + f.ty;
        double right = double{f.scale} * (x + f.width) + f.tx,
               bottom = double{f.scale} * (y + f.height) + f.ty;
        cairo_move_to(cr, left, top);
        cairo_line_to(cr, right, top);
        cairo_line_to(cr, right, bottom);
        cairo_line_to(cr, left, bottom);
        cairo_close_path(cr);
    };
    rectangle(f.x, f.y);
    if (f.twice) rectangle(f.x + f.width + 2, f.y);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return pixels;
}

void ExpectSame(const Fill& f, uint32_t seed) {
    std::vector<uint32_t> background = Background(f.alpha, seed);
    std::vector<uint32_t> drawn = Drawn(f, background), expected = Expected(f, background);
    uint32_t differing = 0, first = 0;
    for (size_t i = 0; i < drawn.size(); i++)
        if (drawn[i] != expected[i] && differing++ == 0) first = uint32_t(i);
    EXPECT_EQ(differing, 0u) << Describe(f) << ": first at " << first % kWidth << "," << first / kWidth << " "
                             << std::hex << drawn[first] << " for " << expected[first];
}

TEST(RectangleFillTest, EachPixelIsTheBackEndsAtEveryKindOfEdge) {
    const float offsets[] = {0, 0.5f, 0.25f, 0.75f, 3.0f / 256, 131.0f / 256, 255.0f / 256};
    const float sizes[] = {0, 0.5f, 1, 7, 8, 13.25f, 30.5f, 60};
    const Clip clips[] = {Clip::kNone,   Clip::kRectangle, Clip::kNested,
                          Clip::kRegion, Clip::kReplaced,  Clip::kRestored};
    struct Move {
        float tx, ty, scale;
    };
    const Move moves[] = {{0, 0, 1}, {3, 2, 1}, {0.5f, 0.25f, 1}, {-6, -5, 1}, {1, 1, 2}, {0.5f, 0, 0.5f}};
    std::mt19937 random(7);
    for (uint32_t n = 0; n < 1500; n++) {
        const Move& move = moves[random() % std::size(moves)];
        Fill f{random() % 2 == 0,
               random() % 4 != 0,
               float(random() % 30) + offsets[random() % std::size(offsets)],
               float(random() % 30) + offsets[random() % std::size(offsets)],
               sizes[random() % std::size(sizes)] + offsets[random() % std::size(offsets)],
               sizes[random() % std::size(sizes)] + offsets[random() % std::size(offsets)],
               move.tx,
               move.ty,
               move.scale,
               clips[random() % std::size(clips)],
               uint32_t(random() & 0xFFFFFF)};
        ExpectSame(f, n);
        if (HasFailure()) return;
    }
}

// Controls drawn one after the other, each in a saved level clipped to itself, under a window's
// clip (a rectangle, or a region of squares), with a fill the back end draws among them (a
// translucent one, which brings the back end's clip up to date): the pixels are the back end's.
TEST(RectangleFillTest, FillsInSavedLevelsClippedToThemselves) {
    struct Control {
        int x, y, w, h;           // the clip of its level
        float fx, fy, fw, fh;     // its fill
        uint32_t colour, opacity; // 0xRRGGBB and the fill's alpha
    };
    const Control controls[] = {
        {4, 6, 10, 10, 4.5f, 6.5f, 9, 9, 0x336699, 255},
        {10, 8, 12, 9, 9.5f, 7.5f, 13, 10, 0x993366, 255},
        {2, 2, 40, 30, 3.25f, 3.75f, 30, 20, 0x22AA22, 128},
        {20, 20, 8, 8, 20.5f, 20.5f, 7, 7, 0xCC4411, 255},
        {0, 0, 48, 40, 0, 0, 48, 40, 0xFFFFFF, 255},
        {18, 4, 9, 9, 18.5f, 4.5f, 8, 8, 0x1155EE, 255},
    };
    for (bool region : {false, true})
        for (bool antialias : {true, false}) {
            std::vector<uint32_t> background = Background(true, region ? 5 : 6);
            std::vector<uint32_t> drawn = background, expected = background;
            XoGContext* context = nullptr;
            ASSERT_TRUE(XoGContextCreateWithPixels(kWidth, kHeight, kWidth * 4, drawn.data(), true, context));
            cairo_surface_t* surface =
                cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(expected.data()),
                                                    CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
            cairo_t* cr = cairo_create(surface);
            XoGContextSetShouldAntialias(context, antialias);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            if (region) {
                XoGRegionRef squares = nullptr;
                ASSERT_TRUE(XoGRegionCreate(squares));
                for (const auto& square : kRegionSquares) {
                    XoGRegionAddRect(squares, {square[0] * 4 + 4, square[1] * 4 + 6, 4, 4});
                    cairo_rectangle(cr, square[0] * 4 + 4, square[1] * 4 + 6, 4, 4);
                }
                XoGContextClipToRegion(context, squares);
                XoGRegionDestroy(squares);
            } else {
                XoGContextClipToRect(context, 1, 1, 46, 37);
                cairo_rectangle(cr, 1, 1, 46, 37);
            }
            cairo_clip(cr);
            cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
            for (const Control& c : controls) {
                XoGContextSave(context);
                XoGContextClipToRect(context, float(c.x), float(c.y), float(c.w), float(c.h));
                XoGContextSetFillRGBA(context, float((c.colour >> 16) & 0xFF) / 255,
                                      float((c.colour >> 8) & 0xFF) / 255, float(c.colour & 0xFF) / 255,
                                      float(c.opacity) / 255);
                XoGContextAddRectangle(context, c.fx, c.fy, c.fw, c.fh);
                ASSERT_TRUE(XoGContextFill(context));
                XoGContextRestore(context);
                cairo_save(cr);
                cairo_rectangle(cr, c.x, c.y, c.w, c.h);
                cairo_clip(cr);
                cairo_set_source_rgba(cr, ((c.colour >> 16) & 0xFF) / 255.0, ((c.colour >> 8) & 0xFF) / 255.0,
                                      (c.colour & 0xFF) / 255.0, c.opacity / 255.0);
                cairo_move_to(cr, c.fx, c.fy);
                cairo_line_to(cr, double{c.fx} + double{c.fw}, c.fy);
                cairo_line_to(cr, double{c.fx} + double{c.fw}, double{c.fy} + double{c.fh});
                cairo_line_to(cr, c.fx, double{c.fy} + double{c.fh});
                cairo_close_path(cr);
                cairo_fill(cr);
                cairo_restore(cr);
            }
            XoGContextRelease(context);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            cairo_surface_destroy(surface);
            uint32_t differing = 0;
            for (size_t i = 0; i < drawn.size(); i++)
                differing += drawn[i] != expected[i];
            EXPECT_EQ(differing, 0u) << "region " << region << " antialias " << antialias;
        }
}

TEST(RectangleFillTest, OtherFillsAreTheBackEndsToo) {
    const Fill fills[] = {
        // Translucent.
        {true, true, 3.5f, 4, 20, 10.25f, 0, 0, 1, Clip::kNone, 0x3366CC, 128},
        // Two rectangles in one path.
        {true, true, 3.5f, 4, 10, 10.25f, 0, 0, 1, Clip::kRectangle, 0x3366CC, 255, true},
        {false, false, 3.25f, 4, 10, 10.75f, 1, 0, 1, Clip::kNone, 0xCC6633, 255, true},
        // A clip with fractional edges.
        {true, true, 2, 3, 30, 30, 0, 0, 1, Clip::kFractional, 0x11AA44},
        {true, false, 2.5f, 3, 30, 30, 0, 0, 1, Clip::kFractional, 0x11AA44},
        // Coordinates between the back end's 1/256 steps.
        {true, true, 2.001f, 3, 20.3f, 10, 0, 0, 1, Clip::kNone, 0x884422},
        // A region clip under antialiasing at fractional edges.
        {true, true, 2.5f, 4.25f, 30, 20.5f, 0, 0, 1, Clip::kRegion, 0x2288EE},
    };
    uint32_t seed = 1;
    for (const Fill& f : fills)
        ExpectSame(f, seed++);
}

} // namespace

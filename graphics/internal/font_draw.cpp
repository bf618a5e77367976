// Glyph drawing: a laid-out line put down on the context's current canvas through cairo-ft, one
// cairo font face per face file (kept until the file leaves the private collection or the layer
// stops). Plain paints go straight to cairo's glyph rasteriser; paints cairo cannot put through
// glyphs as such (stipples, device shaders, faded patterns, operators that reach beyond the shape)
// draw the glyphs' outlines as a path through the canvas, which knows how to draw those.
#include "graphics/internal/canvas.h"
#include "graphics/internal/context_internal.h"
#include "graphics/internal/font_layout.h"
#include "graphics/internal/raster_paint.h"
#include "graphics/internal/raster_path.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DrawingFace {
    std::string file;
    int index;
    cairo_font_face_t* face;
};

std::vector<DrawingFace> s_faces;

// The cairo face of a layout face, made from its file and index on first use: unhinted outlines
// (the layout's advances are unhinted), embedded bitmaps allowed.
cairo_font_face_t* FaceFor(const XoGTextLayout::Face& wanted) {
    for (const DrawingFace& face : s_faces)
        if (face.index == wanted.index && face.file == wanted.file) return face.face;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    bool built =
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(wanted.file.c_str())) &&
        FcPatternAddInteger(pattern, FC_INDEX, wanted.index) &&
        FcPatternAddBool(pattern, FC_HINTING, FcFalse) &&
        FcPatternAddBool(pattern, FC_EMBEDDED_BITMAP, FcTrue);
    cairo_font_face_t* face = built ? cairo_ft_font_face_create_for_pattern(pattern) : nullptr;
    FcPatternDestroy(pattern);
    if (face == nullptr) return nullptr;
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return nullptr;
    }
    s_faces.push_back({wanted.file, wanted.index, face});
    return face;
}

// Unhinted, antialiased glyphs; subpixel antialiasing only where the layer is opaque (on a layer
// with alpha the colour fringes would show wherever it is composited).
cairo_font_options_t* GlyphOptions(bool subpixel) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, subpixel ? CAIRO_ANTIALIAS_SUBPIXEL : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
    return options;
}

// A stretch of glyphs from one face, positioned in user space.
struct GlyphRun {
    cairo_font_face_t* face;
    std::vector<cairo_glyph_t> glyphs;
};

bool MakeRuns(const XoGTextLayout& layout, float x, float y, std::vector<GlyphRun>& r_runs) {
    uint32_t current = UINT32_MAX;
    for (const XoGLayoutGlyph& glyph : layout.glyphs) {
        if (glyph.face != current || r_runs.empty()) {
            cairo_font_face_t* face =
                glyph.face < layout.faces.size() ? FaceFor(layout.faces[glyph.face]) : nullptr;
            if (face == nullptr) return false;
            r_runs.push_back({face, {}});
            current = glyph.face;
        }
        r_runs.back().glyphs.push_back({glyph.glyph, double{x} + glyph.x, double{y} + glyph.y});
    }
    return true;
}

void SetFont(cairo_t* cr, cairo_font_face_t* face, float size) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
}

bool ShowGlyphs(XoGCanvas& canvas, XoGRasterPaint& paint, const std::vector<GlyphRun>& runs, float size,
                bool subpixel) {
    cairo_t* cr = canvas.context();
    cairo_save(cr);
    bool ok = canvas.setSource(paint, false);
    if (ok) {
        cairo_font_options_t* options = GlyphOptions(subpixel);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        for (const GlyphRun& run : runs) {
            SetFont(cr, run.face, size);
            cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
        }
    }
    cairo_restore(cr);
    return ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

// The glyphs' outlines in user space, through a scratch cairo context of its own.
bool OutlineGlyphs(const std::vector<GlyphRun>& runs, float size, XoGRasterPath& r_path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    cairo_font_options_t* options = GlyphOptions(false);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    for (const GlyphRun& run : runs) {
        SetFont(cr, run.face, size);
        cairo_glyph_path(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
    cairo_path_t* outline = cairo_copy_path(cr);
    bool ok = outline->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; ok && i < outline->num_data; i += outline->data[i].header.length) {
        const cairo_path_data_t* data = &outline->data[i];
        auto at = [&](int k) {
            return XoGPoint{static_cast<float>(data[k].point.x), static_cast<float>(data[k].point.y)};
        };
        switch (data->header.type) {
        case CAIRO_PATH_MOVE_TO:
            ok = r_path.moveTo(at(1));
            break;
        case CAIRO_PATH_LINE_TO:
            ok = r_path.lineTo(at(1));
            break;
        case CAIRO_PATH_CURVE_TO:
            ok = r_path.cubicTo(at(1), at(2), at(3));
            break;
        case CAIRO_PATH_CLOSE_PATH:
            ok = r_path.close();
            break;
        }
    }
    cairo_path_destroy(outline);
    ok = ok && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return ok;
}

// Paints cairo puts through glyphs as it does through any shape.
bool GlyphsTakePaint(const XoGRasterPaint& paint) {
    if (paint.maskFilter != nullptr || paint.deviceShader != nullptr) return false;
    if (XoGRasterOperatorIsUnbounded(paint.op)) return false;
    return paint.pattern == nullptr || paint.alpha() == 255;
}

// The advance of the glyphs of the text's trailing white space.
float TrailingWidth(const XoGTextLayout& layout, const XoUnichar* text, uint32_t length) {
    uint32_t kept = length;
    while (kept > 0 && u_isUWhiteSpace(text[kept - 1]))
        --kept;
    float width = 0;
    for (const XoGLayoutGlyph& glyph : layout.glyphs)
        if (glyph.cluster >= kept) width += glyph.advance;
    return width;
}

} // namespace

cairo_font_face_t* XoGFontGetDrawingFace(const char* file, int index) {
    if (file == nullptr) return nullptr;
    XoGTextLayout::Face wanted;
    wanted.file = file;
    wanted.index = index;
    return FaceFor(wanted);
}

void XoGFontForgetDrawingFace(const char* file) {
    for (size_t i = s_faces.size(); i-- > 0;)
        if (s_faces[i].file == file) {
            cairo_font_face_destroy(s_faces[i].face);
            s_faces.erase(s_faces.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

void XoGFontForgetDrawingFaces() {
    for (DrawingFace& face : s_faces)
        cairo_font_face_destroy(face.face);
    s_faces.clear();
}

void XoGContextDrawPlatformText(XoGContext* context, const XoUnichar* text, uint32_t byte_length, float x,
                                float y, const XoGFont& font, bool right_to_left) {
    if (!XoGContextIsValid(context)) return;
    XoGTextLayout* laid = nullptr;
    if (!XoGTextLayoutCreate(font.handle, text, byte_length, right_to_left, laid)) return;
    std::unique_ptr<XoGTextLayout> layout(laid);
    if (layout->glyphs.empty()) return;
    XoGCanvas* canvas = XoGContextGetCanvas(context);
    if (!canvas->canDraw()) return;
    XoGRasterPaint paint;
    if (!XoGContextSetupTextPaint(context, paint)) return;
    paint.antialias = true;
    // Right to left, the line's end (its trailing white space aside) sits at x + its width: the
    // white space falls to the left of x.
    if (right_to_left) x -= TrailingWidth(*layout, text, byte_length / 2);
    std::vector<GlyphRun> runs;
    if (!MakeRuns(*layout, x, y, runs)) return;
    bool drawn;
    if (GlyphsTakePaint(paint)) {
        drawn = ShowGlyphs(*canvas, paint, runs, layout->size, XoGContextIsLayerOpaque(context));
    } else {
        XoGRasterPath outline;
        drawn = OutlineGlyphs(runs, layout->size, outline) && canvas->drawPath(outline, paint, false);
    }
    if (!drawn) context->valid = 0;
}

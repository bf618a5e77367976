// The recording context of a page printed through the print library: at the page's end every
// mark becomes library calls (shapes and paths as fills and strokes with their paint, text as
// glyph runs of its fonts, images, groups, links); what the library cannot take is drawn into a
// raster at four times the page's resolution and handed over as an image.
#include "services/printing/custom_print_context.h"

#include "foundation/text/encoding.h"
#include "foundation/values/memory.h"
#include "graphics/font.h"
#include "graphics/path.h"
#include "rendering/engine_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws a page's recorded marks through the print library, either directly or as raster images.
// canRenderNatively tells whether the library can take a mark; renderNatively draws such a mark,
// while beginRaster and endRaster enclose the drawing of a part that goes over as pixels. They
// share the page scale, offset and bounds, so setPageTransform has to come before rendering. A
// failed step sets m_failed, after which renderNatively draws nothing more and canRenderNatively
// accepts every mark.
constexpr uint32_t kRasterScale = 4;

// A path as the library takes it.
struct PathRecord {
    // Closed by kXoPrintPathEnd, because the library is handed no count.
    std::vector<uint32_t> commands;
    // The x and y of each point in turn; the commands tell how many points belong to each step.
    std::vector<double> coordinates;
};

bool AddCommand(void* data, uint32_t command, const XoGPoint* points, uint32_t count) {
    auto& record = *static_cast<PathRecord*>(data);
    // Indexed by the graphics library's own command numbers, so the order of the entries must
    // follow them.
    static const uint32_t kCommands[] = {kXoPrintPathEnd,     kXoPrintPathMoveTo,      kXoPrintPathLineTo,
                                         kXoPrintPathCubicTo, kXoPrintPathQuadraticTo, kXoPrintPathClose};
    // Left out here because MakePathRecord adds the end itself, so that a record has it exactly
    // once.
    if (command == kXoGPathCommandEnd) return true;
    record.commands.push_back(command < 6 ? kCommands[command] : kXoPrintPathEnd);
    for (uint32_t i = 0; i < count; ++i) {
        record.coordinates.push_back(points[i].x);
        record.coordinates.push_back(points[i].y);
    }
    return true;
}

bool MakePathRecord(const XoGPath* path, PathRecord& r_record) {
    r_record.commands.clear();
    r_record.coordinates.clear();
    if (path == nullptr || !XoGPathIsValid(path)) return false;
    XoGPathIterate(path, AddCommand, &r_record);
    r_record.commands.push_back(kXoPrintPathEnd);
    return true;
}

// The blend mode of a group's ink, or -1: the blend inks in their order, source copy as source
// over.
int32_t BlendModeOfInk(uint8_t ink) {
    if (ink == kXoInkSrcCopy) return 2;
    // Ink 27 gives mode 0 and ink 29 gives mode 2, the mode that source copy shares.
    if (ink >= 27 && ink <= kXoInkBlendExclusion) return ink - 27;
    return -1;
}

XoGRectangle Inset(const XoRectangle& rect, float inset) {
    // A box 10 wide at x 5, inset by 1.5, starts at 6.5 and is 7 wide. A box narrower than twice
    // the inset gets width 0, not a negative one.
    return {rect.x + inset, rect.y + inset, std::max(0.0f, rect.width - 2 * inset),
            std::max(0.0f, rect.height - 2 * inset)};
}

} // namespace

XoCustomPrintContext::XoCustomPrintContext(XoPrintLibrary* library, const XoRectangle& page)
    : XoMetaContext(page), m_library(library) {
    // One pixel is enough, since this context only builds paths for shapePath. When it can't be
    // made, shapePath fails for each mark that needs it.
    if (!XoGContextCreate(1, 1, true, m_scratch)) m_scratch = nullptr;
}

XoCustomPrintContext::~XoCustomPrintContext() {
    // A raster is still held here when beginRaster was not followed by endRaster.
    if (m_raster != nullptr) XoGContextRelease(m_raster);
    if (m_scratch != nullptr) XoGContextRelease(m_scratch);
}

void XoCustomPrintContext::setPageTransform(double sx, double sy, double tx, double ty,
                                            const XoPrintRect& bounds) {
    // A card point x lands on the page at x * sx + tx, and y likewise. The bounds are already in
    // page coordinates, as clipRecord compares them with converted edges.
    m_sx = sx;
    m_sy = sy;
    m_tx = tx;
    m_ty = ty;
    m_bounds = bounds;
}

XoPrintTransform XoCustomPrintContext::pageTransform() const {
    // Given row by row: the two factors for x, the two for y, then the offsets. The cross factors
    // are 0, as the page is only scaled and moved.
    return {m_sx, 0, 0, m_sy, m_tx, m_ty};
}

XoPrintRect XoCustomPrintContext::clipRecord(const XoRectangle& clip) const {
    // The result holds edges, not a size: x 10 and width 20 at scale 2 and offset 5 give left 25
    // and right 65. The edges keep their order only with positive scales.
    XoPrintRect rect = {clip.x * m_sx + m_tx, clip.y * m_sy + m_ty, (clip.x + clip.width) * m_sx + m_tx,
                        (clip.y + clip.height) * m_sy + m_ty};
    rect.left = std::max(rect.left, m_bounds.left);
    rect.top = std::max(rect.top, m_bounds.top);
    rect.right = std::min(rect.right, m_bounds.right);
    rect.bottom = std::min(rect.bottom, m_bounds.bottom);
    return rect;
}

// The paint of a fill record; the gradient stops are kept in `stops` for the call.
bool XoCustomPrintContext::makePaint(const XoMarkFill* fill, XoPrintPaint& r_paint,
                                     std::vector<XoPrintGradientStop>& r_stops) {
    r_paint = XoPrintPaint();
    // A mark without a fill gets the paint as it was just reset, and that is no failure.
    if (fill == nullptr) return true;
    if (const XoGradientFill* gradient = fill->gradient) {
        uint32_t kind = gradient->bits & 15;
        // Kinds 3 to 9 become the library's types 1 to 7. For another kind the false result makes
        // canRenderNatively turn the mark down.
        if (kind < 3 || kind > 9) return false;
        r_paint.type = kXoPrintPaintGradient;
        r_paint.gradient_type = kind - 2;
        r_paint.mirror = (gradient->bits >> 6) & 1;
        r_paint.wrap = (gradient->bits >> 7) & 1;
        r_paint.repeat = gradient->repeat;
        r_stops.clear();
        for (uint32_t i = 0; i < gradient->stopCount; ++i) {
            // Each stop takes two words of the ramp: its position from 0 to 65535, then its colour
            // with alpha in the top byte, followed by red, green and blue. The colour 0x80FF0000
            // gives red 1.0 and alpha 128 / 255, about 0.5.
            uint32_t offset = gradient->ramp[i * gradient->rampStride];
            uint32_t colour = gradient->ramp[i * gradient->rampStride + 1];
            r_stops.push_back({((colour >> 16) & 255) / 255.0, ((colour >> 8) & 255) / 255.0,
                               (colour & 255) / 255.0, (colour >> 24) / 255.0, offset / 65535.0});
        }
        r_paint.stop_count = static_cast<uint32_t>(r_stops.size());
        // The paint points into the caller's vector, so it is set only once the vector has stopped
        // growing, and the vector must outlive the paint's use.
        r_paint.stops = r_stops.data();
        // Maps (0, 0) to `from`, (1, 0) to `to` and (0, 1) to `via`. With from (10, 10), to (110,
        // 10) and via (10, 60), the factors are 100, 0, 0, 50 and the offsets 10, 10.
        r_paint.transform = {double(gradient->to.x) - gradient->from.x,
                             double(gradient->via.x) - gradient->from.x,
                             double(gradient->to.y) - gradient->from.y,
                             double(gradient->via.y) - gradient->from.y,
                             double(gradient->from.x),
                             double(gradient->from.y)};
        return true;
    }
    if (fill->style == kXoFillStyleSolid) {
        r_paint.type = kXoPrintPaintSolid;
        r_paint.red = fill->colour.red / 65535.0;
        r_paint.green = fill->colour.green / 65535.0;
        r_paint.blue = fill->colour.blue / 65535.0;
    }
    // Tiled fills go through the raster (see canRenderNatively); stipples have no paint.
    return true;
}

bool XoCustomPrintContext::canRenderNatively(const XoMark* mark) {
    // After a failure the mark is accepted so that it isn't sent to the raster; renderNatively
    // then returns at once.
    if (m_failed) return true;
    switch (mark->kind) {
    case kXoMarkLine:
    case kXoMarkPolygon:
    case kXoMarkText:
    case kXoMarkRectangle:
    case kXoMarkRoundRect:
    case kXoMarkArc:
    case kXoMarkPath: {
        const XoMarkFill* fill = mark->fill;
        if (fill == nullptr) return true;
        if (fill->gradient != nullptr) {
            XoPrintPaint paint;
            std::vector<XoPrintGradientStop> stops;
            // Text is refused with a gradient because drawTextMark paints in one solid colour. For
            // shapes the paint is built on trial, just to ask the library about it.
            return mark->kind != kXoMarkText && makePaint(fill, paint, stops) && m_library->canPaint(paint);
        }
        return fill->style != kXoFillStyleTiled;
    }
    case kXoMarkImage: {
        const auto* image = static_cast<const XoImageMark*>(mark);
        // Opaque images are taken without asking; only the two transparent types depend on the
        // library.
        if (XoGImageIsOpaque(image->descriptor.image)) return true;
        return m_library->canDrawImageType(XoGImageHasPartialTransparency(image->descriptor.image)
                                               ? kXoPrintImageTranslucent
                                               : kXoPrintImageMasked);
    }
    case kXoMarkGroup: {
        const auto* group = static_cast<const XoGroupMark*>(mark);
        if (group->effects != nullptr) return false;
        int32_t mode = BlendModeOfInk(group->ink);
        if (mode < 0) return false;
        // Source over at full opacity changes nothing about the members, so renderNatively draws
        // them without a group and the library needn't support one.
        if (mode == 2 && group->opacity == 255) return true;
        return m_library->canGroup(
            {static_cast<uint32_t>(mode), group->opacity / 255.0, clipRecord(mark->clip)});
    }
    case kXoMarkLink:
        return true;
    default:
        return false;
    }
}

// The shape of a mark as a path in card coordinates, built as the raster context builds it.
bool XoCustomPrintContext::shapePath(const XoMark* mark, XoGPath*& r_path) {
    // On success the path belongs to the caller, who must release it. The insets allow for the
    // stroke's width, so that an inside stroke ends at the edge of the box.
    r_path = nullptr;
    if (m_scratch == nullptr) return false;
    XoGContext* c = m_scratch;
    bool stroked = mark->stroke != nullptr;
    float width = stroked ? mark->stroke->width : 0;
    // An inside stroke 4 wide is inset by 2, which puts its outer edge on the box. Width 0 is
    // inset by 0.5 because fillOrStroke draws it 1 wide.
    auto stroke_inset = [&](bool inside) { return width == 0 ? 0.5f : inside ? width / 2 : 0.0f; };
    // Used only for marks without a stroke, whose width is 0 here, so an inside fill is inset by
    // 0.5.
    auto fill_inset = [&](bool inside) { return !inside ? 0.0f : width == 0 ? 0.5f : width / 2; };
    XoGContextBeginPath(c);
    switch (mark->kind) {
    case kXoMarkLine: {
        const auto* line = static_cast<const XoLineMark*>(mark);
        // The half point puts the line through the middle of the points it names, not along their
        // edges.
        XoGContextAddLine(c, line->x1 + 0.5f, line->y1 + 0.5f, line->x2 + 0.5f, line->y2 + 0.5f);
        break;
    }
    case kXoMarkPolygon: {
        const auto* polygon = static_cast<const XoPolygonMark*>(mark);
        float offset = stroked ? 0.5f : 0.25f;
        std::vector<XoGPoint> points;
        for (uint16_t i = 0; i < polygon->count; ++i)
            points.push_back({polygon->points[i].x + offset, polygon->points[i].y + offset});
        // Only a stroked polygon that isn't closed stays open; a fill needs an enclosed area in
        // any case.
        if (!stroked || polygon->closed)
            XoGContextAddPolygon(c, points.data(), polygon->count);
        else
            XoGContextAddPolyline(c, points.data(), polygon->count);
        break;
    }
    case kXoMarkRectangle: {
        const auto* shape = static_cast<const XoShapeMark*>(mark);
        // A stroked rectangle one point high or wide is a line, not a degenerate rectangle.
        const XoRectangle& box = shape->rect;
        // The inset for a thin stroke would leave this box no height. A box 10 wide at (0, 0)
        // becomes the line from (0, 0.5) to (9.5, 0.5) instead.
        if (stroked && box.height == 1 && box.width > 0) {
            XoGContextAddLine(c, box.x, box.y + 0.5f, box.x + box.width - 0.5f, box.y + 0.5f);
            break;
        }
        if (stroked && box.width == 1 && box.height > 0) {
            XoGContextAddLine(c, box.x + 0.5f, box.y, box.x + 0.5f, box.y + box.height - 0.5f);
            break;
        }
        XoGRectangle r = Inset(box, stroked ? stroke_inset(shape->inside) : fill_inset(shape->inside));
        XoGContextAddRectangle(c, r.x, r.y, r.width, r.height);
        break;
    }
    case kXoMarkRoundRect: {
        const auto* shape = static_cast<const XoShapeMark*>(mark);
        XoGRectangle r =
            Inset(shape->rect, stroked ? stroke_inset(shape->inside) : fill_inset(shape->inside));
        XoContextBuildRoundRect(c, r.x, r.y, r.width, r.height, shape->radius);
        break;
    }
    case kXoMarkArc: {
        const auto* shape = static_cast<const XoShapeMark*>(mark);
        XoGRectangle r =
            Inset(shape->rect, stroked ? stroke_inset(shape->inside) : fill_inset(shape->inside));
        // The open curve is enough for an outline without a segment; a fill takes the pie even
        // when the segment is 0.
        if (stroked && shape->segment == 0)
            XoContextBuildArc(c, r.x, r.y, r.width, r.height, shape->start, shape->angle);
        else
            XoContextBuildPie(c, r.x, r.y, r.width, r.height, shape->start, shape->angle);
        break;
    }
    default:
        break;
    }
    // Copied before the fill below, which uses the path up.
    bool copied = XoGContextCopyPath(c, r_path);
    // The scratch context's path is used up by a fill that draws nothing.
    XoGContextSetClipToRect(c, 0, 0, 0, 0);
    XoGContextFill(c);
    return copied;
}

// Converts the path and the paint, then makes one library call: a stroke when the mark has one,
// else a fill. The mark's fill gives the colour in both cases, so a stroked mark isn't filled as
// well. A step that fails sets m_failed.
void XoCustomPrintContext::fillOrStroke(const XoMark* mark, const XoGPath* path, bool even_odd) {
    PathRecord record;
    if (!MakePathRecord(path, record)) {
        m_failed = true;
        return;
    }
    XoPrintPaint paint;
    std::vector<XoPrintGradientStop> stops;
    if (!makePaint(mark->fill, paint, stops)) {
        m_failed = true;
        return;
    }
    // This only points into `record`, as the paint does into `stops`; both have to live until the
    // library call has returned.
    XoPrintPath print_path = {record.commands.data(), record.coordinates.data()};
    XoPrintRect clip = clipRecord(mark->clip);
    bool ok;
    if (const XoMarkStroke* stroke = mark->stroke) {
        std::vector<double> dashes;
        if (stroke->style == kXoLineStyleDashed)
            for (uint16_t i = 0; i < stroke->dash_length; ++i)
                dashes.push_back(stroke->dashes[i] == 0 ? 0.01 : stroke->dashes[i]);
        XoPrintStroke record_stroke = {};
        // Width 0 stands for a thin line, drawn 1 wide with a mitred join; the mark's own cap,
        // join and miter limit are not used.
        if (stroke->width == 0) {
            record_stroke.width = 1;
            record_stroke.cap = 0;
            record_stroke.join = 2;
            record_stroke.miter_limit = 10;
        } else {
            record_stroke.width = stroke->width;
            record_stroke.cap = stroke->cap == kXoCapRound ? 1 : stroke->cap == kXoCapSquare ? 2 : 0;
            record_stroke.join = stroke->join == kXoJoinMiter ? 2 : stroke->join == kXoJoinRound ? 1 : 0;
            record_stroke.miter_limit = stroke->miter_limit;
        }
        record_stroke.dash_count = static_cast<uint32_t>(dashes.size());
        record_stroke.dash_offset = stroke->dash_offset;
        record_stroke.dashes = dashes.data();
        ok = m_library->stroke(print_path, record_stroke, paint, pageTransform(), clip);
    } else {
        ok = m_library->fill(print_path, even_odd, paint, pageTransform(), clip);
    }
    if (!ok) m_failed = true;
}

namespace {

// The state of one text mark, handed as an untyped pointer through the chunk callback and on to
// the run callback. The pointers in it refer to the caller's data, so it is valid only while
// drawTextMark runs.
struct TextDrawing {
    XoCustomPrintContext* context;
    XoPrintLibrary* library;
    const XoPrintPaint* paint;
    XoPrintTransform transform;
    XoPrintRect clip;
    double size;
    // The advance of the chunks drawn so far, before page scaling.
    float x;
    bool failed;
};

struct RunDrawing {
    TextDrawing* text;
    // The start of the chunk; a run's first_unit counts from here.
    const XoUnichar* units;
    double size;
};

// Hands one run to the library as glyphs together with its UTF-8 text, tied by cluster numbers
// that count UTF-16 units from the run's start. Returning false ends the walk over the runs.
bool DrawRun(void* data, const XoGTextRun& run) {
    auto& drawing = *static_cast<RunDrawing*>(data);
    std::vector<XoPrintGlyph> glyphs;
    for (uint32_t i = 0; i < run.glyph_count; ++i) {
        const XoGLayoutGlyph& glyph = run.glyphs[i];
        glyphs.push_back({glyph.glyph, double{glyph.x}, double{glyph.y},
                          glyph.cluster >= run.first_unit ? glyph.cluster - run.first_unit : 0});
    }
    // The run's text in UTF-8 with, per byte, the cluster of its character.
    std::string text;
    std::vector<uint32_t> clusters;
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < run.glyph_count; ++i)
        starts.push_back(glyphs[i].cluster);
    // Glyphs need not follow the order of the text, as in right-to-left runs, and the search below
    // needs sorted starts.
    std::sort(starts.begin(), starts.end());
    const XoUnichar* units = drawing.units + run.first_unit;
    for (uint32_t i = 0; i < run.unit_count;) {
        uint32_t code = units[i];
        uint32_t width = 1;
        // A surrogate pair makes one character: 0xD83D and 0xDE00 give 0x1F600. The bound on i
        // keeps a high half at the run's end from reading past it.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < run.unit_count && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            width = 2;
        }
        // Finds the last cluster start at or before this unit: with starts 0, 2 and 5, unit 3
        // belongs to cluster 2. A unit before the first start gets 0.
        auto at = std::upper_bound(starts.begin(), starts.end(), i);
        uint32_t cluster = at == starts.begin() ? 0 : *(at - 1);
        char bytes[4];
        uint32_t count;
        if (code < 0x80) {
            bytes[0] = char(code);
            count = 1;
        } else if (code < 0x800) {
            bytes[0] = char(0xC0 | (code >> 6));
            bytes[1] = char(0x80 | (code & 63));
            count = 2;
        } else if (code < 0x10000) {
            bytes[0] = char(0xE0 | (code >> 12));
            bytes[1] = char(0x80 | ((code >> 6) & 63));
            bytes[2] = char(0x80 | (code & 63));
            count = 3;
        } else {
            bytes[0] = char(0xF0 | (code >> 18));
            bytes[1] = char(0x80 | ((code >> 12) & 63));
            bytes[2] = char(0x80 | ((code >> 6) & 63));
            bytes[3] = char(0x80 | (code & 63));
            count = 4;
        }
        text.append(bytes, count);
        // One entry for each byte, not each character, since the library is told only the length
        // of the text and reads the clusters alongside it.
        clusters.insert(clusters.end(), count, cluster);
        i += width;
    }
    XoPrintFace face = {run.file, run.index};
    XoPrintFont font = {drawing.size, &face};
    TextDrawing& t = *drawing.text;
    XoPrintTransform transform = t.transform;
    // Works on a copy, so the chunks' shared origin stays put. An advance of 30 at a horizontal
    // scale of 2 moves this run by 60 on the page.
    transform.x0 += t.x * transform.xx;
    if (!t.library->drawText(glyphs.data(), static_cast<uint32_t>(glyphs.size()), text.data(),
                             static_cast<uint32_t>(text.size()), clusters.data(), font, *t.paint, transform,
                             t.clip)) {
        t.failed = true;
        return false;
    }
    return true;
}

bool DrawChunk(XoFont* font, const XoUnichar* chunk, uint32_t length, void* data) {
    auto& drawing = *static_cast<TextDrawing*>(data);
    XoGTextLayout* layout = nullptr;
    // The length counts 16-bit units, while the layout takes bytes.
    if (!XoGTextLayoutCreate(XoFontGetHandle(font), chunk, length * 2, false, layout)) {
        drawing.failed = true;
        return false;
    }
    RunDrawing run = {&drawing, chunk, XoGTextLayoutGetSize(layout)};
    bool drawn = XoGTextLayoutForEachRun(layout, DrawRun, &run);
    // Destroyed before the result is looked at, so that a failed run doesn't leak the layout.
    XoGTextLayoutDestroy(layout);
    if (!drawn) {
        drawing.failed = true;
        return false;
    }
    // Added only after the chunk is drawn, so that the next one starts where this one ends. The
    // identity transform keeps the advance in card units.
    drawing.x += XoGContextMeasureText(nullptr, chunk, length * 2, XoGFontFromFont(font), {1, 0, 0, 1, 0, 0});
    return true;
}

} // namespace

void XoCustomPrintContext::drawTextMark(const XoTextMark* mark) {
    // Text without a usable font is passed over without counting as a failure.
    if (mark->font == nullptr || XoFontGetHandle(mark->font) == 0) return;
    XoPrintRect clip = clipRecord(mark->clip);
    // Opaque text first fills its box with the background colour.
    if (mark->background != nullptr) {
        float ascent = XoFontGetAscent(mark->font), descent = XoFontGetDescent(mark->font);
        XoStringRef string = nullptr;
        float width = 0;
        // The string exists only to measure the text; if it can't be made, the width stays 0 and
        // the box has no area.
        if (XoStringCreateWithChars(mark->text, mark->length, string)) {
            width = XoFontMeasureTextFloat(mark->font, string, {1, 0, 0, 1, 0, 0});
            XoValueRelease(string);
        }
        uint32_t commands[] = {kXoPrintPathMoveTo, kXoPrintPathLineTo, kXoPrintPathLineTo,
                               kXoPrintPathLineTo, kXoPrintPathClose,  kXoPrintPathEnd};
        // The box is cut to whole coordinates. With x 10.7, y 20, ascent 12.3, descent 3.1 and
        // width 50.9, it runs from 10 to 60 across and from 7 to 22 down.
        double left = std::trunc(mark->x), top = std::trunc(mark->y - ascent);
        double right = left + std::floor(width), bottom = top + std::trunc(ascent + descent);
        double points[] = {left, top, right, top, right, bottom, left, bottom};
        XoPrintPaint back;
        back.type = kXoPrintPaintSolid;
        back.red = mark->background->colour.red / 65535.0;
        back.green = mark->background->colour.green / 65535.0;
        back.blue = mark->background->colour.blue / 65535.0;
        if (!m_library->fill({commands, points}, false, back, pageTransform(), clip)) m_failed = true;
    }
    XoPrintPaint paint;
    paint.type = kXoPrintPaintSolid;
    if (mark->fill != nullptr) {
        paint.red = mark->fill->colour.red / 65535.0;
        paint.green = mark->fill->colour.green / 65535.0;
        paint.blue = mark->fill->colour.blue / 65535.0;
    }
    TextDrawing drawing = {
        this, m_library, &paint, {m_sx, 0, 0, m_sy, mark->x * m_sx + m_tx, mark->y * m_sy + m_ty},
        clip, 0,         0,      false};
    XoFontForEachChunk(mark->font, mark->text, 0, mark->length, DrawChunk, &drawing, false);
    if (drawing.failed) m_failed = true;
}

// A raster record of an image's pixels (premultiplied, 32 bits).
bool XoCustomPrintContext::rasterRecord(XoGImage* image, XoPrintImage& r_record) {
    XoGRaster raster;
    if (!XoGImageGetRaster(image, raster)) return false;
    // The same three classes that canRenderNatively asks the library about, so the answer given
    // there holds for this record.
    r_record.type = XoGImageIsOpaque(image)                 ? kXoPrintImageOpaque
                    : XoGImageHasPartialTransparency(image) ? kXoPrintImageTranslucent
                                                            : kXoPrintImageMasked;
    // The record borrows the image and its pixels, so the image must not be released until the
    // library has drawn it.
    r_record.handle = image;
    r_record.width = raster.width;
    r_record.height = raster.height;
    r_record.data = raster.pixels;
    r_record.byte_count = raster.stride * raster.height;
    return true;
}

void XoCustomPrintContext::drawImageMark(const XoImageMark* mark) {
    XoPrintImage record;
    if (!rasterRecord(mark->descriptor.image, record)) {
        m_failed = true;
        return;
    }
    // Image pixels -> the image's transform (about its origin) -> the card (moved by the
    // destination less the source) -> the page.
    XoGAffineTransform image = {1, 0, 0, 1, 0, 0};
    // A scale of 0 or less counts as 1, which also keeps the division below from failing.
    float xs = mark->descriptor.xScale > 0 ? mark->descriptor.xScale : 1;
    float ys = mark->descriptor.yScale > 0 ? mark->descriptor.yScale : 1;
    // An image 200 pixels wide with an xScale of 2 covers 100 card units.
    image = XoGAffineTransformMakeScale(1 / xs, 1 / ys);
    if ((mark->descriptor.flags & XoImageDescriptor::kHasTransform) != 0)
        image = XoGAffineTransformConcat(mark->descriptor.transform, image);
    // The whole image is handed over, moved so that the source point lands on the destination:
    // source 10 drawn at 50 moves it by 40. Only the clip limits what shows.
    double mx = double(mark->dx) - mark->sx, my = double(mark->dy) - mark->sy;
    // The library's order is row by row, so c comes before b here.
    XoPrintTransform t = {m_sx * image.a,
                          m_sx * image.c,
                          m_sy * image.b,
                          m_sy * image.d,
                          m_sx * (image.tx + mx) + m_tx,
                          m_sy * (image.ty + my) + m_ty};
    if (!m_library->drawImage(record, t, clipRecord(mark->clip))) m_failed = true;
}

// Expects a mark that canRenderNatively has accepted, and sends it to the method for its kind.
// Groups come back here through renderMarks for their members.
void XoCustomPrintContext::renderNatively(const XoMark* mark) {
    if (m_failed) return;
    switch (mark->kind) {
    case kXoMarkText:
        drawTextMark(static_cast<const XoTextMark*>(mark));
        return;
    case kXoMarkImage:
        drawImageMark(static_cast<const XoImageMark*>(mark));
        return;
    case kXoMarkLink: {
        const auto* link = static_cast<const XoLinkMark*>(mark);
        // The area is converted like a clip, so a link reaching past the page bounds is cut off at
        // them.
        if (!m_library->makeLink(clipRecord(link->area), link->destination, 0)) m_failed = true;
        return;
    }
    case kXoMarkPath: {
        const auto* path = static_cast<const XoPathMark*>(mark);
        fillOrStroke(mark, path->path, path->even_odd);
        return;
    }
    case kXoMarkGroup: {
        const auto* group = static_cast<const XoGroupMark*>(mark);
        int32_t mode = BlendModeOfInk(group->ink);
        if (mode == 2 && group->opacity == 255) {
            renderMarks(group->first);
            return;
        }
        // The mode can't be -1 here as long as canRenderNatively was asked first; the cast would
        // make a huge number of it.
        if (!m_library->beginGroup(
                {static_cast<uint32_t>(mode), group->opacity / 255.0, clipRecord(mark->clip)})) {
            m_failed = true;
            // Leaves before the members are drawn, so that endGroup isn't called for a group that
            // never began.
            return;
        }
        renderMarks(group->first);
        // Called even if a member failed, so that each group begun is also ended.
        if (!m_library->endGroup()) m_failed = true;
        return;
    }
    default: {
        XoGPath* path = nullptr;
        if (!shapePath(mark, path)) {
            m_failed = true;
            return;
        }
        fillOrStroke(mark, path, false);
        // fillOrStroke has copied the path into its own record, so the copy from shapePath can go
        // now.
        XoGPathRelease(path);
        return;
    }
    }
}

bool XoCustomPrintContext::beginRaster(const XoRectangle& rect, XoGContext*& r_context) {
    // Drops a raster that was begun but not ended, so that at most one is held.
    if (m_raster != nullptr) XoGContextRelease(m_raster);
    m_raster = nullptr;
    if (!XoGContextCreate(rect.width * kRasterScale, rect.height * kRasterScale, true, m_raster)) {
        m_raster = nullptr;
        m_failed = true;
        return false;
    }
    // With the scale set before the move, drawing code can keep using card coordinates: for a
    // rectangle at x 10, card x 12 falls on pixel (12 - 10) * 4 = 8.
    XoGContextScaleCTM(m_raster, kRasterScale, kRasterScale);
    XoGContextTranslateCTM(m_raster, -rect.x, -rect.y);
    // Kept for endRaster, which needs it to place and clip the image.
    m_raster_rect = rect;
    // The context is lent to the caller; endRaster or the destructor releases it.
    r_context = m_raster;
    return true;
}

void XoCustomPrintContext::endRaster() {
    // Nothing to hand over when beginRaster failed or wasn't called.
    if (m_raster == nullptr) return;
    XoGImage* image = nullptr;
    bool copied = XoGContextCopyImage(m_raster, image);
    XoPrintImage record;
    if (!copied || !rasterRecord(image, record)) {
        m_failed = true;
    } else {
        double scale = kRasterScale;
        // Undoes the enlargement: at a page scale of 1 each pixel covers a quarter of a point, and
        // pixel (0, 0) lands on the rectangle's corner.
        XoPrintTransform t = {
            m_sx / scale, 0, 0, m_sy / scale, m_raster_rect.x * m_sx + m_tx, m_raster_rect.y * m_sy + m_ty};
        if (!m_library->drawImage(record, t, clipRecord(m_raster_rect))) m_failed = true;
    }
    // Released only after drawImage, because the record points at the image's pixels.
    XoGImageRelease(image);
    XoGContextRelease(m_raster);
    m_raster = nullptr;
}

// The graphic's drawing through the engine drawing context: its passes in order (fill, stroke
// with arrowheads, markers, label, border), each choosing the context's primitive by style, with
// the graphic's gradients replacing the colours of their passes and image patterns tiled for
// pattern slots; its selection handles and the edit tools' handles.
#include "controls/engine_path.h"
#include "controls/graphic.h"
#include "controls/graphic_drawing.h"
#include "controls/graphic_edit_tool.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "graphics/object_geometry.h"
#include "graphics/path.h"
#include "images/image_pattern.h"
#include "objects/object_drawing.h"
#include "objects/object_value_types.h"
#include "rendering/drawing_context.h"
#include "rendering/engine_fonts.h"

#include <algorithm>
#include <cmath>

namespace {

// Only x is tested, so a point with this x separates shapes whatever its y is.
bool IsSeparator(const XoPoint& p) {
    return p.x == kXoGraphicSeparator;
}

bool Same(const XoPoint& a, const XoPoint& b) {
    return a.x == b.x && a.y == b.y;
}

// The stops are not copied: the result points at the first stop's offset and gives the distance
// between stops in 32-bit units. The gradient must therefore outlive the result.
XoGradientFill FillOf(const XoGradient& gradient) {
    return {
        gradient.bits, gradient.repeat, gradient.stopCount,       gradient.from,
        gradient.to,   gradient.via,    &gradient.ramp[0].offset, sizeof(XoGradientStop) / sizeof(uint32_t)};
}

// Calls `each` with every run of real points between separators.
template <typename Each> void EachShape(const XoPoint* points, uint32_t count, Each&& each) {
    // The points A, B, separator, C, D give the runs A, B and C, D. Leading, trailing or doubled
    // separators make empty runs, which are skipped.
    for (uint32_t start = 0; start < count;) {
        uint32_t end = start;
        while (end < count && !IsSeparator(points[end]))
            end++;
        if (end > start) each(points + start, end - start);
        start = end + 1;
    }
}

} // namespace

// The drawing passes, with access to the graphic's fields.
struct XoGraphicDrawing {
    // A reference and a borrowed pointer: draw makes one of these for a single run and nothing
    // here frees them.
    XoGraphic& g;
    XoContext* c;

    // The colour of a colour index (0 fore, 1 back, 2 hilite, 3 border, 5 bottom) on the
    // context; a gradient given replaces it.
    void colour(uint32_t index, const XoGradient* gradient = nullptr) {
        XoContextSetObjectPaint(c, &g, index);
        if (gradient != nullptr) {
            XoGradientFill fill = FillOf(*gradient);
            c->setGradient(&fill);
        }
    }

    // Fills the points: one path under the fill rule when antialiased, else each shape of more
    // than two points that is not flat on its own.
    void fillPoints(const XoPoint* points, uint32_t count) {
        uint32_t rule = g.getFillRule();
        // With a rule all shapes go into one path, so under even-odd an inner shape can cut a hole
        // in an outer one. Without a rule, or without antialiasing, each shape is filled
        // separately and overlaps simply cover each other.
        if (rule != kXoGraphicFillRuleNone && g.hasFlag(kXoGraphicFlagAntialiased)) {
            XoPath* path = XoPath::createPolygonWithBreaks(points, count, true);
            if (path == nullptr) return;
            XoGPath* converted = nullptr;
            // The converted path exists only on success and is released there; the source path is
            // released either way.
            if (path->toGraphicsPath(converted)) {
                c->fillGraphicsPath(converted, rule == kXoGraphicFillRuleEvenOdd);
                XoGPathRelease(converted);
            }
            path->release();
            return;
        }
        EachShape(points, count, [&](const XoPoint* shape, uint32_t n) {
            if (n <= 2) return;
            // A shape whose points share one x or one y encloses no area: (0, 5), (10, 5), (20, 5)
            // never varies in y and is skipped.
            bool varies_x = false, varies_y = false;
            for (uint32_t i = 1; i < n; i++) {
                varies_x = varies_x || shape[i].x != shape[0].x;
                varies_y = varies_y || shape[i].y != shape[0].y;
            }
            if (varies_x && varies_y) c->fillPolygon(shape, uint16_t(std::min<uint32_t>(n, 65535)));
        });
    }

    // Strokes each shape as a polyline, closed when it ends where it starts; a degenerate shape
    // is a dot (nothing with butt caps when antialiased).
    void strokePoints(const XoPoint* points, uint32_t count, bool butt) {
        EachShape(points, count, [&](const XoPoint* shape, uint32_t n) {
            // A single point never enters the loop and so counts as degenerate, as does a run of
            // equal points. The loop stops at the first point that differs.
            bool degenerate = true;
            for (uint32_t i = 1; i < n && degenerate; i++)
                degenerate = Same(shape[i], shape[0]);
            if (degenerate) {
                if (!(g.hasFlag(kXoGraphicFlagAntialiased) && butt)) c->drawLines(shape, 1, false);
                return;
            }
            // The repeated last point is dropped and the polyline closed instead: A, B, C, A is
            // drawn as three points, so A gets a join rather than two caps.
            bool closed = n > 2 && Same(shape[0], shape[n - 1]);
            c->drawLines(shape, uint16_t(std::min<uint32_t>(closed ? n - 1 : n, 65535)), closed);
        });
    }

    // The arrowhead on the segment from `from` to the tip.
    void arrow(XoPoint from, XoPoint tip) {
        // Two equal points give no direction for the head.
        if (g.m_arrow_size == 0 || Same(from, tip)) return;
        double a = std::atan2(double(tip.y - from.y), double(tip.x - from.x));
        double h = g.getArrowExtent();
        constexpr double kThreeQuarters = 3.0 * 3.14159265358979323846 / 4.0;
        auto Corner = [&](double angle) {
            return XoPoint{int16_t(tip.x + int32_t(std::trunc(std::cos(angle) * h))),
                           int16_t(tip.y + int32_t(std::trunc(std::sin(angle) * h)))};
        };
        // All three corners lie at distance h from the line's end, so the head reaches past it.
        // For a line running right to (100, 50) with h 10 they are (110, 50), (93, 57) and (93,
        // 43).
        const XoPoint triangle[3] = {Corner(a), Corner(a + kThreeQuarters), Corner(a - kThreeQuarters)};
        c->fillPolygon(triangle, 3);
    }

    // The first and last segments of the points (separators skipped) for the arrows.
    void arrows() {
        const XoPoint* p = g.m_points;
        uint32_t n = g.m_point_count;
        // Also keeps n - 2 below from wrapping round.
        if (n < 2) return;
        // The two ends of the whole list count, not those of each shape: with several shapes the
        // start arrow sits on the first and the end arrow on the last. If either point of the
        // segment is a separator, that arrow is left out.
        if (g.hasFlag(kXoGraphicFlagStartArrow) && !IsSeparator(p[0]) && !IsSeparator(p[1]))
            arrow(p[1], p[0]);
        if (g.hasFlag(kXoGraphicFlagEndArrow) && !IsSeparator(p[n - 1]) && !IsSeparator(p[n - 2]))
            arrow(p[n - 2], p[n - 1]);
    }

    void fill(const XoRectangle& r) {
        colour(1, g.m_fill_gradient);
        switch (g.getStyle()) {
        case kXoGraphicStyleRectangle:
            // Inset for the stroke only: without one the fill covers the rectangle exactly.
            if (g.m_line_size != 0) {
                // The inset follows the context's line width, so the width is set for this one
                // call and put back to 0 after it.
                c->setLineAttributes(g.m_line_size, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
                c->fillRect(r, true);
                c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
            } else {
                c->fillRect(r, false);
            }
            break;
        case kXoGraphicStyleRoundRect:
            // The call gets twice the radius, capped to fit 16 bits: 15 gives 30, and 40000 gives
            // 65535 instead of wrapping to 14464. The stroke uses the same value, so both follow
            // the same corners.
            c->fillRoundRect(r, uint16_t(std::min(65535, 2 * int32_t(g.m_round_radius))), true);
            break;
        case kXoGraphicStyleOval:
            // The start angle wraps and the arc is capped: a start of 450 becomes 90, and an arc
            // of 400 becomes a full 360.
            c->fillArc(r, uint16_t(g.m_start_angle % 360), std::min<uint16_t>(g.m_arc_angle, 360), true);
            break;
        case kXoGraphicStyleRegular:
            // The outline is made in run before this pass; when that failed there are no points to
            // fill.
            if (g.m_outline_count > 2)
                c->fillPolygon(g.m_outline, uint16_t(std::min<uint32_t>(g.m_outline_count, 65535)));
            break;
        default:
            fillPoints(g.m_points, g.m_point_count);
            break;
        }
    }

    void stroke(const XoRectangle& r) {
        colour(0, g.m_stroke_gradient);
        // An empty dash list counts as solid even with the flag set.
        bool dashed = g.hasFlag(kXoGraphicFlagDashes) && g.m_dash_count != 0;
        if (dashed) c->setDashes(0, g.m_dashes, g.m_dash_count);
        uint16_t style = dashed ? kXoLineStyleDashed : kXoLineStyleSolid;
        uint16_t width = g.m_line_size;
        switch (g.getStyle()) {
        case kXoGraphicStyleRectangle:
            c->setLineAttributes(width, style, kXoCapButt, kXoJoinMiter);
            // The graphic's own miter limit applies only in the default case below; a rectangle's
            // corners are fixed at 10.
            c->setMiterLimit(10.0);
            c->drawRect(r, true);
            break;
        case kXoGraphicStyleRoundRect:
            c->setLineAttributes(width, style, kXoCapButt, kXoJoinBevel);
            c->drawRoundRect(r, uint16_t(std::min(65535, 2 * int32_t(g.m_round_radius))), true);
            break;
        case kXoGraphicStyleOval: {
            c->setLineAttributes(width, style, kXoCapButt, kXoJoinBevel);
            uint16_t start = uint16_t(g.m_start_angle % 360), sweep = std::min<uint16_t>(g.m_arc_angle, 360);
            // A filled partial oval is stroked as a segment, other ovals as a bare arc. Testing
            // for 360 is enough because larger arcs were capped above.
            if (g.hasFlag(kXoGraphicFlagFilled) && sweep != 360)
                c->drawSegment(r, start, sweep, true);
            else
                c->drawArc(r, start, sweep, true);
            break;
        }
        case kXoGraphicStyleRegular:
            c->setLineAttributes(width, style, kXoCapButt, kXoJoinRound);
            // The outline ends with a copy of its first point, which is left out because the
            // polyline is closed here: four sides are stored as five points and drawn from four.
            if (g.m_outline_count > 1)
                c->drawLines(g.m_outline, uint16_t(std::min<uint32_t>(g.m_outline_count - 1, 65535)), true);
            break;
        default: {
            bool arrows_drawn = g.hasFlag(kXoGraphicFlagStartArrow | kXoGraphicFlagEndArrow);
            uint32_t cap = g.getCapStyle();
            // This forced butt cap does not suppress dots in strokePoints, which leaves them out
            // only when antialiased.
            if (!g.hasFlag(kXoGraphicFlagAntialiased) && arrows_drawn) cap = kXoCapButt;
            uint32_t join = g.getJoinStyle();
            // The property codes for caps and joins are also the context's codes, so they are
            // passed on without a table.
            c->setLineAttributes(width, style, uint16_t(cap), uint16_t(join));
            if (join == kXoGraphicJoinMiter) c->setMiterLimit(g.m_miter_limit);
            strokePoints(g.m_points, g.m_point_count, cap == kXoCapButt);
            if (arrows_drawn) {
                // The heads are solid whatever the line's dashes.
                c->setLineAttributes(width, kXoLineStyleSolid, uint16_t(cap), uint16_t(join));
                arrows();
            }
            break;
        }
        }
    }

    void markers() {
        // Vertices only supply positions here. The marker has its own point list, which may hold
        // several shapes and is filled under the graphic's fill rule.
        uint32_t count = g.m_marker_point_count;
        XoPoint* marker = g.m_marker_points;
        colour(2);
        c->setLineAttributes(g.m_marker_line_size, kXoLineStyleSolid, kXoCapRound, kXoJoinRound);
        // The marker moves onto each vertex in turn and back afterwards, so it stays relative.
        XoPoint at = {0, 0};
        for (uint32_t i = 0; i < g.m_point_count; i++) {
            const XoPoint& vertex = g.m_points[i];
            if (IsSeparator(vertex)) continue;
            // Each shift is the difference from the last vertex: for (10, 10) and (30, 15) the
            // marker moves by (10, 10), then (20, 5), and finally back by (30, 15). The array is
            // changed in place, so leaving the loop early without the last shift would displace
            // the stored marker.
            XoPointsOffset(marker, count, vertex.x - at.x, vertex.y - at.y);
            at = vertex;
            if (g.hasFlag(kXoGraphicFlagMarkerFilled)) {
                colour(3);
                fillPoints(marker, count);
                // The outline colour is restored for the stroke below and for the next vertex.
                colour(2);
            }
            // Butt is passed as false to match the round caps set above, so a marker of one point
            // still shows as a dot.
            if (g.m_marker_line_size != 0) strokePoints(marker, count, false);
        }
        XoPointsOffset(marker, count, -at.x, -at.y);
    }

    void border() {
        const XoRectangle& rect = g.getRect();
        uint32_t width = g.m_border_width;
        // Some border colours below are set as a plain foreground, so a pattern left by an earlier
        // pass has to be cleared first.
        c->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
        if (g.hasFlag(kXoObjectFlagThreeD)) {
            for (const XoBevel& bevel :
                 XoDraw3DBorderBevels(rect, 0, width, Xolookandfeel, g.hasFlag(kXoObjectFlagOpaque))) {
                // A negative index means the piece carries its own fixed colour; otherwise the
                // index picks one of the object's colours. The flat border below follows the same
                // rule.
                if (bevel.colourIndex < 0)
                    c->setForeground(bevel.fixed);
                else
                    colour(uint32_t(bevel.colourIndex));
                c->fillPolygon(bevel.points, 6);
            }
            return;
        }
        for (const XoStroke& s : XoDrawBorderStrokes(rect, width)) {
            if (s.colourIndex < 0)
                c->setForeground(s.fixed);
            else
                colour(uint32_t(s.colourIndex));
            c->setLineAttributes(uint16_t(s.lineWidth), kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
            c->setMiterLimit(s.miterLimit);
            c->drawRect(s.rect, true);
        }
    }

    // The label (or the name when the label is empty), line by line about the centre of the
    // rectangle within the margins, in the object's font.
    void label() {
        XoStringRef text = g.m_label;
        if ((text == nullptr || XoStringIsEmpty(text)) && g.getName() != nullptr)
            text = XoNameGetString(g.getName());
        if (text == nullptr || XoStringIsEmpty(text)) return;
        XoNameRef family = nullptr;
        uint16_t size = 0, style = 0;
        g.getFontAttributes(family, size, style);
        XoFont* font = nullptr;
        if (!XoFontCreate(family, XoFontStyleFromTextStyle(style), size, font) || font == nullptr) {
            // Without a font the label is skipped and the error dropped, except for out of memory,
            // which stays pending.
            if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
            return;
        }
        float ascent = XoFontGetAscent(font), descent = XoFontGetDescent(font),
              leading = XoFontGetLeading(font);
        float line_height = ascent + descent + leading;
        uint32_t length = XoStringGetLength(text), lines = 1;
        // Each newline adds a line, so a text that ends in one has an empty last line, which
        // counts in the vertical centring.
        for (uint32_t i = 0; i < length; ++i)
            lines += XoStringGetCharAtIndex(text, i) == '\n' ? 1 : 0;
        const XoRectangle& r = g.getRect();
        int32_t left = g.getLeftMargin(), top = g.getTopMargin(), right = g.getRightMargin(),
                bottom = g.getBottomMargin();
        // The centre lies between the margins, not in the middle of the rectangle: with x 0, width
        // 100, left 10 and right 20 it is 10 + 35 = 45.
        int32_t centre = left + r.x + ((r.width - right - left) >> 1);
        int32_t middle = top + r.y + ((r.height - bottom - top) >> 1);
        // With ascent 12, descent 4, leading 2 and middle 50, one line has its baseline at 54,
        // centred by its glyph height without the leading. Two lines are centred as a block of 36,
        // with baselines at 45 and 63.
        double baseline = lines == 1 ? std::round((ascent - descent) * 0.5 + middle)
                                     : middle - lines * line_height * 0.5 + leading * 0.5 + ascent;
        bool engraved = g.hasFlag(kXoObjectFlagDisabled) && Xolookandfeel != kXoLookAndFeelMotif;
        XoGAffineTransform identity = XoGAffineTransformMakeIdentity();
        XoRectangle single{0, 0, 0, 0};
        colour(0);
        // The test includes length so that an empty last line still gets its turn. After the last
        // line start is length + 1, which ends the loop.
        for (uint32_t start = 0, line = 0; start <= length; ++line) {
            uint32_t end = start;
            while (end < length && XoStringGetCharAtIndex(text, end) != '\n')
                end++;
            int32_t width = XoFontMeasureTextSubstring(font, text, start, end - start, identity);
            // Centre is tested before right, so it wins when both flags are set; with neither the
            // text is at the left.
            int32_t x = g.hasFlag(kXoGraphicFlagAlignCentre) ? centre - width / 2
                        : g.hasFlag(kXoGraphicFlagAlignRight)
                            ? r.x + r.width - right - g.m_border_width - width + 2
                            : r.x + g.m_border_width + left - 2;
            // The limit is applied while the value is still a double, because converting one that
            // does not fit is undefined.
            int16_t y =
                int16_t(std::clamp<double>(std::trunc(baseline + line * double(line_height)), -32768, 32767));
            // Text, underline and strikeout are drawn together so that the engraved look below
            // repeats all three. The strikeout runs half the ascent above the baseline.
            auto decorate = [&](int32_t at_x, int16_t at_y) {
                c->drawTextSubstring(float(at_x), at_y, text, start, end - start, font, false, 0, 0);
                if ((style & kXoTextStyleUnderline) != 0)
                    c->drawLine(int16_t(at_x), int16_t(at_y + 1), int16_t(at_x + width), int16_t(at_y + 1));
                if ((style & kXoTextStyleStrikeout) != 0) {
                    int16_t through = int16_t(at_y - int32_t(ascent / 2));
                    c->drawLine(int16_t(at_x), through, int16_t(at_x + width), through);
                }
            };
            // The engraved look is two copies: the fore colour one pixel right and down, then the
            // bottom colour over it. The fore colour is then restored for the next line.
            if (engraved) {
                decorate(x + 1, int16_t(y + 1));
                colour(5);
            }
            decorate(x, y);
            if (engraved) colour(0);
            // Overwritten for each line, so it is only meaningful when there is one. With x 40, y
            // 54, width 30, ascent 12 and descent 4 it is 32 by 16 at (39, 42).
            single = XoRectangle{int16_t(x - 1), int16_t(y - int32_t(std::ceil(ascent))), uint16_t(width + 2),
                                 uint16_t(std::ceil(ascent) + std::ceil(descent))};
            start = end + 1;
        }
        if (g.hasState(kXoObjectStateFocused)) {
            // A dotted focus rectangle round the text of one line, or inside the rectangle.
            static const uint8_t kDots[2] = {1, 1};
            c->setLineAttributes(0, kXoLineStyleDashed, kXoCapButt, kXoJoinBevel);
            c->setDashes(0, kDots, 2);
            c->drawRect(lines == 1 ? single : XoRectInset(r, 3), false);
            c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
        }
        XoFontRelease(font);
    }

    // The order is what ends up on top: fill, stroke, markers, label and last the border. Each
    // pass sets its own colour and line attributes, while quality, opacity and ink are set here
    // for all of them.
    void run(bool isolated, bool sprite) {
        c->setQuality(g.hasFlag(kXoGraphicFlagAntialiased) ? 1 : 0);
        // An isolated draw sets neither opacity nor ink and opens no layer; begin here and end at
        // the bottom depend on the same test and must stay paired. A sprite gets the layer but
        // keeps the context's opacity and ink.
        if (!isolated) {
            if (!sprite) {
                // Turns a percentage into a byte: 100 gives 255 and 50 gives 127.
                c->setOpacity(uint8_t(uint32_t(g.m_opacity) * 255 / 100));
                c->setInk(g.m_ink);
            }
            // A stroke gradient (or a fill gradient being printed) needs a layer of its own.
            c->begin(g.m_stroke_gradient != nullptr ||
                     (g.m_fill_gradient != nullptr && c->getType() == kXoContextKindRecording));
        }
        XoRectangle r = g.getRect();
        // The shape is drawn inside the border, while border itself works from the full rectangle.
        if (g.hasFlag(kXoObjectFlagShowBorder)) r = XoRectInset(r, g.m_border_width);
        // The outline is kept between draws and made only when missing, so a change to the
        // rectangle, angle, sides or line size shows only after dropOutline. The inset is half the
        // line size rounded down, 2 for a size of 5.
        if (g.getStyle() == kXoGraphicStyleRegular && g.m_outline == nullptr) {
            XoRectangle outline_rect = g.m_line_size != 0 ? XoRectInset(r, g.m_line_size / 2) : r;
            g.makeRegularOutline(outline_rect, g.m_outline, g.m_outline_count);
        }
        if (g.hasFlag(kXoGraphicFlagFilled)) fill(r);
        if (g.m_line_size != 0) stroke(r);
        if (g.getStyle() == kXoGraphicStylePolygon && g.hasFlag(kXoGraphicFlagMarkerDrawn) &&
            g.m_point_count != 0 && g.m_marker_point_count != 0 &&
            (g.m_marker_line_size != 0 || g.hasFlag(kXoGraphicFlagMarkerFilled)))
            markers();
        // The label's call to colour passes no gradient and does not clear one, so the gradient
        // has to be removed before the text is drawn.
        c->setGradient(nullptr);
        if (g.hasFlag(kXoGraphicFlagShowName)) label();
        c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
        // Antialiasing is off from here on, so the border is drawn without it and the context is
        // left that way.
        c->setQuality(0);
        if (g.hasFlag(kXoObjectFlagShowBorder)) border();
        if (!isolated) c->end();
    }
};

void XoGraphic::draw(XoContext* context, const XoRectangle&, bool isolated, bool sprite) {
    // The dirty rectangle is ignored: a visible graphic is always drawn whole.
    if (context == nullptr || !hasFlag(kXoObjectFlagVisible)) return;
    XoGraphicDrawing{*this, context}.run(isolated, sprite);
}

void XoGraphic::drawSelectionHandles(XoContext* context) {
    // The ordinary handles come first, so the edit tool's handles lie over them.
    XoControl::drawSelectionHandles(context);
    if (m_edit_tool != nullptr) m_edit_tool->drawHandles(context);
}

namespace {

void HandleDot(XoContext* context, XoPoint point) {
    context->fillArc(XoGraphicEditTool::HandleRect(point), 0, 360, false);
}

// Sets all the drawing state the handles rely on, because the context may still hold the opacity,
// ink or pattern of an earlier draw. Callers choose the colour afterwards and put the quality back
// to 0 themselves.
void PrepareHandles(XoContext* context, XoGraphic* graphic) {
    context->setOpacity(255);
    context->setInk(kXoInkSrcCopy);
    context->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
    context->setLineAttributes(1, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
    context->setQuality(graphic->hasFlag(kXoGraphicFlagAntialiased) ? 1 : 0);
}

} // namespace

void XoGraphicDrawGradientHandles(XoContext* context, XoGraphic* graphic, XoPoint from, XoPoint to,
                                  XoPoint via) {
    PrepareHandles(context, graphic);
    context->setForeground(context->getBlack());
    // Both lines start at the from point and are drawn before the dots, so the dots cover their
    // ends.
    context->drawLine(from.x, from.y, to.x, to.y);
    context->drawLine(from.x, from.y, via.x, via.y);
    context->setForeground(Xosystemhilitecolor);
    for (XoPoint p : {from, to, via})
        HandleDot(context, p);
    context->setQuality(0);
}

void XoGraphicDrawHandleDot(XoContext* context, XoGraphic* graphic, XoPoint point) {
    PrepareHandles(context, graphic);
    context->setForeground(Xosystemhilitecolor);
    HandleDot(context, point);
    context->setQuality(0);
}

// The scrollbar's drawing in the engine's own looks (no native theme loads in this engine): the
// track's background, the arrows, the progress bar's blocks, the thumbs (the Windows 95 slider's
// pointed thumb over its groove, with its tick marks), the value label of a scale and the border.
#include "controls/scrollbar.h"

#include "controls/control_text.h"

#include "foundation/values/real_conversion.h"
#include "graphics/object_geometry.h"
#include "objects/object_drawing.h"
#include "rendering/drawing_context.h"
#include "rendering/engine_fonts.h"
#include "rendering/object_painting.h"

#include <algorithm>
#include <cmath>

namespace {

// The Macintosh look's fixed greys.
constexpr XoColor kMacInactiveGrey = {0xDDDD, 0xDDDD, 0xDDDD};
constexpr XoColor kMacThumbGrey = {0xAAAA, 0xAAAA, 0xCCCC};
constexpr XoColor kMacThumbDraggedGrey = {0x8888, 0x8888, 0xAAAA};
constexpr XoColor kMacLightGrey = {0xEEEE, 0xEEEE, 0xEEEE};
constexpr XoColor kMacDarkGrey = {0x5555, 0x5555, 0x5555};

// The object's colours by index.
enum : uint32_t {
    // These values are passed as they stand to the calls that look up an object's colours, so each
    // name must keep its number; index 3 has no name because no drawing step here asks for it.
    kFore = 0,
    kBack = 1,
    kHilite = 2,
    kTop = 4,
    kBottom = 5,
    kShadow = 6,
};

// Covers x1 up to but not including x2: from 3 to 10 it fills seven pixels, 3 to 9. The test drops
// empty and backward spans, whose negative length would wrap to a huge unsigned width.
void HLine(XoContext* context, int32_t x1, int32_t x2, int32_t y) {
    if (x2 > x1) context->fillRect(XoRectangle{int16_t(x1), int16_t(y), uint16_t(x2 - x1), 1}, false);
}

// The vertical twin of HLine, with y2 excluded in the same way, so callers can pass y plus height
// directly.
void VLine(XoContext* context, int32_t x, int32_t y1, int32_t y2) {
    if (y2 > y1) context->fillRect(XoRectangle{int16_t(x), int16_t(y1), 1, uint16_t(y2 - y1)}, false);
}

// Weighted average of each channel, truncated. Two parts of 0x5555 in eight with 0xEEEE give
// (61166 * 6 + 21845 * 2) / 8 = 51335. The number of parts must not be zero, and parts_of_b must
// not exceed it or the unsigned subtraction wraps.
XoColor Mix(const XoColor& a, const XoColor& b, uint32_t parts_of_b, uint32_t parts) {
    auto channel = [&](uint16_t x, uint16_t y) {
        return uint16_t((uint32_t(x) * (parts - parts_of_b) + uint32_t(y) * parts_of_b) / parts);
    };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
}

} // namespace

// The drawing steps, with access to the bar's fields.
struct XoScrollbarDrawing {
    XoScrollbar& s;
    XoContext* c;
    // The fields from here on are read once, when draw builds the struct, and in declaration
    // order: s has to come before them all and look before mac. A change to the bar during the
    // drawing would not show in them.
    uint16_t look = XoScrollbar::Look();
    bool horizontal = s.isHorizontal();
    bool inactive = s.isInactive();
    XoScrollbarStyle style = s.getStyle();
    bool mac = look == kXoLookAndFeelMacintosh;

    void colour(uint32_t index) { XoContextSetObjectColour(c, &s, index); }

    // The track: the Windows 95 stipple of the display's grey over white, or a solid fill.
    // Answers false when the arrows come next without the other fills.
    void background(const XoRectangle& inner) {
        // An inactive Macintosh bar ends here with a flat grey, so it gets neither the parting
        // lines nor the sunken frame; arrows adds grey lines of its own for this case. A scale is
        // left out and goes on to the tests below.
        if (mac && inactive && style != kXoScrollbarStyleScale) {
            c->setForeground(kMacInactiveGrey);
            c->fillRect(inner, false);
            return;
        }
        if (look == kXoLookAndFeelWindows95 && style == kXoScrollbarStyleScrollbar) {
            // The white goes down first because the grey stipple is laid over it.
            c->setForeground(c->getWhite());
            c->fillRect(inner, false);
            c->setForeground(c->getGray());
            c->setFillStyle(kXoFillStyleStippled, nullptr, 0, 0);
            c->fillRect(inner, false);
            // Arrows and thumb are drawn next on the same context, so the solid style has to be
            // back before returning or their fills would come out stippled.
            c->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
            return;
        }
        if (inactive || !s.hasFlag(kXoObjectFlagOpaque)) return;
        // A horizontal scale outside Motif matches none of these cases and gets no fill; its
        // groove is painted later by windowsSlider or macSlider.
        if (look == kXoLookAndFeelMotif || style == kXoScrollbarStyleProgress || !horizontal ||
            (mac && style == kXoScrollbarStyleScrollbar)) {
            colour(kShadow);
            c->fillRect(inner, false);
        }
        if (mac && style == kXoScrollbarStyleScrollbar) {
            // Black lines part the arrows from the track, which sits in a sunken one-pixel frame.
            int32_t side = horizontal ? inner.height : inner.width;
            c->setForeground(c->getBlack());
            XoRectangle track = inner;
            if (horizontal) {
                VLine(c, inner.x + side, inner.y, inner.y + inner.height);
                VLine(c, inner.x + inner.width - side - 1, inner.y, inner.y + inner.height);
                // The track starts one pixel past the first line and stops before the second. With
                // inner at x 0, 200 wide and 16 high, the lines stand at 16 and 183 and the track
                // takes 17 to 182, which is 166 pixels. When two arrows do not fit, the maximum
                // with 0 keeps the width from wrapping.
                track.x = int16_t(inner.x + side + 1);
                track.width = uint16_t(std::max(0, inner.width - 2 * side - 2));
            } else {
                HLine(c, inner.x, inner.x + inner.width, inner.y + side);
                HLine(c, inner.x, inner.x + inner.width, inner.y + inner.height - side - 1);
                track.y = int16_t(inner.y + side + 1);
                track.height = uint16_t(std::max(0, inner.height - 2 * side - 2));
            }
            XoContextDrawObject3DBorder(c, &s, track, 2, 1);
        }
    }

    void arrows(const XoRectangle& inner) {
        bool enabled = !(mac && inactive);
        // The track mode is shared by all scrollbars, so it counts only together with this bar's
        // own pressed state; otherwise a press on one bar would show arrows held down on the
        // others.
        bool held = s.hasState(kXoObjectStatePressed);
        bool first = held && Xoscrollbartrackmode == kXoScrollbarTrackLineDec;
        bool second = held && Xoscrollbartrackmode == kXoScrollbarTrackLineInc;
        // Each arrow is a square as long as the bar is broad, one at either end: a horizontal
        // inner of 200 by 16 at x 0 puts them at 0 and 184. In a bar shorter than two squares they
        // overlap.
        uint16_t side = horizontal ? inner.height : inner.width;
        int16_t x2 = horizontal ? int16_t(inner.x + inner.width - side) : inner.x;
        int16_t y2 = horizontal ? inner.y : int16_t(inner.y + inner.height - side);
        s.drawArrow(c, inner.x, inner.y, side, horizontal ? 2 : 0, true, first);
        s.drawArrow(c, x2, y2, side, horizontal ? 3 : 1, true, second);
        // Only an inactive Macintosh bar gets past this line. Its background returned before
        // drawing the black lines, so grey ones are drawn here, on the innermost pixel row or
        // column of each arrow.
        if (enabled) return;
        c->setForeground(c->getGray());
        if (horizontal) {
            VLine(c, inner.x + side - 1, inner.y, inner.y + side);
            VLine(c, x2, inner.y, inner.y + side);
        } else {
            HLine(c, inner.x, inner.x + side, inner.y + side - 1);
            HLine(c, inner.x, inner.x + side, y2);
        }
    }

    // Turns the value into a pixel position, end, up to which the bar is filled, and leaves the
    // painting to macProgress or to the block loop.
    void progress(const XoRectangle& inner) {
        XoRectangle j = XoRectInset(inner, 1);
        if (j.width == 0 || j.height == 0) return;
        double range = s.getEndValue() - s.getStartValue();
        // Dividing by the signed range makes reversed bars work too: start 100, end 0 and position
        // 25 give -75 / -100 = 0.75. An empty range would divide by zero and counts as no
        // progress.
        double fraction = range == 0 ? 0 : (s.getThumbPos() - s.getStartValue()) / range;
        // The NaN test has to come before the clamp, since NaN compares false with both limits and
        // would pass through it.
        fraction = std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0);
        int32_t end = j.x + XoRealToIntegerSaturated<int32_t>(std::floor(fraction * j.width));
        c->save();
        // Blocks and stripes may run past the inset rectangle; the clip cuts them off, and the
        // matching restore lifts it before the border is drawn.
        c->clipRect(j);
        if (mac && horizontal) {
            macProgress(j, end);
        } else {
            // Patterns come with the image patterns; an own hilite colour or the display's
            // selection colour fills the blocks.
            XoColor own{};
            XoStringRef name = nullptr;
            c->setForeground(s.getOwnColor(kHilite, own, name) ? own : Xosystemhilitecolor);
            // A block is two thirds as wide as the bar is high, with a gap of two pixels: height
            // 15 gives blocks of 10, one every 12. A block that starts before end is drawn whole,
            // so the filled part can reach a little past the exact fraction. At height 1 the width
            // comes to 0 and nothing is drawn.
            int32_t block = 2 * j.height / 3;
            if (block > 0)
                for (int32_t x = j.x; x < end; x += block + 2)
                    c->fillRect(XoRectangle{int16_t(x), j.y, uint16_t(block), j.height}, false);
        }
        c->restore();
    }

    // The Macintosh progress bar: a fill shaded from its edges inwards and crossed by stripes, a
    // one-pixel edge where it ends, a shaded groove beyond.
    void macProgress(const XoRectangle& j, int32_t end) {
        XoColor fill = XoObjectEffectiveColour(&s, kHilite);
        // The groove takes what is left to the right of end, and its width is 0 when the bar is
        // full.
        XoRectangle groove = {int16_t(end), j.y, uint16_t(std::max(0, j.x + j.width - end)), j.height};
        // Each pass paints a rectangle one pixel further in from top and bottom over the last one,
        // with 2, 1 and then 0 eighths of dark grey, so the edges stay darkest. The height test
        // stops before the reduced height reaches 0: at height 4 only steps 0 and 1 run.
        for (int32_t step = 0; step < 3 && groove.height > 2 * step; step++) {
            c->setForeground(Mix(kMacLightGrey, kMacDarkGrey, uint32_t(2 - step), 8));
            c->fillRect(XoRectangle{groove.x, int16_t(groove.y + step), groove.width,
                                    uint16_t(groove.height - 2 * step)},
                        false);
        }
        // With no progress there is no filled part, and the edge line at end - 1 would fall
        // outside the bar.
        if (end <= j.x) return;
        XoRectangle done = {j.x, j.y, uint16_t(end - j.x), j.height};
        // The same nesting as for the groove, but with 0 to 4 eighths of white, so the fill grows
        // lighter towards its middle.
        for (int32_t step = 0; step < 5 && done.height > 2 * step; step++) {
            c->setForeground(Mix(fill, kXoDisplayWhite, uint32_t(step), 8));
            c->fillRect(
                XoRectangle{done.x, int16_t(done.y + step), done.width, uint16_t(done.height - 2 * step)},
                false);
        }
        c->save();
        // The slanted stripes overrun both ends of the filled part, so they need a narrower clip
        // than the caller's; the restore below brings that one back.
        c->clipRect(done);
        c->setForeground(Mix(fill, kXoDisplayWhite, 3, 8));
        // Stripes three pixels wide lean right by the full height and repeat every eight. Starting
        // one height to the left lets the tops of the first ones cover the left end of the fill.
        for (int32_t x = done.x - done.height; x < end; x += 8) {
            XoPoint stripe[4] = {{int16_t(x), int16_t(done.y + done.height)},
                                 {int16_t(x + 3), int16_t(done.y + done.height)},
                                 {int16_t(x + 3 + done.height), done.y},
                                 {int16_t(x + done.height), done.y}};
            c->fillPolygon(stripe, 4);
        }
        c->restore();
        c->setForeground(kMacDarkGrey);
        VLine(c, end - 1, j.y, j.y + j.height);
    }

    // The Windows 95 slider: a groove across the object and a thumb pointing down.
    void windowsSlider(const XoRectangle& inner, const XoRectangle& t) {
        const XoRectangle& r = s.getRect();
        // Below an inner height of 26 the groove moves up in proportion. An object 20 high without
        // a border has k = 0.77, so the offset is floor(3.85) + 1 = 4; from a height of 28 on, the
        // limit of 8 holds.
        double k = inner.height >= 26 ? 1 : inner.height / 26.0;
        int32_t groove = r.y + std::min(int32_t(std::floor(r.height * 0.25 * k)) + 1, 8);
        const XoColor top = XoObjectEffectiveColour(&s, kTop);
        const XoColor lines[4] = {c->getGray(), c->getBlack(), top, top};
        for (int32_t i = 0; i < 4; i++) {
            c->setForeground(lines[i]);
            HLine(c, r.x, r.x + r.width, groove + i);
        }
        // The groove is already drawn at this point, so a bar without a thumb still shows it.
        if (t.width == 0 || t.height == 0) return;
        int32_t half = t.width / 2;
        // The corners run clockwise from the top left, with the point as number 3; inner_edge and
        // edges rely on this order. A thumb of 11 by 20 at the origin gives (2,2), (9,2), (9,14),
        // (5,18) and (2,14).
        const XoPoint outer[5] = {
            {int16_t(t.x + 2), int16_t(t.y + 2)},
            {int16_t(t.x + t.width - 2), int16_t(t.y + 2)},
            {int16_t(t.x + t.width - 2), int16_t(t.y + t.height - half - 1)},
            {int16_t(t.x + half), int16_t(t.y + t.height - 2)},
            {int16_t(t.x + 2), int16_t(t.y + t.height - half - 1)},
        };
        colour(inactive ? kBack : kShadow);
        c->fillPolygon(outer, 5);
        const XoPoint inner_edge[5] = {
            {int16_t(outer[0].x + 1), int16_t(outer[0].y + 1)},
            {int16_t(outer[1].x - 1), int16_t(outer[1].y + 1)},
            {int16_t(outer[2].x - 1), outer[2].y},
            {outer[3].x, int16_t(outer[3].y - 1)},
            {int16_t(outer[4].x + 1), outer[4].y},
        };
        // Lit edges: from the point up the left side and along the top; shaded: down the right
        // side to the point.
        auto edges = [&](const XoPoint* p, const XoColor& lit, const XoColor& shade) {
            const XoPoint left[3] = {p[3], p[4], p[0]};
            c->setForeground(lit);
            c->drawLines(left, 3, false);
            c->drawLine(p[0].x, p[0].y, p[1].x, p[1].y);
            const XoPoint right[3] = {p[1], p[2], p[3]};
            c->setForeground(shade);
            c->drawLines(right, 3, false);
        };
        // Two rings, one pixel apart, make the bevel: top colour against black outside, back
        // colour against grey inside.
        edges(outer, top, c->getBlack());
        edges(inner_edge, XoObjectEffectiveColour(&s, kBack), c->getGray());
    }

    // The Macintosh slider: a rounded track with shaded ends and a pointed thumb in greys.
    void macSlider(const XoRectangle& t) {
        const XoRectangle& r = s.getRect();
        // Centres the five-pixel track on the thumb: a thumb 20 high puts it on rows 8 to 12 below
        // the thumb's top. The position comes from t even when the thumb has no size, so its y
        // must still be meaningful then.
        int32_t middle = t.y + t.height / 2 - 2;
        XoRectangle track = {int16_t(r.x + 4), int16_t(middle), uint16_t(std::max(0, r.width - 8)), 5};
        c->setForeground(kMacLightGrey);
        c->fillRoundRect(track, 4, false);
        c->setForeground(kMacDarkGrey);
        c->drawRoundRect(track, 4, false);
        if (t.width == 0 || t.height == 0) return;
        int32_t half = t.width / 2;
        const XoPoint shape[5] = {
            {t.x, t.y},
            {int16_t(t.x + t.width - 1), t.y},
            {int16_t(t.x + t.width - 1), int16_t(t.y + t.height - half - 1)},
            {int16_t(t.x + half), int16_t(t.y + t.height - 1)},
            {t.x, int16_t(t.y + t.height - half - 1)},
        };
        c->setForeground(s.hasState(kXoScrollbarStateDragging) ? kMacThumbDraggedGrey : kMacThumbGrey);
        c->fillPolygon(shape, 5);
        c->setForeground(kMacDarkGrey);
        c->drawLines(shape, 5, true);
    }

    // Draws the block thumb of plain bars, vertical scales and Motif scales; the other horizontal
    // scales have slider thumbs of their own. An inactive bar shows none.
    void thumb(const XoRectangle& t) {
        if (inactive || t.width == 0 || t.height == 0) return;
        bool plain_mac = mac && style == kXoScrollbarStyleScrollbar;
        if (plain_mac) {
            c->setForeground(s.hasState(kXoScrollbarStateDragging) ? kMacThumbDraggedGrey : kMacThumbGrey);
        } else {
            // Also the bar's own back colour when it is opaque (the owner's field gives none here).
            colour(kBack);
        }
        c->fillRect(t, false);
        // On a display of one bit per pixel the thumb stays a flat fill, without grip or border.
        if (c->getDepth() > 1) {
            if (plain_mac)
                grip(t);
            else if (s.hasFlag(kXoObjectFlagThreeD))
                XoContextDrawObject3DBorder(c, &s, t, 1, 2);
            else
                XoContextDrawObjectBorder(c, &s, t, 2);
        }
        // Only a scale's thumb carries the centre mark: two adjoining lines across the bar, the
        // bottom colour one pixel before the top colour, which look like a notch.
        if (style != kXoScrollbarStyleScale) return;
        XoRectangle m = XoRectInset(t, 2);
        if (!horizontal) {
            int32_t middle = m.y + m.height / 2;
            colour(kTop);
            HLine(c, m.x - 1, m.x + m.width, middle);
            colour(kBottom);
            HLine(c, m.x - 1, m.x + m.width, middle - 1);
        } else {
            int32_t middle = m.x + m.width / 2;
            colour(kTop);
            VLine(c, middle, m.y - 1, m.y + m.height);
            colour(kBottom);
            VLine(c, middle - 1, m.y - 1, m.y + m.height);
        }
    }

    // Up to five pairs of short lines across the thumb's middle.
    void grip(const XoRectangle& t) {
        int32_t length = horizontal ? t.width : t.height;
        int32_t breadth = horizontal ? t.height : t.width;
        // Each pair takes two pixels and at least four stay free along the thumb. A length of 30
        // gives five pairs starting 10 pixels in; a length of 10 gives three starting 2 pixels in.
        int32_t pairs = std::min(5, (length - 4) / 2);
        // The lines keep four pixels clear on both sides, so a breadth of 8 or less would leave
        // them no length.
        if (pairs <= 0 || breadth <= 8) return;
        int32_t first = (horizontal ? t.x : t.y) + (length - 2 * pairs) / 2;
        for (int32_t i = 0; i < pairs; i++) {
            int32_t at = first + 2 * i;
            // A dark line followed by a white one makes each pair look engraved.
            c->setForeground(kMacDarkGrey);
            if (horizontal)
                VLine(c, at, t.y + 4, t.y + t.height - 4);
            else
                HLine(c, t.x + 4, t.x + t.width - 4, at);
            c->setForeground(kXoDisplayWhite);
            if (horizontal)
                VLine(c, at + 1, t.y + 4, t.y + t.height - 4);
            else
                HLine(c, t.x + 4, t.x + t.width - 4, at + 1);
        }
    }

    // The tick marks below a horizontal scale's thumb.
    void ticks(const XoRectangle& t) {
        const XoRectangle& r = s.getRect();
        c->setForeground(c->getBlack());
        c->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
        // The outer ticks stand half a thumb in from the ends, where the thumb's centre comes to
        // rest; under the Macintosh look a fixed width of 27 is used in place of the thumb's own.
        int32_t tw = mac ? 27 : t.width;
        int32_t x = mac ? r.x + 1 : r.x;
        int32_t x0 = x + tw / 2;
        int32_t d = r.width - tw + 1;
        int32_t y = t.y + t.height + 2;
        // The number of inner ticks is the range divided by page minus line increment: by default
        // 65535 / 7680, so 8. A zero or negative difference gives none.
        double step = s.getPageInc() - s.getLineInc();
        double count = step == 0 ? 0 : std::floor(std::fabs(s.getEndValue() - s.getStartValue()) / step);
        // The upper limit bounds the loop and keeps the conversion to an integer in range.
        if (count > 0 && count < 65535) {
            int32_t n = int32_t(count);
            // The ticks cut the distance into n + 1 equal parts and do not mark exact multiples of
            // the step. For an object 200 wide and a thumb of 11, d is 190, and with n = 8 the
            // first stands 21 pixels after x0. The product is taken in 64 bits because i times d
            // can exceed 32.
            for (int32_t i = 1; i <= n; i++)
                VLine(c, x0 + int32_t(int64_t(i) * d / (n + 1)), y, y + 3);
        }
        // The two end ticks are one pixel longer and are drawn even when there are no inner ones.
        VLine(c, x0, y, y + 4);
        VLine(c, x + r.width - tw / 2, y, y + 4);
    }

    void valueLabel(const XoRectangle& t) {
        XoStringRef text = nullptr;
        // From here on this method owns the text and has to release it, also when no font can be
        // had, which is why the release stands outside the font block.
        if (!s.formatValue(s.getThumbPos(), text) || text == nullptr) return;
        XoFont* font = XoControlFontCreate(&s);
        if (font != nullptr) {
            const XoRectangle& r = s.getRect();
            int32_t ascent = int32_t(std::lround(XoFontGetAscent(font)));
            int32_t descent = int32_t(std::lround(XoFontGetDescent(font)));
            int32_t tw = XoFontMeasureText(font, text, XoGAffineTransformMakeIdentity());
            int32_t thumb_extent = horizontal ? t.height : 0;
            // The label is dropped when the height left beside a horizontal thumb does not exceed
            // the font's ascent: an object 30 high with a thumb of 20 leaves 10, too little for an
            // ascent of 12.
            if (r.height - thumb_extent > ascent) {
                int32_t x, y;
                if (horizontal) {
                    // Centred on the thumb, then pushed back inside the object. The left limit is
                    // applied last, so a text wider than the object starts at its left edge. The
                    // shift rounds down when the text is wider than the thumb: 11 - 24 = -13 gives
                    // -7.
                    x = t.x + ((t.width - tw) >> 1);
                    x = std::max<int32_t>(r.x, std::min<int32_t>(x, r.x + r.width - tw));
                    y = look == kXoLookAndFeelMotif ? r.y + ascent : r.y + r.height - descent;
                } else {
                    // Beside a vertical thumb the text is centred in the width the thumb leaves
                    // free, and its baseline follows the thumb: height 20 and ascent 12 put it 16
                    // below the thumb's top.
                    x = t.x + t.width + (r.width - t.width - tw) / 2;
                    y = t.y + (t.height + ascent) / 2;
                }
                colour(kFore);
                c->drawText(float(x), int16_t(y), text, font, false, 0, 0);
            }
            XoFontRelease(font);
        }
        XoValueRelease(text);
    }

    void border(const XoRectangle& r) {
        if (!s.hasFlag(kXoObjectFlagShowBorder)) return;
        bool horizontal_scale = style == kXoScrollbarStyleScale && horizontal;
        if (horizontal_scale && look == kXoLookAndFeelWindows95) return;
        // Macintosh borders are one pixel whatever the bar's border width, which matches the inset
        // of 1 that run uses for this look; the two must change together.
        if (mac) {
            if (style == kXoScrollbarStyleProgress) {
                c->setForeground(c->getBlack());
                c->setLineAttributes(1, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
                c->drawRoundRect(r, 6, true);
                // Puts the line width and join back after the frame, so that the one-pixel mitred
                // setting does not stay on the context.
                c->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
            } else if (!horizontal_scale) {
                XoContextDrawObjectBorder(c, &s, r, 1);
            }
            return;
        }
        if (s.hasFlag(kXoObjectFlagThreeD))
            XoContextDrawObject3DBorder(c, &s, r, 2, s.m_border_width);
        else
            XoContextDrawObjectBorder(c, &s, r, s.m_border_width);
    }

    // Paints from back to front: background, arrows, then the progress fill or the thumb with its
    // label or ticks, and the border last. Later steps cover earlier ones, so the order matters.
    void run(const XoRectangle& dirty, bool isolated, bool sprite) {
        if (!isolated) {
            if (!sprite) {
                c->setInk(s.m_ink);
                // Turns a percentage into 0 to 255, rounding down: 50 becomes 127. The product is
                // too large for eight bits, hence the wider type.
                c->setOpacity(uint8_t(uint32_t(s.m_opacity) * 255 / 100));
            }
            c->begin(false);
        }
        c->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
        XoRectangle r = s.getBarRect();
        if (look == kXoLookAndFeelMotif && s.hasState(kXoObjectStateFocused)) s.drawFocusBorder(c, dirty);
        // The thumb's geometry sees the bar inside its border; the track does too.
        XoRectangle inner =
            s.hasFlag(kXoObjectFlagShowBorder) ? XoRectInset(r, mac ? 1 : s.m_border_width) : r;
        background(inner);
        if (style == kXoScrollbarStyleScrollbar) arrows(inner);
        if (style == kXoScrollbarStyleProgress) {
            progress(inner);
        } else {
            XoRectangle t = s.getThumbRect(s.getThumbPos());
            bool show_value = s.hasFlag(kXoScrollbarFlagShowValue);
            // Tick marks appear only on this path, and only when no value is shown, as both use
            // the space below the thumb.
            if (style == kXoScrollbarStyleScale && horizontal && look != kXoLookAndFeelMotif) {
                if (mac)
                    macSlider(t);
                else
                    windowsSlider(inner, t);
                if (show_value)
                    valueLabel(t);
                else
                    ticks(t);
            } else {
                thumb(t);
                // The label is placed from the thumb's rectangle, so it is left out when there is
                // no thumb to follow.
                if (show_value && style == kXoScrollbarStyleScale && !inactive && t.width != 0 &&
                    t.height != 0)
                    valueLabel(t);
            }
        }
        // The border goes around the whole bar rectangle, not the inset one, and covers whatever
        // the earlier steps left at its edge.
        border(r);
        // Closes the begin made above under the same condition; the two have to stay paired.
        if (!isolated) c->end();
    }
};

void XoScrollbar::draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) {
    // Must come before the drawing struct is built, because that copies the horizontal flag at
    // once. Standing ahead of the null test, it refreshes the orientation even when there is
    // nothing to draw on.
    updateOrientation();
    if (context == nullptr) return;
    XoScrollbarDrawing{*this, context}.run(dirty, isolated, sprite);
}

// How a control is drawn as a child of a card or group, and what every control draws beside
// its own content: the arrows of scrollbars and menu buttons, the focus border and the
// selection handles.
#include "objects/control.h"

#include "exec/interface_settings.h"
#include "graphics/object_geometry.h"
#include "objects/object_drawing.h"
#include "rendering/drawing_context.h"
#include "rendering/ink_layer.h"
#include "rendering/object_painting.h"
#include "rendering/redraw.h"
#include "stacks/stack.h"

#include <algorithm>

// The steps run from cheap tests to drawing: closed, hidden and out-of-reach controls leave before
// the context is touched, so save and restore stay paired on every path that reaches them.
void XoControl::drawClipped(XoContext* context, const XoRectangle& dirty) {
    if (m_open_count == 0) return;
    // A hidden control is still drawn when its stack shows invisible objects; with no stack to
    // ask, it stays undrawn.
    if (!isVisible(false)) {
        XoObjectHandle stack;
        getStack(stack);
        XoStack* owner = XoStack::From(stack.get());
        if (owner == nullptr || !owner->getShowInvisibles()) return;
    }
    XoRectangle effective = getEffectiveRect();
    XoRectangle clip = XoRectClipTo(dirty, effective);
    // The layer clip can only shrink the area, and it counts only while its set mark is on, so an
    // unset all-zero rectangle does not blank the control.
    if (m_layer_clip_set) clip = XoRectClipTo(clip, m_layer_clip_rect);
    if (clip.width == 0 || clip.height == 0) return;
    context->save();
    // Opacity and ink are put back to neutral inside the saved state, so a child does not inherit
    // what its container or an earlier sibling left in the context.
    context->setOpacity(255);
    context->setInk(kXoInkSrcCopy);
    context->clipRect(clip);
    // A legacy or blend ink combines the finished control with what lies below it, as the tile
    // cache's compositor does; source-over draws straight in.
    bool combined =
        XoInkNeedsCombiner(m_ink) &&
        XoContextDrawThroughCombiner(context, clip, m_ink, uint8_t(uint32_t(m_opacity) * 255 / 100),
                                     [&](XoContext* layer) { draw(layer, clip, true, false); });
    // Reached when the ink needs no combiner or when the combiner call answers false, so the
    // control is drawn once either way. The isolated argument is true only for the layer drawn
    // through the combiner.
    if (!combined) draw(context, clip, false, false);
    context->restore();
}

namespace {

// A solid band of the width along the inside of the rectangle, in the context's foreground.
void FillBand(XoContext* context, const XoRectangle& rect, uint32_t width) {
    if (width == 0 || rect.width == 0 || rect.height == 0) return;
    // The band is clamped to the rectangle, so a side strip never starts outside it: width 2 on a
    // rectangle 1 high gives strips 1 high. The strips overlap at the corners.
    uint16_t w = uint16_t(std::min<uint32_t>(width, rect.width));
    uint16_t h = uint16_t(std::min<uint32_t>(width, rect.height));
    const XoRectangle sides[4] = {
        {rect.x, rect.y, rect.width, h},
        {rect.x, int16_t(rect.y + rect.height - h), rect.width, h},
        {rect.x, rect.y, w, rect.height},
        {int16_t(rect.x + rect.width - w), rect.y, w, rect.height},
    };
    context->fillRects(sides, 4);
}

// Moves the point one pixel towards the centre on each axis. A coordinate already equal to the
// centre's stays, so repeated steps cannot overshoot.
XoPoint Toward(XoPoint point, XoPoint centre) {
    return {int16_t(point.x + (centre.x > point.x) - (centre.x < point.x)),
            int16_t(point.y + (centre.y > point.y) - (centre.y < point.y))};
}

} // namespace

void XoControl::drawArrow(XoContext* context, int16_t x, int16_t y, uint16_t size, uint32_t direction,
                          bool background, bool pressed) {
    // No native theme loads in this engine: the arrows are always the engine's own.
    bool mac_like = Xolookandfeel == kXoLookAndFeelMacintosh;
    bool motif = Xolookandfeel == kXoLookAndFeelMotif;
    bool opaque = hasFlag(kXoObjectFlagOpaque);
    // Shift applied to both axes of the arrow below: normally one pixel up and left, and none
    // while pressed under the Windows 95 look, so the arrow appears to move down and right with
    // the press.
    int32_t p = pressed && Xolookandfeel == kXoLookAndFeelWindows95 ? 0 : -1;
    if (motif) {
        // A bevelled triangle: back colour inside, two one-pixel rings of edges.
        int32_t half = size / 2;
        // The order of the corners matters: tri[0] is the tip, and the edge from tri[0] to tri[2]
        // is the one the bevel recolours. Up in a square of 16 at the origin gives (8, 1), (15,
        // 14), (1, 14), so that edge is the left one.
        XoPoint tri[3];
        switch (direction) {
        case 0:
            tri[0] = {int16_t(x + half), int16_t(y + 1)};
            tri[1] = {int16_t(x + size - 1), int16_t(y + size - 2)};
            tri[2] = {int16_t(x + 1), int16_t(y + size - 2)};
            break;
        case 1:
            tri[0] = {int16_t(x + half), int16_t(y + size - 1)};
            tri[1] = {int16_t(x + 1), int16_t(y + 1)};
            tri[2] = {int16_t(x + size - 1), int16_t(y + 1)};
            break;
        case 2:
            tri[0] = {x, int16_t(y + half)};
            tri[1] = {int16_t(x + size - 2), int16_t(y + size - 1)};
            tri[2] = {int16_t(x + size - 2), int16_t(y + 1)};
            break;
        default:
            tri[0] = {int16_t(x + size - 1), int16_t(y + half)};
            tri[1] = {int16_t(x + 1), int16_t(y + 1)};
            tri[2] = {int16_t(x + 1), int16_t(y + size - 1)};
            break;
        }
        XoContextSetObjectColour(context, this, 1);
        context->fillPolygon(tri, 3);
        bool three_d = hasFlag(kXoObjectFlagThreeD);
        // Without the 3D flag both edge colours are the same, and the bevel becomes a flat
        // outline.
        uint32_t bottom = three_d ? 5 : 3, top = three_d ? 4 : 3;
        // Taken once before the loop, so the inner ring shrinks towards the same point as the
        // outer one was built around.
        XoPoint centre = {int16_t((tri[0].x + tri[1].x + tri[2].x) / 3),
                          int16_t((tri[0].y + tri[1].y + tri[2].y) / 3)};
        bool up_or_left = direction == 0 || direction == 2;
        for (int pass = 0; pass < 2; pass++) {
            XoPoint outline[4] = {tri[0], tri[1], tri[2], tri[0]};
            // All three edges get one colour first, then the edge from tri[0] to tri[2] is painted
            // over with the other. For up and left that edge faces the top or left and takes the
            // top colour; for down and right it faces the bottom or right and takes the bottom
            // colour.
            XoContextSetObjectColour(context, this, up_or_left ? bottom : top);
            context->drawLines(outline, 4, false);
            XoContextSetObjectColour(context, this, up_or_left ? top : bottom);
            context->drawLine(tri[0].x, tri[0].y, tri[2].x, tri[2].y);
            for (XoPoint& point : tri)
                point = Toward(point, centre);
        }
        // The bevelled triangle is the whole Motif arrow: a square behind it would cover it.
        return;
    }
    if (background) {
        XoContextSetObjectColour(context, this, opaque && pressed && mac_like ? 2 : 1);
        context->fillRect(XoRectangle{x, y, size, size}, false);
    }
    int32_t grown = size + (mac_like ? 2 : 0);
    // l is the length of the arrow's base, o its depth, m the offset along the base and t the
    // offset along the depth. Size 16 gives l 6, o 3, m 5, t 6, or l 8, o 4, m 5, t 7 under the
    // Macintosh look. Outside that look a size below 6 leaves l at 0 or less and no arrow is
    // drawn.
    int32_t l = grown / 2 - 2 + (mac_like ? 1 : 0);
    int32_t o = l / 2, m = (grown - l) / 2, t = (grown - o) / 2;
    if (l > 0) {
        // An odd base has no middle pixel position, so the tip is made one pixel wide to stay
        // symmetric: l 7 puts it from 3 to 4 along the base. With an even l the two tip points
        // coincide.
        int32_t odd = l & 1;
        XoPoint points[5];
        if (direction <= 1) {
            int32_t base_y = direction == 0 ? y + t + p + o : y + t + p;
            int32_t tip_y = direction == 0 ? y + t + p : y + t + p + o;
            points[0] = {int16_t(x + m + p), int16_t(base_y)};
            points[1] = {int16_t(x + m + p + l), int16_t(base_y)};
            points[2] = {int16_t(x + m + p + o + odd), int16_t(tip_y)};
            points[3] = {int16_t(x + m + p + o), int16_t(tip_y)};
        } else {
            int32_t base_x = direction == 2 ? x + t + p + o : x + t + p;
            int32_t tip_x = direction == 2 ? x + t + p : x + t + p + o;
            points[0] = {int16_t(base_x), int16_t(y + m + p)};
            points[1] = {int16_t(base_x), int16_t(y + m + p + l)};
            points[2] = {int16_t(tip_x), int16_t(y + m + p + o + odd)};
            points[3] = {int16_t(tip_x), int16_t(y + m + p + o)};
        }
        // The first point is repeated because drawLines needs it to close the outline.
        points[4] = points[0];
        // The order of the tests decides: a control that is not opaque takes colour 0 even when
        // disabled, so gray is reached only by opaque ones.
        if (!opaque)
            XoContextSetObjectColour(context, this, 0);
        else if (pressed && !background && mac_like)
            XoContextSetObjectColour(context, this, 1);
        else if (hasFlag(kXoObjectFlagDisabled))
            context->setForeground(context->getGray());
        else
            context->setForeground(context->getBlack());
        context->fillPolygon(points, 5);
        context->drawLines(points, 5, false);
    }
    // The border comes after the fill and the arrow, so neither can cover it, and it is drawn even
    // when the square was too small for an arrow.
    if (background) {
        XoRectangle square = {x, y, size, size};
        if (!mac_like) {
            if (pressed)
                XoContextDrawObjectBorder(context, this, square, 1);
            else
                XoContextDrawObject3DBorder(context, this, square, 1, 2);
        } else {
            XoContextDrawObject3DBorder(context, this, square, pressed ? 2 : 0, 1);
        }
    }
}

void XoControl::drawFocusBorder(XoContext* context, const XoRectangle&) {
    if (Xolookandfeel == kXoLookAndFeelWindows95 || (m_extra_flags & kXoExtraFlagFocusBorderHidden) != 0)
        return;
    // A negative inset grows the rectangle, so the band lies just outside the control: left edge
    // 10 puts it on pixels 8 and 9. The Macintosh look moves it in by one, to 9 and 10. Under
    // drawClipped, whatever reaches past the effective rectangle is cut off.
    XoRectangle rect = XoRectInset(m_rect, -int32_t(kXoControlFocusBorderWidth));
    XoContextSetObjectColour(context, this, 7);
    if (Xolookandfeel == kXoLookAndFeelMacintosh) rect = XoRectInset(rect, 1);
    FillBand(context, rect, kXoControlFocusBorderWidth);
}

void XoControl::GetHandleRects(const XoRectangle& rect, XoRectangle r_handles[8]) {
    int32_t s = Xohandlesize;
    // Handles are centred on the edges: with size 8, x 10 and width 100 the columns start at 6, 56
    // and 106. The arithmetic is signed, so a rectangle narrower than a handle still works.
    const int32_t columns[3] = {rect.x - s / 2, rect.x + (rect.width - s) / 2, rect.x + rect.width - s / 2};
    const int32_t rows[3] = {rect.y - s / 2, rect.y + (rect.height - s) / 2, rect.y + rect.height - s / 2};
    uint32_t at = 0;
    for (int32_t row = 0; row < 3; row++)
        for (int32_t column = 0; column < 3; column++)
            if (row != 1 || column != 1)
                r_handles[at++] = {int16_t(columns[column]), int16_t(rows[row]), uint16_t(s), uint16_t(s)};
}

void XoControl::drawSelectionHandles(XoContext* context) {
    if (!hasState(kXoObjectStateSelected)) return;
    // There is no save here: the opacity, ink, line attributes and foreground set below remain in
    // the context after the call.
    context->setOpacity(255);
    context->setInk(kXoInkSrcCopy);
    context->setLineAttributes(1, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
    XoContextDrawSelectionFrame(context, m_rect);
    context->setForeground(Xoselectionhandlecolor.colour);
    bool locked = hasFlag(kXoObjectFlagLockLocation);
    if (locked) context->setFillStyle(kXoFillStyleStippled, nullptr, 0, 0);
    XoRectangle handles[8];
    GetHandleRects(m_rect, handles);
    for (const XoRectangle& handle : handles)
        context->fillArc(handle, 0, 360, false);
    // The stipple that marks a locked control must be undone by hand, or later fills in this
    // context would be stippled too.
    if (locked) context->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
}

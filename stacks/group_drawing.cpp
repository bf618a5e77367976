// The group's drawing: the back colour of an opaque group, its children bottom first clipped to
// the content, its own scrollbars, and its border with the gap its label sits in (no native
// theme loads in this engine, so the engine's own frame is drawn); the selection handles of its
// children and its own.
#include "stacks/group.h"

#include "controls/control_text.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "graphics/object_geometry.h"
#include "rendering/drawing_context.h"
#include "rendering/engine_fonts.h"
#include "rendering/object_painting.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints a group in a fixed order, each step covering the one before: back fill, children,
// scrollbars, frame. draw narrows the dirty rectangle separately for the children and for the
// scrollbars, then hands over to drawFrame, which strokes the border and label itself or leaves a
// plain border to the shared helpers. The selection handles are a separate walk over the same
// circular child ring, which starts at the bottom child.
bool ShowsInvisibles(XoObject* object) {
    XoObjectHandle stack;
    object->getStack(stack);
    XoStack* owner = XoStack::From(stack.get());
    return owner != nullptr && owner->getShowInvisibles();
}

bool Meets(const XoRectangle& a, const XoRectangle& b) {
    XoRectangle both = XoRectClipTo(a, b);
    return both.width != 0 && both.height != 0;
}

// Border arithmetic stays in 32 bits; the coordinates narrow to 16 bits only when a line is handed
// to the context.
struct Point {
    int32_t x, y;
};

// count must be at most 6, the size of the local buffer.
void Polyline(XoContext* context, const Point* points, uint32_t count) {
    XoPoint line[6];
    for (uint32_t i = 0; i < count; i++)
        line[i] = {int16_t(points[i].x), int16_t(points[i].y)};
    context->drawLines(line, uint16_t(count), false);
}

void Segment(XoContext* context, Point from, Point to) {
    context->drawLine(int16_t(from.x), int16_t(from.y), int16_t(to.x), int16_t(to.y));
}

} // namespace

void XoGroup::draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) {
    if (context == nullptr) return;
    // 1. Bitmap effects are not part of this engine: a plain layer, compositing on its own unless
    // it is a sprite's or draws with the copy ink.
    if (!isolated) {
        if (!sprite) {
            // Turns a percentage into 0 to 255: 50 gives 50 * 255 / 100 = 127, and 100 gives 255.
            context->setOpacity(uint8_t(uint32_t(m_opacity) * 255 / 100));
            context->setInk(m_ink);
        }
        // Paired with the end() at the bottom, which tests the same isolated flag; a return added
        // between them would leave the layer open.
        context->begin(!sprite && m_ink != kXoInkSrcCopy);
    }
    // 2. The back colour (a back pattern draws as its index's colour until patterns tile).
    if (hasFlag(kXoObjectFlagOpaque)) {
        context->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
        XoContextSetObjectColour(context, this, 1);
        context->fillRect(sprite ? dirty : m_rect, false);
    }
    // 3. The children, bottom first.
    XoRectangle child_clip = sprite ? dirty : XoRectClipTo(dirty, getContentRect());
    if (child_clip.width != 0 && child_clip.height != 0 && m_children != nullptr) {
        XoControl* child = m_children;
        do {
            // The successor is read before the child draws, so the walk never needs the child
            // afterwards. The loop test reads m_children again and stops if the ring has become
            // empty.
            XoControl* next = Next(child);
            child->drawClipped(context, child_clip);
            child = next;
        } while (child != m_children && m_children != nullptr);
    }
    // 4. The own scrollbars.
    XoRectangle bar_clip = XoRectClipTo(dirty, m_rect);
    // The bar clip must not outlive the bars, since the frame is drawn after the restore.
    context->save();
    context->clipRect(bar_clip);
    const std::pair<XoControl*, uint32_t> bars[2] = {{m_hscrollbar, kXoGroupFlagHScrollbar},
                                                     {m_vscrollbar, kXoGroupFlagVScrollbar}};
    for (const auto& [bar, flag] : bars) {
        // A scrollbar object can exist while its flag is off, so both are tested.
        if (bar == nullptr || !hasFlag(flag) || !Meets(bar->getRect(), bar_clip)) continue;
        bar->draw(context, XoRectClipTo(bar->getRect(), bar_clip), false, false);
    }
    context->restore();
    // The frame does not take the group's own opacity and ink, which were set for the layer as a
    // whole.
    context->setOpacity(255);
    context->setInk(kXoInkSrcCopy);
    // 5.
    drawFrame(context);
    // 6.
    if (!isolated) context->end();
}

void XoGroup::drawFrame(XoContext* context) {
    bool show_border = hasFlag(kXoObjectFlagShowBorder);
    bool three_d = hasFlag(kXoObjectFlagThreeD);
    XoStringRef text = nullptr;
    // The label wins over the name. If both are empty, text stays null and the border is drawn
    // without a gap.
    if (hasFlag(kXoGroupFlagShowName)) {
        if (m_label != nullptr && !XoStringIsEmpty(m_label))
            text = m_label;
        else if (m_name != nullptr && !XoStringIsEmpty(XoNameGetString(m_name)))
            text = XoNameGetString(m_name);
    }
    context->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
    context->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
    if (text == nullptr) {
        if (!show_border) return;
        if (three_d)
            XoContextDrawObject3DBorder(context, this, m_rect, 2, m_border_width);
        else
            XoContextDrawObjectBorder(context, this, m_rect, m_border_width);
        return;
    }
    XoFont* font = XoControlFontCreate(this);
    // Without a font the text size stands in for the ascent and the width is 0, so the border is
    // still drawn, with a 4 pixel gap and no text.
    int32_t a = font != nullptr ? int32_t(XoFontGetAscent(font)) : int32_t(getEffectiveTextSize());
    int32_t text_width = font != nullptr ? XoFontMeasureText(font, text, context->getDeviceTransform()) : 0;
    int32_t bw = m_border_width;
    int32_t h = bw / 2;
    int32_t label_start = m_rect.x + bw + 6;
    int32_t label_end = label_start + text_width + 4;
    // The top line drops by half the ascent to run through the label, while the bottom edge stays
    // put. With m_rect 10, 20, 100, 50, a border of 4, ascent 12 and text width 30: T is 26, H is
    // 44, and the gap runs from 20 to 54.
    int32_t L = m_rect.x, T = m_rect.y + (a >> 1), W = m_rect.width, H = m_rect.height - (a >> 1);
    if (show_border) {
        // Runs from the left end of the gap round the left, bottom and right sides to its right
        // end. The slices below rely on this order: points 0 to 2 are top left and left, 2 to 4
        // bottom and right, 4 to 5 top right.
        Point outline[6] = {{label_start, T},   {L, T},
                            {L, T + H - 1 - h}, {L + W - 1 - h, T + H - 1 - h},
                            {L + W - 1 - h, T}, {label_end, T}};
        if (h == 0) {
            if (three_d) {
                XoContextSetObjectColour(context, this, 5);
                Polyline(context, outline, 3);
                Polyline(context, outline + 4, 2);
                XoContextSetObjectColour(context, this, 4);
                Polyline(context, outline + 2, 3);
            } else {
                XoContextSetObjectColour(context, this, 3);
                Polyline(context, outline, 6);
            }
        } else {
            XoContextSetObjectColour(context, this, three_d ? 5 : 3);
            // Each pass moves one pixel inward. In the example above (h = 2) the left side covers
            // x 10 and 11, but the right side covers 107 and 106, the inner half of that border.
            for (int32_t pass = 0; pass < h; pass++) {
                Polyline(context, outline, 6);
                outline[0].y++;
                outline[1].x++, outline[1].y++;
                outline[2].x++, outline[2].y--;
                outline[3].x--, outline[3].y--;
                outline[4].x--, outline[4].y++;
                outline[5].y++;
            }
            if (three_d) XoContextSetObjectColour(context, this, 4);
            // The other half of each side: x 12 and 13 on the left, 109 and 108 on the right. With
            // three_d the two colours therefore swap places between the top left and bottom right
            // sides.
            Point segments[5][2] = {
                {{label_start, T + h}, {L + h, T + h}},        {{L + h, T + bw}, {L + h, T + H - bw - 1}},
                {{L, T + H - 1}, {L + W - 1, T + H - 1}},      {{L + W - 1, T + H - 1 - h}, {L + W - 1, T}},
                {{L + W - 1 - bw, T + h}, {label_end, T + h}},
            };
            for (int32_t pass = 0; pass < h; pass++) {
                for (auto& segment : segments)
                    Segment(context, segment[0], segment[1]);
                for (Point& point : segments[0])
                    point.y++;
                for (Point& point : segments[1])
                    point.x++;
                for (Point& point : segments[2])
                    point.y--;
                for (Point& point : segments[3])
                    point.x--;
                for (Point& point : segments[4])
                    point.y++;
            }
        }
    }
    if (font != nullptr) {
        XoContextSetObjectColour(context, this, 0);
        // Starts 2 pixels into the gap; in the example the text is placed at x 22, y 20 + 2 - 2 +
        // 12 = 32.
        context->drawText(float(label_start + 2), int16_t(m_rect.y + bw / 2 - 2 + a), text, font, false, 0,
                          0);
        XoFontRelease(font);
    }
}

void XoGroup::drawSelectionHandles(XoContext* context) {
    if (m_children == nullptr) return;
    bool invisibles = ShowsInvisibles(this);
    XoControl* child = m_children;
    do {
        // Children that are not open are skipped, and hidden ones show handles only while the
        // stack shows invisible objects.
        if (child->getOpenCount() != 0 && (invisibles || child->isVisible(false)))
            child->drawSelectionHandles(context);
        child = Next(child);
    } while (child != m_children);
    XoControl::drawSelectionHandles(context);
}

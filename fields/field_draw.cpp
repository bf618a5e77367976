// Drawing the field through the engine's drawing context: its border, the opaque background of
// the text area, each visible paragraph (background colour, the selection hilite, list markers,
// the runs with their fonts, colours, underline, strikeout, link colours and flagged marks) and
// the embedded scrollbars.
#include "fields/field.h"

#include "controls/scrollbar.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "rendering/drawing_context.h"
#include "rendering/engine_fonts.h"
#include "rendering/object_painting.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

enum : uint16_t {
    kStyleUnderline = 0x1000,
    kStyleStrikeout = 0x2000,
    kStyleLink = 0x4000,
};

const XoColor kDefaultLinkColour = {0, 0, 0xEEEE};
const XoColor kDefaultLinkHiliteColour = {0xFFFF, 0, 0};
const XoColor kDefaultLinkVisitedColour = {0x5151, 0x1A1A, 0x8E8E};
const XoColor kFlagColour = {0xFF00, 0, 0};

XoRectangle Rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return XoRectangle{int16_t(std::clamp(x, -32768, 32767)), int16_t(std::clamp(y, -32768, 32767)),
                       uint16_t(std::clamp(width, 0, 65535)), uint16_t(std::clamp(height, 0, 65535))};
}

XoColor ColourOfPixel(uint32_t pixel) {
    auto wide = [](uint32_t byte) { return uint16_t((byte & 0xFF) * 257); };
    return XoColor{wide(pixel >> 16), wide(pixel >> 8), wide(pixel)};
}

// What drawing a paragraph needs of its field.
struct DrawState {
    XoContext* context;
    XoField* field;
    uint16_t fieldStyle;
    const XoStackLinkColors* links;
    int32_t areaLeft;
    int32_t areaRight;
};

void ForegroundIndex(const DrawState& state, uint32_t index) {
    XoContextSetObjectColour(state.context, state.field, index);
}

// The run's characters, a trailing line separator and then a trailing tab left out.
int32_t DrawnLength(const XoParagraph& paragraph, const XoBlock& run, int32_t start, int32_t end) {
    XoStringRef text = paragraph.getTextRef();
    if (end > start && XoParagraph::isLineSeparator(XoStringGetCharAtIndex(text, uint32_t(end - 1)))) --end;
    if (end > start && XoStringGetCharAtIndex(text, uint32_t(end - 1)) == u'\t') --end;
    (void)run;
    return std::max(end - start, 0);
}

void DrawRun(const DrawState& state, const XoParagraph& paragraph, XoBlock* run, float x, int32_t baseline) {
    XoContext* context = state.context;
    int16_t shift = 0;
    if (run->getShift(shift)) baseline += shift;
    if (run->getSize() == 0 || run->getImage() != nullptr) return;
    uint16_t style = state.fieldStyle;
    run->getTextStyle(style);
    XoColor colour{};
    bool own_colour = run->getTextColor(colour);
    bool link = (style & kStyleLink) != 0 && run->getLinkText() != nullptr;
    bool underline = (style & kStyleUnderline) != 0;
    if (link && !own_colour) {
        uint32_t flags = run->getFlags();
        colour = (flags & kXoBlockLinkPressed) != 0
                     ? (state.links ? state.links->hiliteColor : kDefaultLinkHiliteColour)
                 : (flags & kXoBlockVisited) != 0
                     ? (state.links ? state.links->visitedColor : kDefaultLinkVisitedColour)
                     : (state.links ? state.links->color : kDefaultLinkColour);
        own_colour = true;
    }
    if (link && (state.links == nullptr || state.links->underline)) underline = true;
    XoColor background{};
    if (run->getBackgroundColor(background)) {
        context->setForeground(background);
        context->fillRect(Rect(int32_t(std::floor(x)), baseline - int32_t(std::ceil(run->getAscent())),
                               int32_t(std::ceil(run->getWidth(false))),
                               int32_t(std::ceil(run->getAscent() + run->getDescent()))),
                          false);
    }
    if (own_colour) {
        context->setForeground(colour);
    } else {
        ForegroundIndex(state, 0);
    }
    int32_t length = DrawnLength(paragraph, *run, run->getIndex(), run->getEnd());
    if (length > 0)
        context->drawTextSubstring(x, int16_t(baseline), paragraph.getTextRef(), uint32_t(run->getIndex()),
                                   uint32_t(length), run->getFont(), false, 0, uint8_t(run->getLevel() & 1));
    float width = run->getWidth(false);
    int32_t thickness = int32_t(std::ceil(XoFontGetAscent(run->getFont()) * 0.0625f));
    if (underline)
        context->fillRect(
            Rect(int32_t(std::floor(x)), baseline + thickness, int32_t(std::ceil(width)), thickness), false);
    if ((style & kStyleStrikeout) != 0) {
        int32_t average =
            int32_t(XoFontMeasureTextFloat(run->getFont(), XoSTR("x"), XoGAffineTransformMakeIdentity()));
        context->fillRect(Rect(int32_t(std::floor(x)), baseline - average / 2 - thickness / 2,
                               int32_t(std::ceil(width)), thickness),
                          false);
    }
}

// The flagged runs of a segment: a red dashed line 1 pixel below the baseline under each stretch.
void DrawFlagged(const DrawState& state, const XoSegment* segment, float text_left, int32_t baseline) {
    XoContext* context = state.context;
    float start = -1, end = -1;
    auto flush = [&]() {
        if (start < 0) return;
        context->save();
        context->setForeground(kFlagColour);
        context->setQuality(1);
        static const uint8_t kDashes[] = {3, 2};
        context->setLineAttributes(2, 0, 0, 0);
        context->setDashes(0, kDashes, 2);
        context->drawLine(int16_t(std::floor(start)), int16_t(baseline + 1), int16_t(std::ceil(end)),
                          int16_t(baseline + 1));
        context->restore();
        ForegroundIndex(state, 0);
        start = end = -1;
    };
    for (XoBlock* run = segment->firstBlock;; run = run->next()) {
        bool flagged = (run->getFlags() & kXoBlockFlagged) != 0 && run->getSize() > 0;
        if (flagged) {
            float left = text_left + run->getX();
            if (start < 0) start = left;
            end = left + run->getWidth(false);
        } else {
            flush();
        }
        if (run == segment->lastBlock) break;
    }
    flush();
}

// The selection hilite of one line: each run's selected part, and the text area's edges when
// the selection runs on before or after the line.
void DrawLineSelection(const DrawState& state, const XoParagraph& paragraph, const XoLine* line,
                       int32_t line_x, int32_t top, int32_t height, int32_t start, int32_t end,
                       bool from_start, bool to_end) {
    XoContext* context = state.context;
    bool first = line == paragraph.getLines();
    bool last = line->next() == paragraph.getLines();
    int32_t line_start = line->getStart(), line_end = line->getEnd();
    bool before = (from_start && first) || start < line_start;
    bool after = (to_end && last) || end > line_end || (end == line_end && !last);
    if (from_start) start = std::min(start, 0);
    if (to_end) end = std::max(end, int32_t(paragraph.getLength()));
    bool overlaps = (start < line_end && end > line_start) || before || after;
    if (!overlaps) return;
    ForegroundIndex(state, 2);
    bool vgrid = paragraph.getVGrid();
    float left_edge = float(state.areaRight), right_edge = float(state.areaLeft);
    for (XoSegment* segment = line->firstSegment;; segment = segment->next()) {
        float text_left = float(line_x) + segment->getTextLeft(vgrid);
        for (XoBlock* run = segment->firstBlock;; run = run->next()) {
            int32_t a = std::max(start, run->getIndex()), b = std::min(end, run->getEnd());
            if (a < b) {
                float xa = text_left + run->getXOfIndex(a), xb = text_left + run->getXOfIndex(b);
                if (b == run->getEnd() && run == segment->lastBlock && segment->endsWithTab())
                    xb = float(line_x + segment->right);
                float l = std::min(xa, xb), r = std::max(xa, xb);
                left_edge = std::min(left_edge, l);
                right_edge = std::max(right_edge, r);
                context->fillRect(
                    Rect(int32_t(std::floor(l)), top, int32_t(std::ceil(r) - std::floor(l)), height), false);
            }
            if (run == segment->lastBlock) break;
        }
        if (segment == line->lastSegment) break;
    }
    int32_t text_left = line_x, text_right = line_x + int32_t(std::ceil(line->width));
    if (before) {
        int32_t to = int32_t(std::floor(std::min(left_edge, float(text_left))));
        context->fillRect(Rect(state.areaLeft, top, to - state.areaLeft, height), false);
    }
    if (after) {
        int32_t from = int32_t(std::ceil(std::max(right_edge, float(text_right))));
        if (start >= line_end) from = text_right;
        context->fillRect(Rect(from, top, state.areaRight - from, height), false);
    }
}

} // namespace

void XoParagraph::draw(XoContext* context, XoObject* field_object, int32_t x, int32_t y, uint16_t fixed,
                       int32_t area_left, int32_t area_right) {
    if (m_lines == nullptr || isHidden()) return;
    auto* field = static_cast<XoField*>(field_object);
    const XoStackLinkColors* links = nullptr;
    if (XoStack* stack = XoStack::From(field->getOwningStack()); stack != nullptr)
        links = stack->getLinkColors();
    DrawState state{context, field, uint16_t(field->getEffectiveTextStyle()), links, area_left, area_right};
    context->save();
    int32_t top = y + getTopExtra();
    int32_t height = getHeight(fixed);
    uint32_t pixel = 0;
    if (getBackgroundColor(pixel)) {
        int32_t pad = getCellPadding();
        int32_t left = x + getLeftExtra() - pad;
        int32_t width =
            std::max(layoutAvailableWidth(), getWidth() - getLeftExtra() - getRightExtra()) + 2 * pad;
        context->setForeground(ColourOfPixel(pixel));
        context->fillRect(
            Rect(left, y + getSpaceAbove() + getTopBorderWidth(), width,
                 height - getSpaceAbove() - getSpaceBelow() - getTopBorderWidth() - getBottomBorderWidth()),
            false);
    }
    int32_t start = 0, end = 0;
    getSelection(start, end);
    bool from_start = (m_state & kXoParagraphSelectedFromStart) != 0;
    bool to_end = (m_state & kXoParagraphSelectedToEnd) != 0;
    bool selected =
        (start != end && start != kXoParagraphNoIndex && end != kXoParagraphNoIndex) || from_start || to_end;
    if (start == kXoParagraphNoIndex) start = end = 0;
    if (start > end) std::swap(start, end);
    XoRectangle clip = context->getClip();
    bool vgrid = getVGrid();
    int32_t line_top = top;
    for (const XoLine* line = m_lines;; line = line->next()) {
        int32_t h = fixed != 0 ? int32_t(fixed) : line->getRoundedHeight();
        bool visible = line_top < clip.y + clip.height && line_top + h > clip.y;
        if (visible) {
            int32_t line_x = x + getLineX(line);
            int32_t baseline = line_top + int32_t(std::ceil(line->ascent)) - 1;
            if (fixed != 0) baseline = line_top + int32_t(fixed) - int32_t(std::ceil(line->descent)) - 1;
            if (selected)
                DrawLineSelection(state, *this, line, line_x, line_top, h, start, end, from_start, to_end);
            uint32_t style = getListStyle();
            if (line == m_lines && style != kXoListStyleNone && style != kXoListStyleSkip) {
                XoStringRef label = nullptr;
                bool made = false;
                if (style <= kXoListStyleSquare) {
                    XoUnichar bullet = listBulletChar(style, true);
                    made = XoStringCreateWithChars(&bullet, 1, label);
                } else {
                    XoParagraph* last =
                        owner().getParagraphs() != nullptr ? owner().getParagraphs()->previous() : this;
                    made = getListLabel(last, label);
                }
                if (made) {
                    ForegroundIndex(state, 0);
                    context->drawText(float(line_x - getListMarkerIndent()), int16_t(baseline), label,
                                      owner().getTextFont(), false, 0, 0);
                }
                XoValueRelease(label);
            }
            for (XoSegment* segment = line->firstSegment;; segment = segment->next()) {
                float text_left = float(line_x) + segment->getTextLeft(vgrid);
                for (XoBlock* run = segment->firstBlock;; run = run->next()) {
                    DrawRun(state, *this, run, text_left + run->getX(), baseline);
                    if (run == segment->lastBlock) break;
                }
                DrawFlagged(state, segment, text_left, baseline);
                if (segment == line->lastSegment) break;
            }
        }
        line_top += h;
        if (line->next() == m_lines) break;
    }
    context->restore();
    ForegroundIndex(state, 0);
}

void XoField::draw(XoContext* context, const XoRectangle& dirty, bool, bool) {
    if (context == nullptr) return;
    context->save();
    context->clipRect(dirty);
    if (hasFlag(kXoObjectFlagShowBorder) && m_border_width > 0) {
        if (hasFlag(kXoObjectFlagThreeD))
            XoContextDrawObject3DBorder(context, this, m_rect, 1, m_border_width);
        else
            XoContextDrawObjectBorder(context, this, m_rect, m_border_width);
    }
    drawText(context, dirty);
    for (XoScrollbar* bar : {m_vscrollbar, m_hscrollbar})
        if (bar != nullptr) bar->draw(context, dirty, false, false);
    context->restore();
}

void XoField::drawText(XoContext* context, const XoRectangle& dirty) {
    XoRectangle area = getTextRect();
    if (!hasFlag(kXoObjectFlagShowBorder))
        area = Rect(area.x - 2, area.y - 2, area.width + 4, area.height + 4);
    int32_t left = std::max<int32_t>(area.x, dirty.x), top = std::max<int32_t>(area.y, dirty.y);
    int32_t right = std::min<int32_t>(area.x + area.width, dirty.x + dirty.width);
    int32_t bottom = std::min<int32_t>(area.y + area.height, dirty.y + dirty.height);
    if (right <= left || bottom <= top) return;
    XoRectangle clip = Rect(left, top, right - left, bottom - top);
    context->save();
    context->clipRect(clip);
    if (hasFlag(kXoObjectFlagOpaque)) {
        XoContextSetObjectColour(context, this, 1);
        context->fillRect(clip, false);
    }
    if (m_paragraphs != nullptr) {
        int32_t x = getTextOriginX();
        int32_t y = getTextOriginY() + m_top_margin - m_vscroll;
        XoParagraph* paragraph = m_paragraphs;
        do {
            int32_t height = paragraph->getHeight(m_fixed_height);
            if (y >= bottom) break;
            if (y + height > top)
                paragraph->draw(context, this, x, y, m_fixed_height, area.x, area.x + area.width);
            y += height;
            paragraph = paragraph->next();
        } while (paragraph != m_paragraphs);
        drawCaret(context);
    }
    context->restore();
}

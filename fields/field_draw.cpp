// Drawing the field through the engine's drawing context: its sunken 3-D or plain border, the
// opaque background of the text area, each visible paragraph (background colour, the selection
// hilite, list markers, the runs with their fonts, colours, underline, strikeout, link colours
// and flagged marks, boxes and 3-D boxes, the selected text in the look's selected-text colour,
// inline images, the found box, an input method's composition underline, the paragraph's borders
// and grid lines), the field's own grid lines and the embedded scrollbars.
#include "fields/field.h"

#include "controls/scrollbar.h"
#include "fields/paragraph_attributes.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "images/image.h"
#include "objects/object_drawing.h"
#include "rendering/drawing_context.h"
#include "rendering/engine_fonts.h"
#include "rendering/object_painting.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

enum : uint16_t {
    kStyleBox = 0x0400,
    kStyleThreeDBox = 0x0800,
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

// The parts of a run drawn apart: its glyphs in one colour, with underline and strikeout.
void DrawRunText(XoContext* context, const XoParagraph& paragraph, XoBlock* run, float x, int32_t baseline,
                 uint16_t style, bool underline) {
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

// Whether two colours agree in the high byte of each channel.
bool SameHighBytes(const XoColor& a, const XoColor& b) {
    return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
}

// The colour of selected text: outside the Macintosh look the selected-text colour, whatever
// colour the run has of its own (a red run on the dark hilite of these looks would not be
// read); in the Macintosh look the back colour where the text colour is the hilite colour,
// else the run's own colour (a link's) or the selected-text colour, as in a field that arms its
// lines.
void SelectedTextColour(const DrawState& state, bool own_colour, const XoColor& colour) {
    bool mac = Xolookandfeel == kXoLookAndFeelMacintosh;
    uint32_t selected = mac ? 10 : 11;
    if (!mac) {
        ForegroundIndex(state, selected);
    } else if (!state.field->hasFlag(kXoFieldFlagAutoArm) &&
               SameHighBytes(XoObjectEffectiveColour(state.field, 0),
                             XoObjectEffectiveColour(state.field, 2))) {
        ForegroundIndex(state, 1);
    } else if (own_colour) {
        state.context->setForeground(colour);
    } else {
        ForegroundIndex(state, selected);
    }
}

// The sides of a boxed run's box that are drawn.
enum : uint8_t {
    kBoxLeft = 1,
    kBoxRight = 2,
};

// The box style of a text style: threeDBox, box or none.
uint16_t BoxStyle(uint16_t style) {
    if ((style & kStyleThreeDBox) != 0) return kStyleThreeDBox;
    return style & kStyleBox;
}

uint16_t StyleOf(const DrawState& state, XoBlock* run) {
    uint16_t style = state.fieldStyle;
    run->getTextStyle(style);
    return style;
}

// One run at x (the segment's text left plus the run's x), with the part of the paragraph's
// selection [selection_start, selection_end) that falls in it in the selected-text colour.
void DrawRun(const DrawState& state, const XoParagraph& paragraph, XoBlock* run, float text_left,
             int32_t baseline, int32_t selection_start, int32_t selection_end, uint8_t box_join) {
    XoContext* context = state.context;
    float x = text_left + run->getX();
    int16_t shift = 0;
    if (run->getShift(shift)) baseline += shift;
    if (run->getSize() == 0) return;
    if (run->getImage() != nullptr) {
        // The picture centred over its advance with its bottom on the baseline.
        if (XoImage* image = state.field->liveInlineImage(run->getImage()); image != nullptr) {
            XoRectangle rect = image->getRect();
            image->drawCentered(context, int16_t(std::floor(x) + rect.width / 2),
                                int16_t(baseline - rect.height / 2), false);
        }
        return;
    }
    uint16_t style = StyleOf(state, run);
    XoColor colour{};
    bool own_colour = run->getTextColor(colour);
    bool link = (style & kStyleLink) != 0;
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
    float width = run->getWidth(false);
    int32_t ascent = int32_t(std::ceil(run->getAscent()));
    int32_t height = int32_t(std::ceil(run->getAscent() + run->getDescent()));
    XoColor background{};
    if (run->getBackgroundColor(background)) {
        context->setForeground(background);
        context->fillRect(Rect(int32_t(std::floor(x)), baseline - ascent, int32_t(std::ceil(width)), height),
                          false);
    }
    auto normal = [&]() {
        if (own_colour)
            context->setForeground(colour);
        else
            ForegroundIndex(state, 8);
    };
    int32_t a = std::max(selection_start, run->getIndex()), b = std::min(selection_end, run->getEnd());
    if (a < b) {
        // Three clipped passes: before and after the selection in the run's colour, the selected
        // part (from the x of its first index to that of its last, either side for right-to-left
        // text) in the selected-text colour.
        float xa = text_left + run->getXOfIndex(a), xb = text_left + run->getXOfIndex(b);
        int32_t left = int32_t(std::floor(std::min(xa, xb))), right = int32_t(std::ceil(std::max(xa, xb)));
        XoRectangle clip = context->getClip();
        int32_t clip_right = clip.x + int32_t(clip.width);
        struct Part {
            int32_t from, to;
            bool selected;
        } parts[] = {{clip.x, left, false}, {left, right, true}, {right, clip_right, false}};
        for (const Part& part : parts) {
            if (part.to <= part.from) continue;
            context->save();
            context->clipRect(Rect(part.from, clip.y, part.to - part.from, clip.height));
            if (part.selected)
                SelectedTextColour(state, own_colour, colour);
            else
                normal();
            DrawRunText(context, paragraph, run, x, baseline, style, underline);
            context->restore();
        }
    } else {
        normal();
        DrawRunText(context, paragraph, run, x, baseline, style, underline);
    }
    uint16_t box = BoxStyle(style);
    if (box != 0 && !paragraph.getVGrid()) {
        // The box round the run, open on a side where a run of the same box style goes on.
        XoRectangle rect =
            Rect(int32_t(std::floor(x)) - 1, baseline - ascent, int32_t(std::ceil(width)) + 2, height);
        int32_t from = (box_join & kBoxLeft) != 0 ? rect.x : int32_t(std::floor(x));
        int32_t to =
            (box_join & kBoxRight) != 0 ? rect.x + int32_t(rect.width) : int32_t(std::ceil(x + width));
        context->save();
        context->clipRect(Rect(from, rect.y, to - from, rect.height));
        if (box == kStyleThreeDBox)
            XoContextDrawObject3DBorder(context, state.field, rect, 0, 1);
        else
            XoContextDrawObjectBorder(context, state.field, rect, 1);
        context->restore();
    }
}

// The runs of a segment: each boxed run's box joins those of its boxed neighbours.
void DrawSegment(const DrawState& state, const XoParagraph& paragraph, XoSegment* segment, float text_left,
                 int32_t baseline, int32_t selection_start, int32_t selection_end) {
    uint16_t previous_box = 0;
    for (XoBlock* run = segment->firstBlock;; run = run->next()) {
        bool last = run == segment->lastBlock;
        uint16_t box = BoxStyle(StyleOf(state, run));
        uint8_t join = 0;
        if (box != 0) {
            if (previous_box != box) join |= kBoxLeft;
            if (last || BoxStyle(StyleOf(state, run->next())) != box) join |= kBoxRight;
        }
        DrawRun(state, paragraph, run, text_left, baseline, selection_start, selection_end, join);
        previous_box = box;
        if (last) break;
    }
    DrawFlagged(state, segment, text_left, baseline);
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

// The x positions of vertical grid lines from `left` up to `right`: each tab stop less 1, then
// the last interval repeated; equal last stops end the list there. A single stop repeats itself.
template <typename Visit>
void ForEachGridStop(const uint16_t* stops, uint16_t count, int32_t left, int32_t right, Visit visit) {
    if (stops == nullptr || count == 0) return;
    int32_t position = 0;
    for (uint16_t i = 0; i < count; ++i) {
        position = stops[i];
        if (left + position - 1 > right) return;
        visit(left + position - 1);
    }
    int32_t interval = count == 1 ? stops[0] : int32_t(stops[count - 1]) - stops[count - 2];
    if (interval <= 0) return;
    for (position += interval; left + position - 1 <= right; position += interval)
        visit(left + position - 1);
}

// The border colour of a paragraph: its own, else the field's (index 3).
void BorderColour(const DrawState& state, const XoParagraph& paragraph) {
    const XoParagraphAttributes* attributes = paragraph.getAttributes();
    if (attributes != nullptr && (attributes->flags & kXoParagraphHasBorderColor) != 0)
        state.context->setForeground(paragraph.getBorderColor());
    else
        ForegroundIndex(state, 3);
}

// The found box over the part of [start, end) in a line: top and bottom rules, and the sides
// where the range begins and ends in the line (a range from an earlier paragraph starts at -1,
// one that runs on into the next ends past the paragraph's length).
void DrawFoundBox(const DrawState& state, const XoParagraph& paragraph, const XoLine* line, int32_t line_x,
                  int32_t top, int32_t height, int32_t start, int32_t end) {
    int32_t line_start = line->getStart(), line_end = line->getEnd();
    if (end <= line_start || start >= line_end) return;
    bool begins = start >= line_start, ends = end <= line_end;
    int32_t left = begins ? line_x + int32_t(std::floor(paragraph.getLineXOfIndex(line, start))) : line_x;
    int32_t right = ends ? line_x + int32_t(std::ceil(paragraph.getLineXOfIndex(line, end)))
                         : line_x + int32_t(std::ceil(line->width));
    if (right < left) std::swap(left, right);
    XoContext* context = state.context;
    ForegroundIndex(state, 0);
    int32_t bottom = top + height - 1;
    if (begins && ends) {
        context->fillRect(Rect(left, top, right - left + 1, 1), false);
        context->fillRect(Rect(left, bottom, right - left + 1, 1), false);
        context->fillRect(Rect(left, top, 1, height), false);
        context->fillRect(Rect(right, top, 1, height), false);
        return;
    }
    context->fillRect(Rect(left, top, right - left + 1, 1), false);
    context->fillRect(Rect(left, bottom, right - left + 1, 1), false);
    if (begins) context->fillRect(Rect(left, top, 1, height), false);
    if (ends) context->fillRect(Rect(right, top, 1, height), false);
}

// The part of [start, end) in a line as a span of x (false when none of it lies there).
bool LineSpan(const XoParagraph& paragraph, const XoLine* line, int32_t line_x, int32_t start, int32_t end,
              int32_t& r_left, int32_t& r_right) {
    int32_t line_start = line->getStart(), line_end = line->getEnd();
    if (end <= line_start || start >= line_end) return false;
    float a = start >= line_start ? paragraph.getLineXOfIndex(line, start) : 0.0f;
    float b = end <= line_end ? paragraph.getLineXOfIndex(line, end) : line->width;
    r_left = line_x + int32_t(std::floor(std::min(a, b)));
    r_right = line_x + int32_t(std::ceil(std::max(a, b)));
    return r_right > r_left;
}

// An input method's composition in a line: a grey rule along the line's bottom row, the
// converted clause over it in black two pixels thick.
void DrawCompositionUnderline(const DrawState& state, const XoParagraph& paragraph, const XoLine* line,
                              int32_t line_x, int32_t bottom, const XoParagraph::Marks& marks) {
    XoContext* context = state.context;
    int32_t left = 0, right = 0;
    if (!LineSpan(paragraph, line, line_x, marks.compositionStart, marks.compositionEnd, left, right)) return;
    context->save();
    context->setForeground(context->getGray());
    context->fillRect(Rect(left, bottom, right - left, 1), false);
    int32_t from = marks.compositionStart + marks.convertedStart,
            to = marks.compositionStart + marks.convertedEnd;
    if (to > from && LineSpan(paragraph, line, line_x, from, to, left, right)) {
        context->setForeground(context->getBlack());
        context->fillRect(Rect(left, bottom - 1, right - left, 2), false);
    }
    context->restore();
    ForegroundIndex(state, 0);
}

// The rectangles a paragraph draws its background, borders and grid lines by.
struct ParagraphBoxes {
    int32_t textLeft, textTop, textRight, textBottom;
    int32_t backLeft, backTop, backRight, backBottom;
    int32_t borderLeft, borderTop, borderRight, borderBottom;
};

ParagraphBoxes BoxesOf(const XoParagraph& paragraph, int32_t x, int32_t y, uint16_t fixed) {
    ParagraphBoxes b{};
    int32_t layout_width = paragraph.owner().getLayoutWidth();
    int32_t content = std::max(layout_width, paragraph.getWidth());
    b.textLeft = x + paragraph.getLeftExtra();
    b.textRight = x + content - paragraph.getRightExtra();
    int32_t top_border = paragraph.getTopBorderWidth(), bottom_border = paragraph.getBottomBorderWidth();
    int32_t padding = paragraph.getPadding(), border = paragraph.getBorderWidth();
    b.textTop = y + paragraph.getSpaceAbove() + padding + top_border;
    b.textBottom = y + paragraph.getHeight(fixed) - paragraph.getSpaceBelow() - padding - bottom_border;
    // Centred and right-aligned paragraphs wider than the text area overhang to the left.
    int32_t excess = paragraph.getWidth() - layout_width;
    if (excess > 0) {
        uint32_t align = paragraph.getTextAlign();
        int32_t shift = align == 1 ? excess / 2 : align == 2 ? excess : 0;
        b.textLeft -= shift;
        b.textRight -= shift;
    }
    if (int32_t row = paragraph.getFixedRowWidth(); row >= 0) b.textRight = b.textLeft + row;
    int32_t cell = paragraph.getCellPadding();
    b.backLeft = b.textLeft - cell;
    b.backRight = b.textRight + cell;
    b.backTop = b.textTop - padding;
    b.backBottom = b.textBottom + padding;
    b.borderLeft = b.textLeft - border - padding;
    b.borderRight = b.textRight + border + padding;
    b.borderTop = b.textTop - padding - top_border;
    b.borderBottom = b.textBottom + padding + bottom_border;
    return b;
}

void Fill(XoContext* context, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right > left && bottom > top) context->fillRect(Rect(left, top, right - left, bottom - top), false);
}

// The paragraph's borders and its grid lines.
void DrawBorders(const DrawState& state, const XoParagraph& paragraph, const ParagraphBoxes& b, int32_t x,
                 int32_t y, uint16_t fixed) {
    bool hgrid = paragraph.getHGrid(), vgrid = paragraph.getVGrid();
    bool framed = b.borderLeft != b.textLeft || b.borderTop != b.textTop || b.borderRight != b.textRight ||
                  b.borderBottom != b.textBottom;
    if (!framed && !hgrid && !vgrid) return;
    XoContext* context = state.context;
    BorderColour(state, paragraph);
    const XoParagraphAttributes* attributes = paragraph.getAttributes();
    bool own_hgrid = attributes != nullptr && (attributes->flags & kXoParagraphHasHGrid) != 0;
    XoParagraph* first = paragraph.owner().getParagraphs();
    if (own_hgrid || !paragraph.owner().getHGrid() || paragraph.getBorderWidth() != 0) {
        if (hgrid && paragraph.isTopEdgeShared() && first != &paragraph) {
            // One band between this paragraph and the one above, as wide as both.
            const XoParagraph* before = paragraph.previous();
            ParagraphBoxes above = BoxesOf(*before, x, y - before->getHeight(fixed), fixed);
            int32_t band = std::max(b.backTop - b.borderTop, 1);
            Fill(context, std::min(above.borderLeft, b.borderLeft), b.backTop - band,
                 std::max(above.borderRight, b.borderRight), b.backTop);
        } else if (!paragraph.isTopEdgeShared()) {
            int32_t band = b.backTop - b.borderTop;
            if (hgrid) band = std::max(band, 1);
            Fill(context, b.borderLeft, b.backTop - band, b.borderRight, b.backTop);
        }
        Fill(context, b.borderLeft, b.borderTop, b.backLeft, b.borderBottom);
        Fill(context, b.backRight, b.borderTop, b.borderRight, b.borderBottom);
        int32_t band = b.borderBottom - b.backBottom;
        if (band == 0 && hgrid && !paragraph.isBottomEdgeShared()) band = 1;
        Fill(context, b.borderLeft, b.backBottom, b.borderRight, b.backBottom + band);
    } else {
        // The field draws the grid: the sides, and one rule across the whole text area.
        Fill(context, b.borderLeft, b.borderTop, b.backLeft, b.borderBottom);
        Fill(context, b.backRight, b.borderTop, b.borderRight, b.borderBottom);
        Fill(context, state.areaLeft, b.backBottom, state.areaRight, b.backBottom + 1);
    }
    if (vgrid) {
        const uint16_t* stops = nullptr;
        uint16_t count = 0;
        bool is_vgrid = false;
        paragraph.getTabStops(stops, count, is_vgrid);
        ForEachGridStop(stops, count, b.textLeft, state.areaRight,
                        [&](int32_t at) { Fill(context, at, b.backTop, at + 1, b.backBottom); });
    }
}

} // namespace

void XoParagraph::draw(XoContext* context, XoObject* field_object, int32_t x, int32_t y, uint16_t fixed,
                       int32_t area_left, int32_t area_right, const Marks& marks) {
    if (m_lines == nullptr || isHidden()) return;
    auto* field = static_cast<XoField*>(field_object);
    const XoStackLinkColors* links = nullptr;
    if (XoStack* stack = XoStack::From(field->getOwningStack()); stack != nullptr)
        links = stack->getLinkColors();
    DrawState state{context, field, uint16_t(field->getEffectiveTextStyle()), links, area_left, area_right};
    ParagraphBoxes boxes = BoxesOf(*this, x, y, fixed);
    context->save();
    int32_t top = y + getTopExtra();
    uint32_t pixel = 0;
    if (getBackgroundColor(pixel)) {
        context->setForeground(ColourOfPixel(pixel));
        Fill(context, boxes.backLeft, boxes.backTop, boxes.backRight, boxes.backBottom);
        ForegroundIndex(state, 0);
    }
    int32_t start = 0, end = 0;
    getSelection(start, end);
    bool from_start = (m_state & kXoParagraphSelectedFromStart) != 0;
    bool to_end = (m_state & kXoParagraphSelectedToEnd) != 0;
    bool selected =
        (start != end && start != kXoParagraphNoIndex && end != kXoParagraphNoIndex) || from_start || to_end;
    if (start == kXoParagraphNoIndex) start = end = 0;
    if (start > end) std::swap(start, end);
    // The selected characters, which draw in the selected-text colour.
    int32_t selected_from = from_start ? 0 : start, selected_to = to_end ? int32_t(getLength()) : end;
    if (!selected) selected_from = selected_to = 0;
    int32_t found_start = std::min(marks.foundStart, marks.foundEnd);
    int32_t found_end = std::max(marks.foundStart, marks.foundEnd);
    // The marker of a paragraph selected from its start (not the first) in the back colour,
    // unless the Macintosh look draws it over a hilite unlike the text.
    uint32_t marker_colour = 0;
    if (from_start && this != owner().getParagraphs()) {
        bool mac_keeps = Xolookandfeel == kXoLookAndFeelMacintosh && !field->hasFlag(kXoFieldFlagAutoArm) &&
                         !SameHighBytes(XoObjectEffectiveColour(field, 0), XoObjectEffectiveColour(field, 2));
        if (!mac_keeps) marker_colour = 1;
    }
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
            if (selected) {
                DrawLineSelection(state, *this, line, line_x, line_top, h, start, end, from_start, to_end);
                if (from_start && to_end && field->isListField())
                    field->drawThreeDHilite(context, Rect(area_left, line_top, area_right - area_left, h));
            }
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
                    ForegroundIndex(state, marker_colour);
                    context->drawText(float(line_x - getListMarkerIndent()), int16_t(baseline), label,
                                      owner().getTextFont(), false, 0, 0);
                    ForegroundIndex(state, 0);
                }
                XoValueRelease(label);
            }
            for (XoSegment* segment = line->firstSegment;; segment = segment->next()) {
                float text_left = float(line_x) + segment->getTextLeft(vgrid);
                DrawSegment(state, *this, segment, text_left, baseline, selected_from, selected_to);
                if (segment == line->lastSegment) break;
            }
            if (found_start != found_end)
                DrawFoundBox(state, *this, line, line_x, line_top, h, found_start, found_end);
            if (marks.compositionStart != marks.compositionEnd)
                DrawCompositionUnderline(state, *this, line, line_x, line_top + h - 1, marks);
        }
        line_top += h;
        if (line->next() == m_lines) break;
    }
    context->restore();
    DrawBorders(state, *this, boxes, x, y, fixed);
    ForegroundIndex(state, 0);
}

void XoField::draw(XoContext* context, const XoRectangle& dirty, bool, bool) {
    if (context == nullptr) return;
    context->save();
    context->clipRect(dirty);
    if (hasFlag(kXoObjectFlagShowBorder) && m_border_width > 0) {
        if (hasFlag(kXoObjectFlagThreeD))
            XoContextDrawObject3DBorder(context, this, m_rect, 2, m_border_width);
        else
            XoContextDrawObjectBorder(context, this, m_rect, m_border_width);
    }
    drawText(context, dirty);
    for (XoScrollbar* bar : {m_vscrollbar, m_hscrollbar})
        if (bar != nullptr) bar->draw(context, dirty, false, false);
    if (getTransientMargin() != 0 && hasFlag(kXoObjectFlagShowBorder)) drawFocusBorder(context, dirty);
    context->restore();
}

uint16_t XoField::getTransientMargin() const {
    if (!hasState(kXoObjectStateFocused) || Xolookandfeel == kXoLookAndFeelWindows95 || m_border_width == 0 ||
        (m_extra_flags & kXoExtraFlagFocusBorderHidden) != 0)
        return 0;
    return kXoControlFocusBorderWidth;
}

void XoField::drawThreeDHilite(XoContext* context, const XoRectangle& rect) {
    if (!hasFlag(kXoFieldFlagThreeDHilite)) return;
    XoContextDrawObject3DBorder(context, this, rect, 0, m_border_width);
    XoContextSetObjectColour(context, this, 0);
}

void XoField::setFound(int32_t start, int32_t end) {
    if (start > end) std::swap(start, end);
    if (start == m_found_start && end == m_found_end) return;
    bool shown = hasFound();
    m_found_start = std::max(start, 0);
    m_found_end = std::max(end, 0);
    if (shown || hasFound()) redrawAll();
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
    int32_t x = getTextOriginX();
    int32_t y = getTextOriginY() + m_top_margin - m_vscroll;
    const XoParagraph* last = nullptr;
    // The composition lies in one paragraph (it holds no breaks).
    int32_t composition_start = 0, composition_end = 0, converted_start = 0, converted_end = 0;
    bool composing = getCompositionRange(composition_start, composition_end) &&
                     composition_end > composition_start &&
                     getConvertedClause(converted_start, converted_end);
    if (m_paragraphs != nullptr) {
        XoParagraph* paragraph = m_paragraphs;
        int32_t offset = 0;
        do {
            int32_t height = paragraph->getHeight(m_fixed_height);
            int32_t length = int32_t(paragraph->getLength());
            if (y >= bottom) break;
            if (y + height > top) {
                XoParagraph::Marks marks;
                marks.foundStart = std::clamp(m_found_start - offset, -1, length);
                marks.foundEnd = std::clamp(m_found_end - offset, 0, length + 1);
                if (m_found_end <= offset || m_found_start > offset + length)
                    marks.foundStart = marks.foundEnd = 0;
                if (composing && composition_start >= offset && composition_start <= offset + length) {
                    marks.compositionStart = composition_start - offset;
                    marks.compositionEnd = std::min(composition_end - offset, length);
                    marks.convertedStart = converted_start;
                    marks.convertedEnd = converted_end;
                }
                paragraph->draw(context, this, x, y, m_fixed_height, area.x, area.x + area.width, marks);
            }
            y += height;
            offset += length + 1;
            paragraph = paragraph->next();
        } while (paragraph != m_paragraphs);
        last = m_paragraphs->previous();
    }
    drawGrid(context, last, area, x, y, bottom);
    drawCaret(context);
    // The drop caret of a drag over the field, a one-pixel line in the foreground colour.
    if (XoRectangle drop = getDropCaretBox(); drop.width != 0 && drop.height != 0) {
        XoContextSetObjectColour(context, this, 0);
        context->fillRect(drop, false);
    }
    context->restore();
}

void XoField::drawGrid(XoContext* context, const XoParagraph* last, const XoRectangle& area, int32_t x,
                       int32_t y, int32_t bottom) {
    bool hgrid = hasFlag(kXoFieldFlagHGrid), vgrid = hasFlag(kXoFieldFlagVGrid);
    if (!hgrid && !vgrid) return;
    XoContextSetObjectColour(context, this, 3);
    int32_t right = area.x + area.width;
    // Below the last paragraph the rules go on at the last line's height, each on the first row
    // after a line as the paragraphs' own rules are.
    if (hgrid && last != nullptr) {
        int32_t step = m_fixed_height;
        if (step == 0 && last->getLines() != nullptr) step = last->getLines()->previous()->getRoundedHeight();
        if (step > 0)
            for (int32_t at = y + step; at < bottom; at += step)
                context->fillRect(Rect(area.x, at, area.width, 1), false);
    }
    if (vgrid) {
        const uint16_t* stops = m_tab_stops;
        uint16_t count = m_tab_count;
        if (count == 0) getTabStops(stops, count);
        ForEachGridStop(stops, count, x + std::max<int32_t>(m_left_margin - 3, 0), right,
                        [&](int32_t at) { context->fillRect(Rect(at, area.y, 1, area.height), false); });
    }
}

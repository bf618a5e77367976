// Paragraph geometry over the laid-out lines: the extras around the text (spacing, padding,
// borders and grid lines), line offsets for indents and alignment, heights and widths, caret
// positions and rectangles, hit testing, redraw rectangles and fitting lines into pages.
#include "fields/paragraph.h"

#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "rendering/text_style.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int32_t Ceil(float value) {
    return int32_t(std::ceil(value));
}

// A fixed height of 0 means that each line uses its own. Drawing positions, hit tests and page
// fitting agree only when they are given the same value.
int32_t LineHeight(const XoLine* line, uint16_t fixed) {
    return fixed != 0 ? int32_t(fixed) : line->getRoundedHeight();
}

} // namespace

// --- extras -----------------------------------------------------------------------------------

bool XoParagraph::isTopEdgeShared() const {
    // The paragraphs form a ring, so previous() of the head would be the last paragraph. The head
    // is ruled out first, as it has nothing above it.
    XoParagraph* head = owner().getParagraphs();
    if (head == nullptr || head == this) return false;
    const XoParagraph* before = previous();
    return getSpaceAbove() == 0 && before->getSpaceBelow() == 0 &&
           before->getBorderWidth() == getBorderWidth() && before->getHGrid();
}

bool XoParagraph::isBottomEdgeShared() const {
    XoParagraph* head = owner().getParagraphs();
    if (head == nullptr || next() == head) return false;
    // Unlike the top test, this one also fails when the owner itself has horizontal grid lines;
    // the paragraph then keeps its own bottom border.
    const XoParagraph* after = next();
    return getSpaceBelow() == 0 && after->getSpaceAbove() == 0 &&
           after->getBorderWidth() == getBorderWidth() && after->getHGrid() && !owner().getHGrid();
}

// A grid line needs at least 1 pixel, but under a fixed line height it adds nothing. With borders
// of 3, no spacing, grids on both paragraphs and none on the owner, the upper one's bottom gives 0
// and the lower one's top 1, so the shared edge is counted once.
int32_t XoParagraph::getTopBorderWidth() const {
    int32_t width = getBorderWidth();
    if (!getHGrid()) return width;
    bool fixed = owner().hasFixedLineHeight();
    if (isTopEdgeShared()) return fixed ? 0 : 1;
    return width > 1 || fixed ? width : 1;
}

int32_t XoParagraph::getBottomBorderWidth() const {
    int32_t width = getBorderWidth();
    if (!getHGrid()) return width;
    if (isBottomEdgeShared()) return 0;
    return width > 1 || owner().hasFixedLineHeight() ? width : 1;
}

int32_t XoParagraph::getIndentation() const {
    if (isListParagraph()) {
        // The field indent holds either a first indent or a list indent, and only the flag tells
        // which. A first indent replaces the product of list indent and depth: without one, a list
        // indent of 24 at depth 2 with a left indent of 10 gives 58.
        bool has_first = m_attributes != nullptr && (m_attributes->flags & kXoParagraphHasFirstIndent) != 0;
        int32_t indent = has_first ? std::min(int32_t(m_attributes->indent), 0)
                                   : getListIndent() * int32_t(getListDepth());
        return indent + getLeftIndent();
    }
    // A negative first indent moves the whole paragraph out, and getLineOffset moves the later
    // lines back in. With left 20 and first -8 the first line starts at 12 and the others at 12 +
    // 8 = 20.
    return getLeftIndent() + std::min(getFirstIndent(), 0);
}

int32_t XoParagraph::getTopExtra() const {
    return getSpaceAbove() + getPadding() + getTopBorderWidth();
}

int32_t XoParagraph::getBottomExtra() const {
    return getSpaceBelow() + getPadding() + getBottomBorderWidth();
}

int32_t XoParagraph::getLeftExtra() const {
    return getIndentation() + getBorderWidth() + getCellPadding();
}

int32_t XoParagraph::getRightExtra() const {
    return getRightIndent() + getBorderWidth() + getCellPadding();
}

// Not clamped: indents wider than the layout width give a negative result. The alignment in
// getLineOffset then adds nothing, since no line is narrower than that.
int32_t XoParagraph::layoutAvailableWidth() const {
    return owner().getLayoutWidth() - getLeftExtra() - getRightExtra();
}

int32_t XoParagraph::getLineOffset(const XoLine* line) const {
    int32_t available = layoutAvailableWidth();
    int32_t offset = 0;
    bool vgrid = getVGrid();
    if (isListParagraph()) {
        // What the marker or indent takes comes off the available width as well, so that alignment
        // below works within the space that is left.
        offset = getListMarkerIndent();
        available -= offset;
    } else if (!vgrid) {
        int32_t indent = getFirstIndent();
        bool first = line == m_lines;
        if (indent > 0 && first) {
            offset = indent;
            available -= indent;
        } else if (indent < 0 && !first) {
            offset = -indent;
            available += indent;
        }
    }
    // Lines that wrap outside a vertical grid carry their alignment in alignOffset. The others are
    // aligned here against the available width.
    if (!vgrid && !getDontWrap()) return offset + line->alignOffset;
    if (line->width < float(available)) {
        uint32_t align = getTextAlign();
        if (align == 1) offset += (available - Ceil(line->width)) / 2;
        if (align == 2) offset += int32_t(float(available) - line->width);
    }
    return offset;
}

// --- sizes ------------------------------------------------------------------------------------

int32_t XoParagraph::getHeight(uint16_t fixed) const {
    // A hidden paragraph takes no room at all, not even its spacing and borders. One without lines
    // still counts its extras.
    if (isHidden()) return 0;
    int32_t height = getTopExtra() + getBottomExtra();
    if (m_lines != nullptr) {
        const XoLine* line = m_lines;
        do {
            height += LineHeight(line, fixed);
            line = line->next();
        } while (line != m_lines);
    }
    return height;
}

void XoParagraph::getMaxMetrics(int32_t& r_width, int32_t& r_ascent, int32_t& r_descent) const {
    int32_t widest = 0, ascent = 0, descent = 0;
    int32_t indent = getFirstIndent();
    if (m_lines != nullptr) {
        const XoLine* line = m_lines;
        do {
            int32_t width = Ceil(line->width);
            // Mirrors getLineOffset: a positive first indent widens the first line, a negative one
            // widens all the others, because getLeftExtra already holds the outward shift.
            if (line == m_lines && indent > 0) width += indent;
            if (line != m_lines && indent < 0) width -= indent;
            widest = std::max(widest, width);
            // Ascent and descent are maximized separately and may come from different lines, so
            // their sum can exceed the height of any single line.
            ascent = std::max(ascent, Ceil(line->ascent + line->leading));
            descent = std::max(descent, Ceil(line->descent));
            line = line->next();
        } while (line != m_lines);
    }
    r_width = widest + getLeftExtra() + getRightExtra();
    r_ascent = ascent;
    r_descent = descent;
}

int32_t XoParagraph::getWidth() const {
    int32_t width = 0, ascent = 0, descent = 0;
    getMaxMetrics(width, ascent, descent);
    return width;
}

// --- lines by index ---------------------------------------------------------------------------

XoLine* XoParagraph::getLineAt(int32_t index) const {
    if (m_lines == nullptr) return nullptr;
    XoLine* line = m_lines;
    do {
        // The end is exclusive, so an index where a line wraps belongs to the next line. The
        // paragraph's end, or an empty line, matches nowhere and falls through to the last line,
        // which is the one before the head in the ring.
        if (line->getStart() <= index && index < line->getEnd()) return line;
        line = line->next();
    } while (line != m_lines);
    return m_lines->previous();
}

void XoParagraph::getLineRange(int32_t index, int32_t& r_start, int32_t& r_end) const {
    const XoLine* line = getLineAt(index);
    r_start = line != nullptr ? line->getStart() : 0;
    r_end = line != nullptr ? line->getEnd() : 0;
}

int32_t XoParagraph::getLineHeight(int32_t index, uint16_t fixed) const {
    if (fixed != 0) return fixed;
    const XoLine* line = getLineAt(index);
    return line != nullptr ? line->getRoundedHeight() : 0;
}

int32_t XoParagraph::getYOfIndex(int32_t index, uint16_t fixed) const {
    int32_t y = getTopExtra();
    if (m_lines == nullptr) return y + getBottomExtra();
    const XoLine* line = m_lines;
    do {
        y += LineHeight(line, fixed);
        if (line->getEnd() >= index) return y;
        line = line->next();
    } while (line != m_lines);
    return y + getBottomExtra();
}

float XoParagraph::getLineXOfIndex(const XoLine* line, int32_t index) const {
    // The result is relative to the line; outside a vertical grid the callers add getLineX
    // themselves.
    bool vgrid = getVGrid();
    for (XoBlock* run = line->firstBlock;; run = run->next()) {
        const XoSegment* segment = run->getSegment();
        // After a forward move the end of a run still counts as inside it. With runs 0-4 and 4-7,
        // index 4 then lands at the end of the first rather than the start of the second, which
        // are different places when the directions differ. The last visual run of a segment is
        // left out of this.
        bool here = index < run->getEnd() || (m_caret_after != 0 && segment != nullptr &&
                                              run != segment->lastVisual && index <= run->getEnd());
        if (here || run == line->lastBlock)
            return (segment != nullptr ? segment->getTextLeft(vgrid) : 0) + run->getXOfIndex(index);
    }
}

void XoParagraph::getXOfIndex(int32_t index, uint16_t fixed, int32_t& r_x, int32_t& r_y) const {
    r_x = 0;
    r_y = getTopExtra();
    if (m_lines == nullptr) return;
    const XoLine* line = m_lines;
    // An index at a wrap goes to the lower line, and the last line takes whatever lies beyond it.
    while (line->getEnd() <= index && line->next() != m_lines) {
        r_y += LineHeight(line, fixed);
        line = line->next();
    }
    float x = getLineXOfIndex(line, index);
    if (!getVGrid()) x += float(getLineX(line));
    // Floor rather than a plain cast, which would round a negative position to the right: -0.5 has
    // to become -1.
    r_x = int32_t(std::floor(x));
}

int32_t XoParagraph::getLineIndexAtX(const XoLine* line, float x, bool snap_to_chunk,
                                     bool towards_end) const {
    // Looks first for a run whose extent contains x, then for the nearest text around the gaps
    // between segments, and finally falls back to the last run. So a run is found for every x,
    // even outside the line.
    bool vgrid = getVGrid();
    const XoBlock* chosen = nullptr;
    const XoSegment* chosen_segment = nullptr;
    const XoBlock* looked = line->firstBlock;
    for (const XoSegment* segment = line->firstSegment; chosen == nullptr; segment = segment->next()) {
        float text_left = segment->getTextLeft(vgrid);
        for (const XoBlock* run = segment->firstBlock;; run = run->next()) {
            float left = text_left + run->getX();
            float width = const_cast<XoBlock*>(run)->getWidth(false);
            looked = run;
            if (left <= x && x <= left + width) {
                chosen = run;
                chosen_segment = segment;
                break;
            }
            if (run == segment->lastBlock) break;
        }
        if (chosen != nullptr) break;
        bool first = segment == line->firstSegment;
        bool last = segment == line->lastSegment;
        if ((float(segment->left) < x || first) && x <= float(segment->right)) {
            float text_right = segment->getTextRight(vgrid);
            if (x <= text_left) {
                const XoSegment* before = first ? nullptr : segment->previous();
                // A gap is divided at its middle. If the previous text ends at 40 and this one
                // starts at 100, the border is 70: x = 65 picks the previous segment's last visual
                // run, x = 75 this segment's first.
                if (before != nullptr && x < (before->getTextRight(vgrid) + text_left) / 2) {
                    chosen = before->lastVisual;
                    chosen_segment = before;
                } else {
                    chosen = segment->firstVisual;
                    chosen_segment = segment;
                }
            } else {
                const XoSegment* after = last ? nullptr : segment->next();
                if (after != nullptr && x >= (text_right + after->getTextLeft(vgrid)) / 2) {
                    chosen = after->firstVisual;
                    chosen_segment = after;
                } else {
                    chosen = segment->lastVisual;
                    chosen_segment = segment;
                }
            }
            break;
        }
        if (first && x <= float(segment->left)) {
            chosen = segment->firstVisual;
            chosen_segment = segment;
            break;
        }
        if (last) {
            // Past the right end of the line, the last run walked over is taken.
            chosen = looked;
            chosen_segment = looked->getSegment();
            break;
        }
    }
    float text_left = chosen_segment != nullptr ? chosen_segment->getTextLeft(vgrid) : 0;
    // The run measures from the left of its segment's text, so that origin has to be subtracted
    // first.
    return chosen->getIndexAtX(x - text_left, snap_to_chunk, chosen == line->lastBlock, towards_end);
}

// --- caret, hit testing, redraw ----------------------------------------------------------------

XoParagraphRect XoParagraph::getCaretRect(int32_t index, uint16_t fixed, bool with_spacing, int32_t half) {
    // Lays the paragraph out when it has no lines yet. If there are still none afterwards, only y
    // is filled in.
    if (m_lines == nullptr) layout(true, false);
    if (index < 0) index = m_focused_index;
    XoParagraphRect rect;
    int32_t top = getTopExtra();
    rect.y = top + 1;
    if (m_lines == nullptr) return rect;
    const XoLine* line = m_lines;
    while (line->getEnd() <= index && line->next() != m_lines) {
        rect.y += LineHeight(line, fixed);
        line = line->next();
    }
    // The caret stays 1 pixel inside the line at the top and bottom. With a top extra of 4 and a
    // height of 16, y is 5 and the height 14.
    rect.height = LineHeight(line, fixed) - 2;
    float x = getLineXOfIndex(line, index);
    if (!getVGrid()) x += float(getLineX(line));
    rect.x = int32_t(std::floor(x));
    rect.width = 1;
    if (with_spacing) {
        // Stretches the caret over the extras, but only at the outer lines: the first line takes
        // the top one, the last the bottom one, and a single line both.
        if (line == m_lines) {
            rect.y -= top;
            rect.height += top;
        }
        if (line->next() == m_lines) rect.height += getBottomExtra();
    }
    // Half 1 keeps the upper part and half 2 the lower; a caret at y 5 with height 14 becomes 5 to
    // 12 or 12 to 19. This follows the stretching, so the extras are halved too.
    if (half == 1) rect.height /= 2;
    if (half == 2) {
        rect.y += rect.height / 2;
        rect.height /= 2;
    }
    return rect;
}

void XoParagraph::getIndexAtPoint(int32_t x, int32_t y, uint16_t fixed, bool by_word, bool exact,
                                  int32_t& r_start, int32_t& r_end) const {
    r_start = r_end = 0;
    if (m_lines == nullptr) return;
    // The sum starts below the top extra, so a point in the space above hits the first line, and
    // one below the text hits the last.
    int32_t bottom = getTopExtra();
    const XoLine* line = m_lines;
    while (true) {
        bottom += LineHeight(line, fixed);
        if (bottom > y || line->next() == m_lines) break;
        line = line->next();
    }
    float lx = float(x);
    if (!getVGrid()) lx -= float(getLineX(line));
    int32_t start = getLineIndexAtX(line, lx, exact, true);
    int32_t end = start;
    if (lx >= 0 && lx < float(Ceil(line->width))) {
        if (!by_word) {
            end = nextChar(start);
        } else {
            XoBlock* run = const_cast<XoParagraph*>(this)->getBlockAt(start, false, false);
            uint16_t style = 0;
            XoStringRef link = run != nullptr ? run->getLinkText() : nullptr;
            if (run != nullptr && run->getTextStyle(style) && XoTextStyleIsSet(style, kXoTextStyleIdLink) &&
                link != nullptr && XoStringGetLength(link) > 0) {
                // The whole link: the neighbouring runs with the same link text.
                const XoBlock* first = run;
                // Same ring walk as in getLinkRange: stop at the head, compare the link text by
                // reference.
                while (first != m_blocks && first->previous()->getLinkText() == link)
                    first = first->previous();
                const XoBlock* last = run;
                while (last->next() != m_blocks && last->next()->getLinkText() == link)
                    last = last->next();
                start = first->getIndex();
                end = last->getEnd();
            } else if (XoUnicodeIsWhitespace(codepointAt(start))) {
                // White space gives an empty range, so pointing between words selects no word.
                end = start;
            } else {
                int32_t word_start = start;
                if (start > 0 && !XoUnicodeIsWhitespace(codepointAt(start)))
                    word_start = prevWord(nextChar(start));
                end = nextWord(start);
                start = std::min(word_start, start);
            }
        }
    } else if (exact) {
        // Beside the text an exact query gets 0 and 0. Otherwise the left side gives the line's
        // start, and the right side runs from the hit index to the line's end.
        start = end = 0;
    } else if (lx < 0) {
        start = end = line->getStart();
    } else {
        end = line->getEnd();
    }
    r_start = start;
    r_end = end;
}

XoParagraphRect XoParagraph::getDirtyRect(uint16_t fixed) {
    if (m_lines == nullptr && m_needs_layout) layout(false, false);
    XoParagraphRect rect;
    if (m_lines == nullptr) return rect;
    int32_t left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    int32_t y = getTopExtra();
    const XoLine* line = m_lines;
    do {
        int32_t height = LineHeight(line, fixed);
        if (line->dirtyWidth > 0) {
            int32_t x = getLineX(line);
            // The first line's rectangle reaches up over the top extra and the last one's down
            // over the bottom extra, so borders and spacing are redrawn with them.
            int32_t line_top = line == m_lines ? 0 : y;
            int32_t line_bottom = y + height + (line->next() == m_lines ? getBottomExtra() : 0);
            int32_t own = line->getRoundedHeight();
            // Text taller than the fixed height sticks out upwards. With fixed 12 and an own
            // height of 16, the top moves up by 4.
            if (fixed != 0 && fixed < own) line_top -= own - fixed;
            left = std::min(left, x);
            right = std::max(right, x + Ceil(line->dirtyWidth));
            top = std::min(top, line_top);
            bottom = std::max(bottom, line_bottom);
        }
        // Clean lines must be counted as well, or the dirty lines below them would be placed too
        // high.
        y += height;
        line = line->next();
    } while (line != m_lines);
    // The starting values are still crossed when no line was dirty, so the rectangle goes back
    // unfilled.
    if (left > right) return rect;
    rect.x = left;
    rect.y = top;
    rect.width = right - left;
    rect.height = bottom - top;
    return rect;
}

void XoParagraph::markLinesDirty(int32_t start, int32_t end) {
    // Stale lines no longer match the text, so indices cannot be mapped onto them. Unset indices
    // do nothing, and the two ends may come in either order.
    if (m_lines == nullptr || start == kXoParagraphNoIndex || end == kXoParagraphNoIndex ||
        (m_state & kXoParagraphLinesStale) != 0)
        return;
    XoLine* first = getLineAt(std::min(start, end));
    XoLine* last = getLineAt(std::max(start, end));
    for (XoLine* line = first;; line = line->next()) {
        // At least 1, because getDirtyRect skips a width of 0 and an empty line would not be
        // redrawn.
        line->dirtyWidth = std::max(line->width, 1.0f);
        if (line == last || line->next() == m_lines) break;
    }
}

// getDirtyRect does not reset the marks it reads, so they add up over several edits until this is
// called.
void XoParagraph::clearDirty() {
    if (m_lines == nullptr) return;
    XoLine* line = m_lines;
    do {
        line->dirtyWidth = 0;
        line = line->next();
    } while (line != m_lines);
}

// --- pages and extents ------------------------------------------------------------------------

bool XoParagraph::fitLinesCounting(uint16_t fixed, int32_t& x_remaining, XoLine*& x_line,
                                   int32_t& x_characters) const {
    // A null line on entry means from the top, on return that everything fitted. When false comes
    // back, x_line is the first line left over; passing it in again with the next page's room
    // resumes there. A line taller than the room given fails at once, so a caller looping over
    // pages must watch for no progress.
    if (isHidden() || m_lines == nullptr) {
        x_line = nullptr;
        return true;
    }
    bool from_start = x_line == nullptr;
    XoLine* line = from_start ? m_lines : x_line;
    // A resumed paragraph is not charged for its top extra again. The clamp to 0 leaves no room
    // for a line with any height.
    if (from_start && m_attributes != nullptr) x_remaining = std::max(x_remaining - getTopExtra(), 0);
    while (true) {
        int32_t height = LineHeight(line, fixed);
        if (height > x_remaining) {
            x_line = line;
            return false;
        }
        x_remaining -= height;
        // Adds to the caller's count, so it can run over several paragraphs and has to be set to 0
        // beforehand. With room for 30 and three lines of 14, the first two are counted and 2
        // remains.
        x_characters += line->getEnd() - line->getStart();
        line = line->next();
        if (line == m_lines) break;
    }
    x_line = nullptr;
    if (m_attributes != nullptr) x_remaining = std::max(x_remaining - getBottomExtra(), 0);
    return true;
}

bool XoParagraph::fitLines(uint16_t fixed, int32_t& x_remaining, XoLine*& x_line) const {
    int32_t characters = 0;
    return fitLinesCounting(fixed, x_remaining, x_line, characters);
}

void XoParagraph::getRangeExtent(int32_t& x_start, int32_t& x_end, int32_t& r_left, int32_t& r_right) const {
    float left = float(INT_MAX), right = float(INT_MIN);
    bool vgrid = getVGrid();
    if (m_lines != nullptr) {
        const XoLine* line = m_lines;
        do {
            int32_t line_start = line->getStart();
            int32_t line_end = line->getEnd();
            // An empty line has no characters to overlap, so it counts when the range starts at or
            // before it and ends after it.
            bool overlaps = line_start < x_end &&
                            (line_end > x_start || (line_start == line_end && x_start <= line_start));
            if (overlaps) {
                float offset = vgrid ? 0 : float(getLineX(line));
                int32_t from = std::max(x_start, line_start);
                float a = getLineXOfIndex(line, from) + offset;
                if (line == m_lines && from == 0 && isListParagraph()) a -= float(getListMarkerIndent());
                int32_t to = std::min(x_end, line_end);
                // White space at a wrap is left out of the extent; on the last line it counts.
                if (line->next() != m_lines) {
                    while (to > from && XoUnicodeIsWhitespace(codepointAt(prevCodepointIndex(to))))
                        to = prevCodepointIndex(to);
                }
                float b = getLineXOfIndex(line, to) + offset;
                // In a right-to-left run the later index lies further left, so both ends take part
                // in both bounds.
                left = std::min({left, a, b});
                right = std::max({right, a, b});
            }
            line = line->next();
        } while (line != m_lines);
    }
    r_left = left <= right ? int32_t(std::floor(left)) : 0;
    r_right = left <= right ? Ceil(right) : 0;
    // Shifts the range into the next paragraph's indices, the break counting as 1. With a length
    // of 5, a range of 3 to 9 becomes -3 to 3. An end at or below 0 then overlaps no line of the
    // paragraphs that follow.
    int32_t length = int32_t(getLength()) + 1;
    x_start -= length;
    x_end -= length;
}

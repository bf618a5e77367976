// Line layout: bidi levels of the runs, tab segments, greedy line breaking at the break rule of
// white space, the no-break space and the scripts written without spaces, tab positions,
// alignment offsets and the display order of each segment's runs.
#include "fields/paragraph.h"

#include "foundation/text/bidi.h"
#include "foundation/text/line_breaks.h"
#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/memory.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

bool IsWhiteSpace(XoCodepoint c) {
    return XoUnicodeIsWhitespace(c);
}

// Code points up to 0x0E00 answer false on the comparison alone, so plain Latin text never reaches
// the per-character query.
bool AllowsBreakAnywhere(XoCodepoint c) {
    return c > 0x0E00 && XoUnicodeAllowsBreakAnywhere(c);
}

int32_t Ceil(float value) {
    return int32_t(std::ceil(value));
}

// Positions are kept in 16 bits. A value out of range sticks at the limit instead of wrapping to
// the other sign: 40000 becomes 32767.
int16_t Clamp16(int32_t value) {
    return int16_t(std::clamp(value, -32768, 32767));
}

// What fitting a run answers.
struct RunFit {
    // True only when the whole run fits. When it is false, fitSegment looks at index and found to
    // decide between this run's break and one in an earlier run.
    bool fits = false;
    // The index a line may break at (white space after it skipped).
    int32_t index = 0;
    // Whether a break that fits was found.
    bool found = false;
};

} // namespace

bool XoLineCanBreakBetween(XoCodepoint previous, XoCodepoint current) {
    bool previous_white = IsWhiteSpace(previous);
    // A no-break space counts as ordinary text here, so the "break before white space" answer
    // below cannot apply to it.
    bool current_white = current != 0x00A0 && IsWhiteSpace(current);
    if (previous_white && current_white) return false;
    if (!previous_white && current_white) return true;
    // A space followed by a Latin letter ends here with false. The break was already offered
    // before the space, and FitRun and fitSegment then move it past the white space, so the next
    // line starts at the letter.
    if (!AllowsBreakAnywhere(previous) && !AllowsBreakAnywhere(current)) return false;
    return (XoUnicodeGetLineBreakRestrictions(previous) & kXoLineBreakNotAtEnd) == 0 &&
           (XoUnicodeGetLineBreakRestrictions(current) & kXoLineBreakNotAtStart) == 0;
}

namespace {

// Fits a run whose left edge lies at x into `room` (the run's part of its segment's walk).
RunFit FitRun(const XoParagraph& paragraph, XoBlock* run, float room) {
    // The run is walked in chunks that end at possible breaks, and their widths are added up until
    // the room is used. With room 50 and "foo bar" measuring 30 for "foo" and 30 for " bar", the
    // first chunk is accepted, the second makes 60 and stops the walk, and the index lands on the
    // "b" after the space is skipped.
    RunFit fit;
    int32_t start = run->getIndex();
    int32_t end = run->getEnd();
    XoBlock* last = paragraph.getBlocks()->previous();
    // An empty run takes no room, so it fits whatever is left. It offers a break only as the
    // paragraph's last run, which is the case fitSegment accepts although the index has not moved
    // past the run's start.
    if (run->getSize() == 0) {
        fit.fits = true;
        fit.index = start;
        fit.found = run == last;
        return fit;
    }
    // An image cannot be divided, so the index is its end whether or not it fits. An image that is
    // too wide leaves found false, and fitSegment then prefers an earlier break and keeps the
    // image on the line only if there is none.
    if (run->getImage() != nullptr) {
        fit.index = end;
        fit.fits = fit.found = room >= run->getWidth(false);
        return fit;
    }
    // The code point after the run: -1 at the paragraph's end, -2 before an empty run.
    int64_t look_ahead = -1;
    // The runs form a ring, so the last run's next() is the first one and must not be read as
    // following text. Both negative values make the end of this run count as a break.
    if (run != last)
        look_ahead =
            run->next()->getSize() == 0 ? -2 : int64_t(paragraph.codepointAt(run->next()->getIndex()));

    int32_t last_break = start;
    float width = 0;
    // With found already true, a first chunk that is too wide ends the walk at once and the index
    // stays at the run's start, unless white space is skipped there. Finding no break in the text,
    // fitSegment can then move the whole segment to the next line.
    XoSegment* segment = run->getSegment();
    if (segment != nullptr && segment->firstBlock == run && segment != segment->line->firstSegment &&
        start > 0 && paragraph.codepointAt(start - 1) == '\t') {
        // Text after a tab may start a line: an empty first chunk that breaks.
        fit.found = room >= 0;
    }
    int32_t position = start;
    while (position < end) {
        int32_t chunk_end = end;
        bool at_break = false;
        XoCodepoint previous = paragraph.codepointAt(position);
        for (int32_t next = paragraph.nextCodepointIndex(position); next < end;
             next = paragraph.nextCodepointIndex(next)) {
            XoCodepoint current = paragraph.codepointAt(next);
            if (XoLineCanBreakBetween(previous, current)) {
                chunk_end = next;
                at_break = true;
                break;
            }
            previous = current;
        }
        // The last chunk ends with the run, not necessarily with a word. In "foo ba" followed by a
        // run "r", the end of "ba" is no break, so last_break stays after "foo".
        if (chunk_end == end) {
            XoCodepoint final_char = paragraph.codepointAt(paragraph.prevCodepointIndex(end));
            at_break = look_ahead < 0 || XoLineCanBreakBetween(final_char, XoCodepoint(look_ahead));
        }
        width += run->measure(position, chunk_end - position);
        // Once some break has fitted, a chunk that overflows is dropped and last_break keeps the
        // earlier place. Without such a break the walk goes on to the next line, so a first word
        // wider than the room is still taken whole and the line makes progress.
        if (fit.found && width > room) break;
        if (at_break) last_break = chunk_end;
        if (room >= width) {
            fit.found = true;
            fit.fits = chunk_end == end;
        }
        if (room <= width) break;
        position = chunk_end;
    }
    // White space after the break belongs to the line being ended. This can carry the index to the
    // run's end although fits is false, as when "abc " has room for exactly "abc".
    while (last_break < end && IsWhiteSpace(paragraph.codepointAt(last_break)))
        last_break = paragraph.nextCodepointIndex(last_break);
    fit.index = std::min(last_break, end);
    return fit;
}

} // namespace

int32_t XoLine::getStart() const {
    return firstBlock != nullptr ? firstBlock->getIndex() : 0;
}

int32_t XoLine::getEnd() const {
    return lastBlock != nullptr ? lastBlock->getEnd() : 0;
}

int32_t XoLine::getRoundedHeight() const {
    return Ceil(getHeight());
}

bool XoSegment::endsWithTab() const {
    // buildSegments cuts after each tab, so a tab can be looked for in the last unit of the last
    // run. An empty last run has no unit to read.
    if (lastBlock == nullptr || lastBlock->getSize() == 0) return false;
    XoParagraph* paragraph = lastBlock->getParagraph();
    return paragraph != nullptr &&
           XoStringGetCharAtIndex(paragraph->getTextRef(), uint32_t(lastBlock->getEnd() - 1)) == u'\t';
}

float XoSegment::getTextLeft(bool vgrid) const {
    float l = left, r = right, p = padding;
    switch (alignment) {
    case 0:
    case 3:
        return l + p;
    case 1: {
        // With left 100, right 200 and width 40 the text starts at 130, and getTextRight gives
        // 170. In vGrid mode text wider than its cell is held at the padded left edge: width 120
        // would start at 90, but with padding 5 it starts at 105.
        float x = l + ((r - l) - width) / 2;
        return vgrid ? std::max(x, l + p) : x;
    }
    case 2:
        // With right 200, width 40 and padding 5 the text starts at 155 in vGrid mode. The lower
        // bound keeps text that is too wide from starting left of the cell's padding.
        return vgrid ? std::max(r - p - width, l + p) : r - width;
    default:
        return 0;
    }
}

float XoSegment::getTextRight(bool vgrid) const {
    float l = left, r = right, p = padding;
    switch (alignment) {
    case 0:
        // In vGrid mode the text's end is cut off at the padded right edge, so an overlong cell
        // does not report an end inside its neighbour.
        return vgrid ? std::min(l + p + width, r - p) : l + p + width;
    case 1: {
        float x = r - ((r - l) - width) / 2;
        return vgrid ? std::min(x, r - p) : x;
    }
    case 2:
        return r - p;
    default:
        return 0;
    }
}

// --- lines and segments -----------------------------------------------------------------------

void XoParagraph::deleteLines() {
    // Both loops depend on removeFrom moving the ring head it is given, until the ring is empty
    // and the head is null.
    while (m_segments != nullptr) {
        XoSegment* segment = m_segments;
        segment->removeFrom(m_segments);
        delete segment;
    }
    while (m_lines != nullptr) {
        XoLine* line = m_lines;
        line->removeFrom(m_lines);
        delete line;
    }
    // The runs outlive the segments, so their back pointers must be cleared. FitRun follows a
    // run's segment to its line and would otherwise reach deleted memory.
    if (m_blocks != nullptr) {
        XoBlock* block = m_blocks;
        do {
            block->setSegment(nullptr);
            block = block->next();
        } while (block != m_blocks);
    }
}

void XoParagraph::clearLines() {
    deleteLines();
    // Without this flag an unforced layout() would return early and leave the paragraph without
    // lines.
    m_needs_layout = true;
}

uint32_t XoParagraph::countLines() const {
    if (m_lines == nullptr) return 0;
    uint32_t count = 0;
    const XoLine* line = m_lines;
    do {
        ++count;
        line = line->next();
    } while (line != m_lines);
    return count;
}

bool XoParagraph::startsRightToLeft(int32_t from) const {
    return XoBidiFirstStrongIsRightToLeft(m_text, uint32_t(std::max(from, 0)));
}

// A base direction of -1 defers to the owner's setting, and of the resulting values only 1 means
// right to left. fitLine uses the answer for its default alignment and for mirroring the segments.
bool XoParagraph::isLaidOutRightToLeft() const {
    int32_t direction = m_base_direction != -1 ? m_base_direction : owner().getTextDirection();
    return direction == 1;
}

// The new line is not yet in the paragraph's ring; the layout methods append it. The answer is
// null when memory runs out.
XoLine* XoParagraph::makeLine(XoBlock* first, XoBlock* last) {
    auto* line = new (std::nothrow) XoLine;
    if (line == nullptr) return nullptr;
    line->paragraph = this;
    line->firstBlock = first;
    line->lastBlock = last;
    return line;
}

// Besides creating the segment, this points each run from first to last at it, which takes them
// over from any segment they belonged to before.
XoSegment* XoParagraph::makeSegment(XoLine* line, XoBlock* first, XoBlock* last, XoSegment* after) {
    auto* segment = new (std::nothrow) XoSegment;
    if (segment == nullptr) return nullptr;
    segment->line = line;
    segment->firstBlock = first;
    segment->lastBlock = last;
    segment->padding = uint16_t(getVGrid() ? std::max(getCellPadding(), 0) : 0);
    if (after == nullptr) {
        segment->appendTo(m_segments);
    } else {
        // Inserting before the successor places the segment directly behind `after`. If `after` is
        // the tail, its successor is the head, and the new segment becomes the tail while
        // m_segments stays as it is.
        segment->insertBefore(after->next());
    }
    for (XoBlock* block = first;; block = block->next()) {
        block->setSegment(segment);
        if (block == last) break;
    }
    return segment;
}

// The result does not tell whether layout ran. It is true only if the caller asked for counting
// and the number of lines changed, so the old count is taken before the lines are rebuilt.
bool XoParagraph::layout(bool force, bool count_lines) {
    if (!m_needs_layout && !force) return false;
    uint32_t before = count_lines ? countLines() : 0;
    if (m_blocks == nullptr && !ensureBlocks()) return false;
    resolveBidiLevels();
    if (getDontWrap()) {
        layoutSingleLine();
    } else {
        layoutWrapped();
    }
    m_needs_layout = false;
    return count_lines && countLines() != before;
}

bool XoParagraph::resolveBidiLevels() {
    if (m_blocks == nullptr && !ensureBlocks()) return false;
    int32_t direction = owner().getTextDirection();
    // Direction 0 gives base level 0 and 1 gives level 1; for other values the first strong
    // character of the text decides.
    int32_t base = direction == 0 ? 0 : direction == 1 ? 1 : startsRightToLeft(0) ? 1 : 0;
    uint32_t length = XoStringGetLength(m_text);
    if (length == 0) {
        setRunLevels(0, 0, uint8_t(base));
        return true;
    }
    uint8_t* levels = nullptr;
    uint32_t count = 0;
    if (!XoBidiResolveLevels(m_text, base, levels, count)) return false;
    uint32_t start = 0;
    // Neighbouring units of equal level are handed on as one stretch, which keeps run splits few:
    // levels 0 0 1 1 1 0 give [0, 2), [2, 5) and [5, 6).
    while (start < count) {
        uint32_t end = start + 1;
        while (end < count && levels[end] == levels[start])
            ++end;
        setRunLevels(int32_t(start), int32_t(end), levels[start]);
        start = end;
    }
    XoMemoryDeallocate(levels);
    return true;
}

// Runs are split where the stretch begins or ends inside them, so that each run has a single
// level. With runs [0, 4) and [4, 9) and the stretch [2, 6), the result is [0, 2), [2, 4), [4, 6)
// and [6, 9), and the two in the middle get the level.
void XoParagraph::setRunLevels(int32_t start, int32_t end, uint8_t level) {
    XoBlock* last = m_blocks->previous();
    XoBlock* run = m_blocks;
    // An empty run at start ends before nothing and would be skipped by the end test alone, so it
    // is held explicitly; this is how empty text gets its base level.
    while (run != last && run->getEnd() <= start && !(run->getSize() == 0 && run->getIndex() == start))
        run = run->next();
    if (run->getIndex() < start && start < run->getEnd()) {
        XoBlock* after = nullptr;
        if (!run->split(start, after)) return;
        run = after;
    }
    while (true) {
        if (run->getEnd() > end && run->getIndex() < end) {
            XoBlock* after = nullptr;
            if (!run->split(end, after)) return;
        }
        run->setLevel(level);
        if (run == m_blocks->previous() || run->next()->getIndex() >= end) break;
        run = run->next();
    }
}

void XoParagraph::getWrapWidths(int32_t& r_first, int32_t& r_other) const {
    int32_t width = owner().getLayoutWidth();
    int32_t extras = getLeftExtra() + getRightExtra();
    if (isListParagraph()) {
        r_first = r_other = std::max(width - getListMarkerIndent() - extras, 1);
        return;
    }
    // A positive indent narrows the first line and a negative one narrows the others. With width
    // 300 and extras 20, an indent of 30 gives 250 and 280, and -30 gives 280 and 250. The floor
    // of 1 keeps the widths positive.
    int32_t indent = getFirstIndent();
    r_first = std::max(width - std::max(indent, 0) - extras, 1);
    r_other = std::max(width + std::min(indent, 0) - extras, 1);
}

void XoParagraph::layoutWrapped() {
    mergeBlocks();
    int32_t first_width = 0, other_width = 0;
    getWrapWidths(first_width, other_width);
    // The old lines' widths: a line whose width changed redraws over the wider of the two.
    std::vector<float> old_widths;
    if (m_lines != nullptr) {
        XoLine* old = m_lines;
        do {
            old_widths.push_back(old->width);
            old = old->next();
        } while (old != m_lines);
    }
    deleteLines();
    // Layout starts with one line holding all runs. fitLine cuts off what does not fit and returns
    // it as the next line, until nothing is left over.
    XoLine* line = makeLine(m_blocks, m_blocks->previous());
    if (line == nullptr) return;
    buildSegments(line);
    size_t k = 0;
    bool first = true;
    while (line != nullptr) {
        line->appendTo(m_lines);
        XoLine* rest = fitLine(line, true, first ? first_width : other_width);
        first = false;
        if (k < old_widths.size()) {
            // fitLine has set dirtyWidth to the new width, so this must come after it. A line that
            // shrank from 180 to 120 redraws 180, which also clears the old text's end.
            if (old_widths[k] != line->width) line->dirtyWidth = std::max(old_widths[k], line->width);
            ++k;
        }
        line = rest;
    }
    m_state &= uint8_t(~kXoParagraphLinesStale);
}

void XoParagraph::layoutSingleLine() {
    mergeBlocks();
    deleteLines();
    XoLine* line = makeLine(m_blocks, m_blocks->previous());
    if (line == nullptr) return;
    line->appendTo(m_lines);
    buildSegments(line);
    fitLine(line, false, 0);
    if (getVGrid()) {
        int32_t row = getFixedRowWidth();
        if (row >= 0) line->width = float(row);
    }
    m_state &= uint8_t(~kXoParagraphLinesStale);
}

void XoParagraph::buildSegments(XoLine* line) {
    XoBlock* pending = line->firstBlock;
    XoBlock* block = line->firstBlock;
    bool pending_open = true;
    while (true) {
        int32_t end = block->getEnd();
        int32_t tab = -1;
        for (int32_t i = block->getIndex(); i < end; ++i) {
            if (XoStringGetCharAtIndex(m_text, uint32_t(i)) == u'\t') {
                tab = i;
                break;
            }
        }
        if (tab >= 0) {
            // A tab at the very end of the line is split off as well, so that an empty run follows
            // it. "a\tb\t" thus gives the segments "a\t", "b\t" and an empty one, where text typed
            // after the last tab has its place.
            bool split = tab + 1 < end || block == line->lastBlock;
            if (split) {
                XoBlock* after = nullptr;
                if (block->split(tab + 1, after) && block == line->lastBlock) line->lastBlock = after;
            }
            XoSegment* segment = makeSegment(line, pending, block, nullptr);
            if (segment != nullptr && line->firstSegment == nullptr) line->firstSegment = segment;
            if (segment != nullptr) line->lastSegment = segment;
            pending_open = block != line->lastBlock;
            if (!pending_open) break;
            pending = block->next();
            block = pending;
            continue;
        }
        if (block == line->lastBlock) break;
        block = block->next();
    }
    if (pending_open) {
        XoSegment* segment = makeSegment(line, pending, line->lastBlock, nullptr);
        if (segment != nullptr && line->firstSegment == nullptr) line->firstSegment = segment;
        if (segment != nullptr) line->lastSegment = segment;
    }
}

// Segment 0 starts at 0. In vGrid mode the segment's number picks the stop and x plays no part in
// the choice; otherwise the first stop beyond x is taken. fitLine asks for the same position
// twice, as the right edge of one segment and the left edge of the next, so both calls must agree.
int32_t XoParagraph::tabPosition(int32_t segment, int32_t x) const {
    if (segment == 0) return 0;
    const uint16_t* stops = nullptr;
    uint16_t count = 0;
    bool vgrid = false;
    getTabStops(stops, count, vgrid);
    int32_t n = stops != nullptr ? count : 0;
    // Past the last stop, positions repeat at the last gap, or at the stop's own value if there is
    // one. Stops 50 and 120 give 70: the third vGrid segment starts at 120 + 70 = 190, and so does
    // text after x = 130 outside vGrid.
    int32_t interval = n == 1 ? stops[0] : n >= 2 ? int32_t(stops[n - 1]) - stops[n - 2] : 0;
    int32_t result = 0;
    if (n == 0) {
        result = 0;
    } else if (vgrid) {
        result = segment - 1 < n ? stops[segment - 1] : stops[n - 1] + (segment - n) * interval;
    } else {
        result = -1;
        for (int32_t i = 0; i < n; ++i) {
            if (stops[i] > x) {
                result = stops[i];
                break;
            }
        }
        if (result < 0) {
            int32_t last = stops[n - 1];
            // The interval is 0 when the last two stops are equal, and dividing by it must be
            // avoided. The answer x is then moved on by one below, so the tab still has some
            // width.
            result = interval == 0 ? x : last + interval * ((x - last) / interval + 1);
        }
    }
    result = Clamp16(result);
    if (result == x) ++result;
    return result;
}

// Segments are placed from left to right first, as if the text ran that way, then mirrored for
// right to left, and last their runs are ordered. The returned line holds what did not fit and is
// null if all did; max_width matters only when wrapping.
XoLine* XoParagraph::fitLine(XoLine* line, bool wrap, int32_t max_width) {
    bool vgrid = getVGrid();
    bool rtl = isLaidOutRightToLeft();
    const int32_t* aligns = nullptr;
    uint16_t align_count = 0;
    int32_t default_align = 0;
    getTabAligns(aligns, align_count, default_align);
    if (rtl) default_align = 2;
    line->width = 0;
    float x = 0;
    XoLine* rest = nullptr;
    int32_t i = 0;
    for (XoSegment* segment = line->firstSegment;; segment = segment->next(), ++i) {
        int32_t start = tabPosition(i, Ceil(x));
        // Segments beyond the list of alignments use its last entry.
        int32_t align = aligns == nullptr || align_count == 0 ? default_align
                                                              : aligns[std::min(i, int32_t(align_count) - 1)];
        segment->alignment = uint8_t(std::clamp(align, 0, 255));
        if (wrap) rest = fitSegment(segment, max_width - start);
        // fitSegment may hand this very segment to the next line. It then no longer counts here
        // and is measured when that line is fitted.
        bool moved = segment->line != line;
        float w = 0;
        if (!moved) {
            for (XoBlock* block = segment->firstBlock;; block = block->next()) {
                w += block->getWidth(false);
                if (block == segment->lastBlock) break;
            }
            segment->width = w;
            int32_t next = tabPosition(i + 1, Ceil(w) + start);
            float end = float(next);
            // The last segment normally ends with its text. One aligned to the far side needs an
            // edge to align to, so it reaches to the next stop instead.
            bool reaches_stop = (segment->alignment == 2 && !rtl) || (segment->alignment == 0 && rtl);
            if (!vgrid && segment == line->lastSegment && !segment->endsWithTab() && !reaches_stop)
                end = float(start) + w;
            line->width += end - float(start);
            segment->left = Clamp16(start);
            segment->right = Clamp16(Ceil(end));
        }
        if (rest != nullptr || segment == line->lastSegment) break;
        x = float(start) + w;
    }
    int32_t line_width = Ceil(line->width);
    for (XoSegment* segment = line->firstSegment;; segment = segment->next()) {
        if (rtl) {
            int16_t left = segment->left;
            segment->left = Clamp16(line_width - segment->right);
            segment->right = Clamp16(line_width - left);
        }
        if (segment == line->lastSegment) break;
    }
    line->alignOffset = 0;
    if (wrap && !vgrid) {
        // Centred text is shifted by half the free room and right-aligned text by all of it: 300
        // available and a line of 220 give 40 or 80.
        uint32_t text_align = getTextAlign();
        if (text_align == 1) line->alignOffset = Clamp16(int32_t((float(max_width) - line->width) / 2));
        if (text_align == 2) line->alignOffset = Clamp16(int32_t(float(max_width) - line->width));
    }
    line->dirtyWidth = line->width;
    // orderSegment raises these to the largest values among the runs of each segment, so they must
    // be zero before the first call.
    line->ascent = line->descent = line->leading = 0;
    for (XoSegment* segment = line->firstSegment;; segment = segment->next()) {
        orderSegment(segment);
        if (segment->endsWithTab()) {
            // The tab run gets the segment's whole extent. This must follow orderSegment, which
            // resets the value to -1 for each run.
            segment->lastBlock->setSegmentWidth(float(segment->right - segment->left));
        }
        if (segment == line->lastSegment) break;
    }
    return rest;
}

// The walk remembers the latest usable break, then moves it past white space, lets a line
// separator override it, and finally cuts runs, segment and line there. Null means that the whole
// segment stays or that memory ran out.
XoLine* XoParagraph::fitSegment(XoSegment* segment, int32_t available) {
    float w = 0;
    XoBlock* break_run = nullptr;
    int32_t break_index = 0;
    bool chosen = false;
    for (XoBlock* run = segment->firstBlock;; run = run->next()) {
        run->clearWidth();
        RunFit fit = FitRun(*this, run, std::max(float(available) - w, 0.0f));
        if (!fit.fits) {
            if (fit.index > run->getIndex()) {
                // A break that fits in this run beats one in an earlier run. If none fits, the
                // earlier one is kept, and the run's own overflowing break serves only when there
                // is no other.
                if (fit.found || break_run == nullptr) {
                    break_run = run;
                    break_index = fit.index;
                }
                chosen = true;
                break;
            }
            if (break_run != nullptr) {
                chosen = true;
                break;
            }
        } else if (fit.index > run->getIndex() || (run->getSize() == 0 && fit.found)) {
            // The run fits, but its break is remembered because a later run may not fit and may
            // offer no break of its own.
            break_run = run;
            break_index = fit.index;
        }
        w += run->getWidth(false);
        if (run == segment->lastBlock) break;
    }
    // No run forced a break, so one remembered along the way is dropped in favour of the segment's
    // end.
    if (!chosen) {
        break_run = segment->lastBlock;
        break_index = break_run->getEnd();
    }
    // White space after the break stays on this line, into following runs.
    while (true) {
        while (break_index < break_run->getEnd() && IsWhiteSpace(codepointAt(break_index)))
            break_index = nextCodepointIndex(break_index);
        if (break_index < break_run->getEnd() || break_run == segment->lastBlock) break;
        XoBlock* following = break_run->next();
        if (following->getSize() == 0 || !IsWhiteSpace(codepointAt(following->getIndex()))) break;
        break_run = following;
        break_index = following->getIndex();
    }
    break_index = std::min(break_index, break_run->getEnd());
    // A line separator forces the break just after it.
    bool forced = false;
    // The search stops at the break found by width, so a separator counts only if it is on this
    // line, and the first one wins.
    for (XoBlock* run = segment->firstBlock;; run = run->next()) {
        int32_t stop = run == break_run ? break_index : run->getEnd();
        for (int32_t i = run->getIndex(); i < stop; ++i) {
            if (isLineSeparator(XoStringGetCharAtIndex(m_text, uint32_t(i)))) {
                break_run = run;
                break_index = i + 1;
                forced = true;
                break;
            }
        }
        if (forced || run == break_run) break;
    }
    bool split = false;
    // A break at a run's edge needs no split, except after a separator: there the split leaves a
    // run behind it, so that a separator at the end of the text still opens a new line.
    if ((break_index > break_run->getIndex() && break_index < break_run->getEnd()) ||
        (forced && break_index == break_run->getEnd())) {
        XoBlock* after = nullptr;
        if (break_run->split(break_index, after)) {
            after->setSegment(segment);
            // The new run may now be the last of both the segment and the line. If the ends stayed
            // at break_run, the text after the break would belong to neither.
            if (segment->lastBlock == break_run) segment->lastBlock = after;
            if (segment->line->lastBlock == break_run) segment->line->lastBlock = after;
            split = true;
        }
    }
    XoLine* line = segment->line;
    bool at_end = break_run == segment->lastBlock && break_index == break_run->getEnd();
    bool move_whole = false;
    // Text after a tab that does not fit and has no break moves down as a whole. It becomes the
    // first segment of its new line, where this test fails, so it cannot be moved again without
    // end.
    if (at_end && !split && w > float(available) && segment != line->firstSegment &&
        segment->previous()->endsWithTab()) {
        // Re-measured as a whole: the walk stopped early only when something did not fit.
        move_whole = true;
    }
    if (at_end && !split && !move_whole) return nullptr;

    XoSegment* first = nullptr;
    if (move_whole) {
        first = segment;
    } else if (at_end) {
        if (segment == line->lastSegment) return nullptr;
        first = segment->next();
    } else {
        // The old lastBlock is passed on as the end of the new segment, so segment->lastBlock may
        // be shortened only afterwards.
        first = makeSegment(line, break_run->next(), segment->lastBlock, segment);
        if (first == nullptr) return nullptr;
        first->alignment = segment->alignment;
        first->padding = segment->padding;
        segment->lastBlock = break_run;
        if (line->lastSegment == segment) line->lastSegment = first;
    }
    XoLine* rest = makeLine(first->firstBlock, line->lastBlock);
    if (rest == nullptr) return nullptr;
    rest->firstSegment = first;
    rest->lastSegment = line->lastSegment;
    rest->dirtyWidth = line->width;
    for (XoSegment* moved = first;; moved = moved->next()) {
        moved->line = rest;
        if (moved == rest->lastSegment) break;
    }
    // The line is shortened last, because the remainder took its own ends from lastSegment and
    // lastBlock above.
    line->lastSegment = first->previous();
    line->lastBlock = line->lastSegment->lastBlock;
    return rest;
}

// Runs are reordered within one segment only, so text never crosses a tab. Starting at the highest
// level, each stretch of runs at that level or above is reversed, down to the lowest odd level.
// Runs A to E with levels 0 1 2 1 0 first reverse C alone, then B C D, and show as A D C B E.
void XoParagraph::orderSegment(XoSegment* segment) {
    std::vector<XoBlock*> runs;
    for (XoBlock* block = segment->firstBlock;; block = block->next()) {
        runs.push_back(block);
        if (block == segment->lastBlock) break;
    }
    uint8_t highest = 0, lowest = 255;
    for (XoBlock* run : runs) {
        highest = std::max(highest, run->getLevel());
        lowest = std::min(lowest, run->getLevel());
    }
    // Runs that are all at level 0 give 1 here, so the loop does not start and logical order
    // stays.
    uint8_t lowest_odd = (lowest & 1) != 0 ? lowest : uint8_t(lowest + 1);
    for (int32_t level = highest; level >= lowest_odd; --level) {
        size_t i = 0;
        while (i < runs.size()) {
            if (runs[i]->getLevel() < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j]->getLevel() >= level)
                ++j;
            std::reverse(runs.begin() + ptrdiff_t(i), runs.begin() + ptrdiff_t(j));
            i = j;
        }
    }
    XoLine* line = segment->line;
    float x = 0;
    uint16_t visual = 0;
    for (XoBlock* run : runs) {
        line->ascent = std::max(line->ascent, run->getAscent());
        line->descent = std::max(line->descent, run->getDescent());
        line->leading = std::max(line->leading, run->getLeading());
        // Positions count from the start of the segment's text, not from the line's edge, so they
        // do not depend on the segment's alignment.
        run->setX(x);
        run->setVisualIndex(visual++);
        run->setSegmentWidth(-1);
        x += run->getWidth(false);
    }
    segment->firstVisual = runs.front();
    segment->lastVisual = runs.back();
}

// Paragraph editing beyond the text model's insert and delete: text with paragraph breaks,
// deleting by the editing kinds around the caret, copying a range with its runs, caret movement
// by character, word and paragraph (logically, or visually across bidi runs), and the
// paragraph's share of a selection.
#include "fields/paragraph.h"

#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/memory.h"

#include <algorithm>
#include <new>

namespace {

bool IsWhiteSpace(XoCodepoint c) {
    return XoUnicodeIsWhitespace(c);
}

} // namespace

// --- text changes ------------------------------------------------------------------------------

bool XoParagraph::insertTextWithBreaks(XoStringRef text, XoParagraph*& r_last) {
    // Each piece of text goes in at the caret of the current paragraph, which is then split at
    // that caret, so insertText has to leave the caret behind what it inserted. The result tells
    // whether a split was made, not whether all the text went in.
    r_last = this;
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    bool split_any = false;
    int32_t first_caret = m_focused_index;
    XoParagraph* current = this;
    while (true) {
        int32_t next = findParagraphBreak(text, int32_t(start));
        // The found index lies one past the break, and the break itself is dropped. With "ab", a
        // break and "cd", next is 3: units 0 to 2 go in, the paragraph splits, and the next piece
        // starts at 3.
        uint32_t end = next < 0 ? length : uint32_t(next - 1);
        if (!current->insertText(text, start, end - start)) return split_any;
        if (next < 0) break;
        XoParagraph* after = current->split(current->m_focused_index);
        if (after == nullptr) return split_any;
        split_any = true;
        current = after;
        current->m_focused_index = 0;
        start = uint32_t(next);
    }
    // The lines of the inserted range redraw.
    if (m_lines != nullptr && (m_state & kXoParagraphLinesStale) == 0)
        markLinesDirty(first_caret, m_focused_index);
    // After a split the caret and the collapsed selection belong to the last paragraph, so this
    // one gives up its indices. Without a split both are the same paragraph and its caret stays.
    int32_t caret = current->m_focused_index;
    current->m_start_index = current->m_end_index = current->m_anchor_index = caret;
    if (split_any) {
        m_start_index = m_end_index = m_anchor_index = kXoParagraphNoIndex;
        m_focused_index = 0;
    }
    m_state &= uint8_t(~kXoParagraphLinesStale);
    r_last = current;
    return split_any;
}

// Deletes only between two set, differing indices. A paragraph marked through setWholeSelected has
// none, so its text stays, false comes back and just the marks are cleared.
bool XoParagraph::deleteSelection() {
    bool deleted = false;
    if (m_start_index != m_end_index && m_start_index != kXoParagraphNoIndex &&
        m_end_index != kXoParagraphNoIndex) {
        // A selection made backwards has its end before its start, while deleteRange and the new
        // caret need the lower index first.
        int32_t start = std::min(m_start_index, m_end_index), end = std::max(m_start_index, m_end_index);
        m_focused_index = start;
        deleted = deleteRange(start, end, kXoParagraphDeleteCut);
    }
    m_state &= uint8_t(~(kXoParagraphSelectedFromStart | kXoParagraphSelectedToEnd));
    m_start_index = m_end_index = m_anchor_index = kXoParagraphNoIndex;
    return deleted;
}

// Returns -1 when a backward kind (1 to 3) finds the caret at the start, 1 when a forward kind (4
// or 5) finds it at the end, and 0 otherwise, even if nothing was deleted. The paragraph handed
// out in r_removed is a new one that the caller owns; r_removed is not written when nothing is
// deleted.
int32_t XoParagraph::deleteChars(uint32_t kind, XoParagraph** r_removed) {
    int32_t length = int32_t(getLength());
    int32_t caret = std::clamp(m_focused_index, 0, length);
    int32_t start = caret, end = caret;
    switch (kind) {
    case 1:
    case 2:
    case 3:
        if (caret == 0) return -1;
        break;
    case 4:
    case 5:
        if (caret >= length) return 1;
        break;
    default:
        break;
    }
    switch (kind) {
    case 1:
        start = prevChar(caret);
        break;
    case 2: {
        // Only the last code point of the character's decomposition goes: an accent, not its letter.
        start = prevChar(caret);
        XoStringRef text = getTextRef();
        uint32_t count = uint32_t(caret - start);
        const XoUnichar* units = nullptr;
        XoUnichar buffer[64];
        // A character of more than 64 units leaves units null, skips the decomposition and is
        // deleted whole. So is one that does not decompose further, such as a plain "a".
        if (count <= 64) {
            for (uint32_t i = 0; i < count; ++i)
                buffer[i] = XoStringGetCharAtIndex(text, uint32_t(start) + i);
            units = buffer;
        }
        XoUnichar* decomposed = nullptr;
        uint32_t decomposed_count = 0;
        if (units != nullptr && XoUnicodeNormalizeNFD(units, count, decomposed, decomposed_count) &&
            decomposed_count > 1) {
            // Replace the character by its decomposition less the last code point.
            uint32_t keep = decomposed_count - 1;
            // A code point outside the basic plane takes two units, and cutting between them would
            // leave half a pair. An accented e decomposes to 2 units and keeps 1, the letter; a
            // lone surrogate pair goes from keep 1 to 0, so nothing is put back.
            if (keep >= 1 && decomposed[keep] >= 0xDC00 && decomposed[keep] <= 0xDFFF &&
                decomposed[keep - 1] >= 0xD800 && decomposed[keep - 1] <= 0xDBFF)
                --keep;
            XoStringRef rest = nullptr;
            bool made = XoStringCreateWithChars(decomposed, keep, rest);
            XoMemoryDeallocate(decomposed);
            if (!made) return 0;
            // The copy must be taken while the text is still in place. It holds the whole
            // character, although part of it is inserted again below.
            if (r_removed != nullptr) *r_removed = copyRange(start, caret);
            deleteRange(start, caret, kXoParagraphDeleteCut);
            m_focused_index = start;
            insertText(rest, 0, keep);
            XoValueRelease(rest);
            if (m_lines != nullptr) markLinesDirty(start, start);
            return 0;
        }
        XoMemoryDeallocate(decomposed);
        break;
    }
    case 3: {
        int32_t at = caret;
        // White space before the caret goes together with the word before it. In "one two"
        // followed by two spaces, with the caret at 9, at drops to 7 and the word search starts
        // there.
        while (at > 0 && IsWhiteSpace(codepointAt(prevCodepointIndex(at))))
            at = prevCodepointIndex(at);
        start = at > 0 ? prevWord(at) : 0;
        break;
    }
    case 4:
        end = nextChar(caret);
        break;
    case 5: {
        // The mirror of kind 3: white space after the caret goes with the word behind it. If only
        // white space follows, at reaches length and everything up to the end is deleted.
        int32_t at = caret;
        while (at < length && IsWhiteSpace(codepointAt(at)))
            at = nextCodepointIndex(at);
        end = at < length ? nextWord(at) : length;
        break;
    }
    case 6: {
        // Without laid-out lines getLineRange gives 0 and 0, so the deletion then reaches back to
        // the start of the paragraph.
        int32_t line_start = 0, line_end = 0;
        getLineRange(caret, line_start, line_end);
        start = std::min(line_start, caret);
        break;
    }
    case 9:
        end = length;
        break;
    default:
        return 0;
    }
    // Keeps the results of the character and word searches inside the text and in order, so that
    // start <= end holds for copyRange and deleteRange.
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    if (start == end) return 0;
    if (r_removed != nullptr) *r_removed = copyRange(start, end);
    deleteRange(start, end, kXoParagraphDeleteCut);
    m_focused_index = start;
    if (m_lines != nullptr && (m_state & kXoParagraphLinesStale) == 0) markLinesDirty(start, start);
    return 0;
}

XoParagraph* XoParagraph::splitAtCaret() {
    return split(m_focused_index);
}

// Copies the whole paragraph and then trims both sides, so the runs in the range come along. The
// caller owns the result, which is null when memory runs out.
XoParagraph* XoParagraph::copyRange(int32_t start, int32_t end) const {
    auto* copy = new (std::nothrow) XoParagraph(*this);
    if (copy == nullptr || !copy->isValid()) {
        delete copy;
        return nullptr;
    }
    int32_t length = int32_t(getLength());
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    // The tail goes first because deleting the head shifts every later index. For 3 to 6 of 10
    // characters, 6 to 10 is removed, then 0 to 3, and 3 characters remain.
    if (end < length) copy->deleteRange(end, length, kXoParagraphDeleteCut);
    if (start > 0) copy->deleteRange(0, start, kXoParagraphDeleteCut);
    copy->m_focused_index = 0;
    return copy;
}

// --- caret movement ---------------------------------------------------------------------------

uint32_t XoParagraph::moveCaret(uint32_t kind, bool logical, bool visual_cursor) {
    // Returns 0 once the caret is placed. At an edge it stays put and a nonzero code comes back:
    // 24 for backward and 29 for forward steps, by word too, so the caller can tell which way the
    // move ran out.
    int32_t length = int32_t(getLength());
    int32_t caret = std::clamp(m_focused_index, 0, length);
    XoBlock* run = getBlockAt(caret, false, true);
    bool rtl_run = run != nullptr && (run->getLevel() & 1) != 0;
    if (visual_cursor && !logical && (kind == 23 || kind == 25 || kind == 28 || kind == 30)) {
        // Visually: left on screen is backwards in a left-to-right run, forwards in a
        // right-to-left one.
        bool left = kind == 23 || kind == 25;
        bool word = kind == 25 || kind == 30;
        m_moving_left = left ? 1 : 0;
        // Left in a left-to-right run and right in a right-to-left run both go backwards. Left in
        // a right-to-left run gives true != true, hence forwards, and kind 23 becomes 29.
        bool backwards = left != rtl_run;
        kind = backwards ? (word ? 26 : 24) : (word ? 31 : 29);
    } else if (kind == 23 || kind == 25) {
        // Here the kind alone sets the logical direction; the run's direction only decides which
        // way the caret is recorded as moving on screen, since backwards in a right-to-left run
        // goes right.
        m_moving_left = rtl_run ? 0 : 1;
        kind = kind == 23 ? 24 : 26;
    } else if (kind == 28 || kind == 30) {
        m_moving_left = rtl_run ? 1 : 0;
        kind = kind == 28 ? 29 : 31;
    }
    switch (kind) {
    case 24:
        if (caret == 0) return 24;
        // Read by getLineXOfIndex: where two runs meet, 0 draws the caret at the start of the
        // later run and 1 may draw it at the end of the earlier one.
        m_caret_after = 0;
        m_focused_index = prevChar(caret);
        return 0;
    case 26: {
        if (caret == 0) return 24;
        m_caret_after = 0;
        int32_t at = prevChar(caret);
        while (at > 0 && IsWhiteSpace(codepointAt(at)))
            at = prevChar(at);
        // The step forward puts the search behind the character just found, so prevWord sees the
        // word that character belongs to, even if it is one letter long.
        if (at > 0 && !IsWhiteSpace(codepointAt(at))) at = prevWord(nextChar(at));
        m_focused_index = std::max(at, 0);
        return 0;
    }
    case 29:
        if (caret >= length) return 29;
        m_caret_after = 1;
        m_focused_index = nextChar(caret);
        return 0;
    case 31: {
        if (caret >= length) return 29;
        m_caret_after = 1;
        int32_t at = nextChar(caret);
        while (at < length && IsWhiteSpace(codepointAt(at)))
            at = nextChar(at);
        m_focused_index = at < length ? nextWord(at) : length;
        return 0;
    }
    case 27:
        // Kinds 27 and 32 report when the caret is already at the edge; 41 and 45 go to the same
        // places but always count as done.
        if (caret == 0) return 27;
        m_focused_index = 0;
        return 0;
    case 41:
        m_focused_index = 0;
        return 0;
    case 32:
        if (caret == length) return 32;
        m_focused_index = length;
        return 0;
    case 45:
        m_focused_index = length;
        return 0;
    case 40: {
        int32_t at = 0;
        while (at < length && IsWhiteSpace(codepointAt(at)))
            at = nextCodepointIndex(at);
        if (at == caret) return 40;
        m_focused_index = at;
        return 0;
    }
    case 44:
        if (caret == length) return 44;
        m_focused_index = length;
        return 0;
    default:
        return kind;
    }
}

// --- selection --------------------------------------------------------------------------------

bool XoParagraph::isSelected() const {
    return hasWholeSelection() || (m_start_index != m_end_index && m_start_index != kXoParagraphNoIndex &&
                                   m_end_index != kXoParagraphNoIndex);
}

// One mark is enough: a paragraph where the selection only starts or only ends at an edge passes
// too.
bool XoParagraph::hasWholeSelection() const {
    return (m_state & (kXoParagraphSelectedFromStart | kXoParagraphSelectedToEnd)) != 0;
}

// With no selection both results are the caret, so callers can use the range as an insertion
// point.
void XoParagraph::getSelectedRange(int32_t& r_start, int32_t& r_end) const {
    bool from_start = (m_state & kXoParagraphSelectedFromStart) != 0;
    bool to_end = (m_state & kXoParagraphSelectedToEnd) != 0;
    if (from_start && to_end) {
        r_start = 0;
        r_end = int32_t(getLength());
        return;
    }
    if (isSelected()) {
        r_start = from_start ? 0 : std::min(m_start_index, m_end_index);
        r_end = to_end ? int32_t(getLength()) : std::max(m_start_index, m_end_index);
        // An unset index opens its side to the edge of the paragraph. This comes after the min and
        // max because they may have picked up the unset value.
        if (m_start_index == kXoParagraphNoIndex) r_start = 0;
        if (m_end_index == kXoParagraphNoIndex) r_end = int32_t(getLength());
        return;
    }
    r_start = r_end = m_focused_index;
}

void XoParagraph::setSelectionRange(int32_t start, int32_t end, bool from_start, bool to_end) {
    // The lines of the old range must be marked before the indices are overwritten, or the old
    // highlight would not be redrawn.
    if (m_start_index != kXoParagraphNoIndex && m_end_index != kXoParagraphNoIndex)
        markLinesDirty(std::min(m_start_index, m_end_index), std::max(m_start_index, m_end_index));
    m_start_index = m_anchor_index = start;
    m_end_index = end;
    // The caret follows the end, the anchor stays at the start. An unset end leaves the caret
    // where it was.
    if (end != kXoParagraphNoIndex) m_focused_index = end;
    uint8_t bits =
        uint8_t((from_start ? kXoParagraphSelectedFromStart : 0) | (to_end ? kXoParagraphSelectedToEnd : 0));
    m_state = uint8_t((m_state & ~(kXoParagraphSelectedFromStart | kXoParagraphSelectedToEnd)) | bits);
    if (start != kXoParagraphNoIndex && end != kXoParagraphNoIndex)
        markLinesDirty(std::min(start, end), std::max(start, end));
}

void XoParagraph::updateAnchor() {
    // Moves the anchor to the opposite end of the selection, so that extending it next moves the
    // other side.
    m_anchor_index = m_anchor_index == m_start_index ? m_end_index : m_start_index;
}

void XoParagraph::setWholeSelected(bool selected) {
    uint8_t bits = kXoParagraphSelectedFromStart | kXoParagraphSelectedToEnd;
    uint8_t before = m_state & bits;
    m_state = uint8_t(selected ? (m_state | bits) : (m_state & ~bits));
    // With the indices gone, getSelectedRange relies on the marks alone: 0 to the length when
    // selected, the bare caret when not.
    m_start_index = m_end_index = kXoParagraphNoIndex;
    if ((m_state & bits) != before && m_lines != nullptr) markLinesDirty(0, 0);
}

// Link texts are compared by reference, not by content. A block without a link gives just its own
// range.
void XoParagraph::getLinkRange(const XoBlock* block, int32_t& r_start, int32_t& r_end) const {
    r_start = block->getIndex();
    r_end = block->getEnd();
    XoStringRef link = block->getLinkText();
    if (link == nullptr || m_blocks == nullptr) return;
    const XoBlock* first = block;
    // The blocks form a ring, so the walk has to stop at the head; otherwise it would run on into
    // the blocks at the end of the paragraph.
    while (first != m_blocks && first->previous()->getLinkText() == link)
        first = first->previous();
    const XoBlock* last = block;
    while (last->next() != m_blocks && last->next()->getLinkText() == link)
        last = last->next();
    r_start = first->getIndex();
    r_end = last->getEnd();
}

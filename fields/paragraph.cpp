// Paragraphs: lifetime, the upkeep of the run ring and the index operations.
#include "fields/paragraph.h"

#include "foundation/text/locale.h"
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/text/string_index.h"
#include "objects/object_visitor.h"

#include <algorithm>
#include <new>

// Keeps a paragraph's text together with a ring of runs, whose index and size ranges have to cover
// that text in order. Edits such as insertText and deleteRange change m_text and then shift or
// resize the runs, so the two must move together. A paragraph that has no runs gets one plain run
// over its whole text from ensureBlocks when an operation needs it. Opening is counted, and the
// last close merges neighbouring runs of like attributes. The index operations only read the text
// and count in its storage units, not in visible characters.
XoParagraph::XoParagraph() {
    XoStringRef text = nullptr;
    if (XoStringCreateMutable(0, text)) m_text = text;
}

// Copies text, runs and attributes, but not the caret, the selection or the open count. A
// constructor can't return failure, so each failed step frees what was copied so far and leaves
// before m_text is set.
XoParagraph::XoParagraph(const XoParagraph& source) : XoDLList(), m_owner(source.m_owner) {
    m_base_direction = source.m_base_direction;
    XoStringRef text = nullptr;
    if (!XoStringMutableCopy(source.m_text, text)) return;
    for (XoBlock* block = source.m_blocks; block != nullptr;) {
        auto* copy = new (std::nothrow) XoBlock(*block);
        if (copy == nullptr) {
            deleteBlocks();
            XoValueRelease(text);
            return;
        }
        copy->setParagraph(this);
        copy->appendTo(m_blocks);
        block = block->next();
        // The ring has no null at its end; coming back to the source's head means each run has
        // been copied.
        if (block == source.m_blocks) break;
    }
    if (source.m_attributes != nullptr && (m_attributes = source.m_attributes->copy()) == nullptr) {
        deleteBlocks();
        XoValueRelease(text);
        return;
    }
    m_text = text;
}

XoParagraph::~XoParagraph() {
    // Brings the count to zero first, so that the final close still finds the runs it has to merge
    // and close.
    while (m_open_count > 0)
        close();
    deleteLines();
    deleteBlocks();
    delete m_attributes;
    XoValueRelease(m_text);
}

// The loop depends on removeFrom moving the head on and clearing it with the last paragraph. The
// caller's pointer is null afterwards.
void XoParagraphDeleteRing(XoParagraph*& x_paragraphs) {
    while (x_paragraphs != nullptr) {
        XoParagraph* paragraph = x_paragraphs;
        paragraph->removeFrom(x_paragraphs);
        delete paragraph;
    }
}

void XoParagraph::deleteBlocks() {
    deleteLines();
    while (m_blocks != nullptr) {
        XoBlock* block = m_blocks;
        block->removeFrom(m_blocks);
        delete block;
    }
}

// Only the first of several nested opens reaches the runs; later ones just raise the count and
// ignore their font. The count goes up before ensureBlocks is called, because that method opens
// its new run only when the count is above zero.
void XoParagraph::open(XoFont* font) {
    if (m_open_count++ > 0) return;
    m_state = 0;
    if (m_blocks == nullptr) {
        ensureBlocks();
        return;
    }
    XoBlock* block = m_blocks;
    do {
        block->open(font);
        block = block->next();
    } while (block != m_blocks);
}

// Returns the opens still outstanding. After two opens the first close returns 1 and changes
// nothing else; the second drops the lines, merges runs, resets the selection and closes the runs.
// Closing a paragraph that isn't open returns 0.
uint32_t XoParagraph::close() {
    if (m_open_count == 0) return 0;
    if (--m_open_count > 0) return m_open_count;
    clearLines();
    mergeBlocks();
    m_start_index = m_end_index = m_anchor_index = kXoParagraphNoIndex;
    if (m_blocks != nullptr) {
        XoBlock* block = m_blocks;
        do {
            block->close();
            block = block->next();
        } while (block != m_blocks);
    }
    return 0;
}

// Bit 2 of style decides whether the visitor sees the paragraph after its runs or before them. The
// first false from the visitor or a run ends the walk and is passed on to the caller.
bool XoParagraph::visit(uint32_t style, uint32_t part, XoObjectVisitor& visitor) {
    bool runs_first = (style & 2) != 0;
    if (!runs_first && !visitor.onParagraph(this)) return false;
    if (m_blocks != nullptr) {
        XoBlock* block = m_blocks;
        do {
            // Taken before the visit, so the step onward doesn't read the visited run again.
            XoBlock* following = block->next();
            if (!block->visit(style, part, visitor)) return false;
            block = following;
        } while (block != m_blocks);
    }
    return runs_first ? visitor.onParagraph(this) : true;
}

bool XoParagraph::updateFonts(XoFont* font) {
    bool changed = false;
    if (m_blocks != nullptr) {
        XoBlock* block = m_blocks;
        do {
            // The call stands left of the || on purpose: the other way round, the first changed
            // run would keep all later runs from being updated.
            changed = block->updateFont(font) || changed;
            block = block->next();
        } while (block != m_blocks);
    }
    if (changed) m_needs_layout = true;
    return changed;
}

// --- text and runs ----------------------------------------------------------------------------

bool XoParagraph::getText(XoStringRef& r_text) const {
    return XoStringCopy(m_text, r_text);
}

uint32_t XoParagraph::getLength(bool in_chars) const {
    uint32_t length = XoStringGetLength(m_text);
    if (!in_chars || length == 0) return length;
    // Here a letter followed by a combining accent counts as one, though it takes two units in
    // m_text. If the mapping fails, the length in units is returned instead.
    XoRange chars{};
    if (!XoStringUnmapIndices(m_text, kXoStringUnitGrapheme, XoRangeMake(0, length), chars)) return length;
    return chars.length;
}

// Measuring widens the storage of native text; the record still holds it as native characters
// when every unit has one.
bool XoParagraph::isTextNative() const {
    return XoStringIsNative(m_text) || XoStringCanBeNative(m_text);
}

// The new run is not in the ring yet, so the caller must link it or delete it. On failure r_block
// is left untouched.
bool XoParagraph::makePlainBlock(int32_t index, int32_t size, XoBlock*& r_block) {
    auto* block = new (std::nothrow) XoBlock;
    if (block == nullptr) return false;
    block->setParagraph(this);
    block->setRange(index, size);
    r_block = block;
    return true;
}

bool XoParagraph::setText(XoStringRef text) {
    XoStringRef copy = nullptr;
    XoBlock* block = nullptr;
    // Both steps that can fail come before anything is dropped, so a false return leaves the old
    // text and runs in place. Since the copy is made before m_text is released, passing the
    // paragraph's own text works too.
    if (!XoStringMutableCopy(text, copy)) return false;
    if (!makePlainBlock(0, int32_t(XoStringGetLength(copy)), block)) {
        XoValueRelease(copy);
        return false;
    }
    deleteBlocks();
    linesChanged();
    XoValueRelease(m_text);
    m_text = copy;
    block->appendTo(m_blocks);
    return true;
}

// Returns the run that holds the new text. An empty last run is reused; otherwise a plain run is
// added, so three units appended to a text of five give a run at 5 of size 3. Text beyond
// kXoParagraphMaxLength is cut off without an error, so the returned run can be shorter than the
// text passed in.
XoBlock* XoParagraph::appendText(XoStringRef text) {
    if (m_blocks == nullptr && !ensureBlocks()) return nullptr;
    uint32_t length = XoStringGetLength(m_text);
    uint32_t amount = std::min(XoStringGetLength(text), kXoParagraphMaxLength - length);
    XoBlock* last = m_blocks->previous();
    XoBlock* target = last;
    if (last->getSize() != 0) {
        if (!makePlainBlock(int32_t(length), 0, target)) return nullptr;
    }
    if (!XoStringAppendSubstring(m_text, text, XoRangeMake(0, amount))) {
        // Only a run made here may be deleted; the ring still owns the reused last one.
        if (target != last) delete target;
        return nullptr;
    }
    if (target != last) {
        target->appendTo(m_blocks);
        if (m_open_count > 0) target->open(owner().getTextFont());
        linesChanged();
    }
    target->setRange(int32_t(length), int32_t(amount));
    m_needs_layout = true;
    return target;
}

// Replaces whatever runs exist by one plain run, so their formatting is lost. The other methods
// here therefore call it only when there are no runs.
bool XoParagraph::ensureBlocks() {
    XoBlock* block = nullptr;
    if (!makePlainBlock(0, int32_t(XoStringGetLength(m_text)), block)) return false;
    deleteBlocks();
    linesChanged();
    block->appendTo(m_blocks);
    if (m_open_count > 0) block->open(owner().getTextFont());
    return true;
}

// Starts at from, or at the head when from is null, and goes to the end of the ring. One run stays
// even when it is empty: sizes 0, 3, 0 leave the 3, and sizes 0, 0 leave a single empty run.
bool XoParagraph::removeEmptyBlocks(XoBlock* from) {
    if (m_blocks == nullptr || m_blocks->isAlone()) return false;
    bool removed = false;
    XoBlock* block = from != nullptr ? from : m_blocks;
    // Walks to the ring's end; the last run stands before the head.
    XoBlock* last = m_blocks->previous();
    while (true) {
        // This and the following run are read now because the block may be deleted below.
        bool at_last = block == last;
        XoBlock* following = block->next();
        if (block->getSize() == 0 && !m_blocks->isAlone()) {
            block->removeFrom(m_blocks);
            delete block;
            removed = true;
        }
        if (at_last) break;
        block = following;
    }
    if (removed) linesChanged();
    return removed;
}

// After a merge the same run is compared with its new neighbour, so three like runs of sizes 3, 2
// and 4 end up as one of size 9.
bool XoParagraph::mergeBlocks() {
    if (m_blocks == nullptr) return false;
    bool merged = false;
    XoBlock* block = m_blocks;
    while (block->next() != m_blocks) {
        XoBlock* following = block->next();
        if (!block->sameAttributesAs(*following, false)) {
            block = following;
            continue;
        }
        // The size must be read before the run is deleted; the surviving run then grows by it and
        // keeps its start.
        int32_t size = following->getSize();
        following->removeFrom(m_blocks);
        delete following;
        block->moveRange(0, size);
        merged = true;
    }
    if (merged) linesChanged();
    return merged;
}

uint32_t XoParagraph::countBlocks() const {
    if (m_blocks == nullptr) return 0;
    uint32_t count = 0;
    const XoBlock* block = m_blocks;
    do {
        ++count;
        block = block->next();
    } while (block != m_blocks);
    return count;
}

// An index between two runs fits both, and the purpose decides. With runs 0 to 3 and 3 to 5, a
// plain lookup of 3 gives the second run, or the first if prefer_before is set and m_caret_after
// is nonzero. An insertion at 3 gives the first, so typed text continues the run before it.
// Indices past the end give the last run. Inserting can add a run to the ring, so callers must not
// rely on an earlier head or run count.
XoBlock* XoParagraph::getBlockAt(int32_t index, bool for_insert, bool prefer_before) {
    if (m_blocks == nullptr && !ensureBlocks()) return nullptr;
    XoBlock* last = m_blocks->previous();
    if (!for_insert) {
        if (index == kXoParagraphNoIndex) index = 0;
        XoBlock* block = m_blocks;
        do {
            if (block->getIndex() <= index && index <= block->getEnd()) {
                if (index < block->getEnd() || (prefer_before && m_caret_after != 0)) return block;
                return block == last ? block : block->next();
            }
            block = block->next();
        } while (block != m_blocks);
        return last;
    }
    XoBlock* chosen = last;
    XoBlock* block = m_blocks;
    do {
        if (block->getIndex() <= index && index < block->getEnd()) {
            chosen = block;
            break;
        }
        if (index == block->getEnd()) {
            XoBlock* following = block->next();
            // An empty run at this spot takes the text ahead of the run that ends here. That is
            // how the run deleteRange leaves behind comes to style the next typed text.
            bool empty_next = following != m_blocks && following->getSize() == 0;
            if (!empty_next) {
                chosen = block;
                break;
            }
        }
        block = block->next();
    } while (block != m_blocks);
    if (!chosen->hasImage()) return chosen;
    // Text is never typed into an inline image: the run beside it takes it, or a new one.
    bool after = index > chosen->getIndex();
    if (after && chosen != last) return chosen->next();
    if (!after && chosen != m_blocks) return chosen->previous();
    // Copying the image run and then clearing its image source keeps its other attributes for the
    // typed text.
    auto* fresh = new (std::nothrow) XoBlock(*chosen);
    if (fresh == nullptr) return nullptr;
    fresh->setImageSource(nullptr);
    fresh->setRange(index, 0);
    if (after) {
        // The image is the last run here, so its next is the head; linking before the head puts
        // the new run at the ring's end.
        fresh->insertBefore(chosen->next());
    } else {
        fresh->insertBefore(chosen);
        // The image was the head, so the head has to move to the new run or the ring's order would
        // start at the image.
        m_blocks = fresh;
    }
    if (m_open_count > 0) fresh->open(owner().getTextFont());
    linesChanged();
    return fresh;
}

// --- editing ----------------------------------------------------------------------------------

bool XoParagraph::insertText(XoStringRef text, uint32_t start, uint32_t count) {
    uint32_t length = XoStringGetLength(m_text);
    uint32_t available = XoStringGetLength(text);
    start = std::min(start, available);
    count = std::min({count, available - start, kXoParagraphMaxLength - length});
    // Text goes in at the focused index, which is first brought into the range of the text.
    int32_t caret = std::clamp(m_focused_index, 0, int32_t(length));
    // Found before the text changes, so that no text is inserted without a run to hold it.
    XoBlock* target = getBlockAt(caret, true, false);
    if (target == nullptr) return false;
    if (count == 0) return true;
    if (!XoStringInsertSubstring(m_text, uint32_t(caret), text, XoRangeMake(start, count))) return false;
    // The receiving run grows; every later one moves. An empty run before the caret at the
    // head of the ring never moves past the inserted text.
    target->moveRange(0, int32_t(count));
    // With runs of 3 and 3 units and the caret at 3, inserting 2 units makes the first run 0 to 5
    // and moves the second to 5 to 8. The walk stops at the head, which is where the ring closes.
    for (XoBlock* block = target->next(); block != m_blocks; block = block->next())
        block->moveRange(int32_t(count), 0);
    m_focused_index = caret + int32_t(count);
    m_needs_layout = true;
    return true;
}

// Removes the units from start up to but not including end. An empty or out of range request
// changes nothing and still returns true, so true doesn't prove that text was removed. The mode
// decides which run is left at the deletion point: none in particular for a cut, an unformatted
// one for a plain delete, and otherwise one in the style of the deleted text.
bool XoParagraph::deleteRange(int32_t start, int32_t end, XoParagraphDeleteMode mode) {
    int32_t length = int32_t(XoStringGetLength(m_text));
    if (end > length || start < 0 || start >= end) return true;
    if (m_blocks == nullptr && !ensureBlocks()) return false;
    int32_t removed = end - start;
    XoBlock* point = nullptr; // the run left at the deletion point
    if (mode != kXoParagraphDeleteCut) {
        XoBlock* at = getBlockAt(start, false, false);
        if (at == nullptr) return false;
        if (mode == kXoParagraphDeletePlain) {
            // The plain run can only stand between runs, so a run that reaches across the start is
            // divided first.
            if (at->getIndex() < start && start < at->getEnd()) {
                XoBlock* after = nullptr;
                if (!at->split(start, after)) return false;
                at = after;
            }
            if (!makePlainBlock(start, 0, point)) return false;
            bool before_at = at->getIndex() >= start;
            point->insertBefore(before_at ? at : at->next());
            // The new run now precedes the old head and must become the head itself.
            if (before_at && at == m_blocks) m_blocks = point;
            if (m_open_count > 0) point->open(owner().getTextFont());
        } else if (at->getIndex() == start) {
            XoBlock* after = nullptr;
            if (!at->split(start, after)) return false;
            point = at; // the empty first part keeps the deleted text's style
        }
    }
    // The ranges below are worked out from the old start and end of each run, so one pass is
    // enough once the text is gone.
    if (!XoStringRemove(m_text, XoRangeMake(uint32_t(start), uint32_t(removed)))) return false;
    XoBlock* block = m_blocks;
    XoBlock* first_after = nullptr; // the first run cut at or after the start
    do {
        XoBlock* following = block->next();
        int32_t b_start = block->getIndex();
        int32_t b_end = block->getEnd();
        if (block == point || b_end <= start) {
            // before the deletion, or the run kept at its point
        } else if (b_start >= end) {
            block->moveRange(-removed, 0);
        } else if (b_start < start) {
            // overlaps the start: keeps what lies before it (and after the end, if it spans it)
            block->setRange(b_start, start - b_start + std::max(0, b_end - end));
        } else {
            // starts inside: keeps what lies after the end, from the start on
            block->setRange(start, std::max(0, b_end - end));
        }
        if (first_after == nullptr && block != point && b_end > start) first_after = block;
        block = following;
    } while (block != m_blocks);
    // After deleting 2 to 6, a caret at 7 moves to 3 and one at 5 falls back to 2. The selection
    // then collapses onto the caret.
    if (m_focused_index >= end)
        m_focused_index -= removed;
    else if (m_focused_index > start)
        m_focused_index = start;
    m_start_index = m_end_index = m_anchor_index = m_focused_index;
    // Empty runs from the deletion point to the end go, but the run kept at the point stays for
    // the next typed text.
    if (first_after != nullptr) {
        XoBlock* last = m_blocks->previous();
        for (XoBlock* walk = first_after;;) {
            bool at_last = walk == last;
            XoBlock* following = walk->next();
            if (walk->getSize() == 0 && walk != point && !m_blocks->isAlone()) {
                walk->removeFrom(m_blocks);
                delete walk;
            }
            if (at_last) break;
            walk = following;
        }
    }
    linesChanged();
    return true;
}

// Cuts the paragraph in two at index and returns the new second one, already linked behind this
// one, or null on failure. The index is clamped to the text, so either half may be empty.
XoParagraph* XoParagraph::split(int32_t index) {
    int32_t length = int32_t(XoStringGetLength(m_text));
    index = std::clamp(index, 0, length);
    if (m_blocks == nullptr && !ensureBlocks()) return nullptr;
    auto* after = new (std::nothrow) XoParagraph;
    if (after == nullptr || !after->isValid()) {
        delete after;
        return nullptr;
    }
    after->m_owner = m_owner;
    after->m_base_direction = m_base_direction;
    if (m_attributes != nullptr) {
        after->m_attributes = m_attributes->copy();
        if (after->m_attributes == nullptr) {
            delete after;
            return nullptr;
        }
        // The second half must not carry the explicit number as well. With the index at zero,
        // getListNumber counts on from the items before it.
        after->m_attributes->flags &= ~kXoParagraphHasListIndex;
        after->m_attributes->listIndex = 0;
        after->freeAttributesIfEmpty();
    }
    // A line feed right at the cut becomes the paragraph break itself: "ab\ncd" split at 2 gives
    // "ab" and "cd".
    int32_t skip = index < length && XoStringGetCharAtIndex(m_text, uint32_t(index)) == u'\n' ? 1 : 0;
    if (!XoStringAppendSubstring(after->m_text, m_text,
                                 XoRangeMake(uint32_t(index + skip), uint32_t(length - index - skip)))) {
        delete after;
        return nullptr;
    }
    // The run holding the index is divided (the one ending there when the index is the end).
    XoBlock* holder = getBlockAt(index, false, true);
    if (holder == nullptr) {
        delete after;
        return nullptr;
    }
    XoBlock* tail = nullptr;
    if (!holder->split(index, tail)) {
        delete after;
        return nullptr;
    }
    // Moves tail.. to the end of the ring into the new paragraph.
    while (tail != m_blocks) {
        XoBlock* following = tail->next();
        tail->removeFrom(m_blocks);
        tail->setParagraph(after);
        // Runs count from the start of their own paragraph, so a run at 7 moves to 5 after a cut
        // at 2.
        tail->moveRange(-index, 0);
        tail->appendTo(after->m_blocks);
        tail = following;
    }
    if (skip != 0) {
        // The dropped line feed leaves the runs.
        XoBlock* first = after->m_blocks;
        XoBlock* block = first;
        bool shrunk = false;
        do {
            // The line feed is the first unit of the moved text, so it belongs to the first run
            // that isn't empty. That run loses one unit and those after it start one earlier.
            if (!shrunk && block->getSize() > 0) {
                block->moveRange(0, -1);
                shrunk = true;
            } else if (shrunk) {
                block->moveRange(-1, 0);
            }
            block = block->next();
        } while (block != first);
        after->removeEmptyBlocks(nullptr);
    }
    if (!XoStringRemove(m_text, XoRangeMake(uint32_t(index), uint32_t(length - index)))) {
        delete after;
        return nullptr;
    }
    removeEmptyBlocks(nullptr);
    // The caret follows its text: with a cut at 2 and a dropped line feed, a caret at 4 becomes 1
    // in the new paragraph. The lower bound covers a caret that stood before the line feed.
    if (m_focused_index >= index) {
        after->m_focused_index = std::max(0, m_focused_index - index - skip);
        m_focused_index = 0;
    }
    if (m_open_count > 0) after->open(owner().getTextFont());
    // Linking before the next paragraph puts the new one directly after this one. If this is the
    // only paragraph, next() is this one and the two form a ring.
    after->insertBefore(next());
    linesChanged();
    return after;
}

// Takes over the text and runs of the next paragraph and deletes it, so pointers to that paragraph
// are invalid after a true return. A paragraph alone in its ring has nothing to join and returns
// false.
bool XoParagraph::join(bool keep_own_attributes) {
    XoParagraph* other = next();
    if (other == this) return false;
    uint32_t length = XoStringGetLength(m_text);
    uint32_t added = XoStringGetLength(other->m_text);
    // The sum is made in 64 bits so that it can't wrap round before the comparison.
    if (uint64_t(length) + added + 1 > 0x7FFFFFDEu) return false;
    if (m_blocks == nullptr && !ensureBlocks()) return false;
    if (other->m_blocks == nullptr && !other->ensureBlocks()) return false;
    if (!XoStringAppend(m_text, other->m_text)) return false;
    // An empty paragraph can take on the look of the one joined to it. The pointer is handed over
    // and cleared in the other, whose destructor would otherwise delete the attributes in use
    // here.
    if (!keep_own_attributes && length == 0) {
        delete m_attributes;
        m_attributes = other->m_attributes;
        other->m_attributes = nullptr;
    }
    while (other->m_blocks != nullptr) {
        XoBlock* block = other->m_blocks;
        block->removeFrom(other->m_blocks);
        // The two paragraphs may differ in open state, so each run is brought to the state of the
        // paragraph that receives it.
        if (block->isOpen() && m_open_count == 0) block->close();
        if (!block->isOpen() && m_open_count > 0) block->open(owner().getTextFont());
        block->setParagraph(this);
        block->moveRange(int32_t(length), 0);
        block->appendTo(m_blocks);
    }
    // The caret goes to the seam, where the joined text begins.
    m_focused_index = int32_t(length);
    other->unlink();
    delete other;
    removeEmptyBlocks(nullptr);
    linesChanged();
    return true;
}

// --- index operations -------------------------------------------------------------------------

int32_t XoParagraph::nextChar(int32_t index) const {
    int32_t length = int32_t(XoStringGetLength(m_text));
    if (index >= length) return length;
    // A grapheme may span several units, so the result can be more than index + 1. A negative
    // answer is treated as the end of the text.
    int32_t next = XoStringGetNextGraphemeBoundary(m_text, uint32_t(std::max(index, 0)));
    return next < 0 ? length : next;
}

int32_t XoParagraph::prevChar(int32_t index) const {
    if (index <= 0) return 0;
    int32_t previous = XoStringGetPreviousGraphemeBoundary(m_text, uint32_t(index));
    return previous < 0 ? 0 : previous;
}

// Shared by the four word functions. When no iterator can be made, the text can't be set or no
// boundary is found, the answer is the end of the text going forward and 0 going back, so callers
// get no error value.
int32_t XoParagraph::wordBoundary(int32_t index, bool forward) const {
    int32_t length = int32_t(XoStringGetLength(m_text));
    int32_t none = forward ? length : 0;
    XoBreakIteratorRef iterator = nullptr;
    if (!XoLocaleCreateBreakIterator(kXoBasicLocale, kXoBreakIteratorKindWord, iterator)) return none;
    int32_t boundary = -1;
    if (XoBreakIteratorSetText(iterator, m_text))
        boundary =
            forward ? XoBreakIteratorFollowing(iterator, index) : XoBreakIteratorPreceding(iterator, index);
    XoBreakIteratorRelease(iterator);
    return boundary < 0 ? none : boundary;
}

int32_t XoParagraph::nextWord(int32_t index) const {
    return wordBoundary(index, true);
}

int32_t XoParagraph::prevWord(int32_t index) const {
    return wordBoundary(index, false);
}

// The engine's locale is also the system's here: the host's locale settings would make word
// selection differ from machine to machine.
int32_t XoParagraph::nextWordLocal(int32_t index) const {
    return wordBoundary(index, true);
}

int32_t XoParagraph::prevWordLocal(int32_t index) const {
    return wordBoundary(index, false);
}

// Returns 0 outside the text, which can't be told apart from a zero character inside it.
XoCodepoint XoParagraph::codepointAt(int32_t index) const {
    if (index < 0 || uint32_t(index) >= XoStringGetLength(m_text)) return 0;
    return XoStringGetCodepointAtIndex(m_text, uint32_t(index));
}

// Steps over a surrogate pair as one: from a high surrogate at 4 it goes to 6, but not past the
// length. At or beyond the end it still returns index + 1, so a loop must test the length itself.
int32_t XoParagraph::nextCodepointIndex(int32_t index) const {
    if (index < 0) return 0;
    int32_t length = int32_t(XoStringGetLength(m_text));
    if (index < length) {
        XoUnichar unit = XoStringGetCharAtIndex(m_text, uint32_t(index));
        if (unit >= 0xD800 && unit <= 0xDBFF) return std::min(index + 2, length);
    }
    return index + 1;
}

// The mirror of the step forward: with a low surrogate at 5, index 6 goes back to 4. The test for
// index 2 keeps a lone low surrogate at the start from giving -1.
int32_t XoParagraph::prevCodepointIndex(int32_t index) const {
    if (index <= 0) return 0;
    int32_t length = int32_t(XoStringGetLength(m_text));
    if (index - 1 < length) {
        XoUnichar unit = XoStringGetCharAtIndex(m_text, uint32_t(index - 1));
        if (unit >= 0xDC00 && unit <= 0xDFFF && index >= 2) return index - 2;
    }
    return index - 1;
}

// Returns the index just after the break, which is where the next paragraph starts, or -1 if there
// is none. In "ab\ncd" a search from 0 gives 3 and a search from 3 gives -1. A lone carriage
// return doesn't count as a break.
int32_t XoParagraph::findParagraphBreak(XoStringRef string, int32_t from) {
    int32_t length = int32_t(XoStringGetLength(string));
    for (int32_t i = std::max(from, 0); i < length; ++i) {
        XoUnichar unit = XoStringGetCharAtIndex(string, uint32_t(i));
        if (unit == u'\n' || unit == 0x2029) return i + 1;
    }
    return -1;
}

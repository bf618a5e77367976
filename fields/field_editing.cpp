// The field's editing actions and their undo: a key's action code from the binding tables
// (field_key_bindings.h) carried out (typing, deleting, new paragraphs, tab, focus moves, caret
// movement, scrolling, select all, undo), and the undo records that typing and deleting leave
// in the engine's undo list: kind 6 an insertion (start, length, and the text it replaced),
// kind 4 a deletion (start, the deleted text or a deleted paragraph break), kind 5 a deletion
// undone. Replaying a record rewrites it to describe the reverse, so a second undo redoes.
// Cut and copy put the selection on the system clipboard as styled text; paste inserts the
// clipboard's paragraphs in place of the selection, one insertion record for both.
#include "fields/field.h"
#include "fields/field_key_bindings.h"
#include "fields/field_ranges.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/undo_list.h"
#include "script/parse/property_ids.h"
#include "services/clipboard/clipboard.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>
#include <new>

namespace {

enum : uint32_t {
    kUndoDeletion = 4,
    kUndoDeletionUndone = 5,
    kUndoInsertion = 6,
};

// The record's words: the start index, the second index, the flags and the length.
enum : uint32_t { kWordStart = 0, kWordSecond = 1, kWordFlags = 2, kWordLength = 3 };
constexpr uint32_t kFlagParagraphBreak = 1;

// The words are stored unsigned; reading and writing them through Word and SetWord keeps the
// conversion to signed indices in one place.
int32_t Word(const XoUndoRecord* record, uint32_t word) {
    return int32_t(record->data.words[word]);
}

void SetWord(XoUndoRecord* record, uint32_t word, int32_t value) {
    record->data.words[word] = uint32_t(value);
}

// The text length of a paragraph list: length plus 1 each, less the last separator.
int32_t ListLength(const XoParagraph* ring) {
    // An empty list has length 0. Paragraphs "ab" and "c" count 3 + 2 = 5 with their separators,
    // so the list length is 4: three letters and the break between them.
    return ring == nullptr ? 0 : XoFieldTextLength(ring) - 1;
}

XoParagraph* ListOf(const XoUndoRecord* record) {
    return static_cast<XoParagraph*>(record->list);
}

// undo hands the kinds that fail this test to XoControl, apart from kind 7, which it deals with
// before asking.
bool IsOwnKind(uint32_t kind) {
    return kind == kUndoDeletion || kind == kUndoDeletionUndone || kind == kUndoInsertion;
}

} // namespace

// --- undo records ------------------------------------------------------------------------------

int32_t XoField::caretIndex() const {
    // The index counts from the start of the whole text, with one place for each paragraph break.
    // With "ab" before it, a caret after the "c" of "cd" is at 3 + 1 = 4. Without text or a focus
    // paragraph the result is 0, which is also a real position.
    if (m_paragraphs == nullptr || m_focus_paragraph == nullptr) return 0;
    return XoFieldIndexOfParagraph(m_paragraphs, m_focus_paragraph) + m_focus_paragraph->getFocusedIndex();
}

// The copies form a new ring that belongs to the caller, who must delete it or hand it on to an
// undo record. The first and last paragraphs are copied only as far as the range reaches into
// them.
XoParagraph* XoField::copyRangeParagraphs(int32_t start, int32_t end) const {
    XoParagraph* copies = nullptr;
    bool ok =
        XoFieldVisitRange(m_paragraphs, start, end, [&](XoParagraph& paragraph, int32_t from, int32_t to) {
            XoParagraph* copy = paragraph.copyRange(from, to);
            // Returning false ends the visit, and the partial ring is then deleted below.
            if (copy == nullptr) return false;
            copy->appendTo(copies);
            return true;
        });
    if (!ok) XoParagraphDeleteRing(copies);
    return copies;
}

// Inserts copies of the ring and leaves the ring itself with the caller. Putting "X" and "Y" at 1
// in "ab" splits it into "a" and "b", places the copies between, then joins the ends to give "aX"
// and "Yb". The result, 3, is what the text has grown by: two letters and one break.
int32_t XoField::insertParagraphs(int32_t at, const XoParagraph* ring) {
    if (m_paragraphs == nullptr || ring == nullptr) return 0;
    int32_t from = at, to = at;
    // The lookup changes from and to into indices within the paragraph it returns, so the split
    // below uses from and not at.
    XoParagraph* head = XoFieldParagraphAtIndex(m_paragraphs, from, to);
    XoParagraph* tail = head->split(from);
    if (tail == nullptr) return 0;
    // Copies of the list go in between the two halves; the first joins the head and the last
    // the tail, each keeping the attributes it has.
    XoParagraph* last = head;
    const XoParagraph* source = ring;
    do {
        auto* copy = new (std::nothrow) XoParagraph(*source);
        if (copy == nullptr || !copy->isValid()) {
            delete copy;
            break;
        }
        copy->setOwner(this);
        // A copy must be in the same open state as the paragraphs around it, since it joins a list
        // that may already be on screen.
        if (head->isOpen()) copy->open(m_text_font);
        // Inserting before the tail each time keeps the copies in the order of the source.
        copy->insertBefore(tail);
        last = copy;
        source = source->next();
    } while (source != ring);
    // This has to be worked out before the first join. With a single copy, that join takes the
    // copy into the head, so last would point at a paragraph no longer in the list; the head then
    // stands in for it and is joined with the tail.
    bool single = last == head->next() && last->next() == tail;
    head->join(true);
    if (single) last = head;
    last->join(true);
    // Measured on the source ring, because the copies have by now been merged with the text around
    // them.
    return ListLength(ring);
}

// Call this after the text has gone in, with the index where it starts and its length. An empty
// insertion leaves the undo list as it was.
void XoField::recordInsertion(int32_t at, int32_t length) {
    if (Xoundolist == nullptr || length <= 0) return;
    XoUndoRecord* record = Xoundolist->getFirstObject() == this ? Xoundolist->getFirstRecord() : nullptr;
    // Only the newest record can be extended, and only if it belongs to this field. A record
    // starting at 5 with length 3 takes in a character typed at 8 and grows to length 4. The sum
    // is made in 64 bits so that it cannot overflow.
    if (record != nullptr && (record->kind == kUndoDeletion || record->kind == kUndoInsertion) &&
        int64_t(Word(record, kWordStart)) + Word(record, kWordLength) == at) {
        // Typing goes on where the last edit ended: one record for both.
        if (record->kind == kUndoDeletion) {
            // The deleted paragraphs stay on the record, so undoing the typing also brings back
            // the text it replaced.
            record->kind = kUndoInsertion;
            SetWord(record, kWordLength, length);
        } else {
            SetWord(record, kWordLength, Word(record, kWordLength) + length);
        }
        return;
    }
    // An edit that does not continue the last one starts afresh, and the older records go. If the
    // new record cannot be allocated the edit stands, but without an undo.
    Xoundolist->clear();
    auto* fresh = new (std::nothrow) XoUndoRecord;
    if (fresh == nullptr) return;
    fresh->kind = kUndoInsertion;
    SetWord(fresh, kWordStart, at);
    SetWord(fresh, kWordLength, length);
    Xoundolist->add(this, fresh);
}

// Takes over the removed ring: it goes to the new record, or is deleted here when there is no undo
// list or no memory for a record. The caller must not use it afterwards.
void XoField::recordDeletion(int32_t at, XoParagraph* removed, bool paragraph_break) {
    if (Xoundolist == nullptr) {
        XoParagraphDeleteRing(removed);
        return;
    }
    Xoundolist->clear();
    auto* record = new (std::nothrow) XoUndoRecord;
    if (record == nullptr) {
        XoParagraphDeleteRing(removed);
        return;
    }
    record->kind = kUndoDeletion;
    SetWord(record, kWordStart, at);
    // The flag matters to undo only when the record has no list; a record with paragraphs is
    // restored from those.
    SetWord(record, kWordFlags, paragraph_break ? int32_t(kFlagParagraphBreak) : 0);
    record->list = removed;
    Xoundolist->add(this, record);
}

void XoField::undo(XoUndoRecord* record) {
    // A text moved by a drop (field_drag.cpp).
    if (record != nullptr && record->kind == 7) {
        undoMove(record);
        return;
    }
    // A null record goes to the base class too, so the code below can rely on having one.
    if (record == nullptr || !IsOwnKind(record->kind)) {
        XoControl::undo(record);
        return;
    }
    if (m_paragraphs == nullptr) return;
    int32_t start = Word(record, kWordStart);
    int32_t text_length = XoFieldTextLength(m_paragraphs) - 1;
    // The text may be shorter now than when the record was made, so the start is kept within it.
    // The length used here leaves out the separator after the last paragraph.
    start = std::clamp(start, 0, text_length);
    XoParagraph* held = ListOf(record);
    switch (record->kind) {
    case kUndoInsertion: {
        // The inserted text goes (kept for the redo) and the text it replaced comes back.
        int32_t end = std::min(start + Word(record, kWordLength), text_length);
        // The text must be copied before replaceText takes it out, or there would be nothing left
        // to redo. Say "abc" was typed at 2 over "xy": the record has start 2, length 3 and list
        // "xy". Undo keeps "abc", restores "xy" and sets length 2; the next undo removes 2 to 4
        // and inserts "abc". The record works the same both ways, so its kind stays.
        XoParagraph* removed = end > start ? copyRangeParagraphs(start, end) : nullptr;
        replaceText(0, start, end, nullptr, true);
        // When the insertion replaced nothing the length becomes 0, so the next undo has nothing
        // to remove and only inserts the kept text.
        int32_t length = 0;
        if (held != nullptr) length = insertParagraphs(start, held);
        // insertParagraphs made its own copies, so the old ring is deleted here, before the
        // record's pointer to it is overwritten.
        XoParagraphDeleteRing(held);
        record->list = removed;
        SetWord(record, kWordLength, length);
        relayout(false);
        setSelection(start, start + length, false, false);
        break;
    }
    case kUndoDeletion:
        // The list stays on the record after its copies are inserted; deleting the text again
        // needs only its length.
        if (held != nullptr) {
            int32_t length = insertParagraphs(start, held);
            relayout(false);
            setSelection(start, start + length, false, false);
            record->kind = kUndoDeletionUndone;
        } else if ((Word(record, kWordFlags) & kFlagParagraphBreak) != 0) {
            // The deleted break comes back, selected.
            int32_t from = start, to = start;
            XoParagraph* paragraph = XoFieldParagraphAtIndex(m_paragraphs, from, to);
            paragraph->split(from);
            relayout(false);
            // The break counts as one character, hence a selection from start to start + 1.
            setSelection(start, start + 1, false, false);
            setState(true, kXoFieldStateEdited);
            record->kind = kUndoDeletionUndone;
        }
        break;
    case kUndoDeletionUndone: {
        // A record without a list stands for a lone paragraph break, which is one character long.
        int32_t length = held != nullptr ? ListLength(held) : 1;
        replaceText(0, start, std::min(start + length, text_length + 1), nullptr, true);
        record->kind = kUndoDeletion;
        break;
    }
    default:
        break;
    }
    // The order matters: the scrollbars depend on the new layout, and the caret can be scrolled
    // into view only once both are up to date.
    relayout(false);
    setScrollbars(false);
    scrollToCaret();
    redrawAll();
    // An undo carried out while the text-changed message is being sent does not signal again,
    // which would nest one message in another.
    if (!hasState(kXoFieldStateSendingTextChanged)) signalTextChanged();
}

void XoField::freeUndo(XoUndoRecord* record) {
    // The record's list of paragraphs is deleted by the undo list.
    XoControl::freeUndo(record);
}

// --- the clipboard --------------------------------------------------------------------------

XoParagraph* XoField::copySelectedParagraphs() const {
    if (m_paragraphs == nullptr) return nullptr;
    int32_t start = 0, end = 0;
    // An empty selection gives null just as a missing one does, so callers need a single test for
    // having nothing to copy. A ring that is returned belongs to the caller.
    if (!getSelectedRange(start, end, false) || end <= start) return nullptr;
    return copyRangeParagraphs(start, end);
}

bool XoField::selectionAsStyledData(XoDataRef& r_data) const {
    XoParagraph* selected = copySelectedParagraphs();
    if (selected == nullptr) return false;
    bool ok = XoStyledTextFromParagraphs(selected, r_data);
    // The paragraphs were only a step towards the styled text, so they go whether or not the
    // conversion worked.
    XoParagraphDeleteRing(selected);
    return ok;
}

bool XoField::copySelection() {
    if (Xoclipboard == nullptr) return false;
    XoAutoRef<XoData> styled;
    // The styled text is made before the clipboard is touched, so copying with nothing selected
    // leaves its contents alone.
    if (!selectionAsStyledData(styled.out())) return false;
    // One push for the clearing and the new text.
    Xoclipboard->lock();
    bool ok = Xoclipboard->clear() && Xoclipboard->addStyledText(styled.get());
    // unlock stands first in the expression so that it runs even when clearing or adding failed;
    // the other way round, a failure would leave the clipboard locked.
    return Xoclipboard->unlock() && ok;
}

bool XoField::cutSelection() {
    // The copy comes first, and if it fails nothing is deleted, so text is not lost without having
    // reached the clipboard.
    if (!copySelection()) return false;
    // In a locked field a cut amounts to a copy, and still counts as a success.
    if (hasFlag(kXoFieldFlagLockText) || m_focus_paragraph == nullptr) return true;
    hideCaret();
    deleteSelectedText();
    placeCaret(m_focus_paragraph, m_focus_paragraph->getFocusedIndex(), false);
    textEdited();
    showCaret();
    return true;
}

// Works only while the field is open and showing the text of the given card. The range becomes the
// field's selection and remains so after the copy.
bool XoField::copyRange(uint32_t card_id, int32_t start, int32_t end) {
    if (getOpenCount() == 0 || paragraphsForCard(card_id) != m_paragraphs || m_paragraphs == nullptr)
        return false;
    setSelection(start, end, false, false);
    return copySelection();
}

// Has the same conditions as copyRange, and because it goes through cutSelection, a locked field
// is copied from but not changed.
bool XoField::cutRange(uint32_t card_id, int32_t start, int32_t end) {
    if (getOpenCount() == 0 || paragraphsForCard(card_id) != m_paragraphs || m_paragraphs == nullptr)
        return false;
    setSelection(start, end, false, false);
    return cutSelection();
}

// With delete_after the ring is used up whatever the outcome, so each return goes through done,
// refusals included. Without it the caller keeps the ring, since only copies are inserted.
bool XoField::pasteParagraphs(XoParagraph* paragraphs, bool delete_after) {
    auto done = [&](bool result) {
        if (delete_after) XoParagraphDeleteRing(paragraphs);
        return result;
    };
    XoObjectHandle stack_handle;
    getStack(stack_handle);
    XoStack* stack = XoStack::From(stack_handle.get());
    if (paragraphs == nullptr || hasFlag(kXoFieldFlagLockText) || getOpenCount() == 0 ||
        m_paragraphs == nullptr || (stack != nullptr && stack->getCantModify()))
        return done(false);
    // A field without a caret takes the paste at the start of its text.
    if (m_focus_paragraph == nullptr) placeCaret(m_paragraphs, 0, false);
    // The paste is an edit of its own: the selection it replaces and the pasted text make one
    // insertion record, which typing before it does not join.
    if (Xoundolist != nullptr) Xoundolist->clear();
    hideCaret();
    deleteSelectedText();
    // Read after the deletion, because removing the selection moves the caret.
    int32_t at = caretIndex();
    int32_t length = insertParagraphs(at, paragraphs);
    recordInsertion(at, length);
    // The lookup turns caret from an index in the whole text into one within the paragraph found.
    // After "X" and "Y" are pasted at 1 in "ab", index 4 becomes index 1 in "Yb", just behind the
    // pasted text.
    int32_t caret = at + length, unused = caret;
    XoParagraph* last = XoFieldParagraphAtIndex(m_paragraphs, caret, unused);
    placeCaret(last, caret, false);
    textEdited();
    showCaret();
    return done(true);
}

// --- actions ----------------------------------------------------------------------------------

bool XoField::doKeyAction(uint32_t action, XoStringRef text, uint32_t key) {
    // The result tells whether the key was used up. A locked field uses up typing and deleting
    // keys without changing anything, while false leaves the key to the caller.
    bool shift = (Xomodifierstate & kXoEventModifierShift) != 0;
    bool control = (Xomodifierstate & kXoEventModifierControl) != 0;
    bool locked = hasFlag(kXoFieldFlagLockText);
    // The messages sent below run scripts that can delete the field, so this handle is checked
    // before any member is used after them.
    XoObjectHandle alive(this);
    switch (action) {
    case kXoFieldActionInsert:
        // Control combinations, Escape and keys without text are not typing, and are reported as
        // unused.
        if (control || text == nullptr || XoStringGetLength(text) == 0 || key == kXoKeyEscape) return false;
        if (!locked) typeText(text);
        return true;
    case kXoFieldActionDeleteBackward:
    case kXoFieldActionDeleteBackwardCodepoint:
    case kXoFieldActionDeleteBackwardWord:
    case kXoFieldActionDeleteForward:
    case kXoFieldActionDeleteForwardWord:
        if (!locked) deleteByAction(action);
        return true;
    case kXoFieldActionHelp:
        sendMessage(XoNAME("help"), nullptr);
        return true;
    case kXoFieldActionUndo:
        if (!locked && Xoundolist != nullptr) Xoundolist->undo();
        return true;
    case kXoFieldActionCut:
        if (locked)
            copySelection();
        else
            cutSelection();
        return true;
    case kXoFieldActionCopy:
        copySelection();
        return true;
    case kXoFieldActionPaste: {
        XoObject* pasted = nullptr;
        if (!locked && Xodispatcher != nullptr) Xodispatcher->paste(pasted, false);
        return true;
    }
    case kXoFieldActionNothing:
        return true;
    case kXoFieldActionTab:
        return tabAction(text, shift);
    case kXoFieldActionFocusFirst:
    case kXoFieldActionFocusLast:
    case kXoFieldActionFocusNext:
    case kXoFieldActionFocusPrevious:
        return moveFocus(action);
    case kXoFieldActionReturn:
    case kXoFieldActionReturnBefore: {
        uint32_t status = sendMessageWithInteger(XoNAME("rawKeyDown"), int32_t(key));
        if (!alive.isValid() || status == 1) return true;
        status = sendMessage(XoNAME(key == kXoKeyKeypadEnter ? "enterInField" : "returnInField"), nullptr);
        if (!alive.isValid() || status == 1 || status == 6 || status == 0) return true;
        // The lock is tested only after both messages, so scripts hear of Return in a locked field
        // as well.
        if (locked) return true;
        if (hasFlag(kXoFieldFlagAutoTab) && m_focus_paragraph != nullptr) {
            // On the last visible line, Return goes to the next control.
            XoParagraphRect caret = getCaretRectangle();
            XoRectangle area = getTextRect();
            // A further line must fit above the bottom edge with room to spare. With the area
            // ending at 110 and a caret 20 high, a caret at 70 gives 70 + 40 = 110 and moves the
            // focus, while one at 69 still makes a new paragraph.
            if (caret.y + 2 * caret.height >= area.y + area.height) return moveFocus(kXoFieldActionFocusNext);
        }
        newParagraph();
        // Stepping left over the new break puts the caret back in front of it.
        if (action == kXoFieldActionReturnBefore) moveCaretAction(kXoFieldActionLeft, false);
        return true;
    }
    case kXoFieldActionWheelUp:
    case kXoFieldActionWheelDown:
    case kXoFieldActionWheelRight:
    case kXoFieldActionWheelLeft:
    case kXoFieldActionScrollTop:
    case kXoFieldActionScrollPageUp:
    case kXoFieldActionScrollEnd:
    case kXoFieldActionScrollPageDown:
        return scrollByAction(action, shift);
    case kXoFieldActionCentreCaret: {
        XoParagraphRect caret = getCaretRectangle();
        XoRectangle area = getTextRect();
        // vscroll takes a distance, not a position. With the area at 10, a visible height of 100
        // and the caret at 160, the text moves by 160 - 60 = 100.
        vscroll(caret.y - (area.y + getVisibleHeight() / 2), true);
        return true;
    }
    case kXoFieldActionSelectAll:
        // The 1 taken off is the separator after the last paragraph, which is not part of the
        // selectable text.
        if (m_paragraphs != nullptr) setSelection(0, XoFieldTextLength(m_paragraphs) - 1, false, true);
        return true;
    default:
        return moveCaretAction(action, shift);
    }
}

// The script gets the tabKey message first and can stop the action. After that, a field with no
// tab stops or with locked text passes the focus on, backwards with Shift, and other fields have a
// tab typed into them.
bool XoField::tabAction(XoStringRef text, bool shift) {
    XoObjectHandle alive(this);
    uint32_t status = sendMessage(XoNAME("tabKey"), nullptr);
    if (!alive.isValid() || status == 1 || status == 6 || status == 0) return true;
    if (m_tab_count == 0 || hasFlag(kXoFieldFlagLockText))
        return moveFocus(shift ? kXoFieldActionFocusPrevious : kXoFieldActionFocusNext);
    XoAutoRef<XoString> tab;
    if (text != nullptr && XoStringGetLength(text) > 0)
        tab.reset(XoValueRetainAs(text));
    else if (!XoStringCreateWithNativeChars("\t", 1, tab.out()))
        return true;
    typeText(tab.get());
    return true;
}

bool XoField::moveFocus(uint32_t action) {
    XoCard* card = XoCard::From(getCard(0));
    if (card == nullptr) return false;
    switch (action) {
    case kXoFieldActionFocusFirst:
        card->focusFirst();
        break;
    case kXoFieldActionFocusLast:
        card->focusLast();
        break;
    case kXoFieldActionFocusNext:
        card->focusNext();
        break;
    default:
        card->focusPrevious();
        break;
    }
    return true;
}

bool XoField::scrollByAction(uint32_t action, bool shift) {
    bool vertical_wheel = action == kXoFieldActionWheelUp || action == kXoFieldActionWheelDown;
    bool horizontal_wheel = action == kXoFieldActionWheelRight || action == kXoFieldActionWheelLeft;
    if (vertical_wheel && m_vscrollbar == nullptr) return false;
    if (horizontal_wheel && m_hscrollbar == nullptr) return false;
    int32_t line = m_fixed_height != 0 ? m_fixed_height : getEffectiveTextHeight();
    if (vertical_wheel || horizontal_wheel) {
        // Shift swaps the axis: for a vertical wheel with Shift, false != true makes the scroll
        // horizontal, and a horizontal wheel with Shift scrolls vertically.
        bool horizontal = horizontal_wheel != shift;
        int32_t extent = horizontal ? getVisibleWidth() : getVisibleHeight();
        // One wheel step is 15 percent of the visible extent, rounded down: 30 for an extent of
        // 200.
        int32_t step = int32_t(extent * 15 / 100);
        bool forward = action == kXoFieldActionWheelDown || action == kXoFieldActionWheelRight;
        if (!forward) step = -step;
        if (horizontal)
            hscroll(step, true);
        else
            vscroll(step, true);
        // Sent after the scroll, so the message carries the new position.
        sendMessageWithInteger(XoNAME("scrollbarDrag"), horizontal ? m_hscroll : m_vscroll);
        return true;
    }
    switch (action) {
    case kXoFieldActionScrollTop:
        vscroll(-m_vscroll, true);
        break;
    case kXoFieldActionScrollPageUp:
        // A page is one line less than the visible height, so a line of the old view stays in
        // sight: 80 for a height of 100 and lines of 20.
        vscroll(-(getVisibleHeight() - line), true);
        break;
    case kXoFieldActionScrollEnd:
        vscroll(m_text_height, true);
        break;
    default:
        vscroll(getVisibleHeight() - line, true);
        break;
    }
    sendMessageWithInteger(XoNAME("scrollbarDrag"), m_vscroll);
    return true;
}

bool XoField::moveCaretAction(uint32_t action, bool extend) {
    if (m_focus_paragraph == nullptr) return false;
    int32_t line = m_fixed_height != 0 ? m_fixed_height : getEffectiveTextHeight();
    XoParagraphRect caret = getCaretRectangle();
    XoRectangle area = getTextRect();
    // Puts the caret at a point, or at the nearest end of the text when the point lies above or
    // below it. It returns false, with the caret unmoved, if no character is found there.
    auto place_at = [&](int32_t x, int32_t y) {
        XoParagraph* paragraph = nullptr;
        int32_t index = 0;
        // The y of the first line as scrolled now; it goes negative once the text has moved up far
        // enough.
        int32_t top = getTextOriginY() + m_top_margin - m_vscroll;
        if (y < top) {
            paragraph = m_paragraphs;
        } else if (y >= top + m_text_height) {
            // The paragraphs form a ring, so the one before the first is the last.
            paragraph = m_paragraphs->previous();
            index = int32_t(paragraph->getLength());
            // A point beyond the right edge keeps the end of the text as set above.
            if (x < area.x + area.width) {
                // Below the text, at an x: the last line's character there.
                if (!indexAtPoint(x, top + m_text_height - 1, paragraph, index)) return false;
            }
        } else if (!indexAtPoint(x, y, paragraph, index)) {
            return false;
        }
        placeCaret(paragraph, index, extend);
        scrollToCaret();
        return true;
    };
    switch (action) {
    case kXoFieldActionUp:
        return moveCaretByLine(-1, extend);
    case kXoFieldActionDown:
        return moveCaretByLine(1, extend);
    case kXoFieldActionPageUp:
    case kXoFieldActionPageDown: {
        // The inner max guards against dividing by a line height of 0, and the outer one makes a
        // page at least one line. A height of 100 with lines of 20 gives (100 - 20) / 20 = 4
        // lines.
        int32_t lines = std::max(1, (getVisibleHeight() - line) / std::max(line, 1));
        return moveCaretByLine(action == kXoFieldActionPageUp ? -lines : lines, extend);
    }
    case kXoFieldActionLineStart:
    case kXoFieldActionHomeLineStart:
        // An x far outside the area finds the start of the line, and half the caret's height down
        // keeps the point inside the caret's own line instead of on the border with the next.
        return place_at(area.x - 32767 / 2, caret.y + caret.height / 2);
    case kXoFieldActionLineEnd:
    case kXoFieldActionEndLineEnd:
        return place_at(area.x + 32767 / 2, caret.y + caret.height / 2);
    case kXoFieldActionTextStart:
        placeCaret(m_paragraphs, 0, extend);
        scrollToCaret();
        return true;
    case kXoFieldActionTextEnd:
        placeCaret(m_paragraphs->previous(), int32_t(m_paragraphs->previous()->getLength()), extend);
        scrollToCaret();
        return true;
    default:
        break;
    }
    // The test relies on the action codes from Left to SentenceEnd being one unbroken run of caret
    // moves; a code added between them would be passed to moveCaretBy.
    if (action < kXoFieldActionLeft || action > kXoFieldActionSentenceEnd) return false;
    return moveCaretBy(action, extend);
}

// Does not look at the lock itself: doKeyAction has tested it before calling.
void XoField::deleteByAction(uint32_t action) {
    // The code-point deletion (2) has no key in either table: it deletes as 1 does.
    bool forwards = action == kXoFieldActionDeleteForward || action == kXoFieldActionDeleteForwardWord;
    bool word = action == kXoFieldActionDeleteBackwardWord || action == kXoFieldActionDeleteForwardWord;
    deleteAtCaret(forwards, word);
}

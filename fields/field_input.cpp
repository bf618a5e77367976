// The field's answers to focus, keys and the mouse, headless: the caret and a selection that may
// span paragraphs (an anchor and the caret, each a paragraph and an index), typing, deleting,
// Return, caret movement by character, word, line and paragraph with Shift extending the
// selection, presses that place the caret and drags that select, and the scroll that keeps the
// caret in view. Windows reach these through the control's event operations, or directly through
// keyDown and the mouse entry points in card coordinates. The embedded scrollbars take the
// presses, double clicks, releases and moves on them before the text does.
#include "fields/field.h"
#include "fields/field_key_bindings.h"
#include "fields/field_ranges.h"

#include "controls/scrollbar.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "graphics/object_geometry.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "runtime/event_queue.h"
#include "stacks/stack.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The editing kinds of the paragraph operations.
enum : uint32_t {
    kMoveLeft = 23,
    kMoveWordLeft = 25,
    kMoveRight = 28,
    kMoveWordRight = 30,
    kDeleteBefore = 1,
    kDeleteWordBefore = 3,
    kDeleteAfter = 4,
    kDeleteWordAfter = 5,
};

// The units of a selection gesture.
enum : uint8_t {
    kUnitCharacters = 0,
    kUnitWords = 1,
    kUnitLines = 2,
};

} // namespace

// --- caret and selection ----------------------------------------------------------------------

void XoField::placeCaret(XoParagraph* paragraph, int32_t index, bool extend) {
    if (paragraph == nullptr) return;
    index = std::clamp(index, 0, int32_t(paragraph->getLength()));
    if (!extend || m_anchor_paragraph == nullptr) {
        m_anchor_paragraph = paragraph;
        m_anchor_index = index;
    }
    m_focus_paragraph = paragraph;
    paragraph->setFocusedIndex(index);
    applySelection();
    if (Xocaretfield.refersTo(this) || caretWanted()) showCaret();
}

// The paragraphs' shares of the selection from the anchor to the caret.
void XoField::applySelection() {
    if (m_paragraphs == nullptr || m_focus_paragraph == nullptr) return;
    XoParagraph *first = nullptr, *last = nullptr;
    int32_t first_index = 0, last_index = 0;
    getSelectionEnds(first, first_index, last, last_index);
    int32_t caret = m_focus_paragraph->getFocusedIndex();
    bool inside = false;
    for (XoParagraph* p = m_paragraphs;; p = p->next()) {
        if (p == first && p == last) {
            if (first_index == last_index)
                p->setSelectionRange(kXoParagraphNoIndex, kXoParagraphNoIndex, false, false);
            else
                p->setSelectionRange(first_index, last_index, false, false);
        } else if (p == first) {
            p->setSelectionRange(first_index, int32_t(p->getLength()), false, true);
            inside = true;
        } else if (p == last) {
            p->setSelectionRange(0, last_index, true, false);
            inside = false;
        } else if (inside) {
            p->setWholeSelected(true);
        } else if (p->isSelected()) {
            p->setSelectionRange(kXoParagraphNoIndex, kXoParagraphNoIndex, false, false);
        }
        if (p->next() == m_paragraphs) break;
    }
    m_focus_paragraph->setFocusedIndex(caret);
    redrawAll();
}

void XoField::getSelectionEnds(XoParagraph*& r_first, int32_t& r_first_index, XoParagraph*& r_last,
                               int32_t& r_last_index) const {
    r_first = m_anchor_paragraph;
    r_last = m_focus_paragraph;
    r_first_index = m_anchor_index;
    r_last_index = m_focus_paragraph->getFocusedIndex();
    if (r_first == r_last) {
        if (r_first_index > r_last_index) std::swap(r_first_index, r_last_index);
        return;
    }
    // The caret comes first when the walk from the top meets it before the anchor.
    for (XoParagraph* p = m_paragraphs;; p = p->next()) {
        if (p == r_last) {
            std::swap(r_first, r_last);
            std::swap(r_first_index, r_last_index);
            return;
        }
        if (p == r_first || p->next() == m_paragraphs) return;
    }
}

bool XoField::hasSelection() const {
    if (m_anchor_paragraph == nullptr || m_focus_paragraph == nullptr) return false;
    return m_anchor_paragraph != m_focus_paragraph || m_anchor_index != m_focus_paragraph->getFocusedIndex();
}

void XoField::clearSelection() {
    if (m_focus_paragraph == nullptr) return;
    m_anchor_paragraph = m_focus_paragraph;
    m_anchor_index = m_focus_paragraph->getFocusedIndex();
    applySelection();
}

bool XoField::getCaretPosition(XoParagraph*& r_paragraph, int32_t& r_index) const {
    if (m_focus_paragraph == nullptr) return false;
    r_paragraph = m_focus_paragraph;
    r_index = m_focus_paragraph->getFocusedIndex();
    return true;
}

XoParagraph* XoField::paragraphAtY(int32_t y, int32_t& r_top) const {
    r_top = getTextOriginY() + m_top_margin - m_vscroll;
    if (m_paragraphs == nullptr) return nullptr;
    XoParagraph* paragraph = m_paragraphs;
    while (true) {
        int32_t height = paragraph->getHeight(m_fixed_height);
        if (y < r_top + height || paragraph->next() == m_paragraphs) return paragraph;
        r_top += height;
        paragraph = paragraph->next();
    }
}

bool XoField::indexAtPoint(int32_t x, int32_t y, XoParagraph*& r_paragraph, int32_t& r_index) const {
    int32_t top = 0;
    XoParagraph* paragraph = paragraphAtY(y, top);
    if (paragraph == nullptr) return false;
    int32_t start = 0, end = 0;
    if (y < getTextOriginY() + m_top_margin - m_vscroll) {
        start = 0;
    } else {
        paragraph->getIndexAtPoint(x - getTextOriginX(), y - top, m_fixed_height, false, false, start, end);
    }
    r_paragraph = paragraph;
    r_index = start;
    return true;
}

XoParagraphRect XoField::getCaretRectangle() {
    XoParagraphRect rect;
    if (m_focus_paragraph == nullptr) return rect;
    rect = m_focus_paragraph->getCaretRect(-1, m_fixed_height, false, 0);
    rect.x += getTextOriginX();
    rect.y += getParagraphTop(m_focus_paragraph);
    return rect;
}

void XoField::scrollToCaret() {
    if (m_focus_paragraph == nullptr) return;
    XoParagraphRect caret = getCaretRectangle();
    XoRectangle area = getTextRect();
    // Where the first line's caret stands when the text is not scrolled.
    int32_t top = getTextOriginY() + m_top_margin + 1;
    if (caret.y < top) {
        vscroll(caret.y - top, true);
    } else if (caret.y + caret.height > area.y + area.height) {
        vscroll(caret.y + caret.height - (area.y + area.height) + 1, true);
    }
    if (caret.x < area.x + m_left_margin - 2) {
        hscroll(caret.x - (area.x + m_left_margin - 2), true);
    } else if (caret.x >= area.x + area.width - m_right_margin) {
        hscroll(caret.x - (area.x + area.width - m_right_margin) + 1, true);
    }
}

// --- editing ----------------------------------------------------------------------------------

void XoField::textEdited() {
    setState(true, kXoFieldStateEdited);
    relayout(false);
    scrollToCaret();
    redrawAll();
    signalTextChanged();
}

bool XoField::deleteSelectedText() {
    if (!hasSelection()) return false;
    XoParagraph *first = nullptr, *last = nullptr;
    int32_t first_index = 0, last_index = 0;
    getSelectionEnds(first, first_index, last, last_index);
    // The deleted text is kept for undo.
    int32_t start = XoFieldIndexOfParagraph(m_paragraphs, first) + first_index;
    int32_t end = XoFieldIndexOfParagraph(m_paragraphs, last) + last_index;
    recordDeletion(start, copyRangeParagraphs(start, end), false);
    if (first == last) {
        first->deleteRange(first_index, last_index, kXoParagraphDeleteCut);
    } else {
        first->deleteRange(first_index, int32_t(first->getLength()), kXoParagraphDeleteCut);
        // The paragraphs between go; the last one's remainder joins the first.
        while (first->next() != last) {
            XoParagraph* middle = first->next();
            middle->removeFrom(m_paragraphs);
            delete middle;
        }
        last->deleteRange(0, last_index, kXoParagraphDeleteCut);
        first->setFocusedIndex(first_index);
        first->join(true);
    }
    for (XoParagraph* p = m_paragraphs;; p = p->next()) {
        p->setSelectionRange(kXoParagraphNoIndex, kXoParagraphNoIndex, false, false);
        if (p->next() == m_paragraphs) break;
    }
    m_anchor_paragraph = m_focus_paragraph = first;
    m_anchor_index = first_index;
    first->setFocusedIndex(first_index);
    return true;
}

bool XoField::typeText(XoStringRef text) {
    if (m_focus_paragraph == nullptr || hasFlag(kXoFieldFlagLockText)) return false;
    deleteSelectedText();
    int32_t at = caretIndex();
    int32_t before = XoFieldTextLength(m_paragraphs);
    XoParagraph* last = m_focus_paragraph;
    m_focus_paragraph->insertTextWithBreaks(text, last);
    recordInsertion(at, XoFieldTextLength(m_paragraphs) - before);
    placeCaret(last, last->getFocusedIndex(), false);
    textEdited();
    return true;
}

bool XoField::deleteAtCaret(bool forwards, bool word) {
    if (m_focus_paragraph == nullptr || hasFlag(kXoFieldFlagLockText)) return false;
    if (deleteSelectedText()) {
        placeCaret(m_focus_paragraph, m_focus_paragraph->getFocusedIndex(), false);
        textEdited();
        return true;
    }
    XoParagraph* paragraph = m_focus_paragraph;
    uint32_t kind =
        forwards ? (word ? kDeleteWordAfter : kDeleteAfter) : (word ? kDeleteWordBefore : kDeleteBefore);
    XoParagraph* removed = nullptr;
    int32_t answer = paragraph->deleteChars(kind, &removed);
    if (answer < 0) {
        // At a paragraph's start: it joins the one before (nothing at the text's start).
        XoParagraphDeleteRing(removed);
        if (paragraph == m_paragraphs) return true;
        XoParagraph* before = paragraph->previous();
        int32_t at = int32_t(before->getLength());
        before->join(true);
        paragraph = before;
        paragraph->setFocusedIndex(at);
        m_focus_paragraph = m_anchor_paragraph = paragraph;
        recordDeletion(caretIndex(), nullptr, true);
    } else if (answer > 0) {
        XoParagraphDeleteRing(removed);
        if (paragraph->next() == m_paragraphs) return true;
        int32_t at = paragraph->getFocusedIndex();
        paragraph->join(true);
        paragraph->setFocusedIndex(at);
        recordDeletion(caretIndex(), nullptr, true);
    } else {
        recordDeletion(caretIndex(), removed, false);
    }
    placeCaret(paragraph, paragraph->getFocusedIndex(), false);
    textEdited();
    return true;
}

bool XoField::newParagraph() {
    if (m_focus_paragraph == nullptr || hasFlag(kXoFieldFlagLockText)) return false;
    deleteSelectedText();
    int32_t at = caretIndex();
    XoParagraph* after = m_focus_paragraph->splitAtCaret();
    if (after == nullptr) return false;
    // The break is typed text: it joins the typing around it in one undo record.
    recordInsertion(at, 1);
    placeCaret(after, 0, false);
    textEdited();
    return true;
}

bool XoField::moveCaretBy(uint32_t kind, bool extend) {
    if (m_focus_paragraph == nullptr) return false;
    if (!extend && hasSelection() && (kind == kMoveLeft || kind == kMoveRight)) {
        // An arrow collapses a selection to its side.
        bool left = kind == kMoveLeft;
        XoParagraph *first = nullptr, *last = nullptr;
        int32_t first_index = 0, last_index = 0;
        getSelectionEnds(first, first_index, last, last_index);
        bool anchor_first = first == m_anchor_paragraph && first_index == m_anchor_index;
        bool to_anchor = left == anchor_first;
        if (to_anchor) {
            placeCaret(m_anchor_paragraph, m_anchor_index, false);
        } else {
            placeCaret(m_focus_paragraph, m_focus_paragraph->getFocusedIndex(), false);
        }
        scrollToCaret();
        return true;
    }
    XoParagraph* paragraph = m_focus_paragraph;
    uint32_t code = paragraph->moveCaret(kind, false, m_cursor_movement == 1);
    // Off the start or the end: on into the neighbouring paragraph, where a motion by more
    // than a character goes on.
    bool off_start = code == 24 || code == 26 || code == 27 || code == 40;
    bool off_end = code == 29 || code == 31 || code == 32 || code == 44;
    if (off_start && paragraph != m_paragraphs) {
        paragraph = paragraph->previous();
        paragraph->setFocusedIndex(int32_t(paragraph->getLength()));
        if (code != 24) paragraph->moveCaret(kind, false, m_cursor_movement == 1);
    } else if (off_end && paragraph->next() != m_paragraphs) {
        paragraph = paragraph->next();
        paragraph->setFocusedIndex(0);
        if (code != 29) paragraph->moveCaret(kind, false, m_cursor_movement == 1);
    }
    placeCaret(paragraph, paragraph->getFocusedIndex(), extend);
    scrollToCaret();
    return true;
}

bool XoField::moveCaretByLine(int32_t lines, bool extend) {
    if (m_focus_paragraph == nullptr) return false;
    XoParagraphRect caret = getCaretRectangle();
    int32_t x = caret.x;
    int32_t y = caret.y + caret.height / 2;
    int32_t step = m_fixed_height != 0 ? m_fixed_height : std::max<int32_t>(caret.height + 2, 1);
    int32_t target = y + lines * step;
    int32_t top = getTextOriginY() + m_top_margin - m_vscroll;
    XoParagraph* paragraph = nullptr;
    int32_t index = 0;
    if (target < top) {
        paragraph = m_paragraphs;
        index = 0;
    } else if (target >= top + m_text_height) {
        paragraph = m_paragraphs->previous();
        index = int32_t(paragraph->getLength());
    } else if (!indexAtPoint(x, target, paragraph, index)) {
        return false;
    }
    placeCaret(paragraph, index, extend);
    scrollToCaret();
    return true;
}

// --- keys -------------------------------------------------------------------------------------

bool XoField::keyDown(XoStringRef text, uint32_t key) {
    if (hasState(kXoFieldStateImporting)) return false;
    // A key the input method let through ends its composition.
    endComposition(false, true);
    if (isListField() && listKeyDown(key)) return true;
    const XoFieldKeyBinding* table = Xoemacskeybindings ? kXoFieldEmacsBindings : kXoFieldStandardBindings;
    return doKeyAction(XoFieldLookupBinding(table, key, XoFieldBindingColumn(Xomodifierstate)), text, key);
}

bool XoField::handleKeyDown(XoStringRef text, uint32_t key) {
    XoObjectHandle alive(this);
    // Return, Enter and Tab go to the field's own actions, which send their messages; other keys
    // are offered to the script first (as an object's keys: a space types, it presses nothing).
    if (key == kXoKeyTab) {
        if (sendMessageWithInteger(XoNAME("rawKeyDown"), int32_t(key)) == 1 || !alive.isValid()) return true;
    } else if (key != kXoKeyReturn && key != kXoKeyKeypadEnter) {
        if (XoObject::handleKeyDown(text, key)) return true;
        if (!alive.isValid()) return true;
    }
    if (m_focus_paragraph == nullptr && !isListField()) return false;
    return keyDown(text, key);
}

// --- focus ------------------------------------------------------------------------------------

void XoField::focusIn() {
    if (getOpenCount() == 0 || hasState(kXoObjectStateFocused) || !hasFlag(kXoObjectFlagTraversalOn)) return;
    setState(true, kXoObjectStateFocused);
    // The focus border, or a list field's framed line.
    redrawAll();
    if (XoField* other = From(Xofocusfield.get()); other != nullptr && other != this) other->clearSelection();
    Xofocusfield.assign(this);
    setState(false, kXoFieldStateEdited);
    bool unlocked = !hasFlag(kXoFieldFlagLockText);
    if (hasFlag(kXoFieldFlagAutoTab) && !hasState(kXoFieldStateFocusByPress) && m_paragraphs != nullptr) {
        placeCaret(m_paragraphs, 0, false);
        placeCaret(m_paragraphs->previous(), int32_t(m_paragraphs->previous()->getLength()), true);
    }
    XoObjectHandle alive(this);
    sendMessage(XoNAME(unlocked && !hasFlag(kXoFieldFlagListBehavior) ? "openField" : "focusIn"), nullptr);
    if (!alive.isValid()) return;
    showCaret();
    activateInputMethod(true);
}

void XoField::focusOut() {
    if (!hasState(kXoObjectStateFocused)) return;
    releaseCursor();
    endComposition(false, true);
    activateInputMethod(false);
    // The focus border goes with the margin it stands in.
    redrawAll();
    setState(false, kXoObjectStateFocused);
    hideCaret();
    XoObjectHandle alive(this);
    const char* message = "focusOut";
    if (!hasFlag(kXoFieldFlagLockText) && !hasFlag(kXoFieldFlagListBehavior))
        message = hasState(kXoFieldStateEdited) ? "closeField" : "exitField";
    setState(false, kXoFieldStateEdited);
    sendMessage(XoNAME(message), nullptr);
    if (!alive.isValid()) return;
    if (Xofocusfield.refersTo(this) && !hasState(kXoObjectStateFocused) && !hasSelection())
        Xofocusfield.clear();
}

// --- the mouse --------------------------------------------------------------------------------

bool XoField::unitAtPoint(int32_t x, int32_t y, uint8_t unit, XoParagraph*& r_paragraph, int32_t& r_start,
                          XoParagraph*& r_end_paragraph, int32_t& r_end) const {
    int32_t top = 0;
    XoParagraph* paragraph = paragraphAtY(y, top);
    if (paragraph == nullptr) return false;
    r_paragraph = r_end_paragraph = paragraph;
    if (unit == kUnitLines) {
        // The whole line with its separator (the last one has none).
        r_start = 0;
        if (paragraph->next() != m_paragraphs) {
            r_end_paragraph = paragraph->next();
            r_end = 0;
        } else {
            r_end = int32_t(paragraph->getLength());
        }
        return true;
    }
    int32_t start = 0, end = 0;
    paragraph->getIndexAtPoint(x - getTextOriginX(), y - top, m_fixed_height, unit == kUnitWords, false,
                               start, end);
    r_start = start;
    r_end = unit == kUnitWords ? std::max(start, end) : start;
    return true;
}

bool XoField::mouseDownAt(int16_t x, int16_t y, uint16_t button) {
    setMousePosition(x, y);
    endComposition(false, true);
    setState(false, kXoFieldStateDragMayStart);
    if (button != 1 || m_paragraphs == nullptr) return false;
    // A press inside the selection keeps it: a drag may start (field_drag.cpp).
    if (pressMayStartDrag(x, y)) return true;
    Xopressfield.assign(this);
    setState(true, kXoFieldStateMouseDown);
    if (!hasState(kXoObjectStateFocused) && hasFlag(kXoObjectFlagTraversalOn) &&
        (!takeFocusByPress() || m_paragraphs == nullptr))
        return true;
    bool extend = (Xomodifierstate & kXoEventModifierShift) != 0;
    // The third press of a quick series selects the line.
    m_select_unit = Xomultipleclick && !extend ? kUnitLines : kUnitCharacters;
    XoParagraph *paragraph = nullptr, *end_paragraph = nullptr;
    int32_t index = 0, end = 0;
    if (!unitAtPoint(x, y, m_select_unit, paragraph, index, end_paragraph, end)) return false;
    if (extend && hasSelection()) {
        // Shift extends from the end away from the press, so that the selection grows toward it.
        XoParagraph *first = nullptr, *last = nullptr;
        int32_t first_index = 0, last_index = 0;
        getSelectionEnds(first, first_index, last, last_index);
        int32_t point = XoFieldIndexOfParagraph(m_paragraphs, paragraph) + index;
        int32_t start_index = XoFieldIndexOfParagraph(m_paragraphs, first) + first_index;
        int32_t end_index = XoFieldIndexOfParagraph(m_paragraphs, last) + last_index;
        if (point < start_index) {
            m_anchor_paragraph = last;
            m_anchor_index = last_index;
        } else if (point > end_index) {
            m_anchor_paragraph = first;
            m_anchor_index = first_index;
        }
    }
    if (m_select_unit == kUnitLines) {
        placeCaret(paragraph, index, false);
        placeCaret(end_paragraph, end, true);
    } else {
        placeCaret(paragraph, index, extend);
    }
    m_gesture_first = paragraph;
    m_gesture_first_index = index;
    m_gesture_last = end_paragraph;
    m_gesture_last_index = end;
    setState(true, kXoFieldStateSelecting);
    return true;
}

bool XoField::mouseMoveTo(int16_t x, int16_t y) {
    setMousePosition(x, y);
    if (!hasState(kXoFieldStateSelecting) || m_paragraphs == nullptr) return false;
    XoParagraph *paragraph = nullptr, *end_paragraph = nullptr;
    int32_t index = 0, end = 0;
    if (!unitAtPoint(x, y, m_select_unit, paragraph, index, end_paragraph, end)) return false;
    if (m_select_unit != kUnitCharacters && m_gesture_first != nullptr) {
        // By words or lines: the selection holds the first unit and the one under the mouse.
        int32_t point = XoFieldIndexOfParagraph(m_paragraphs, paragraph) + index;
        int32_t gesture_start =
            XoFieldIndexOfParagraph(m_paragraphs, m_gesture_first) + m_gesture_first_index;
        if (point < gesture_start) {
            m_anchor_paragraph = m_gesture_last;
            m_anchor_index = m_gesture_last_index;
            placeCaret(paragraph, index, true);
        } else {
            m_anchor_paragraph = m_gesture_first;
            m_anchor_index = m_gesture_first_index;
            placeCaret(end_paragraph, end, true);
        }
    } else {
        placeCaret(paragraph, index, true);
    }
    scrollToCaret();
    return true;
}

bool XoField::mouseUpAt(int16_t x, int16_t y, uint16_t button) {
    setMousePosition(x, y);
    if (!hasState(kXoFieldStateMouseDown)) return false;
    setState(false, kXoFieldStateMouseDown);
    bool selecting = hasState(kXoFieldStateSelecting);
    setState(false, kXoFieldStateSelecting);
    m_select_unit = kUnitCharacters;
    m_gesture_first = m_gesture_last = nullptr;
    XoObjectHandle alive(this);
    if (selecting) {
        sendMessage(XoNAME("selectionChanged"), nullptr);
        if (!alive.isValid()) return true;
        // The selected text is the selection clipboard's (other programs paste it).
        offerSelection();
        if (!alive.isValid()) return true;
        // The pointer rests over the new selection: the arrow shows that it can be dragged.
        if (hasState(kXoFieldStateCursorSet) && Xofocusfield.refersTo(this)) setDragCursor(x, y);
    }
    XoRectangle r = m_rect;
    bool inside = x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    if (hasFlag(kXoFieldFlagLockText) || !inside)
        sendMessageWithInteger(XoNAME(inside ? "mouseUp" : "mouseRelease"), button);
    return true;
}

bool XoField::handleDoubleDown(uint16_t button) {
    // A double click on a scrollbar is the scrollbar's second press, never a word.
    if (button == 1 && browsing() && scrollbarDoubleDown(button, m_hscrollbar, m_vscrollbar)) return true;
    if (button != 1 || hasFlag(kXoFieldFlagLockText) || m_paragraphs == nullptr)
        return XoControl::handleDoubleDown(button);
    // A double click selects the word under it, and a drag goes on by words.
    Xopressfield.assign(this);
    setState(true, kXoFieldStateMouseDown);
    XoParagraph *paragraph = nullptr, *end_paragraph = nullptr;
    int32_t start = 0, end = 0;
    if (!unitAtPoint(m_mouse_x, m_mouse_y, kUnitWords, paragraph, start, end_paragraph, end)) return true;
    m_select_unit = kUnitWords;
    m_gesture_first = paragraph;
    m_gesture_first_index = start;
    m_gesture_last = end_paragraph;
    m_gesture_last_index = end;
    placeCaret(paragraph, start, false);
    placeCaret(end_paragraph, end, true);
    setState(true, kXoFieldStateSelecting);
    return true;
}

bool XoField::handleDoubleUp(uint16_t button) {
    if (scrollbarDoubleUp(button, m_hscrollbar, m_vscrollbar)) return true;
    if (!hasState(kXoFieldStateMouseDown)) return XoControl::handleDoubleUp(button);
    return mouseUpAt(m_mouse_x, m_mouse_y, button);
}

bool XoField::scrollbarsTakeMove(int16_t x, int16_t y) {
    if (m_hscrollbar == nullptr && m_vscrollbar == nullptr) return false;
    if (!hasState(kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab)) {
        // Moves that belong to the field: a hidden or disabled one takes none, and while its
        // own press (a selection, a list's hilite, a link) or a drag runs they stay with it.
        if (!hasFlag(kXoObjectFlagVisible) || hasState(kXoFieldStateImporting)) return false;
        if (hasFlag(kXoObjectFlagDisabled) && browsing()) return false;
        if (hasState(kXoFieldStateMouseDown | kXoFieldStateDragMayStart) || m_pointer_press || m_middle_press)
            return false;
        if (Xodispatcher != nullptr && Xodispatcher->isDragging()) return false;
    }
    XoObjectHandle alive(this);
    if (!scrollbarMouseMove(x, y, m_hscrollbar, m_vscrollbar)) return false;
    // Over a scrollbar the pointer is no text pointer.
    if (alive.isValid()) releaseCursor();
    return true;
}

bool XoField::handleMouseMove(int16_t x, int16_t y) {
    XoObjectHandle alive(this);
    if (scrollbarsTakeMove(x, y)) return true;
    if (!alive.isValid()) return true;
    if (isPopupList()) {
        pointerMouseMove(x, y);
        return !alive.isValid() || XoControl::handleMouseMove(x, y);
    }
    if (m_pointer_press) return pointerMouseMove(x, y);
    if (hasState(kXoFieldStateDragMayStart) && dragMayStartMove(x, y)) return true;
    if (Xodispatcher != nullptr && Xodispatcher->isDragging()) {
        // A drag over the field: the drop caret follows the pointer.
        bool handled = XoControl::handleMouseMove(x, y);
        if (alive.isValid()) dropCaretAtMouse();
        if (alive.isValid()) updateCursor(x, y, handled);
        return handled;
    }
    if (hasState(kXoFieldStateSelecting)) {
        mouseMoveTo(x, y);
        // Held beyond the text, the selection goes on growing by the drag-scroll timer.
        if (pointerBeyondText()) scheduleDragScroll();
        return true;
    }
    bool handled = XoControl::handleMouseMove(x, y);
    if (alive.isValid()) updateCursor(x, y, handled);
    return handled;
}

bool XoField::browsing() {
    XoObjectHandle stack;
    getStack(stack);
    XoStack* owner = XoStack::From(stack.get());
    return owner == nullptr || owner->getTool(this) == kXoToolBrowse;
}

bool XoField::handleMouseDown(uint16_t button) {
    // A press on a scrollbar is the scrollbar's: the text, the focus and the clicked field stay.
    if (browsing() && scrollbarMouseDown(button, m_hscrollbar, m_vscrollbar)) return true;
    XoObjectHandle alive(this);
    // The click functions report on this field.
    Xoclickfield.assign(this);
    // The middle button over editable text in the browse tool sends nothing: its release pastes
    // the selection clipboard.
    XoObjectHandle stack_handle;
    getStack(stack_handle);
    XoStack* stack = XoStack::From(stack_handle.get());
    if (button == 2 && !hasFlag(kXoFieldFlagLockText) && !isListField() && stack != nullptr &&
        stack->getTool(this) == kXoToolBrowse) {
        m_middle_press = true;
        Xopressfield.assign(this);
        return true;
    }
    // Locked and list fields, and Control-presses (links), take the pointer path.
    if (hasFlag(kXoFieldFlagLockText) || isListField() || (Xomodifierstate & kXoEventModifierControl) != 0)
        return pointerMouseDown(m_mouse_x, m_mouse_y, button);
    return mouseDownAt(m_mouse_x, m_mouse_y, button) || XoControl::handleMouseDown(button);
}

bool XoField::handleMouseUp(uint16_t button, bool release) {
    if (scrollbarMouseUp(button, m_hscrollbar, m_vscrollbar)) {
        // A popup menu's list keys on from the line now at the top of its view.
        if (isPopupList() && m_paragraphs != nullptr) {
            int32_t top = 0;
            m_focus_paragraph = paragraphAtY(getTextOriginY() + m_top_margin, top);
        }
        return true;
    }
    if (button == 2 && m_middle_press) {
        m_middle_press = false;
        if (!release && XoRectContainsPoint(m_rect, m_mouse_x, m_mouse_y))
            pasteSelectionAt(m_mouse_x, m_mouse_y);
        return true;
    }
    if (m_pointer_press) return pointerMouseUp(m_mouse_x, m_mouse_y, button);
    if (hasState(kXoFieldStateDragMayStart)) return dragMayStartRelease(m_mouse_x, m_mouse_y);
    if (!hasState(kXoFieldStateMouseDown)) return XoControl::handleMouseUp(button, release);
    return mouseUpAt(m_mouse_x, m_mouse_y, button);
}

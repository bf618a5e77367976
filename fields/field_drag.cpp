// Dragging text within the engine. A press inside the selection of the focused, unlocked field
// only marks that a drag may start; a move of the drag distance with the button down starts a
// drag of the dispatcher (objects/dispatch_window_events.cpp), whose drag start reaches the field:
// it sends "dragStart" and, unless a handler answered, puts copies of its selected paragraphs on
// the drag board. A field under the drag whose text can change shows a drop caret that follows the
// pointer; the dispatcher's drop then moves the selection inside one field (one undo record of kind
// 7) or inserts the board's text into another (kind 6), and deletes it from the source for a move.
// A release without a drag places the caret at the press point.
#include "fields/field_drag.h"
#include "fields/field.h"
#include "fields/field_ranges.h"

#include "exec/interface_settings.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/undo_list.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "services/clipboard/clipboard.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

XoObjectHandle Xodragfield;

namespace {

constexpr uint32_t kUndoInsertion = 6;
constexpr uint32_t kUndoMove = 7;
// The record's words: the start index, the second index, the flags and the length.
enum : uint32_t { kWordStart = 0, kWordSecond = 1, kWordLength = 3 };

XoStack* StackOf(XoObject* object) {
    XoObjectHandle stack;
    object->getStack(stack);
    return XoStack::From(stack.get());
}

// The vertical step of the drag-scroll timer: a line.
int32_t ScrollStep(const XoField* field) {
    return field->getFixedHeight() != 0 ? int32_t(field->getFixedHeight()) : 13;
}

} // namespace

// --- the board ----------------------------------------------------------------------------------

void XoFieldDragBoardClear() {
    if (Xodragboard != nullptr) Xodragboard->clear();
}

bool XoFieldDragBoardPut(XoParagraph* ring) {
    XoAutoRef<XoData> pickled;
    bool made = ring != nullptr && XoStyledTextFromParagraphs(ring, pickled.out());
    XoParagraphDeleteRing(ring);
    // The clipboards are made on first use (an engine makes them at its start).
    if (!XoClipboardsCreate() || Xodragboard == nullptr) return false;
    Xodragboard->clear();
    return made && Xodragboard->addStyledText(pickled.get());
}

bool XoFieldDragBoardHasText() {
    return Xodragboard != nullptr && Xodragboard->hasTextCompatible();
}

XoParagraph* XoFieldDragBoardParagraphs(XoField* field) {
    if (!XoFieldDragBoardHasText()) return nullptr;
    return Xodragboard->copyAsParagraphs(field);
}

// --- the source ---------------------------------------------------------------------------------

bool XoField::pressMayStartDrag(int16_t x, int16_t y) {
    if (!Xofocusfield.refersTo(this) || hasFlag(kXoFieldFlagLockText) || isListField() ||
        (Xomodifierstate & kXoEventModifierShift) != 0 || Xomultipleclick || !pointInSelection(x, y))
        return false;
    setState(true, kXoFieldStateDragMayStart | kXoFieldStateMouseDown);
    m_press_x = x;
    m_press_y = y;
    Xopressfield.assign(this);
    return true;
}

bool XoField::dragMayStartMove(int16_t x, int16_t y) {
    if (!hasState(kXoFieldStateDragMayStart)) return false;
    // A release that never arrived (outside the window) ends what the press began.
    if ((Xobuttonstate & 1) == 0) {
        setState(false, kXoFieldStateDragMayStart | kXoFieldStateMouseDown);
        return false;
    }
    setMousePosition(x, y);
    if (std::abs(x - m_press_x) < int32_t(Xodragdelta) && std::abs(y - m_press_y) < int32_t(Xodragdelta))
        return true;
    XoStack* stack = StackOf(this);
    if (Xodispatcher == nullptr || stack == nullptr || Xodispatcher->isDragSource()) return true;
    // The drag starts from the press point: the card finds this field under it.
    XoObjectHandle alive(this);
    int16_t mx = m_mouse_x, my = m_mouse_y;
    setMousePosition(m_press_x, m_press_y);
    Xodispatcher->windowDragStart(stack);
    if (alive.isValid() && !Xodispatcher->isDragSource()) setMousePosition(mx, my);
    return true;
}

bool XoField::dragMayStartRelease(int16_t x, int16_t y) {
    if (!hasState(kXoFieldStateDragMayStart)) return false;
    setState(false, kXoFieldStateDragMayStart | kXoFieldStateMouseDown);
    // No drag came of the press: the caret goes where it was pressed.
    XoParagraph* paragraph = nullptr;
    int32_t index = 0;
    if (indexAtPoint(m_press_x, m_press_y, paragraph, index)) {
        placeCaret(paragraph, index, false);
        redrawAll();
    }
    XoObjectHandle alive(this);
    sendMessage(XoNAME("selectionChanged"), nullptr);
    if (alive.isValid()) setMousePosition(x, y);
    return true;
}

bool XoField::handleDragStart() {
    if (hasState(kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab)) return false;
    bool text_drag = hasState(kXoFieldStateDragMayStart);
    setState(false, kXoFieldStateDragMayStart | kXoFieldStateMouseDown | kXoFieldStateSelecting);
    XoObjectHandle alive(this);
    uint32_t status = sendMessage(XoNAME("dragStart"), nullptr);
    if (!alive.isValid()) return true;
    Xodragobject.assign(this);
    Xodragfield.assign(this);
    m_dragging_selection = false;
    // A handler that answered "dragStart" fills the board itself.
    if (status == kXoMessageStatusHandled) return true;
    if (!text_drag && !isListField()) return true;
    int32_t start = 0, end = 0;
    XoParagraph* copies = nullptr;
    if (isListField()) {
        std::vector<uint32_t> lines;
        getHilitedLines(lines);
        for (uint32_t line : lines) {
            const XoParagraph* paragraph = lineAt(line);
            auto* copy = paragraph != nullptr ? new (std::nothrow) XoParagraph(*paragraph) : nullptr;
            if (copy == nullptr) continue;
            copy->appendTo(copies);
        }
    } else if (getSelectedRange(start, end, false) && start < end) {
        copies = copyRangeParagraphs(start, end);
    }
    if (!XoFieldDragBoardPut(copies)) {
        Xoallowedactions = kXoDragActionNone;
        return true;
    }
    Xoallowedactions = kXoDragActionMove | kXoDragActionCopy;
    m_dragging_selection = !isListField();
    return true;
}

bool XoField::dragsSelection() const {
    return m_dragging_selection && Xodragfield.refersTo(const_cast<XoField*>(this));
}

void XoField::endTextDrag() {
    m_dragging_selection = false;
    if (Xodragfield.refersTo(this)) Xodragfield.clear();
    endDropCaret();
    if (XoStack* stack = StackOf(this)) stack->resetCursor(false);
}

// --- the destination ----------------------------------------------------------------------------

bool XoField::beginDropCaret() {
    if (hasFlag(kXoFieldFlagLockText) || getOpenCount() == 0 || m_paragraphs == nullptr ||
        !XoFieldDragBoardHasText())
        return false;
    setState(true, kXoFieldStateDragOver);
    setState(false, kXoObjectStatePressed);
    Xodragaction = kXoDragActionCopy;
    m_drop_index = -1;
    dropCaretAtMouse();
    return true;
}

void XoField::endDropCaret() {
    if (!hasState(kXoFieldStateDragOver)) return;
    setState(false, kXoFieldStateDragOver);
    redrawDropCaret();
    m_drop_index = -1;
}

void XoField::dropCaretAtMouse() {
    if (!hasState(kXoFieldStateDragOver)) return;
    XoParagraph* paragraph = nullptr;
    int32_t index = 0;
    int32_t at = m_drop_index;
    if (indexAtPoint(m_mouse_x, m_mouse_y, paragraph, index))
        at = XoFieldIndexOfParagraph(m_paragraphs, paragraph) + index;
    // Inside the engine a drop moves the text unless Control is down; from another program
    // unless Alt is down, and only when that program allows a move.
    bool inside = Xodispatcher != nullptr && Xodispatcher->isDragSource();
    bool copy =
        inside ? (Xomodifierstate & kXoEventModifierControl) != 0
               : (Xomodifierstate & kXoEventModifierAlt) != 0 || (Xoallowedactions & kXoDragActionMove) == 0;
    Xodragaction = copy ? kXoDragActionCopy : kXoDragActionMove;
    if (pointerBeyondText()) scheduleDragScroll();
    if (at == m_drop_index) return;
    redrawDropCaret();
    m_drop_index = at;
    redrawDropCaret();
}

// --- the drag-scroll timer ------------------------------------------------------------------------

bool XoField::pointerBeyondText() const {
    XoRectangle area = getTextRect();
    return m_mouse_y < area.y || m_mouse_y >= area.y + area.height;
}

void XoField::scheduleDragScroll() {
    // Only a field in a window scrolls by the timer: without one nobody holds the button.
    XoStack* stack = StackOf(this);
    if (Xoscreen == nullptr || stack == nullptr || !stack->hasWindow()) return;
    Xoscreen->cancelMessages(this, XoNAME("internal2"));
    Xoscreen->delayMessage(this, XoNAME("internal2"), double(std::max<uint32_t>(Xosyncrate, 1)));
}

void XoField::dragScrollTick() {
    // A selection or a drop caret that follows the pointer beyond the text rectangle scrolls the
    // text toward it, a step each sync interval, until the pointer is back or the drag is over.
    if (getOpenCount() == 0 || !pointerBeyondText()) return;
    if (hasState(kXoFieldStateSelecting)) {
        mouseMoveTo(m_mouse_x, m_mouse_y);
    } else if (hasState(kXoFieldStateDragOver)) {
        XoRectangle area = getTextRect();
        vscroll(m_mouse_y < area.y ? -ScrollStep(this) : ScrollStep(this), true);
        dropCaretAtMouse();
    } else {
        return;
    }
    scheduleDragScroll();
}

XoRectangle XoField::getDropCaretBox() {
    if (!hasState(kXoFieldStateDragOver) || m_drop_index < 0 || m_paragraphs == nullptr)
        return XoRectangle{0, 0, 0, 0};
    int32_t from = m_drop_index, to = m_drop_index;
    XoParagraph* paragraph = XoFieldParagraphAtIndex(m_paragraphs, from, to);
    if (paragraph == nullptr) return XoRectangle{0, 0, 0, 0};
    XoParagraphRect caret = paragraph->getCaretRect(from, m_fixed_height, false, 0);
    int32_t x = getTextOriginX() + caret.x;
    int32_t y = getParagraphTop(paragraph) + caret.y;
    XoRectangle area = getTextRect();
    int32_t left = std::max<int32_t>(x, area.x), right = std::min<int32_t>(x + 1, area.x + area.width);
    int32_t top = std::max<int32_t>(y - 1, area.y);
    int32_t bottom = std::min<int32_t>(y + caret.height + 1, area.y + area.height);
    if (right <= left || bottom <= top) return XoRectangle{0, 0, 0, 0};
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

void XoField::redrawDropCaret() {
    XoRectangle box = getDropCaretBox();
    if (box.width == 0 || box.height == 0) return;
    if (XoStack* stack = StackOf(this)) XoRedrawDirtyStackRect(stack, box);
}

int32_t XoField::getDropIndex() const {
    return hasState(kXoFieldStateDragOver) ? std::max(m_drop_index, 0) : -1;
}

// --- the drop -----------------------------------------------------------------------------------

bool XoField::canTakeDrop() const {
    return getOpenCount() > 0 && m_paragraphs != nullptr && !hasFlag(kXoFieldFlagLockText);
}

bool XoField::moveSelectionTo(int32_t index) {
    if (!canTakeDrop() || Xoundolist == nullptr) return false;
    int32_t start = 0, end = 0;
    if (!getSelectedRange(start, end, false) || start >= end) return false;
    XoParagraph* moved = copyRangeParagraphs(start, end);
    if (moved == nullptr) return false;
    int32_t length = end - start;
    // A drop after the selection lands where the text stands once the selection is gone.
    if (index >= end) index -= length;
    index = std::clamp(index, 0, XoFieldTextLength(m_paragraphs) - 1 - length);
    replaceText(0, start, end, nullptr, true);
    int32_t inserted = insertParagraphs(index, moved);
    XoParagraphDeleteRing(moved);
    Xoundolist->clear();
    if (auto* record = new (std::nothrow) XoUndoRecord) {
        record->kind = kUndoMove;
        record->data.words[kWordStart] = uint32_t(index);
        record->data.words[kWordSecond] = uint32_t(start);
        record->data.words[kWordLength] = uint32_t(inserted);
        Xoundolist->add(this, record);
    }
    relayout(false);
    setScrollbars(false);
    setSelection(index, index + inserted, false, true);
    setState(true, kXoFieldStateEdited);
    return true;
}

bool XoField::insertDropAt(int32_t index, const XoParagraph* ring) {
    if (!canTakeDrop() || ring == nullptr) return false;
    index = std::clamp(index, 0, XoFieldTextLength(m_paragraphs) - 1);
    if (Xoundolist != nullptr) Xoundolist->clear();
    int32_t inserted = insertParagraphs(index, ring);
    recordInsertion(index, inserted);
    relayout(false);
    setScrollbars(false);
    // The field that took the drop has the text focus, the dropped text selected.
    setSelection(index, index + inserted, true, true);
    setState(true, kXoFieldStateEdited);
    return true;
}

bool XoField::deleteDraggedRange(int32_t start, int32_t end) {
    if (!canTakeDrop() || start >= end) return false;
    replaceText(0, start, end, nullptr, true);
    setState(true, kXoFieldStateEdited);
    return true;
}

void XoField::undoMove(XoUndoRecord* record) {
    if (m_paragraphs == nullptr) return;
    int32_t at = int32_t(record->data.words[kWordStart]);
    int32_t back = int32_t(record->data.words[kWordSecond]);
    int32_t length = int32_t(record->data.words[kWordLength]);
    int32_t total = XoFieldTextLength(m_paragraphs) - 1;
    at = std::clamp(at, 0, total);
    int32_t end = std::min(at + length, total);
    // The moved text goes back to where it came from; the record then describes the redo.
    XoParagraph* moved = end > at ? copyRangeParagraphs(at, end) : nullptr;
    replaceText(0, at, end, nullptr, true);
    back = std::clamp(back, 0, XoFieldTextLength(m_paragraphs) - 1);
    int32_t inserted = moved != nullptr ? insertParagraphs(back, moved) : 0;
    XoParagraphDeleteRing(moved);
    record->data.words[kWordStart] = uint32_t(back);
    record->data.words[kWordSecond] = uint32_t(at);
    record->data.words[kWordLength] = uint32_t(inserted);
    relayout(false);
    setScrollbars(false);
    setSelection(back, back + inserted, false, false);
    scrollToCaret();
    redrawAll();
    if (!hasState(kXoFieldStateSendingTextChanged)) signalTextChanged();
}

bool XoField::lastUndoIsOwn(uint32_t kind) const {
    return Xoundolist != nullptr && Xoundolist->getFirstObject() == this &&
           Xoundolist->getFirstRecord() != nullptr && Xoundolist->getFirstRecord()->kind == kind;
}

bool XoField::lastUndoIsInsertion() const {
    return lastUndoIsOwn(kUndoInsertion);
}

// The field's cursors. In the browse tool the editable text shows the text cursor: the first move
// over the text rectangle raises the stack's field-cursor count (the tool's cursor is then the
// I-beam) and marks the field with the cursor state bit; a move off the text, a scrollbar taking
// the pointer, the mouse leaving or the focus going lower it again. Over the selection of the
// focused field the arrow shows that a press there drags the text: the field sets the stack's
// keepCursor so that the stack's own reset on each move leaves the arrow alone. A script's cursor
// (the cursor property, the busy cursor) still wins: the stack shows it in place of either.
#include "fields/field.h"
#include "fields/field_ranges.h"

#include "controls/scrollbar.h"
#include "graphics/object_geometry.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "runtime/display.h"
#include "stacks/stack.h"

namespace {

XoStack* StackOf(const XoField* field) {
    XoObjectHandle stack;
    const_cast<XoField*>(field)->getStack(stack);
    return XoStack::From(stack.get());
}

} // namespace

bool XoField::pointInSelection(int16_t x, int16_t y) const {
    int32_t start = 0, end = 0;
    if (!getSelectedRange(start, end, false) || start == end) return false;
    XoParagraph* paragraph = nullptr;
    int32_t index = 0;
    if (!indexAtPoint(x, y, paragraph, index)) return false;
    int32_t at = XoFieldIndexOfParagraph(m_paragraphs, paragraph) + index;
    return at >= start && at < end;
}

void XoField::updateCursor(int16_t x, int16_t y, bool handled) {
    XoStack* stack = StackOf(this);
    if (stack == nullptr) return;
    if (hasFlag(kXoFieldFlagLockText) || isListField()) {
        releaseCursor();
        return;
    }
    // While a drag is over the field the drop caret shows where the text goes: no drag cursor.
    if (Xodispatcher != nullptr && Xodispatcher->isDragging()) {
        if (hasState(kXoFieldStateCursorSet) && stack->getKeepCursor()) {
            stack->setKeepCursor(false);
            stack->resetCursor(false);
        }
        return;
    }
    XoRectangle text = getTextRect();
    bool over_text = handled && stack->getTool(this) == kXoToolBrowse && XoRectContainsPoint(text, x, y);
    if (!over_text) {
        releaseCursor();
        return;
    }
    if (!hasState(kXoFieldStateCursorSet)) {
        setState(true, kXoFieldStateCursorSet);
        stack->raiseFieldCursor();
    }
    if (Xofocusfield.refersTo(this)) setDragCursor(x, y);
}

void XoField::setDragCursor(int16_t x, int16_t y) {
    XoStack* stack = StackOf(this);
    if (stack == nullptr || !hasState(kXoFieldStateCursorSet)) return;
    if (pointInSelection(x, y)) {
        stack->setKeepCursor(true);
        stack->setCursor(kXoCursorArrow, false);
    } else if (stack->getKeepCursor()) {
        stack->setKeepCursor(false);
        stack->resetCursor(false);
    }
}

void XoField::releaseCursor() {
    // Only the field that set the cursor gives it back (another field may manage it now).
    if (!hasState(kXoFieldStateCursorSet)) return;
    setState(false, kXoFieldStateCursorSet);
    XoStack* stack = StackOf(this);
    if (stack == nullptr) return;
    stack->setKeepCursor(false);
    stack->lowerFieldCursor();
}

void XoField::handleMouseLeave() {
    releaseCursor();
    // A scrollbar that still held the mouse is released, so that it tracks nothing more.
    if (XoControl* bar = grabbingScrollbar(m_hscrollbar, m_vscrollbar); bar != nullptr) {
        setState(false, kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab);
        XoObjectHandle alive(this);
        bar->handleMouseUp(1, true);
        if (!alive.isValid()) return;
    }
    setState(false, kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab);
    XoControl::handleMouseLeave();
}

// The mouse on the embedded scrollbars of scrolling controls (fields and groups): a press on a
// shown scrollbar grabs it (the control's grab bit) until the release, the grabbing scrollbar
// takes the moves in between, and the control reads its scroll back from the scrollbars after
// each event the scrollbar took. A move over a scrollbar that nothing grabs is the control's.
#include "objects/control.h"

#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "stacks/stack.h"

#include <initializer_list>

namespace {

// The right and bottom edges are outside: a rectangle at x 5 with width 10 takes x from 5 to 14.
bool Contains(const XoRectangle& rect, int16_t x, int16_t y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

uint32_t GrabBit(bool horizontal) {
    return horizontal ? kXoControlStateHScrollbarGrab : kXoControlStateVScrollbarGrab;
}

} // namespace

// The answer is null when nothing is grabbed, but also when the grab bit is set and the caller has
// no such scrollbar any more, so callers test the pointer separately from the bit.
XoControl* XoControl::grabbingScrollbar(XoControl* hbar, XoControl* vbar) const {
    if (hasState(kXoControlStateHScrollbarGrab)) return hbar;
    if (hasState(kXoControlStateVScrollbarGrab)) return vbar;
    return nullptr;
}

bool XoControl::scrollbarMouseMove(int16_t x, int16_t y, XoControl* hbar, XoControl* vbar) {
    XoObjectHandle alive(this);
    // During a grab the position is not tested, so a thumb can still be dragged when the mouse has
    // left the scrollbar.
    if (hasState(kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab)) {
        XoControl* bar = grabbingScrollbar(hbar, vbar);
        if (bar != nullptr) {
            bar->handleMouseMove(x, y);
            // The scrollbar's handler may have deleted this control. The move has been dealt with,
            // so the answer is true, and no member is read after that.
            if (!alive.isValid()) return true;
            readScrollbars();
            if (!alive.isValid()) return true;
        }
        setMousePosition(x, y);
        sendMessageWithTwoIntegers(XoNAME("mouseMove"), x, y);
        return true;
    }
    bool group = getTypeCode() == kXoObjectTypeGroup;
    XoObjectHandle stack;
    getStack(stack);
    XoStack* owner = XoStack::From(stack.get());
    // Without a stack there is no tool to ask, and the control behaves as when browsing.
    bool browsing = owner == nullptr || owner->getTool(this) == kXoToolBrowse;
    // A selected control is being edited, so its scrollbars do not take the move. A group gets
    // here under any tool, other controls only while browsing.
    if (!hasState(kXoObjectStateSelected) && (group || browsing))
        for (XoControl* bar : {hbar, vbar}) {
            if (bar == nullptr || !Contains(bar->getRect(), x, y)) continue;
            setMousePosition(x, y);
            XoNameRef message = moveMessage();
            if (group) {
                // Over a group's scrollbar the message goes to the card and not to the group. The
                // move counts as taken even if there is no card.
                if (XoObject* card = getOwningCard(); card != nullptr)
                    card->sendMessageWithTwoIntegers(message, x, y);
                return true;
            }
            // The control is under the mouse over its scrollbar as over the rest of it.
            if (!Xomousecontrol.refersTo(this)) {
                mouseEnter();
                if (!alive.isValid()) return true;
            }
            sendMessageWithTwoIntegers(message, x, y);
            return true;
        }
    // The mouse is over neither scrollbar, so both are told that it has left, and the false answer
    // lets the control treat the move as its own.
    for (XoControl* bar : {hbar, vbar}) {
        if (bar == nullptr) continue;
        bar->handleMouseLeave();
        if (!alive.isValid()) return false;
    }
    return false;
}

bool XoControl::scrollbarMouseDown(uint16_t button, XoControl* hbar, XoControl* vbar) {
    return scrollbarPress(button, false, hbar, vbar);
}

bool XoControl::scrollbarDoubleDown(uint16_t button, XoControl* hbar, XoControl* vbar) {
    return scrollbarPress(button, true, hbar, vbar);
}

bool XoControl::scrollbarMouseUp(uint16_t button, XoControl* hbar, XoControl* vbar) {
    return scrollbarRelease(button, false, hbar, vbar);
}

bool XoControl::scrollbarDoubleUp(uint16_t button, XoControl* hbar, XoControl* vbar) {
    return scrollbarRelease(button, true, hbar, vbar);
}

// Serves single and double presses. The horizontal scrollbar is tried first, so it wins if the two
// overlap. A false answer means that the press was on neither.
bool XoControl::scrollbarPress(uint16_t button, bool twice, XoControl* hbar, XoControl* vbar) {
    for (bool horizontal : {true, false}) {
        XoControl* bar = horizontal ? hbar : vbar;
        if (bar == nullptr || !Contains(bar->getRect(), m_mouse_x, m_mouse_y)) continue;
        // Set before the scrollbar gets any event, so that moves arriving from now on are already
        // routed to it by scrollbarMouseMove.
        setState(true, GrabBit(horizontal));
        XoObjectHandle alive(this);
        // The scrollbar is first given the mouse position, as the press that follows carries only
        // a button.
        bar->handleMouseMove(m_mouse_x, m_mouse_y);
        if (alive.isValid()) twice ? bar->handleDoubleDown(button) : bar->handleMouseDown(button);
        if (alive.isValid()) readScrollbars();
        return true;
    }
    return false;
}

bool XoControl::scrollbarRelease(uint16_t button, bool twice, XoControl* hbar, XoControl* vbar) {
    if (!hasState(kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab)) return false;
    // Looked up before the bits are cleared, because grabbingScrollbar reads them. They are
    // cleared before the release is passed on, so the grab is over even if the handler deletes the
    // control.
    XoControl* bar = grabbingScrollbar(hbar, vbar);
    setState(false, kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab);
    // The scrollbar has gone since the press. The grab has still ended and the release still
    // belongs to it, so the control does not see it as its own.
    if (bar == nullptr) return true;
    XoObjectHandle alive(this);
    twice ? bar->handleDoubleUp(button) : bar->handleMouseUp(button, false);
    if (alive.isValid()) readScrollbars();
    return true;
}

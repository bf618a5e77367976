// The scrollbar's input: presses on the arrows, the page areas and the thumb, the auto-repeat of
// arrows and pages while the button is held, thumb drags, the middle-button jump, releases and
// the keys.
#include "controls/scrollbar.h"

#include "exec/interface_settings.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "runtime/display.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The tool the bar works under: an embedded bar always counts as browsing.
uint32_t ToolOf(XoScrollbar* bar) {
    if (bar->hasState(kXoObjectStateEmbedded)) return kXoToolBrowse;
    XoObjectHandle stack;
    bar->getStack(stack);
    XoStack* real = XoStack::From(stack.get());
    // A bar that lies in no stack has no tool to ask for and counts as browsing as well.
    return real != nullptr ? real->getTool(bar) : uint32_t(kXoToolBrowse);
}

bool NameIs(XoNameRef name, const char* text) {
    return XoNameIsEqualToCaseless(name, XoNAME(text));
}

// The coordinate along the bar and the start and length of a rectangle along it.
struct Axis {
    // Callers set this from the bar's own rectangle as wider than tall, so a square bar counts as
    // vertical.
    bool horizontal;
    int32_t along(int16_t x, int16_t y) const { return horizontal ? x : y; }
    int32_t start(const XoRectangle& r) const { return horizontal ? r.x : r.y; }
    int32_t length(const XoRectangle& r) const { return horizontal ? r.width : r.height; }
    int32_t breadth(const XoRectangle& r) const { return horizontal ? r.height : r.width; }
};

} // namespace

// The ends are tested before the thumb, so an arrow wins where the two meet. With a horizontal bar
// rectangle at x 10, 200 wide and 20 high, an arrow is 19 long: x below 29 is the decreasing arrow
// and x above 191 the increasing one. What is left falls to the page areas on either side of the
// thumb. A point on the thumb gives kXoScrollbarTrackNone, which handleMouseDown turns into a
// drag.
uint32_t XoScrollbar::findPart(int16_t x, int16_t y) const {
    Axis axis{m_rect.width > m_rect.height};
    XoRectangle bar = getBarRect();
    int32_t p = axis.along(x, y);
    // With a length of 0 the scale has no arrows: just a point outside the bar rectangle can then
    // give a line or end mode.
    int32_t arrow = getStyle() == kXoScrollbarStyleScale ? 0 : axis.breadth(bar) - 1;
    bool shift = (Xomodifierstate & kXoEventModifierShift) != 0;
    if (p < axis.start(bar) + arrow) return shift ? kXoScrollbarTrackBeginning : kXoScrollbarTrackLineDec;
    if (p > axis.start(bar) + axis.length(bar) - arrow)
        return shift ? kXoScrollbarTrackEnd : kXoScrollbarTrackLineInc;
    XoRectangle thumb = getThumbRect(m_thumb_pos);
    if (p < axis.start(thumb)) return kXoScrollbarTrackPageDec;
    if (p > axis.start(thumb) + axis.length(thumb)) return kXoScrollbarTrackPageInc;
    return kXoScrollbarTrackNone;
}

// The pressed state is set before the first message goes out and stays until handleMouseUp clears
// it, so a further press in between is refused with false. A message can run a script that deletes
// the bar, hence the alive handle: test it after a send, before touching a member again.
bool XoScrollbar::handleMouseDown(uint16_t button) {
    if (hasState(kXoObjectStatePressed)) return false;
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseDown(button);
    setState(true, kXoObjectStatePressed);
    XoObjectHandle alive(this);
    if (Look() != kXoLookAndFeelMacintosh && hasFlag(kXoObjectFlagTraversalOn) &&
        !hasState(kXoObjectStateFocused))
        if (XoCard* card = XoCard::From(getOwningCard()); card != nullptr) {
            card->setKeyFocus(this);
            if (!alive.isValid()) return true;
        }
    uint32_t tool = ToolOf(this);
    // With the help tool the press is just recorded; the help message goes out from handleMouseUp.
    if (tool == kXoToolHelp) return true;
    if (tool == kXoToolPointer) {
        // The edit tools' handling of controls.
        if (button == 1)
            editMouseDown(true);
        else
            sendMessageWithInteger(XoNAME("mouseDown"), button);
        return true;
    }
    if (tool != kXoToolBrowse) return false;
    switch (button) {
    case 1: {
        sendMessageWithInteger(XoNAME("mouseDown"), 1);
        if (!alive.isValid()) return true;
        // A progress bar reports the press but has no parts to track, so no mode, timer or drag is
        // started.
        if (getStyle() == kXoScrollbarStyleProgress) return false;
        // The press brings no coordinates, so the part comes from the stored mouse position. The
        // mode is kept in a global, which repeatStep reads again at each timer message.
        uint32_t mode = findPart(m_mouse_x, m_mouse_y);
        Xoscrollbartrackmode = mode;
        switch (mode) {
        case kXoScrollbarTrackBeginning:
            update(0, "scrollbarBeginning");
            break;
        case kXoScrollbarTrackEnd:
            update(m_end_value, "scrollbarEnd");
            break;
        case kXoScrollbarTrackLineDec:
        case kXoScrollbarTrackLineInc:
            // The first step is made at once, and the call also queues the timer message for the
            // second one.
            repeatStep(true);
            if (alive.isValid()) redraw();
            break;
        case kXoScrollbarTrackPageDec:
        case kXoScrollbarTrackPageInc:
            repeatStep(true);
            break;
        default:
            setState(true, kXoScrollbarStateDragging);
            // The drag is reckoned from this position and from the stored mouse position of the
            // press, so the thumb does not jump to the pointer.
            Xoscrollbardragstart = m_thumb_pos;
            if (Look() == kXoLookAndFeelMacintosh) {
                // The thumb goes one unit away and back, so its position is the same afterwards;
                // endDrag does the same.
                double position = m_thumb_pos;
                moveThumb(position - 1);
                moveThumb(position);
            }
            break;
        }
        return true;
    }
    case 2: {
        uint32_t status = sendMessageWithInteger(XoNAME("mouseDown"), 2);
        // A status of 1 from the message ends the press here, without the jump.
        if (!alive.isValid() || status == 1) return true;
        Axis axis{m_rect.width > m_rect.height};
        XoRectangle bar = getBarRect();
        double range = m_end_value - m_start_value;
        bool scale = getStyle() == kXoScrollbarStyleScale;
        // The offset is the part at each end that the thumb's travel leaves out. For a scale 200
        // long that starts at 10, the span is 200 - 30 = 170; a press at 110 gives p = 85, and
        // with a range of 0 to 100 the value is 85 * 100 / 170 = 50.
        int32_t offset = scale ? 15 : (Xoproportionalthumbs ? axis.breadth(bar) - 1 : 8);
        double base = m_start_value;
        // The position belongs to the thumb's leading edge, so half the thumb size is taken off to
        // bring its middle to the pointer. A range that runs downwards needs the opposite sign.
        if (Xoproportionalthumbs && isPlain())
            base = range >= 0 ? m_start_value - m_thumb_size / 2 : m_start_value + m_thumb_size / 2;
        int32_t span = axis.length(bar) - 2 * offset;
        double p = axis.along(m_mouse_x, m_mouse_y) - axis.start(bar) - offset;
        // A bar just as long as its two offsets has no travel, and the test keeps the division
        // from meeting a zero.
        double value = span == 0 ? base : p * range / span + base;
        setState(true, kXoScrollbarStateDragging);
        update(value, "scrollbarDrag");
        Xoscrollbardragstart = m_thumb_pos;
        return true;
    }
    case 3:
        sendMessageWithInteger(XoNAME("mouseDown"), 3);
        return true;
    default:
        return true;
    }
}

// Runs for the press and then for each timer message. A mode of kXoScrollbarTrackNone is the stop
// signal: a message that still arrives does nothing and queues no other. The next message is
// queued before update is called, since the bar may be gone when update returns.
void XoScrollbar::repeatStep(bool first) {
    if (Xoscrollbartrackmode == kXoScrollbarTrackNone) return;
    if (Xoscreen != nullptr)
        Xoscreen->delayMessage(this, XoNAME("internal2"), first ? Xorepeatdelay : Xorepeatrate);
    XoObjectHandle alive(this);
    Axis axis{m_rect.width > m_rect.height};
    // Outside a scale, a page step is shorter by one line step, so a line of the old page stays in
    // view: 100 and 10 give 90. The page keys in handleKeyDown use the whole page increment.
    double step = getStyle() == kXoScrollbarStyleScale ? m_page_inc : m_page_inc - m_line_inc;
    int32_t pointer = axis.along(m_mouse_x, m_mouse_y);
    switch (Xoscrollbartrackmode) {
    case kXoScrollbarTrackLineDec:
        update(m_thumb_pos - m_line_inc, "scrollbarLineDec");
        break;
    case kXoScrollbarTrackLineInc:
        update(m_thumb_pos + m_line_inc, "scrollbarLineInc");
        break;
    case kXoScrollbarTrackPageDec: {
        update(m_thumb_pos - step, "scrollbarPageDec");
        if (!alive.isValid()) return;
        XoRectangle thumb = getThumbRect(m_thumb_pos);
        // Paging ends once the thumb lies wholly before the pointer: a thumb from 5 to 45 stops
        // for a pointer at 50, while one from 30 to 70 still goes on. The other direction mirrors
        // this.
        if (axis.start(thumb) + axis.length(thumb) < pointer) Xoscrollbartrackmode = kXoScrollbarTrackNone;
        break;
    }
    case kXoScrollbarTrackPageInc: {
        update(m_thumb_pos + step, "scrollbarPageInc");
        if (!alive.isValid()) return;
        if (axis.start(getThumbRect(m_thumb_pos)) > pointer) Xoscrollbartrackmode = kXoScrollbarTrackNone;
        break;
    }
    default:
        break;
    }
    if (alive.isValid()) notifyOwner();
}

void XoScrollbar::notifyOwner() {
    XoControl* owner = XoControl::From(getParent());
    if (owner != nullptr && owner->getTypeCode() != kXoObjectTypeCard) owner->readScrollbars();
}

// A message named internal repeats after the first delay, internal2 at the repeat rate, and
// internal3 is swallowed; other names go to the control.
void XoScrollbar::handleTimer(XoNameRef message, XoParameter* parameters) {
    bool first = NameIs(message, "internal");
    if (!first && !NameIs(message, "internal2")) {
        if (!NameIs(message, "internal3")) XoControl::handleTimer(message, parameters);
        return;
    }
    // If no button is down any more, the release did not reach the bar; it is made up for here, or
    // the bar would step on without end.
    if (hasState(kXoObjectStatePressed) && (Xobuttonstate & 0x7) == 0) {
        handleMouseUp(1, false);
        return;
    }
    repeatStep(first);
}

bool XoScrollbar::handleMouseMove(int16_t x, int16_t y) {
    if (hasState(kXoScrollbarStateDragging)) {
        if (m_start_value == m_end_value) return true;
        Axis axis{m_rect.width > m_rect.height};
        double range = m_end_value - m_start_value;
        // The share of the range that the thumb itself covers cannot be reached by its position:
        // with 0 to 100 and a size of 20 the positions run from 0 to 80.
        double t = isPlain() ? std::min(std::fabs(range), m_thumb_size) : 0;
        XoRectangle r0 = getThumbRect(Xoscrollbardragstart);
        XoRectangle rs = getThumbRect(m_start_value);
        XoRectangle re = getThumbRect(range >= 0 ? m_end_value - t : m_end_value + t);
        // The drag works on the thumb's centre. With a 40 long thumb that starts at 20 for the
        // first value and at 180 for the last, lo is 40 and span 160. Dragged 80 from the start,
        // the centre is at 120, f is 0.5 and an extent of 80 gives 40.
        int32_t lo = axis.start(rs) + axis.length(r0) / 2;
        int32_t span = axis.start(re) + axis.length(re) - axis.start(rs) - axis.length(r0);
        if (span == 0) span = 1;
        // The drag branch returns without storing x and y, so this is the whole distance since the
        // press and not since the last move.
        int32_t moved = axis.along(x, y) - axis.along(m_mouse_x, m_mouse_y);
        int32_t c = axis.start(r0) + axis.length(r0) / 2 + moved;
        // The span can be negative, and std::clamp needs its lower bound first.
        c = span > 0 ? std::clamp(c, lo, lo + span) : std::clamp(c, lo + span, lo);
        double f = double(c - lo) / span;
        double extent = std::fabs(range) - t;
        update(range >= 0 ? m_start_value + extent * f : m_start_value - extent * f, "scrollbarDrag");
        return true;
    }
    if (ToolOf(this) == kXoToolBrowse && isInactive()) return false;
    if (!isVisible(false)) return false;
    if (hasState(kXoObjectStateEmbedded)) {
        // The owner routes the mouse to its own bars: they are never the mouse control.
        setMousePosition(x, y);
        // A held bar goes on claiming the moves after the pointer has left it.
        return hasState(kXoObjectStatePressed) || XoControl::hitTest(XoRectangle{x, y, 1, 1});
    }
    return XoControl::handleMouseMove(x, y);
}

void XoScrollbar::handleMouseLeave() {
    if (m_hover_part != 0) {
        m_hover_part = 0;
        redraw();
    }
    XoControl::handleMouseLeave();
}

void XoScrollbar::endDrag() {
    setState(false, kXoScrollbarStateDragging);
    if (Look() == kXoLookAndFeelMacintosh) {
        double position = m_thumb_pos;
        moveThumb(position - 1);
        moveThumb(position);
    }
}

bool XoScrollbar::handleMouseUp(uint16_t button, bool release) {
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseUp(button, release);
    if (!hasState(kXoObjectStatePressed)) return false;
    setState(false, kXoObjectStatePressed);
    XoObjectHandle alive(this);
    // This is the general object state, not the kXoScrollbarStateDragging of thumb drags that is
    // handled below.
    if (hasState(kXoObjectStateDragging)) {
        setState(false, kXoObjectStateDragging);
        redraw();
    }
    uint32_t tool = ToolOf(this);
    if (tool == kXoToolHelp) {
        sendMessage(XoNAME("help"), nullptr);
        return true;
    }
    if (tool == kXoToolPointer) {
        if (button == 1)
            editMouseUp(true, release);
        else
            sendMessageWithInteger(XoNAME(release ? "mouseRelease" : "mouseUp"), button);
        return true;
    }
    if (tool != kXoToolBrowse) return false;
    if (button == 1) {
        if (hasState(kXoScrollbarStateDragging)) {
            endDrag();
        } else {
            // The mode is cleared before the redraw, so the arrow is drawn with no track going on;
            // the old value is kept to tell whether an arrow was held. Cancelling the queued
            // message ends the auto-repeat.
            uint32_t mode = Xoscrollbartrackmode;
            Xoscrollbartrackmode = kXoScrollbarTrackNone;
            if (Xoscreen != nullptr) Xoscreen->cancelMessages(this, XoNAME("internal2"));
            if (mode == kXoScrollbarTrackLineDec || mode == kXoScrollbarTrackLineInc) redraw();
        }
    } else if (hasState(kXoScrollbarStateDragging)) {
        setState(false, kXoScrollbarStateDragging);
        redraw();
    }
    if (!alive.isValid()) return true;
    XoRectangle point = {m_mouse_x, m_mouse_y, 1, 1};
    // A forced release counts as outside without a look at the pointer, so mouseUp means that the
    // button came up over the bar.
    bool inside = !release && XoControl::hitTest(point);
    sendMessageWithInteger(XoNAME(inside ? "mouseUp" : "mouseRelease"), button);
    return true;
}

bool XoScrollbar::handleDoubleDown(uint16_t button) {
    // The second press of a double click acts as a plain press, so quick clicks on an arrow each
    // make a step.
    if (button == 1 && ToolOf(this) == kXoToolBrowse) return handleMouseDown(1);
    return XoControl::handleDoubleDown(button);
}

bool XoScrollbar::handleDoubleUp(uint16_t button) {
    if (button == 1 && ToolOf(this) == kXoToolBrowse) return handleMouseUp(1, false);
    return XoControl::handleDoubleUp(button);
}

bool XoScrollbar::handleKeyDown(XoStringRef text, uint32_t key) {
    // An embedded bar skips the general key handling and goes straight to its own keys.
    if (!hasState(kXoObjectStateEmbedded)) {
        XoObjectHandle alive(this);
        if (XoObject::handleKeyDown(text, key)) return true;
        if (!alive.isValid()) return true;
    }
    switch (key) {
    case 0xFF50: // Home
        update(0, "scrollbarBeginning");
        break;
    case 0xFF57: // End
        update(m_end_value, "scrollbarEnd");
        break;
    case kXoKeyLeft:
    case kXoKeyUp:
        update(m_thumb_pos - m_line_inc, "scrollbarLineDec");
        break;
    case kXoKeyRight:
    case kXoKeyDown:
        update(m_thumb_pos + m_line_inc, "scrollbarLineInc");
        break;
    case 0xFF55: // Page Up
        update(m_thumb_pos - m_page_inc, "scrollbarPageDec");
        break;
    case 0xFF56: // Page Down
        update(m_thumb_pos + m_page_inc, "scrollbarPageInc");
        break;
    default:
        return false;
    }
    sendMessageWithInteger(XoNAME("mouseUp"), 1);
    return true;
}

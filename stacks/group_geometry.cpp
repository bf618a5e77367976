// The group's geometry: the content rectangle, the rectangle its children occupy, the bounds
// the group keeps around them, anchoring, scrolling, the places of its own scrollbars and what
// happens when its rectangle is set. The label's height comes from the group's text size until
// the rendering layer measures fonts.
#include "stacks/group.h"

#include "foundation/values/name.h"
#include "graphics/geometry.h"
#include "objects/message_path.h"

#include <algorithm>

namespace {

// Exact comparison of all four fields; computeBounds uses it to tell whether the group's rectangle
// ended up different from where it began.
bool Same(const XoRectangle& a, const XoRectangle& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Moves each edge inwards by the amount; a negative amount grows the rectangle. Width 10 inset by
// 2 gives 6, by -2 gives 14. The size stops at 0, because a negative value would wrap in the
// unsigned fields.
XoRectangle Inset(const XoRectangle& rect, int32_t by) {
    return XoRectangle{int16_t(rect.x + by), int16_t(rect.y + by),
                       uint16_t(std::max<int32_t>(0, rect.width - 2 * by)),
                       uint16_t(std::max<int32_t>(0, rect.height - 2 * by))};
}

// Rectangles that only touch count as apart and give a zero size. For x 0 width 100 and x 80 width
// 50, left is 80 and right is 100, so the width is 20.
XoRectangle Intersect(const XoRectangle& a, const XoRectangle& b) {
    int32_t left = std::max<int32_t>(a.x, b.x);
    int32_t top = std::max<int32_t>(a.y, b.y);
    int32_t right = std::min<int32_t>(a.x + a.width, b.x + b.width);
    int32_t bottom = std::min<int32_t>(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return XoRectangle{int16_t(left), int16_t(top), 0, 0};
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

} // namespace

// The label's ascent and its height (ascent and descent).
static int32_t LabelAscent(const XoGroup& group) {
    return group.getEffectiveTextSize();
}

static int32_t LabelHeight(const XoGroup& group) {
    return group.getEffectiveTextHeight();
}

static bool ShowsLabel(const XoGroup& group) {
    return group.hasFlag(kXoGroupFlagShowName);
}

// Takes away the label's ascent at the top, then the scrollbars at the bottom and right, and last
// the border on all sides. A rectangle 0,0,200,100 with ascent 12, both scrollbars 16 wide and a
// border of 2 becomes 0,12,184,72 and then 2,14,180,68.
XoRectangle XoGroup::getContentRect() const {
    XoRectangle rect = m_rect;
    int32_t height = rect.height;
    int32_t width = rect.width;
    if (ShowsLabel(*this)) {
        int32_t ascent = LabelAscent(*this);
        rect.y = int16_t(rect.y + ascent);
        height -= ascent;
    }
    if (hasFlag(kXoGroupFlagHScrollbar)) height -= m_scrollbar_width;
    if (hasFlag(kXoGroupFlagVScrollbar)) width -= m_scrollbar_width;
    rect.width = uint16_t(std::max(0, width));
    rect.height = uint16_t(std::max(0, height));
    if (hasFlag(kXoObjectFlagShowBorder)) rect = Inset(rect, m_border_width);
    return rect;
}

// The union of the visible children, cached until m_children_rect_valid is cleared. With no
// visible child the result is an empty rectangle set in from the group's corner by the margins,
// and it is not cached, since it depends on m_rect. When computeBounds takes the margins off
// again, it lands back on that corner.
XoRectangle XoGroup::computeChildrenRect() const {
    XoRectangle bounds = {int16_t(m_rect.x + m_left_margin), int16_t(m_rect.y + m_top_margin), 0, 0};
    if (m_children_rect_valid) return m_children_rect;
    XoControl* child = m_children;
    if (child == nullptr) return bounds;
    bool any = false;
    do {
        if (child->hasFlag(kXoObjectFlagVisible)) {
            // The first visible child replaces the placeholder rather than joining it; otherwise
            // the group's own corner would stretch the union.
            bounds = any ? XoRectangleUnion(bounds, child->getRect()) : child->getRect();
            any = true;
        }
        child = Next(child);
    } while (child != m_children);
    if (any) {
        m_children_rect = bounds;
        m_children_rect_valid = true;
    }
    return bounds;
}

// Works out the bounds from the children, then either keeps m_rect and scrolls within it, or
// refits m_rect around the bounds. The result says whether m_rect changed, not whether the bounds
// did. Locked bounds are used as they stand.
bool XoGroup::computeBounds(bool dragging) {
    XoRectangle old_rect = m_rect;
    // A group without children keeps the rectangle it was given.
    if (m_children == nullptr && !hasFlag(kXoGroupFlagBoundingRectLocked)) {
        m_bounding_rect = XoRectangle{m_rect.x, m_rect.y, 0, 0};
        return false;
    }
    if (!hasFlag(kXoGroupFlagBoundingRectLocked)) {
        XoRectangle children = computeChildrenRect();
        // A child at 50,60 of size 100 by 40 with margins of 5 gives 45,55,110,50; a border of 2
        // then widens that to 43,53,114,54.
        children.x = int16_t(children.x - m_left_margin);
        children.y = int16_t(children.y - m_top_margin);
        children.width = uint16_t(children.width + m_left_margin + m_right_margin);
        children.height = uint16_t(children.height + m_top_margin + m_bottom_margin);
        if (hasFlag(kXoObjectFlagShowBorder)) children = Inset(children, -int32_t(m_border_width));
        m_bounding_rect = children;
    }
    // With its location locked or its contents clipped, the group keeps its rectangle, and
    // children outside it are reached by scrolling.
    if (hasFlag(kXoObjectFlagLockLocation) || (m_options & kXoGroupOptionClipsToRect) != 0) {
        anchorChildren();
        if (dragging && hasFlag(kXoGroupFlagBoundingRectLocked)) {
            XoRectangle content = getContentRect();
            // While dragging past an edge, the group scrolls by half the overshoot: a mouse 10
            // pixels left of the content gives a delta of -5. The farther out the mouse is, the
            // faster the scroll.
            if (m_mouse_x < content.x)
                hscroll((m_mouse_x - content.x) >> 1, false);
            else if (m_mouse_x > content.x + content.width)
                hscroll((m_mouse_x - (content.x + content.width)) >> 1, false);
            if (m_mouse_y < content.y)
                vscroll((m_mouse_y - content.y) >> 1, false);
            else if (m_mouse_y > content.y + content.height)
                vscroll((m_mouse_y - (content.y + content.height)) >> 1, false);
        }
        setScrollbars(false);
    } else {
        // The reverse of getContentRect: the rectangle grows outwards from the bounds. The bounds
        // already include the border, so the label adds only its height less the border width:
        // height 16 and border 2 raise the top by 14.
        XoRectangle rect = m_bounding_rect;
        int32_t height = rect.height;
        if (ShowsLabel(*this)) {
            int32_t rise = LabelHeight(*this) - m_border_width;
            rect.y = int16_t(rect.y - rise);
            height += rise;
        }
        if (hasFlag(kXoGroupFlagHScrollbar)) height += m_scrollbar_width;
        int32_t width = rect.width;
        if (hasFlag(kXoGroupFlagVScrollbar)) width += m_scrollbar_width;
        rect.width = uint16_t(std::max(0, width));
        rect.height = uint16_t(std::max(0, height));
        m_rect = rect;
        // The rectangle now wraps the children where they stand, so nothing is scrolled out of it
        // and the offsets start again from 0.
        m_hscroll = 0;
        m_vscroll = 0;
        resetScrollbars();
    }
    if (Same(old_rect, m_rect)) return false;
    // The state is set here only if it was clear, and cleared only by the call that set it, so an
    // outer move in progress keeps its own.
    bool moving = dragging && !hasState(kXoControlStateMovingSelection);
    if (moving) setState(true, kXoControlStateMovingSelection);
    // When the owning group reports the change as handled, the layer is not told again from here.
    bool handled = updateOwningGroup(dragging);
    if (moving) setState(false, kXoControlStateMovingSelection);
    if (handled) return true;
    layerGeometryChanged(mapRectToLayer(m_rect));
    return true;
}

// Shifts the children, the cached children rectangle and the bounds by the same amount, so the
// cache stays usable without a new walk. m_rect is left alone: scrolling needs it fixed, and
// setRect assigns it itself.
void XoGroup::moveChildren(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    // The children move with the bounds: their own updates of the group wait.
    uint8_t options = m_options;
    m_options |= kXoGroupOptionLockUpdates;
    XoControl* child = m_children;
    if (child != nullptr) do {
            XoRectangle rect = child->getRect();
            rect.x = int16_t(rect.x + dx);
            rect.y = int16_t(rect.y + dy);
            child->setRectAndGeometry(rect);
            child->signalObjectListeners(264);
            child = Next(child);
        } while (child != m_children);
    // Puts back the saved options rather than clearing the lock, so a lock that was already on
    // stays on.
    m_options = options;
    if (m_children_rect_valid) {
        m_children_rect.x = int16_t(m_children_rect.x + dx);
        m_children_rect.y = int16_t(m_children_rect.y + dy);
    }
    m_bounding_rect.x = int16_t(m_bounding_rect.x + dx);
    m_bounding_rect.y = int16_t(m_bounding_rect.y + dy);
}

// Closes a gap between the group's left or top edge and its bounds. With the group at x 10 and the
// bounds at x 25, the children move by -15. Bounds that start left of or above the group are
// merely scrolled, so max turns the difference into 0.
void XoGroup::anchorChildren() {
    if (!hasFlag(kXoGroupFlagHScrollbar | kXoGroupFlagVScrollbar) || hasFlag(kXoGroupFlagBoundingRectLocked))
        return;
    int32_t dx = std::max(0, m_bounding_rect.x - m_rect.x);
    int32_t dy = std::max(0, m_bounding_rect.y - m_rect.y);
    if (dx != 0 || dy != 0) moveChildren(-dx, -dy);
}

// Scrolling: the offset grows by the delta, kept within the content unless unbounded (and
// without a scrollbar); the children move against it.
static bool ScrollAxis(XoGroup& group, int32_t& x_offset, int32_t delta, bool horizontal, bool redraw,
                       bool open) {
    int32_t old_offset = x_offset;
    x_offset += delta;
    uint32_t scrollbar = horizontal ? kXoGroupFlagHScrollbar : kXoGroupFlagVScrollbar;
    uint32_t unbounded = horizontal ? kXoGroupFlagUnboundedHScroll : kXoGroupFlagUnboundedVScroll;
    // A scrollbar forces the limit even when unbounded scrolling is set. With bounds 300 and 200
    // visible the offset ends at 100: 90 plus a delta of 30 is cut to 100, and the children move
    // by -10. Bounds smaller than the view force 0. A delta of 0 still applies the limit.
    if (group.hasFlag(scrollbar) || !group.hasFlag(unbounded)) {
        XoRectangle content = group.getContentRect();
        int32_t bounds = horizontal ? group.getBoundingRect().width : group.getBoundingRect().height;
        int32_t visible = horizontal ? content.width : content.height;
        if (x_offset < 0 || bounds < visible)
            x_offset = 0;
        else
            x_offset = std::min(x_offset, bounds - visible);
    }
    if (x_offset == old_offset) return true;
    int32_t change = x_offset - old_offset;
    if (horizontal)
        group.moveChildren(-change, 0);
    else
        group.moveChildren(0, -change);
    (void)redraw;
    // Only an open group sends scrollbarDrag, with the new offset after the children have moved.
    // The result is false only when that message ends in an error.
    if (!open) return true;
    return group.sendMessageWithInteger(XoNAME("scrollbarDrag"), x_offset) != kXoMessageStatusError;
}

// The open count is read at the call, so setRect can silence scrollbarDrag by holding the count at
// 0.
bool XoGroup::hscroll(int32_t delta, bool redraw) {
    return ScrollAxis(*this, m_hscroll, delta, true, redraw, m_open_count != 0);
}

bool XoGroup::vscroll(int32_t delta, bool redraw) {
    return ScrollAxis(*this, m_vscroll, delta, false, redraw, m_open_count != 0);
}

// Without children the rectangle is simply taken. During a resize, or when the bottom right corner
// stays put, the children keep their places: 10,10,100,50 to 0,0,110,60 keeps the corner at
// 110,60. Otherwise the children travel with the group.
void XoGroup::setRect(const XoRectangle& rect) {
    bool size_changed = rect.width != m_rect.width || rect.height != m_rect.height;
    if (m_children == nullptr) {
        m_rect = rect;
        resetScrollbars();
    } else if (hasState(kXoControlStateResizeMask) || (rect.x + rect.width == m_rect.x + m_rect.width &&
                                                       rect.y + rect.height == m_rect.y + m_rect.height)) {
        if (hasFlag(kXoGroupFlagHScrollbar | kXoGroupFlagVScrollbar)) {
            m_hscroll += m_rect.x - rect.x;
            m_vscroll += m_rect.y - rect.y;
        }
        m_rect = rect;
        resetScrollbars();
        anchorChildren();
    } else {
        uint32_t opens = m_open_count;
        // An open count of 0 keeps the scrolling below from sending scrollbarDrag; it is put back
        // once the offsets are restored.
        m_open_count = 0;
        int32_t hscroll_was = m_hscroll, vscroll_was = m_vscroll;
        // Scrolling back to 0 first puts the children at their unscrolled places. Afterwards the
        // old offset is applied as a delta from 0 and limited by the new size: 80 becomes 50 if
        // only 50 can now be scrolled.
        hscroll(-m_hscroll, false);
        vscroll(-m_vscroll, false);
        int32_t dx = rect.x - m_rect.x, dy = rect.y - m_rect.y;
        m_rect = rect;
        moveChildren(dx, dy);
        resetScrollbars();
        hscroll(hscroll_was, false);
        vscroll(vscroll_was, false);
        setScrollbars(false);
        m_open_count = opens;
    }
    updateOwningGroup(false);
    // The state stops a handler that sets the rectangle again from causing a nested resizeControl.
    // The handler may also delete the group, so the state is cleared only while the handle is
    // still valid.
    if (size_changed && !hasState(kXoControlStateResizeMessage)) {
        setState(true, kXoControlStateResizeMessage);
        XoObjectHandle self(this);
        sendIfScriptHandles(kXoScriptFlagResizeControl, XoNAME("resizeControl"));
        if (self.isValid()) setState(false, kXoControlStateResizeMessage);
    }
}

// Clips by each enclosing group in turn, up to the first parent that is not a group.
XoRectangle XoGroup::getVisibleRect() const {
    XoGroup* parent = From(getParent());
    return parent != nullptr ? Intersect(m_rect, parent->getVisibleRect()) : m_rect;
}

// Setters whose change moves the bounds.

void XoGroup::SetTextSize(XoExecContext& context, const uint16_t* size) {
    XoControl::SetTextSize(context, size);
    // The label's height depends on the text size, so the bounds can be worked out only after the
    // control's setter has stored it.
    computeBounds(false);
}

void XoGroup::SetShowBorder(XoExecContext& context, bool show) {
    XoControl::SetShowBorder(context, show);
    computeBounds(false);
}

void XoGroup::SetBorderWidth(XoExecContext& context, uint16_t width) {
    XoControl::SetBorderWidth(context, width);
    computeBounds(false);
}

// Runs after each margin setter has stored its value. The flag records that the margins differ
// from the defaults. The scrollbars are updated here as well, because computeBounds returns early
// for a group without children.
static void AfterMargins(XoGroup& group) {
    group.setFlag(!group.hasDefaultMargins(), kXoGroupFlagMarginsStored);
    group.computeBounds(false);
    group.setScrollbars(false);
}

void XoGroup::SetLeftMargin(XoExecContext& context, int16_t margin) {
    XoControl::SetLeftMargin(context, margin);
    AfterMargins(*this);
}

void XoGroup::SetRightMargin(XoExecContext& context, int16_t margin) {
    XoControl::SetRightMargin(context, margin);
    AfterMargins(*this);
}

void XoGroup::SetTopMargin(XoExecContext& context, int16_t margin) {
    XoControl::SetTopMargin(context, margin);
    AfterMargins(*this);
}

void XoGroup::SetBottomMargin(XoExecContext& context, int16_t margin) {
    XoControl::SetBottomMargin(context, margin);
    AfterMargins(*this);
}

void XoGroup::SetMargins(XoExecContext& context, const XoMargins& margins) {
    XoControl::SetMargins(context, margins);
    AfterMargins(*this);
}

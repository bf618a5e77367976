// The group's own scrollbars: showing and removing them (copies of the template scrollbar,
// embedded in the group), their places along the right and bottom edges (overlapping by one
// pixel in the corner), their values from the scroll and the content, reading the scroll back
// after the user moved a thumb (the mouse reaches them through the control's scrollbar routing).
#include "stacks/group.h"

#include "controls/scrollbar.h"
#include "objects/template_objects.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds, places and feeds the group's two scrollbars, each held in a slot that is null while that
// bar is not shown. Showing a bar clones it into its slot and then runs resetScrollbars, which
// sets both rectangles and ends in setScrollbars, where scroll and content become thumb values.
// readScrollbars goes the other way, from thumb to scroll. Both bars share one thickness,
// m_scrollbar_width, which has to be set before they are placed. This cast answers null for a null
// control as well as for one of another class, so callers test only its result.
XoScrollbar* BarOf(XoControl* control) {
    return dynamic_cast<XoScrollbar*>(control);
}

} // namespace

// Takes over a bar that already exists instead of cloning one. It neither sets the show flag nor
// places the bar. The shared thickness is taken from a vertical bar's width; a horizontal bar
// leaves it as it was.
void XoGroup::adoptScrollbar(XoControl* scrollbar, bool vertical) {
    scrollbar->setParent(this);
    scrollbar->setState(true, kXoObjectStateEmbedded);
    scrollbar->setFlag(hasFlag(kXoObjectFlagDisabled), kXoObjectFlagDisabled);
    if (XoScrollbar* bar = BarOf(scrollbar); bar != nullptr) bar->setEmbedded(true);
    if (vertical) {
        m_vscrollbar = scrollbar;
        m_scrollbar_width = scrollbar->getRect().width;
    } else {
        m_hscrollbar = scrollbar;
    }
}

void XoGroup::setShowScrollbar(bool horizontal, bool show) {
    XoControl*& slot = horizontal ? m_hscrollbar : m_vscrollbar;
    uint32_t flag = horizontal ? kXoGroupFlagHScrollbar : kXoGroupFlagVScrollbar;
    // When changeFlag answers false the call ends here, before a bar is built or deleted.
    if (!changeFlag(show, flag)) return;
    markLayerAttributesChanged();
    if (!show) {
        setState(false, horizontal ? kXoControlStateHScrollbarGrab : kXoControlStateVScrollbarGrab);
        XoControl* gone = slot;
        // The slot is emptied before the delete, so nothing that runs during the destruction can
        // reach the dying bar through the group.
        slot = nullptr;
        delete gone;
        // The bar that stays gets back the length it had given up for the corner.
        if (m_open_count != 0) resetScrollbars();
        computeBounds(false);
        return;
    }
    auto* templ = XoControl::From(XoTemplateObjectGet(kXoTemplateScrollbar));
    XoControl* bar = templ != nullptr ? templ->clone(false, kXoControlPlaceKeep, false) : nullptr;
    if (bar == nullptr) {
        // Without a template or a clone the flag is taken back, so that it does not claim a bar
        // while the slot is null.
        setFlag(false, flag);
        return;
    }
    bar->setParent(this);
    bar->setFlag(false, kXoObjectFlagTraversalOn);
    bar->setFlag(hasFlag(kXoObjectFlagThreeD), kXoObjectFlagThreeD);
    bar->setFlag(hasFlag(kXoObjectFlagDisabled), kXoObjectFlagDisabled);
    bar->setState(true, kXoObjectStateEmbedded);
    if (XoScrollbar* scrollbar = BarOf(bar); scrollbar != nullptr) scrollbar->setEmbedded(true);
    slot = bar;
    // An open group scrolls back to its start before the new bar opens: with m_hscroll at 40 the
    // step is -40. A closed group keeps its scroll and leaves the bar unopened.
    if (m_open_count != 0) {
        if (horizontal)
            hscroll(-m_hscroll, false);
        else
            vscroll(-m_vscroll, false);
        bar->open();
    }
    // A horizontal bar is wider than high.
    XoRectangle rect = bar->getRect();
    if (horizontal) {
        // Only the proportion counts here, for instance 17 by 16 for a bar 16 high;
        // resetScrollbars gives the real length afterwards.
        rect.width = uint16_t(rect.height + 1);
        m_scrollbar_width = rect.height;
    } else {
        m_scrollbar_width = rect.width;
    }
    bar->setRectAndGeometry(rect);
    computeBounds(false);
    resetScrollbars();
}

// Only forgets the pointer: the show flag, the bounds and the other bar's place stay as they are.
void XoGroup::scrollbarDeleted(XoObject* scrollbar) {
    if (scrollbar == m_hscrollbar) m_hscrollbar = nullptr;
    if (scrollbar == m_vscrollbar) m_vscrollbar = nullptr;
}

void XoGroup::resetScrollbars() {
    if (m_hscrollbar != nullptr || m_vscrollbar != nullptr) {
        // Worked example without border or name: a group of 200 by 100 at 0,0 with both bars 16
        // thick puts the horizontal bar at y 84, 185 wide, and the vertical one at x 184, 85 high.
        // They share the pixel 184,84.
        XoRectangle r = m_rect;
        int32_t x = r.x, y = r.y, width = r.width, height = r.height;
        if (hasFlag(kXoObjectFlagShowBorder)) {
            x += m_border_width;
            y += m_border_width;
            width -= 2 * m_border_width;
            height -= 2 * m_border_width;
        }
        if (hasFlag(kXoGroupFlagShowName)) {
            // The top moves down by half the text height, 7 pixels for a height of 14, while the
            // bottom edge stays where it was.
            int32_t half = getEffectiveTextHeight() / 2;
            y += half;
            height -= half;
        }
        int32_t sw = m_scrollbar_width;
        auto place = [](XoControl* bar, int32_t left, int32_t top, int32_t w, int32_t h) {
            // In a group smaller than its bars a length can fall below zero; without the clamp, -5
            // would become 65535 - 4 in the unsigned field.
            XoRectangle rect{int16_t(left), int16_t(top), uint16_t(std::max(0, w)), uint16_t(std::max(0, h))};
            bar->setRectAndGeometry(rect);
            if (XoScrollbar* scrollbar = BarOf(bar); scrollbar != nullptr) scrollbar->computeBarSize();
        };
        if (m_hscrollbar != nullptr)
            place(m_hscrollbar, x, y + height - sw, m_vscrollbar != nullptr ? width - (sw - 1) : width, sw);
        if (m_vscrollbar != nullptr)
            place(m_vscrollbar, x + width - sw, y, sw, m_hscrollbar != nullptr ? height - (sw - 1) : height);
    }
    setScrollbars(false);
}

void XoGroup::setScrollbars(bool move_only) {
    // Without scrollbars there is nothing to set (and the text height, which walks the owners,
    // is not asked: nested groups recompute their bounds up the whole nest).
    if (m_hscrollbar == nullptr && m_vscrollbar == nullptr) return;
    XoRectangle visible = getContentRect();
    if (hasFlag(kXoObjectFlagShowBorder)) {
        visible.x = int16_t(visible.x - m_border_width);
        visible.y = int16_t(visible.y - m_border_width);
        visible.width = uint16_t(visible.width + 2 * m_border_width);
        visible.height = uint16_t(visible.height + 2 * m_border_width);
    }
    // A text height of zero would give a line step of zero, hence the 8.
    double line = getEffectiveTextHeight() != 0 ? getEffectiveTextHeight() : 8;
    auto set = [&](XoControl* control, int32_t visible_start, int32_t visible_length, int32_t bounds_start,
                   int32_t bounds_length) {
        XoScrollbar* bar = BarOf(control);
        if (bar == nullptr) return;
        // With the view starting at 10 and the content at -30 the scroll is 40. Content that
        // starts inside the view gives 0, not a negative value.
        int32_t scroll = std::max(0, visible_start - bounds_start);
        if (move_only) {
            bar->moveThumb(scroll);
            return;
        }
        // The end covers the whole content: scroll 40, view 100 and content 300 long from -30 give
        // 40 + max(100, 260) = 300. Content shorter than the view gives at least scroll plus view.
        int32_t end = scroll + std::max(visible_length, bounds_start + bounds_length - visible_start);
        bar->setScrollParams(scroll, visible_length, line, end);
        bar->redraw();
    };
    set(m_hscrollbar, visible.x, visible.width, m_bounding_rect.x, m_bounding_rect.width);
    set(m_vscrollbar, visible.y, visible.height, m_bounding_rect.y, m_bounding_rect.height);
}

void XoGroup::readScrollbars() {
    // The scroll calls take a step, not a position, so the current scroll is subtracted: a thumb
    // at 57.8 with a scroll of 40 gives 17. A missing bar leaves its direction alone.
    if (XoScrollbar* bar = BarOf(m_hscrollbar); bar != nullptr)
        hscroll(int32_t(std::trunc(bar->getThumbPos())) - m_hscroll, true);
    if (XoScrollbar* bar = BarOf(m_vscrollbar); bar != nullptr)
        vscroll(int32_t(std::trunc(bar->getThumbPos())) - m_vscroll, true);
}

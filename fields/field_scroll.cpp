// The field's scrolling: both offsets clamped to the laid-out text ("scrollbarDrag" sent only
// when an offset changes), the embedded scrollbars shown and removed, placed along the right and
// bottom edges inside the border, given the text's extent, and read back after a thumb moved.
#include "fields/field.h"

#include "controls/scrollbar.h"
#include "foundation/values/name.h"
#include "objects/template_objects.h"
#include "script/parse/property_ids.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

// Keeps the scroll offsets and the embedded scrollbars in step in both directions. hscroll and
// vscroll take a delta, clamp the result and, only if it changed, move the thumbs, tell the
// listeners and send the message; readScrollbars turns a thumb position back into such a delta. A
// bar enters the field through adoptScrollbar, is placed by resetScrollbars and gets its range
// from setScrollbars.
bool XoField::hscroll(int32_t delta, bool redraw) {
    // Margins of 8 and 8, a text 300 wide and 200 visible give 16 + 300 - 4 - 200 = 112; a text
    // that fits gives 0.
    int32_t limit =
        std::max(m_left_margin + m_right_margin + int32_t(m_text_width) - 4 - getVisibleWidth(), 0);
    // The sum is made in 64 bits, so a huge delta is clamped and does not overflow.
    int32_t next = std::clamp<int64_t>(int64_t(m_hscroll) + delta, 0, limit);
    if (next == m_hscroll) return false;
    m_hscroll = next;
    if (redraw) redrawAll();
    setScrollbars(true);
    signalObjectListeners(kXoPropertyIdHscroll);
    if (getOpenCount() != 0) sendMessageWithInteger(XoNAME("scrollbarDrag"), m_hscroll);
    return true;
}

// With a text height of 500, margins of 8 and 8 and 200 visible, the limit is 500 + 16 - 12 - 200
// = 304, which is the extent setScrollbars gives the bar less the visible height.
bool XoField::vscroll(int32_t delta, bool redraw) {
    int32_t limit = std::max(m_text_height + m_top_margin + m_bottom_margin - 12 - getVisibleHeight(), 0);
    int32_t next = std::clamp<int64_t>(int64_t(m_vscroll) + delta, 0, limit);
    if (next == m_vscroll) return false;
    m_vscroll = next;
    if (redraw) redrawAll();
    setScrollbars(true);
    signalObjectListeners(kXoPropertyIdScroll);
    if (getOpenCount() != 0) sendMessageWithInteger(XoNAME("scrollbarDrag"), m_vscroll);
    return true;
}

// Thumb positions are fractional and are cut to whole pixels, 10.9 to 10. A thumb that already
// agrees with the offset gives a delta of 0, which ends there without a message.
void XoField::readScrollbars() {
    if (m_hscrollbar != nullptr) hscroll(int32_t(std::trunc(m_hscrollbar->getThumbPos())) - m_hscroll, true);
    if (m_vscrollbar != nullptr) vscroll(int32_t(std::trunc(m_vscrollbar->getThumbPos())) - m_vscroll, true);
}

// The slot is overwritten without a look at what it held, so callers make sure it is empty first.
// The look is copied from the field's flags at this moment; later changes reach the bar through
// the field's setters.
void XoField::adoptScrollbar(XoScrollbar* bar, bool vertical) {
    bar->setParent(this);
    bar->setIndependent(false);
    bar->setEmbedded(true);
    bar->setNotifyTarget(this);
    bar->setFlag(false, kXoObjectFlagTraversalOn);
    bar->setFlag(hasFlag(kXoObjectFlagThreeD), kXoObjectFlagThreeD);
    bar->setFlag(hasFlag(kXoObjectFlagOpaque), kXoObjectFlagOpaque);
    bar->setFlag(hasFlag(kXoObjectFlagDisabled), kXoObjectFlagDisabled);
    (vertical ? m_vscrollbar : m_hscrollbar) = bar;
}

void XoField::setShowScrollbar(bool horizontal, bool show) {
    XoScrollbar*& slot = horizontal ? m_hscrollbar : m_vscrollbar;
    setFlag(show, horizontal ? kXoFieldFlagHScrollbar : kXoFieldFlagVScrollbar);
    if (!show) {
        setState(false, horizontal ? kXoControlStateHScrollbarGrab : kXoControlStateVScrollbarGrab);
        XoScrollbar* gone = slot;
        // The slot is emptied before the delete, so nothing that runs during it can reach the
        // dying bar through the field.
        slot = nullptr;
        delete gone;
        // Without its bar the text goes back to the left edge, while removing the vertical bar
        // leaves the vertical offset alone.
        if (horizontal) hscroll(-m_hscroll, false);
        return;
    }
    if (slot != nullptr) return;
    auto* templ = dynamic_cast<XoScrollbar*>(XoTemplateObjectGet(kXoTemplateScrollbar));
    auto* bar = templ != nullptr ? new (std::nothrow) XoScrollbar(*templ) : new (std::nothrow) XoScrollbar();
    if (bar == nullptr) {
        // The flag set above is taken back, so that it does not announce a bar that could not be
        // made.
        setFlag(false, horizontal ? kXoFieldFlagHScrollbar : kXoFieldFlagVScrollbar);
        return;
    }
    adoptScrollbar(bar, !horizontal);
    XoRectangle rect = bar->getRect();
    rect.width = rect.height = m_scrollbar_width;
    bar->setRectAndGeometry(rect);
    // The new bar is opened as often as the field is, to match its open count.
    for (uint32_t i = 0; i < getOpenCount(); ++i)
        bar->open();
    resetScrollbars();
}

// Only the pointer is dropped here; the flags and the layout stay as they are.
void XoField::scrollbarDeleted(XoObject* scrollbar) {
    if (scrollbar == m_hscrollbar) m_hscrollbar = nullptr;
    if (scrollbar == m_vscrollbar) m_vscrollbar = nullptr;
}

void XoField::resetScrollbars() {
    if (m_hscrollbar != nullptr || m_vscrollbar != nullptr) {
        int32_t bw = m_border_width;
        int32_t x = m_rect.x + bw, y = m_rect.y + bw;
        int32_t width = m_rect.width - 2 * bw, height = m_rect.height - 2 * bw;
        if (hasFlag(kXoObjectFlagShadow)) {
            width -= m_shadow_offset;
            height -= m_shadow_offset;
        }
        // With both bars present each gives up sw - 1, so they overlap by one pixel. In a width of
        // 200 with bars of 16 the horizontal one is 185 wide and the vertical one starts at 184.
        int32_t sw = m_scrollbar_width;
        auto place = [](XoScrollbar* bar, int32_t left, int32_t top, int32_t w, int32_t h) {
            bar->setRectAndGeometry(
                XoRectangle{int16_t(left), int16_t(top), uint16_t(std::max(0, w)), uint16_t(std::max(0, h))});
            bar->computeBarSize();
        };
        if (m_hscrollbar != nullptr)
            place(m_hscrollbar, x, y + height - sw, m_vscrollbar != nullptr ? width - (sw - 1) : width, sw);
        if (m_vscrollbar != nullptr)
            place(m_vscrollbar, x + width - sw, y, sw, m_hscrollbar != nullptr ? height - (sw - 1) : height);
    }
    setScrollbars(false);
}

void XoField::setScrollbars(bool move_only) {
    double line = m_fixed_height != 0 ? m_fixed_height : getEffectiveTextHeight();
    auto set = [&](XoScrollbar* bar, int32_t scroll, int32_t visible, int32_t end) {
        if (bar == nullptr) return;
        if (move_only) {
            bar->moveThumb(scroll);
            return;
        }
        end = std::max(end, 0);
        // When all the text is visible the thumb fills the bar: 300 visible of 250 sets position 0
        // and size 250 of 250.
        if (visible >= end) {
            bar->setScrollParams(0, end, line, end);
        } else {
            bar->setScrollParams(scroll, visible, line, end);
        }
        bar->redraw();
    };
    set(m_hscrollbar, m_hscroll, getVisibleWidth(),
        m_left_margin + m_right_margin + int32_t(m_text_width) - 8);
    set(m_vscrollbar, m_vscroll, getVisibleHeight(), m_text_height + m_top_margin + m_bottom_margin - 12);
}

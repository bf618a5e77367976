// Menus taller than the working area: the opening cuts such a menu to the area and keeps its
// natural height as menuHeight; its content (every control) then moves by menuScroll. The
// pointer resting within 8 pixels of the top or 16 of the bottom scrolls it by the height of
// its first control on the stack's "internal" timer (slowly on the arrow, fast beyond the
// window), the wheel scrolls it one such step a notch, the keyboard's item is kept out of the
// arrow bands, the arrows are drawn in bands at the ends, and closing puts everything back.
#include "stacks/stack.h"

#include "externals/external_handlers.h"
#include "foundation/values/name.h"
#include "graphics/object_geometry.h"
#include "objects/object_drawing.h"
#include "rendering/drawing_context.h"
#include "rendering/object_painting.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "stacks/card.h"

#include <algorithm>

uint32_t Xomenuscrollslowdelay = 50;
uint32_t Xomenuscrollfastdelay = 20;

namespace {

enum : uint8_t {
    kIdle = 0,
    kSlowUp = 3,   // content moves down: the pointer on the top arrow
    kSlowDown = 4, // content moves up: the pointer on the bottom arrow
    kFastUp = 5,   // above the window
    kFastDown = 6, // below the window
};

// The height of the arrow bands and how near the top the pointer starts scrolling.
constexpr int32_t kBand = 16;
constexpr int32_t kTopReach = 8;

// How far a step scrolls: the first control's height.
int32_t StepOf(const XoObject* controls) {
    return controls != nullptr ? std::max<int32_t>(1, controls->getRect().height) : kBand;
}

} // namespace

bool XoStack::isScrollingMenu() const {
    return (m_stack_bits & kXoStackBitsScrollingMenu) != 0 && m_menu_height != 0;
}

bool XoStack::isMenuShortened() const {
    return isScrollingMenu() && (m_rect.height != m_menu_height || m_menu_scroll != 0);
}

void XoStack::scrollMenu(int32_t delta, bool redraw) {
    if (delta == 0) return;
    if (XoObject* control = m_controls) do {
            XoRectangle rect = control->getRect();
            rect.y = int16_t(std::clamp<int32_t>(rect.y + delta, -32768, 32767));
            control->setRectAndGeometry(rect);
            control = static_cast<XoObject*>(control->next());
        } while (control != m_controls);
    m_menu_scroll = int16_t(std::clamp<int32_t>(m_menu_scroll + delta, -32768, 32767));
    if (redraw && m_current_card != nullptr) XoRedrawDirtyStackAll(this);
}

bool XoStack::trackMenuScroll(int16_t x, int16_t y) {
    uint8_t state = kIdle;
    if (isMenuShortened() && x < int32_t(m_rect.width)) {
        const int32_t height = m_rect.height;
        if (m_menu_scroll < 0 && y < kTopReach)
            state = y < 0 ? kFastUp : kSlowUp;
        else if (int32_t(m_menu_height) + m_menu_scroll > height && y >= height - kBand)
            state = y >= height ? kFastDown : kSlowDown;
    }
    uint8_t was = m_menu_scroll_state;
    m_menu_scroll_state = state;
    if (state == kIdle) return false;
    // Scrolling starts at once; the timer carries it on.
    if (was == kIdle) handleTimer(XoNAME("internal"), nullptr);
    return true;
}

void XoStack::handleTimer(XoNameRef message, XoParameter* parameters) {
    // The idle functions of externals run before the stack's own "idle" goes on, and keep the
    // idle messages coming.
    if (XoNameIsEqualToCaseless(message, XoNAME("idle")) && XoExternalsRunIdleCallbacks(this)) {
        XoObjectHandle self(this);
        XoObject::handleTimer(message, parameters);
        if (self.isValid() && Xoscreen != nullptr) Xoscreen->delayMessage(this, message, Xoidlerate);
        return;
    }
    if (!XoNameIsEqualToCaseless(message, XoNAME("internal")))
        return XoObject::handleTimer(message, parameters);
    uint8_t state = m_menu_scroll_state;
    if (state == kIdle || !isMenuShortened() || !isOpen()) {
        m_menu_scroll_state = kIdle;
        return;
    }
    const int32_t step = StepOf(m_controls);
    if (state == kSlowUp || state == kFastUp) {
        int32_t left = -m_menu_scroll;
        int32_t delta = std::min(step, left);
        if (delta > 0) scrollMenu(delta, true);
        if (delta < step) m_menu_scroll_state = kIdle;
    } else {
        int32_t left = int32_t(m_menu_height) + m_menu_scroll - int32_t(m_rect.height);
        int32_t delta = std::min(step, left);
        if (delta > 0) scrollMenu(-delta, true);
        if (delta < step) m_menu_scroll_state = kIdle;
    }
    if (m_menu_scroll_state != kIdle && Xoscreen != nullptr)
        Xoscreen->delayMessage(this, XoNAME("internal"),
                               state == kSlowUp || state == kSlowDown ? Xomenuscrollslowdelay
                                                                      : Xomenuscrollfastdelay);
}

void XoStack::keepMenuItemVisible(XoObject* item) {
    if (!isMenuShortened()) return;
    if (item == nullptr && m_current_card != nullptr) item = m_current_card->getKeyFocusedControl();
    if (item == nullptr) return;
    const XoRectangle rect = item->getRect();
    const int32_t height = m_rect.height, bottom = rect.y + int32_t(rect.height);
    const int32_t below = int32_t(m_menu_height) + m_menu_scroll - height;
    if (below > 0 && bottom > height - kBand)
        scrollMenu(-std::min(below, bottom - (height - kBand)), true);
    else if (m_menu_scroll < 0 && rect.y < kBand)
        scrollMenu(std::min<int32_t>(kBand - rect.y, -m_menu_scroll), true);
}

bool XoStack::scrollMenuByWheel(uint32_t key) {
    if (!isMenuShortened() || (key != 0xFF1C && key != 0xFF1D)) return false;
    const int32_t step = StepOf(m_controls);
    if (key == 0xFF1C)
        scrollMenu(-std::clamp<int32_t>(int32_t(m_menu_height) + m_menu_scroll - m_rect.height, 0, step),
                   true);
    else
        scrollMenu(std::clamp<int32_t>(-m_menu_scroll, 0, step), true);
    return true;
}

void XoStack::restoreMenuSize() {
    if (m_menu_scroll_state != kIdle && Xoscreen != nullptr)
        Xoscreen->cancelMessages(this, XoNAME("internal"));
    m_menu_scroll_state = kIdle;
    if (m_menu_height == 0 || (m_rect.height == m_menu_height && m_menu_scroll == 0)) return;
    scrollMenu(-m_menu_scroll, false);
    XoRectangle natural = m_rect;
    natural.height = m_menu_height;
    uint16_t height = m_menu_height;
    placeRect(natural);
    m_menu_height = height;
    m_min_height = m_max_height = height;
}

void XoStack::render(XoContext* context, const XoRectangle& dirty) {
    context->setInk(kXoInkSrcCopy);
    context->setOpacity(255);
    XoCard* card = m_current_card;
    if (card == nullptr) return;
    XoRectangle area = dirty;
    if (isMenuShortened()) {
        const int32_t width = m_rect.width, height = m_rect.height;
        const auto inner = uint16_t(std::max(0, width - 4));
        card->drawBorder(context, dirty);
        area = XoRectClipTo(area, {2, 2, inner, uint16_t(std::max(0, height - 4))});
        // A band of the stack's back colour with a triangle pointing the way the content lies.
        auto band = [&](int32_t top, int32_t tip, int32_t base) {
            XoContextSetObjectColour(context, this, 1);
            context->fillRect({2, int16_t(top), inner, 14}, false);
            XoContextSetObjectColour(context, this, 0);
            const auto cx = int16_t(width / 2);
            const XoPoint triangle[] = {
                {cx, int16_t(tip)}, {int16_t(cx + 5), int16_t(base)}, {int16_t(cx - 5), int16_t(base)}};
            context->fillPolygon(triangle, 3);
        };
        // A dirty rectangle inside a band redraws the band only; one reaching past it is cut.
        if (m_menu_scroll < 0 && dirty.y < kBand) {
            int32_t bottom = area.y + int32_t(area.height);
            area = bottom <= kBand
                       ? XoRectangle{area.x, int16_t(kBand), area.width, 0}
                       : XoRectangle{area.x, int16_t(std::max<int32_t>(area.y, kBand)), area.width,
                                     uint16_t(bottom - std::max<int32_t>(area.y, kBand))};
            band(2, 4, 9);
        }
        if (int32_t(m_menu_height) + m_menu_scroll > height &&
            dirty.y + int32_t(dirty.height) > height - kBand) {
            int32_t limit = height - kBand;
            if (area.y >= limit)
                area.height = 0;
            else if (area.y + int32_t(area.height) > limit)
                area.height = uint16_t(limit - area.y);
            band(height - 16, height - 4, height - 9);
        }
    }
    if (area.width == 0 || area.height == 0) return;
    context->save();
    context->clipRect(area);
    card->draw(context, area);
    context->restore();
}

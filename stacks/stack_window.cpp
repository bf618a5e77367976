// A stack's window on a screen: asked of the display when the stack opens in a window mode,
// given back when it closes, the stack's rectangle kept in step with the window's when the
// user moves or sizes it ("resizeStack" with the new and the old size, "moveStack" with the new
// left and top), and the window's title.
#include "stacks/stack.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/message_path.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "stacks/card.h"
#include "stacks/stack_window.h"

void XoStack::realizeWindow() {
    if (m_window != nullptr || Xoscreen == nullptr || getMode() == 0) return;
    // A window's arrival runs the attachments and the externals as the stack's open does.
    if (Xoscreen->createStackWindow(this) && m_window != nullptr) loadExternals();
}

void XoStack::unrealizeWindow() {
    if (m_window == nullptr || Xoscreen == nullptr) return;
    bool locked = Xolockmessages;
    Xolockmessages = true;
    unloadExternals();
    Xolockmessages = locked;
    Xoscreen->destroyStackWindow(this);
    // What the closing card dirtied has no window left to go to.
    XoRegionDestroy(XoRedrawTakeStackRegion(this));
}

bool XoStack::getWindowTitle(XoStringRef& r_title) const {
    XoStringRef base = m_title;
    bool titled = base != nullptr && !XoStringIsEmpty(base);
    if (!titled) base = getName() != nullptr ? XoNameGetString(getName()) : kXoEmptyString;
    uint32_t mode = getMode();
    if (titled || (mode != 1 && mode != 2)) return XoStringCopy(base, r_title);
    // A top-level stack's title tells the card it shows, and an editable one bears a mark.
    uint32_t count = countCards(), number = 1;
    if (const XoDLList* node = m_cards)
        for (; node != m_current_card && number <= count; node = node->next())
            number++;
    const char* mark = mode == 1 ? " *" : "";
    if (count <= 1) return XoStringFormat(r_title, "%@%s", base, mark);
    return XoStringFormat(r_title, "%@ (%u)%s", base, unsigned(number), mark);
}

void XoStack::setRect(const XoRectangle& rect) {
    XoRectangle old = m_rect;
    XoObject::setRect(rect);
    if (m_window == nullptr || Xoscreen == nullptr) return;
    if (old.x == rect.x && old.y == rect.y && old.width == rect.width && old.height == rect.height) return;
    // An open window follows the stack; its card takes the new size.
    Xoscreen->applyStackWindowRect(this);
    if (m_current_card != nullptr && (old.width != rect.width || old.height != rect.height)) {
        sizeCard(m_current_card);
        XoRedrawDirtyStackAll(this);
    }
}

XoStackView XoStack::computeView(const XoRectangle& screen) const {
    XoStackViewRequest request;
    request.requested = m_rect;
    request.resizable = hasFlag(kXoStackFlagResizable);
    request.max_width = getMaxWidth();
    request.max_height = getMaxHeight();
    request.scale_factor = m_scale_factor;
    request.fullscreen = isFullscreen();
    request.fullscreen_mode = m_fullscreen_mode;
    request.screen = screen;
    XoStackView view;
    XoStackViewCompute(request, view);
    return view;
}

void XoStack::recreateWindow() {
    if (m_window == nullptr || Xoscreen == nullptr) return;
    unrealizeWindow();
    realizeWindow();
    if (m_current_card != nullptr) XoRedrawDirtyStackAll(this);
}

void XoStack::syncFromWindow(const XoRectangle& window_rect) {
    if (XoRedrawIsScreenLocked() || m_window == nullptr || !isOpen()) return;
    XoObjectHandle self(this);
    XoRectangle old = getRect();
    XoRectangle now = old;
    bool resized = window_rect.width != 0 && window_rect.height != 0 &&
                   (window_rect.width != old.width || window_rect.height != old.height);
    bool moved = window_rect.x != old.x || window_rect.y != old.y;
    if (resized) {
        now.width = window_rect.width;
        now.height = window_rect.height;
    }
    if (moved) {
        now.x = window_rect.x;
        now.y = window_rect.y;
    }
    if (!resized && !moved) return;
    setRect(now);
    if (resized && m_current_card != nullptr) {
        sizeCard(m_current_card);
        m_current_card->sendMessageWithFourIntegers(XoNAME("resizeStack"), now.width, now.height + m_scroll,
                                                    old.width, old.height);
    }
    if (moved && self.isValid() && m_current_card != nullptr)
        m_current_card->sendMessageWithTwoIntegers(XoNAME("moveStack"), now.x, now.y);
}

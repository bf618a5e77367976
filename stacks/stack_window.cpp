// A stack's window on a screen: asked of the display when the stack opens in a window mode,
// given back when it closes, and the stack's rectangle kept in step with the window's when the
// user moves or sizes it ("resizeStack" with the new and the old size, "moveStack" with the new
// left and top).
#include "stacks/stack.h"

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

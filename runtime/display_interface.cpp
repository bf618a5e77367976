// The display's defaults for the interface queries and requests: a display without a screen
// answers from the last event's state, has no screen rectangle, cannot move the pointer, and
// shows no cursor, beep or status icon. The X11 screen overrides them. A window is kept on the
// screen rectangle a display reports.
#include "exec/interface_settings.h"
#include "objects/input_state.h"
#include "runtime/display.h"
#include "stacks/stack.h"

#include "foundation/text/string.h"

bool XoDisplay::queryMouse(XoPoint& r_screen_loc, uint32_t& r_buttons) {
    r_screen_loc = {0, 0};
    r_buttons = Xobuttonstate;
    return false;
}

uint32_t XoDisplay::queryModifiers() {
    return Xomodifierstate;
}

bool XoDisplay::queryKeysDown(std::vector<uint32_t>& r_keys) {
    r_keys.clear();
    return true;
}

bool XoDisplay::setMouseLoc(XoPoint) {
    return false;
}

XoStack* XoDisplay::getStackAtPoint(XoPoint) {
    return nullptr;
}

bool XoDisplay::getScreenRectangle(bool, XoRectangle& r_rect) {
    r_rect = {0, 0, 0, 0};
    return false;
}

double XoDisplay::getScreenPixelScale() {
    return 1;
}

void XoDisplay::constrainToScreen(XoRectangle& x_rect, bool has_title, uint32_t mode, bool) {
    XoRectangle bounds{};
    if (!getScreenRectangle(true, bounds) || bounds.width == 0 || bounds.height == 0) return;
    if (mode < 5 && Xowindowboundingrect.width != 0 && Xowindowboundingrect.height != 0)
        bounds = Xowindowboundingrect;
    x_rect = XoStackConstrainToBounds(x_rect, bounds, has_title);
}

uint32_t XoDisplay::getScreenDepth() {
    return 32;
}

bool XoDisplay::getScreenName(XoStringRef& r_name) {
    return XoStringCopy(kXoEmptyString, r_name);
}

bool XoDisplay::getScreenVendor(XoStringRef& r_vendor) {
    return XoStringCopy(kXoEmptyString, r_vendor);
}

int32_t XoDisplay::getScreenVisualClass() {
    return 4;
}

void XoDisplay::beep() {}

void XoDisplay::setStackKeyFocus(XoStack*) {}

void XoDisplay::showCursor(XoStack*, uint32_t) {}

bool XoDisplay::grabPointer(XoStack*) {
    return false;
}

void XoDisplay::releasePointer() {
    m_grab.clear();
}

uint32_t XoDisplay::makeCursor(const uint32_t*, uint32_t, uint32_t, int32_t, int32_t) {
    return 0;
}

void XoDisplay::resetCursors() {}

bool XoDisplay::takeMouseClick() {
    bool click = m_mouse_click;
    m_mouse_click = false;
    return click;
}

bool XoDisplay::setStatusIcon(uint32_t, XoStringRef, XoStringRef) {
    return false;
}

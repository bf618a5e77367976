// The grab of open menus: while a menu is up, the pointer and the keyboard are grabbed for the
// window of the stack the menu belongs to, so that every press, release, move and key reaches
// the menu's button in that window's coordinates, wherever the pointer is (over the menu's own
// window, another window of the engine or none). A press outside every menu then closes the
// menu without a pick. The grab ends when the menu closes (or its window goes).
#include "objects/object.h"
#include "platform/x11/x11_state_internal.h"
#include "stacks/stack.h"
#include "stacks/stack_window.h"

namespace {

Window WindowOfStack(XoStack* stack) {
    if (stack == nullptr || stack->getWindow() == nullptr) return 0;
    return static_cast<Window>(stack->getWindow()->window.handle);
}

constexpr unsigned int kGrabEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

} // namespace

bool XoX11Screen::grabPointer(XoStack* stack) {
    Window window = WindowOfStack(stack);
    if (window == 0) return false;
    Display* display = m_state->display;
    if (m_state->grab != 0 && m_state->grab != window) releasePointer();
    // The events of the engine's own windows are reported to the grab window too, so that the
    // menu's button sees the pointer over its menus in its own coordinates.
    int pointer = XGrabPointer(display, window, False, kGrabEvents, GrabModeAsync, GrabModeAsync, None, None,
                               CurrentTime);
    if (pointer != GrabSuccess) return false;
    XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    m_state->grab = window;
    m_grab.assign(stack);
    XFlush(display);
    return true;
}

void XoX11Screen::releasePointer() {
    m_grab.clear();
    if (m_state->grab == 0) return;
    m_state->grab = 0;
    XUngrabPointer(m_state->display, CurrentTime);
    XUngrabKeyboard(m_state->display, CurrentTime);
    XFlush(m_state->display);
}

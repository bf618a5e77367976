// The backdrop, the task bar and the application's activation. The backdrop is a window under
// every stack window over the first display's working area, filled with a colour or with an
// image pattern tiled at the display's pixel scale (its picture is the window's background, so
// the server repaints it), whose clicks reach the default stack. The task bar is the dock windows
// of other clients. When the focus leaves every window of the engine for another client's, the
// application is inactive: palettes hide (hidePalettes), the backdrop hides (hideBackdrop), a
// task bar the engine hid comes back, and the default stack hears "suspend"; coming back undoes
// each and sends "resume".
#include "platform/x11/x11_screen_internal.h"

#include "exec/interface_settings.h"
#include "foundation/values/name.h"
#include "graphics/context.h"
#include "objects/message_path.h"
#include "rendering/drawing_context.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"
#include "stacks/stack_window.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/x11/x11_state_internal.h"

// The task bar.

std::vector<Window> XoX11ScreenState::dockWindows() const {
    std::vector<Window> docks;
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root_return, &parent, &children, &count) == 0) return docks;
    for (unsigned int i = 0; i < count; i++) {
        if (windows.count(children[i]) != 0 || children[i] == backdrop) continue;
        for (long type : XoX11LongProperty(display, children[i], atoms[kAtomNetWmWindowType]))
            if (static_cast<Atom>(type) == atoms[kAtomNetWmWindowTypeDock]) {
                docks.push_back(children[i]);
                break;
            }
    }
    if (children != nullptr) XFree(children);
    return docks;
}

void XoX11ScreenState::takeDocks(bool off) {
    if (off) {
        // Only the docks that are shown now are taken off, and only they come back.
        for (Window dock : dockWindows()) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, dock, &attributes) != 0 && attributes.map_state != IsUnmapped) {
                XUnmapWindow(display, dock);
                hidden_docks.push_back(dock);
            }
        }
    } else {
        // A dock that went away meanwhile gives an error the handler ignores.
        for (Window dock : hidden_docks)
            XMapWindow(display, dock);
        hidden_docks.clear();
    }
}

void XoX11Screen::setTaskbarShown(bool shown) {
    XoDisplay::setTaskbarShown(shown);
    if (!shown && !m_state->taskbar_hidden) {
        m_state->takeDocks(true);
        m_state->taskbar_hidden = true;
    } else if (shown && m_state->taskbar_hidden) {
        m_state->takeDocks(false);
        m_state->taskbar_hidden = false;
        m_state->docks_lent = false;
    }
    // The working area is the whole screen while the task bar is hidden.
    m_state->displaysChanged(false);
    XFlush(m_state->display);
}

// Activation.

void XoX11ScreenState::activeChanged(bool now_active) {
    if (now_active == active) return;
    active = now_active;
    if (Xostacks != nullptr) Xostacks->activatePalettes(!now_active);
    if (!now_active) {
        if (backdrop != 0 && backdrop_shown && Xohidebackdrop) {
            XUnmapWindow(display, backdrop);
            backdrop_away = true;
        }
        // The task bar the engine hid is the user's again while another program is in front.
        if (taskbar_hidden && !docks_lent) {
            takeDocks(false);
            docks_lent = true;
        }
        XoEventQueuePostSuspend();
    } else {
        if (backdrop_away) {
            backdrop_away = false;
            XMapWindow(display, backdrop);
            XLowerWindow(display, backdrop);
        }
        if (docks_lent) {
            docks_lent = false;
            takeDocks(true);
        }
        XoEventQueuePostResume();
    }
    XFlush(display);
}

bool XoX11Screen::isApplicationActive() const {
    return m_state->active;
}

// The backdrop.

namespace {

// "mouseDownInBackdrop" or "mouseUpInBackdrop" with the button (1 the left, 2 the others) to the
// current card of the default stack, in order with the input before it.
struct BackdropClick {
    bool down;
    unsigned int button;
};

void SendBackdropClick(void* data, bool dispatched) {
    auto* click = static_cast<BackdropClick*>(data);
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (dispatched && stack != nullptr && stack->getCurrentCard() != nullptr) {
        XoAutoRef<XoString> number;
        if (XoStringCreateWithCString(click->button == Button1 ? "1" : "2", number.out()))
            stack->getCurrentCard()->sendMessageWithValue(
                XoNAME(click->down ? "mouseDownInBackdrop" : "mouseUpInBackdrop"), number.get());
    }
    delete click;
}

} // namespace

void XoX11ScreenState::backdropButton(const XButtonEvent& event) {
    if (event.button < Button1 || event.button > Button3) return;
    // A press brings the top stack's window forward (else the first open stack's with one).
    if (event.type == ButtonPress) {
        XoStack* front = XoStack::From(Xotopstack.get());
        if (front == nullptr || front->getWindow() == nullptr) {
            front = nullptr;
            for (uint32_t i = 0; Xostacks != nullptr && i < Xostacks->getCount() && front == nullptr; i++)
                if (XoStack* open = Xostacks->getStackAt(i); open != nullptr && open->getWindow() != nullptr)
                    front = open;
        }
        if (front != nullptr) {
            auto handle = static_cast<Window>(front->getWindow()->window.handle);
            XRaiseWindow(display, handle);
            if (XoX11Window* window = find(handle);
                window != nullptr && window->mapped && window->takes_focus)
                XSetInputFocus(display, handle, RevertToParent, CurrentTime);
        }
    }
    auto* click = new (std::nothrow) BackdropClick{event.type == ButtonPress, event.button};
    if (click != nullptr && !XoEventQueuePostCallback(SendBackdropClick, click)) delete click;
}

Pixmap XoX11ScreenState::backdropPicture(uint32_t width, uint32_t height) {
    // A visual that does not take the engine's words shows the colour.
    if (backdrop_pattern == nullptr || !direct_pixels || width == 0 || height == 0) return 0;
    size_t stride = size_t(width) * 4;
    char* pixels = static_cast<char*>(std::calloc(height, stride));
    if (pixels == nullptr) return 0;
    // The pattern is tiled from the window's origin under the display's pixel scale, at the
    // density that scale asks of its image.
    XoGContext* context = nullptr;
    bool drawn = false;
    if (XoGContextCreateWithPixels(width, height, uint32_t(stride), pixels, false, context)) {
        float by = float(scale);
        XoGContextScaleCTM(context, by, by);
        XoGImage* image = nullptr;
        XoGAffineTransform transform;
        if (backdrop_pattern->lockForTransform(XoGContextGetDeviceTransform(context), image, transform)) {
            XoGContextSetFillPattern(context, image, transform, backdrop_pattern->getFilter());
            XoGContextAddRectangle(context, 0, 0, float(width) / by, float(height) / by);
            drawn = XoGContextFill(context) && XoGContextIsValid(context);
            backdrop_pattern->unlock(image);
        }
        XoGContextRelease(context);
    }
    XImage* image = drawn ? XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, pixels, width, height,
                                         32, int(stride))
                          : nullptr;
    if (image == nullptr) {
        std::free(pixels);
        return 0;
    }
    Pixmap picture = XCreatePixmap(display, root, width, height, unsigned(depth));
    XPutImage(display, picture, gc, image, 0, 0, 0, 0, width, height);
    XDestroyImage(image);
    return picture;
}

void XoX11ScreenState::paintBackdrop() {
    XWindowAttributes attributes{};
    if (backdrop == 0 || XGetWindowAttributes(display, backdrop, &attributes) == 0) return;
    if (Pixmap picture = backdropPicture(uint32_t(attributes.width), uint32_t(attributes.height));
        picture != 0) {
        // The window keeps the picture as its background.
        XSetWindowBackgroundPixmap(display, backdrop, picture);
        XFreePixmap(display, picture);
    } else {
        XColor pixel{};
        pixel.red = backdrop_colour.red;
        pixel.green = backdrop_colour.green;
        pixel.blue = backdrop_colour.blue;
        XAllocColor(display, colormap, &pixel);
        XSetWindowBackground(display, backdrop, pixel.pixel);
    }
    XClearWindow(display, backdrop);
}

void XoX11Screen::showBackdrop(const XoColor& colour, XoPattern* pattern) {
    Display* display = m_state->display;
    m_state->backdrop_colour = colour;
    XoPatternRetain(pattern);
    XoPatternRelease(m_state->backdrop_pattern);
    m_state->backdrop_pattern = pattern;
    // With the task bar hidden, it is shown again and the backdrop covers the whole screen.
    bool whole = m_state->taskbar_hidden;
    if (whole) setTaskbarShown(true);
    XoRectangle area =
        XoScaleLogicalToDeviceRect(whole ? m_state->info.viewport : m_state->info.workarea, m_state->scale);
    if (m_state->backdrop == 0) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = ButtonPressMask | ButtonReleaseMask;
        m_state->backdrop =
            XCreateWindow(display, m_state->root, area.x, area.y, std::max<int>(area.width, 1),
                          std::max<int>(area.height, 1), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWEventMask, &attributes);
        Atom type = m_state->atoms[kAtomNetWmWindowTypeDesktop];
        XChangeProperty(display, m_state->backdrop, m_state->atoms[kAtomNetWmWindowType], XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
        Atom skip = m_state->atoms[kAtomNetWmStateSkipTaskbar];
        XChangeProperty(display, m_state->backdrop, m_state->atoms[kAtomNetWmState], XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&skip), 1);
    } else {
        XMoveResizeWindow(display, m_state->backdrop, area.x, area.y, std::max<int>(area.width, 1),
                          std::max<int>(area.height, 1));
    }
    m_state->paintBackdrop();
    XMapWindow(display, m_state->backdrop);
    // Under every window of the engine.
    XLowerWindow(display, m_state->backdrop);
    m_state->backdrop_shown = true;
    m_state->backdrop_away = false;
    XFlush(display);
}

void XoX11Screen::hideBackdrop() {
    if (m_state->backdrop != 0) XUnmapWindow(m_state->display, m_state->backdrop);
    m_state->backdrop_shown = false;
    m_state->backdrop_away = false;
    XoPatternRelease(m_state->backdrop_pattern);
    m_state->backdrop_pattern = nullptr;
    XFlush(m_state->display);
}

bool XoX11Screen::isBackdropShown() const {
    return m_state->backdrop_shown;
}

uint64_t XoX11Screen::getBackdropWindow() const {
    return m_state->backdrop;
}

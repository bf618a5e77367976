// The X11 screen: the connection and its resources, the resolution and pixel scale, the
// displays, the event pump with the input translation into the engine's event queue, the
// close requests and the screen colour under a point. Stack windows, their hints, geometry and
// painting are in x11_stack_windows.cpp; the backdrop, the task bar and activation in
// x11_backdrop.cpp; snapshots of the screen in x11_snapshot.cpp.
#include "platform/x11/x11_screen_internal.h"

#include "exec/interface_settings.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "platform/x11/key_translation.h"
#include "platform/x11/x11_clipboard.h"
#include "platform/x11/x11_drag_drop.h"
#include "platform/x11/x11_settings.h"
#include "rendering/drawing_context.h"
#include "rendering/redraw.h"
#include "runtime/event_queue.h"
#include "runtime/main_loop.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"
#include "stacks/stack_window.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/x11/x11_input_method.h"
#include "platform/x11/x11_state_internal.h"
#include "platform/x11/x11_status_icon.h"

namespace {

// An X error is recorded, never fatal: a window that went away between a request and its
// reply is an ordinary event for a program, not a reason to end it.
int s_x_errors = 0;
int RecordXError(Display*, XErrorEvent*) {
    s_x_errors++;
    return 0;
}

int32_t Clamp16(double value) {
    return static_cast<int32_t>(std::clamp(value, -32768.0, 32767.0));
}
uint32_t ClampSize(double value) {
    return static_cast<uint32_t>(std::clamp(value, 0.0, 65535.0));
}

// The resolution of the screen: Xft.dpi in the root window's resources, else the settings
// manager's Xft/DPI, else the screen's size in pixels over its size in millimetres, rounded to
// whole dots per inch; true when the resources gave it.
bool ReadResolution(Display* display, int screen, double settings_dpi, double& r_horizontal,
                    double& r_vertical) {
    r_horizontal = r_vertical = 96;
    if (const char* value = XGetDefault(display, "Xft", "dpi")) {
        char* end = nullptr;
        double dpi = std::strtod(value, &end);
        if (end != value && dpi >= 24 && dpi <= 1200) {
            r_horizontal = r_vertical = std::round(dpi);
            return true;
        }
    }
    if (settings_dpi >= 24 && settings_dpi <= 1200) {
        r_horizontal = r_vertical = std::round(settings_dpi);
        return false;
    }
    int width_mm = DisplayWidthMM(display, screen), height_mm = DisplayHeightMM(display, screen);
    if (width_mm > 0) r_horizontal = std::round(DisplayWidth(display, screen) * 25.4 / width_mm);
    if (height_mm > 0) r_vertical = std::round(DisplayHeight(display, screen) * 25.4 / height_mm);
    return false;
}

// The engine's values that the settings manager gives.
void ApplySettings(const XoXSettings& settings, double& r_dpi) {
    if (settings.double_click_time) Xodoubleclickinterval = uint16_t(*settings.double_click_time);
    if (settings.double_click_distance) Xodoubleclickdelta = uint16_t(*settings.double_click_distance);
    if (settings.drag_threshold) Xodragdelta = uint16_t(*settings.drag_threshold);
    // The caret's rate is one phase of the blink; the setting is the whole cycle.
    if (settings.cursor_blink_time && settings.cursor_blink.value_or(true))
        Xoblinkrate = uint16_t(std::max<uint32_t>(1, *settings.cursor_blink_time / 2));
    if (settings.dpi) r_dpi = *settings.dpi;
    if (settings.selection_colour) {
        uint32_t c = *settings.selection_colour;
        XoValueRelease(Xohilitecolor.name);
        Xohilitecolor.name = nullptr;
        Xohilitecolor.colour = {uint16_t(((c >> 16) & 0xFF) * 257), uint16_t(((c >> 8) & 0xFF) * 257),
                                uint16_t((c & 0xFF) * 257)};
    }
}

// Whether a modal window blocks the stack's: the open-stack list says so when windows open,
// close or change order.
bool BlockedByModal(const XoStack* stack) {
    return stack->isModalBlocked();
}

uint16_t ModifiersOf(unsigned int state) {
    uint16_t modifiers = 0;
    if ((state & ShiftMask) != 0) modifiers |= kXoEventModifierShift;
    if ((state & ControlMask) != 0) modifiers |= kXoEventModifierControl;
    if ((state & Mod1Mask) != 0) modifiers |= kXoEventModifierAlt;
    if ((state & LockMask) != 0) modifiers |= kXoEventModifierCapsLock;
    return modifiers;
}

// The first code point of UTF-8 text and how many code points it holds.
uint32_t DecodeUtf8(const char* text, int length, uint32_t& r_count) {
    r_count = 0;
    uint32_t first = 0;
    for (int i = 0; i < length;) {
        auto byte = static_cast<unsigned char>(text[i]);
        uint32_t code;
        int extra;
        if (byte < 0x80) {
            code = byte;
            extra = 0;
        } else if ((byte & 0xE0) == 0xC0) {
            code = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            code = byte & 0x0F;
            extra = 2;
        } else {
            code = byte & 0x07;
            extra = 3;
        }
        i++;
        for (int k = 0; k < extra && i < length; k++, i++)
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (r_count == 0) first = code;
        r_count++;
    }
    return first;
}

} // namespace

// Pixels.

XoPoint XoScaleLogicalToDevicePoint(XoPoint point, double scale) {
    return {static_cast<int16_t>(Clamp16(point.x * scale)), static_cast<int16_t>(Clamp16(point.y * scale))};
}

XoPoint XoScaleDeviceToLogicalPoint(XoPoint point, double scale) {
    return {static_cast<int16_t>(Clamp16(point.x / scale)), static_cast<int16_t>(Clamp16(point.y / scale))};
}

XoRectangle XoScaleLogicalToDeviceRect(const XoRectangle& rect, double scale) {
    double s = static_cast<float>(scale);
    return {static_cast<int16_t>(Clamp16(std::floor(rect.x * s))),
            static_cast<int16_t>(Clamp16(std::floor(rect.y * s))),
            static_cast<uint16_t>(ClampSize(std::floor(rect.width * s))),
            static_cast<uint16_t>(ClampSize(std::floor(rect.height * s)))};
}

XoRectangle XoScaleDeviceToLogicalRect(const XoRectangle& rect, double scale) {
    double s = 1.0 / static_cast<float>(scale);
    return {static_cast<int16_t>(Clamp16(std::ceil(rect.x * s))),
            static_cast<int16_t>(Clamp16(std::ceil(rect.y * s))),
            static_cast<uint16_t>(ClampSize(std::ceil(rect.width * s))),
            static_cast<uint16_t>(ClampSize(std::ceil(rect.height * s)))};
}

double XoScaleFactorForResolution(double horizontal_dpi, double vertical_dpi) {
    return static_cast<float>(std::max(horizontal_dpi, vertical_dpi) / 96.0);
}

XoDisplay* XoX11ScreenOpen(XoStringRef display_name, bool shared_memory) {
    return XoX11Screen::open(display_name, shared_memory);
}

// Opening and closing.

XoX11Screen::XoX11Screen() = default;

XoX11Screen* XoX11Screen::open(XoStringRef display_name, bool shared_memory) {
    std::string name;
    if (display_name != nullptr && !XoStringIsEmpty(display_name)) {
        char* bytes = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToWellFormedUTF8(display_name, bytes, count)) return nullptr;
        name.assign(bytes, count);
        XoMemoryDeleteArray(bytes);
    }
    XSetErrorHandler(RecordXError);
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (display == nullptr) return nullptr;
    auto* screen = new (std::nothrow) XoX11Screen();
    auto* state = new (std::nothrow) XoX11ScreenState();
    if (screen == nullptr || state == nullptr) {
        delete screen;
        delete state;
        XCloseDisplay(display);
        return nullptr;
    }
    screen->m_state = state;
    state->display = display;
    state->screen = DefaultScreen(display);
    state->root = RootWindow(display, state->screen);
    state->visual = DefaultVisual(display, state->screen);
    state->depth = DefaultDepth(display, state->screen);
    state->colormap = DefaultColormap(display, state->screen);
    // The engine's pixels are 0xAARRGGBB words: a 24-bit true-colour visual with those masks
    // takes them as they are.
    state->direct_pixels = state->depth >= 24 && state->visual->red_mask == 0xFF0000 &&
                           state->visual->green_mask == 0xFF00 && state->visual->blue_mask == 0xFF;
    int major = 0, minor = 0, pixmaps = 0;
    state->shared_memory = shared_memory && XShmQueryVersion(display, &major, &minor, &pixmaps) == True;
    int shape_event = 0, shape_error = 0;
    state->shape_extension = XShapeQueryExtension(display, &shape_event, &shape_error) == True;
    state->gc = XCreateGC(display, state->root, 0, nullptr);
    state->internAtoms();
    // Keys: auto-repeat that sends presses only, and an input method for text.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // A settings manager's arrival is announced on the root window.
    XSelectInput(display, state->root, StructureNotifyMask | PropertyChangeMask);
    XoX11InputMethodOpen(*state);
    state->readAbortKeys();
    state->readSettings();
    state->resolution_from_resources = ReadResolution(display, state->screen, state->settings_dpi,
                                                      state->horizontal_dpi, state->vertical_dpi);
    state->scale = XoScaleFactorForResolution(state->horizontal_dpi, state->vertical_dpi);
    state->readDisplays();
    // The screen update paints this screen's windows.
    XoX11ScreenState::painting = state;
    XoRedrawSetWindowPainter(XoX11ScreenState::PaintStackRegion);
    // The CLIPBOARD selection is the system clipboard while the screen is open.
    XoX11ClipboardAttach(*state);
    XoX11DragDropAttach(*state);
    return screen;
}

XoX11Screen::~XoX11Screen() {
    if (m_state == nullptr) return;
    if (XoX11ScreenState::painting == m_state) {
        XoX11ScreenState::painting = nullptr;
        XoRedrawSetWindowPainter(nullptr);
    }
    // Windows of stacks that outlive the screen are destroyed; their stacks lose them.
    while (!m_state->windows.empty()) {
        XoX11Window* window = m_state->windows.begin()->second;
        if (XoStack* stack = XoStack::From(window->stack.get())) stack->setWindow(nullptr);
        m_state->destroyWindow(window);
    }
    if (m_state->spare_bytes != 0) m_state->freeSegment(m_state->spare_shm);
    XoX11DragDropDetach(*m_state);
    XoX11ClipboardDetach(*m_state);
    if (m_state->backdrop != 0) XDestroyWindow(m_state->display, m_state->backdrop);
    XoPatternRelease(m_state->backdrop_pattern);
    for (auto& [shape, cursor] : m_state->cursors)
        XFreeCursor(m_state->display, cursor);
    XoX11InputMethodClose(*m_state);
    XoX11StatusIconRemove();
    XFreeGC(m_state->display, m_state->gc);
    if (m_state->argb_gc != nullptr) XFreeGC(m_state->display, m_state->argb_gc);
    if (m_state->argb_colormap != 0) XFreeColormap(m_state->display, m_state->argb_colormap);
    XCloseDisplay(m_state->display);
    delete m_state;
}

void XoX11ScreenState::internAtoms() {
    static const char* const kNames[kAtomCount] = {
        "WM_PROTOCOLS",
        "WM_DELETE_WINDOW",
        "_NET_WM_NAME",
        "UTF8_STRING",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_WINDOW_TYPE_UTILITY",
        "_NET_WM_WINDOW_TYPE_POPUP_MENU",
        "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
        "_NET_WM_WINDOW_TYPE_TOOLTIP",
        "_NET_WM_WINDOW_TYPE_DESKTOP",
        "_NET_WM_STATE",
        "_NET_WM_STATE_MODAL",
        "_MOTIF_WM_HINTS",
        "_NET_WORKAREA",
        "_NET_WM_PID",
        "_NET_WM_STATE_SKIP_TASKBAR",
        "_NET_WM_STATE_FULLSCREEN",
        "_XSETTINGS_SETTINGS",
        "MANAGER",
        "WM_STATE",
        "_NET_WM_STATE_HIDDEN",
        "_NET_WM_WINDOW_TYPE_DOCK",
        "_NET_SUPPORTING_WM_CHECK",
        "_NET_WM_WINDOW_OPACITY",
        "_NET_WM_STATE_ABOVE",
    };
    XInternAtoms(display, const_cast<char**>(kNames), kAtomCount, False, atoms);
}

void XoX11ScreenState::readSettings() {
    if (settings_selection == 0) {
        std::string name = "_XSETTINGS_S" + std::to_string(screen);
        settings_selection = XInternAtom(display, name.c_str(), False);
    }
    // The owner is grabbed while it is asked, so that it cannot go between the two requests.
    XGrabServer(display);
    settings_owner = XGetSelectionOwner(display, settings_selection);
    if (settings_owner != 0) XSelectInput(display, settings_owner, StructureNotifyMask | PropertyChangeMask);
    XUngrabServer(display);
    XFlush(display);
    if (settings_owner == 0) return;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // At most 1 MB of settings.
    if (XGetWindowProperty(display, settings_owner, atoms[kAtomXSettingsSettings], 0, 256 * 1024, False,
                           atoms[kAtomXSettingsSettings], &type, &format, &count, &after, &data) != Success ||
        data == nullptr) {
        return;
    }
    XoXSettings settings;
    std::string error;
    bool read = format == 8 && XoXSettingsParse(data, count, settings, error);
    XFree(data);
    if (read) ApplySettings(settings, settings_dpi);
}

bool XoX11ScreenState::settingsEvent(const XEvent& event) {
    if (event.type == ClientMessage && event.xclient.window == root &&
        event.xclient.message_type == atoms[kAtomManager] && event.xclient.format == 32 &&
        static_cast<Atom>(event.xclient.data.l[1]) == settings_selection) {
        readSettings();
        return true;
    }
    if (settings_owner == 0 || event.xany.window != settings_owner) return false;
    if (event.type == PropertyNotify && event.xproperty.atom == atoms[kAtomXSettingsSettings]) {
        readSettings();
    } else if (event.type == DestroyNotify) {
        // The manager went; the values it gave stay until another one comes.
        settings_owner = 0;
    }
    return true;
}

void XoX11ScreenState::readDisplays() {
    // The root's size now (the screen's own record keeps the size it had at the start).
    Window root_return = 0;
    int x = 0, y = 0;
    unsigned int width = static_cast<unsigned int>(DisplayWidth(display, screen));
    unsigned int height = static_cast<unsigned int>(DisplayHeight(display, screen));
    unsigned int border = 0, root_depth = 0;
    XGetGeometry(display, root, &root_return, &x, &y, &width, &height, &border, &root_depth);
    XoRectangle device = {0, 0, static_cast<uint16_t>(std::min(width, 65535u)),
                          static_cast<uint16_t>(std::min(height, 65535u))};
    XoRectangle work = device;
    // A window manager publishes the working area; without one it is the whole screen.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, atoms[kAtomNetWorkarea], 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 4) {
        auto* values = reinterpret_cast<long*>(data);
        work = {static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1]),
                static_cast<uint16_t>(values[2]), static_cast<uint16_t>(values[3])};
    }
    if (data != nullptr) XFree(data);
    // While the engine hides the task bar, the working area is the whole screen.
    if (taskbar_hidden) work = device;
    info.index = 0;
    info.viewport = XoScaleDeviceToLogicalRect(device, scale);
    info.workarea = XoScaleDeviceToLogicalRect(work, scale);
    info.pixel_scale = static_cast<float>(std::max(horizontal_dpi, vertical_dpi) / 96.0);
}

void XoX11ScreenState::displaysChanged(bool notify) {
    XoDisplayInfo before = info;
    readDisplays();
    auto same = [](const XoRectangle& a, const XoRectangle& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    if (same(before.viewport, info.viewport) && same(before.workarea, info.workarea)) return;
    // The backdrop covers the new working area.
    if (backdrop != 0 && backdrop_shown) {
        XoRectangle area = XoScaleLogicalToDeviceRect(info.workarea, scale);
        XMoveResizeWindow(display, backdrop, area.x, area.y, std::max<int>(area.width, 1),
                          std::max<int>(area.height, 1));
        paintBackdrop();
    }
    // The default stack's card hears of it at once.
    if (notify && Xoscreen != nullptr)
        if (XoObject* card = XoDefaultStackCurrentCard())
            Xoscreen->addMessage(card, XoNAME("desktopChanged"), nullptr, nullptr);
}

XoX11Window* XoX11ScreenState::find(Window window) const {
    auto found = windows.find(window);
    return found != windows.end() ? found->second : nullptr;
}

// Facts of the screen.

XoRectangle XoX11Screen::getScreenRect() const {
    return m_state->info.viewport;
}
XoRectangle XoX11Screen::getWorkingArea() const {
    return m_state->info.workarea;
}
const XoDisplayInfo& XoX11Screen::getDisplay() const {
    return m_state->info;
}
double XoX11Screen::getScaleFactor() const {
    return m_state->scale;
}
double XoX11Screen::getHorizontalDpi() const {
    return m_state->horizontal_dpi;
}
double XoX11Screen::getVerticalDpi() const {
    return m_state->vertical_dpi;
}
const XoX11PaintCounters& XoX11Screen::getPaintCounters() const {
    return m_state->counters;
}
int XoX11Screen::getEventDescriptor() {
    return ConnectionNumber(m_state->display);
}
void XoX11Screen::flush() {
    XFlush(m_state->display);
}

void XoX11Screen::sync() {
    XSync(m_state->display, False);
}

bool XoX11Screen::hasFeature(uint32_t feature) {
    return feature == kXoDisplayFeatureFileDialogs || feature == kXoDisplayFeatureColourDialog ||
           feature == kXoDisplayFeatureSelectionClipboard;
}

uint32_t XoX11Screen::getWindowId(XoPlatformWindow* window) {
    return window != nullptr ? static_cast<uint32_t>(window->handle) : 0;
}

bool XoX11Screen::pickScreenColor(XoObject* stack, int16_t x, int16_t y, XoColor& r_colour) {
    XoPoint device = XoScaleLogicalToDevicePoint({x, y}, m_state->scale);
    int root_x = device.x, root_y = device.y;
    if (XoStack* owner = XoStack::From(stack)) {
        XoRectangle rect;
        if (getStackWindowRect(owner, rect)) {
            XoPoint origin = XoScaleLogicalToDevicePoint({rect.x, rect.y}, m_state->scale);
            root_x += origin.x;
            root_y += origin.y;
        }
    }
    r_colour = {0, 0, 0};
    if (root_x < 0 || root_y < 0 || root_x >= DisplayWidth(m_state->display, m_state->screen) ||
        root_y >= DisplayHeight(m_state->display, m_state->screen))
        return false;
    XImage* image = XGetImage(m_state->display, m_state->root, root_x, root_y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    XColor colour;
    colour.pixel = pixel;
    XQueryColor(m_state->display, m_state->colormap, &colour);
    r_colour = {colour.red, colour.green, colour.blue};
    return true;
}

// The event pump.

bool XoX11Screen::pumpNativeEvents(bool dispatch) {
    Display* display = m_state->display;
    bool any = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        any = true;
        // The input method takes the key presses it composes with.
        XoX11InputMethodEvent(*m_state, event);
        if (XFilterEvent(&event, 0) == True) continue;
        m_state->handleEvent(event);
    }
    if (m_state->refocus) m_state->refocusFront();
    if (m_state->focus_check) {
        m_state->focus_check = false;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        // The application was left for another program's window.
        if (m_state->find(focus) == nullptr) m_state->activeChanged(false);
    }
    // A close request runs its messages: only while the wait dispatches.
    if (dispatch && !m_state->close_requests.empty()) {
        XoObjectHandle request = m_state->close_requests.front();
        m_state->close_requests.erase(m_state->close_requests.begin());
        if (XoStack* stack = XoStack::From(request.get()); stack != nullptr && Xodispatcher != nullptr) {
            Xodispatcher->windowClose(stack);
            any = true;
        }
    }
    // Every turn of the main loop brings the titles up to date and pushes what changed to the
    // windows (nothing while the screen is locked or updates are deferred).
    for (auto& [handle, window] : m_state->windows)
        setStackWindowTitle(XoStack::From(window->stack.get()));
    XoRedrawUpdateScreen();
    XFlush(display);
    // Painting waits for the server at times (a new window's shared image), which reads the
    // events that came meanwhile into Xlib's queue: the descriptor no longer wakes the wait for
    // them, so the wait must come back at once.
    if (XEventsQueued(display, QueuedAlready) > 0) any = true;
    return any;
}

void XoX11Screen::flushEvents(uint32_t kind) {
    XSync(m_state->display, False);
    pumpNativeEvents(false);
    XoDisplay::flushEvents(kind);
}

void XoX11ScreenState::handleEvent(XEvent& event) {
    // A changed keyboard mapping (a program that types a character the keymap lacks remaps a
    // key for it) is taken at once.
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        readAbortKeys();
        return;
    }
    if (settingsEvent(event) || XoX11ClipboardEvent(*this, event) || XoX11DragDropEvent(*this, event)) return;
    // The screen's size or its working area changed (a panel came or went).
    if (event.xany.window == root) {
        if (event.type == ConfigureNotify ||
            (event.type == PropertyNotify && event.xproperty.atom == atoms[kAtomNetWorkarea]))
            displaysChanged(true);
        return;
    }
    if (event.xany.window == backdrop && backdrop != 0) {
        if (event.type == ButtonPress || event.type == ButtonRelease) backdropButton(event.xbutton);
        return;
    }
    XoX11Window* window = find(event.xany.window);
    if (window == nullptr) return;
    XoStack* stack = XoStack::From(window->stack.get());
    if (stack == nullptr) return;
    switch (event.type) {
    case Expose:
        window->addExposed({static_cast<int16_t>(event.xexpose.x), static_cast<int16_t>(event.xexpose.y),
                            static_cast<uint16_t>(event.xexpose.width),
                            static_cast<uint16_t>(event.xexpose.height)});
        if (event.xexpose.count == 0) paintExposed(*window);
        break;
    case GraphicsExpose:
        // What an area copy onto the window could not take from its source is painted.
        window->addExposed({static_cast<int16_t>(event.xgraphicsexpose.x),
                            static_cast<int16_t>(event.xgraphicsexpose.y),
                            static_cast<uint16_t>(event.xgraphicsexpose.width),
                            static_cast<uint16_t>(event.xgraphicsexpose.height)});
        if (event.xgraphicsexpose.count == 0) paintExposed(*window);
        break;
    case ConfigureNotify:
        configure(*window, stack, event.xconfigure);
        break;
    case MapNotify:
        window->mapped = true;
        // No window manager is assumed: the engine gives its own windows the focus.
        if (window->takes_focus) {
            XSetInputFocus(display, window->window, RevertToParent, CurrentTime);
            focused = window->window;
        }
        break;
    case PropertyNotify:
        if (event.xproperty.atom == atoms[kAtomWmState] || event.xproperty.atom == atoms[kAtomNetWmState])
            windowStateChanged(*window, stack);
        break;
    case UnmapNotify:
        window->mapped = false;
        break;
    case ClientMessage:
        if (event.xclient.message_type == atoms[kAtomWmProtocols] && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == atoms[kAtomWmDeleteWindow])
            close_requests.push_back(XoObjectHandle(stack));
        break;
    case FocusIn:
    case FocusOut:
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
            event.xfocus.detail == NotifyPointer)
            break;
        if (window->ic != nullptr) {
            if (event.type == FocusIn)
                XSetICFocus(window->ic);
            else
                XUnsetICFocus(window->ic);
        }
        if (event.type == FocusIn)
            focused = window->window;
        else if (focused == window->window)
            focused = 0;
        XoEventQueuePostKeyFocus(stack, event.type == FocusIn);
        // The application is active while one of its windows has the focus: a focus that left
        // is looked at once the events read with it are handled.
        if (event.type == FocusIn)
            activeChanged(true);
        else if (event.type == FocusOut)
            focus_check = true;
        break;
    case EnterNotify:
    case LeaveNotify: {
        const XCrossingEvent& crossing = event.xcrossing;
        XoPoint point = XoWindowDeviceToCardPoint(crossing.x, crossing.y, scale, window->view);
        if (event.type == EnterNotify) {
            // The entry carries its point: a position posted on its own would reach a stack
            // that is not yet the mouse stack and be dropped.
            XoEventQueuePostMouseEntry(stack, static_cast<uint32_t>(crossing.time),
                                       ModifiersOf(crossing.state), point.x, point.y);
        } else if (crossing.mode == NotifyNormal &&
                   (crossing.state & (Button1Mask | Button2Mask | Button3Mask)) == 0) {
            XoEventQueuePostMouseFocus(stack, static_cast<uint32_t>(crossing.time), false);
        }
        break;
    }
    case MotionNotify: {
        const XMotionEvent& motion = event.xmotion;
        XoPoint point = XoWindowDeviceToCardPoint(motion.x, motion.y, scale, window->view);
        XoEventQueuePostMousePosition(stack, static_cast<uint32_t>(motion.time), ModifiersOf(motion.state),
                                      point.x, point.y);
        break;
    }
    case ButtonPress:
    case ButtonRelease:
        if (!BlockedByModal(stack)) button(*window, stack, event.xbutton);
        break;
    case KeyPress:
        if (!BlockedByModal(stack)) keyPress(*window, stack, event.xkey);
        break;
    case KeyRelease:
        if (!BlockedByModal(stack)) keyRelease(stack, event.xkey);
        break;
    default:
        break;
    }
}

void XoX11ScreenState::button(XoX11Window& window, XoStack* stack, const XButtonEvent& event) {
    auto time = static_cast<uint32_t>(event.time);
    uint16_t modifiers = ModifiersOf(event.state);
    // Buttons 4 and 5 are the wheel forward and backward, 6 and 7 left and right: one key each.
    if (event.button >= 4 && event.button <= 7) {
        if (event.type != ButtonPress) return;
        int32_t dx = event.button == 6 ? -1 : event.button == 7 ? 1 : 0;
        int32_t dy = event.button == 4 ? 1 : event.button == 5 ? -1 : 0;
        XoEventQueuePostScroll(stack, time, modifiers, dx, dy);
        return;
    }
    if (event.button < 1 || event.button > 3) return;
    XoPoint point = XoWindowDeviceToCardPoint(event.x, event.y, scale, window.view);
    auto button = static_cast<uint16_t>(event.button - 1);
    if (event.type == ButtonPress) {
        if (!Xomousestack.refersTo(stack)) XoEventQueuePostMouseFocus(stack, time, true);
        XoEventQueuePostMousePosition(stack, time, modifiers, point.x, point.y);
        XoEventQueuePostMousePress(stack, time, modifiers, kXoMousePressed, button);
        return;
    }
    // The pointer grab of the press brings the release here even outside the window; under the
    // grab of an open menu the menu takes the release wherever it is.
    bool inside = window.window == grab || (event.x >= 0 && event.y >= 0 && event.x < window.device_width &&
                                            event.y < window.device_height);
    if (inside) XoEventQueuePostMousePosition(stack, time, modifiers, point.x, point.y);
    XoEventQueuePostMousePress(stack, time, modifiers, inside ? kXoMouseReleased : kXoMouseReleasedOutside,
                               button);
}

void XoX11ScreenState::readAbortKeys() {
    abort_keys.clear();
    for (KeySym keysym : {KeySym(XK_period), KeySym(XK_KP_Decimal), KeySym(XK_Cancel), KeySym(XK_Break)})
        if (KeyCode code = XKeysymToKeycode(display, keysym); code != 0) abort_keys.push_back(code);
}

bool XoX11ScreenState::isAbortKey(const XKeyEvent& event) const {
    return (event.state & ControlMask) != 0 &&
           std::find(abort_keys.begin(), abort_keys.end(), event.keycode) != abort_keys.end();
}

bool XoX11Screen::pollAbortKey() {
    // Every 64th poll looks at the clock, and at most every 50 ms at what the server sent.
    XoX11ScreenState& state = *m_state;
    if (++state.abort_polls % 64 == 0) {
        auto now = std::chrono::steady_clock::now();
        if (now - state.abort_scan >= std::chrono::milliseconds(50)) {
            state.abort_scan = now;
            XEvent event;
            auto matches = [](Display*, XEvent* candidate, XPointer data) -> Bool {
                const auto* screen_state = reinterpret_cast<const XoX11ScreenState*>(data);
                return candidate->type == KeyPress && screen_state->isAbortKey(candidate->xkey) ? True
                                                                                                : False;
            };
            if (XCheckIfEvent(state.display, &event, matches, reinterpret_cast<XPointer>(&state)) == True)
                state.abort_pressed = true;
        }
    }
    if (state.abort_pressed) {
        state.abort_pressed = false;
        // What runs is aborted unless interrupts are not allowed or the default stack cannot
        // be aborted; then the request is only noted. (The engine's abort flag, not the
        // terminal's interrupt: an idle engine hears nothing of it.)
        XoObject* stack = Xodefaultstack.get();
        bool cant_abort = stack != nullptr && stack->getTypeCode() == kXoObjectTypeStack &&
                          stack->hasFlag(kXoStackFlagCantAbort);
        if (Xoallowinterrupts && !cant_abort)
            Xoabort = 1;
        else
            Xointerruptrequest = 1;
    }
    return XoDisplay::pollAbortKey();
}

void XoX11ScreenState::keyPress(XoX11Window& window, XoStack* stack, XKeyEvent& event) {
    // The abort key aborts what runs (the poll of the abort key decides whether it may); the
    // key itself goes on as any other.
    if (isAbortKey(event)) abort_pressed = true;
    char text[64];
    KeySym keysym = 0;
    int length;
    if (window.ic != nullptr) {
        Status status = 0;
        length = Xutf8LookupString(window.ic, &event, text, sizeof text - 1, &keysym, &status);
        if (status == XBufferOverflow || status == XLookupNone) length = 0;
        if (status == XLookupChars) keysym = 0;
    } else {
        length = XLookupString(&event, text, sizeof text - 1, &keysym, nullptr);
    }
    text[std::max(length, 0)] = '\0';
    // The Control key alone is not a key press of the engine.
    if (keysym == XK_Control_L || keysym == XK_Control_R) return;
    // Text an input method commits ends the composition it showed in the field first.
    if (length > 0) XoX11InputMethodCommitted(window, stack);
    uint32_t count = 0;
    uint32_t character = length > 0 ? DecodeUtf8(text, length, count) : 0;
    uint16_t modifiers = ModifiersOf(event.state);
    // With Control the input method gives a control character: the key's own character counts.
    if (character < 0x20 && keysym >= 0x20 && keysym <= 0xFF) character = static_cast<uint32_t>(keysym);
    if (keysym == 0 && character == 0) return;
    // AltGr characters arrive without Control and Alt.
    if (character >= 0x20 && (modifiers & (kXoEventModifierControl | kXoEventModifierAlt)) ==
                                 (kXoEventModifierControl | kXoEventModifierAlt))
        modifiers &= ~(kXoEventModifierControl | kXoEventModifierAlt);
    uint32_t key = XoKeyCodeFromKeysym(static_cast<uint32_t>(keysym), character);
    if (keysym == 0 && character != 0) key = XoKeyCodeFromKeysym(character, character);
    uint32_t sent_character = character >= 0x20 && character != 0x7F ? character : 0;
    // A key already down repeats: each repeat is a press and a release, the first only a press.
    // Text an input method commits comes without a key (keycode 0) and has no release.
    bool repeat = event.keycode == 0 || keys_down.count(event.keycode) != 0;
    if (event.keycode != 0) keys_down[event.keycode] = key;
    last_key = key;
    last_character = sent_character;
    XoEventQueuePostKeyPress(stack, modifiers, sent_character, key,
                             repeat ? kXoKeyStateDownUp : kXoKeyStateDown);
    // Further characters of one composed text follow as presses of their own.
    if (count > 1) {
        const char* rest = text;
        for (uint32_t i = 1; i < count; i++) {
            rest++;
            while ((static_cast<unsigned char>(*rest) & 0xC0) == 0x80)
                rest++;
            uint32_t ignored = 0;
            uint32_t next = DecodeUtf8(rest, static_cast<int>(std::strlen(rest)), ignored);
            XoEventQueuePostKeyPress(stack, modifiers, next, XoKeyCodeFromKeysym(next, next),
                                     kXoKeyStateDownUp);
        }
    }
}

void XoX11ScreenState::keyRelease(XoStack* stack, XKeyEvent& event) {
    auto pressed = keys_down.find(event.keycode);
    if (pressed == keys_down.end()) return;
    uint32_t key = pressed->second;
    keys_down.erase(pressed);
    // The release of the last key pressed carries that key's character; any other release has
    // none and becomes the last key.
    uint32_t character = key == last_key ? last_character : 0;
    if (key != last_key) {
        last_key = key;
        last_character = 0;
    }
    XoEventQueuePostKeyPress(stack, ModifiersOf(event.state), character, key, kXoKeyStateUp);
}

// Iconified windows, stacks shown as menus, drawers.

namespace {

// Runs a stack's iconify or uniconify from the event queue, in order with its input.
struct IconicChange {
    XoObjectHandle stack;
    bool iconic;
};

void ApplyIconicChange(void* data, bool dispatched) {
    auto* change = static_cast<IconicChange*>(data);
    if (XoStack* stack = XoStack::From(change->stack.get()); stack != nullptr && dispatched) {
        if (change->iconic)
            stack->iconify();
        else
            stack->uniconify();
    }
    delete change;
}

} // namespace

std::vector<long> XoX11LongProperty(Display* display, Window window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display, window, property, 0, 64, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32)
        items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data != nullptr) XFree(data);
    return items;
}

void XoX11ScreenState::windowStateChanged(XoX11Window& window, XoStack* stack) {
    std::vector<long> wm_state = XoX11LongProperty(display, window.window, atoms[kAtomWmState]);
    bool iconic = !wm_state.empty() && wm_state[0] == IconicState;
    for (long item : XoX11LongProperty(display, window.window, atoms[kAtomNetWmState]))
        if (static_cast<Atom>(item) == atoms[kAtomNetWmStateHidden]) iconic = true;
    if (iconic == stack->isIconified()) return;
    auto* change = new (std::nothrow) IconicChange{XoObjectHandle(stack), iconic};
    if (change != nullptr && !XoEventQueuePostCallback(ApplyIconicChange, change)) delete change;
}

bool XoX11ScreenState::hasWindowManager() const {
    std::vector<long> check = XoX11LongProperty(display, root, atoms[kAtomNetSupportingWmCheck]);
    return !check.empty() && check[0] != 0;
}

void XoX11Screen::setStackWindowIconic(XoStack* stack, bool iconic) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    auto handle = static_cast<Window>(stack->getWindow()->window.handle);
    Display* display = m_state->display;
    if (iconic) {
        // A window manager iconifies on request; without one the window is only taken off.
        if (m_state->hasWindowManager()) {
            XIconifyWindow(display, handle, m_state->screen);
        } else {
            m_state->losingWindow(handle);
            XUnmapWindow(display, handle);
        }
    } else {
        XMapRaised(display, handle);
    }
    XFlush(display);
}

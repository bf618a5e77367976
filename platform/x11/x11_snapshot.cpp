// The screen snapshot: the root window's pixels of a rectangle of the screen, of a window's
// content area or of the window under a point, or of a rectangle the user drags out with a
// rubber band, clipped to the display's viewport and stretched into a new bitmap. The rubber
// band is an override-redirect input-only window over the viewport holding the pointer and the
// keyboard, showing the engine's cross cursor; the band itself is inverted on the root through
// its children, so that drawing it again takes it off and the screen is as it was.
#include "platform/x11/x11_screen_internal.h"

#include "images/formats/image_bitmap.h"
#include "objects/input_state.h"
#include "rendering/redraw.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/x11/x11_input_method.h"
#include "platform/x11/x11_state_internal.h"

namespace {

bool IsEmpty(const XoGIntegerRectangle& area) {
    return area.width == 0 || area.height == 0;
}

// The span between two points, both included.
XoGIntegerRectangle Span(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {std::min(x1, x2), std::min(y1, y2), uint32_t(std::abs(x2 - x1)) + 1,
            uint32_t(std::abs(y2 - y1)) + 1};
}

XoGIntegerRectangle DeviceArea(const XoRectangle& device) {
    return {device.x, device.y, device.width, device.height};
}

// One channel of a pixel under a visual's mask, as 0..255.
struct Channel {
    unsigned long mask = 0;
    int shift = 0;
    unsigned long largest = 0;

    explicit Channel(unsigned long channel_mask) : mask(channel_mask) {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        largest = mask >> shift;
    }
    uint32_t of(unsigned long pixel) const {
        return largest == 0 ? 0 : uint32_t(((pixel & mask) >> shift) * 255 / largest);
    }
};

} // namespace

void XoX11Screen::setSnapshotReadyHook(std::function<void()> hook) {
    m_state->snapshot_ready = std::move(hook);
}

void XoX11ScreenState::paintPending() {
    // What the engine changed reaches its windows, and what the server exposed is painted.
    XoRedrawUpdateScreen();
    XSync(display, False);
    XEvent event;
    auto paint_event = [](Display*, XEvent* candidate, XPointer) -> Bool {
        return candidate->type == Expose || candidate->type == GraphicsExpose ? True : False;
    };
    while (XCheckIfEvent(display, &event, paint_event, nullptr) == True)
        handleEvent(event);
    XSync(display, False);
}

bool XoX11ScreenState::contentArea(Window window, XoGIntegerRectangle& r_area) {
    if (window == 0) return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
    int x = 0, y = 0;
    Window child = 0;
    if (XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) == False) return false;
    r_area = {x, y, uint32_t(std::max(attributes.width, 0)), uint32_t(std::max(attributes.height, 0))};
    return true;
}

namespace {

// The client window inside a window manager's frame: the first window down the tree that has
// WM_STATE; the window itself when none has it.
Window ClientOf(Display* display, Window window, Atom wm_state, int depth = 0) {
    if (depth > 4) return 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, wm_state, 0, 0, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success) {
        if (data != nullptr) XFree(data);
        if (type != 0) return window;
    }
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int child_count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root_return, &parent, &children, &child_count) != 0) {
        for (unsigned int i = child_count; i-- > 0 && found == 0;)
            found = ClientOf(display, children[i], wm_state, depth + 1);
        if (children != nullptr) XFree(children);
    }
    return depth == 0 && found == 0 ? window : found;
}

} // namespace

bool XoX11ScreenState::windowAreaAt(int32_t x, int32_t y, XoGIntegerRectangle& r_area) {
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root_return, &parent, &children, &count) == 0) return false;
    // The children come bottom to top: the topmost shown window holding the point.
    Window under = 0;
    for (unsigned int i = count; i-- > 0 && under == 0;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
            attributes.c_class != InputOutput || attributes.map_state != IsViewable)
            continue;
        int outer = 2 * attributes.border_width;
        if (x >= attributes.x && y >= attributes.y && x < attributes.x + attributes.width + outer &&
            y < attributes.y + attributes.height + outer)
            under = children[i];
    }
    if (children != nullptr) XFree(children);
    return under != 0 && contentArea(ClientOf(display, under, atoms[kAtomWmState]), r_area);
}

bool XoX11ScreenState::chooseArea(const XoGIntegerRectangle& capture, XoGIntegerRectangle& r_area) {
    Cursor cross = cursorOf(kXoCursorCross);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.cursor = cross;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    Window window = XCreateWindow(display, root, capture.x, capture.y, std::max<uint32_t>(capture.width, 1),
                                  std::max<uint32_t>(capture.height, 1), 0, 0, InputOnly, CopyFromParent,
                                  CWOverrideRedirect | CWCursor | CWEventMask, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    // The pointer and the keyboard come to the window; another client's grab is waited out for
    // a second at most (a menu closing), after which the selection is cancelled.
    constexpr unsigned int kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    bool grabbed = false;
    for (int attempt = 0; attempt < 100 && !grabbed; attempt++) {
        if (XGrabPointer(display, window, False, kPointerEvents, GrabModeAsync, GrabModeAsync, None, cross,
                         CurrentTime) == GrabSuccess) {
            if (XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
                GrabSuccess)
                grabbed = true;
            else
                XUngrabPointer(display, CurrentTime);
        }
        if (!grabbed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The band: inverted pixels on the root and every window over it.
    XGCValues values{};
    values.function = GXinvert;
    values.subwindow_mode = IncludeInferiors;
    values.plane_mask = AllPlanes;
    GC band_gc = XCreateGC(display, root, GCFunction | GCSubwindowMode | GCPlaneMask, &values);
    auto band = [&](const XoGIntegerRectangle& area) {
        // Every pixel of the outline once: a band two pixels wide or high is all outline.
        if (area.width <= 2 || area.height <= 2)
            XFillRectangle(display, root, band_gc, area.x, area.y, area.width, area.height);
        else
            XDrawRectangle(display, root, band_gc, area.x, area.y, area.width - 1, area.height - 1);
    };
    if (grabbed && snapshot_ready) snapshot_ready();
    bool done = !grabbed, cancelled = !grabbed, dragging = false;
    int32_t anchor_x = 0, anchor_y = 0;
    XoGIntegerRectangle chosen = {0, 0, 0, 0};
    while (!done) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.xany.window != window) {
            // The engine's windows go on receiving what comes for them.
            XoX11InputMethodEvent(*this, event);
            if (XFilterEvent(&event, 0) == False) handleEvent(event);
            continue;
        }
        switch (event.type) {
        case KeyPress:
            if (XLookupKeysym(&event.xkey, 0) == XK_Escape) {
                if (dragging) band(chosen);
                done = cancelled = true;
            }
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1 && !dragging) {
                anchor_x = event.xbutton.x_root;
                anchor_y = event.xbutton.y_root;
                chosen = {anchor_x, anchor_y, 1, 1};
                band(chosen);
                dragging = true;
            }
            break;
        case MotionNotify:
            if (dragging) {
                // Only the last of the moves waiting counts.
                while (XCheckTypedWindowEvent(display, window, MotionNotify, &event) == True) {
                }
                band(chosen);
                chosen = Span(anchor_x, anchor_y, event.xmotion.x_root, event.xmotion.y_root);
                band(chosen);
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && dragging) {
                band(chosen);
                chosen = Span(anchor_x, anchor_y, event.xbutton.x_root, event.xbutton.y_root);
                // A click (under 4 pixels both ways) is for the window under the point.
                if (chosen.width < 4 && chosen.height < 4) chosen.width = chosen.height = 0;
                done = true;
            }
            break;
        default:
            break;
        }
        XFlush(display);
    }
    if (grabbed) {
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
    }
    XFreeGC(display, band_gc);
    XDestroyWindow(display, window);
    XSync(display, False);
    if (cancelled) return false;
    r_area = chosen;
    return true;
}

bool XoX11ScreenState::captureArea(const XoGIntegerRectangle& area, uint32_t width, uint32_t height,
                                   XoImageBitmap*& r_bitmap) {
    XImage* image = XGetImage(display, root, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    XoImageBitmap* bitmap = nullptr;
    if (!XoImageBitmapCreate(width, height, bitmap)) {
        XDestroyImage(image);
        return false;
    }
    // The visual's pixels as 0xAARRGGBB words with alpha 255: true-colour pixels through their
    // masks, others through the colour map (each pixel value asked once).
    Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
    bool masked = visual->c_class == TrueColor || visual->c_class == DirectColor;
    std::unordered_map<unsigned long, uint32_t> mapped;
    auto word = [&](unsigned long pixel) -> uint32_t {
        if (direct_pixels) return 0xFF000000u | uint32_t(pixel & 0xFFFFFF);
        if (masked) return 0xFF000000u | red.of(pixel) << 16 | green.of(pixel) << 8 | blue.of(pixel);
        auto found = mapped.find(pixel);
        if (found != mapped.end()) return found->second;
        XColor colour{};
        colour.pixel = pixel;
        XQueryColor(display, colormap, &colour);
        uint32_t made = 0xFF000000u | uint32_t(colour.red >> 8) << 16 | uint32_t(colour.green >> 8) << 8 |
                        uint32_t(colour.blue >> 8);
        mapped.emplace(pixel, made);
        return made;
    };
    // Stretched by the nearest source pixel to each bitmap pixel's centre.
    std::vector<uint32_t> columns(width);
    for (uint32_t x = 0; x < width; x++)
        columns[x] = uint32_t((uint64_t(x) * 2 + 1) * area.width / (uint64_t(width) * 2));
    for (uint32_t y = 0; y < height; y++) {
        auto source_y = int(uint32_t((uint64_t(y) * 2 + 1) * area.height / (uint64_t(height) * 2)));
        uint32_t* row = bitmap->pixels + size_t(y) * (bitmap->stride / sizeof(uint32_t));
        for (uint32_t x = 0; x < width; x++)
            row[x] = word(XGetPixel(image, int(columns[x]), source_y));
    }
    XDestroyImage(image);
    r_bitmap = bitmap;
    return true;
}

bool XoX11Screen::snapshot(XoRectangle& x_rect, uint32_t window_id, const XoPoint* size,
                           XoImageBitmap*& r_bitmap) {
    r_bitmap = nullptr;
    XoX11ScreenState& state = *m_state;
    state.paintPending();
    // The capture area: the display's viewport in device pixels.
    XoGIntegerRectangle capture = DeviceArea(XoScaleLogicalToDeviceRect(state.info.viewport, state.scale));
    bool given = x_rect.x != -32768;
    XoGIntegerRectangle source = {0, 0, 0, 0};
    if (window_id != 0) {
        // Relative to the window's content area; its whole content without a size.
        XoRectangle rect = given ? x_rect : XoRectangle{0, 0, x_rect.width, x_rect.height};
        XoGIntegerRectangle device = DeviceArea(XoScaleLogicalToDeviceRect(rect, state.scale));
        XoGIntegerRectangle content;
        if (!state.contentArea(static_cast<Window>(window_id), content)) return false;
        source = IsEmpty(device) ? content
                                 : XoGIntegerRectangle{content.x + device.x, content.y + device.y,
                                                       device.width, device.height};
    } else {
        if (given)
            source = DeviceArea(XoScaleLogicalToDeviceRect(x_rect, state.scale));
        else if (!state.chooseArea(capture, source))
            return false;
        // No size: the content of the window under the origin.
        if (IsEmpty(source) && !state.windowAreaAt(source.x, source.y, source)) return false;
    }
    XoGIntegerRectangle area = XoGIntegerRectangleIntersection(source, capture);
    if (IsEmpty(area)) area = {area.x, area.y, 0, 0};
    XoRectangle device = {static_cast<int16_t>(area.x), static_cast<int16_t>(area.y),
                          static_cast<uint16_t>(area.width), static_cast<uint16_t>(area.height)};
    x_rect = XoScaleDeviceToLogicalRect(device, state.scale);
    int32_t width = size != nullptr ? size->x : x_rect.width;
    int32_t height = size != nullptr ? size->y : x_rect.height;
    if (IsEmpty(area) || width <= 0 || height <= 0) return false;
    return state.captureArea(area, uint32_t(width), uint32_t(height), r_bitmap);
}

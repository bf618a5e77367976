// Area copies between windows and pixmaps. The sixteen inks from "clear" to "set" combine the
// source with the destination bit by bit exactly as the X GC functions GXclear to GXset do, so
// the ink is the GC's function. A copy of a window onto itself scrolls its contents within the
// source rectangle; with the expose-on-copy flag, what the scroll uncovers and what the server
// could not take from the source (GraphicsExpose) is painted again before the copy returns.
#include "platform/x11/x11_screen_internal.h"

#include "stacks/stack_window.h"

#include <algorithm>
#include <vector>

#include "platform/x11/x11_state_internal.h"

namespace {

// The kinds of the records an area copy takes.
enum : uint32_t {
    kRecordWindow = 0,
    kRecordPixmap = 1,
};

// The drawable's depth; 0 when it is none the server knows.
unsigned int DepthOf(Display* display, Drawable drawable) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, drawable, &root, &x, &y, &width, &height, &border, &depth) == 0) return 0;
    return depth;
}

struct Area {
    int32_t x, y, width, height;
};

// The parts of the area outside the inner one (which lies within it or is empty), as up to four
// bands: above, below, left and right.
std::vector<Area> Uncovered(const Area& whole, const Area& inner) {
    if (inner.width <= 0 || inner.height <= 0) return {whole};
    std::vector<Area> bands;
    auto add = [&](int32_t x, int32_t y, int32_t width, int32_t height) {
        if (width > 0 && height > 0) bands.push_back({x, y, width, height});
    };
    add(whole.x, whole.y, whole.width, inner.y - whole.y);
    add(whole.x, inner.y + inner.height, whole.width, whole.y + whole.height - (inner.y + inner.height));
    add(whole.x, inner.y, inner.x - whole.x, inner.height);
    add(inner.x + inner.width, inner.y, whole.x + whole.width - (inner.x + inner.width), inner.height);
    return bands;
}

Area Intersection(const Area& a, const Area& b) {
    int32_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    int32_t right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

} // namespace

void XoX11Screen::setExposeOnCopy(bool flag) {
    m_state->expose_on_copy = flag;
}

void XoX11Screen::copyArea(const XoPlatformWindow* source, const XoPlatformWindow* destination,
                           int16_t source_x, int16_t source_y, uint16_t width, uint16_t height,
                           int16_t destination_x, int16_t destination_y, uint8_t ink) {
    if (source == nullptr || destination == nullptr || source->handle == 0 || destination->handle == 0 ||
        width == 0 || height == 0)
        return;
    Display* display = m_state->display;
    auto from = static_cast<Drawable>(source->handle);
    auto to = static_cast<Drawable>(destination->handle);
    unsigned int depth = DepthOf(display, from);
    if (depth == 0 || depth != DepthOf(display, to)) return;
    bool scroll = from == to && source->kind == kRecordWindow && destination->kind == kRecordWindow;
    bool expose = scroll && m_state->expose_on_copy;
    XGCValues values{};
    // An ink beyond the sixteen raster operations copies.
    values.function = scroll || ink > GXset ? GXcopy : ink;
    values.graphics_exposures = expose ? True : False;
    GC gc = XCreateGC(display, to, GCFunction | GCGraphicsExposures, &values);
    Area area{source_x, source_y, width, height};
    if (scroll) {
        // Only what lies within the source rectangle moves.
        XRectangle clip{source_x, source_y, width, height};
        XSetClipRectangles(display, gc, 0, 0, &clip, 1, Unsorted);
    }
    XCopyArea(display, from, to, gc, source_x, source_y, width, height, destination_x, destination_y);
    XFreeGC(display, gc);
    if (!expose) {
        XFlush(display);
        return;
    }
    // What the scroll uncovered is painted again: an engine window's at once, with what the
    // server reports it could not copy; another program's window is told to.
    XoX11Window* window = m_state->find(static_cast<Window>(to));
    Area moved = Intersection({destination_x, destination_y, width, height}, area);
    for (const Area& band : Uncovered(area, moved)) {
        if (window != nullptr)
            window->addExposed(
                {int16_t(band.x), int16_t(band.y), uint16_t(band.width), uint16_t(band.height)});
        else
            XClearArea(display, to, band.x, band.y, unsigned(band.width), unsigned(band.height), True);
    }
    XSync(display, False);
    if (window == nullptr) return;
    XEvent event;
    while (XCheckTypedWindowEvent(display, window->window, GraphicsExpose, &event) == True ||
           XCheckTypedWindowEvent(display, window->window, NoExpose, &event) == True)
        if (event.type == GraphicsExpose)
            window->addExposed({int16_t(event.xgraphicsexpose.x), int16_t(event.xgraphicsexpose.y),
                                uint16_t(event.xgraphicsexpose.width),
                                uint16_t(event.xgraphicsexpose.height)});
    m_state->paintExposed(*window);
    XFlush(display);
}

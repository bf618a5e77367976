// The drag image: an override-redirect window holding the image's pixels at the pointer, the
// pointer on the image's point the drag chose. Its outline follows the image's alpha (a region of
// the pixels whose alpha is not 0), partial alpha puts it on the 32-bit visual with premultiplied
// pixels, and its input area is empty: the pointer's events, and the search for the window under
// the pointer that drag and drop makes, pass through it to whatever lies below. Its picture is
// its background, so the server paints it without the engine's help.
#include "platform/x11/x11_drag_image.h"

#include "platform/x11/x11_screen_internal.h"
#include "platform/x11/x11_state_internal.h"

#include "stacks/stack.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The largest drag image, each way, in device pixels (larger pictures are not shown).
constexpr uint32_t kLargest = 4096;

struct DragImage {
    XoX11ScreenState* state = nullptr;
    Window window = 0;
    // The pointer's place on the image (device pixels), and where the window lies.
    int offset_x = 0, offset_y = 0;
    int x = 0, y = 0;
};
DragImage s_image;

// The pixels as an image of the visual's depth: 0x00RRGGBB words on the screen's visual, the
// premultiplied words weighted by the alpha on the 32-bit one. Null when memory runs out.
XImage* PixelImage(XoX11ScreenState& state, const XoWindowShapePixels& pixels, const XoWindowShapeMask& mask,
                   bool argb) {
    size_t count = size_t(pixels.width) * pixels.height;
    auto* words = static_cast<uint32_t*>(std::malloc(count * 4));
    if (words == nullptr) return nullptr;
    for (size_t i = 0; i < count; i++)
        words[i] = pixels.argb[i] | 0xFF000000u;
    if (argb)
        XoWindowShapeApplyAlpha(reinterpret_cast<uint8_t*>(words), pixels.width * 4,
                                {0, 0, pixels.width, pixels.height}, mask);
    XImage* image = XCreateImage(state.display, argb ? state.argb_visual : state.visual,
                                 argb ? 32 : state.depth, ZPixmap, 0, reinterpret_cast<char*>(words),
                                 pixels.width, pixels.height, 32, int(pixels.width * 4));
    if (image == nullptr) std::free(words);
    return image;
}

} // namespace

bool XoX11Screen::showDragImage(XoStack* stack, uint32_t image_id, XoPoint offset) {
    XoX11ScreenState& state = *m_state;
    XoX11DragImageHide(state);
    // Without input shapes the window would take the pointer from the drop target.
    if (stack == nullptr || image_id == 0 || !state.shape_extension) return false;
    // The image at its size in device pixels, as the stack's windows show it.
    double scale = state.scale * (stack->getScaleFactor() > 0 ? stack->getScaleFactor() : 1);
    XoWindowShapePixels pixels;
    if (!XoWindowShapeGetPixels(stack, image_id, scale, pixels) || pixels.width == 0 || pixels.height == 0 ||
        pixels.width > kLargest || pixels.height > kLargest ||
        pixels.argb.size() < size_t(pixels.width) * pixels.height)
        return false;
    XoWindowShapeMask mask;
    XoWindowShapeMaskFromPixels(pixels, mask);
    bool argb = mask.kind == kXoWindowShapeAlpha && state.findArgbVisual();
    // A visual that does not take the engine's words shows no drag image.
    if (!argb && !state.direct_pixels) return false;
    XImage* image = PixelImage(state, pixels, mask, argb);
    if (image == nullptr) return false;
    Display* display = state.display;
    int depth = argb ? 32 : state.depth;
    Pixmap picture = XCreatePixmap(display, state.root, pixels.width, pixels.height, unsigned(depth));
    GC gc = XCreateGC(display, picture, 0, nullptr);
    XPutImage(display, picture, gc, image, 0, 0, 0, 0, pixels.width, pixels.height);
    XFreeGC(display, gc);
    XDestroyImage(image);

    s_image.state = &state;
    s_image.offset_x = int(std::lround(offset.x * scale));
    s_image.offset_y = int(std::lround(offset.y * scale));
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    XQueryPointer(display, state.root, &root, &child, &root_x, &root_y, &x, &y, &buttons);
    s_image.x = root_x - s_image.offset_x;
    s_image.y = root_y - s_image.offset_y;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = picture;
    attributes.border_pixel = 0;
    attributes.colormap = argb ? state.argb_colormap : state.colormap;
    attributes.save_under = True;
    s_image.window = XCreateWindow(
        display, state.root, s_image.x, s_image.y, pixels.width, pixels.height, 0, depth, InputOutput,
        argb ? state.argb_visual : state.visual,
        CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWColormap | CWSaveUnder, &attributes);
    // The window keeps the picture as its background.
    XFreePixmap(display, picture);
    if (mask.kind != kXoWindowShapeNone) {
        std::vector<XRectangle> bands = XoX11ShapeBands(mask.runs);
        XShapeCombineRectangles(display, s_image.window, ShapeBounding, 0, 0, bands.data(), int(bands.size()),
                                ShapeSet, YXBanded);
    }
    XShapeCombineRectangles(display, s_image.window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    // Compositing managers know the window for what it is.
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DND", False);
    XChangeProperty(display, s_image.window, state.atoms[kAtomNetWmWindowType], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    XMapRaised(display, s_image.window);
    XFlush(display);
    return true;
}

void XoX11Screen::hideDragImage() {
    XoX11DragImageHide(*m_state);
}

uint64_t XoX11Screen::getDragImageWindow() const {
    return s_image.state == m_state ? s_image.window : 0;
}

void XoX11DragImageFollow(XoX11ScreenState& state, int root_x, int root_y) {
    if (s_image.state != &state || s_image.window == 0) return;
    int x = root_x - s_image.offset_x, y = root_y - s_image.offset_y;
    if (x == s_image.x && y == s_image.y) return;
    s_image.x = x;
    s_image.y = y;
    // Kept above the windows that came up since.
    XWindowChanges changes{};
    changes.x = x;
    changes.y = y;
    changes.stack_mode = Above;
    XConfigureWindow(state.display, s_image.window, CWX | CWY | CWStackMode, &changes);
    XFlush(state.display);
}

void XoX11DragImageHide(XoX11ScreenState& state) {
    if (s_image.state != &state) return;
    if (s_image.window != 0) {
        XDestroyWindow(state.display, s_image.window);
        XFlush(state.display);
    }
    s_image = DragImage{};
}

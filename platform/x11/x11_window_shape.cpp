// Stack windows shaped by an image: the shape read from the stack's window-shape image at the
// window's scale, the outline (ShapeBounding) and input area (ShapeInput) it gives the window,
// the 32-bit visual with alpha of a window whose shape has partial alpha, and a shape changed on
// an open window.
#include "platform/x11/x11_screen_internal.h"

#include "stacks/stack.h"
#include "stacks/stack_window.h"

#include <algorithm>
#include <vector>

#include "platform/x11/x11_state_internal.h"

// The runs (one row high, by rows) as bands: a row whose runs are those of the band above it
// makes the band's rectangles one row taller.
std::vector<XRectangle> XoX11ShapeBands(const std::vector<XoRectangle>& runs) {
    std::vector<XRectangle> bands;
    bands.reserve(runs.size());
    size_t band = 0, i = 0;
    while (i < runs.size()) {
        size_t end = i;
        while (end < runs.size() && runs[end].y == runs[i].y)
            end++;
        size_t count = end - i, previous = bands.size() - band;
        bool same =
            band < bands.size() && count == previous && bands[band].y + bands[band].height == runs[i].y;
        for (size_t k = 0; same && k < count; k++)
            same = bands[band + k].x == runs[i + k].x && bands[band + k].width == runs[i + k].width;
        if (same) {
            for (size_t k = 0; k < count; k++)
                bands[band + k].height++;
        } else {
            band = bands.size();
            for (size_t k = i; k < end; k++)
                bands.push_back({runs[k].x, runs[k].y, runs[k].width, runs[k].height});
        }
        i = end;
    }
    return bands;
}

GC XoX11ScreenState::gcOf(XoX11Window& window) {
    if (!window.argb) return gc;
    // A GC draws only on drawables of its own depth.
    if (argb_gc == nullptr) argb_gc = XCreateGC(display, window.window, 0, nullptr);
    return argb_gc;
}

bool XoX11ScreenState::findArgbVisual() {
    if (!argb_checked) {
        argb_checked = true;
        XVisualInfo match{};
        // A true-colour visual of depth 32 whose colour masks are the engine's 0xAARRGGBB words:
        // the byte left over is alpha.
        if (XMatchVisualInfo(display, screen, 32, TrueColor, &match) != 0 && match.red_mask == 0xFF0000 &&
            match.green_mask == 0xFF00 && match.blue_mask == 0xFF) {
            argb_visual = match.visual;
            argb_colormap = XCreateColormap(display, root, argb_visual, AllocNone);
        }
    }
    return argb_visual != nullptr && argb_colormap != 0;
}

void XoX11ScreenState::readShape(XoStack* stack, XoWindowShapeMask& r_mask) {
    r_mask = XoWindowShapeMask();
    uint32_t id = stack->getWindowShape();
    if (id == 0) return;
    // The image at its size in device pixels: the screen's scale times the stack's scale factor.
    double factor = stack->getScaleFactor() > 0 ? stack->getScaleFactor() : 1;
    XoWindowShapePixels pixels;
    if (XoWindowShapeGetPixels(stack, id, scale * factor, pixels))
        XoWindowShapeMaskFromPixels(pixels, r_mask);
}

void XoX11ScreenState::applyShape(XoX11Window& window) {
    if (!shape_extension) return;
    for (int kind : {ShapeBounding, ShapeInput}) {
        if (window.shape.kind == kXoWindowShapeNone) {
            XShapeCombineMask(display, window.window, kind, 0, 0, None, ShapeSet);
            continue;
        }
        // The pixels whose alpha is not 0: the window shows them and takes the presses on
        // them; a press on a transparent pixel goes to the window below.
        std::vector<XRectangle> rectangles = XoX11ShapeBands(window.shape.runs);
        XShapeCombineRectangles(display, window.window, kind, 0, 0, rectangles.data(),
                                static_cast<int>(rectangles.size()), ShapeSet, YXBanded);
    }
}

bool XoX11Screen::updateStackWindowShape(XoStack* stack) {
    if (stack == nullptr || stack->getWindow() == nullptr) return false;
    auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
    if (window == nullptr) return false;
    XoWindowShapeMask shape;
    m_state->readShape(stack, shape);
    bool argb = (!stack->isOpaqueWindow() || shape.kind == kXoWindowShapeAlpha) && m_state->findArgbVisual();
    if (argb != window->argb) {
        // Another visual needs another X window: made behind the old one (which it replaces in
        // the stacking order), with the focus when the old one had it.
        Window old = window->window;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_state->display, &focus, &revert);
        XoStackWindow* record = stack->getWindow();
        stack->setWindow(nullptr);
        if (!makeStackWindow(stack, old)) {
            stack->setWindow(record);
            return false;
        }
        m_state->destroyWindow(window);
        auto* made = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
        if (focus == old && made->takes_focus && stack->hasFlag(kXoObjectFlagVisible) &&
            !stack->isIconified())
            XSetInputFocus(m_state->display, made->window, RevertToParent, CurrentTime);
        XFlush(m_state->display);
        return true;
    }
    window->shape = std::move(shape);
    m_state->setDecorationHints(window->window, stack, window->view);
    m_state->applyShape(*window);
    // The tiles hold the pixels before the shape: the whole window is drawn again.
    window->card.clear();
    XFlush(m_state->display);
    return true;
}

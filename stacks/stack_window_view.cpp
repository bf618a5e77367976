// The stack's view: its scale factor and full-screen placement, the transform from stack to
// window coordinates, and the part of the stack the window shows.
#include "stacks/stack_window.h"

#include <algorithm>
#include <cmath>

namespace {

// Half away from zero, in single precision.
float Round(float value) {
    return value >= 0 ? std::floor(value + 0.5f) : std::ceil(value - 0.5f);
}

XoRectangle FromRounded(const XoGRectangle& rect) {
    // Edges are rounded, not the size, so rectangles that share an edge still meet. With x 0.4 and
    // width 1.2 the edges become 0 and 2, giving width 2, where rounding the width alone would
    // give 1.
    float left = Round(rect.x), top = Round(rect.y);
    float right = Round(rect.x + rect.width), bottom = Round(rect.y + rect.height);
    // Converting a float outside the target type's range is undefined, so values are limited
    // first.
    auto clamp = [](float v, float low, float high) { return std::min(std::max(v, low), high); };
    return {int16_t(clamp(left, -32768, 32767)), int16_t(clamp(top, -32768, 32767)),
            uint16_t(clamp(right - left, 0, 65535)), uint16_t(clamp(bottom - top, 0, 65535))};
}

} // namespace

void XoStackViewCompute(const XoStackViewRequest& request, XoStackView& r_view) {
    XoStackView view;
    // Zero, negative and NaN factors all fall back to 1, which keeps the divisions by f below
    // defined.
    float f = request.scale_factor > 0 ? request.scale_factor : 1;
    // 2. A resizable stack is cut to its maximum size.
    XoRectangle r = request.requested;
    // The limits are in stack units, so they apply before scaling. Full-screen mode 1 replaces the
    // result with the screen, whatever the limits.
    if (request.resizable) {
        r.width = std::min(r.width, request.max_width);
        r.height = std::min(r.height, request.max_height);
    }
    // 3.
    XoGRectangle w = {r.x * f, r.y * f, r.width * f, r.height * f};
    uint32_t mode = request.fullscreen_mode == 0 ? 1 : request.fullscreen_mode;
    view.fullscreen = request.fullscreen;
    // 4-5. Full screen: the window is the screen.
    const XoRectangle& screen = request.screen;
    if (view.fullscreen) {
        if (mode == 1) {
            w = XoRectangleToGRectangle(screen);
        } else if (mode == 5) {
            // This position reaches only view.stack; the transform below uses just the size of w.
            w.x = screen.x + screen.width / 2.0f - w.width / 2;
            w.y = screen.y + screen.height / 2.0f - w.height / 2;
        }
        view.window = screen;
    } else {
        view.window = XoGRectangleGetInterior(w);
    }
    // 6.
    view.stack = FromRounded({w.x / f, w.y / f, w.width / f, w.height / f});
    // 7. The transform: the scale factor, then the full-screen mode's placement.
    XoRectangle c = XoRectangleFromGRectangle(w);
    const XoRectangle& v = view.window;
    float sx = f, sy = f, tx = 0, ty = 0;
    uint32_t placing = view.fullscreen ? mode : 0;
    // The size in c already includes f, so these ratios multiply it. An empty side counts as ratio
    // 1 to avoid dividing by zero.
    float ratio_x = c.width != 0 ? float(v.width) / float(c.width) : 1;
    float ratio_y = c.height != 0 ? float(v.height) / float(c.height) : 1;
    switch (placing) {
    case 2:
        sx *= ratio_x;
        sy *= ratio_y;
        break;
    case 3:
    case 4:
    case 6: {
        // The larger ratio covers the window and crops; the smaller fits the whole stack. For
        // 800x600 in 1920x1080 the ratios are 2.4 and 1.8: mode 4 gives ty -180, modes 3 and 6
        // give tx 240.
        float s = placing == 4 ? std::max(ratio_x, ratio_y) : std::min(ratio_x, ratio_y);
        auto half_c_w = float(c.width / 2.0), half_c_h = float(c.height / 2.0);
        auto half_v_w = float(v.width / 2.0), half_v_h = float(v.height / 2.0);
        sx *= s;
        sy *= s;
        tx = -half_c_w * s + half_v_w;
        ty = -half_c_h * s + half_v_h;
        break;
    }
    case 5:
        // Negative when the stack is larger than the window, and may end in a half.
        tx = float((int32_t(v.width) - int32_t(c.width)) / 2.0);
        ty = float((int32_t(v.height) - int32_t(c.height)) / 2.0);
        break;
    default:
        break;
    }
    view.scale_x = sx;
    view.scale_y = sy;
    view.translate_x = tx;
    view.translate_y = ty;
    // The part of the stack the window shows; letterbox and no scale leave out the borders.
    XoGRectangle shown = {-tx / sx, -ty / sy, v.width / sx, v.height / sy};
    view.content = XoRectangleFromGRectangle(shown);
    // In the 800x600 example, mode 3 cuts x -133.3 and width 1066.7 back to 0 and 800. Mode 6
    // keeps the borders.
    if (placing == 3 || placing == 5) {
        XoGRectangle inside =
            XoGRectangleIntersection(shown, {0, 0, float(view.stack.width), float(view.stack.height)});
        view.content = XoRectangleFromGRectangle(inside);
    }
    r_view = view;
}

XoPoint XoStackViewWindowToStack(const XoStackView& view, float x, float y) {
    // Floor, not truncation: a point just left of the stack, at -0.56, must give -1, not 0.
    auto clamp = [](float v) { return int16_t(std::min(std::max(std::floor(v), -32768.0f), 32767.0f)); };
    return {clamp((x - view.translate_x) / view.scale_x), clamp((y - view.translate_y) / view.scale_y)};
}

XoGRectangle XoStackViewStackToWindow(const XoStackView& view, const XoRectangle& rect) {
    return {rect.x * view.scale_x + view.translate_x, rect.y * view.scale_y + view.translate_y,
            rect.width * view.scale_x, rect.height * view.scale_y};
}

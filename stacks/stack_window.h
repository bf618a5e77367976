// The window of a stack shown on a screen: the record the screen makes when the stack opens in
// a window mode and frees when the stack closes, and the platform window it carries. A stack
// without a screen (the headless display) never has one.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

// A window of the platform: kind 0 for a window, the native handle (an X window id).
struct XoPlatformWindow {
    uint32_t kind = 0;
    uint64_t handle = 0;
};

struct XoStackWindow {
    XoPlatformWindow window;
    // The id stack lookups use (the native handle's low 32 bits; X window ids fit).
    uint32_t id = 0;
    // The screen's own state of the window.
    void* screen_data = nullptr;
};

// The stack's view: how the stack's own coordinates (the card area) map to its window's client
// area and the screen, through its scale factor and, when the stack is full screen, its
// full-screen mode (1 none: the window is the screen, 2 exact fit, 3 letterbox, 4 no border,
// 5 no scale, 6 show all).
struct XoStackViewRequest {
    XoRectangle requested = {0, 0, 0, 0};
    // A resizable stack is cut to its maximum size.
    bool resizable = false;
    uint16_t max_width = 65535, max_height = 65535;
    float scale_factor = 1;
    bool fullscreen = false;
    uint32_t fullscreen_mode = 1;
    // The rectangle of the screen that holds the window.
    XoRectangle screen = {0, 0, 0, 0};
};
struct XoStackView {
    XoRectangle stack = {0, 0, 0, 0};   // the stack rectangle that results
    XoRectangle window = {0, 0, 0, 0};  // the window's client area on the screen
    XoRectangle content = {0, 0, 0, 0}; // the part of the stack the window shows
    // Stack coordinates to window coordinates: x' = scale_x x + translate_x, and so for y.
    float scale_x = 1, scale_y = 1, translate_x = 0, translate_y = 0;
    bool fullscreen = false;
};
void XoStackViewCompute(const XoStackViewRequest& request, XoStackView& r_view);
// A point of the window to the stack (rounded toward minus infinity, clamped), and a rectangle
// of the stack to the window area that covers it.
XoPoint XoStackViewWindowToStack(const XoStackView& view, float x, float y);
XoGRectangle XoStackViewStackToWindow(const XoStackView& view, const XoRectangle& rect);

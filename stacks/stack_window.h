// The window of a stack shown on a screen: the record the screen makes when the stack opens in
// a window mode and frees when the stack closes, and the platform window it carries. A stack
// without a screen (the headless display) never has one.
#pragma once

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

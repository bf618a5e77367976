// The screen over X11: opening it (the engine's display when a display is named or $DISPLAY
// is set and no -ui was given), and the conversions between logical and device pixels.
#pragma once

#include "foundation/values/value.h"
#include "graphics/geometry.h"

#include <cstdint>

class XoDisplay;
class XoStack;
struct XoTileCache;

// Connects to the display (null or empty: $DISPLAY) and opens the screen; null when it cannot
// be opened. `shared_memory` false puts images without MIT-SHM.
XoDisplay* XoX11ScreenOpen(XoStringRef display_name, bool shared_memory);
// Whether the display is the X11 screen (the engine shows windows).
bool XoX11ScreenIsShown(const XoDisplay* display);
// Composes the stack's window from a tile cache's last frame and puts it on the screen (the
// whole window when `rect` is null), waiting for the server; false when the display is not the
// X11 screen or the stack has no window.
bool XoX11ScreenCompositeStackWindow(XoDisplay* display, XoStack* stack, XoTileCache* cache,
                                     const XoRectangle* rect);

// Waits until the server has done everything asked of it and handles the events it sent back
// (exposes painted, geometry taken); nothing when the display is not the X11 screen.
void XoX11ScreenSync(XoDisplay* display);

// A display record: the display's index, its full and working rectangles (logical pixels) and
// its pixel scale.
struct XoDisplayInfo {
    int32_t index = 0;
    XoRectangle viewport = {0, 0, 0, 0};
    XoRectangle workarea = {0, 0, 0, 0};
    float pixel_scale = 1.0f;
};

// Logical and device pixels under a scale factor: points are scaled and truncated toward zero
// (clamped to 16 bits); logical to device rectangles take the floor of each component, device
// to logical the ceiling.
XoPoint XoScaleLogicalToDevicePoint(XoPoint point, double scale);
XoPoint XoScaleDeviceToLogicalPoint(XoPoint point, double scale);
XoRectangle XoScaleLogicalToDeviceRect(const XoRectangle& rect, double scale);
XoRectangle XoScaleDeviceToLogicalRect(const XoRectangle& rect, double scale);
// The scale factor of a screen's resolution: the larger of the two over 96.
double XoScaleFactorForResolution(double horizontal_dpi, double vertical_dpi);

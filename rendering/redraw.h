// Redraw and invalidation: what changed on a stack gathers in the stack's update region, which
// the window paint takes when the screen update runs (never while the screen is locked or updates
// are deferred). A stack without a window keeps nothing: there is no one to repaint it, and its
// snapshots draw the card afresh.
#pragma once

#include "graphics/geometry.h"
#include "rendering/engine_region.h"

#include <cstdint>

class XoControl;
class XoObject;

// The engine's selection-handle size (its start value 8).
extern uint16_t Xohandlesize;

// Adds the rectangle (card coordinates) to the stack's update region and schedules an update.
void XoRedrawDirtyStackRect(XoObject* stack, const XoRectangle& rect);
// The whole of the stack's card.
void XoRedrawDirtyStackAll(XoObject* stack);
// Every open stack with a window, entirely.
void XoRedrawDirtyAllStacks();
// Hands the stack's gathered region over (null when clean); the caller destroys it.
XoRegion XoRedrawTakeStackRegion(XoObject* stack);

// The window paint of a screen: called by the screen update with each stack that has a region
// to push, the region its to take (and destroy). No painter: regions are dropped.
using XoRedrawWindowPainter = void (*)(XoObject* stack, XoRegion region);
void XoRedrawSetWindowPainter(XoRedrawWindowPainter painter);
// Pushes every dirty stack's region to its window, unless the screen is locked, nothing is
// pending or updates are deferred.
void XoRedrawUpdateScreen();

// A control's changed area (card coordinates) routed to its stack: up through its groups (clipped
// to each), dirtying the stack when the control shows.
void XoRedrawControlRect(XoControl* control, const XoRectangle& rect);
// The control's effective rectangle, when the control is open.
void XoRedrawControl(XoControl* control);

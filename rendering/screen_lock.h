// Rendering's interface (rendering/): the screen lock and the update scheduling that the object
// model and the library call. Without windows there is nothing to redraw: a requested update
// is only noted, and the redraw and the visual effects do nothing.
//
// Xolockscreen counts the screen locks; it never goes below 0, and the unlock that reaches 0
// with an update pending requests that update.
#pragma once

#include <cstdint>

extern int32_t Xolockscreen;

void XoRedrawLockScreen();
void XoRedrawUnlockScreen();
// The same, playing the queued visual effects on the current stack at 0 (none without windows).
void XoRedrawUnlockScreenWithEffects();
bool XoRedrawIsScreenLocked();
// Saves the count and unlocks fully; restores a saved count.
int32_t XoRedrawSaveLockScreen();
void XoRedrawRestoreLockScreen(int32_t saved);
// Forces the count to 0, requesting an update when one is pending.
void XoRedrawForceUnlockScreen();
// Notes that the screen needs an update; it is requested at once unless the screen is locked.
void XoRedrawScheduleUpdate();
// Whether an update is pending, and the number of updates requested so far.
bool XoRedrawIsUpdatePending();
uint32_t XoRedrawGetUpdateRequests();

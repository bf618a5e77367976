// Rendering's interface (rendering/): the screen lock and the update scheduling that the object
// model and the library call. Without windows there is nothing to redraw: a requested update
// is only counted, and the redraw and the visual effects do nothing.
//
// Xolockscreen counts the screen locks as a 16-bit counter that saturates at 65535 (so that a
// runaway lock can never wrap the screen back to unlocked) and never goes below 0; the unlock
// that reaches 0 with an update pending, and updates not deferred, requests that update.
#pragma once

#include <cstdint>

extern int32_t Xolockscreen;
inline constexpr int32_t kXoLockScreenLimit = 65535;

void XoRedrawLockScreen();
// Answers the new count (0 when it was 0 already).
int32_t XoRedrawUnlockScreen();
// The same, playing the queued visual effects (rendering/visual_effects.h) when it reaches 0.
void XoRedrawUnlockScreenWithEffects();
bool XoRedrawIsScreenLocked();
// Saves the count and unlocks fully; restores a saved count (restoring 0 requests a pending
// update).
int32_t XoRedrawSaveLockScreen();
void XoRedrawRestoreLockScreen(int32_t saved);
// Forces the count to 0, requesting an update when one is pending.
void XoRedrawForceUnlockScreen();
// Notes that the screen needs an update; it is requested at once unless the screen is locked or
// updates are deferred.
void XoRedrawScheduleUpdate();
// Deferring holds every window update back; undeferring requests a pending one when unlocked.
void XoRedrawDeferUpdates();
void XoRedrawUndeferUpdates();
bool XoRedrawIsUpdateEnabled();
// Whether an update is pending, and the number of updates requested so far.
bool XoRedrawIsUpdatePending();
uint32_t XoRedrawGetUpdateRequests();

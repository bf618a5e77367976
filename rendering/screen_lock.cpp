// The screen lock counter and the update requests.
#include "rendering/screen_lock.h"

int32_t Xolockscreen = 0;

namespace {

bool s_update_pending = false;
uint32_t s_update_requests = 0;

// Without windows an update request has nothing to draw: it is counted and done.
void RequestUpdate() {
    s_update_pending = false;
    s_update_requests++;
}

void UnlockedToZero() {
    if (Xolockscreen == 0 && s_update_pending) RequestUpdate();
}

} // namespace

void XoRedrawLockScreen() {
    Xolockscreen++;
}

void XoRedrawUnlockScreen() {
    if (Xolockscreen == 0) return;
    Xolockscreen--;
    UnlockedToZero();
}

void XoRedrawUnlockScreenWithEffects() {
    XoRedrawUnlockScreen();
}

bool XoRedrawIsScreenLocked() {
    return Xolockscreen > 0;
}

int32_t XoRedrawSaveLockScreen() {
    int32_t saved = Xolockscreen;
    Xolockscreen = 0;
    UnlockedToZero();
    return saved;
}

void XoRedrawRestoreLockScreen(int32_t saved) {
    Xolockscreen = saved > 0 ? saved : 0;
}

void XoRedrawForceUnlockScreen() {
    Xolockscreen = 0;
    UnlockedToZero();
}

void XoRedrawScheduleUpdate() {
    s_update_pending = true;
    if (Xolockscreen == 0) RequestUpdate();
}

bool XoRedrawIsUpdatePending() {
    return s_update_pending;
}

uint32_t XoRedrawGetUpdateRequests() {
    return s_update_requests;
}

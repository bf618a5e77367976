// The screen lock counter and the update requests.
#include "rendering/screen_lock.h"

#include "rendering/visual_effects.h"

int32_t Xolockscreen = 0;

namespace {

bool s_update_pending = false;
bool s_defer_updates = false;
uint32_t s_update_requests = 0;

// Without windows an update request has nothing to draw: it is counted and done.
void RequestUpdate() {
    s_update_pending = false;
    s_update_requests++;
}

void RequestIfDue() {
    if (Xolockscreen == 0 && s_update_pending && !s_defer_updates) RequestUpdate();
}

} // namespace

void XoRedrawLockScreen() {
    if (Xolockscreen < kXoLockScreenLimit) Xolockscreen++;
}

int32_t XoRedrawUnlockScreen() {
    if (Xolockscreen <= 0) return 0;
    Xolockscreen--;
    RequestIfDue();
    return Xolockscreen;
}

void XoRedrawUnlockScreenWithEffects() {
    if (XoRedrawUnlockScreen() == 0) XoVisualEffectQueuePlay();
}

bool XoRedrawIsScreenLocked() {
    return Xolockscreen > 0;
}

int32_t XoRedrawSaveLockScreen() {
    int32_t saved = Xolockscreen;
    Xolockscreen = 0;
    RequestIfDue();
    return saved;
}

void XoRedrawRestoreLockScreen(int32_t saved) {
    Xolockscreen = saved < 0 ? 0 : saved > kXoLockScreenLimit ? kXoLockScreenLimit : saved;
    RequestIfDue();
}

void XoRedrawForceUnlockScreen() {
    Xolockscreen = 0;
    RequestIfDue();
}

void XoRedrawScheduleUpdate() {
    s_update_pending = true;
    RequestIfDue();
}

void XoRedrawDeferUpdates() {
    s_defer_updates = true;
}

void XoRedrawUndeferUpdates() {
    s_defer_updates = false;
    RequestIfDue();
}

bool XoRedrawIsUpdateEnabled() {
    return !s_defer_updates;
}

bool XoRedrawIsUpdatePending() {
    return s_update_pending;
}

uint32_t XoRedrawGetUpdateRequests() {
    return s_update_requests;
}

// The screen lock counts, never goes below 0, and the unlock to 0 requests a pending update.
#include "rendering/screen_lock.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenLockTest, CountsNeverGoBelowZeroAndTheLastUnlockRequestsAPendingUpdate) {
    uint32_t requests = XoRedrawGetUpdateRequests();
    XoRedrawLockScreen();
    XoRedrawLockScreen();
    XoRedrawScheduleUpdate(); // locked: only noted
    EXPECT_TRUE(XoRedrawIsUpdatePending());
    EXPECT_EQ(XoRedrawGetUpdateRequests(), requests);
    XoRedrawUnlockScreen();
    EXPECT_TRUE(XoRedrawIsScreenLocked());
    EXPECT_EQ(XoRedrawGetUpdateRequests(), requests);
    XoRedrawUnlockScreen();
    EXPECT_FALSE(XoRedrawIsScreenLocked());
    EXPECT_EQ(XoRedrawGetUpdateRequests(), requests + 1);
    XoRedrawUnlockScreen();
    EXPECT_EQ(Xolockscreen, 0);

    // Saving unlocks fully; restoring gives the count back.
    XoRedrawLockScreen();
    int32_t saved = XoRedrawSaveLockScreen();
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(XoRedrawIsScreenLocked());
    XoRedrawRestoreLockScreen(saved);
    EXPECT_TRUE(XoRedrawIsScreenLocked());
    XoRedrawForceUnlockScreen();
    EXPECT_EQ(Xolockscreen, 0);
}

} // namespace

// The screen lock counts, never goes below 0, and the unlock to 0 requests a pending update.
#include "rendering/screen_lock.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenLockTest, CountsNeverGoBelowZeroAndTheLastUnlockRequestsAPendingUpdate) {
    // The request count is a running total shared by the whole process, so each check compares it
    // with this starting value, not with a fixed number.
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
    // The restored lock must be dropped here: the lock count outlives the test, and the next one
    // expects 2 after three locks and one unlock, which holds only from 0.
    XoRedrawForceUnlockScreen();
    EXPECT_EQ(Xolockscreen, 0);
}

TEST(ScreenLockTest, ThreeLocksAndFourUnlocksEndAtZero) {
    for (int i = 0; i < 3; ++i)
        XoRedrawLockScreen();
    EXPECT_EQ(XoRedrawUnlockScreen(), 2);
    EXPECT_EQ(XoRedrawUnlockScreen(), 1);
    EXPECT_EQ(XoRedrawUnlockScreen(), 0);
    EXPECT_EQ(XoRedrawUnlockScreen(), 0);
    EXPECT_EQ(Xolockscreen, 0);
}

TEST(ScreenLockTest, TheCounterSaturatesInsteadOfWrappingToUnlocked) {
    uint32_t requests = XoRedrawGetUpdateRequests();
    // Nothing is locked yet, so this asks for an update at once; it is the 1 in the later requests
    // + 1.
    XoRedrawScheduleUpdate();
    // A 16-bit counter that wrapped would be back at 0 after 65536 locks and read as unlocked.
    for (int i = 0; i < 65536; ++i)
        XoRedrawLockScreen();
    EXPECT_EQ(Xolockscreen, kXoLockScreenLimit);
    EXPECT_TRUE(XoRedrawIsScreenLocked());
    XoRedrawScheduleUpdate(); // still locked: only noted
    EXPECT_EQ(XoRedrawGetUpdateRequests(), requests + 1);
    // A restored count is held to the same limit: 1048576 goes in, the limit comes out.
    XoRedrawRestoreLockScreen(1 << 20);
    EXPECT_EQ(Xolockscreen, kXoLockScreenLimit);
    // One call drops the whole count and releases the update noted under the lock, hence requests
    // + 2.
    XoRedrawForceUnlockScreen();
    EXPECT_EQ(XoRedrawGetUpdateRequests(), requests + 2);
}

TEST(ScreenLockTest, DeferredUpdatesWaitForUndeferring) {
    uint32_t requests = XoRedrawGetUpdateRequests();
    XoRedrawDeferUpdates();
    EXPECT_FALSE(XoRedrawIsUpdateEnabled());
    XoRedrawScheduleUpdate();
    EXPECT_EQ(XoRedrawGetUpdateRequests(), requests);
    // Locking before undeferring keeps one of the two holds in place, so the noted update goes out
    // only when the second is lifted.
    XoRedrawLockScreen();
    XoRedrawUndeferUpdates(); // locked: still waits
    EXPECT_EQ(XoRedrawGetUpdateRequests(), requests);
    XoRedrawUnlockScreen();
    EXPECT_EQ(XoRedrawGetUpdateRequests(), requests + 1);
    EXPECT_TRUE(XoRedrawIsUpdateEnabled());
}

} // namespace

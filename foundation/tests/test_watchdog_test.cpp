// The tests' watchdog: a test that hangs is failed before CTest's limit, and its output tells
// the test, its last step, where its main thread waits and what it left running.
#include "foundation/tests/test_watchdog.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

// Blocks for good: a read of a pipe that nothing writes.
__attribute__((noinline)) void HangOnPurpose() {
    int fds[2];
    if (pipe(fds) != 0) return;
    char byte = 0;
    while (read(fds[0], &byte, 1) != 0) {
    }
}

__attribute__((noinline)) void HangWithAChild() {
    char program[] = "sleep", time[] = "1000";
    char* argv[] = {program, time, nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ) != 0) return;
    XoTestStep("waiting on a pipe that no one writes");
    XoTestWatchdogArm(0.5, 2);
    HangOnPurpose();
}

TEST(TestWatchdogTest, AHungTestIsFailedWithItsStepItsStackAndWhatItLeftRunning) {
    // A fresh process for the hang, not a fork of this one (which runs the watchdog's thread).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        HangWithAChild(), testing::ExitedWithCode(1),
        "\\[ WATCHDOG \\] TestWatchdogTest\\.AHungTestIsFailedWithItsStepItsStackAndWhatItLeftRunning "
        "has not ended after 0\\.5 s \\(CTest stops it at 2 s\\): it hangs\\..*"
        "Its last step: waiting on a pipe that no one writes.*"
        "The stack of its main thread:.*HangOnPurpose.*HangWithAChild.*"
        "Still running, killed: [0-9]+ sleep 1000.*"
        "\\[  FAILED  \\] TestWatchdogTest\\.AHungTestIsFailedWithItsStepItsStackAndWhatItLeftRunning hung");
}

} // namespace

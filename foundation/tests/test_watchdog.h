// The watchdog of the tests' main (test_main.cpp). CTest stops a test that outlives its time
// limit without a word of where it was. The watchdog fires some seconds before that limit: it
// prints the test's name, the last step the test told it, the stack of the test's main thread
// (and, where gdb is installed, of every thread) and the processes the test started, kills
// those, and fails the test.
#pragma once

#include <string>

// Tells the watchdog what the running test does next ("waiting at x11_screen_gui_test.cpp:80",
// "running xdotool key Tab"); the watchdog prints the last one when the test hangs.
void XoTestStep(const std::string& step);
// Arms the watchdog to fire `seconds` from now, for a test whose time limit is `limit` seconds
// (named in its message); 0 seconds disarms it. The tests' main arms it as each test starts.
void XoTestWatchdogArm(double seconds, double limit);

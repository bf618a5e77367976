// Linked into a second build of the script runner, for the script tests that have a NAME.clock
// file: the engine's clock is a virtual one that starts at the real time and moves on only while
// the engine waits, by the time the wait asks for. Timed messages then fall due in the order of
// their times and waits last what they say, however slowly a loaded machine runs the script.
#include "platform/windows/system_interface.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace {

std::atomic<double> s_now{
    std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()};

double VirtualNow() {
    return s_now.load();
}

// What is ready already (a post from another thread, the descriptor) ends the wait at once, with
// no time passing; otherwise the whole delay passes, and a tenth of a millisecond more, as a real
// wait ends a little late: the milliseconds then read at least the time waited for.
bool VirtualWait(double delay, int descriptor) {
    if (XoSystemGet()->poll(0, descriptor)) return true;
    if (delay > 0 && std::isfinite(delay)) s_now.store(s_now.load() + delay + 0.0001);
    return false;
}

const bool kInstalled = [] {
    XoSystemSetTestClock(VirtualNow);
    XoSystemSetTestWait(VirtualWait);
    return true;
}();

} // namespace

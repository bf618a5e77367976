// The recursion guard: the distance from the thread's driving frame, and the room left on the
// running stack.
#include "script/interpreter/stack_guard.h"

#include "objects/message_path.h"

#include <pthread.h>

namespace {

// The lowest usable address of the running stack; 0 until asked.
thread_local uintptr_t t_stack_lowest = 0;
// The lowest usable address of the fiber that runs, when one was set.
thread_local uintptr_t t_fiber_lowest = 0;

uintptr_t StackLowest() {
    if (t_fiber_lowest != 0) return t_fiber_lowest;
    if (t_stack_lowest == 0) {
        pthread_attr_t attributes;
        void* lowest = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            if (pthread_attr_getstack(&attributes, &lowest, &size) != 0) lowest = nullptr;
            pthread_attr_destroy(&attributes);
        }
        // Without an answer only the recursion limit applies.
        t_stack_lowest = lowest != nullptr ? reinterpret_cast<uintptr_t>(lowest) : 1;
    }
    return t_stack_lowest;
}

// Records the frames from the lowest one each check permits up to `ceiling` (the driving frame,
// or the checking frame when there is none: the stack below it is contiguous).
void KnowRoom(uintptr_t here, uintptr_t lowest) {
    XoStackNestingRoom room;
    uintptr_t floor = lowest + kXoStackReserve;
    uintptr_t plain_floor = floor;
    uintptr_t ceiling = here;
    if (Xostackbase != nullptr) {
        uintptr_t base = reinterpret_cast<uintptr_t>(Xostackbase);
        if (here > base) return; // measured upwards: no room is recorded
        uint64_t plain_span = Xorecursionlimit;
        uint64_t span = plain_span + kXoStackNestingAllowance;
        if (base > span && base - span > floor) floor = base - span;
        if (base > plain_span && base - plain_span > plain_floor) plain_floor = base - plain_span;
        ceiling = base;
    }
    room.floor = floor;
    room.plain_floor = plain_floor;
    room.ceiling = ceiling;
    room.base = Xostackbase;
    room.limit = Xorecursionlimit;
    XoStackNestingRoomKnown = room;
}

} // namespace

thread_local constinit XoStackNestingRoom XoStackNestingRoomKnown;

bool XoStackIsExhausted(size_t allowance) {
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (Xostackbase != nullptr) {
        uintptr_t base = reinterpret_cast<uintptr_t>(Xostackbase);
        uintptr_t used = base > here ? base - here : here - base;
        if (used > Xorecursionlimit + allowance) return true;
    }
    uintptr_t lowest = StackLowest();
    if (here < lowest + kXoStackReserve) return true;
    if (allowance == 0 || allowance == kXoStackNestingAllowance) KnowRoom(here, lowest);
    return false;
}

void XoStackGuardSetStack(uintptr_t lowest) {
    t_fiber_lowest = lowest;
    // The known room was measured on the stack that ran before.
    XoStackNestingRoomKnown = XoStackNestingRoom{};
}

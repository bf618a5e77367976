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

} // namespace

bool XoStackIsExhausted(size_t allowance) {
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (Xostackbase != nullptr) {
        uintptr_t base = reinterpret_cast<uintptr_t>(Xostackbase);
        uintptr_t used = base > here ? base - here : here - base;
        if (used > Xorecursionlimit + allowance) return true;
    }
    uintptr_t lowest = StackLowest();
    return here < lowest + kXoStackReserve;
}

void XoStackGuardSetStack(uintptr_t lowest) {
    t_fiber_lowest = lowest;
}

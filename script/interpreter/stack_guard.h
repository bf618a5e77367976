// The recursion limit: how much machine stack nested script runs may use. Every recursive path
// of the language (handler calls, "do" text and text evaluation, nested statements and nested
// expressions in the parser and the evaluator) asks the guard before it goes one level deeper,
// and fails with the recursion error when the limit is reached, so that a hostile script ends
// with an error and never with a stack overflow.
#pragma once

#include "objects/message_path.h"

#include <cstddef>
#include <cstdint>

// The limit is the object model's Xorecursionlimit: the bytes of machine stack that nested
// script runs may use, measured from Xostackbase, the frame that drives the engine (null: the
// distance is not measured, only the room left on the running stack is).

// The bytes kept free below the deepest frame the guard allows: what one more level of the
// deepest recursive path, and a library call made from it, may take.
inline constexpr size_t kXoStackReserve =
#if defined(__SANITIZE_ADDRESS__)
    512 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    512 * 1024;
#else
    128 * 1024;
#endif
#else
    128 * 1024;
#endif

// How far beyond the recursion limit the nesting inside one handler (expressions, statements,
// text) may go, so that a runaway handler recursion is stopped where the handler is called,
// as the recursion error's position says, and not while it evaluates its arguments.
inline constexpr size_t kXoStackNestingAllowance = 64 * 1024;

// Whether going one level deeper would pass the recursion limit (plus the allowance), or come
// closer to the end of the running stack than the reserve. The running stack's end is the
// thread's, asked once per thread; code that runs script on a stack of its own (a fiber) must
// make the guard see that stack's end instead.
bool XoStackIsExhausted(size_t allowance = 0);
// Makes the guard measure the room left on a stack of the running thread's own choosing: the
// lowest usable address of the fiber that now runs (0: the thread's own stack again).
void XoStackGuardSetStack(uintptr_t lowest);

// The frames that the full check last found with room: every frame from a floor up to
// `ceiling` of the stack it ran on (one floor for a plain check, a lower one for the nesting
// allowance), while the driving frame and the limit are those it measured against. The range lies
// inside that one stack, so a frame on any other stack (a fiber) falls outside it and takes the
// full check again.
struct XoStackNestingRoom {
    uintptr_t floor = UINTPTR_MAX;
    uintptr_t plain_floor = UINTPTR_MAX;
    uintptr_t ceiling = 0;
    const void* base = nullptr;
    uint32_t limit = 0;
};
// Constant-initialised, so that reading it needs no per-thread initialisation check.
extern thread_local constinit XoStackNestingRoom XoStackNestingRoomKnown;

// Whether the frame lies in the known room above the floor, measured against the same limit.
inline bool XoStackRoomHolds(uintptr_t here, uintptr_t floor) {
    const XoStackNestingRoom& room = XoStackNestingRoomKnown;
    return here >= floor && here <= room.ceiling && room.base == Xostackbase &&
           room.limit == Xorecursionlimit;
}

// XoStackIsExhausted(kXoStackNestingAllowance), answered inline for a frame inside the known
// room (the per-operand and per-statement path), else by the full check, which renews the room.
inline bool XoStackIsExhaustedForNesting() {
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (XoStackRoomHolds(here, XoStackNestingRoomKnown.floor)) return false;
    return XoStackIsExhausted(kXoStackNestingAllowance);
}

// XoStackIsExhausted() (no allowance: a handler call), answered inline the same way.
inline bool XoStackIsExhaustedAtCall() {
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (XoStackRoomHolds(here, XoStackNestingRoomKnown.plain_floor)) return false;
    return XoStackIsExhausted();
}

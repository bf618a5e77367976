// Fibers: the engine never runs on the thread's own stack. Its initialisation runs on one fiber
// and its main loop on main-loop fibers whose stack size scripts choose. A fiber is a context
// over a stack of its own, reserved with mmap (address space only; pages are committed as they
// are touched) with an inaccessible guard page below it. Switching is explicit and only on the
// main thread.
#pragma once

#include <cstddef>
#include <cstdint>

using XoFiberEntry = void (*)(void* argument);

class XoFiber {
  public:
    // The fiber of the calling thread (its own stack); made once.
    static XoFiber* ConvertThread();
    // A new fiber of `reserve` bytes of stack that runs `entry` when first switched to; null
    // when the stack cannot be reserved. The entry must never return: it switches away for the
    // last time with switchTo(..., true).
    static XoFiber* Create(size_t reserve, XoFiberEntry entry, void* argument);
    ~XoFiber();
    XoFiber(const XoFiber&) = delete;
    XoFiber& operator=(const XoFiber&) = delete;

    // Switches from the running fiber to `to`; returns when something switches back. `leaving`
    // says that the running fiber will never run again.
    static void SwitchTo(XoFiber* to, bool leaving = false);
    static XoFiber* Current();

    // The usable stack: its lowest address (above the guard page) and its size; the thread's
    // fiber answers its thread's stack, measured when first asked (finding it reads the
    // process's memory map).
    uintptr_t getStackLowest() const {
        if (!m_measured) measureThreadStack();
        return m_lowest;
    }
    size_t getStackSize() const {
        if (!m_measured) measureThreadStack();
        return m_size;
    }
    uintptr_t getStackHighest() const { return getStackLowest() + m_size; }

  private:
    XoFiber() = default;
    struct Context;

  public:
    // The first code of a new fiber (called from the switch code).
    static void Start(XoFiber* fiber);

  private:
    static void Trampoline(unsigned high, unsigned low);
    void measureThreadStack() const;
    // Tells the address sanitizer (when built in) and the script's stack guard which stack runs.
    void enter();

    Context* m_context = nullptr;
    void* m_mapping = nullptr;
    size_t m_mapping_size = 0;
    mutable uintptr_t m_lowest = 0;
    mutable size_t m_size = 0;
    mutable bool m_measured = true;
    XoFiberEntry m_entry = nullptr;
    void* m_argument = nullptr;
    void* m_fake_stack = nullptr;
};

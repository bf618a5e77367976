// Fibers over mmap'd stacks, with the address sanitizer's fiber annotations so that sanitizer
// builds follow the switches. On x86-64 the switch is a few instructions of our own (the
// callee-saved registers, the floating-point control words and the stack pointer); elsewhere it
// is ucontext's.
#include "runtime/engine_fiber.h"

#include "script/interpreter/stack_guard.h"

#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define XO_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XO_FIBER_ASAN 1
#endif
#endif

#if defined(XO_FIBER_ASAN)
extern "C" {
void __sanitizer_start_switch_fiber(void** fake_stack_save, const void* bottom, size_t size);
void __sanitizer_finish_switch_fiber(void* fake_stack_save, const void** bottom_old, size_t* size_old);
}
#endif

#if defined(__x86_64__)
// Saves the callee-saved registers and the control words on the running stack, stores the stack
// pointer in *save and continues on `next`, which holds what a previous switch saved (or what
// PrepareStack laid out).
extern "C" void XoFiberSwitchContext(void** save, void* next);
// A new fiber's first code: the fiber's address in r12, its start routine in r13.
extern "C" void XoFiberStartContext();
asm(R"(
    .text
    .globl XoFiberSwitchContext
    .type XoFiberSwitchContext, @function
XoFiberSwitchContext:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size XoFiberSwitchContext, .-XoFiberSwitchContext

    .globl XoFiberStartContext
    .type XoFiberStartContext, @function
XoFiberStartContext:
    movq %r12, %rdi
    callq *%r13
    ud2
    .size XoFiberStartContext, .-XoFiberStartContext
)");

struct XoFiber::Context {
    void* stack_pointer = nullptr;
};
#else
struct XoFiber::Context {
    ucontext_t context;
};
#endif

namespace {

XoFiber* s_current = nullptr;
XoFiber* s_thread_fiber = nullptr;

size_t PageSize() {
    long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : 4096;
}

} // namespace

XoFiber* XoFiber::ConvertThread() {
    if (s_thread_fiber != nullptr) return s_thread_fiber;
    XoFiber* fiber = new (std::nothrow) XoFiber();
    if (fiber == nullptr) return nullptr;
    fiber->m_context = new (std::nothrow) Context();
    if (fiber->m_context == nullptr) {
        delete fiber;
        return nullptr;
    }
    fiber->m_measured = false;
    s_thread_fiber = fiber;
    s_current = fiber;
    return fiber;
}

void XoFiber::measureThreadStack() const {
    m_measured = true;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* lowest = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &lowest, &size) == 0) {
        m_lowest = reinterpret_cast<uintptr_t>(lowest);
        m_size = size;
    }
    pthread_attr_destroy(&attributes);
}

XoFiber* XoFiber::Create(size_t reserve, XoFiberEntry entry, void* argument) {
    size_t page = PageSize();
    size_t size = (reserve + page - 1) / page * page;
    if (size == 0) return nullptr;
    XoFiber* fiber = new (std::nothrow) XoFiber();
    if (fiber == nullptr) return nullptr;
    fiber->m_context = new (std::nothrow) Context();
    void* mapping = fiber->m_context == nullptr
                        ? MAP_FAILED
                        : mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED || mprotect(mapping, page, PROT_NONE) != 0
#if !defined(__x86_64__)
        || getcontext(&fiber->m_context->context) != 0
#endif
    ) {
        if (mapping != MAP_FAILED) munmap(mapping, size + page);
        delete fiber->m_context;
        fiber->m_context = nullptr;
        delete fiber;
        return nullptr;
    }
    fiber->m_mapping = mapping;
    fiber->m_mapping_size = size + page;
    fiber->m_lowest = reinterpret_cast<uintptr_t>(mapping) + page;
    fiber->m_size = size;
    fiber->m_entry = entry;
    fiber->m_argument = argument;
#if defined(__x86_64__)
    // What XoFiberSwitchContext pops, from the lowest address: the control words (default
    // MXCSR and x87 settings), r15, r14, r13 (the start routine), r12 (the fiber), rbx, rbp and
    // the return address; the start code then runs with a 16-byte aligned stack.
    uintptr_t top = (fiber->m_lowest + size) & ~uintptr_t(15);
    uint64_t* slots = reinterpret_cast<uint64_t*>(top - 80);
    slots[0] = 0x1F80u | (uint64_t(0x037Fu) << 32);
    slots[1] = 0;
    slots[2] = 0;
    slots[3] = reinterpret_cast<uint64_t>(&XoFiber::Start);
    slots[4] = reinterpret_cast<uint64_t>(fiber);
    slots[5] = 0;
    slots[6] = 0;
    slots[7] = reinterpret_cast<uint64_t>(&XoFiberStartContext);
    slots[8] = 0;
    slots[9] = 0;
    fiber->m_context->stack_pointer = slots;
#else
    ucontext_t& context = fiber->m_context->context;
    context.uc_stack.ss_sp = reinterpret_cast<void*>(fiber->m_lowest);
    context.uc_stack.ss_size = size;
    context.uc_link = nullptr;
    // makecontext passes int arguments only: the fiber's address goes in two halves.
    uintptr_t self = reinterpret_cast<uintptr_t>(fiber);
    makecontext(&context, reinterpret_cast<void (*)()>(&XoFiber::Trampoline), 2,
                static_cast<unsigned>(self >> 32), static_cast<unsigned>(self & 0xFFFFFFFFu));
#endif
    return fiber;
}

XoFiber::~XoFiber() {
    if (m_mapping != nullptr) munmap(m_mapping, m_mapping_size);
    delete m_context;
    if (s_thread_fiber == this) s_thread_fiber = nullptr;
    if (s_current == this) s_current = nullptr;
}

XoFiber* XoFiber::Current() {
    return s_current;
}

void XoFiber::enter() {
    s_current = this;
#if defined(XO_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(m_fake_stack, nullptr, nullptr);
#endif
    // The thread's own fiber is measured by the guard from the thread's stack.
    XoStackGuardSetStack(this == s_thread_fiber ? 0 : m_lowest);
}

void XoFiber::Start(XoFiber* fiber) {
    fiber->m_fake_stack = nullptr;
    fiber->enter();
    fiber->m_entry(fiber->m_argument);
}

void XoFiber::Trampoline(unsigned high, unsigned low) {
    Start(reinterpret_cast<XoFiber*>((static_cast<uintptr_t>(high) << 32) | low));
}

void XoFiber::SwitchTo(XoFiber* to, bool leaving) {
    XoFiber* from = s_current;
    if (from == nullptr || to == nullptr || from == to) return;
#if defined(XO_FIBER_ASAN)
    // A fiber that leaves for good lets the sanitizer free its fake stack.
    __sanitizer_start_switch_fiber(leaving ? nullptr : &from->m_fake_stack,
                                   reinterpret_cast<const void*>(to->getStackLowest()), to->getStackSize());
#else
    (void)leaving;
#endif
#if defined(__x86_64__)
    XoFiberSwitchContext(&from->m_context->stack_pointer, to->m_context->stack_pointer);
#else
    swapcontext(&from->m_context->context, &to->m_context->context);
#endif
    from->enter();
}

// Libraries loaded at their first call: the resolver of the stubs that tools/lazy_libraries.py
// writes (cmake/lazy_libraries.cmake). A stub's first call loads its library by its soname,
// looks the function up in it (not in the program, whose stub has the same name) and keeps the
// address in the stub's slot, through which the later calls jump. A library or a function that
// cannot be found ends the program, as the dynamic loader does at start-up for a missing one.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
extern void* xo_lazy_slots[];
extern const char* const xo_lazy_names[];
extern const char* const xo_lazy_sonames[];
extern const uint32_t xo_lazy_count;
extern const uint32_t xo_lazy_library_count;
extern const uint16_t xo_lazy_library_of[];
__attribute__((visibility("hidden"))) void* XoLazyLibraryResolve(uint64_t number);
}

namespace {

std::mutex s_lock;
constexpr uint32_t kMaximumLibraries = 64;
void* s_handles[kMaximumLibraries] = {};

[[noreturn]] void Fail(const char* soname, const char* name) {
    const char* reason = dlerror();
    std::fprintf(stderr, "tarvish: cannot load %s from %s: %s\n", name, soname,
                 reason != nullptr ? reason : "");
    std::abort();
}

} // namespace

void* XoLazyLibraryResolve(uint64_t number) {
    std::lock_guard<std::mutex> guard(s_lock);
    if (number >= xo_lazy_count) std::abort();
    uint16_t library = xo_lazy_library_of[number];
    if (library >= xo_lazy_library_count || library >= kMaximumLibraries) std::abort();
    const char* soname = xo_lazy_sonames[library];
    void*& handle = s_handles[library];
    if (handle == nullptr && (handle = dlopen(soname, RTLD_NOW | RTLD_GLOBAL)) == nullptr)
        Fail(soname, xo_lazy_names[number]);
    void* address = dlsym(handle, xo_lazy_names[number]);
    if (address == nullptr) Fail(soname, xo_lazy_names[number]);
    __atomic_store_n(&xo_lazy_slots[number], address, __ATOMIC_RELEASE);
    return address;
}

// JavaScript environments over the engine's Duktape build: a heap of their own with a counting
// allocator (its cap), the interpreter's time-out check against the running call's deadline,
// and host functions found through a hidden property of each native function.
#include "platform/windows/script_environment.h"

#include "platform/windows/system_interface.h"

#include <duktape.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct HostEntry {
    XoScriptHostFunction function;
    void* context;
};

// The heap's user data: what its allocator counts, the running call's end, the host functions.
struct Heap {
    XoScriptEnvironmentLimits limits;
    size_t allocated = 0;
    // The end of the running call; 0 while nothing runs.
    double deadline = 0;
    std::vector<HostEntry> entries;
};

// Every block carries its size ahead of it, so that the heap's total is known.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(void* data, duk_size_t size) {
    auto* heap = static_cast<Heap*>(data);
    if (size == 0) return nullptr;
    size_t limit = heap->limits.heap_bytes;
    if (size > limit || heap->allocated + size > limit) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    heap->allocated += size;
    return block + kHeader;
}

void Free(void* data, void* pointer) {
    if (pointer == nullptr) return;
    auto* heap = static_cast<Heap*>(data);
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    heap->allocated -= size;
    std::free(block);
}

void* Reallocate(void* data, void* pointer, duk_size_t size) {
    if (pointer == nullptr) return Allocate(data, size);
    if (size == 0) {
        Free(data, pointer);
        return nullptr;
    }
    auto* heap = static_cast<Heap*>(data);
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    size_t old_size = 0;
    std::memcpy(&old_size, block, sizeof old_size);
    size_t limit = heap->limits.heap_bytes;
    if (size > limit || heap->allocated - old_size + size > limit) return nullptr;
    auto* moved = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, &size, sizeof size);
    heap->allocated = heap->allocated - old_size + size;
    return moved + kHeader;
}

// Only reached for an error outside every protected call, which the calls below never leave.
[[noreturn]] void Fatal(void*, const char*) {
    std::abort();
}

// A value as text the way the system's variant conversion gives it: booleans as words,
// undefined and null as empty, anything else by the interpreter's own conversion.
std::string TextAt(duk_context* context, duk_idx_t index) {
    if (duk_is_boolean(context, index)) return duk_get_boolean(context, index) ? "True" : "False";
    if (duk_is_null_or_undefined(context, index)) return {};
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(context, index, &length);
    return text != nullptr ? std::string(text, length) : std::string();
}

constexpr const char kEntryKey[] = DUK_HIDDEN_SYMBOL("entry");

// The native side of every host function: its entry, its arguments as text, its answer.
duk_ret_t CallHost(duk_context* context) {
    duk_memory_functions functions;
    duk_get_memory_functions(context, &functions);
    auto* heap = static_cast<Heap*>(functions.udata);
    duk_push_current_function(context);
    duk_get_prop_string(context, -1, kEntryKey);
    duk_uint_t index = duk_get_uint(context, -1);
    duk_pop_2(context);
    if (index >= heap->entries.size()) return 0;
    // No C++ exception may cross the interpreter's frames: running out of memory is a script
    // error.
    bool answered = false;
    std::string result;
    try {
        std::vector<std::string> arguments;
        duk_idx_t count = duk_get_top(context);
        for (duk_idx_t i = 0; i < count; i++)
            arguments.push_back(TextAt(context, i));
        const HostEntry& entry = heap->entries[index];
        answered = entry.function(entry.context, arguments, result);
    } catch (const std::bad_alloc&) {
        return DUK_RET_ERROR;
    }
    if (!answered) return 0;
    duk_push_lstring(context, result.data(), result.size());
    return 1;
}

class DuktapeEnvironment final : public XoScriptEnvironment {
  public:
    explicit DuktapeEnvironment(const XoScriptEnvironmentLimits& limits) { m_heap.limits = limits; }
    ~DuktapeEnvironment() override {
        if (m_context != nullptr) duk_destroy_heap(m_context);
    }
    bool open() {
        m_context = duk_create_heap(Allocate, Reallocate, Free, &m_heap, Fatal);
        return m_context != nullptr;
    }

    void retain() override { m_references++; }
    void release() override {
        if (--m_references == 0) delete this;
    }

    bool defineFunction(const char* name, XoScriptHostFunction function, void* context) override {
        size_t index = m_heap.entries.size();
        try {
            m_heap.entries.push_back({function, context});
        } catch (const std::bad_alloc&) {
            return false;
        }
        duk_push_global_object(m_context);
        duk_push_c_function(m_context, CallHost, DUK_VARARGS);
        duk_push_uint(m_context, duk_uint_t(index));
        duk_put_prop_string(m_context, -2, kEntryKey);
        bool defined = duk_put_prop_string(m_context, -2, name) == 1;
        duk_pop(m_context);
        return defined;
    }

    bool evaluate(const std::string& script, std::string& r_result) override {
        // The deadline ends with the protected run: nothing after it may time out unprotected.
        arm();
        bool ran = duk_peval_lstring(m_context, script.data(), script.size()) == 0;
        m_heap.deadline = 0;
        duk_pop(m_context);
        r_result.clear();
        if (!ran) return false;
        if (duk_get_global_string(m_context, "result")) r_result = TextAt(m_context, -1);
        duk_pop(m_context);
        return true;
    }

    bool call(const char* name, const std::vector<std::string>& arguments, std::string& r_result) override {
        bool called = false;
        if (duk_get_global_string(m_context, name) && duk_is_function(m_context, -1)) {
            for (const std::string& argument : arguments)
                duk_push_lstring(m_context, argument.data(), argument.size());
            arm();
            called = duk_pcall(m_context, duk_idx_t(arguments.size())) == DUK_EXEC_SUCCESS;
            m_heap.deadline = 0;
            if (called) r_result = TextAt(m_context, -1);
        }
        duk_pop(m_context);
        return called;
    }

  private:
    void arm() { m_heap.deadline = XoSystemGetCurrentTime() + m_heap.limits.seconds; }

    Heap m_heap;
    duk_context* m_context = nullptr;
    int m_references = 0;
};

} // namespace

// The interpreter's time-out check, with the heap's user data: the running call passed its end.
extern "C" int XoScriptEnvironmentTimedOut(void* data) {
    auto* heap = static_cast<Heap*>(data);
    return heap != nullptr && heap->deadline > 0 && XoSystemGetCurrentTime() > heap->deadline ? 1 : 0;
}

XoScriptEnvironment* XoScriptEnvironmentCreate(const char* language,
                                               const XoScriptEnvironmentLimits& limits) {
    if (language == nullptr || strcasecmp(language, "javascript") != 0) return nullptr;
    auto* environment = new (std::nothrow) DuktapeEnvironment(limits);
    if (environment == nullptr) return nullptr;
    if (!environment->open()) {
        delete environment;
        return nullptr;
    }
    environment->retain();
    return environment;
}

std::string XoScriptEnvironmentLanguages() {
    return "javascript";
}

void XoScriptEnvironmentDoAlternate(const std::string& script, const std::string& language,
                                    std::string& r_result) {
    XoScriptEnvironment* environment =
        XoScriptEnvironmentCreate(language.c_str(), kXoAlternateLanguageLimits);
    if (environment == nullptr) {
        r_result = "alternate language not found";
        return;
    }
    try {
        r_result = environment->run(script);
    } catch (const std::bad_alloc&) {
        r_result = "execution error";
    }
    environment->release();
}

// Fuzz target of module files: a module stream from outside is read and every module in it is
// validated. Reading and validation must refuse what they cannot take with an error (never a
// crash, never memory beyond what the input's size bounds), and whatever reads back must be
// written again to the same bytes it would write the second time.
#include "modules/vm/bytecode.h"
#include "modules/vm/module_file.h"

#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <cstdlib>
#include <cstring>

int XoModuleFileFuzzInput(const uint8_t* data, size_t size);

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// The module's file form, or false.
bool WriteBytes(const XoScriptModule* module, void*& r_bytes, uint32_t& r_size) {
    XoStreamRef stream = nullptr;
    if (!XoMemoryOutputStreamCreate(stream)) return false;
    bool ok = XoScriptWriteModuleFile(stream, module) && XoMemoryOutputStreamFinish(stream, r_bytes, r_size);
    XoValueRelease(stream);
    return ok;
}

void CheckRoundTrip(const XoScriptModule* module) {
    void* first = nullptr;
    uint32_t first_size = 0;
    if (!WriteBytes(module, first, first_size)) {
        // Values read from a file always have a pickled form.
        std::abort();
    }
    XoStreamRef stream = nullptr;
    Require(XoMemoryInputStreamCreate(first, first_size, stream));
    XoScriptModule* again = nullptr;
    Require(XoScriptReadModuleRecord(stream, again));
    XoValueRelease(stream);
    void* second = nullptr;
    uint32_t second_size = 0;
    Require(WriteBytes(again, second, second_size));
    Require(first_size == second_size && std::memcmp(first, second, first_size) == 0);
    XoScriptReleaseModule(again);
    XoMemoryDeleteArray(first);
    XoMemoryDeleteArray(second);
}

} // namespace

int XoModuleFileFuzzInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    XoScriptModule* first_loaded = XoScriptFirstLoadedModule();
    XoDataRef bytes = nullptr;
    Require(XoDataCreateWithBytes(data, uint32_t(size), bytes));
    XoScriptModule** modules = nullptr;
    uint32_t count = 0;
    if (!XoScriptCreateModulesFromData(bytes, modules, count)) {
        Require(XoErrorIsPending());
        XoErrorReset();
    }
    for (uint32_t i = 0; i < count; ++i) {
        CheckRoundTrip(modules[i]);
        if (!XoScriptValidateModuleBytecode(modules[i])) {
            Require(XoErrorIsPending());
            XoErrorReset();
        }
    }
    XoScriptReleaseModuleArray(modules, count);
    XoValueRelease(bytes);
    // Nothing read stays loaded.
    Require(XoScriptFirstLoadedModule() == first_loaded);
    return 0;
}

#if defined(TARVISH_FUZZER_ENTRY)
#include "foundation/io/system_process.h"
#include "modules/vm/module_link.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFoundationInitialize() && XoSInitialize() && XoScriptModulesInitialize() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoModuleFileFuzzInput(data, size);
}
#endif

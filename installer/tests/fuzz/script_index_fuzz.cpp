// Fuzz target of the script index reader (the capsule's index of the installer's scripts): a
// form is taken whole or refused whole with a reason. What is taken is the form the writer makes
// of it, byte for byte, and holds only handlers in text order inside their text.
#include "installer/tests/fuzz/installer_fuzz.h"

#include "script/interpreter/script_index.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int XoScriptIndexFuzzInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<XoScriptIndexScript> scripts;
    const char* error = nullptr;
    if (!XoScriptIndexRead(data, size, scripts, error)) {
        if (error == nullptr || *error == '\0' || !scripts.empty()) std::abort();
        return 0;
    }
    std::string again;
    XoScriptIndexWrite(scripts, again);
    if (again.size() != size || (size > 0 && std::memcmp(again.data(), data, size) != 0)) std::abort();
    for (const XoScriptIndexScript& script : scripts) {
        uint32_t after = 0;
        for (const XoScriptIndexHandler& handler : script.handlers) {
            if (handler.kind < 1 || handler.kind > 6 || (handler.is_private && handler.kind > 2))
                std::abort();
            if (handler.start.offset < after || handler.resume.offset <= handler.start.offset ||
                handler.resume.offset > script.units)
                std::abort();
            for (const std::string& name : handler.globals)
                if (name.empty() || name.size() > 255) std::abort();
            after = handler.resume.offset;
        }
    }
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoScriptIndexFuzzInput(data, size);
}
#endif

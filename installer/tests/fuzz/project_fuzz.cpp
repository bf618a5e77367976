// Fuzz target of the project loader: the bytes as the inflated sections of a capsule, deflated
// and put behind a ".project" length word, then read section by section into stacks (the
// start-up script is kept, never run). Whatever it read, also on a failure, is destroyed again,
// so that runs do not pile stacks up.
#include "installer/tests/fuzz/installer_fuzz.h"

#include "foundation/values/error.h"
#include "installer/mode_hooks.h"
#include "installer/project_loader.h"
#include "objects/dispatch.h"
#include "script/interpreter/exec_context.h"
#include "stacks/stack.h"

#include <zlib.h>

#include <set>
#include <vector>

namespace {

std::set<XoStack*> MainStacks() {
    std::set<XoStack*> stacks;
    if (XoStack* first = Xodispatcher->getFirstStack()) {
        XoStack* stack = first;
        do {
            stacks.insert(stack);
            stack = static_cast<XoStack*>(stack->next());
        } while (stack != first);
    }
    return stacks;
}

// The section: the length word (counting itself), the raw deflate stream, 4 to 7 zero bytes.
bool Section(const uint8_t* data, size_t size, std::vector<uint8_t>& r_section) {
    uLongf bound = compressBound(static_cast<uLong>(size)) + 64;
    r_section.assign(4 + bound + 8, 0);
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = r_section.data() + 4;
    z.avail_out = static_cast<uInt>(bound);
    bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    size_t stream = z.total_out;
    deflateEnd(&z);
    if (!done) return false;
    r_section.resize(4 + stream + 4 + (4 - stream % 4) % 4);
    auto word = static_cast<uint32_t>(r_section.size());
    for (int i = 0; i < 4; i++)
        r_section[i] = static_cast<uint8_t>(word >> (8 * i));
    return true;
}

} // namespace

int XoProjectFuzzInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20) || Xodispatcher == nullptr) return 0;
    std::vector<uint8_t> section;
    if (!Section(data, size, section)) return 0;
    std::set<XoStack*> before = MainStacks();
    XoInstallerProject project;
    XoInstallerReadProjectSection(section.data(), section.size(), nullptr, project);
    for (XoStack* stack : MainStacks())
        if (before.count(stack) == 0) Xodispatcher->destroyStack(stack, false);
    XoModeSetProjectStack(nullptr);
    XoResultClear();
    XoErrorReset();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "script/tests/fuzz/engine_fuzz_start.h"
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoProjectFuzzInput(data, size);
}
#endif

// Fuzz target of the binary stack-file reader: the input is read as a stack file; a stack read
// from it is written again (at 7000, in memory) and that file must read back. Built with
// libFuzzer when TARVISH_FUZZ is on; the unit tests run its seed corpus (files saved at every
// version) through the same entry point under the sanitizers.
#include "foundation/io/system_process.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value.h"
#include "objects/dispatch.h"
#include "objects/objects_lifecycle.h"
#include "platform/windows/io_handle.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/script_lifecycle.h"
#include "script/tests/fuzz/engine_fuzz_start.h"
#include "stacks/font_table.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Reads one stack file from the bytes; the stack (or null).
XoStack* Read(const uint8_t* data, size_t size) {
    XoIOHandle* handle = XoIOHandleCreateForData(data, uint32_t(size));
    if (handle == nullptr) std::abort();
    XoStack* stack = nullptr;
    const char* error = nullptr;
    Xodispatcher->readStackFile(kXoEmptyString, handle, nullptr, stack, error);
    XoIOHandleClose(handle);
    XoLogicalFontTableFinish();
    return stack;
}

std::vector<uint8_t> Write(XoStack* stack) {
    std::vector<uint8_t> bytes;
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    uint32_t status;
    {
        XoObjectOutputStream stream(handle);
        status = XoStackFileWrite(stack, 7000, stream);
        if (status == kXoIOStatusOk) status = stream.flush();
    }
    XoLogicalFontTableFinish();
    // What was read can always be written.
    if (status != kXoIOStatusOk) std::abort();
    void* buffer = nullptr;
    uint32_t length = 0;
    if (XoIOHandleTakeBuffer(handle, buffer, length) != kXoIOStatusOk) std::abort();
    bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
    XoMemoryDeallocate(buffer);
    return bytes;
}

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    if (XoStack* stack = Read(data, size)) {
        std::vector<uint8_t> again = Write(stack);
        Xodispatcher->destroyStack(stack, false);
        XoStack* back = Read(again.data(), again.size());
        if (back == nullptr) std::abort();
        Xodispatcher->destroyStack(back, false);
    }
    XoResultClear();
    XoErrorReset();
    return 0;
}

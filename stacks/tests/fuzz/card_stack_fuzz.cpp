// Fuzz target of the old card-stack importer: the input is taken as a stack file of format 1 or
// 2 in any of its containers, walked block by block and, when the walk succeeds, converted into
// a new engine stack, which is then deleted. Built with libFuzzer when TARVISH_FUZZ is on; the
// unit tests run its seed corpus and its hostile inputs through the same entry point under the
// sanitizers.
#include "foundation/values/error.h"
#include "foundation/values/value.h"
#include "objects/dispatch.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/fuzz/engine_fuzz_start.h"
#include "stacks/import/card_stack_import.h"
#include "stacks/stack.h"

#include <cstddef>
#include <cstdint>

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    XoStack* stack = nullptr;
    if (XoHCImportStackFromBytes(kXoEmptyString, data, uint32_t(size), stack) == 0 && stack != nullptr) {
        Xodispatcher->removeStack(stack);
        delete stack;
    }
    XoResultClear();
    XoErrorReset();
    return 0;
}

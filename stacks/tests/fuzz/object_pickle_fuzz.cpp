// Fuzz target of the object unpickler (the clipboard's private format comes from other
// processes): the input is unpickled into a stack; every object read is written again and that
// pickle must read back; then they are destroyed unpasted. Built with libFuzzer when TARVISH_FUZZ
// is on; the unit tests run its seed corpus (pickles of every kind) and its hostile corpus
// through the same entry point under the sanitizers.
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value.h"
#include "objects/dispatch.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/fuzz/engine_fuzz_start.h"
#include "stacks/object_pickle.h"
#include "stacks/stack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The stack that receives what is read: made once, with a current card.
XoStack* Destination() {
    static XoStack* stack = [] {
        auto* made = new XoStack();
        made->setNameFromCString("Fuzz destination");
        if (!made->makeScriptOnly(kXoEmptyString)) std::abort();
        return made;
    }();
    return stack;
}

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    XoDataRef input = nullptr;
    if (!XoDataCreateWithBytes(data, uint32_t(size), input)) std::abort();
    XoStack* destination = Destination();
    XoObject* ring = XoUnpickleObjects(input, destination);
    XoValueRelease(input);
    if (XoObject* object = ring; object != nullptr) {
        do {
            // What was read can be written and read again.
            XoDataRef again = nullptr;
            if (XoPickleObjectToData(object, 0, again)) {
                XoObject* back = XoUnpickleObjects(again, destination);
                if (back == nullptr) std::abort();
                XoPickleDeleteObjects(back);
                XoValueRelease(again);
            }
            object = static_cast<XoObject*>(object->next());
        } while (object != ring);
    }
    XoPickleDeleteObjects(ring);
    XoResultClear();
    XoErrorReset();
    return 0;
}

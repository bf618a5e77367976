// Fuzz target of the patch reader: the first two bytes give the base's share of the input, the
// rest after it is the patch; a patch that applies writes exactly its declared length.
#include "installer/payload_patch.h"
#include "installer/tests/fuzz/installer_fuzz.h"

#include <cstdlib>

int XoPatchFuzzInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 24)) return 0;
    uint32_t base_length = (uint32_t(data[0]) << 8 | data[1]) % static_cast<uint32_t>(size - 1);
    XoPatchReader base{data + 2, base_length, 0};
    XoPatchReader patch{data + 2 + base_length, static_cast<uint32_t>(size - 2 - base_length), 0};
    XoIOHandle* output = XoIOHandleCreateForWrite();
    if (output == nullptr) return 0;
    XoPatchWriter writer{output};
    bool applied = XoPayloadApplyPatch(patch, base, writer);
    if (applied && patch.length >= 16) {
        const uint8_t* header = patch.bytes + 12;
        uint32_t declared =
            uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3];
        if (XoIOHandleTell(output) != declared) std::abort();
    }
    output->close();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "foundation/values/value.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize();
    return started ? XoPatchFuzzInput(data, size) : 0;
}
#endif

// Fuzz target of identification by content, and of whichever loader it picks.
#include "images/formats/tests/fuzz/image_fuzz.h"

int XoImageIdentifyFuzzInput(const uint8_t* data, size_t size) {
    return XoImageFuzzDecode(data, size, ~0u);
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize();
    return started ? XoImageIdentifyFuzzInput(data, size) : 0;
}
#endif

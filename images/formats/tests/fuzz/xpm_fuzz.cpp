// Fuzz target of the XPM reader (and, through the round trip, the PNG writers).
#include "images/formats/tests/fuzz/image_fuzz.h"

int XoXPMFuzzInput(const uint8_t* data, size_t size) {
    return XoImageFuzzDecode(data, size, kXoImageFormatXPM);
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize();
    return started ? XoXPMFuzzInput(data, size) : 0;
}
#endif

// Fuzz target of the XBM reader (and, through the round trip, the PNG writers).
#include "images/formats/tests/fuzz/image_fuzz.h"

int XoXBMFuzzInput(const uint8_t* data, size_t size) {
    return XoImageFuzzDecode(data, size, kXoImageFormatXBM);
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize();
    return started ? XoXBMFuzzInput(data, size) : 0;
}
#endif

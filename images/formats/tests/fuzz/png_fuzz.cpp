// Fuzz target of the PNG reader (and, through the round trip, the PNG writers).
#include "images/formats/tests/fuzz/image_fuzz.h"

int XoPNGFuzzInput(const uint8_t* data, size_t size) {
    return XoImageFuzzDecode(data, size, kXoImageFormatPNG);
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize();
    return started ? XoPNGFuzzInput(data, size) : 0;
}
#endif

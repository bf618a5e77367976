// Fuzz target of the button's record reader (with its per-card records): the first byte chooses
// the file version, the rest is read as a button record after its kind byte, written again and
// read back (control_record_fuzz.h). Built with libFuzzer when TARVISH_FUZZ is on; the unit tests
// run its seed corpus through the same entry point under the sanitizers.
#include "controls/button.h"
#include "controls/tests/fuzz/control_record_fuzz.h"

#ifdef TARVISH_FUZZER_ENTRY
#include "script/tests/fuzz/engine_fuzz_start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return control_record_fuzz::TestOneInput<XoButton>(data, size);
}

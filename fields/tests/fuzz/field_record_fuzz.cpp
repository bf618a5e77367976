// Fuzz target of the field's record reader: the first byte chooses the file version, the rest is
// read as a field record after its kind byte (margins, tab stops, the per-card text records with
// their paragraphs and runs, the embedded scrollbars). A record that reads is written again at
// that version (or the first that holds its text); those bytes must read back and, after one
// settling write, write the very same bytes (control_record_fuzz.h). Built with libFuzzer when TARVISH_FUZZ
// is on; the unit tests run its seed corpus through the same entry point under the sanitizers.
#include "controls/tests/fuzz/control_record_fuzz.h"
#include "fields/field.h"
#include "fields/paragraph.h"

#ifdef TARVISH_FUZZER_ENTRY
#include "script/tests/fuzz/engine_fuzz_start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first write may settle one thing: legacy runs that differ only in their Unicode flag
    // merge once the text is written native. From then on the bytes are stable. Paragraphs need
    // version 2.4, so a 2.0 record with styled text is written at 2.4.
    int result = control_record_fuzz::TestOneInput<XoField>(data, size, 0, 1, true);
    XoStyledTextTakeError();
    return result;
}

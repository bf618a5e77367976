// Fuzz target of the EPS control: the first byte chooses the file version, the rest is read as an
// EPS record after its kind byte, written again and read back (control_record_fuzz.h); the same
// bytes are also scanned as an EPS document (DOS header, preview, bounding box, pages) and the
// control sized and fitted from what the scan found. Built with libFuzzer when TARVISH_FUZZ is
// on; the unit tests run its seed corpus through the same entry point under the sanitizers.
#include "controls/eps.h"
#include "controls/tests/fuzz/control_record_fuzz.h"
#include "foundation/text/string.h"

#include <string>

#ifdef TARVISH_FUZZER_ENTRY
#include "script/tests/fuzz/engine_fuzz_start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    control_record_fuzz::TestOneInput<XoEPS>(data, size);
    XoStringRef path = nullptr;
    if (size > 0 && XoStringCreateWithCString("/fuzz/document.eps", path)) {
        XoEPS eps;
        eps.importFromBytes(path, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        eps.setRect(XoRectangle{0, 0, 40, 30});
        for (uint32_t offset : eps.getPageOffsets())
            if (offset >= eps.getPostScript().size()) std::abort();
        XoValueRelease(path);
    }
    XoErrorReset();
    return 0;
}

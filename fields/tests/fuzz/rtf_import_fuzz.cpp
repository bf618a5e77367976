// Fuzz target of the RTF reader: the input is read as an RTF document, the paragraphs it gives
// are written out as RTF and HTML, and the RTF written is read and written once more: the
// second reading must succeed and give the same RTF again. Nothing may fail but for memory.
// Built with libFuzzer when TARVISH_FUZZ is on; the unit tests run its seed corpus through the
// same entry point under the sanitizers.
#include "fields/rich_text.h"
#include "fields/styled_export.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#ifdef TARVISH_FUZZER_ENTRY
#include "script/tests/fuzz/engine_fuzz_start.h"
#endif

namespace {

constexpr int32_t kWhole = 0x7FFFFFFF;

// The RTF of the paragraphs (taken), after writing their HTML too.
XoStringRef WriteOut(XoParagraph* ring) {
    if (ring == nullptr) std::abort();
    XoDataRef html = nullptr;
    XoStringRef rtf = nullptr;
    if (!XoFieldExportHtmlParagraphs(nullptr, ring, 0, kWhole, false, html) ||
        !XoFieldExportRtfParagraphs(nullptr, ring, 0, kWhole, rtf))
        std::abort();
    XoValueRelease(html);
    XoParagraphDeleteRing(ring);
    return rtf;
}

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    XoStringRef input = nullptr;
    if (!XoStringCreateWithNativeChars(reinterpret_cast<const char*>(data), uint32_t(size), input))
        std::abort();
    XoStringRef first = WriteOut(XoFieldRtfToParagraphs(nullptr, input));
    XoValueRelease(input);
    XoStringRef second = WriteOut(XoFieldRtfToParagraphs(nullptr, first));
    XoStringRef third = WriteOut(XoFieldRtfToParagraphs(nullptr, second));
    if (!XoStringIsEqualTo(second, third, kXoStringOptionsExact)) std::abort();
    XoValueRelease(first);
    XoValueRelease(second);
    XoValueRelease(third);
    XoErrorReset();
    return 0;
}

// Fuzz target of the HTML reader: the input is read as data (native bytes until a meta tag says
// UTF-8) and as a Unicode string; each import is written out again as HTML and as RTF, and the
// HTML written is read and written once more. Nothing may fail but for memory.
// Built with libFuzzer when TARVISH_FUZZ is on; the unit tests run its seed corpus through the
// same entry point under the sanitizers.
#include "fields/rich_text.h"
#include "foundation/text/encoding.h"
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

// Writes the paragraphs (taken) as HTML and RTF; the HTML written.
XoDataRef WriteOut(XoParagraph* ring) {
    if (ring == nullptr) std::abort();
    XoDataRef html = nullptr;
    XoStringRef rtf = nullptr;
    if (!XoFieldExportHtmlParagraphs(nullptr, ring, 0, kWhole, false, html) ||
        !XoFieldExportRtfParagraphs(nullptr, ring, 0, kWhole, rtf))
        std::abort();
    XoValueRelease(rtf);
    XoParagraphDeleteRing(ring);
    return html;
}

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    XoDataRef bytes = nullptr;
    if (!XoDataCreateWithBytes(data, uint32_t(size), bytes)) std::abort();
    XoDataRef html = WriteOut(XoFieldHtmlToParagraphs(nullptr, reinterpret_cast<XoValueRef>(bytes)));
    XoValueRelease(WriteOut(XoFieldHtmlToParagraphs(nullptr, reinterpret_cast<XoValueRef>(html))));
    XoValueRelease(html);
    XoStringRef text = nullptr;
    if (XoStringCreateWithBytes(data, uint32_t(size), kXoStringEncodingUTF8, false, text)) {
        XoValueRelease(WriteOut(XoFieldHtmlToParagraphs(nullptr, reinterpret_cast<XoValueRef>(text))));
        XoValueRelease(text);
    }
    XoValueRelease(bytes);
    XoErrorReset();
    return 0;
}

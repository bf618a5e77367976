// Fuzz target of what the clipboard reads from other programs: the input's first byte chooses
// the type its other bytes arrive as (the engine's styled text, a URI list, UTF-8 text or
// Latin-1 text), put on a clipboard as another program's data. The field's paste reads it as
// paragraphs, and the plain text, the styled array and the file list are read from it: nothing
// may fail but cleanly, and paragraphs that read must export as text. Built with libFuzzer when
// TARVISH_FUZZ is on; the unit tests run its seed corpus through the same entry point under the
// sanitizers.
#include "fields/field.h"
#include "fields/field_ranges.h"
#include "fields/styled_export.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "services/clipboard/clipboard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef TARVISH_FUZZER_ENTRY
#include "script/tests/fuzz/engine_fuzz_start.h"
#endif

namespace {

constexpr const char* kTypes[] = {"com.daskel.moradine.text/styled/1", "text/uri-list", "UTF8_STRING",
                                  "STRING"};

// Another program's clipboard holding one representation.
class OneTypeTransport : public XoClipboardTransport {
  public:
    std::string type;
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    bool offer(const std::vector<XoRawClipboardRep>&) override { return true; }
    bool isOwner() override { return false; }
    bool readTypes(std::vector<std::string>& r_types) override {
        r_types = {type};
        return true;
    }
    bool readData(const std::string& asked, XoDataRef& r_data) override {
        return asked == type && XoDataCreateWithBytes(bytes, count, r_data);
    }
    void flush() override {}
};

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x7FFFFFFFu) return 0;
    OneTypeTransport transport;
    transport.type = kTypes[data[0] % 4];
    transport.bytes = data + 1;
    transport.count = uint32_t(size - 1);
    XoClipboardTransport* previous = XoClipboardGetSystemTransport();
    XoClipboardSetSystemTransport(&transport);
    {
        XoClipboard board(XoRawClipboardCreateSystem(), false);
        board.lock();
        XoField field;
        XoParagraph* paragraphs = board.copyAsParagraphs(&field);
        if (paragraphs != nullptr) {
            XoStringRef text = nullptr;
            if (!XoFieldExportText(&field, kXoFieldExportPlainTextWithLabels, paragraphs, 0,
                                   XoFieldTextLength(paragraphs) - 1, text))
                std::abort();
            XoValueRelease(text);
            XoParagraphDeleteRing(paragraphs);
        }
        XoAutoRef<XoString> text, files;
        XoAutoRef<XoArray> array;
        board.copyAsText(text.out());
        board.copyAsFileList(files.out());
        board.copyAsStyledTextArray(array.out());
        board.unlock();
    }
    XoClipboardSetSystemTransport(previous);
    XoErrorReset();
    return 0;
}

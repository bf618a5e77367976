// Fuzz target of the script-only stack reader: the bytes of a file, whose mark is sniffed and
// whose text is parsed as script-only text. Text that parses makes a script-only stack with one
// card, and is written back in its own line ending style and must read back to the same name,
// behavior, script and style. Built with
// libFuzzer when TARVISH_FUZZ is on; the unit tests run its seed corpus through the same entry
// point under the sanitizers.
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "objects/objects_lifecycle.h"
#include "script/interpreter/script_lifecycle.h"
#include "script/tests/fuzz/engine_fuzz_start.h"
#include "stacks/script_only_stack.h"
#include "stacks/script_only_text.h"
#include "stacks/stack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool SameText(XoStringRef a, XoStringRef b) {
    if (a == nullptr || b == nullptr) return a == b;
    return XoStringIsEqualTo(a, b, kXoStringOptionsExact);
}

void CheckRoundTrip(const XoScriptOnlyText& text) {
    // Names the header cannot hold are refused by the writer's callers; nothing to check.
    if (!XoScriptOnlyTextNameIsWritable(text.name) ||
        (text.behavior != nullptr && !XoScriptOnlyTextNameIsWritable(text.behavior)))
        return;
    XoAutoRef<XoData> bytes;
    if (!XoScriptOnlyTextFormat(text.name, text.behavior, text.script, text.lineEndings, bytes.out())) return;
    XoStringEncoding encoding = kXoStringEncodingNative;
    uint32_t mark = 0;
    const uint8_t* written = XoDataGetBytePtr(bytes.get());
    uint32_t length = XoDataGetLength(bytes.get());
    XoScriptOnlyTextSniffMark(written, length, encoding, mark);
    XoScriptOnlyText again;
    if (encoding != kXoStringEncodingUTF8 ||
        !XoScriptOnlyTextParse(written + mark, length - mark, encoding, again))
        std::abort();
    // The script read holds line feeds only and the header decides the style, so all of it
    // comes back.
    if (!SameText(again.name, text.name) || !SameText(again.behavior, text.behavior) ||
        !SameText(again.script, text.script) || again.lineEndings != text.lineEndings)
        std::abort();
}

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    XoStringEncoding encoding = kXoStringEncodingNative;
    uint32_t mark = 0;
    XoScriptOnlyTextSniffMark(data, uint32_t(size), encoding, mark);
    XoScriptOnlyText text;
    if (XoScriptOnlyTextParse(data + mark, uint32_t(size) - mark, encoding, text)) {
        CheckRoundTrip(text);
        // The stack the text makes: script-only, with one card.
        XoStack* stack = XoScriptOnlyStackParse(data + mark, uint32_t(size) - mark, encoding);
        if (stack == nullptr || !stack->isScriptOnly() || stack->countCards() != 1) std::abort();
        delete stack;
    }
    XoAutoRef<XoString> native;
    if (XoStringCreateWithBytes(data, uint32_t(size), kXoStringEncodingNative, false, native.out()))
        XoStringCouldBeStack(native.get());
    XoErrorReset();
    return 0;
}

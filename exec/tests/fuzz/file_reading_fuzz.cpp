// Fuzz target of the reading engine behind "read from file": the first byte picks the record's
// encoding, the second the unit (or a read until a text), the third the count, and the rest is
// the file. Any bytes read without a fault and never time out; a read that ends early says
// "eof"; and what a read leaves is where the next one starts, so reading the rest by bytes
// gives exactly the bytes not yet taken. Built with libFuzzer when TARVISH_FUZZ is on; a test
// runs its seed corpus through the same entry under the sanitizers.
#include "exec/file_reading_internal.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "objects/objects_lifecycle.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/process_table.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/script_lifecycle.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

XoProcessEntry* TheEntry(void* context) {
    return static_cast<XoProcessEntry*>(context);
}

bool ResultIs(const char* text) {
    XoValueRef result = XoResultFetchValue();
    if (text == nullptr)
        return result == nullptr || XoValueGetTypeCode(result) != kXoValueTypeCodeString ||
               XoStringIsEmpty(static_cast<XoStringRef>(result));
    return result != nullptr && XoValueGetTypeCode(result) == kXoValueTypeCodeString &&
           XoStringIsEqualToCString(static_cast<XoStringRef>(result), text, kXoStringOptionsExact);
}

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!XoFoundationInitialize() || !XoScriptInitialize() || !XoObjectsInitialize()) std::abort();
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 1 << 20) return 0;
    static const uint32_t kUnits[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 16, 18, 19, 20, 21};
    XoProcessEntry entry;
    entry.encoding = 1 + data[0] % 9;
    uint32_t unit = kUnits[data[1] % std::size(kUnits)];
    bool until = data[1] >= 128;
    uint32_t count = data[2] % 16;
    const uint8_t* file = data + 3;
    uint32_t length = uint32_t(size - 3);
    entry.read_handle = XoIOHandleCreateForData(file, length);
    if (entry.read_handle == nullptr) return 0;
    XoReadSource source{TheEntry, &entry, false};
    {
        XoExecContext context;
        if (until) {
            XoAutoRef<XoString> sentinel;
            const char* texts[] = {"", "\n", ",", "ab", "\xE9"};
            if (XoStringCreateWithCString(texts[count % 5], sentinel.out()))
                XoReadUntil(context, source, sentinel.get(), 1e9);
        } else {
            XoReadForUnits(context, source, count, unit, 1e9);
        }
        if (ResultIs("timed out")) std::abort();
        // What the read took ahead and kept is the file's next bytes, and the handle goes on
        // after them.
        if (entry.held_start > entry.held.size() || (entry.held.empty() && entry.held_start != 0) ||
            (!entry.held.empty() && entry.held_start == entry.held.size()))
            std::abort();
        uint32_t held = uint32_t(entry.held.size() - entry.held_start);
        int64_t at = XoIOHandleTell(entry.read_handle) - int64_t(held);
        if (at < 0 || at > length ||
            (held > 0 && std::memcmp(entry.held.data() + entry.held_start, file + at, held) != 0))
            std::abort();
        std::vector<uint8_t> left(length - uint32_t(at) + 1);
        uint32_t got = 0;
        XoIOHandleReadAvailable(left.data(), uint32_t(left.size()), entry.read_handle, got);
        if (got != length - uint32_t(at) - held ||
            (got > 0 && std::memcmp(left.data(), file + at + held, got) != 0))
            std::abort();
        // The rest reads as bytes to the end, from where the first read stopped.
        XoIOHandleSeekSet(entry.read_handle, at + held);
        XoExecContext rest;
        entry.encoding = 9;
        XoReadForUnits(rest, source, length - uint32_t(at) + 1, 1, 1e9);
        if (!ResultIs("eof")) std::abort();
        XoIOHandleClose(entry.read_handle);
    }
    XoResultClear();
    XoErrorReset();
    return 0;
}

// Fuzz target of the field's record reader: the first byte chooses the file version, the rest is
// read as a field record after its kind byte (margins, tab stops, the per-card text records with
// their paragraphs and runs, the embedded scrollbars). A record that reads is written again at
// that version; those bytes must read back and write the very same bytes. Built with
// libFuzzer when TARVISH_FUZZ is on; the unit tests run its seed corpus through the same entry
// point under the sanitizers.
#include "fields/field.h"
#include "fields/paragraph.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value.h"
#include "platform/windows/io_handle.h"
#include "stacks/font_table.h"
#include "stacks/object_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#ifdef TARVISH_FUZZER_ENTRY
#include "script/tests/fuzz/engine_fuzz_start.h"
#endif

namespace {

constexpr uint32_t kVersions[] = {2000, 2400, 2700, 5500, 7000, 8100};

// Reads a record (after its kind byte) into a new field; null when it does not read.
XoField* Read(const uint8_t* data, size_t size, uint32_t version) {
    XoIOHandle* handle = XoIOHandleCreateForData(data, uint32_t(size));
    if (handle == nullptr) std::abort();
    auto* field = new XoField();
    uint32_t status;
    {
        XoObjectInputStream stream(handle, size, version >= 7000);
        status = field->load(stream, version);
    }
    XoIOHandleClose(handle);
    XoLogicalFontTableFinish();
    if (status == kXoIOStatusOk) return field;
    delete field;
    return nullptr;
}

// The record as written (kind byte first), followed by a kind byte of the next record.
std::vector<uint8_t> Write(XoField* field, uint32_t version) {
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    uint32_t status;
    {
        XoObjectOutputStream stream(handle);
        status = field->save(stream, 0, false, version);
        if (status == kXoIOStatusOk) status = stream.flush();
    }
    XoLogicalFontTableFinish();
    // What was read can always be written.
    if (status != kXoIOStatusOk) std::abort();
    void* buffer = nullptr;
    uint32_t length = 0;
    if (XoIOHandleTakeBuffer(handle, buffer, length) != kXoIOStatusOk) std::abort();
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
    XoMemoryDeallocate(buffer);
    bytes.push_back(0);
    return bytes;
}

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0xFFFFFFFFu) return 0;
    uint32_t version = kVersions[data[0] % std::size(kVersions)];
    if (XoField* field = Read(data + 1, size - 1, version)) {
        // The first write may settle one thing: legacy runs that differ only in their Unicode
        // flag merge once the text is written native. From then on the bytes are stable.
        std::vector<uint8_t> first = Write(field, version);
        delete field;
        XoField* again = Read(first.data() + 1, first.size() - 1, version);
        if (again == nullptr) std::abort();
        std::vector<uint8_t> second = Write(again, version);
        delete again;
        XoField* back = Read(second.data() + 1, second.size() - 1, version);
        if (back == nullptr) std::abort();
        if (Write(back, version) != second) std::abort();
        delete back;
    }
    XoStyledTextTakeError();
    XoErrorReset();
    return 0;
}

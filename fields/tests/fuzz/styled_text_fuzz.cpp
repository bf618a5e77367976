// Fuzz target of the paragraph, paragraph attribute and run record readers. The input is a run
// of commands, each a selector byte (its low two bits choose the file format version: 2400,
// 5500, 7000 or 8100) followed by a paragraph record with its kind byte. A paragraph read is
// written back in the same version (or the one it needs), and read and written twice more: the
// last two writes must be the same bytes. Built with libFuzzer when TARVISH_FUZZ is on; the unit tests run
// its seed corpus through the same entry point under the sanitizers.
#include "fields/paragraph.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value.h"
#include "platform/windows/io_handle.h"
#include "stacks/font_table.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kVersions[] = {2400, 5500, 7000, 8100};

// The paragraph record written through an output stream over memory; false when the write failed.
bool Write(XoParagraph& paragraph, uint32_t version, std::vector<uint8_t>& r_bytes) {
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    uint32_t status = kXoIOStatusError;
    {
        XoObjectOutputStream stream(handle);
        status = paragraph.save(stream, version);
        if (status == kXoIOStatusOk) status = stream.flush();
    }
    r_bytes.clear();
    void* buffer = nullptr;
    uint32_t length = 0;
    if (status == kXoIOStatusOk && XoIOHandleGetSize(handle) > 0 &&
        XoIOHandleTakeBuffer(handle, buffer, length) == kXoIOStatusOk) {
        r_bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
        XoMemoryDeallocate(buffer);
        return true;
    }
    XoIOHandleClose(handle);
    return false;
}

// Reads one paragraph record (kind byte first) from the stream.
uint32_t Read(XoParagraph& paragraph, XoObjectInputStream& stream, uint32_t version) {
    uint8_t kind = 0;
    if (uint32_t status = XoIOReadUInt8(kind, stream); status != kXoIOStatusOk) return status;
    if (kind != kXoParagraphRecord && kind != kXoParagraphRecordWithAttributes) return kXoIOStatusError;
    return paragraph.load(stream, version, kind == kXoParagraphRecordWithAttributes);
}

uint32_t ReadBytes(XoParagraph& paragraph, const std::vector<uint8_t>& bytes, uint32_t version) {
    XoIOHandle* handle = XoIOHandleCreateForData(bytes.data(), uint32_t(bytes.size()));
    uint32_t status;
    {
        XoObjectInputStream stream(handle, bytes.size(), true);
        status = Read(paragraph, stream, version);
    }
    XoIOHandleClose(handle);
    return status;
}

uint32_t RunCommand(uint8_t selector, XoObjectInputStream& stream) {
    uint32_t version = kVersions[selector & 3];
    XoParagraph paragraph;
    if (!paragraph.isValid()) return kXoIOStatusError;
    if (uint32_t status = Read(paragraph, stream, version); status != kXoIOStatusOk) return status;
    // Whatever was read can be measured in the version it came from, and at the version it needs.
    std::vector<uint8_t> first;
    uint32_t needed = paragraph.getMinimumStackFileVersion();
    uint32_t written = version >= needed ? version : 8100;
    if (!Write(paragraph, written, first)) std::abort();
    // The first write settles what a file may leave open (runs that differ only in the Unicode
    // flag of their records merge once it is gone); from then on reading and writing are exact.
    XoParagraph again;
    if (ReadBytes(again, first, written) != kXoIOStatusOk) std::abort();
    std::vector<uint8_t> second;
    if (!Write(again, written, second)) std::abort();
    XoParagraph settled;
    if (ReadBytes(settled, second, written) != kXoIOStatusOk) std::abort();
    std::vector<uint8_t> third;
    if (!Write(settled, written, third) || third != second) std::abort();
    return kXoIOStatusOk;
}

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!XoFoundationInitialize()) std::abort();
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    XoIOHandle* handle = XoIOHandleCreateForData(data, uint32_t(size));
    {
        XoObjectInputStream stream(handle, size, true);
        uint8_t selector = 0;
        while (stream.readUInt8(selector) == kXoIOStatusOk && RunCommand(selector, stream) == kXoIOStatusOk) {
        }
    }
    XoIOHandleClose(handle);
    XoLogicalFontTableFinish();
    XoStyledTextTakeError();
    XoErrorReset();
    return 0;
}

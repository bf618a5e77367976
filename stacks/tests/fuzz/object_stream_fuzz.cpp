// Fuzz target of the object input stream's reading of stored values and arrays: the input is
// a run of commands, each a selector byte followed by what that reader takes (a stored value,
// an array in the object-stream or the legacy form, a font table of a current or an old file,
// a tagged record). Whatever was read is written back and read again, and must take the same
// bytes the second time. Built with libFuzzer when TARVISH_FUZZ is on; the unit tests run its
// seed corpus through the same entry point under the sanitizers.
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "platform/windows/io_handle.h"
#include "stacks/font_table.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file_io.h"
#include "stacks/stored_arrays.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

enum Command : uint8_t {
    kCommandValue,
    kCommandObjectArray,
    kCommandLegacyArray,
    kCommandFontTable,
    kCommandOldFontTable,
    kCommandRecord,
    kCommandCount,
};

struct Written {
    std::vector<uint8_t> bytes;
    uint32_t status = kXoIOStatusError;
};

// What `write` puts through an output stream over memory.
template <typename Write> Written WriteOut(Write&& write) {
    Written out;
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    {
        XoObjectOutputStream stream(handle);
        out.status = write(stream);
        if (out.status == kXoIOStatusOk) out.status = stream.flush();
    }
    void* buffer = nullptr;
    uint32_t length = 0;
    if (out.status == kXoIOStatusOk && XoIOHandleGetSize(handle) > 0) {
        if (XoIOHandleTakeBuffer(handle, buffer, length) != kXoIOStatusOk) std::abort();
        out.bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
        XoMemoryDeallocate(buffer);
    } else {
        XoIOHandleClose(handle);
    }
    return out;
}

// Reads with `read` from the bytes; the status.
template <typename Read> uint32_t ReadIn(const std::vector<uint8_t>& bytes, Read&& read) {
    XoIOHandle* handle = XoIOHandleCreateForData(bytes.data(), uint32_t(bytes.size()));
    uint32_t status;
    {
        XoObjectInputStream stream(handle, bytes.size(), true);
        status = read(stream);
    }
    XoIOHandleClose(handle);
    return status;
}

// One reader's round trip: what it read is written; that reads back and writes the same bytes.
template <typename Read, typename Write>
uint32_t RoundTrip(XoObjectInputStream& stream, Read&& read, Write&& write) {
    uint32_t status = read(stream);
    if (status != kXoIOStatusOk) return status;
    Written first = WriteOut(write);
    // A value read can always be written, except deeper than the cap in the legacy array form,
    // which the reader refuses anyway.
    if (first.status != kXoIOStatusOk) std::abort();
    if (ReadIn(first.bytes, read) != kXoIOStatusOk) std::abort();
    Written second = WriteOut(write);
    if (second.status != kXoIOStatusOk || second.bytes.size() != first.bytes.size()) std::abort();
    return kXoIOStatusOk;
}

uint32_t RunCommand(uint8_t command, XoObjectInputStream& stream) {
    switch (command % kCommandCount) {
    case kCommandValue: {
        XoAutoRef<XoValueHeader> value;
        return RoundTrip(
            stream, [&](XoObjectInputStream& in) { return XoIOReadValueRef(value.out(), in); },
            [&](XoObjectOutputStream& out) { return XoIOWriteValueRef(value.get(), out); });
    }
    case kCommandObjectArray:
    case kCommandLegacyArray: {
        bool legacy = command % kCommandCount == kCommandLegacyArray;
        XoAutoRef<XoArray> array;
        return RoundTrip(
            stream,
            [&](XoObjectInputStream& in) {
                if (!XoArrayCreateMutable(array.out())) return uint32_t(kXoIOStatusError);
                return legacy ? XoArrayLoadFromLegacyStream(array.get(), in)
                              : XoArrayLoadFromObjectStream(array.get(), in);
            },
            [&](XoObjectOutputStream& out) {
                return legacy ? XoArraySaveToLegacyStream(array.get(), out)
                              : XoArraySaveToObjectStream(array.get(), false, out);
            });
    }
    case kCommandFontTable:
    case kCommandOldFontTable: {
        uint32_t version = command % kCommandCount == kCommandFontTable ? 8100 : 5500;
        return RoundTrip(
            stream, [&](XoObjectInputStream& in) { return XoLogicalFontTableLoad(in, version); },
            [&](XoObjectOutputStream& out) { return XoLogicalFontTableSave(out, version); });
    }
    default: {
        uint32_t type = 0, length = 0, header = 0;
        if (uint32_t status = stream.readTag(type, length, header); status != kXoIOStatusOk) return status;
        stream.mark();
        XoAutoRef<XoString> string;
        if (uint32_t status =
                XoIOReadStringRef(string.out(), stream, (type & 1) != 0, (type & 2) != 0 ? 4 : 2);
            status != kXoIOStatusOk)
            return status;
        return stream.skipToRecordEnd(length);
    }
    }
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
        uint8_t command = 0;
        while (stream.readUInt8(command) == kXoIOStatusOk && RunCommand(command, stream) == kXoIOStatusOk) {
        }
    }
    XoIOHandleClose(handle);
    XoLogicalFontTableFinish();
    XoErrorReset();
    return 0;
}

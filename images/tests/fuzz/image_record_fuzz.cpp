// Fuzz target of the image control's stack-file record: the first byte chooses the file format
// version (2.4, 2.7, 5.5, 7.0 or 8.1), the rest is read as an image record (what follows its
// kind byte, with a card's kind byte after it as the next record of a file). An image read from it is written
// again at that version, and that record must read back and write the same bytes. Disk access is barred, so
// that file names in records open no file. Built with libFuzzer when TARVISH_FUZZER_ENTRY is set; the unit
// tests run its seed corpus through the same entry point under the sanitizers.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/image.h"
#include "platform/windows/io_handle.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"
#include "stacks/font_table.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file.h"
#include "stacks/tests/fuzz/record_round_trip.h"

#ifdef TARVISH_FUZZER_ENTRY
#include "script/tests/fuzz/engine_fuzz_start.h"
#endif

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kVersions[] = {2400, 2700, 5500, 7000, 8100};

XoImage* Read(const uint8_t* data, size_t size, uint32_t version) {
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(kXoStackFileRecordCard);
    size = bytes.size();
    XoIOHandle* handle = XoIOHandleCreateForData(bytes.data(), uint32_t(size));
    if (handle == nullptr) std::abort();
    auto* image = new XoImage();
    uint32_t status;
    {
        XoObjectInputStream stream(handle, size, version >= 7000);
        status = image->load(stream, version);
    }
    XoIOHandleClose(handle);
    if (status != kXoIOStatusOk) {
        delete image;
        return nullptr;
    }
    return image;
}

// The record without its kind byte.
std::vector<uint8_t> Write(XoImage* image, uint32_t version) {
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    uint32_t status;
    {
        XoObjectOutputStream stream(handle);
        status = image->save(stream, 0, false, version);
        if (status == kXoIOStatusOk) status = stream.flush();
    }
    XoLogicalFontTableFinish();
    // What was read can always be written.
    if (status != kXoIOStatusOk) std::abort();
    void* buffer = nullptr;
    uint32_t length = 0;
    if (XoIOHandleTakeBuffer(handle, buffer, length) != kXoIOStatusOk || length == 0) std::abort();
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(buffer) + 1, static_cast<uint8_t*>(buffer) + length);
    XoMemoryDeallocate(buffer);
    return bytes;
}

} // namespace

int XoImageRecordFuzzInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 24)) return 0;
    XoSecureModeForbid(kXoSecureModeDisk);
    uint32_t version = kVersions[data[0] % std::size(kVersions)];
    if (XoImage* image = Read(data + 1, size - 1, version)) {
        std::vector<uint8_t> once = Write(image, version);
        delete image;
        XoImage* back = Read(once.data(), once.size(), version);
        if (back == nullptr) record_round_trip::FailedToReadBack(once);
        record_round_trip::CheckSame(once, Write(back, version));
        delete back;
    }
    XoResultClear();
    XoErrorReset();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoImageRecordFuzzInput(data, size);
}
#endif

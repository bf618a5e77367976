// Fuzz target of the graphic's record reader: the first byte picks the format version, the rest
// is a graphic record after its kind byte (its extended block included). A record that reads is
// written again at that version and must read back and write the same bytes; then the graphic is
// hit-tested and its outline made, so that whatever a file holds is safe to use. Built with
// libFuzzer when TARVISH_FUZZ is on; the unit tests run its seed corpus through the same entry
// point under the sanitizers.
#include "controls/graphic.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "platform/windows/io_handle.h"
#include "script/tests/fuzz/engine_fuzz_start.h"
#include "stacks/object_stream.h"
#include "stacks/tests/fuzz/record_round_trip.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kVersions[] = {1000, 1400, 2400, 2700, 5500, 7000, 8100};

uint32_t Read(XoGraphic& graphic, const uint8_t* data, size_t size, uint32_t version) {
    XoIOHandle* handle = XoIOHandleCreateForData(data, uint32_t(size));
    if (handle == nullptr) std::abort();
    uint32_t status;
    {
        XoObjectInputStream stream(handle, size, version >= 7000);
        status = graphic.load(stream, version);
    }
    XoIOHandleClose(handle);
    return status;
}

std::vector<uint8_t> Write(XoGraphic& graphic, uint32_t version) {
    std::vector<uint8_t> bytes;
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    uint32_t status;
    {
        XoObjectOutputStream stream(handle);
        status = graphic.save(stream, 0, false, version);
        if (status == kXoIOStatusOk) status = stream.flush();
    }
    // What was read can always be written.
    if (status != kXoIOStatusOk) std::abort();
    void* buffer = nullptr;
    uint32_t length = 0;
    if (XoIOHandleTakeBuffer(handle, buffer, length) != kXoIOStatusOk) std::abort();
    bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
    XoMemoryDeallocate(buffer);
    return bytes;
}

// Uses what was read: geometry, outlines and hit tests must be safe for any stored values.
void Exercise(XoGraphic& graphic) {
    const XoRectangle& rect = graphic.getRect();
    graphic.hitTest({rect.x, rect.y, 1, 1});
    graphic.hitTest({int16_t(rect.x + rect.width / 2), int16_t(rect.y + rect.height / 2), 1, 1});
    XoPoint* points = nullptr;
    uint32_t count = 0;
    if (graphic.makeEffectivePoints(points, count)) XoMemoryDeallocate(points);
    graphic.getInnerRect(rect);
    graphic.setRect({rect.x, rect.y, uint16_t(rect.width + 3), uint16_t(rect.height / 2)});
}

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0xFFFFFF) return 0;
    uint32_t version = kVersions[data[0] % std::size(kVersions)];
    {
        XoGraphic graphic;
        if (Read(graphic, data + 1, size - 1, version) == kXoIOStatusOk) {
            // The writer's record starts with its kind byte; the reader's with what follows it.
            std::vector<uint8_t> first = Write(graphic, version);
            // The reader looks at the byte after the record (the next record's kind).
            std::vector<uint8_t> input(first.begin() + 1, first.end());
            input.push_back(0);
            XoGraphic again;
            if (Read(again, input.data(), input.size(), version) != kXoIOStatusOk)
                record_round_trip::FailedToReadBack(first);
            record_round_trip::CheckSame(first, Write(again, version));
            Exercise(again);
        }
    }
    XoErrorReset();
    return 0;
}

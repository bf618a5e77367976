// The body the control record fuzz targets share: the first byte chooses the file version, the
// rest is read as a record of the class (after its kind byte). A record that reads is written
// again at that version; those bytes must read back and (unless the reader adjusts records of the
// version) write the very same bytes.
#pragma once

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value.h"
#include "platform/windows/io_handle.h"
#include "stacks/font_table.h"
#include "stacks/object_stream.h"
#include "stacks/tests/fuzz/record_round_trip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace control_record_fuzz {

inline constexpr uint32_t kVersions[] = {2000, 2400, 2700, 5500, 7000, 8100};

// Reads a record (after its kind byte) into a new control; null when it does not read.
template <typename T> T* Read(const uint8_t* data, size_t size, uint32_t version) {
    XoIOHandle* handle = XoIOHandleCreateForData(data, uint32_t(size));
    if (handle == nullptr) std::abort();
    auto* control = new T();
    uint32_t status;
    {
        XoObjectInputStream stream(handle, size, version >= 7000);
        status = control->load(stream, version);
    }
    XoIOHandleClose(handle);
    XoLogicalFontTableFinish();
    if (status == kXoIOStatusOk) return control;
    delete control;
    return nullptr;
}

// The record as written (kind byte first), followed by a kind byte of the next record.
template <typename T> std::vector<uint8_t> Write(T* control, uint32_t version) {
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    uint32_t status;
    {
        XoObjectOutputStream stream(handle);
        status = control->save(stream, 0, false, version);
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

// Records of versions below `stable_from` are adjusted as they are read (old layouts brought up to
// date), so only their second reading is checked, not that it writes the same bytes. A class whose
// first writes may still settle something (`settling` of them) is compared from the write after.
// With `raise`, a record whose content needs a later version than it was read at (the writer
// refuses to cut it down) is written, and read back, at that version.
template <typename T>
int TestOneInput(const uint8_t* data, size_t size, uint32_t stable_from = 0, uint32_t settling = 0,
                 bool raise = false) {
    if (size < 1 || size > 0xFFFFFFFFu) return 0;
    uint32_t version = kVersions[data[0] % std::size(kVersions)];
    if (T* control = Read<T>(data + 1, size - 1, version)) {
        uint32_t written = raise ? std::max(version, control->getMinimumStackFileVersion()) : version;
        std::vector<uint8_t> first = Write(control, written);
        delete control;
        for (uint32_t i = 0; i < settling; ++i) {
            T* again = Read<T>(first.data() + 1, first.size() - 1, written);
            if (again == nullptr) record_round_trip::FailedToReadBack(first);
            first = Write(again, written);
            delete again;
        }
        T* back = Read<T>(first.data() + 1, first.size() - 1, written);
        if (back == nullptr) record_round_trip::FailedToReadBack(first);
        if (written >= stable_from) record_round_trip::CheckSame(first, Write(back, written));
        delete back;
    }
    XoErrorReset();
    return 0;
}

} // namespace control_record_fuzz

// Patch items: a binary delta of big-endian 32-bit words (control, diff and extra block lengths,
// the new file's length), the control triples (diff bytes added to the base, extra bytes copied,
// a signed move of the base position), the diff block and the extra block, all uncompressed.
// Every count is checked against the bytes that carry it before anything is allocated, and any
// copy that would run past a block or the new file is a corrupt patch.
#pragma once

#include "platform/windows/io_handle.h"

#include <cstdint>

// A memory reader: bytes, length, position.
struct XoPatchReader {
    const uint8_t* bytes;
    uint32_t length;
    uint32_t position;

    bool read(uint32_t count, const uint8_t*& r_bytes);
    bool readU32(uint32_t& r_value);
};

// The output: a file stream written once with the whole new file.
struct XoPatchWriter {
    XoIOHandle* stream;

    bool write(const uint8_t* bytes, uint32_t count);
};

// The length of the header in front of the blocks.
inline constexpr uint32_t kXoPatchHeaderSize = 16;

// True when the new file was built and written whole.
bool XoPayloadApplyPatch(XoPatchReader& patch, XoPatchReader& base, XoPatchWriter& writer);

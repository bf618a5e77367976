// Streams: custom values of the type "tarvish.lang.Stream" through which bytes are read or
// written. Each stream carries a table of operations supplied by its creator; the entry points
// dispatch through it and answer false when an operation is absent. Typed reads and writes
// are big-endian on the stream.
//
// The dispatch layer raises no errors of its own: a false result leaves whatever the
// operation raised (out of memory included) or nothing.
#pragma once

#include "foundation/values/value.h"

#include <cstddef>
#include <cstdint>

using XoStreamRef = XoCustomValueRef;

// Every entry takes the stream first; any may be absent.
struct XoStreamCallbacks {
    // Releases the state held in the extra bytes.
    void (*destroy)(XoStreamRef stream);
    // True when no more bytes can be read.
    bool (*is_finished)(XoStreamRef stream, bool& r_finished);
    bool (*get_available_for_read)(XoStreamRef stream, uint32_t& r_count);
    // All of the count or failure.
    bool (*read)(XoStreamRef stream, void* buffer, uint32_t count);
    bool (*get_available_for_write)(XoStreamRef stream, uint32_t& r_count);
    bool (*write)(XoStreamRef stream, const void* buffer, uint32_t count);
    bool (*skip)(XoStreamRef stream, uint32_t count);
    bool (*mark)(XoStreamRef stream, uint32_t read_limit);
    bool (*reset)(XoStreamRef stream);
    bool (*tell)(XoStreamRef stream, uint64_t& r_position);
    bool (*seek)(XoStreamRef stream, uint64_t position);
};

// The stream type, between foundation start-up and shutdown.
extern XoTypeInfoRef kXoStreamTypeInfo;
XoTypeInfoRef XoStreamTypeInfo();

// A stream over the table (not copied: tables are static) with `extra_size` zero bytes of
// state for its implementation.
bool XoStreamCreate(const XoStreamCallbacks* callbacks, size_t extra_size, XoStreamRef& r_stream);
const XoStreamCallbacks* XoStreamGetCallbacks(XoStreamRef stream);
void* XoStreamGetExtraBytesPtr(XoStreamRef stream);

bool XoStreamIsReadable(XoStreamRef stream);
bool XoStreamIsWritable(XoStreamRef stream);
bool XoStreamIsMarkable(XoStreamRef stream);
bool XoStreamIsSeekable(XoStreamRef stream);

bool XoStreamIsFinished(XoStreamRef stream, bool& r_finished);
bool XoStreamGetAvailableForRead(XoStreamRef stream, uint32_t& r_count);
bool XoStreamRead(XoStreamRef stream, void* buffer, uint32_t count);
bool XoStreamGetAvailableForWrite(XoStreamRef stream, uint32_t& r_count);
bool XoStreamWrite(XoStreamRef stream, const void* buffer, uint32_t count);
// The skip operation, else tell and seek to the position plus the count.
bool XoStreamSkip(XoStreamRef stream, uint32_t count);
bool XoStreamMark(XoStreamRef stream, uint32_t read_limit);
bool XoStreamReset(XoStreamRef stream);
bool XoStreamTell(XoStreamRef stream, uint64_t& r_position);
bool XoStreamSeek(XoStreamRef stream, uint64_t position);

// A read-only stream over the caller's bytes, which must outlive it.
bool XoMemoryInputStreamCreate(const void* bytes, uint32_t size, XoStreamRef& r_stream);
// A write-only stream collecting the bytes in a buffer that grows in 64 KiB steps.
bool XoMemoryOutputStreamCreate(XoStreamRef& r_stream);
// Hands the bytes written so far to the caller (a buffer of the memory primitives, trimmed to
// the length, or null for none) and leaves the stream empty for further writes.
bool XoMemoryOutputStreamFinish(XoStreamRef stream, void*& r_buffer, uint32_t& r_size);

// Typed reads and writes, big-endian on the stream. A failed multi-byte read may have
// consumed bytes; its out-parameter is not written.
bool XoStreamReadUInt8(XoStreamRef stream, uint8_t& r_value);
bool XoStreamReadInt8(XoStreamRef stream, int8_t& r_value);
bool XoStreamReadUInt16(XoStreamRef stream, uint16_t& r_value);
bool XoStreamReadInt16(XoStreamRef stream, int16_t& r_value);
bool XoStreamReadUInt32(XoStreamRef stream, uint32_t& r_value);
bool XoStreamReadInt32(XoStreamRef stream, int32_t& r_value);
bool XoStreamReadUInt64(XoStreamRef stream, uint64_t& r_value);
bool XoStreamReadInt64(XoStreamRef stream, int64_t& r_value);
bool XoStreamReadDouble(XoStreamRef stream, double& r_value);
bool XoStreamWriteUInt8(XoStreamRef stream, uint8_t value);
bool XoStreamWriteInt8(XoStreamRef stream, int8_t value);
bool XoStreamWriteUInt16(XoStreamRef stream, uint16_t value);
bool XoStreamWriteInt16(XoStreamRef stream, int16_t value);
bool XoStreamWriteUInt32(XoStreamRef stream, uint32_t value);
bool XoStreamWriteInt32(XoStreamRef stream, int32_t value);
bool XoStreamWriteUInt64(XoStreamRef stream, uint64_t value);
bool XoStreamWriteInt64(XoStreamRef stream, int64_t value);
bool XoStreamWriteDouble(XoStreamRef stream, double value);

// Composite reads of engine values; the caller owns the result. A count that a stream able to
// tell its remaining bytes cannot satisfy fails before anything is allocated for it.
// One byte: non-zero true.
bool XoStreamReadBoolean(XoStreamRef stream, XoBooleanRef& r_value);
// A flag byte, then a 32-bit integer (flag 0) or a double.
bool XoStreamReadNumber(XoStreamRef stream, XoNumberRef& r_value);
// A 32-bit byte count, then native characters.
bool XoStreamReadString(XoStreamRef stream, XoStringRef& r_value);
bool XoStreamReadName(XoStreamRef stream, XoNameRef& r_value);
// A 32-bit count, then that many name and value pairs (keys stored case-sensitively).
bool XoStreamReadArray(XoStreamRef stream, XoArrayRef& r_value);
// A 32-bit limb count, then the limbs as 4 bytes each, least significant byte first.
bool XoStreamReadSet(XoStreamRef stream, XoSetRef& r_value);
// A tag byte: 0 null, 1 true, 2 false, 3 integer, 4 string, 5 name, 6 set.
bool XoStreamReadValue(XoStreamRef stream, XoValueRef& r_value);

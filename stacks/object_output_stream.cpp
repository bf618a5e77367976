// The object output stream: writes through a 16 KB buffer, tags, the object streams' own value
// forms and the patching of a block's length once the block is complete.
#include "foundation/text/encoding.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "platform/windows/io_handle.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file_io_internal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

// The handle's position at construction becomes offset 0 of the stream, so a block can begin in
// the middle of a file. From then on m_flushed counts the bytes handed to the handle and m_fill
// those still waiting, which puts the first buffered byte at offset m_flushed.
XoObjectOutputStream::XoObjectOutputStream(XoIOHandle* file) : m_file(file) {
    m_start = XoIOHandleTell(file);
    void* block = nullptr;
    // Without a buffer every write answers 2.
    if (XoMemoryAllocate(kXoObjectStreamBufferSize, block)) m_buffer = static_cast<uint8_t*>(block);
}

// Frees the buffer without flushing it: bytes still waiting are dropped, so flush() has to come
// first. The handle stays open.
XoObjectOutputStream::~XoObjectOutputStream() {
    XoMemoryDeallocate(m_buffer);
}

uint32_t XoObjectOutputStream::flush() {
    if (m_fill == 0) return kXoIOStatusOk;
    // On failure m_fill and m_flushed stay as they were, so the waiting bytes are still counted as
    // unwritten.
    if (XoIOHandleWrite(m_buffer, 1, m_fill, m_file) != kXoIOStatusOk) return kXoIOStatusError;
    m_flushed += m_fill;
    m_fill = 0;
    return kXoIOStatusOk;
}

uint32_t XoObjectOutputStream::write(const void* bytes, uint64_t n) {
    if (m_buffer == nullptr) return kXoIOStatusError;
    auto* in = static_cast<const uint8_t*>(bytes);
    while (n > 0) {
        // A full buffer goes out only when another byte arrives. Writing 20000 bytes to an empty
        // stream copies 16384, flushes, then leaves 3616 waiting.
        if (m_fill == kXoObjectStreamBufferSize) {
            if (uint32_t status = flush(); status != kXoIOStatusOk) return status;
        }
        uint32_t taken = uint32_t(std::min<uint64_t>(n, kXoObjectStreamBufferSize - m_fill));
        std::memcpy(m_buffer + m_fill, in, taken);
        m_fill += taken;
        in += taken;
        n -= taken;
    }
    return kXoIOStatusOk;
}

// Overwrites four bytes already written, for a length known only once its block is complete. The
// write position does not move.
uint32_t XoObjectOutputStream::writeUInt32At(uint64_t offset, uint32_t value) {
    uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    if (offset + 4 > tell()) return kXoIOStatusError;
    // Bytes still waiting are patched in memory: with 16384 flushed, offset 16390 is buffer index
    // 6.
    if (offset >= m_flushed) {
        std::memcpy(m_buffer + (offset - m_flushed), bytes, 4);
        return kXoIOStatusOk;
    }
    // Some of the bytes have reached the file already.
    if (uint32_t status = flush(); status != kXoIOStatusOk) return status;
    // The flush just done covers a value that straddles the boundary: with 16384 flushed, offset
    // 16382 has two bytes in the file and two in the buffer.
    return XoIOHandleWriteAt(bytes, 4, m_start + int64_t(offset), m_file);
}

// Shifting puts the highest byte first whatever the machine's own byte order: a 16-bit 0x0A03 goes
// out as 0A 03.
template <typename T> uint32_t XoObjectOutputStream::writeBigEndian(T value) {
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = uint8_t(value >> (8 * (sizeof(T) - 1 - i)));
    return write(bytes, sizeof(T));
}

// The short form needs a length below 0x800000, which keeps the top bit clear; that bit tells
// readTag a second word follows. Type 3 with length 10 is 0x00000A03. Type 5 with length 0x800000
// takes two words, 0x80000005 and 0x01000000.
uint32_t XoObjectOutputStream::writeTag(uint32_t type, uint32_t length) {
    if (type < 256 && length < 0x800000) return writeUInt32(type | (length << 8));
    uint32_t first = (type & 0xFF) | ((length & 0x7FFFFF) << 8) | 0x80000000u;
    uint32_t second = (type >> 8) | ((length >> 23) << 24);
    if (uint32_t status = writeUInt32(first); status != kXoIOStatusOk) return status;
    return writeUInt32(second);
}

uint32_t XoObjectOutputStream::writeUInt8(uint8_t value) {
    return write(&value, 1);
}
uint32_t XoObjectOutputStream::writeUInt16(uint16_t value) {
    return writeBigEndian(value);
}
uint32_t XoObjectOutputStream::writeUInt32(uint32_t value) {
    return writeBigEndian(value);
}
uint32_t XoObjectOutputStream::writeUInt64(uint64_t value) {
    return writeBigEndian(value);
}
// The bit pattern is written, not a converted number, so negative zero and NaN payloads are kept.
uint32_t XoObjectOutputStream::writeFloat32(float value) {
    return writeBigEndian(std::bit_cast<uint32_t>(value));
}
uint32_t XoObjectOutputStream::writeFloat64(double value) {
    return writeBigEndian(std::bit_cast<uint64_t>(value));
}

uint32_t XoObjectOutputStream::writeColor(const XoColor& value) {
    for (uint16_t channel : {value.red, value.green, value.blue})
        if (uint32_t status = writeUInt16(channel); status != kXoIOStatusOk) return status;
    return kXoIOStatusOk;
}

uint32_t XoObjectOutputStream::writeZeroEndedText(XoStringRef string) {
    uint32_t length = 0;
    const char* chars = string != nullptr ? XoStringGetNativeCharPtrAndLength(string, length) : "";
    if (chars == nullptr) return kXoIOStatusError;
    // The text is cut at its first zero byte, since a reader would stop there anyway. A null
    // string writes the lone zero.
    const void* zero = std::memchr(chars, 0, length);
    if (zero != nullptr) length = uint32_t(static_cast<const char*>(zero) - chars);
    if (uint32_t status = write(chars, length); status != kXoIOStatusOk) return status;
    return writeUInt8(0);
}

// The UTF-8 form is a four-byte count and the bytes, with no ending zero; the native form is the
// bytes and a zero. "abc" is 00 00 00 03 61 62 63 or 61 62 63 00.
uint32_t XoObjectOutputStream::writeStringRef(XoStringRef string, bool utf8) {
    if (utf8) {
        XoIOEncodedText text;
        if (!text.encodeUTF8(string)) return kXoIOStatusError;
        if (uint32_t status = writeUInt32(text.length); status != kXoIOStatusOk) return status;
        return write(text.bytes, text.length);
    }
    uint32_t length = 0;
    const char* chars = string != nullptr ? XoStringGetNativeCharPtrAndLength(string, length) : "";
    if (chars == nullptr) return kXoIOStatusError;
    if (uint32_t status = write(chars, length); status != kXoIOStatusOk) return status;
    return writeUInt8(0);
}

uint32_t XoObjectOutputStream::writeNameRef(XoNameRef name, bool utf8) {
    return writeStringRef(name != nullptr ? XoNameGetString(name) : nullptr, utf8);
}

// Has to agree with what writeStringRef puts out: "abc" measures 7 in UTF-8 and 4 in native form,
// a null string 4 or 1.
uint32_t XoObjectOutputStreamMeasureString(XoStringRef string, bool utf8) {
    if (string == nullptr) return utf8 ? 4 : 1;
    if (utf8) {
        XoIOEncodedText text;
        return text.encodeUTF8(string) ? 4 + text.length : 4;
    }
    uint32_t length = 0;
    XoStringGetNativeCharPtrAndLength(string, length);
    return length + 1;
}

XoObjectScratchStream::XoObjectScratchStream() : m_handle(XoIOHandleCreateForWrite()) {
    // If the handle or the stream cannot be made, m_stream stays null and finish() reports the
    // error.
    if (m_handle != nullptr) m_stream = new (std::nothrow) XoObjectOutputStream(m_handle);
}

XoObjectScratchStream::~XoObjectScratchStream() {
    delete m_stream;
    if (m_handle != nullptr) XoIOHandleClose(m_handle);
    XoMemoryDeallocate(m_bytes);
}

uint32_t XoObjectScratchStream::finish() {
    if (m_stream == nullptr || m_stream->flush() != kXoIOStatusOk) return kXoIOStatusError;
    // Nothing written still counts as success, with no bytes to take.
    if (XoIOHandleGetSize(m_handle) == 0) return kXoIOStatusOk;
    void* bytes = nullptr;
    if (XoIOHandleTakeBufferFrom(m_handle, bytes, m_length) != kXoIOStatusOk) return kXoIOStatusError;
    m_bytes = static_cast<uint8_t*>(bytes);
    return kXoIOStatusOk;
}

// The caller now owns the block. The length is zeroed here, so it must be read beforehand.
uint8_t* XoObjectScratchStream::takeBytes() {
    m_length = 0;
    return std::exchange(m_bytes, nullptr);
}

// Object streams: the buffered readers and writers through which every record of a stack file
// travels. An input stream reads a bounded run of bytes (a whole file after its header, or one
// extended block inside a record) through a 16 KB buffer, or in place where the bytes already
// lie in memory: a memory or mapped handle's, and an extended block that fits a buffer or whose
// enclosing stream reads in place; an output stream writes through a 16 KB buffer. Inside a
// stream, records are framed by tags (type and payload length) so that a reader passes over the
// records it does not know.
//
// Every operation answers an IO status: 0 normal, 2 error, 3 end of the block. The object
// streams' own integers and reals are big-endian always; the stack-file primitives
// (stack_file_io.h) add the counted strings, compact lengths and stored values over them.
//
// Hostile input: a count read from the stream is checked against the bytes that remain before
// anything is allocated for it, and a count that cannot be satisfied answers 2 (the stream is
// corrupted). Reading past the end of the block answers 3.
#pragma once

#include "foundation/text/number_format.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"

#include <cstdint>

class XoIOHandle;

// Bytes of each stream's buffer.
inline constexpr uint32_t kXoObjectStreamBufferSize = 16384;

class XoObjectInputStream {
  public:
    // Reads `length` bytes of the handle from its current position (not owned). The format
    // flag is kept with the stream for the readers that ask for it. The length bounds what a
    // count may ask for: a whole file is read with its size less the position. A handle that
    // lends its bytes (XoIOHandleLendExact) is moved past all of them at once and must not be
    // written while the stream is in use.
    XoObjectInputStream(XoIOHandle* file, uint64_t length, bool utf8);
    // Reads the next `length` bytes of an enclosing stream (an extended block inside a record);
    // a length beyond what the enclosing stream holds is cut to it, so reads beyond answer 3.
    // The enclosing stream is not read while this one is in use (a block of up to a buffer's
    // size, or any block of a stream read in place, is read in place from the enclosing
    // stream's bytes).
    XoObjectInputStream(XoObjectInputStream& outer, uint64_t length, bool utf8);
    XoObjectInputStream(const XoObjectInputStream&) = delete;
    XoObjectInputStream& operator=(const XoObjectInputStream&) = delete;
    virtual ~XoObjectInputStream();

    // Refills the buffer from the source: 3 when the block is exhausted, 2 on failure.
    virtual uint32_t fill();

    bool isUTF8() const { return m_utf8; }
    // Bytes of the block not read yet (buffered or still in the source).
    uint64_t getBytesLeft() const { return (m_fill - m_position) + m_remaining; }
    // Bytes read since the start of the block.
    uint64_t getOffset() const { return m_consumed; }
    // 2 when `count` bytes (of `unit` bytes each) cannot lie in what is left: the check every
    // counted read makes before it allocates.
    uint32_t checkCount(uint64_t count, uint64_t unit = 1) const;

    // Copies n bytes, or skips them when `buffer` is null.
    uint32_t read(void* buffer, uint64_t n);
    // Takes n bytes (at most the buffer's size) without copying them: r_bytes points at them
    // inside the buffer until the next read. Bytes the buffer holds are taken here, without a
    // call.
    uint32_t take(uint32_t n, const uint8_t*& r_bytes) {
        if (n > kXoObjectStreamBufferSize || m_fill - m_position < n) return takeRefilling(n, r_bytes);
        r_bytes = m_buffer + m_position;
        m_position += n;
        m_consumed += n;
        return 0;
    }
    // The bytes the buffer holds from the current position, lent until the next read (null
    // with a count of 0 when it holds none), and a pass over n of them (n at most that count):
    // how a reader parses a short field in place.
    const uint8_t* buffered(uint32_t& r_count) const {
        r_count = m_fill - m_position;
        return r_count != 0 ? m_buffer + m_position : nullptr;
    }
    void skipBuffered(uint32_t n) {
        m_position += n;
        m_consumed += n;
    }
    // Gives back the last byte read (the byte that ended a list of records), once.
    uint32_t unreadByte();

    // Tags: short (4 bytes) or long (8 bytes); r_header_size is 4 or 8.
    uint32_t readTag(uint32_t& r_type, uint32_t& r_length, uint32_t& r_header_size);
    // Remembers the current position as the start of a record's payload.
    void mark() { m_mark = m_consumed; }
    // Moves to the end of the record whose payload started at the mark; 2 when the reader
    // already went past it.
    uint32_t skipToRecordEnd(uint32_t length);
    // Takes every byte of the block not read yet, so that the source stands just after it.
    uint32_t skipRemainder();
    // Seeks the handle back over the bytes buffered but not read, so that it stands just after
    // the last byte taken (streams over a handle only).
    uint32_t giveBackUnread();

    // The one-, two- and four-byte reads that the buffer holds are made here, without a call.
    uint32_t readUInt8(uint8_t& r_value) {
        if (m_position == m_fill) return readBigEndian(r_value);
        r_value = m_buffer[m_position++];
        ++m_consumed;
        return 0;
    }
    uint32_t readInt8(int8_t& r_value);
    uint32_t readUInt16(uint16_t& r_value) {
        if (m_fill - m_position < 2) return readBigEndian(r_value);
        r_value = uint16_t(m_buffer[m_position] << 8 | m_buffer[m_position + 1]);
        m_position += 2;
        m_consumed += 2;
        return 0;
    }
    uint32_t readInt16(int16_t& r_value);
    uint32_t readUInt32(uint32_t& r_value) {
        if (m_fill - m_position < 4) return readBigEndian(r_value);
        const uint8_t* at = m_buffer + m_position;
        r_value = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
        m_position += 4;
        m_consumed += 4;
        return 0;
    }
    uint32_t readInt32(int32_t& r_value);
    uint32_t readUInt64(uint64_t& r_value);
    uint32_t readFloat32(float& r_value);
    uint32_t readFloat64(double& r_value);
    uint32_t readColor(XoColor& r_value);

    // With the flag, a 32-bit byte count and UTF-8; without it, native characters up to and
    // including a zero byte (the zero is consumed, not kept).
    uint32_t readStringRef(XoStringRef& r_string, bool utf8);
    uint32_t readNameRef(XoNameRef& r_name, bool utf8);
    // The native form, translated from Mac OS Roman when the file being read says so.
    uint32_t readLegacyCString(XoStringRef& r_string);

    // The stack-file readers' depth of nested arrays and lists; Enter answers 2 beyond the cap.
    uint32_t enterNesting();
    void leaveNesting() { --m_nesting; }

    // The name of the native characters (a key or a set name, which repeat from object to
    // object): found in the outermost stream's table of names read before by their bytes, else
    // made (or found in the name table) and kept there. Names longer than kNameLimit
    // bytes are made without the table. False when the name cannot be made.
    bool nameOfNativeChars(const uint8_t* bytes, uint32_t count, XoNameRef& r_name);
    static constexpr uint32_t kNameLimit = 256;

  private:
    struct NameSlot {
        XoNameRef name;
        uint64_t head[2];  // the first and last bytes (see HeadOf)
        const char* chars; // the name's own characters
        uint32_t length;
    };
    static constexpr uint32_t kNameSlotsLog2 = 8;
    static constexpr uint32_t kNameSlots = 1u << kNameSlotsLog2;
    XoObjectInputStream& outermost() { return m_outer != nullptr ? m_outer->outermost() : *this; }

    // The stream reads the bytes in place: they are its whole block.
    void lend(const uint8_t* bytes, uint32_t count);
    uint32_t takeRefilling(uint32_t n, const uint8_t*& r_bytes);
    template <typename T> uint32_t readBigEndian(T& r_value);
    uint32_t readNative(XoStringRef& r_string, bool translate);

    XoIOHandle* m_file = nullptr;
    XoObjectInputStream* m_outer = nullptr;
    uint8_t* m_buffer = nullptr;
    uint32_t m_position = 0;
    uint32_t m_fill = 0;
    uint64_t m_remaining = 0;
    uint64_t m_consumed = 0;
    uint64_t m_mark = 0;
    uint32_t m_nesting = 0;
    bool m_utf8 = false;
    bool m_borrowed = false;     // m_buffer is lent (the handle's or the enclosing stream's)
    NameSlot* m_names = nullptr; // the outermost stream's, made at its first name
};

class XoObjectOutputStream {
  public:
    // Writes to the handle (not owned) from its current position.
    explicit XoObjectOutputStream(XoIOHandle* file);
    XoObjectOutputStream(const XoObjectOutputStream&) = delete;
    XoObjectOutputStream& operator=(const XoObjectOutputStream&) = delete;
    // Frees the buffer without flushing: the owner flushes when everything was written.
    virtual ~XoObjectOutputStream();

    // Writes the buffered bytes to the handle.
    virtual uint32_t flush();

    // Bytes written through the stream since it was made.
    uint64_t tell() const { return m_flushed + m_fill; }
    // Overwrites 4 bytes written earlier (at `offset` from the stream's start) with the
    // big-endian value: how a block's length is filled in once the block is complete.
    uint32_t writeUInt32At(uint64_t offset, uint32_t value);

    // The short form when type < 256 and length < 0x800000, the long form otherwise.
    uint32_t writeTag(uint32_t type, uint32_t length);
    uint32_t write(const void* bytes, uint64_t n);
    uint32_t writeUInt8(uint8_t value);
    uint32_t writeUInt16(uint16_t value);
    uint32_t writeUInt32(uint32_t value);
    uint32_t writeUInt64(uint64_t value);
    uint32_t writeFloat32(float value);
    uint32_t writeFloat64(double value);
    uint32_t writeColor(const XoColor& value);
    // With the flag, a 32-bit byte count and UTF-8; without it, the native characters and a
    // zero byte (a null or empty string is one zero byte).
    uint32_t writeStringRef(XoStringRef string, bool utf8);
    // Native text ended by a zero byte (what readLegacyCString reads): written up to its first
    // zero byte, if it holds one.
    uint32_t writeZeroEndedText(XoStringRef string);
    uint32_t writeNameRef(XoNameRef name, bool utf8);

  private:
    template <typename T> uint32_t writeBigEndian(T value);

    XoIOHandle* m_file = nullptr;
    int64_t m_start = 0;
    uint8_t* m_buffer = nullptr;
    uint32_t m_fill = 0;
    uint64_t m_flushed = 0;
};

// An output stream into memory that grows as it is written: a record measured before it goes
// into the file behind its tag, an array encoded as bytes. finish flushes and takes the bytes,
// which the scratch stream keeps until it goes.
class XoObjectScratchStream {
  public:
    XoObjectScratchStream();
    XoObjectScratchStream(const XoObjectScratchStream&) = delete;
    XoObjectScratchStream& operator=(const XoObjectScratchStream&) = delete;
    ~XoObjectScratchStream();

    // Null when the stream could not be made.
    XoObjectOutputStream* get() { return m_stream; }
    uint32_t finish();
    const uint8_t* bytes() const { return m_bytes; }
    uint32_t length() const { return m_length; }
    // Hands the bytes over (engine allocator; null when nothing was written).
    uint8_t* takeBytes();

  private:
    XoIOHandle* m_handle = nullptr;
    XoObjectOutputStream* m_stream = nullptr;
    uint8_t* m_bytes = nullptr;
    uint32_t m_length = 0;
};

// The bytes writeStringRef writes: 4 + the UTF-8 byte count with the flag, the native length + 1
// without it.
uint32_t XoObjectOutputStreamMeasureString(XoStringRef string, bool utf8);

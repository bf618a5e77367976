// IO handles: every byte stream of the engine (files, devices and serial ports, pipes, blocks of
// memory, memory-mapped files, streams served by callbacks) behind one interface, and the
// engine-side stream functions that answer an IO status.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// What the engine-side stream functions answer.
enum XoIOStatus : uint32_t {
    kXoIOStatusOk = 0,
    kXoIOStatusError = 2,
    kXoIOStatusEnd = 3,
};

// Seek origins.
enum XoIOOrigin : int32_t {
    kXoIOOriginEnd = -1,
    kXoIOOriginCurrent = 0,
    kXoIOOriginStart = 1,
};

class XoIOHandle {
  public:
    // Releases the resource and deletes the handle.
    virtual void close() = 0;
    // Whether the last read reached the end.
    virtual bool isExhausted() = 0;
    // Reads up to `size` bytes, answering the count.
    virtual bool read(void* buffer, uint32_t size, uint32_t& r_count) = 0;
    // Reads up to `size` bytes at the offset from the start and leaves the position where it
    // was; false when the handle cannot read there.
    virtual bool readAt(int64_t offset, void* buffer, uint32_t size, uint32_t& r_count);
    virtual bool write(const void* buffer, uint32_t size);
    virtual bool seek(int64_t offset, int32_t origin) = 0;
    // Ends the stream at the current position.
    virtual bool truncate();
    virtual bool sync();
    // Forces what the handle holds to the disk (fsync); writes its pending bytes first.
    virtual bool flush();
    // Writes the bytes a buffered handle holds back (nothing to do for the others).
    virtual bool settle();
    virtual bool putBack(uint8_t byte);
    virtual int64_t tell() = 0;
    // The underlying descriptor (as an integer in a pointer) of a file, the buffer of a memory
    // handle, null otherwise.
    virtual void* getFilePointer() = 0;
    virtual int64_t getFileSize() = 0;
    // Hands over the buffer (engine allocator) and empties the handle.
    virtual bool takeBuffer(void*& r_buffer, uint32_t& r_length);
    // Lends the next `size` bytes of a handle that holds them in memory (a memory or mapped
    // handle) and moves past them, as a read of them would, without copying: they stay valid
    // while the handle lives and nothing writes to it. False, with nothing moved, for every
    // other handle and when fewer bytes remain.
    virtual bool lend(uint32_t size, const uint8_t*& r_bytes);

  protected:
    virtual ~XoIOHandle();
};

// The callbacks of a handle served by its creator. A status of 0 is success; read's status 3 is
// the end of the stream.
struct XoIOCallbacks {
    uint32_t (*read)(void* context, void* buffer, uint32_t size, uint32_t& r_count);
    int64_t (*tell)(void* context);
    uint32_t (*seekSet)(void* context, int64_t offset);
    uint32_t (*seekCurrent)(void* context, int64_t offset);
};

// A memory handle reading a borrowed buffer (writes fail).
XoIOHandle* XoIOHandleCreateForData(const void* buffer, uint32_t length);
// An empty memory handle that grows with each write, in steps of 4096 bytes.
XoIOHandle* XoIOHandleCreateForWrite();
XoIOHandle* XoIOHandleCreateForCallbacks(const XoIOCallbacks* callbacks, void* context);
// A handle over an open host descriptor, which it owns (closing it with the handle); `pipe`
// makes reads never block. A standard stream's handle reads like a pipe and never closes the
// process's stream.
XoIOHandle* XoIOHandleCreateForDescriptor(int descriptor, bool pipe);
// A handle over a regular file open for writing that gathers small writes in a buffer of
// 64 KiB. The buffer goes to the file before anything that could see the file's bytes or
// position: a read, seek, tell, truncate or size of the handle, its close, and (through
// XoIOSettleAllPendingWrites, which the system layer calls) the opening, listing, renaming or
// deleting of any file, the start of any process and writes to the standard streams. A write
// error found then is answered by the handle's next write and by XoIOHandleSettle. A descriptor
// open for appending (`append`) writes at the file's end whatever else writes there, until the
// handle seeks anywhere but the end: from then on it writes where it stands.
XoIOHandle* XoIOHandleCreateForBufferedFile(int descriptor, bool append = false);
XoIOHandle* XoIOHandleCreateForStandardStream(int descriptor);
// A read-only handle over a mapped view of a whole file (unmapped by close).
XoIOHandle* XoIOHandleCreateForMapping(void* view, uint32_t length);

// The engine's pending-abort flag: the readers refuse to read while it is set.
uint32_t XoIOHandleReadExact(void* buffer, uint32_t size, XoIOHandle* handle);
// The same without a copy for a handle that holds its bytes in memory (XoIOHandle::lend):
// false, with nothing read, when it cannot lend them (the caller then reads them).
bool XoIOHandleLendExact(uint32_t size, XoIOHandle* handle, const uint8_t*& r_bytes);
uint32_t XoIOHandleReadAvailable(void* buffer, uint32_t size, XoIOHandle* handle, uint32_t& r_count);
// Writes size × count bytes; writing to the standard input succeeds without output.
uint32_t XoIOHandleWrite(const void* buffer, uint32_t size, uint32_t count, XoIOHandle* handle);
// Writes at an offset from the start and returns to where the handle was.
uint32_t XoIOHandleWriteAt(const void* buffer, uint32_t size, int64_t offset, XoIOHandle* handle);
uint32_t XoIOHandlePutBack(uint8_t byte, XoIOHandle* handle);
uint32_t XoIOHandleTruncate(XoIOHandle* handle);
uint32_t XoIOHandleSync(XoIOHandle* handle);
uint32_t XoIOHandleFlush(XoIOHandle* handle);
uint32_t XoIOHandleSettle(XoIOHandle* handle);
// Writes the pending bytes of every buffered handle; false when any of them failed.
bool XoIOSettleAllPendingWrites();
uint32_t XoIOHandleSeekSet(XoIOHandle* handle, int64_t offset);
uint32_t XoIOHandleSeekCurrent(XoIOHandle* handle, int64_t offset);
uint32_t XoIOHandleSeekEnd(XoIOHandle* handle, int64_t offset);
bool XoIOHandleIsAtEnd(XoIOHandle* handle);
int64_t XoIOHandleTell(XoIOHandle* handle);
int64_t XoIOHandleGetSize(XoIOHandle* handle);
// takeBuffer, then close (the handle is gone either way); the second form also clears the
// variable that held the handle.
uint32_t XoIOHandleTakeBuffer(XoIOHandle* handle, void*& r_buffer, uint32_t& r_length);
uint32_t XoIOHandleTakeBufferFrom(XoIOHandle*& x_handle, void*& r_buffer, uint32_t& r_length);
// Closes the handle the variable holds and clears the variable.
void XoIOHandleClose(XoIOHandle*& x_handle);

// File-encoding codes of a byte-order mark: 1 native (no mark), 2 UTF-8, 4 UTF-16 little-endian,
// 5 UTF-16 big-endian, 7 UTF-32 little-endian, 8 UTF-32 big-endian.
enum XoFileEncoding : uint32_t {
    kXoFileEncodingNative = 1,
    kXoFileEncodingUTF8 = 2,
    kXoFileEncodingUTF16LE = 4,
    kXoFileEncodingUTF16BE = 5,
    kXoFileEncodingUTF32LE = 7,
    kXoFileEncodingUTF32BE = 8,
};
uint32_t XoIODetectByteOrderMark(const uint8_t* bytes, uint32_t length, uint32_t& r_mark_length);
// The same for the first bytes of a handle, which returns to where it was.
uint32_t XoIOHandleDetectEncoding(XoIOHandle* handle, uint32_t& r_mark_length);

// The bytes of a text file as text: in the encoding its mark names (the mark dropped), else
// native, every line ending made a line feed. And text as the bytes of a text file: native
// characters, lines ending with a line feed.
bool XoSystemDecodeTextFile(XoDataRef bytes, XoStringRef& r_text);
bool XoSystemEncodeTextFile(XoStringRef text, XoDataRef& r_bytes);

// Whole files behind the file URLs. Each checks disk access first; a failure sets the result to
// "can't open file", "error reading file" or "error writing file", success empties it. Text goes
// through the two functions above; a file is written beside its place and renamed over it, so
// a failed save never leaves half a file.
bool XoSystemLoadTextFile(XoStringRef path, XoStringRef& r_text);
bool XoSystemLoadBinaryFile(XoStringRef path, XoDataRef& r_data);
bool XoSystemSaveBinaryFile(XoStringRef path, XoDataRef data);
bool XoSystemSaveTextFile(XoStringRef path, XoStringRef text);

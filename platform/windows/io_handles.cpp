// The IO handle kinds (memory, mapped file, descriptor, callbacks) and the engine-side stream
// functions over them.
#include "platform/windows/io_handle.h"

#include "foundation/io/system_errors.h"
#include "foundation/values/memory.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

// Each kind's close() deletes the object itself, and this destructor is protected, so outside code
// holding an XoIOHandle pointer cannot delete it. What a kind holds (owned memory, a mapped view,
// a descriptor with its pending bytes) is released in that kind's own destructor. The bodies that
// follow are what a kind answers for an operation it does not override.
XoIOHandle::~XoIOHandle() = default;

// Built from tell, seek and read for kinds without a positioned read of their own. The position is
// restored even when the seek or read failed, which is why the second seek stands before `done` in
// the last expression: the other way round, && would skip it after a failure.
bool XoIOHandle::readAt(int64_t offset, void* buffer, uint32_t size, uint32_t& r_count) {
    int64_t was = tell();
    r_count = 0;
    bool done = seek(offset, kXoIOOriginStart) && read(buffer, size, r_count);
    return seek(was, kXoIOOriginStart) && done;
}

bool XoIOHandle::write(const void*, uint32_t) {
    return false;
}
bool XoIOHandle::truncate() {
    return false;
}
// sync, flush and settle succeed by default because a kind that holds nothing back has nothing to
// do; write, truncate, putBack, takeBuffer and lend fail by default because they ask for something
// the kind cannot give.
bool XoIOHandle::sync() {
    return true;
}
bool XoIOHandle::flush() {
    return true;
}
bool XoIOHandle::settle() {
    return true;
}
bool XoIOHandle::putBack(uint8_t) {
    return false;
}
bool XoIOHandle::takeBuffer(void*&, uint32_t&) {
    return false;
}

bool XoIOHandle::lend(uint32_t, const uint8_t*&) {
    return false;
}

namespace {

// Failures of the host are kept as the engine's error number (Windows numbering).
void StoreHostError() {
    // errno is read here, so this must be called straight after the failing host call, before
    // another call can overwrite it.
    XoSystemSetErrno(int(XoSErrorCodeFromErrno(errno)));
}

// A block of memory: borrowed and read-only when the capacity is 0, else owned and growing.
class MemoryHandle : public XoIOHandle {
  public:
    // A null buffer with capacity 0 is the third state: an empty handle that may still be written,
    // which allocates at its first write of one byte or more. The position never exceeds the
    // length, so `m_length - m_position` cannot wrap; seek, truncate and putBack all keep to this.
    MemoryHandle(uint8_t* buffer, uint32_t length, uint32_t capacity)
        : m_buffer(buffer), m_length(length), m_capacity(capacity) {}

    void close() override { delete this; }
    bool isExhausted() override { return m_end; }

    bool read(void* buffer, uint32_t size, uint32_t& r_count) override {
        uint32_t available = m_length - m_position;
        uint32_t count = size;
        // The end counts as reached only when more was asked than remained. With 10 bytes and the
        // position at 8, a read of 2 leaves m_end false, while a read of 4 gives 2 bytes, sets
        // m_end and still succeeds; the caller tells a short read by the count.
        m_end = available < size;
        if (m_end) count = available;
        if (count > 0) std::memcpy(buffer, m_buffer + m_position, count);
        m_position += count;
        r_count = count;
        return true;
    }

    bool lend(uint32_t size, const uint8_t*& r_bytes) override {
        // Checked before anything moves, so a refusal leaves the position where it was and the
        // caller can fall back to read.
        if (m_length - m_position < size || m_buffer == nullptr) return false;
        r_bytes = m_buffer + m_position;
        m_position += size;
        m_end = false;
        return true;
    }

    bool write(const void* buffer, uint32_t size) override {
        // A buffer with no capacity is borrowed or mapped and must not be changed. The null test
        // lets the empty growing handle through, whose capacity is also 0 before its first write.
        if (m_buffer != nullptr && m_capacity == 0) return false;
        // The sum is made in 64 bits and includes the 4096 of the rounding below, so neither
        // `needed` nor the new capacity can wrap around 32 bits.
        if (uint64_t(m_position) + size + 4096 > UINT32_MAX) return false;
        uint32_t needed = m_position + size;
        if (needed > m_capacity) {
            // The next multiple of 4096 above the need.
            uint32_t capacity = (needed + 4096) & ~uint32_t(4095);
            // For example, a need of 5000 gives 8192, and a need of exactly 4096 also gives 8192.
            // The members change only after the reallocation succeeded, so a failed write leaves
            // the handle as it was.
            uint8_t* grown = nullptr;
            if (!XoMemoryReallocateTyped(m_buffer, capacity, grown)) return false;
            m_buffer = grown;
            m_capacity = capacity;
        }
        if (size > 0) std::memcpy(m_buffer + m_position, buffer, size);
        m_position = needed;
        m_end = false;
        // Writing in the middle overwrites and keeps the length; the length grows only when the
        // write passes the old end.
        if (m_position > m_length) m_length = m_position;
        return true;
    }

    bool seek(int64_t offset, int32_t origin) override {
        int64_t base = origin == kXoIOOriginCurrent ? m_position : origin == kXoIOOriginStart ? 0 : m_length;
        int64_t target = base + offset;
        // The position may stand at the end but not beyond it, so a write can never leave a gap of
        // unset bytes. A refused seek changes nothing.
        if (target < 0 || target > m_length) return false;
        m_position = uint32_t(target);
        m_end = false;
        return true;
    }

    bool truncate() override {
        if (m_buffer != nullptr && m_capacity == 0) return false;
        // Only the length drops; the capacity stays, so later writes reuse the block.
        m_length = m_position;
        return true;
    }

    // The byte passed in is ignored: the position steps back and the next read gives what the
    // memory holds there, which also works for a read-only buffer.
    bool putBack(uint8_t) override {
        if (m_position == 0) return false;
        m_position--;
        return true;
    }

    int64_t tell() override { return m_position; }
    void* getFilePointer() override { return m_buffer; }
    int64_t getFileSize() override { return m_length; }

    // An owned block is first shrunk to its length, since the receiver learns the length but not
    // the capacity. With a length of 0 one byte is kept, so that the receiver still gets a real
    // block. A failure on the way returns false before the members are cleared.
    bool takeBuffer(void*& r_buffer, uint32_t& r_length) override {
        uint8_t* shrunk = m_buffer;
        if (m_capacity != 0 && m_length != m_capacity) {
            if (!XoMemoryReallocateTyped(m_buffer, m_length == 0 ? 1 : m_length, shrunk)) return false;
        }
        // A growing handle that was never written to has no block to hand over.
        if (shrunk == nullptr) return false;
        if (m_capacity == 0) {
            // A borrowed buffer is copied, never handed over.
            void* copy = nullptr;
            if (!XoMemoryAllocateCopy(shrunk, m_length == 0 ? 1 : m_length, copy)) return false;
            shrunk = static_cast<uint8_t*>(copy);
        }
        r_buffer = shrunk;
        r_length = m_length;
        // Ownership has passed to the caller. Clearing the pointer and the capacity keeps the
        // destructor from releasing the block and leaves an empty handle that can be written
        // again.
        m_buffer = nullptr;
        m_position = m_length = m_capacity = 0;
        m_end = false;
        return true;
    }

  protected:
    ~MemoryHandle() override {
        // A capacity of 0 means that the buffer belongs to someone else or was handed over.
        if (m_capacity != 0) XoMemoryDeallocate(m_buffer);
    }

    uint8_t* m_buffer;
    uint32_t m_position = 0;
    uint32_t m_length;
    uint32_t m_capacity;
    bool m_end = false;
};

// A read-only view of a whole file.
class MappedHandle : public MemoryHandle {
  public:
    // Capacity 0 makes write and truncate refuse, and keeps the base destructor from passing the
    // view to the engine's deallocator.
    MappedHandle(void* view, uint32_t length) : MemoryHandle(static_cast<uint8_t*>(view), length, 0) {}
    // The view comes from a mapping, not from the engine's allocator, so it cannot become a buffer
    // that the receiver would free.
    bool takeBuffer(void*&, uint32_t&) override { return false; }

  protected:
    ~MappedHandle() override {
        // This runs before the base destructor, while the members are intact. m_length is still
        // the mapped length, because truncate refuses a handle without capacity.
        if (m_buffer != nullptr) munmap(m_buffer, m_length);
    }
};

// A host descriptor: a file, a device, or a pipe (the standard streams among them).
class DescriptorHandle;

// The buffered handles that hold bytes not written yet, in the order they first held them.
std::vector<DescriptorHandle*>& PendingHandles() {
    // A handle is in this list exactly while its m_pending_length is above 0. write adds it with
    // its first pending bytes and writePending takes it out; the list holds plain pointers and
    // owns nothing.
    static std::vector<DescriptorHandle*> handles;
    return handles;
}

class DescriptorHandle : public XoIOHandle {
  public:
    DescriptorHandle(int descriptor, bool pipe, bool owned, bool buffered = false, bool append = false)
        : m_descriptor(descriptor), m_pipe(pipe), m_owned(owned), m_buffered(buffered), m_append(append) {}

    void close() override { delete this; }
    bool isExhausted() override { return m_end; }

    // Writes the pending bytes; false when they or earlier ones could not be written (the
    // failure is answered once).
    bool settle() override {
        bool written = writePending() && !m_write_failed;
        m_write_failed = false;
        return written;
    }

    // Writes the pending bytes; a failure is also kept for the next write or settle.
    bool writePending() {
        if (m_pending_length == 0) return true;
        uint32_t length = m_pending_length;
        // The handle counts as empty and leaves the list before the bytes are written. Bytes that
        // fail are therefore dropped and not tried again, and XoIOSettleAllPendingWrites comes to
        // an end even when a write fails.
        m_pending_length = 0;
        std::vector<DescriptorHandle*>& pending = PendingHandles();
        pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
        if (writeThrough(m_pending, length)) return true;
        m_write_failed = true;
        return false;
    }

    bool read(void* buffer, uint32_t size, uint32_t& r_count) override {
        // Pending bytes go out first, so that the file and its position are what the caller of a
        // read expects after its own writes.
        if (!writePending()) {
            r_count = 0;
            return false;
        }
        if (m_pipe) return readPipe(static_cast<uint8_t*>(buffer), size, r_count);
        auto* bytes = static_cast<uint8_t*>(buffer);
        uint32_t count = 0;
        // After a held byte, a read that cannot give all that was asked fails at the end.
        bool held = m_put_back >= 0 && size > 0;
        if (held) {
            bytes[count++] = uint8_t(m_put_back);
            m_put_back = -1;
        }
        while (count < size) {
            // One system call asks for at most 4 MiB; the loop goes on until the request is
            // filled, the end is met or nothing more is ready.
            uint32_t chunk = size - count > kChunk ? kChunk : size - count;
            ssize_t got = ::read(m_descriptor, bytes + count, chunk);
            if (got < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN) break;
                StoreHostError();
                r_count = count;
                return false;
            }
            if (got == 0) {
                m_end = true;
                r_count = count;
                // For example, with a byte held at the end of the file, a read of 4 stores that
                // byte, sets r_count to 1 and m_end to true, and returns false. Without a held
                // byte the same read succeeds with a count of 0.
                return !held;
            }
            count += uint32_t(got);
        }
        m_end = count < size;
        r_count = count;
        return !(held && m_end);
    }

    bool readAt(int64_t offset, void* buffer, uint32_t size, uint32_t& r_count) override {
        r_count = 0;
        if (m_pipe || offset < 0 || !writePending()) return false;
        auto* bytes = static_cast<uint8_t*>(buffer);
        while (r_count < size) {
            // pread does not move the descriptor's position, so nothing has to be restored and a
            // held byte stays held. A pipe has no offsets and is refused above.
            ssize_t got = ::pread(m_descriptor, bytes + r_count, size - r_count, off_t(offset + r_count));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                StoreHostError();
                return false;
            }
            if (got == 0) break;
            r_count += uint32_t(got);
        }
        return true;
    }

    bool write(const void* buffer, uint32_t size) override {
        if (m_descriptor < 0) return false;
        // Output to the process's standard input is swallowed as a success.
        if (isStandardInput()) return true;
        if (!m_buffered) return writeThrough(buffer, size);
        if (m_write_failed) {
            // The failure of bytes written earlier is this write's.
            m_write_failed = false;
            return false;
        }
        if (m_pending == nullptr && !XoMemoryAllocateTyped(kBufferSize, m_pending)) {
            // Without a buffer the handle writes through.
            m_buffered = false;
            return writeThrough(buffer, size);
        }
        // With 65000 bytes pending, a write of 1000 would make 66000, more than 65536, so the old
        // bytes go out first and the new ones start the buffer again. settle is used, not
        // writePending, so that a failure is answered by this write and not again by the next.
        if (m_pending_length + uint64_t(size) > kBufferSize && !settle()) return false;
        // A block of the buffer's size or more gains nothing from being copied. The order of the
        // bytes holds, because anything pending was written by the line above.
        if (size >= kBufferSize) return writeThrough(buffer, size);
        // Without this an empty write would list the handle with nothing pending; writePending
        // would return early without removing it, and XoIOSettleAllPendingWrites would loop
        // forever.
        if (size == 0) return true;
        if (m_pending_length == 0) PendingHandles().push_back(this);
        std::memcpy(m_pending + m_pending_length, buffer, size);
        m_pending_length += size;
        return true;
    }

    // Goes on after partial writes until every byte is taken. A descriptor that answers EAGAIN is
    // waited for, and the wait starts anew each time it is full again, so the two seconds limit
    // one pause and not the whole write.
    bool writeThrough(const void* buffer, uint32_t size) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        uint32_t done = 0;
        while (done < size) {
            ssize_t wrote = ::write(m_descriptor, bytes + done, size - done);
            if (wrote < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN && waitWritable()) continue;
                StoreHostError();
                return false;
            }
            done += uint32_t(wrote);
        }
        return true;
    }

    bool seek(int64_t offset, int32_t origin) override {
        if (!writePending()) return false;
        // Anywhere but the end, writes go where the handle stands from now on.
        if (m_append && (origin != kXoIOOriginEnd || offset != 0)) {
            // While O_APPEND is set the host puts each write at the end of the file, whatever the
            // position, so the flag has to go before a seek can direct writes. A seek to exactly
            // the end keeps it.
            int flags = fcntl(m_descriptor, F_GETFL);
            if (flags < 0 || fcntl(m_descriptor, F_SETFL, flags & ~O_APPEND) != 0) {
                StoreHostError();
                return false;
            }
            m_append = false;
        }
        int whence = origin == kXoIOOriginEnd ? SEEK_END : origin == kXoIOOriginStart ? SEEK_SET : SEEK_CUR;
        if (lseek(m_descriptor, offset, whence) < 0) {
            StoreHostError();
            return false;
        }
        // A held byte belongs to the old position, and the end may no longer be reached from the
        // new one. Both are reset only after the seek succeeded.
        m_put_back = -1;
        m_end = false;
        return true;
    }

    bool truncate() override {
        if (!writePending()) return false;
        // The pending bytes were written just above, so the host's position includes them and they
        // are not cut off.
        off_t at = lseek(m_descriptor, 0, SEEK_CUR);
        if (at < 0 || ftruncate(m_descriptor, at) != 0) {
            StoreHostError();
            return false;
        }
        return true;
    }

    bool flush() override {
        if (!writePending()) return false;
        // fsync answers EINVAL or EROFS for descriptors that do not support synchronisation, such
        // as pipes; there is nothing to force to a disk, so this counts as success.
        if (fsync(m_descriptor) == 0 || errno == EINVAL || errno == EROFS) return true;
        StoreHostError();
        return false;
    }

    // Sets the position again from the start, which drops a held byte.
    bool sync() override {
        if (!writePending()) return false;
        off_t at = lseek(m_descriptor, 0, SEEK_CUR);
        // A pipe cannot seek, and for it this is no failure; the held byte then stays, as it could
        // not be read again.
        if (at < 0) return m_pipe;
        m_put_back = -1;
        return lseek(m_descriptor, at, SEEK_SET) >= 0;
    }

    bool putBack(uint8_t byte) override {
        // One byte can be held at a time; a second is refused until a read takes the first or a
        // seek drops it.
        if (m_put_back >= 0) return false;
        m_put_back = byte;
        return true;
    }

    int64_t tell() override {
        writePending();
        off_t at = lseek(m_descriptor, 0, SEEK_CUR);
        if (at < 0) return 0;
        // The held byte counts as not read yet: with the host at 10 and a byte held, the answer is
        // 9. Seeking to that answer drops the held byte and reads the file's own byte there
        // instead.
        return m_put_back >= 0 && at > 0 ? at - 1 : at;
    }

    void* getFilePointer() override { return reinterpret_cast<void*>(intptr_t(m_descriptor)); }
    bool isStandardInput() const { return !m_owned && m_descriptor == STDIN_FILENO; }

    int64_t getFileSize() override {
        // Bytes still in the buffer are not in the host's size, so they are written first.
        writePending();
        struct stat info {};
        if (fstat(m_descriptor, &info) != 0) return 0;
        return info.st_size;
    }

  protected:
    ~DescriptorHandle() override {
        // The order matters: the pending bytes need both the buffer and the open descriptor, and
        // writing them takes this handle off the pending list before its memory goes. close
        // answers nothing, so a caller who must know of a write error calls XoIOHandleSettle
        // first.
        writePending();
        XoMemoryDeallocate(m_pending);
        if (m_owned) ::close(m_descriptor);
    }

  private:
    static constexpr uint32_t kChunk = 4194304;
    static constexpr uint32_t kBufferSize = 65536;

    // Delivers what is waiting (the held byte first) without ever blocking; a closed writing end
    // with nothing left is the end of the stream. When nothing is waiting this costs one poll.
    bool readPipe(uint8_t* bytes, uint32_t size, uint32_t& r_count) {
        uint32_t count = 0;
        if (m_put_back >= 0 && size > 0) {
            bytes[count++] = uint8_t(m_put_back);
            m_put_back = -1;
        }
        if (count == size) {
            r_count = count;
            return true;
        }
        // A descriptor open for writing only never has anything to read: that is a failure, not
        // input still to come. (Its access mode never changes, so it is asked once.)
        if (m_write_only < 0) {
            int flags = fcntl(m_descriptor, F_GETFL);
            m_write_only = flags >= 0 && (flags & O_ACCMODE) == O_WRONLY ? 1 : 0;
        }
        if (m_write_only == 1) {
            // No host call failed here, so the error number is set by hand for StoreHostError to
            // translate.
            errno = EBADF;
            StoreHostError();
            r_count = count;
            return false;
        }
        struct pollfd probe = {m_descriptor, POLLIN, 0};
        // A time-out of 0 makes poll only look. Nothing waiting is a success with whatever is
        // counted so far, 0 or the held byte, and m_end is not set, so the caller can tell this
        // from the end.
        if (::poll(&probe, 1, 0) <= 0) {
            r_count = count;
            return true;
        }
        int waiting = 0;
        if (ioctl(m_descriptor, FIONREAD, &waiting) != 0) waiting = 0;
        if (waiting == 0) {
            if ((probe.revents & (POLLIN | POLLHUP)) != 0) {
                // Readable with nothing counted: the end (or a device that cannot count).
                ssize_t got = ::read(m_descriptor, bytes + count, size - count);
                if (got == 0) {
                    m_end = true;
                    r_count = count;
                    // A held byte delivered just now makes the read a success; the next one, with
                    // nothing to give, fails.
                    return count > 0;
                }
                if (got > 0) count += uint32_t(got);
                // What cannot be read at all (a folder) fails.
                if (got < 0 && errno != EAGAIN && errno != EINTR) {
                    StoreHostError();
                    r_count = count;
                    return false;
                }
            }
            if ((probe.revents & (POLLERR | POLLNVAL)) != 0) {
                m_end = true;
                r_count = count;
                return false;
            }
            r_count = count;
            return true;
        }
        // Never more than was counted as waiting: with room for 100 and 40 waiting, 40 are read,
        // so the loop does not block for the rest.
        uint32_t wanted = size - count < uint32_t(waiting) ? size - count : uint32_t(waiting);
        while (wanted > 0) {
            ssize_t got = ::read(m_descriptor, bytes + count, wanted);
            if (got < 0) {
                if (errno == EINTR) continue;
                StoreHostError();
                r_count = count;
                return false;
            }
            if (got == 0) {
                m_end = true;
                break;
            }
            count += uint32_t(got);
            wanted -= uint32_t(got);
        }
        r_count = count;
        return true;
    }

    // A non-blocking descriptor (a serial port) waits up to two seconds to take more.
    bool waitWritable() {
        struct pollfd probe = {m_descriptor, POLLOUT, 0};
        return ::poll(&probe, 1, 2000) > 0;
    }

    int m_descriptor;
    // Wider than a byte, so that -1 can mean that none is held while 0xFF remains a valid byte.
    int32_t m_put_back = -1;
    // Whether the descriptor is open for writing only (-1: not asked yet).
    int m_write_only = -1;
    bool m_pipe;
    // The standard streams belong to the process.
    bool m_owned;
    bool m_buffered;
    // Open for appending: every write lands at the file's end.
    bool m_append;
    bool m_end = false;
    // A buffered handle's bytes not written yet, and whether writing earlier ones failed.
    uint8_t* m_pending = nullptr;
    uint32_t m_pending_length = 0;
    bool m_write_failed = false;
};

class CallbackHandle : public XoIOHandle {
  public:
    // The callback table is kept by pointer, not copied, so it must live as long as the handle, as
    // must whatever the callbacks need behind the context.
    CallbackHandle(const XoIOCallbacks* callbacks, void* context)
        : m_callbacks(callbacks), m_context(context) {}

    void close() override { delete this; }
    bool isExhausted() override { return m_end; }

    bool read(void* buffer, uint32_t size, uint32_t& r_count) override {
        if (m_callbacks == nullptr || m_callbacks->read == nullptr) return false;
        uint32_t count = 0;
        uint32_t status = m_callbacks->read(m_context, buffer, size, count);
        r_count = count;
        // The end is a failed read here, but r_count is already set, so XoIOHandleReadAvailable
        // can still pass on the last bytes together with the end status.
        if (status == kXoIOStatusEnd) {
            m_end = true;
            return false;
        }
        m_end = false;
        return status == kXoIOStatusOk;
    }

    bool seek(int64_t offset, int32_t origin) override {
        if (m_callbacks == nullptr) return false;
        if (origin == kXoIOOriginCurrent && m_callbacks->seekCurrent != nullptr)
            return m_callbacks->seekCurrent(m_context, offset) == kXoIOStatusOk;
        if (origin == kXoIOOriginStart && m_callbacks->seekSet != nullptr)
            return m_callbacks->seekSet(m_context, offset) == kXoIOStatusOk;
        // A seek from the end has no callback, so it fails, as does a seek whose callback is null.
        return false;
    }

    int64_t tell() override {
        return m_callbacks != nullptr && m_callbacks->tell != nullptr ? m_callbacks->tell(m_context) : 0;
    }
    void* getFilePointer() override { return nullptr; }
    int64_t getFileSize() override { return 0; }

  protected:
    ~CallbackHandle() override = default;

  private:
    const XoIOCallbacks* m_callbacks;
    void* m_context;
    bool m_end = false;
};

uint32_t StatusOf(bool done) {
    return done ? kXoIOStatusOk : kXoIOStatusError;
}

bool IsStandardInput(XoIOHandle* handle) {
    auto* descriptor = dynamic_cast<DescriptorHandle*>(handle);
    return descriptor != nullptr && descriptor->isStandardInput();
}

} // namespace

XoIOHandle* XoIOHandleCreateForData(const void* buffer, uint32_t length) {
    // The const is cast away only to share the class with the growing kind; capacity 0 makes write
    // refuse a non-null buffer.
    return new (std::nothrow) MemoryHandle(static_cast<uint8_t*>(const_cast<void*>(buffer)), length, 0);
}

XoIOHandle* XoIOHandleCreateForWrite() {
    return new (std::nothrow) MemoryHandle(nullptr, 0, 0);
}

XoIOHandle* XoIOHandleCreateForCallbacks(const XoIOCallbacks* callbacks, void* context) {
    return new (std::nothrow) CallbackHandle(callbacks, context);
}

XoIOHandle* XoIOHandleCreateForDescriptor(int descriptor, bool pipe) {
    auto* handle = new (std::nothrow) DescriptorHandle(descriptor, pipe, true);
    // The descriptor is the handle's from the moment of the call: when no handle can be made it is
    // closed here, so the caller must not close it after a null answer.
    if (handle == nullptr) close(descriptor);
    return handle;
}

XoIOHandle* XoIOHandleCreateForBufferedFile(int descriptor, bool append) {
    auto* handle = new (std::nothrow) DescriptorHandle(descriptor, false, true, true, append);
    if (handle == nullptr) close(descriptor);
    return handle;
}

bool XoIOSettleAllPendingWrites() {
    // writePending stands before `settled` in the loop, so that one handle's failure does not keep
    // the others from being written. The failure is also kept in its handle, whose next write or
    // settle answers it.
    bool settled = true;
    // Each settle takes its handle out of the list.
    while (!PendingHandles().empty())
        settled = PendingHandles().front()->writePending() && settled;
    return settled;
}

XoIOHandle* XoIOHandleCreateForStandardStream(int descriptor) {
    return new (std::nothrow) DescriptorHandle(descriptor, true, false);
}

XoIOHandle* XoIOHandleCreateForMapping(void* view, uint32_t length) {
    return new (std::nothrow) MappedHandle(view, length);
}

uint32_t XoIOHandleReadExact(void* buffer, uint32_t size, XoIOHandle* handle) {
    if (Xoabort != 0 || buffer == nullptr || handle == nullptr) return kXoIOStatusError;
    uint32_t count = 0;
    if (!handle->read(buffer, size, count)) return kXoIOStatusError;
    // A read that succeeded but came up short is an error here; the bytes that did arrive are in
    // the buffer, but their count is not reported.
    return StatusOf(count == size);
}

bool XoIOHandleLendExact(uint32_t size, XoIOHandle* handle, const uint8_t*& r_bytes) {
    return Xoabort == 0 && handle != nullptr && handle->lend(size, r_bytes);
}

uint32_t XoIOHandleReadAvailable(void* buffer, uint32_t size, XoIOHandle* handle, uint32_t& r_count) {
    if (Xoabort != 0 || buffer == nullptr || handle == nullptr) return kXoIOStatusError;
    uint32_t count = 0;
    bool done = handle->read(buffer, size, count);
    r_count = count;
    // The end outranks success: 2 bytes read of 4 asked answer kXoIOStatusEnd with r_count 2, so
    // callers must use the count before they act on the status.
    if (handle->isExhausted()) return kXoIOStatusEnd;
    return StatusOf(done);
}

uint32_t XoIOHandleWrite(const void* buffer, uint32_t size, uint32_t count, XoIOHandle* handle) {
    if (handle == nullptr) return kXoIOStatusError;
    if (IsStandardInput(handle)) return kXoIOStatusOk;
    // Multiplied in 64 bits: 65536 × 65536 would be 0 in 32 bits and look like a successful empty
    // write.
    uint64_t total = uint64_t(size) * count;
    if (total > UINT32_MAX) return kXoIOStatusError;
    return StatusOf(handle->write(buffer, uint32_t(total)));
}

uint32_t XoIOHandleWriteAt(const void* buffer, uint32_t size, int64_t offset, XoIOHandle* handle) {
    if (handle == nullptr) return kXoIOStatusError;
    // The position is restored even when the write failed, and both steps must succeed. On a
    // handle open for appending, the first seek ends the appending for good.
    int64_t was = handle->tell();
    if (!handle->seek(offset, kXoIOOriginStart)) return kXoIOStatusError;
    bool wrote = handle->write(buffer, size);
    bool back = handle->seek(was, kXoIOOriginStart);
    return StatusOf(wrote && back);
}

uint32_t XoIOHandlePutBack(uint8_t byte, XoIOHandle* handle) {
    return StatusOf(handle != nullptr && handle->putBack(byte));
}
uint32_t XoIOHandleTruncate(XoIOHandle* handle) {
    return StatusOf(handle != nullptr && handle->truncate());
}
uint32_t XoIOHandleSync(XoIOHandle* handle) {
    return StatusOf(handle != nullptr && handle->sync());
}
uint32_t XoIOHandleFlush(XoIOHandle* handle) {
    return StatusOf(handle != nullptr && handle->flush());
}
uint32_t XoIOHandleSettle(XoIOHandle* handle) {
    return StatusOf(handle != nullptr && handle->settle());
}
uint32_t XoIOHandleSeekSet(XoIOHandle* handle, int64_t offset) {
    return StatusOf(handle != nullptr && handle->seek(offset, kXoIOOriginStart));
}
uint32_t XoIOHandleSeekCurrent(XoIOHandle* handle, int64_t offset) {
    return StatusOf(handle != nullptr && handle->seek(offset, kXoIOOriginCurrent));
}
uint32_t XoIOHandleSeekEnd(XoIOHandle* handle, int64_t offset) {
    return StatusOf(handle != nullptr && handle->seek(offset, kXoIOOriginEnd));
}

bool XoIOHandleIsAtEnd(XoIOHandle* handle) {
    // Compares positions and reads nothing, so it can be true before a read has met the end. Like
    // the two functions below, it needs a non-null handle.
    return handle->tell() == handle->getFileSize();
}
int64_t XoIOHandleTell(XoIOHandle* handle) {
    return handle->tell();
}
int64_t XoIOHandleGetSize(XoIOHandle* handle) {
    return handle->getFileSize();
}

uint32_t XoIOHandleTakeBuffer(XoIOHandle* handle, void*& r_buffer, uint32_t& r_length) {
    if (handle == nullptr) return kXoIOStatusError;
    bool taken = handle->takeBuffer(r_buffer, r_length);
    handle->close();
    return StatusOf(taken);
}

uint32_t XoIOHandleTakeBufferFrom(XoIOHandle*& x_handle, void*& r_buffer, uint32_t& r_length) {
    XoIOHandle* handle = x_handle;
    // Cleared before the buffer is taken, because the handle is closed whether or not that works,
    // and the variable must not keep pointing to it.
    x_handle = nullptr;
    return XoIOHandleTakeBuffer(handle, r_buffer, r_length);
}

void XoIOHandleClose(XoIOHandle*& x_handle) {
    if (x_handle == nullptr) return;
    x_handle->close();
    x_handle = nullptr;
}

uint32_t XoIODetectByteOrderMark(const uint8_t* bytes, uint32_t length, uint32_t& r_mark_length) {
    struct Mark {
        uint8_t bytes[4];
        uint32_t length;
        uint32_t encoding;
    };
    // The order decides: the UTF-16 little-endian mark FF FE is also the start of the UTF-32
    // little-endian mark FF FE 00 00, so the longer one must be tried first. The bytes FF FE 41 00
    // fail the first test and match as UTF-16 with a mark length of 2.
    static constexpr Mark kMarks[] = {
        {{0xFF, 0xFE, 0x00, 0x00}, 4, kXoFileEncodingUTF32LE},
        {{0x00, 0x00, 0xFE, 0xFF}, 4, kXoFileEncodingUTF32BE},
        {{0xFE, 0xFF}, 2, kXoFileEncodingUTF16BE},
        {{0xFF, 0xFE}, 2, kXoFileEncodingUTF16LE},
        {{0xEF, 0xBB, 0xBF}, 3, kXoFileEncodingUTF8},
    };
    for (const Mark& mark : kMarks) {
        if (length >= mark.length && std::memcmp(bytes, mark.bytes, mark.length) == 0) {
            r_mark_length = mark.length;
            return mark.encoding;
        }
    }
    r_mark_length = 0;
    return kXoFileEncodingNative;
}

uint32_t XoIOHandleDetectEncoding(XoIOHandle* handle, uint32_t& r_mark_length) {
    uint8_t first[4] = {};
    uint32_t count = 0;
    // A failed read counts as no bytes, which gives native with a mark length of 0. A file shorter
    // than 4 bytes is fine, since only marks that fit in the count are compared.
    if (!handle->readAt(0, first, 4, count)) count = 0;
    return XoIODetectByteOrderMark(first, count, r_mark_length);
}

// Files, folders and standard streams of the system layer over POSIX.
#include "foundation/io/system_files.h"
#include "foundation/io/confined_writes.h"
#include "foundation/io/system_errors.h"
#include "foundation/io/system_layer.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

// Implements paths, whole-file access, open files, folder listings and standard streams over POSIX
// calls and C runtime streams. Paths are checked and turned into UTF-8 host text by
// XoSHostPath::set before they reach a system call, and names coming back from the host pass
// through EnginePathFromHost. Failures carry an errno value into the throw helpers, which raise
// one of the five error types below, so errno has to be saved before any call that could change
// it. XoSFilesInitialize must run before these types or the standard stream slots are used, and
// XoSFilesFinalize lets go of both.
XoTypeInfoRef kXoSFileIOErrorTypeInfo = nullptr;
XoTypeInfoRef kXoSFileEndOfFileErrorTypeInfo = nullptr;
XoTypeInfoRef kXoSFileInvalidPathErrorTypeInfo = nullptr;
XoTypeInfoRef kXoSStreamIOErrorTypeInfo = nullptr;
XoTypeInfoRef kXoSStreamEndOfFileErrorTypeInfo = nullptr;

namespace {

// --- path rules ------------------------------------------------------------------------------

// Device names that no file may be called, whatever its extension.
constexpr const char* kReservedDeviceNames[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

// Both slashes count here, although XoSFilePathToNative refuses a backslash, because
// XoSFilePathFromNative runs its device check before it has replaced backslashes.
bool IsSeparator(XoUnichar unit) {
    return unit == '/' || unit == '\\';
}

// Whether the component [start, end) of the string names a reserved device: its part before
// the first "." (all of it without a dot), compared ignoring case.
bool IsReservedDeviceName(XoStringRef path, uint32_t start, uint32_t end) {
    // The stem ends at the first dot, so "con.txt" and "con.tar.gz" both give "CON" and are
    // reserved, while "config" gives six characters and is not.
    uint32_t stop = start;
    while (stop < end && XoStringGetCharAtIndex(path, stop) != '.')
        ++stop;
    uint32_t length = stop - start;
    // The table holds names of three and four characters, so other lengths cannot match. The test
    // also keeps the loop below inside `stem`, whose fifth byte stays zero as the terminator for
    // strcmp.
    if (length < 3 || length > 4) return false;
    char stem[5] = {};
    for (uint32_t i = 0; i < length; ++i) {
        XoUnichar unit = XoStringGetCharAtIndex(path, start + i);
        // The table is plain ASCII, so a unit from 0x80 up rules out a match, and the narrowing to
        // char below cannot turn it into a letter.
        if (unit >= 0x80) return false;
        stem[i] = char(unit >= 'a' && unit <= 'z' ? unit - 0x20 : unit);
    }
    for (const char* name : kReservedDeviceNames)
        if (std::strcmp(stem, name) == 0) return true;
    return false;
}

// Whether the last component (after the last separator) names a reserved device; a network
// path (two leading separators) is the host's business.
bool HasReservedLastComponent(XoStringRef path) {
    uint32_t length = XoStringGetLength(path);
    if (length >= 2 && IsSeparator(XoStringGetCharAtIndex(path, 0)) &&
        IsSeparator(XoStringGetCharAtIndex(path, 1)))
        return false;
    // Walks back from the end to just after the last separator. For "a/con" start becomes 2 and
    // "con" is tested. A path that ends in a separator leaves an empty component, which is not
    // reserved, so "a/con/" passes.
    uint32_t start = length;
    while (start > 0 && !IsSeparator(XoStringGetCharAtIndex(path, start - 1)))
        --start;
    return IsReservedDeviceName(path, start, length);
}

// Callers return this result directly as their own failure, with the offending path as the error's
// "path" value.
bool ThrowInvalidPath(XoStringRef path) {
    return XoErrorCreateAndThrow(kXoSFileInvalidPathErrorTypeInfo, "path", path, nullptr);
}

bool IsDriveLetter(XoUnichar unit) {
    return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z');
}

// A host path given as UTF-8 bytes, as an engine path.
bool EnginePathFromHost(const char* host, XoStringRef& r_path) {
    XoAutoRef<XoString> native;
    if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(host), uint32_t(std::strlen(host)),
                                 kXoStringEncodingUTF8, false, native.out()))
        return false;
    // The shared conversion also cuts at a zero unit, turns backslashes into "/" and refuses
    // reserved device names, so text from the host can still raise an invalid path error here.
    return XoSFilePathFromNative(native.get(), r_path);
}

// --- file errors -----------------------------------------------------------------------------

// Raises a file error of the type with the message and the given keys (null values are left
// out of the information).
bool ThrowWithReport(XoTypeInfoRef type, const char* message_template, XoStringRef path, int error_number,
                     bool runtime, const char* extra_key = nullptr, XoValueRef extra_value = nullptr) {
    // Both values are created for this error and released below. If creating them fails, that
    // failure is what the caller sees instead of the file error.
    XoStringRef description = nullptr;
    XoNumberRef code = nullptr;
    if (!XoSErrorCopyReport(error_number, runtime, description, code)) return false;
    // The argument list ends at the first null key. Without an extra key, `extra_key` itself ends
    // it after "error_code"; with one, the final nullptr does. The pair therefore has to stay
    // last.
    XoErrorCreateAndThrowWithMessage(type, XoSTR(message_template), "path", path, "description", description,
                                     "error_code", code, extra_key, extra_value, nullptr);
    XoValueRelease(description);
    XoValueRelease(code);
    return false;
}

// The counterpart of ThrowWithReport for errors that have no path. It passes true for `runtime`,
// so "error_code" is the errno value itself and not the engine's number for it.
bool ThrowStreamError(XoTypeInfoRef type, const char* message_template, int error_number) {
    XoStringRef description = nullptr;
    XoNumberRef code = nullptr;
    if (!XoSErrorCopyReport(error_number, true, description, code)) return false;
    XoErrorCreateAndThrowWithMessage(type, XoSTR(message_template), "description", description, "error_code",
                                     code, nullptr);
    XoValueRelease(description);
    XoValueRelease(code);
    return false;
}

// --- file-backed streams ---------------------------------------------------------------------

struct FileStreamState {
    // Null once the stream has been destroyed. The state lives in the stream's extra bytes, which
    // start out zero, so it is also null until CreateStreamWithFile fills it in.
    FILE* file;
};

FILE* FileOf(XoStreamRef stream) {
    return static_cast<FileStreamState*>(XoStreamGetExtraBytesPtr(stream))->file;
}

// Closing the runtime stream also closes the descriptor beneath it, so code that has handed a FILE
// to a stream must not close either one itself.
void DestroyFileStream(XoStreamRef stream) {
    FileStreamState* state = static_cast<FileStreamState*>(XoStreamGetExtraBytesPtr(stream));
    if (state->file != nullptr) std::fclose(state->file);
    state->file = nullptr;
}

// The process's standard streams belong to the process: letting go of one only flushes it.
void DestroyStandardStream(XoStreamRef stream) {
    FileStreamState* state = static_cast<FileStreamState*>(XoStreamGetExtraBytesPtr(stream));
    if (state->file != nullptr) std::fflush(state->file);
    state->file = nullptr;
}

// The flag is set by a read that tried to go past the end, not by reaching it. After reading
// exactly 4 bytes of a 4-byte file this still gives false; it gives true once a further read has
// come up short.
bool FileStreamIsFinished(XoStreamRef stream, bool& r_finished) {
    r_finished = std::feof(FileOf(stream)) != 0;
    return true;
}

// Delivers the whole count or fails. A successful zero seek at the start also clears the
// end-of-file flag, so a later read tries the file again instead of stopping at an end seen
// earlier.
bool FileStreamRead(XoStreamRef stream, void* buffer, uint32_t count) {
    FILE* file = FileOf(stream);
    // Reading goes on from the current position; the zero seek is what C asks for between a
    // write and a read on one stream, and fails harmlessly on pipes and terminals.
    std::fseek(file, 0, SEEK_CUR);
    // Bytes collect in a private buffer and are copied out only when the count is complete, so a
    // failed read leaves the caller's buffer untouched, though the stream's position may have
    // moved on. A count of 0 allocates one byte, skips the loop and succeeds.
    uint8_t* bytes = nullptr;
    if (!XoMemoryAllocateTyped(count > 0 ? count : 1, bytes)) return false;
    size_t arrived = 0;
    bool ok = true;
    while (arrived < count) {
        // Cleared on each pass so that the value looked at after a short read belongs to this
        // fread and not to some earlier call.
        errno = 0;
        arrived += std::fread(bytes + arrived, 1, count - arrived, file);
        if (arrived == count) break;
        if (std::ferror(file) != 0) {
            // Saved before clearerr and the throw, either of which could change errno. The error
            // flag has to be cleared before a retry, or ferror would report the old interruption
            // again on the next pass.
            int error_number = errno;
            std::clearerr(file);
            // An interrupted call is no failure. The loop goes on with what is missing: if 3 of 10
            // bytes had arrived, the next fread asks for 7 at offset 3.
            if (error_number == EINTR) continue;
            ok = ThrowStreamError(kXoSStreamIOErrorTypeInfo, "Failed to read from stream: %{description}",
                                  error_number);
            break;
        }
        // A short read without an error is the end of the file.
        ok = XoErrorCreateAndThrow(kXoSStreamEndOfFileErrorTypeInfo, nullptr);
        break;
    }
    if (ok) std::memcpy(buffer, bytes, count);
    XoMemoryDeallocate(bytes);
    return ok;
}

// Because of the seek to the end, a position set through FileStreamSeek affects later reads but
// not where a write lands.
bool FileStreamWrite(XoStreamRef stream, const void* buffer, uint32_t count) {
    FILE* file = FileOf(stream);
    // Writes go to the end of the file; pipes and terminals have no position to set.
    std::fseek(file, 0, SEEK_END);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    size_t written = 0;
    while (written < count) {
        errno = 0;
        // A short count is carried over, so a retry after EINTR continues behind the bytes already
        // taken and does not send them twice. Any other error ends the write with those bytes
        // already handed to the runtime stream.
        written += std::fwrite(bytes + written, 1, count - written, file);
        if (written == count) break;
        int error_number = errno;
        std::clearerr(file);
        if (error_number == EINTR) continue;
        return ThrowStreamError(kXoSStreamIOErrorTypeInfo, "Failed to write to stream: %{description}",
                                error_number);
    }
    return true;
}

bool FileStreamTell(XoStreamRef stream, uint64_t& r_position) {
    // ftello gives a 64-bit offset where off_t is 64 bits wide, and -1 on streams without a
    // position, such as pipes, which is reported as a stream error.
    off_t position = ftello(FileOf(stream));
    if (position < 0)
        return ThrowStreamError(kXoSStreamIOErrorTypeInfo, "Failed to get position in stream: %{description}",
                                errno);
    r_position = uint64_t(position);
    return true;
}

bool FileStreamSeek(XoStreamRef stream, uint64_t position) {
    // The range is tested first because a position above INT64_MAX would turn negative in the
    // signed offset. fseeko is then not called and sets no errno, so the error below supplies
    // EINVAL for that case.
    if (position > uint64_t(INT64_MAX) || fseeko(FileOf(stream), off_t(position), SEEK_SET) != 0)
        return ThrowStreamError(kXoSStreamIOErrorTypeInfo, "Failed to seek in stream: %{description}",
                                position > uint64_t(INT64_MAX) ? EINVAL : errno);
    return true;
}

// Null entries make their entry points answer false, except for skip, which falls back on tell and
// seek. Skipping therefore works here through the two last operations, provided the file has a
// position.
constexpr XoStreamCallbacks kFileStreamCallbacks = {
    .destroy = DestroyFileStream,
    .is_finished = FileStreamIsFinished,
    .get_available_for_read = nullptr,
    .read = FileStreamRead,
    .get_available_for_write = nullptr,
    .write = FileStreamWrite,
    .skip = nullptr,
    .mark = nullptr,
    .reset = nullptr,
    .tell = FileStreamTell,
    .seek = FileStreamSeek,
};

// Differs from the file table only in `destroy`, which must not close a stream that the rest of
// the process still uses.
constexpr XoStreamCallbacks kStandardStreamCallbacks = {
    .destroy = DestroyStandardStream,
    .is_finished = FileStreamIsFinished,
    .get_available_for_read = nullptr,
    .read = FileStreamRead,
    .get_available_for_write = nullptr,
    .write = FileStreamWrite,
    .skip = nullptr,
    .mark = nullptr,
    .reset = nullptr,
    .tell = FileStreamTell,
    .seek = FileStreamSeek,
};

// A stream over an open runtime stream, which it takes over on success.
bool CreateStreamWithFile(const XoStreamCallbacks* callbacks, FILE* file, XoStreamRef& r_stream) {
    // On failure `file` still belongs to the caller, who has to close it, and `r_stream` is not
    // written. Storing the file is the last step that matters for ownership: from there on,
    // destroying the stream deals with it.
    XoStreamRef stream = nullptr;
    if (!XoStreamCreate(callbacks, sizeof(FileStreamState), stream)) return false;
    static_cast<FileStreamState*>(XoStreamGetExtraBytesPtr(stream))->file = file;
    r_stream = stream;
    return true;
}

// --- standard streams ------------------------------------------------------------------------

struct StandardStreamSlot {
    // The runtime stream that `stream` was made for, kept so that GetStandardStream can notice
    // when stdin, stdout or stderr has come to mean a different FILE.
    FILE* wrapped;
    XoStreamRef stream;
};

// Indexed 0 for input, 1 for output and 2 for error. Each filled slot owns one reference to its
// stream until it is replaced or XoSFilesFinalize runs.
StandardStreamSlot g_standard_streams[3] = {};

bool GetStandardStream(int which, FILE* file, XoStreamRef& r_stream) {
    StandardStreamSlot& slot = g_standard_streams[which];
    // The wrapper is made on first use and then shared, so repeated calls return the same stream
    // value. It is made anew only when the FILE differs from the wrapped one.
    if (slot.stream == nullptr || slot.wrapped != file) {
        XoStreamRef stream = nullptr;
        if (!CreateStreamWithFile(&kStandardStreamCallbacks, file, stream)) return false;
        // Output already waiting in the runtime's buffer is pushed out before buffering is
        // switched off. Input is left out because C defines fflush for output.
        if (file != stdin) std::fflush(file);
        std::setvbuf(file, nullptr, _IONBF, 0);
        // The old wrapper is let go only after the new one exists, so a failed creation leaves the
        // slot as it was.
        XoValueRelease(slot.stream);
        slot = {file, stream};
    }
    // The caller gets a reference of its own and must release it; the slot keeps the other, so the
    // stream survives the caller's release.
    r_stream = XoValueRetainAs(slot.stream);
    return true;
}

// --- error types -----------------------------------------------------------------------------

struct ErrorTypeRow {
    // Address of the global that receives the created type. XoSFilesInitialize fills it through
    // this pointer and XoSFilesFinalize sets it back to null.
    XoTypeInfoRef* constant;
    const char* name;
    const char* domain;
    // Default message of the type. Each %{key} in it names a value of the error's information, so
    // a throw that relies on this text has to supply those keys.
    const char* message;
};

const ErrorTypeRow kErrorTypes[] = {
    {&kXoSFileIOErrorTypeInfo, "tarvish.lang.FileIOError", "file",
     "File input/output error for '%{path}': %{description}"},
    {&kXoSFileEndOfFileErrorTypeInfo, "tarvish.lang.EndOfFileError", "file", "End of file '%{path}'"},
    {&kXoSFileInvalidPathErrorTypeInfo, "tarvish.lang.InvalidFilenameError", "file",
     "No valid native path representation for path '%{path}'"},
    {&kXoSStreamIOErrorTypeInfo, "com.tarvish.stream.IOError", "stdio",
     "Stream input/output error: %{description}"},
    {&kXoSStreamEndOfFileErrorTypeInfo, "com.tarvish.stream.EndOfFileError", "stdio",
     "Reached end of file while reading from stream"},
};

// The && chain stops at the first step that fails. The names and the message are held by auto
// references, so they are released on every way out.
bool CreateErrorType(const ErrorTypeRow& row) {
    XoAutoRef<XoName> name, domain;
    XoAutoRef<XoString> message;
    return XoNameCreateWithNativeChars(row.name, uint32_t(std::strlen(row.name)), name.out()) &&
           XoNameCreateWithNativeChars(row.domain, uint32_t(std::strlen(row.domain)), domain.out()) &&
           XoStringCreateWithCString(row.message, message.out()) &&
           XoNamedErrorTypeInfoCreate(name.get(), domain.get(), message.get(), *row.constant);
}

// A growing buffer for host calls that report a too-small buffer.
bool GrowBuffer(char*& x_buffer, size_t& x_size) {
    // The buffer and size change only after the reallocation succeeded. On failure the caller
    // still holds the old buffer and has to free it, as XoSFileGetCurrentDirectory does.
    char* grown = nullptr;
    if (!XoMemoryReallocateTyped(x_buffer, x_size * 2, grown)) return false;
    x_buffer = grown;
    x_size *= 2;
    return true;
}

// The file descriptor is closed on destruction unless released.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    // Copying is ruled out because two owners would close the same number twice, and by the second
    // time the host may have given it to another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    int get() const { return m_fd; }
    // Leaves -1 behind, which the destructor skips. Call it once something else, such as a FILE
    // from fdopen, has taken over closing the descriptor.
    int release() { return std::exchange(m_fd, -1); }

  private:
    int m_fd;
};

} // namespace

// --- shared helpers --------------------------------------------------------------------------

XoSHostPath::~XoSHostPath() {
    XoMemoryDeleteArray(m_text);
}

// May be called again on the same object: the previous text is freed only after the new one is
// complete, so a failed call leaves the old path in place.
bool XoSHostPath::set(XoStringRef path) {
    XoAutoRef<XoString> native;
    if (!XoSFilePathToNative(path, native.out())) return false;
    char* utf8 = nullptr;
    uint32_t length = 0;
    if (!XoStringConvertToUTF8(native.get(), utf8, length)) return false;
    // "X:" names the host's root: "C:/a" is "/a" and "C:" alone is "/".
    if (length >= 2 && IsDriveLetter(uint8_t(utf8[0])) && utf8[1] == ':') {
        // The move includes the terminating zero. "C:/a" moves 3 bytes to the front and gives
        // "/a". "C:" moves just the zero to index 1, and the slash written at index 0 makes it
        // "/". "C:a" goes the same way and gives "/a".
        bool rooted = length > 2 && utf8[2] == '/';
        std::memmove(utf8 + (rooted ? 0 : 1), utf8 + 2, length - 1);
        utf8[0] = '/';
    }
    XoMemoryDeleteArray(m_text);
    m_text = utf8;
    return true;
}

bool XoSFileCopyHostPath(XoStringRef path, char*& r_host) {
    XoSHostPath host;
    if (!host.set(path)) return false;
    // The host text belongs to the local XoSHostPath and goes away with it, so the caller gets an
    // allocation of its own, with one byte added for the terminator.
    char* copy = nullptr;
    size_t length = std::strlen(host.text());
    if (!XoMemoryNewTyped(length + 1, copy)) return false;
    std::memcpy(copy, host.text(), length + 1);
    r_host = copy;
    return true;
}

bool XoSFilePathFromHost(const char* host, XoStringRef& r_path) {
    return EnginePathFromHost(host, r_path);
}

// The common exit for failed host calls. It returns false, so callers can write it as their return
// statement, with errno read into the argument before anything here runs.
bool XoSThrowFileError(const char* message_template, XoStringRef path, int error_number, bool runtime) {
    return ThrowWithReport(kXoSFileIOErrorTypeInfo, message_template, path, error_number, runtime);
}

bool XoSFilesInitialize() {
    // Slots are cleared without releasing what they hold, so after an earlier start-up
    // XoSFilesFinalize has to have run first. A failure partway leaves the types made so far in
    // their globals.
    for (StandardStreamSlot& slot : g_standard_streams)
        slot = {};
    for (const ErrorTypeRow& row : kErrorTypes)
        if (!CreateErrorType(row)) return false;
    return true;
}

void XoSFilesFinalize() {
    for (StandardStreamSlot& slot : g_standard_streams) {
        // Clearing the slot as well as releasing it means that a later GetStandardStream or
        // XoSFilesInitialize does not meet a stale reference.
        XoValueRelease(slot.stream);
        slot = {};
    }
    for (const ErrorTypeRow& row : kErrorTypes) {
        XoValueRelease(*row.constant);
        *row.constant = nullptr;
    }
}

// --- paths -----------------------------------------------------------------------------------

bool XoSFilePathToNative(XoStringRef path, XoStringRef& r_native) {
    // The rules are a non-empty path, no unit below 32, no backslash and no reserved device name
    // at the end. Refusing control units also keeps out a zero, which would cut the host's C
    // string short.
    uint32_t length = XoStringGetLength(path);
    if (length == 0) return ThrowInvalidPath(path);
    // (A native byte below 0x80 is its own unit.)
    if (const char* bytes = XoStringGetNativeCharPtr(path)) {
        for (uint32_t i = 0; i < length; ++i)
            if (uint8_t(bytes[i]) < 32 || bytes[i] == '\\') return ThrowInvalidPath(path);
    } else {
        for (uint32_t i = 0; i < length; ++i) {
            XoUnichar unit = XoStringGetCharAtIndex(path, i);
            if (unit < 32 || unit == '\\') return ThrowInvalidPath(path);
        }
    }
    if (HasReservedLastComponent(path)) return ThrowInvalidPath(path);
    // The host takes "/" as its separator: the native form is the engine form.
    return XoStringCopy(path, r_native);
}

bool XoSFilePathFromNative(XoStringRef native, XoStringRef& r_path) {
    uint32_t length = XoStringGetLength(native);
    if (length == 0) return XoStringCopy(kXoEmptyString, r_path);
    // The text counts only up to the first zero unit, as a host C string does. The error for a
    // reserved name still carries the whole `native` string.
    uint32_t end = 0;
    while (end < length && XoStringGetCharAtIndex(native, end) != 0)
        ++end;
    XoAutoRef<XoString> text;
    if (!XoStringCopySubstring(native, XoRangeMake(0, end), text.out())) return false;
    if (HasReservedLastComponent(text.get())) return ThrowInvalidPath(native);
    XoAutoRef<XoString> path;
    if (!XoStringMutableCopy(text.get(), path.out())) return false;
    for (uint32_t i = 0; i < end; ++i) {
        // The first backslash found triggers one rebuild of the whole string, which replaces them
        // all, and the loop ends there. Text without any keeps the plain copy. "a\b\c" is rebuilt
        // once, at index 1, as "a/b/c".
        if (XoStringGetCharAtIndex(path.get(), i) != '\\') continue;
        XoAutoRef<XoString> replaced;
        if (!XoStringCreateMutable(end, replaced.out())) return false;
        for (uint32_t j = 0; j < end; ++j) {
            XoUnichar unit = XoStringGetCharAtIndex(text.get(), j);
            if (!XoStringAppendChar(replaced.get(), unit == '\\' ? XoUnichar('/') : unit)) return false;
        }
        path = std::move(replaced);
        break;
    }
    return XoStringCopyAndRelease(path.take(), r_path);
}

bool XoSFilePathIsAbsolute(XoStringRef path) {
    XoAutoRef<XoString> native;
    if (!XoSFilePathToNative(path, native.out())) return false;
    // Index 0 can be read without a length test because XoSFilePathToNative has already refused
    // the empty path.
    uint32_t length = XoStringGetLength(native.get());
    XoUnichar first = XoStringGetCharAtIndex(native.get(), 0);
    if (IsSeparator(first)) return true;
    // A drive letter needs a separator after its colon: "C:/a" is absolute, while "C:" and "C:a"
    // are not, even though XoSHostPath::set places both under the root.
    return length > 2 && IsDriveLetter(first) && XoStringGetCharAtIndex(native.get(), 1) == ':' &&
           IsSeparator(XoStringGetCharAtIndex(native.get(), 2));
}

// --- whole files -----------------------------------------------------------------------------

namespace {
// One hook for the whole process; null means that there is nothing to settle.
XoSPendingWritesHook g_pending_writes_hook = nullptr;
} // namespace

void XoSSetPendingWritesHook(XoSPendingWritesHook hook) {
    g_pending_writes_hook = hook;
}

// Reading, replacing, opening and deleting files, and listing folders, call this before they touch
// the host, so that the hook can act before the file system is looked at.
void XoSSettlePendingWrites() {
    if (g_pending_writes_hook != nullptr) g_pending_writes_hook();
}

bool XoSFileGetContents(XoStringRef path, XoDataRef& r_data) {
    XoSSettlePendingWrites();
    XoSHostPath host;
    if (!host.set(path)) return false;
    FileDescriptor file(open(host.text(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return XoSThrowFileError("Failed to open file '%{path}': %{description}", path, errno);
    struct stat status;
    if (fstat(file.get(), &status) != 0)
        return XoSThrowFileError("Failed to read from '%{path}'; GetFileSizeEx() failed: %{description}",
                                 path, errno);
    // A folder cannot be opened as a file.
    if (S_ISDIR(status.st_mode))
        return XoSThrowFileError("Failed to open file '%{path}': %{description}", path, EISDIR);
    // Lengths in this layer are 32-bit, so 4294967295 bytes is the largest size accepted. The test
    // has to come before the narrowing below, where 4294967296 would become 0.
    if (uint64_t(status.st_size) >= (uint64_t(1) << 32)) {
        XoErrorCreateAndThrowWithMessage(kXoSFileIOErrorTypeInfo, XoSTR("File '%{path}' is too large"),
                                         "path", path, "error_code", kXoZero, nullptr);
        return false;
    }
    uint32_t size = uint32_t(status.st_size);
    uint8_t* bytes = nullptr;
    if (!XoMemoryAllocateTyped(size > 0 ? size : 1, bytes)) return false;
    uint32_t filled = 0;
    while (filled < size) {
        // read may return fewer bytes than asked for, so the loop asks again for the rest. An
        // interrupted call is repeated with nothing lost.
        ssize_t got = read(file.get(), bytes + filled, size - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error_number = errno;
            XoMemoryDeallocate(bytes);
            return XoSThrowFileError("Failed to read from file '%{path}': %{description}", path,
                                     error_number);
        }
        // The file ended sooner than fstat said, for instance because it was shortened meanwhile.
        // The bytes that did arrive are returned as the contents, which is why `filled`, not
        // `size`, sets the length of the result.
        if (got == 0) break;
        filled += uint32_t(got);
    }
    if (filled == 0) {
        XoMemoryDeallocate(bytes);
        return XoDataCreateWithBytes(nullptr, 0, r_data);
    }
    if (!XoDataCreateWithBytesAndRelease(bytes, filled, r_data)) {
        // The data value takes over the buffer only on success; after a failure it is still this
        // method's to free.
        XoMemoryDeallocate(bytes);
        return false;
    }
    return true;
}

bool XoSFileSetContents(XoStringRef path, XoDataRef data) {
    XoSSettlePendingWrites();
    XoSHostPath host;
    if (!host.set(path)) return false;
    // A device, pipe or socket takes the bytes itself; a file moved over it would take its place.
    if (int special = XoSWriteIntoSpecialFile(host.text(), XoDataGetBytePtr(data), XoDataGetLength(data));
        special != 0) {
        // A result of 1 means that the bytes were delivered, so there is nothing to replace. With
        // -1 the open failed, and any other non-zero value is reported as a failed write. Zero
        // goes on to the replacement below.
        if (special == 1) return true;
        return XoSThrowFileError(special == -1 ? "Failed to open file '%{path}': %{description}"
                                               : "Failed to write to file '%{path}': %{description}",
                                 path, errno);
    }
    // The temporary file lives in the target's own folder, so that the rename never has to
    // cross from one filesystem to another.
    const char* slash = std::strrchr(host.text(), '/');
    // "/d/f" gives "/d/.tvtmpXXXXXX". "/f" has its slash at index 0, so the folder part is empty
    // and the template's own slash makes it the root. A bare "f" uses "." and gives
    // "./.tvtmpXXXXXX".
    const char* folder = slash != nullptr ? host.text() : ".";
    size_t folder_length = slash != nullptr ? size_t(slash - host.text()) : 1;
    static constexpr char kTemplate[] = "/.tvtmpXXXXXX";
    char* temp = nullptr;
    // sizeof counts the template's terminating zero, so the second memcpy also ends the string.
    if (!XoMemoryAllocateTyped(folder_length + sizeof(kTemplate), temp)) return false;
    std::memcpy(temp, folder, folder_length);
    std::memcpy(temp + folder_length, kTemplate, sizeof(kTemplate));

    // An unnamed file in the folder, named once whole: a process killed meanwhile leaves
    // nothing behind. Where the file system has none, a unique temporary renamed over the target.
    XoSUnnamedFile unnamed;
    int fd = unnamed.open(host.text());
    // From here on `named` decides who cleans up: true means a file exists under `temp` that must
    // be renamed or removed. Errors other than EOPNOTSUPP do not try the second way and are
    // reported below.
    bool named = fd < 0 && errno == EOPNOTSUPP;
    if (named) {
        std::string unique(temp);
        fd = XoSCreateUniqueFile(unique);
        std::memcpy(temp, unique.data(), unique.size());
    }
    if (fd < 0) {
        int error_number = errno;
        XoMemoryDeallocate(temp);
        return XoSThrowFileError("Failed to create temporary file; GetTempFileNameW() failed: %{description}",
                                 path, error_number);
    }
    // The new contents keep the target's permissions; a new file gets what creating it would.
    struct stat status;
    mode_t mode;
    if (XoSStatForWriting(host.text(), status) == 0 && !S_ISLNK(status.st_mode)) {
        // Keeps the set-id and sticky bits along with the nine permission bits, and drops the file
        // type.
        mode = status.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. fchmod does not
        // apply it, hence the explicit step: a mask of 022 turns 0666 into 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = true;
    int error_number = 0;
    if (fchmod(fd, mode) != 0) {
        error_number = errno;
        ok = false;
    }
    FILE* file = ok ? fdopen(fd, "wb") : nullptr;
    if (ok && file == nullptr) {
        error_number = errno;
        ok = false;
    }
    if (!ok) {
        // Ownership moves in steps: the bare descriptor is closed here, a FILE without a stream by
        // fclose below, and after that releasing the stream closes both.
        close(fd);
        if (named) XoSRemoveFile(temp);
        XoMemoryDeallocate(temp);
        return XoSThrowFileError("Failed to create temporary file; GetTempFileNameW() failed: %{description}",
                                 path, error_number);
    }
    XoStreamRef stream = nullptr;
    if (!CreateStreamWithFile(&kFileStreamCallbacks, file, stream)) {
        std::fclose(file);
        if (named) XoSRemoveFile(temp);
        XoMemoryDeallocate(temp);
        return false;
    }
    // FileStreamWrite leaves bytes in the runtime's buffer, so fflush has to come before fsync,
    // which sees only what has reached the host.
    ok = XoStreamWrite(stream, XoDataGetBytePtr(data), XoDataGetLength(data));
    // The bytes reach the disk before the rename makes them the target's.
    if (ok && (std::fflush(file) != 0 || fsync(fileno(file)) != 0))
        ok = ThrowStreamError(kXoSStreamIOErrorTypeInfo, "Failed to write to stream: %{description}", errno);
    // The unnamed file takes its name (and the target's mode) while it is still open.
    if (ok && !named && !unnamed.commit()) {
        // Saved first, because converting the temporary name allocates and could change errno. The
        // rename message is used only if there is a temporary name to show; otherwise the general
        // write message is raised.
        error_number = errno;
        XoAutoRef<XoString> temp_path;
        if (!unnamed.temporary().empty() && EnginePathFromHost(unnamed.temporary().c_str(), temp_path.out()))
            ThrowWithReport(kXoSFileIOErrorTypeInfo,
                            "Failed to rename file '%{temp_path}' to '%{path}': %{description}", path,
                            error_number, false, "temp_path", temp_path.get());
        else
            ThrowWithReport(kXoSFileIOErrorTypeInfo, "Failed to write to file '%{path}': %{description}",
                            path, error_number, false);
        ok = false;
    }
    // Destroying the stream closes the file, so this must stay after the commit of an unnamed file
    // and before the rename of a named one.
    XoValueRelease(stream);
    if (!named) {
        XoMemoryDeallocate(temp);
        return ok;
    }
    if (ok && XoSRenamePath(temp, host.text(), true) != 0) {
        error_number = errno;
        XoAutoRef<XoString> temp_path;
        if (EnginePathFromHost(temp, temp_path.out()))
            ThrowWithReport(kXoSFileIOErrorTypeInfo,
                            "Failed to rename file '%{temp_path}' to '%{path}': %{description}", path,
                            error_number, false, "temp_path", temp_path.get());
        ok = false;
    }
    // Covers a failed write as well as a failed rename, so no temporary is left in the folder and
    // the target keeps its former contents.
    if (!ok) XoSRemoveFile(temp);
    XoMemoryDeallocate(temp);
    return ok;
}

bool XoSFileCreateStream(XoStringRef path, uint32_t mode, XoStreamRef& r_stream) {
    XoSSettlePendingWrites();
    bool read = (mode & kXoSFileOpenModeRead) != 0, write = (mode & kXoSFileOpenModeWrite) != 0;
    bool append = (mode & kXoSFileOpenModeAppend) != 0,
         create_only = (mode & kXoSFileOpenModeCreateOnly) != 0;
    // A mode with neither bit gives false without raising an error.
    if (!read && !write) return false;
    XoSHostPath host;
    if (!host.set(path)) return false;
    int flags = O_CLOEXEC;
    const char* runtime_mode = nullptr;
    if (read && write) {
        // Reading and writing together creates a missing file but never truncates an existing one,
        // whose contents stay. Only plain writing, without append or create-only, empties the
        // file.
        flags |= O_RDWR | O_CREAT | (create_only ? O_EXCL : 0);
        runtime_mode = append ? "ab+" : "rb+";
    } else if (read) {
        flags |= O_RDONLY;
        runtime_mode = "rb";
    } else {
        flags |= O_WRONLY | O_CREAT;
        if (create_only)
            flags |= O_EXCL;
        else if (!append)
            flags |= O_TRUNC;
        if (append) flags |= O_APPEND;
        runtime_mode = append ? "ab" : "wb";
    }
    FileDescriptor fd(read && !write ? open(host.text(), flags, 0666)
                                     : XoSOpenForWriting(host.text(), flags, 0666));
    if (fd.get() < 0) return XoSThrowFileError("Failed to open file '%{path}': %{description}", path, errno);
    FILE* file = fdopen(fd.get(), runtime_mode);
    // This failure comes from the C runtime, so the errno value itself becomes the code; a failed
    // open above gives the engine's number.
    if (file == nullptr)
        return XoSThrowFileError("Failed to open file '%{path}': %{description}", path, errno, true);
    // The FILE now owns the descriptor. Without the release it would be closed a second time when
    // `fd` goes out of scope.
    fd.release();
    if (!CreateStreamWithFile(&kFileStreamCallbacks, file, r_stream)) {
        std::fclose(file);
        return false;
    }
    return true;
}

// --- folders and entries ---------------------------------------------------------------------

bool XoSFileDelete(XoStringRef path) {
    XoSSettlePendingWrites();
    XoSHostPath host;
    if (!host.set(path)) return false;
    if (XoSRemoveFile(host.text()) != 0)
        return XoSThrowFileError("Failed to delete file %{path}: %{description}", path, errno);
    return true;
}

bool XoSFileCreateDirectory(XoStringRef path) {
    XoSHostPath host;
    if (!host.set(path)) return false;
    if (XoSMakeFolder(host.text(), 0777) != 0)
        return XoSThrowFileError("Failed to create directory %{path}: %{description}", path, errno);
    return true;
}

bool XoSFileDeleteDirectory(XoStringRef path) {
    XoSHostPath host;
    if (!host.set(path)) return false;
    if (XoSRemoveFolder(host.text()) != 0)
        return XoSThrowFileError("Failed to delete directory %{path}: %{description}", path, errno);
    return true;
}

bool XoSFileGetDirectoryEntries(XoStringRef path, XoProperListRef& r_entries) {
    XoSSettlePendingWrites();
    XoSHostPath host;
    if (!host.set(path)) return false;
    DIR* folder = opendir(host.text());
    if (folder == nullptr) {
        int error_number = errno;
        // A path that is not a folder gets its own message and the code 2, where the errno table
        // would have given 3 for ENOTDIR.
        if (error_number == ENOTDIR) {
            XoAutoRef<XoNumber> code;
            if (!XoNumberCreateWithInteger(2, code.out())) return false;
            XoErrorCreateAndThrowWithMessage(
                kXoSFileIOErrorTypeInfo,
                XoSTR("Failed to get entries of directory %{path}: %{path} is not a "
                      "directory"),
                "path", path, "error_code", code.get(), nullptr);
            return false;
        }
        return XoSThrowFileError("Failed to get entries of directory %{path}: %{description}", path,
                                 error_number);
    }
    XoAutoRef<XoProperList> entries;
    bool ok = XoProperListCreateMutable(entries.out());
    while (ok) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it has to be zero before each call.
        errno = 0;
        const dirent* entry = readdir(folder);
        if (entry == nullptr) {
            if (errno != 0)
                ok = XoSThrowFileError("Failed to get entries of directory %{path}: %{description}", path,
                                       errno);
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        XoAutoRef<XoString> name;
        // The name is converted on its own, without its folder. The list is built mutable and
        // handed out through XoProperListCopyAndRelease only if every entry went in.
        ok = EnginePathFromHost(entry->d_name, name.out()) &&
             XoProperListPushElementOntoBack(entries.get(), name.get());
    }
    closedir(folder);
    return ok && XoProperListCopyAndRelease(entries.take(), r_entries);
}

namespace {

// The type of what the host path names; false with errno set when nothing can be found there.
bool HostFileType(const char* host, bool follow_links, XoSFileType& r_type) {
    struct stat status;
    // lstat looks at the link itself, so links can be told apart before deciding whether to
    // follow. Whatever is neither a folder nor a link, a device or socket included, counts as a
    // file.
    if (lstat(host, &status) != 0) return false;
    if (S_ISLNK(status.st_mode)) {
        if (!follow_links) {
            r_type = kXoSFileTypeSymbolicLink;
            return true;
        }
        // A link that leads nowhere is reported like a link to a file.
        struct stat target;
        r_type =
            stat(host, &target) == 0 && S_ISDIR(target.st_mode) ? kXoSFileTypeDirectory : kXoSFileTypeFile;
        return true;
    }
    r_type = S_ISDIR(status.st_mode) ? kXoSFileTypeDirectory : kXoSFileTypeFile;
    return true;
}

} // namespace

bool XoSFileGetType(XoStringRef path, bool follow_links, XoSFileType& r_type) {
    XoSHostPath host;
    if (!host.set(path)) return false;
    if (!HostFileType(host.text(), follow_links, r_type))
        return XoSThrowFileError("Failed to get attributes from file '%{path}': %{description}", path, errno);
    return true;
}

// Unlike XoSFileGetType, a missing entry is an answer here and not an error: ENOENT, or ENOTDIR
// when a parent is a file, gives true with `r_found` false and `r_type` unwritten. Other errors,
// such as denied access, are still raised.
bool XoSFileFindType(XoStringRef path, bool follow_links, bool& r_found, XoSFileType& r_type) {
    XoSHostPath host;
    if (!host.set(path)) return false;
    if (HostFileType(host.text(), follow_links, r_type)) {
        r_found = true;
        return true;
    }
    int error_number = errno;
    if (error_number == ENOENT || error_number == ENOTDIR) {
        r_found = false;
        return true;
    }
    return XoSThrowFileError("Failed to get attributes from file '%{path}': %{description}", path,
                             error_number);
}

bool XoSFileGetCurrentDirectory(XoStringRef& r_path) {
    size_t size = 256;
    char* buffer = nullptr;
    if (!XoMemoryAllocateTyped(size, buffer)) return false;
    while (getcwd(buffer, size) == nullptr) {
        // Kept because GrowBuffer may change errno, and the tests below must see the value from
        // getcwd. ERANGE means that the path did not fit, so 256 bytes become 512, then 1024,
        // until it does.
        int error_number = errno;
        if (error_number == ERANGE && GrowBuffer(buffer, size)) continue;
        XoMemoryDeallocate(buffer);
        if (error_number == ERANGE) return false; // growing ran out of memory
        return ThrowWithReport(kXoSFileIOErrorTypeInfo,
                               "Failed to get current working directory: %{description}", kXoEmptyString,
                               error_number, false);
    }
    bool ok = EnginePathFromHost(buffer, r_path);
    XoMemoryDeallocate(buffer);
    return ok;
}

// --- standard streams ------------------------------------------------------------------------

bool XoSStreamGetStandardInput(XoStreamRef& r_stream) {
    return GetStandardStream(0, stdin, r_stream);
}
bool XoSStreamGetStandardOutput(XoStreamRef& r_stream) {
    return GetStandardStream(1, stdout, r_stream);
}
bool XoSStreamGetStandardError(XoStreamRef& r_stream) {
    return GetStandardStream(2, stderr, r_stream);
}

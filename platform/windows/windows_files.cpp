// The file, folder and path operations of the system interface, and the engine-side functions
// that resolve engine paths for them. Native paths are the engine form on this host; the host
// text is made at each call, and failures keep the host's error as the engine's error number.
#include "platform/windows/io_handle.h"
#include "platform/windows/windows_system_internal.h"

#include "foundation/io/byte_filters.h"
#include "foundation/io/confined_writes.h"
#include "foundation/io/system_errors.h"
#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/text/unicode.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "platform/win32api/comm_ports.h"
#include "platform/win32api/shell_links.h"
#include "platform/win32api/special_folders.h"
#include "runtime/engine_paths.h"
#include "script/interpreter/exec_context.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The default argument is evaluated at the call, before XoSystemGet runs, so it catches the errno
// of the step that just failed. Call this directly after the failure: a close or another host call
// in between may change errno. Where that cannot be avoided, pass the number explicitly, as
// openFileEx does with EISDIR.
void StoreHostError(int error = errno) {
    XoSystemGet()->setErrno(int(XoSErrorCodeFromErrno(error)));
}

bool StringOfUtf8(const std::string& text, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                   kXoStringEncodingUTF8, false, r_string);
}

// The host path without a trailing "/" (the root stays).
std::string WithoutTrailingSlash(std::string path) {
    // "/tmp//" becomes "/tmp" and "//" becomes "/"; an empty path stays empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Follows links, so a link whose target is gone counts as nothing there. The trailing "/" is
// dropped because the host refuses "a.txt/" for a regular file. On failure errno tells why, also
// when the path could not be converted, since XoWindowsHostPath sets it.
bool StatOf(XoStringRef path, struct stat& r_info) {
    std::string host;
    if (!XoWindowsHostPath(path, host)) return false;
    return stat(WithoutTrailingSlash(host).c_str(), &r_info) == 0;
}

// Copies a file to a new file (its mode kept, flushed to the disk): the second half of a move
// across file systems.
bool CopyFile(const std::string& from, const std::string& to) {
    int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    struct stat info {};
    if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A folder cannot be copied here, so the error stays EXDEV, the reason the rename gave,
        // and the caller reports that the move crosses file systems.
        int error = S_ISDIR(info.st_mode) ? EXDEV : errno;
        close(source);
        errno = error;
        return false;
    }
    // O_EXCL makes the open fail when something is already at the target, which keeps the rule of
    // MoveWithoutReplacing. It also means that the unlink further down can only remove a file made
    // by this call.
    int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (target < 0) {
        // The close may overwrite errno, so the reason for the failed open is saved around it.
        int error = errno;
        close(source);
        errno = error;
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool copied = true;
    for (;;) {
        ssize_t got = read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 bytes is the end of the file and a success; a negative one, other than an
        // interrupted read, ends the copy as failed.
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        // A write may take less than it was given: of 65536 bytes read, a write of 40000 leaves
        // done at 40000, and the next turn writes the remaining 25536.
        for (ssize_t done = 0; done < got && copied;) {
            ssize_t wrote = write(target, buffer.data() + done, size_t(got - done));
            if (wrote < 0 && errno == EINTR) continue;
            // A write that takes nothing counts as a failure, otherwise this loop could spin
            // without end.
            copied = wrote > 0;
            if (copied) done += wrote;
        }
        if (!copied) break;
    }
    int error = errno;
    // The calls stand to the left of "&&" so that they run even when the copy has already failed;
    // with the order turned round, a failed copy would leave the target descriptor open.
    copied = fsync(target) == 0 && copied;
    copied = close(target) == 0 && copied;
    close(source);
    if (!copied) {
        // Half a copy must not remain under the target name, where it would look like the moved
        // file.
        unlink(to.c_str());
        errno = error;
    }
    return copied;
}

// Moves without replacing what is at the target; across file systems a file is copied and the
// original deleted (never for a confined path: the copy would be written by name).
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (XoSRenamePath(from, to, false) == 0) return true;
    // Errors other than EXDEV, such as an existing target, are final and stay in errno for the
    // caller to store. A confined path keeps EXDEV as its error.
    if (errno != EXDEV || XoSIsConfined(from) || XoSIsConfined(to)) return false;
    if (!CopyFile(from, to)) return false;
    // The original goes only after CopyFile has flushed the copy to the disk, so an interruption
    // leaves at least one whole file.
    if (unlink(from.c_str()) == 0) return true;
    int error = errno;
    // With the original still in place the copy is withdrawn, so a failed move does not leave the
    // file in two places; the error kept is that of the failed delete.
    unlink(to.c_str());
    errno = error;
    return false;
}

// A device path: a serial port name or a path below /dev.
bool IsDevicePath(const std::string& host) {
    // Just the prefix is compared: "/dev/tty" matches, "/dev" and "/device" do not. Serial port
    // names are recognised separately, by XoWin32CommPortDevice in openFileEx.
    return host.compare(0, 5, "/dev/") == 0;
}

int FlagsOfMode(uint32_t mode, bool device) {
    // A device is neither created nor truncated, so a mistyped name below /dev fails to open
    // instead of leaving an ordinary file there.
    int create = device ? 0 : O_CREAT;
    switch (mode) {
    case kXoFileOpenRead:
        return O_RDONLY;
    case kXoFileOpenWrite:
        return O_WRONLY | create | (device ? 0 : O_TRUNC);
    case kXoFileOpenUpdate:
        // Updating keeps the present content: unlike the write modes there is no O_TRUNC.
        return O_RDWR | create;
    case kXoFileOpenAppend:
        // With O_APPEND the host puts each write at the end of the file, wherever the position
        // stands and even if another process has made the file longer meanwhile.
        return O_WRONLY | create | O_APPEND;
    case kXoFileOpenAppendWithRead:
        return O_RDWR | create | O_APPEND;
    case kXoFileOpenWriteWithRead:
        return O_RDWR | create | (device ? 0 : O_TRUNC);
    default:
        return O_RDONLY | create;
    }
}

// Windows file times are 32-bit seconds since 1970 here.
uint32_t Seconds(const struct timespec& time) {
    // The cast keeps the low 32 bits: a time one second before 1970 (-1) gives 4294967295.
    return uint32_t(uint64_t(time.tv_sec));
}

// The birth time where the file system keeps one, else the last status change.
uint32_t CreationTime(const char* host, const struct stat& info) {
    // The call can succeed on a file system that keeps no birth time, so the returned mask has to
    // be tested as well. For a broken link statx fails, and the status change time that the caller
    // got from lstat is used.
    struct statx extended {};
    if (statx(AT_FDCWD, host, AT_STATX_SYNC_AS_STAT, STATX_BTIME, &extended) == 0 &&
        (extended.stx_mask & STATX_BTIME) != 0)
        return uint32_t(uint64_t(extended.stx_btime.tv_sec));
    return Seconds(info.st_ctim);
}

bool IsReadOnlyMode(mode_t mode) {
    // None of the three write bits is set: 0444 and 0555 are read-only, 0644 is not, whoever is
    // asking.
    return (mode & 0222) == 0;
}

// True for "NUL:", "com1:" and "LPT10:", in either case of letters; the colon is required, so
// "COM1" is an ordinary relative name. resolveNativePath leaves device names alone, which would
// otherwise be joined to the current folder.
bool IsDeviceName(XoStringRef path) {
    uint32_t length = XoStringGetLength(path);
    if (length < 4 || XoStringGetCharAtIndex(path, length - 1) != ':') return false;
    auto upper = [&](uint32_t i) {
        XoUnichar c = XoStringGetCharAtIndex(path, i);
        return c >= 'a' && c <= 'z' ? XoUnichar(c - 32) : c;
    };
    if (length == 4) {
        for (const char* name : {"CON", "PRN", "AUX", "NUL"})
            if (upper(0) == name[0] && upper(1) == name[1] && upper(2) == name[2]) return true;
    }
    bool com = upper(0) == 'C' && upper(1) == 'O' && upper(2) == 'M';
    bool lpt = upper(0) == 'L' && upper(1) == 'P' && upper(2) == 'T';
    if (!com && !lpt) return false;
    // Looks at the characters between the three-letter prefix and the colon, which must be digits:
    // for "COM12:" these are the indexes 3 and 4.
    for (uint32_t i = 3; i + 1 < length; i++) {
        XoUnichar c = XoStringGetCharAtIndex(path, i);
        if (c < '0' || c > '9') return false;
    }
    // "COM:" passes the loop without a turn, having no digits to test, and is turned down by its
    // length.
    return length > 4;
}

// A folder name that is a number: decimal digits, or "0x" and hexadecimal digits.
bool FolderNumber(XoStringRef name, uint32_t& r_number) {
    // Both "26" and "0x1A" give 26. A bare "0x" is too short to count as a prefix, so it is read
    // as decimal and fails at the "x". r_number is written on success only.
    uint32_t length = XoStringGetLength(name);
    uint32_t at = 0;
    uint32_t base = 10;
    if (length > 2 && XoStringGetCharAtIndex(name, 0) == '0' &&
        (XoStringGetCharAtIndex(name, 1) == 'x' || XoStringGetCharAtIndex(name, 1) == 'X')) {
        base = 16;
        at = 2;
    }
    // Only the empty name stops here, since a prefix is accepted only with something after it.
    if (at >= length) return false;
    uint64_t value = 0;
    for (; at < length; at++) {
        XoUnichar c = XoStringGetCharAtIndex(name, at);
        uint32_t digit = c >= '0' && c <= '9'                 ? uint32_t(c - '0')
                         : base == 16 && c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                         : base == 16 && c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                                              : 99;
        if (digit >= base) return false;
        value = value * base + digit;
        // Tested after each digit, so the 64-bit value cannot overflow: before a step it is at
        // most 4294967295, and one more digit keeps it below 2^36. "4294967296" is refused at its
        // last digit.
        if (value > UINT32_MAX) return false;
    }
    r_number = uint32_t(value);
    return true;
}

} // namespace

// Converts to host text in r_host, which is left alone on failure. Callers treat a failure like
// that of a host call and store errno, so ENOENT is set last, after the calls that could change
// it. The conversion error itself is dropped, but running out of memory stays pending for the
// caller to notice.
bool XoWindowsHostPath(XoStringRef path, std::string& r_host) {
    char* host = nullptr;
    if (!XoSFileCopyHostPath(path, host)) {
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        errno = ENOENT;
        return false;
    }
    r_host.assign(host);
    XoMemoryDeleteArray(host);
    return true;
}

bool XoWindowsPathFromHost(const std::string& host, XoStringRef& r_path) {
    return XoSFilePathFromHost(host.c_str(), r_path);
}

bool XoWindowsProgramPath(XoStringRef& r_path) {
    char buffer[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) return false;
    // readlink writes no terminating zero. The buffer has one byte more than the length asked for,
    // so this index is valid even when the link fills PATH_MAX bytes.
    buffer[length] = 0;
    return XoWindowsPathFromHost(buffer, r_path);
}

bool XoWindowsSystem::createFolder(XoStringRef path) {
    std::string host;
    // The two steps share one failure path: the second runs only when the path was converted, and
    // errno belongs to whichever failed.
    if (!XoWindowsHostPath(path, host) || XoSMakeFolder(WithoutTrailingSlash(host), 0777) != 0) {
        StoreHostError();
        return false;
    }
    return true;
}

bool XoWindowsSystem::deleteFolder(XoStringRef path) {
    std::string host;
    if (!XoWindowsHostPath(path, host) || XoSRemoveFolder(WithoutTrailingSlash(host)) != 0) {
        StoreHostError();
        return false;
    }
    return true;
}

bool XoWindowsSystem::deleteFile(XoStringRef path) {
    // Bytes that open handles still hold in their buffers are written out first, while the file is
    // still there. It also has to come before the steps whose errno is stored.
    XoIOSettleAllPendingWrites();
    std::string host;
    if (!XoWindowsHostPath(path, host) || XoSRemoveFile(host) != 0) {
        StoreHostError();
        return false;
    }
    return true;
}

// Fails when something is already at new_path; nothing is replaced. Trailing slashes are dropped
// from both paths, so a folder can be given as "old/" and "new/".
bool XoWindowsSystem::renameFileOrFolder(XoStringRef old_path, XoStringRef new_path) {
    XoIOSettleAllPendingWrites();
    std::string from;
    std::string to;
    if (!XoWindowsHostPath(old_path, from) || !XoWindowsHostPath(new_path, to) ||
        !MoveWithoutReplacing(WithoutTrailingSlash(from), WithoutTrailingSlash(to))) {
        StoreHostError();
        return false;
    }
    return true;
}

// The backup is a move and not a copy: afterwards nothing is left at old_path, and a backup name
// already in use makes it fail.
bool XoWindowsSystem::backupFile(XoStringRef old_path, XoStringRef new_path) {
    return renameFileOrFolder(old_path, new_path);
}

bool XoWindowsSystem::unbackupFile(XoStringRef old_path, XoStringRef new_path) {
    XoIOSettleAllPendingWrites();
    // Goes through the engine-side function, which resolves both paths and then comes back to
    // renameFileOrFolder; backupFile calls that directly, with its paths as given.
    return XoSystemRenameFile(old_path, new_path);
}

bool XoWindowsSystem::createAlias(XoStringRef target, XoStringRef alias) {
    std::string to;
    std::string at;
    if (!XoWindowsHostPath(target, to) || !XoWindowsHostPath(alias, at) || !XoWin32CreateShellLink(to, at)) {
        StoreHostError();
        return false;
    }
    return true;
}

bool XoWindowsSystem::resolveAlias(XoStringRef alias, XoStringRef& r_target) {
    std::string at;
    std::string target;
    if (!XoWindowsHostPath(alias, at) || !XoWin32ResolveShellLink(at, target)) {
        // An errno of 0 would be stored as no error at all, so ENOENT takes its place. This
        // operation also leaves a text in the result, besides the error number.
        StoreHostError(errno == 0 ? ENOENT : errno);
        XoResultSetCString("can't get");
        return false;
    }
    return XoWindowsPathFromHost(target, r_target);
}

bool XoWindowsSystem::getCurrentFolder(XoStringRef& r_folder) {
    std::vector<char> buffer(PATH_MAX);
    // ERANGE means that the buffer was too small, so it is doubled: from 4096 bytes it grows to
    // 1048576 and once more to 2097152, and a folder that does not fit there is a failure. Other
    // errors end the loop at once.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
        buffer.resize(buffer.size() * 2);
    }
    return XoWindowsPathFromHost(buffer.data(), r_folder);
}

bool XoWindowsSystem::setCurrentFolder(XoStringRef path) {
    std::string host;
    // The current folder belongs to the whole process, so this changes how resolveNativePath
    // completes relative paths from now on.
    if (!XoWindowsHostPath(path, host) || chdir(host.c_str()) != 0) {
        StoreHostError();
        return false;
    }
    return true;
}

// Tries the folder names with their own rules first, then a folder number, then the table. A name
// that is not known, or has no folder, gives the empty string and true; false is left for failures
// such as a lack of memory.
bool XoWindowsSystem::getStandardFolder(XoStringRef name, XoStringRef& r_folder) {
    struct Row {
        const char* name;
        uint32_t number;
    };
    static constexpr Row kNames[] = {
        {"desktop", kXoFolderDesktop},         {"fonts", kXoFolderFonts},   {"documents", kXoFolderDocuments},
        {"start", kXoFolderStartMenu},         {"system", kXoFolderSystem}, {"home", kXoFolderHome},
        {"support", kXoFolderApplicationData},
    };
    std::string found;
    if (XoStringIsEqualToCString(name, "temporary", kXoStringOptionsCaseless)) {
        found = XoWin32TemporaryFolder();
    } else if (XoStringIsEqualToCString(name, "engine", kXoStringOptionsCaseless) ||
               XoStringIsEqualToCString(name, "resources", kXoStringOptionsCaseless)) {
        XoAutoRef<XoString> program;
        if (!XoWindowsProgramPath(program.out())) return XoStringCopy(kXoEmptyString, r_folder);
        // Finds the last "/", and the substring stops before it: for "/opt/app/engine" slash ends
        // at 8, which gives "/opt/app".
        uint32_t slash = 0;
        uint32_t length = XoStringGetLength(program.get());
        for (uint32_t i = 0; i < length; i++)
            if (XoStringGetCharAtIndex(program.get(), i) == '/') slash = i;
        return XoStringCopySubstring(program.get(), {0, slash}, r_folder);
    } else {
        uint32_t number = 0;
        // A number is looked up as it is; the table of names is searched only when the name does
        // not parse as one.
        bool known = FolderNumber(name, number);
        for (const Row& row : kNames) {
            if (!known && XoStringIsEqualToCString(name, row.name, kXoStringOptionsCaseless)) {
                number = row.number;
                known = true;
            }
        }
        if (!known || !XoWin32GetSpecialFolder(number, found)) return XoStringCopy(kXoEmptyString, r_folder);
    }
    XoAutoRef<XoString> folder;
    if (!XoWindowsPathFromHost(found, folder.out())) return false;
    XoStringRef long_form = nullptr;
    // Gives an existing folder in its absolute form without a trailing "/". When the folder does
    // not exist, the path as found is still the answer, so only a lack of memory is passed on as a
    // failure.
    if (longFilePath(folder.get(), long_form)) {
        r_folder = long_form;
        return true;
    }
    if (XoErrorIsPendingOutOfMemory()) return false;
    r_folder = folder.take();
    return true;
}

double XoWindowsSystem::getFreeDiskSpace() {
    struct statvfs info {};
    if (statvfs(".", &info) != 0) return 0;
    // The space open to ordinary users on the file system of the current folder, in bytes: 1000
    // blocks of 4096 give 4096000. A double holds sizes far beyond 32 bits. The 0 answered on
    // failure looks the same as a full disk.
    return double(info.f_bavail) * double(info.f_frsize);
}

bool XoWindowsSystem::listVolumes(XoStringRef& r_volumes) {
    // An empty list with success: asking for volumes is no error on this host.
    return XoStringCopy(kXoEmptyString, r_volumes);
}

// The host has one root.
bool XoWindowsSystem::listDrives(XoStringRef& r_drives) {
    return XoStringCreateWithCString("/", r_drives);
}

bool XoWindowsSystem::fileExists(XoStringRef path) {
    struct stat info {};
    // Whatever is not a folder counts as a file, including devices and named pipes.
    return !XoStringIsEmpty(path) && StatOf(path, info) && !S_ISDIR(info.st_mode);
}

bool XoWindowsSystem::folderExists(XoStringRef path) {
    struct stat info {};
    return !XoStringIsEmpty(path) && StatOf(path, info) && S_ISDIR(info.st_mode);
}

bool XoWindowsSystem::fileIsReadOnly(XoStringRef path) {
    struct stat info {};
    // A folder answers true whatever its mode, and a path that names nothing answers false.
    return StatOf(path, info) && (S_ISDIR(info.st_mode) || IsReadOnlyMode(info.st_mode));
}

// Windows files have one read-only attribute: a mode with a write bit clears it (the owner may
// write, and whom else the mode names), one without sets it (no one may write).
bool XoWindowsSystem::changePermissions(XoStringRef path, uint16_t mode) {
    std::string host;
    struct stat info {};
    if (!XoWindowsHostPath(path, host) || XoSStatForWriting(host, info) != 0) {
        StoreHostError();
        return false;
    }
    // The file's present bits are the starting point, so its read and execute bits survive. With
    // mode 0666 a file of 0444 becomes 0444 | 0200 | 0022 = 0666; with mode 0444 a file of 0755
    // becomes 0555. Write bits the file already has are not taken away by a mode that names fewer:
    // 0666 stays 0666 for mode 0644.
    mode_t bits = info.st_mode & 07777;
    if ((mode & 0222) != 0)
        bits |= S_IWUSR | (mode & 0022);
    else
        bits &= ~mode_t(0222);
    if (XoSChangeMode(host, bits) != 0) {
        StoreHostError();
        return false;
    }
    return true;
}

XoIOHandle* XoWindowsSystem::openFile(XoStringRef path, uint32_t mode) {
    return openFileEx(path, mode, false);
}

XoIOHandle* XoWindowsSystem::openDevice(XoStringRef path, uint32_t mode) {
    // The same route as openFile: openFileEx tells a device by its path, not by the function it
    // was opened through.
    return openFileEx(path, mode, false);
}

XoIOHandle* XoWindowsSystem::openFileEx(XoStringRef path, uint32_t mode, bool may_map) {
    // Whatever this handle reads, or the file it replaces, holds every byte written so far.
    XoIOSettleAllPendingWrites();
    std::string host;
    std::string text;
    bool serial = false;
    {
        char* utf8 = nullptr;
        if (!XoStringConvertToUTF8String(path, utf8)) return nullptr;
        text.assign(utf8);
        XoMemoryDeleteArray(utf8);
    }
    // The port name is tried first and, when it is one, host receives the device to open;
    // otherwise the text is converted like a file path.
    if (XoWin32CommPortDevice(text, host)) {
        serial = true;
    } else if (!XoWindowsHostPath(path, host)) {
        StoreHostError();
        return nullptr;
    }
    // From here on a serial port and a path below /dev are treated alike: not created, not
    // truncated, and not made the controlling terminal of the process.
    bool device = serial || IsDevicePath(host);
    // Opened without waiting: a named pipe would wait for its other end forever (and a serial
    // line for its carrier); what is not a stream reads and writes blocking again below.
    int flags = FlagsOfMode(mode, device) | O_CLOEXEC | O_NONBLOCK | (device ? O_NOCTTY : 0);
    // Writes inside a confined folder follow no link.
    int descriptor = mode == kXoFileOpenRead || device ? open(host.c_str(), flags, 0666)
                                                       : XoSOpenForWriting(host, flags, 0666);
    if (descriptor < 0) {
        StoreHostError();
        return nullptr;
    }
    // A folder is no file: it opens for nothing (the host would let it be read as empty).
    struct stat opened {};
    // Asks about the open descriptor and not the path, so the answer holds for the very thing that
    // was opened, even if the path is given to another file meanwhile.
    bool known = fstat(descriptor, &opened) == 0;
    if (known && S_ISDIR(opened.st_mode)) {
        // The error number is passed explicitly, so the close before it cannot disturb what is
        // stored.
        close(descriptor);
        StoreHostError(EISDIR);
        return nullptr;
    }
    bool regular = known && S_ISREG(opened.st_mode);
    if (mode == kXoFileOpenAppendWithRead && (device || !regular)) {
        close(descriptor);
        StoreHostError(EINVAL);
        return nullptr;
    }
    // A named pipe, a socket or a terminal is read like a pipe: what has arrived, never
    // waiting. Only the serial ports named "COMn:" take the serial settings; any other terminal
    // (the engine's own among them) is left as it is.
    bool stream = known && (S_ISFIFO(opened.st_mode) || S_ISSOCK(opened.st_mode) ||
                            (device && !serial && isatty(descriptor)));
    if (serial) {
        // These settings apply when the script has set none, or when its text cannot be converted.
        std::string control = "baud=9600 parity=N data=8 stop=1";
        if (Xoserialcontrolstring != nullptr) {
            char* utf8 = nullptr;
            if (XoStringConvertToUTF8String(Xoserialcontrolstring, utf8)) {
                control.assign(utf8);
                XoMemoryDeleteArray(utf8);
            }
        }
        if (const char* failure = XoWin32ConfigureCommPort(descriptor, control)) {
            // Stored before the close, which may change errno; a refusal that left errno at 0 is
            // recorded as EINVAL so that it does not read as success.
            StoreHostError(errno == 0 ? EINVAL : errno);
            close(descriptor);
            XoResultSetCString(failure);
            return nullptr;
        }
        // Writes wait at most two seconds for the port to take them.
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
        // A serial port leaves here with its handle not marked as a stream, so the mapping and
        // buffering choices below do not concern it.
        return XoIOHandleCreateForDescriptor(descriptor, false);
    }
    // (A regular file never waits: its flag can stay.)
    if (!stream && !regular) fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    struct stat info {};
    // Only a regular file of 1 to 4294967295 bytes is mapped: the host refuses an empty mapping,
    // and the mapped handle takes a 32-bit length. If the mapping fails, the file is read through
    // its descriptor instead, so this is not an error.
    if (mode == kXoFileOpenRead && may_map && !device && fstat(descriptor, &info) == 0 &&
        S_ISREG(info.st_mode) && info.st_size > 0 && uint64_t(info.st_size) <= UINT32_MAX) {
        void* view = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (view != MAP_FAILED) {
            XoIOHandle* mapped = XoIOHandleCreateForMapping(view, uint32_t(info.st_size));
            // A mapping outlives its descriptor, so the descriptor can go at once. The view then
            // belongs to the handle; if no handle could be made, it has to be unmapped here.
            close(descriptor);
            if (mapped == nullptr) munmap(view, size_t(info.st_size));
            return mapped;
        }
    }
    // Writes to a regular file gather in a buffer; devices and streams get each write at once.
    if (!stream && !device && mode != kXoFileOpenRead && regular)
        return XoIOHandleCreateForBufferedFile(descriptor, (flags & O_APPEND) != 0);
    return XoIOHandleCreateForDescriptor(descriptor, stream);
}

bool XoWindowsSystem::getTemporaryFileName(XoStringRef& r_path) {
    std::string host;
    // A failure is reported as an empty path with success, so the caller has to test the text and
    // not just the answer.
    if (!XoWin32CreateTemporaryFile(host)) return XoStringCopy(kXoEmptyString, r_path);
    return XoWindowsPathFromHost(host, r_path);
}

bool XoWindowsSystem::listFolderEntries(XoStringRef folder, XoFolderEntryCallback callback, void* context) {
    // The sizes listed count every byte written so far.
    XoIOSettleAllPendingWrites();
    std::string host = ".";
    // A null or empty folder lists the current one, through the "." set above.
    if (folder != nullptr && !XoStringIsEmpty(folder) && !XoWindowsHostPath(folder, host)) return false;
    DIR* listing = opendir(host.c_str());
    if (listing == nullptr) {
        StoreHostError();
        return false;
    }
    bool going = true;
    // Keeps the root from giving "//name": "/" is used as it is, "/tmp" becomes "/tmp/".
    std::string base = host.back() == '/' ? host : host + "/";
    while (going) {
        errno = 0;
        struct dirent* entry = readdir(listing);
        if (entry == nullptr) break;
        // The entry ".." is passed on to the callback, which decides about it; CollectEntry drops
        // it.
        if (std::strcmp(entry->d_name, ".") == 0) continue;
        std::string path = base + entry->d_name;
        struct stat info {};
        // stat describes what a link points to; for a broken link lstat describes the link itself.
        // An entry that vanished since it was read is still listed, with zeros for its details.
        if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0) info = {};
        XoAutoRef<XoString> name;
        if (!StringOfUtf8(entry->d_name, name.out())) {
            // Out of memory the listing would be short: a failure, not a shorter success.
            if (XoErrorIsPendingOutOfMemory()) {
                going = false;
                break;
            }
            XoErrorReset();
            // A name that cannot be made into a string is listed as an empty name instead of
            // ending the listing.
            name.reset(XoValueRetainAs(kXoEmptyString));
        }
        bool is_folder = S_ISDIR(info.st_mode);
        // The record borrows its name, which is released when this turn of the loop ends; a
        // callback that wants to keep the name must retain it. The size of a folder is given as 0.
        XoFolderEntry record = {
            name.get(),
            is_folder ? 0 : uint64_t(info.st_size),
            CreationTime(path.c_str(), info),
            Seconds(info.st_mtim),
            Seconds(info.st_atim),
            IsReadOnlyMode(info.st_mode) ? 0555u : 0777u,
            is_folder,
            uint32_t(info.st_uid),
            uint32_t(info.st_gid),
        };
        // A callback that answers false stops the loop and also becomes the answer of the
        // function, so stopping early counts as a failed listing.
        going = callback(context, record);
    }
    closedir(listing);
    return going;
}

bool XoWindowsSystem::pathToNative(XoStringRef path, XoStringRef& r_native) {
    return XoStringCopy(path, r_native);
}

bool XoWindowsSystem::pathFromNative(XoStringRef native, XoStringRef& r_path) {
    return XoStringCopy(native, r_path);
}

// Makes a path absolute but does not tidy it: "a/b" in the folder "/work" is joined as it stands,
// and XoSystemResolvePath normalizes the outcome. The path need not exist; resolveExisting adds
// that test.
bool XoWindowsSystem::resolveNativePath(XoStringRef path, XoStringRef& r_resolved) {
    uint32_t length = XoStringGetLength(path);
    if (length == 0) return getCurrentFolder(r_resolved);
    XoUnichar first = XoStringGetCharAtIndex(path, 0);
    // A letter and a colon are enough, so "C:temp" counts as a drive path as well and is not
    // joined to the current folder.
    bool drive = length >= 2 && XoStringGetCharAtIndex(path, 1) == ':' &&
                 ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'));
    // Rooted paths, drives, shares and device names stand as they are.
    if (first == '/' || drive || IsDeviceName(path)) return XoStringCopy(path, r_resolved);
    XoAutoRef<XoString> folder;
    if (!getCurrentFolder(folder.out())) return false;
    return XoPathJoin(folder.get(), path, r_resolved);
}

bool XoWindowsSystem::longFilePath(XoStringRef path, XoStringRef& r_long) {
    XoAutoRef<XoString> resolved;
    if (!resolveExisting(path, resolved.out())) return false;
    uint32_t length = XoStringGetLength(resolved.get());
    // One trailing "/" is cut off, but the length test keeps the root "/" whole.
    if (length > 1 && XoStringGetCharAtIndex(resolved.get(), length - 1) == '/')
        return XoStringCopySubstring(resolved.get(), {0, length - 1}, r_long);
    r_long = resolved.take();
    return true;
}

// Names have no short form here: the short path is the resolved path, which must exist.
bool XoWindowsSystem::shortFilePath(XoStringRef path, XoStringRef& r_short) {
    return resolveExisting(path, r_short);
}

// The absolute form of a path that names something; false (with the error stored) otherwise.
bool XoWindowsSystem::resolveExisting(XoStringRef path, XoStringRef& r_resolved) {
    XoAutoRef<XoString> resolved;
    if (!resolveNativePath(path, resolved.out())) return false;
    struct stat info {};
    // The test uses the resolved path, and r_resolved is set only after it has passed, so a caller
    // gets no path on failure.
    if (!StatOf(resolved.get(), info)) {
        StoreHostError();
        return false;
    }
    r_resolved = resolved.take();
    return true;
}

// --- engine-side functions -------------------------------------------------------------------

namespace {

// The resolved native form of an engine path.
bool NativeOf(XoStringRef path, XoStringRef& r_native) {
    XoAutoRef<XoString> resolved;
    if (!XoSystemResolvePath(path, resolved.out())) return false;
    return XoSystemGet()->pathToNative(resolved.get(), r_native);
}

// Runs an interface operation on the resolved path, or answers false without calling it when the
// path cannot be resolved. The string is released on return, so the operation must not keep it. An
// empty path arrives as the current folder, because resolveNativePath turns it into that.
template <typename Operation> bool WithNative(XoStringRef path, Operation operation) {
    XoAutoRef<XoString> native;
    if (!NativeOf(path, native.out())) return false;
    return operation(native.get());
}

// Turns a native answer into engine form in place.
bool FromNative(XoStringRef native, XoStringRef& r_path) {
    // Takes over the caller's reference and releases it on return, whether or not the conversion
    // works. Callers therefore pass a raw reference they own and must not release or use it
    // afterwards.
    XoAutoRef<XoString> held(native);
    return XoSystemGet()->pathFromNative(held.get(), r_path);
}

// Filled by CollectEntry and read by XoSystemListFolder. The same index in names, keys and, for a
// detailed listing, details belongs to one entry. The strings are held by retained references,
// which XoSystemListFolder has to release on each way out.
struct Listing {
    bool files;
    bool detailed;
    bool utf8;
    std::vector<XoStringRef> names;
    // The entry names as listed (the encoded names of a detailed listing sort by these).
    std::vector<XoStringRef> keys;
    std::vector<std::string> details;
    bool failed = false;
};

bool CollectEntry(void* context, const XoFolderEntry& entry) {
    auto& listing = *static_cast<Listing*>(context);
    // Skipped here because XoSystemListFolder writes ".." itself, at the head of a list of
    // folders.
    if (XoStringIsEqualToCString(entry.name, "..", kXoStringOptionsExact)) return true;
    // Drops the kind not asked for: with files true a folder is passed over, with files false a
    // file is. Answering true moves on to the next entry, while false would end the whole listing.
    if (entry.folder == listing.files) return true;
    XoAutoRef<XoString> name;
    if (listing.detailed) {
        XoAutoRef<XoString> composed;
        // The name is composed before it is encoded, so an accented letter stored as a letter and
        // a separate accent gives the same encoded text as the single character.
        if (!XoStringNormalizedCopyNFC(entry.name, composed.out()) ||
            !XoUrlEncode(composed.get(), listing.utf8, name.out())) {
            listing.failed = true;
            return false;
        }
        // Large enough for the longest line: a 20-digit size, five 10-digit numbers, three octal
        // digits and ten commas come to 83 characters and the closing zero.
        char fields[96];
        // The owner and group fields hold the numeric ids (an installer checks who owns a folder
        // before it writes into it).
        std::snprintf(fields, sizeof fields, ",%llu,,%u,%u,%u,,%u,%u,%03o,",
                      static_cast<unsigned long long>(entry.size), entry.creation_time,
                      entry.modification_time, entry.access_time, entry.owner, entry.group,
                      entry.permissions);
        listing.details.emplace_back(fields);
    } else {
        // A plain listing is one name a line: a name holding a line feed (a host allows it,
        // the engine's paths never make one) would read as two entries, so it is left out.
        uint32_t at = 0;
        if (XoStringFirstIndexOfChar(entry.name, '\n', 0, kXoStringOptionsExact, at)) return true;
        name.reset(XoValueRetainAs(entry.name));
    }
    // No early return lies between the adding of the details and these two lines, which keeps the
    // vectors in step.
    listing.keys.push_back(XoValueRetainAs(entry.name));
    listing.names.push_back(name.take());
    return true;
}

} // namespace

bool XoSystemInitialize() {
    // The pointer is set before initialize runs, so code that calls XoSystemGet during the start
    // finds the object and does not start it again. A repeated call keeps the object but runs
    // initialize once more.
    if (Xosysteminterface == nullptr) Xosysteminterface = new XoWindowsSystem;
    if (!Xosysteminterface->initialize()) return false;
    Xosysteminterface->setErrno(int(XoSErrorCodeFromErrno(errno)));
    return true;
}

XoSystemInterface* XoSystemGet() {
    if (Xosysteminterface == nullptr) XoSystemInitialize();
    // The interface is returned even when its start failed; callers get no sign of that here.
    return Xosysteminterface;
}

void XoSystemFinalize() {
    // The object is finalized but not deleted, and the pointer stays set, so a later XoSystemGet
    // answers the same object without starting it again.
    if (Xosysteminterface != nullptr) Xosysteminterface->finalize();
}

bool XoSystemResolvePath(XoStringRef path, XoStringRef& r_resolved) {
    XoAutoRef<XoString> native;
    XoAutoRef<XoString> absolute;
    XoAutoRef<XoString> engine;
    if (!XoSystemGet()->pathToNative(path, native.out()) ||
        !XoSystemGet()->resolveNativePath(native.get(), absolute.out()) ||
        !XoSystemGet()->pathFromNative(absolute.get(), engine.out()))
        return false;
    // Normalized last, on the absolute path, because a leading ".." has a meaning only once the
    // current folder stands in front of it.
    return XoPathNormalize(engine.get(), r_resolved);
}

XoIOHandle* XoSystemOpenFile(XoStringRef path, uint32_t mode, bool may_map, bool device, int64_t offset) {
    XoAutoRef<XoString> native;
    // Also makes the path independent of later changes of the current folder.
    if (!NativeOf(path, native.out())) return nullptr;
    XoIOHandle* handle = device ? XoSystemGet()->openDevice(native.get(), mode)
                                : XoSystemGet()->openFileEx(native.get(), mode, may_map && Xommap);
    if (handle == nullptr) return nullptr;
    // The append modes start at the end of the file and pay no heed to offset. In the other modes
    // an offset of 0 makes no seek at all, so something that cannot be positioned, such as a pipe,
    // is left alone.
    if (mode == kXoFileOpenAppend || mode == kXoFileOpenAppendWithRead)
        handle->seek(0, kXoIOOriginEnd);
    else if (offset != 0)
        handle->seek(offset, kXoIOOriginStart);
    return handle;
}

bool XoSystemDeleteFile(XoStringRef path) {
    return WithNative(path, [](XoStringRef native) { return XoSystemGet()->deleteFile(native); });
}

bool XoSystemPathExists(XoStringRef path, bool file) {
    // Must come before the path is resolved: the empty path would turn into the current folder,
    // which exists, and the question for a folder would be answered with true.
    if (XoStringIsEmpty(path)) return false;
    return WithNative(path, [file](XoStringRef native) {
        return file ? XoSystemGet()->fileExists(native) : XoSystemGet()->folderExists(native);
    });
}

bool XoSystemCreateFolder(XoStringRef path) {
    return WithNative(path, [](XoStringRef native) { return XoSystemGet()->createFolder(native); });
}

bool XoSystemDeleteFolder(XoStringRef path) {
    return WithNative(path, [](XoStringRef native) { return XoSystemGet()->deleteFolder(native); });
}

bool XoSystemSetCurrentFolder(XoStringRef path) {
    return WithNative(path, [](XoStringRef native) { return XoSystemGet()->setCurrentFolder(native); });
}

bool XoSystemFileIsReadOnly(XoStringRef path) {
    return WithNative(path, [](XoStringRef native) { return XoSystemGet()->fileIsReadOnly(native); });
}

bool XoSystemChangePermissions(XoStringRef path, uint16_t mode) {
    return WithNative(path,
                      [mode](XoStringRef native) { return XoSystemGet()->changePermissions(native, mode); });
}

bool XoSystemResolveAlias(XoStringRef alias, XoStringRef& r_target) {
    return WithNative(alias, [&r_target](XoStringRef native) {
        XoStringRef target = nullptr;
        // FromNative runs only after the operation succeeded, so it is never handed the null that
        // target starts with.
        return XoSystemGet()->resolveAlias(native, target) && FromNative(target, r_target);
    });
}

bool XoSystemLongFilePath(XoStringRef path, XoStringRef& r_long) {
    return WithNative(path, [&r_long](XoStringRef native) {
        XoStringRef found = nullptr;
        return XoSystemGet()->longFilePath(native, found) && FromNative(found, r_long);
    });
}

bool XoSystemShortFilePath(XoStringRef path, XoStringRef& r_short) {
    return WithNative(path, [&r_short](XoStringRef native) {
        XoStringRef found = nullptr;
        return XoSystemGet()->shortFilePath(native, found) && FromNative(found, r_short);
    });
}

bool XoSystemCreateAlias(XoStringRef target, XoStringRef alias) {
    XoAutoRef<XoString> to;
    XoAutoRef<XoString> at;
    // Both paths are resolved against the current folder, so the alias is given an absolute target
    // and not one relative to its own folder.
    return NativeOf(target, to.out()) && NativeOf(alias, at.out()) &&
           XoSystemGet()->createAlias(to.get(), at.get());
}

bool XoSystemRenameFile(XoStringRef old_path, XoStringRef new_path) {
    XoAutoRef<XoString> from;
    XoAutoRef<XoString> to;
    // With either path unresolved nothing is moved.
    return NativeOf(old_path, from.out()) && NativeOf(new_path, to.out()) &&
           XoSystemGet()->renameFileOrFolder(from.get(), to.get());
}

bool XoSystemGetCurrentFolder(XoStringRef& r_folder) {
    XoStringRef native = nullptr;
    if (!XoSystemGet()->getCurrentFolder(native)) {
        // Only a lack of memory makes this false; for other failures the pending error is dropped
        // and the empty string tells the caller.
        if (XoErrorIsPendingOutOfMemory()) return false;
        XoErrorReset();
        return XoStringCopy(kXoEmptyString, r_folder);
    }
    return FromNative(native, r_folder);
}

bool XoSystemGetStandardFolder(XoStringRef name, XoStringRef& r_folder) {
    XoStringRef native = nullptr;
    // The name is a keyword or a number and not a path, so it goes to the interface without being
    // resolved; only the answer is converted.
    return XoSystemGet()->getStandardFolder(name, native) && FromNative(native, r_folder);
}

bool XoSystemListFolder(XoStringRef folder, bool files, bool detailed, bool utf8, XoStringRef& r_listing) {
    XoAutoRef<XoString> native;
    // For a null folder native stays null, which listFolderEntries takes as the current folder.
    if (folder != nullptr && !NativeOf(folder, native.out())) return false;
    Listing listing{files, detailed, utf8, {}, {}, {}};
    bool listed = XoSystemGet()->listFolderEntries(native.get(), CollectEntry, &listing);
    auto release = [&listing] {
        for (XoStringRef name : listing.names)
            XoValueRelease(name);
        for (XoStringRef key : listing.keys)
            XoValueRelease(key);
    };
    // A listing that broke off may already have collected entries, so their references are
    // released on this way out too.
    if (!listed || listing.failed) {
        release();
        return false;
    }
    // Sorted by name, so that a listing reads the same on every file system.
    std::vector<size_t> order(listing.names.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    // Sorts indexes instead of the entries, so the parallel vectors stay as they are: for the
    // names "b", "a" the order {0, 1} becomes {1, 0}. The keys are compared, not the encoded
    // names, so a plain and a detailed listing put their entries in the same order.
    std::sort(order.begin(), order.end(), [&listing](size_t a, size_t b) {
        return XoStringCompareTo(listing.keys[a], listing.keys[b], kXoStringOptionsExact) < 0;
    });
    XoAutoRef<XoString> text;
    bool built = XoStringCreateMutable(0, text.out());
    if (built && !files) built = XoStringAppendNativeChars(text.get(), "..", 2);
    for (size_t index : order) {
        if (!built) break;
        // The line feed goes in front of a line, and not before the first, so the text does not
        // end in one: two folders give "..", "bin" and "lib" with two line feeds between them.
        if (!XoStringIsEmpty(text.get())) built = XoStringAppendChar(text.get(), '\n');
        built = built && XoStringAppend(text.get(), listing.names[index]);
        if (built && detailed) {
            const std::string& fields = listing.details[index];
            built = XoStringAppendNativeChars(text.get(), fields.data(), uint32_t(fields.size()));
        }
    }
    // The text holds its own characters by now, and this runs whether or not it was built in full.
    release();
    return built && XoStringCopy(text.get(), r_listing);
}

bool XoSystemGetTemporaryFileName(XoStringRef& r_path) {
    return XoSystemGet()->getTemporaryFileName(r_path);
}

uint16_t XoSystemGetUMask() {
    // The mask is learned by setting one: the first call puts in 0 and answers the old mask, and
    // the second puts that back. Between the two calls the mask of the process is 0, so nothing
    // that creates files belongs there.
    uint16_t mask = XoSystemGet()->umask(0);
    XoSystemGet()->umask(mask);
    return mask;
}

uint16_t XoSystemSetUMask(uint16_t mask) {
    return XoSystemGet()->umask(mask);
}

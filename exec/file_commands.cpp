// The file and folder commands of the script language: creating, deleting and renaming files
// and folders, the existence tests, the listings of a folder and the default folder. Paths are
// engine paths ("/" separators); relative ones are taken from the process's working folder,
// which is the default folder. Every operation checks disk access first. A refused or
// impossible call is an execution error; a failure the script can recover from is a text in
// "the result", and success empties the result.
#include "exec/file_commands.h"

#include "exec/library_files.h"
#include "foundation/io/byte_filters.h"
#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kCantCreateFolder = "can't create that directory";
constexpr const char* kCantDelete = "can't delete that file";
constexpr const char* kCantRename = "can't rename file";
constexpr const char* kCantOpenFolder = "can't open directory";

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// After a failed call of the system layer: running out of memory stops the statement (true);
// any other failure is one the caller reports softly, so its pending error is dropped.
bool FailedHard(XoExecContext& context) {
    if (XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoOutOfMemoryErrorTypeInfo) {
        Fail(context);
        return true;
    }
    XoErrorReset();
    return false;
}

// The soft failure of a command: its text in the result, unless memory ran out.
void SoftFailure(XoExecContext& context, const char* text) {
    if (!FailedHard(context)) context.setResultCString(text);
}

// The path without a trailing "/" (a lone "/" stays), so that "a/" names the folder "a".
bool WithoutTrailingSeparator(XoStringRef path, XoStringRef& r_path) {
    uint32_t length = XoStringGetLength(path);
    if (length > 1 && XoStringGetCharAtIndex(path, length - 1) == '/')
        return XoStringCopySubstring(path, {0, length - 1}, r_path);
    return XoStringCopy(path, r_path);
}

// The host's text of an engine path (validated by the system layer).
bool HostText(XoStringRef path, std::string& r_text) {
    XoAutoRef<XoString> native;
    if (!XoSFilePathToNative(path, native.out())) return false;
    char* text = nullptr;
    if (!XoStringConvertToUTF8String(native.get(), text)) return false;
    r_text.assign(text);
    XoMemoryDeleteArray(text);
    return true;
}

// The type of what is at the path (links followed); false when nothing is there.
bool PathType(XoStringRef path, bool follow_links, XoSFileType& r_type) {
    XoSFileType type = kXoSFileTypeFile;
    if (!XoSFileGetType(path, follow_links, type)) return false;
    r_type = type;
    return true;
}

// Whether a file (or a folder) is at the path; the empty path names nothing. False with the
// status at error when memory ran out.
bool PathExists(XoExecContext& context, XoStringRef path, bool folder, bool& r_exists) {
    if (XoStringIsEmpty(path)) {
        r_exists = false;
        return true;
    }
    XoAutoRef<XoString> trimmed;
    if (!WithoutTrailingSeparator(path, trimmed.out())) {
        Fail(context);
        return false;
    }
    XoSFileType type = kXoSFileTypeFile;
    if (!PathType(trimmed.get(), true, type)) {
        if (FailedHard(context)) return false;
        r_exists = false;
        return true;
    }
    r_exists = (type == kXoSFileTypeDirectory) == folder;
    return true;
}

void EvalExists(XoExecContext& context, XoStringRef path, bool folder, bool negated, bool& r_result) {
    if (!context.ensureDiskAllowed()) return;
    bool exists = false;
    if (!PathExists(context, path, folder, exists)) return;
    r_result = exists != negated;
}

// "folder/name", without doubling a separator the folder ends with.
bool JoinPath(XoStringRef folder, XoStringRef name, XoStringRef& r_path) {
    uint32_t length = XoStringGetLength(folder);
    if (length > 0 && XoStringGetCharAtIndex(folder, length - 1) == '/')
        return XoStringCreateWithStrings(r_path, folder, name);
    return XoStringCreateWithStringsAndSeparator(r_path, '/', folder, name);
}

// The fields of a detailed listing line after the name: the size, an empty field, the
// creation (the host keeps the last status change), modification and access times in whole
// seconds, three empty fields, the permission bits in three octal digits and an empty last
// field. A folder's size is 0.
bool AppendDetails(XoStringRef line, XoStringRef path, bool folder) {
    std::string host;
    struct stat info {};
    if (!HostText(path, host)) return false;
    if (stat(host.c_str(), &info) != 0) info = {};
    char fields[128];
    int written = std::snprintf(fields, sizeof fields, ",%lld,,%lld,%lld,%lld,,,,%03o,",
                                folder ? 0LL : static_cast<long long>(info.st_size),
                                static_cast<long long>(info.st_ctime), static_cast<long long>(info.st_mtime),
                                static_cast<long long>(info.st_atime), static_cast<unsigned>(info.st_mode & 0777));
    if (written < 0 || static_cast<size_t>(written) >= sizeof fields) return XoErrorThrowGeneric(nullptr);
    return XoStringAppendNativeChars(line, fields, static_cast<uint32_t>(written));
}

// The listing of the folder (the default folder when it is null or empty): its files, or its
// folders after a ".." line, one a line, sorted by name so that a listing reads the same on
// every host. Detailed lines carry the name URL-encoded from its native or UTF-8 form. A folder
// that cannot be listed (missing, or no folder) gives the empty listing, without the ".." line;
// false only when memory runs out.
bool ListFolder(XoStringRef folder, bool files, bool detailed, bool utf8, XoStringRef& r_listing) {
    XoAutoRef<XoString> where;
    if (folder != nullptr && !XoStringIsEmpty(folder)) {
        if (!XoStringCopy(folder, where.out())) return false;
    } else if (!XoStringCreateWithCString(".", where.out())) {
        return false;
    }
    XoAutoRef<XoString> listing;
    if (!XoStringCreateMutable(0, listing.out())) return false;
    if (!files && !XoStringAppendNativeChars(listing.get(), "..", 2)) return false;

    XoAutoRef<XoProperList> entries;
    if (!XoSFileGetDirectoryEntries(where.get(), entries.out())) {
        if (XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoOutOfMemoryErrorTypeInfo) return false;
        XoErrorReset();
        return XoStringCopy(kXoEmptyString, r_listing);
    }
    std::vector<XoStringRef> names;
    uint32_t count = XoProperListGetLength(entries.get());
    names.reserve(count);
    for (uint32_t i = 0; i < count; i++)
        names.push_back(static_cast<XoStringRef>(XoProperListFetchElementAtIndex(entries.get(), i)));
    std::sort(names.begin(), names.end(), [](XoStringRef a, XoStringRef b) {
        return XoStringCompareTo(a, b, kXoStringOptionsExact) < 0;
    });

    for (XoStringRef name : names) {
        XoAutoRef<XoString> path;
        if (!JoinPath(where.get(), name, path.out())) return false;
        // An entry whose type cannot be read (a dangling link) is listed as a file.
        XoSFileType type = kXoSFileTypeFile;
        if (!PathType(path.get(), true, type)) {
            if (XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoOutOfMemoryErrorTypeInfo) return false;
            XoErrorReset();
        }
        bool is_folder = type == kXoSFileTypeDirectory;
        if (is_folder == files) continue;
        if (!XoStringIsEmpty(listing.get()) && !XoStringAppendChar(listing.get(), '\n')) return false;
        if (!detailed) {
            if (!XoStringAppend(listing.get(), name)) return false;
            continue;
        }
        XoAutoRef<XoString> encoded;
        if (!XoUrlEncode(name, utf8, encoded.out()) || !XoStringAppend(listing.get(), encoded.get()) ||
            !AppendDetails(listing.get(), path.get(), is_folder))
            return false;
    }
    return XoStringCopy(listing.get(), r_listing);
}

void EvalListing(XoExecContext& context, XoStringRef folder, bool files, bool detailed, bool utf8,
                 XoStringRef& r_string) {
    if (!context.ensureDiskAllowed()) return;
    XoStringRef listing = nullptr;
    if (!ListFolder(folder, files, detailed, utf8, listing)) {
        Fail(context);
        return;
    }
    r_string = listing;
}

// Renames without replacing: a target that exists already is left alone and the rename fails.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without the atomic form: test first, then rename.
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

void XoFilesExecCreateFolder(XoExecContext& context, XoStringRef name) {
    if (!context.ensureDiskAllowed()) return;
    if (XoSFileCreateDirectory(name)) {
        context.clearResult();
        return;
    }
    SoftFailure(context, kCantCreateFolder);
}

// A file is deleted (a link is deleted itself, never its target); a folder, which must be
// empty, is removed. Files the engine has open are held in its table of open files, which this
// build does not have yet, so there is nothing to close first.
void XoFilesExecDeleteFile(XoExecContext& context, XoStringRef name) {
    if (!context.ensureDiskAllowed()) return;
    XoAutoRef<XoString> path;
    if (!WithoutTrailingSeparator(name, path.out())) {
        Fail(context);
        return;
    }
    XoSFileType type = kXoSFileTypeFile;
    if (XoStringIsEmpty(path.get()) || !PathType(path.get(), false, type)) {
        SoftFailure(context, kCantDelete);
        return;
    }
    bool deleted = type == kXoSFileTypeDirectory ? XoSFileDeleteDirectory(path.get()) : XoSFileDelete(path.get());
    if (deleted) {
        context.clearResult();
        return;
    }
    SoftFailure(context, kCantDelete);
}

void XoFilesExecRename(XoExecContext& context, XoStringRef old_path, XoStringRef new_path) {
    if (!context.ensureDiskAllowed()) return;
    std::string from;
    std::string to;
    if (XoStringIsEmpty(old_path) || XoStringIsEmpty(new_path) || !HostText(old_path, from) ||
        !HostText(new_path, to) || !RenameWithoutReplacing(from, to)) {
        SoftFailure(context, kCantRename);
        return;
    }
    context.clearResult();
}

void XoFilesEvalThereIsAFile(XoExecContext& context, XoStringRef path, bool& r_result) {
    EvalExists(context, path, false, false, r_result);
}

void XoFilesEvalThereIsNotAFile(XoExecContext& context, XoStringRef path, bool& r_result) {
    EvalExists(context, path, false, true, r_result);
}

void XoFilesEvalThereIsAFolder(XoExecContext& context, XoStringRef path, bool& r_result) {
    EvalExists(context, path, true, false, r_result);
}

void XoFilesEvalThereIsNotAFolder(XoExecContext& context, XoStringRef path, bool& r_result) {
    EvalExists(context, path, true, true, r_result);
}

void XoFilesEvalFilesOrFolders(XoExecContext& context, XoStringRef folder, bool files, bool detailed, bool utf8,
                               XoStringRef& r_string) {
    EvalListing(context, folder, files, detailed, utf8, r_string);
}

void XoPropertyEvalFiles(XoExecContext& context, XoStringRef& r_string) {
    EvalListing(context, nullptr, true, false, false, r_string);
}

void XoPropertyEvalFolders(XoExecContext& context, XoStringRef& r_string) {
    EvalListing(context, nullptr, false, false, false, r_string);
}

void XoPropertyEvalLongFiles(XoExecContext& context, XoStringRef& r_string) {
    EvalListing(context, nullptr, true, true, false, r_string);
}

void XoPropertyEvalLongFolders(XoExecContext& context, XoStringRef& r_string) {
    EvalListing(context, nullptr, false, true, false, r_string);
}

void XoFilesGetDefaultFolder(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    if (!context.ensureDiskAllowed()) return;
    XoStringRef folder = nullptr;
    if (!XoSFileGetCurrentDirectory(folder)) {
        FailedHard(context);
        Fail(context);
        return;
    }
    if (XoStringIsEmpty(folder)) {
        XoValueRelease(folder);
        Fail(context);
        return;
    }
    r_value = folder;
}

void XoFilesSetDefaultFolder(XoExecContext& context, XoNameRef, XoStringRef value) {
    if (!context.ensureDiskAllowed()) return;
    std::string host;
    if (XoStringIsEmpty(value) || !HostText(value, host) || chdir(host.c_str()) != 0) {
        SoftFailure(context, kCantOpenFolder);
        return;
    }
    context.clearResult();
}

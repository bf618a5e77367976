// The file and folder commands of the script language: creating, deleting and renaming files
// and folders, the existence tests, the listings of a folder, the default folder, special
// folders, long and short paths, aliases, temporary names and disk facts. Paths are engine
// paths ("/" separators); relative ones are taken from the process's working folder, which is
// the default folder. Every operation but tempName and diskSpace checks disk access first. A
// refused or
// impossible call is an execution error; a failure the script can recover from is a text in
// "the result", and success empties the result.
#include "exec/file_commands.h"

#include "exec/library_files.h"
#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"

#include <unistd.h>

#include <cerrno>
#include <string>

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
    if (XoErrorIsPendingOutOfMemory()) {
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

// Whether a file (or a folder) is at the path; the empty path names nothing. The path is
// resolved first (".." against the component before it, as the system interface does), so
// "sub/../x" names "x" whether or not "sub" exists. A link counts as what it leads to, a link
// that leads nowhere as a file. False with the status at error when memory ran out.
bool PathExists(XoExecContext& context, XoStringRef path, bool folder, bool& r_exists) {
    if (XoStringIsEmpty(path)) {
        r_exists = false;
        return true;
    }
    XoAutoRef<XoString> resolved;
    XoAutoRef<XoString> trimmed;
    if (!XoSystemResolvePath(path, resolved.out())) {
        if (FailedHard(context)) return false;
        r_exists = false;
        return true;
    }
    if (!WithoutTrailingSeparator(resolved.get(), trimmed.out())) {
        Fail(context);
        return false;
    }
    // Nothing there is the common answer: it is found without an error made and dropped.
    XoSFileType type = kXoSFileTypeFile;
    bool found = false;
    if (!XoSFileFindType(trimmed.get(), true, found, type)) {
        if (FailedHard(context)) return false;
        r_exists = false;
        return true;
    }
    r_exists = found && (type == kXoSFileTypeDirectory) == folder;
    return true;
}

void EvalExists(XoExecContext& context, XoStringRef path, bool folder, bool negated, bool& r_result) {
    if (!context.ensureDiskAllowed()) return;
    bool exists = false;
    if (!PathExists(context, path, folder, exists)) return;
    r_result = exists != negated;
}

// The listing of the folder (the default folder when it is null or empty) through the system
// interface. A folder that cannot be listed (missing, or no folder) gives the empty listing,
// without the ".." line; false only when memory runs out.
bool ListFolder(XoStringRef folder, bool files, bool detailed, bool utf8, XoStringRef& r_listing) {
    XoStringRef where = folder != nullptr && !XoStringIsEmpty(folder) ? folder : nullptr;
    if (XoSystemListFolder(where, files, detailed, utf8, r_listing)) return true;
    if (XoErrorIsPendingOutOfMemory()) return false;
    XoErrorReset();
    return XoStringCopy(kXoEmptyString, r_listing);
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

using PathForm = bool (*)(XoStringRef, XoStringRef&);

void EvalPathForm(XoExecContext& context, XoStringRef path, PathForm form, XoStringRef& r_string) {
    if (!context.ensureDiskAllowed()) return;
    XoStringRef found = nullptr;
    if (!XoStringIsEmpty(path) && form(path, found)) {
        context.clearResult();
        r_string = found;
        return;
    }
    if (FailedHard(context)) return;
    if (!context.setResultCString("can't get")) return;
    if (!XoStringCopy(kXoEmptyString, r_string)) Fail(context);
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
    // A file the script forgot to close is closed first (the name as it was opened).
    if (type != kXoSFileTypeDirectory) XoFilesCloseOpenFile(name);
    bool deleted =
        type == kXoSFileTypeDirectory ? XoSFileDeleteDirectory(path.get()) : XoSFileDelete(path.get());
    if (deleted) {
        context.clearResult();
        return;
    }
    SoftFailure(context, kCantDelete);
}

void XoFilesExecRename(XoExecContext& context, XoStringRef old_path, XoStringRef new_path) {
    if (!context.ensureDiskAllowed()) return;
    // A target that exists already is left alone and the rename fails; across file systems a
    // file is copied and the original deleted.
    if (XoStringIsEmpty(old_path) || XoStringIsEmpty(new_path) || !XoSystemRenameFile(old_path, new_path)) {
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

void XoFilesEvalFilesOrFolders(XoExecContext& context, XoStringRef folder, bool files, bool detailed,
                               bool utf8, XoStringRef& r_string) {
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

// Special folders, long and short paths, aliases, temporary names, free disk space and the
// drive list.

void XoFilesEvalSpecialFolderPath(XoExecContext& context, XoStringRef path, XoStringRef& r_string) {
    if (!context.ensureDiskAllowed()) return;
    XoStringRef folder = nullptr;
    if (!XoSystemGetStandardFolder(path, folder)) {
        FailedHard(context);
        return Fail(context);
    }
    if (XoStringIsEmpty(folder))
        context.setResultCString("folder not found");
    else
        context.clearResult();
    r_string = folder;
}

void XoFilesEvalLongFilePath(XoExecContext& context, XoStringRef path, XoStringRef& r_string) {
    EvalPathForm(context, path, XoSystemLongFilePath, r_string);
}

void XoFilesEvalShortFilePath(XoExecContext& context, XoStringRef path, XoStringRef& r_string) {
    EvalPathForm(context, path, XoSystemShortFilePath, r_string);
}

// A failure leaves an empty answer and "can't get" in the result, as the system interface's
// alias resolution reports it.
void XoFilesEvalAliasReference(XoExecContext& context, XoStringRef path, XoStringRef& r_string) {
    if (!context.ensureDiskAllowed()) return;
    XoStringRef target = nullptr;
    if (!XoStringIsEmpty(path) && XoSystemResolveAlias(path, target)) {
        r_string = target;
        return;
    }
    if (FailedHard(context)) return;
    if (!context.setResultCString("can't get") || !XoStringCopy(kXoEmptyString, r_string)) Fail(context);
}

void XoFilesExecCreateAlias(XoExecContext& context, XoStringRef target, XoStringRef alias) {
    if (!context.ensureDiskAllowed()) return;
    if (!XoStringIsEmpty(target) && !XoStringIsEmpty(alias) && XoSystemCreateAlias(target, alias)) {
        context.clearResult();
        return;
    }
    if (!FailedHard(context)) context.setResultCString("can't create that alias");
}

void XoFilesEvalTempName(XoExecContext& context, XoStringRef& r_string) {
    if (!XoSystemGetTemporaryFileName(r_string)) Fail(context);
}

void XoFilesEvalDiskSpace(XoExecContext&, double& r_number) {
    r_number = XoSystemGetFreeDiskSpace();
}

void XoFilesEvalDrives(XoExecContext& context, XoStringRef& r_string) {
    if (!context.ensureDiskAllowed()) return;
    if (!XoSystemListDrives(r_string)) Fail(context);
}

void XoFilesEvalDriverNames(XoExecContext& context, XoStringRef& r_string) {
    if (!context.ensureDiskAllowed()) return;
    if (!XoSystemListVolumes(r_string)) Fail(context);
}

namespace {

void ResourcesNotSupported(XoExecContext& context, XoStringRef& r_string) {
    if (!context.ensureDiskAllowed()) return;
    if (!context.setResultCString("not supported") || !XoStringCopy(kXoEmptyString, r_string)) Fail(context);
}

} // namespace

void XoFilesEvalCopyResource(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef& r_string) {
    ResourcesNotSupported(context, r_string);
}
void XoFilesEvalCopyResourceWithNewId(XoExecContext& context, const XoStringRef*, uint32_t,
                                      XoStringRef& r_string) {
    ResourcesNotSupported(context, r_string);
}
void XoFilesEvalDeleteResource(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef& r_string) {
    ResourcesNotSupported(context, r_string);
}
void XoFilesEvalGetResource(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef& r_string) {
    ResourcesNotSupported(context, r_string);
}
void XoFilesEvalGetResources(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef& r_string) {
    ResourcesNotSupported(context, r_string);
}
void XoFilesEvalGetResourcesOfType(XoExecContext& context, const XoStringRef*, uint32_t,
                                   XoStringRef& r_string) {
    ResourcesNotSupported(context, r_string);
}
void XoFilesEvalSetResource(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef& r_string) {
    ResourcesNotSupported(context, r_string);
}

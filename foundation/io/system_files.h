// The system layer's files, folders and standard streams. Paths cross this interface in the
// engine's form ("/" as separator); each operation validates the path first and reports a
// failure as an error whose "path" is the engine path, "description" the host's text and
// "error_code" the engine's error number (foundation/io/system_errors.h).
//
// The engine's path rules are kept on this host: "\" and control characters are invalid, and
// so is a last component naming a reserved device. The native form is the engine form, and a
// drive prefix such as "C:" names the host's root.
#pragma once

#include "foundation/io/stream.h"
#include "foundation/values/value.h"

#include <cstdint>

extern XoTypeInfoRef kXoSFileIOErrorTypeInfo;
extern XoTypeInfoRef kXoSFileEndOfFileErrorTypeInfo;
extern XoTypeInfoRef kXoSFileInvalidPathErrorTypeInfo;
extern XoTypeInfoRef kXoSStreamIOErrorTypeInfo;
extern XoTypeInfoRef kXoSStreamEndOfFileErrorTypeInfo;

enum XoSFileType : uint32_t {
    kXoSFileTypeFile = 1,
    kXoSFileTypeDirectory = 2,
    kXoSFileTypeSymbolicLink = 32,
};

// Mode flags of XoSFileCreateStream.
enum : uint32_t {
    kXoSFileOpenModeRead = 1,
    kXoSFileOpenModeWrite = 2,
    kXoSFileOpenModeAppend = 4,
    kXoSFileOpenModeCreateOnly = 8,
};

// Writes that a layer above holds back in buffers reach their files before anything here
// opens, lists or deletes files: the hook (set by that layer; none at first) writes them.
using XoSPendingWritesHook = void (*)();
void XoSSetPendingWritesHook(XoSPendingWritesHook hook);
void XoSSettlePendingWrites();

// Whole files.
bool XoSFileGetContents(XoStringRef path, XoDataRef& r_data);
// Writes a temporary file beside the target, flushes it to the disk and renames it over the
// target, which keeps its permissions; the temporary file never outlives a failure. A device,
// pipe or socket at the path (outside confined folders) takes the bytes itself.
bool XoSFileSetContents(XoStringRef path, XoDataRef data);

// A file-backed stream: read, write, tell, seek and is-finished. Reads go from the current
// position; writes go to the end of the file. A mode with neither read nor write fails
// without an error.
bool XoSFileCreateStream(XoStringRef path, uint32_t mode, XoStreamRef& r_stream);

bool XoSFileDelete(XoStringRef path);
bool XoSFileCreateDirectory(XoStringRef path);
// The folder must be empty.
bool XoSFileDeleteDirectory(XoStringRef path);
// The entry names (strings in engine form) in the order the host lists them, without "." and
// "..".
bool XoSFileGetDirectoryEntries(XoStringRef path, XoProperListRef& r_entries);
bool XoSFileGetType(XoStringRef path, bool follow_links, XoSFileType& r_type);
// The same for a probe: nothing at the path (or a level of it that is no folder) is no error,
// only `r_found` false; other failures (an invalid path, a level that cannot be searched) raise
// the error XoSFileGetType raises.
bool XoSFileFindType(XoStringRef path, bool follow_links, bool& r_found, XoSFileType& r_type);
bool XoSFileGetCurrentDirectory(XoStringRef& r_path);
// False also when the path is invalid, with the invalid-path error left pending.
bool XoSFilePathIsAbsolute(XoStringRef path);

// Engine form to native form, validating; native form to engine form.
bool XoSFilePathToNative(XoStringRef path, XoStringRef& r_native);
bool XoSFilePathFromNative(XoStringRef native, XoStringRef& r_path);
// The host's NUL-terminated UTF-8 text of a validated engine path (a drive prefix names the
// host's root), for the engine's own calls of the host; freed with XoMemoryDeleteArray.
bool XoSFileCopyHostPath(XoStringRef path, char*& r_host);
// A host path (UTF-8 bytes) as an engine path.
bool XoSFilePathFromHost(const char* host, XoStringRef& r_path);

// The process's standard streams, made on first request and cached; retained for the caller.
// Releasing them never closes the process's streams.
bool XoSStreamGetStandardInput(XoStreamRef& r_stream);
bool XoSStreamGetStandardOutput(XoStreamRef& r_stream);
bool XoSStreamGetStandardError(XoStreamRef& r_stream);

// Command and function library: files, folders, processes and the registry.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"

void XoPropertyEvalFiles(XoExecContext& context, XoStringRef& r_string);
void XoPropertyEvalFolders(XoExecContext& context, XoStringRef& r_string);
void XoPropertyEvalLongFiles(XoExecContext& context, XoStringRef& r_string);
void XoPropertyEvalLongFolders(XoExecContext& context, XoStringRef& r_string);
void XoFilesEvalFilesOrFolders(XoExecContext& context, XoStringRef folder, bool files, bool detailed,
                               bool utf8, XoStringRef& r_string);
void XoFilesEvalThereIsAFile(XoExecContext& context, XoStringRef path, bool& r_result);
void XoFilesEvalThereIsNotAFile(XoExecContext& context, XoStringRef path, bool& r_result);
void XoFilesEvalThereIsAFolder(XoExecContext& context, XoStringRef path, bool& r_result);
void XoFilesEvalThereIsNotAFolder(XoExecContext& context, XoStringRef path, bool& r_result);
void XoFilesExecCreateFolder(XoExecContext& context, XoStringRef name);
void XoFilesExecDeleteFile(XoExecContext& context, XoStringRef name);
void XoFilesExecRename(XoExecContext& context, XoStringRef old_path, XoStringRef new_path);

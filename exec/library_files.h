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
// The registry (each checks registry reading or writing, error 682). A failure leaves the system
// interface's text in the result and an empty or false answer.
void XoFilesEvalQueryRegistry(XoExecContext& context, XoStringRef key, XoStringRef& r_string);
void XoFilesEvalQueryRegistryWithType(XoExecContext& context, XoStringRef key, XoStringRef& r_type,
                                      XoStringRef& r_string);
void XoFilesEvalSetRegistry(XoExecContext& context, XoStringRef key, XoValueRef value, bool& r_result);
void XoFilesEvalSetRegistryWithType(XoExecContext& context, XoStringRef key, XoValueRef value,
                                    XoStringRef type, bool& r_result);
void XoFilesEvalDeleteRegistry(XoExecContext& context, XoStringRef key, bool& r_result);
void XoFilesEvalListRegistry(XoExecContext& context, XoStringRef key, XoStringRef& r_string);
// Special folders, long and short paths, aliases, temporary names and disk facts.
void XoFilesEvalSpecialFolderPath(XoExecContext& context, XoStringRef path, XoStringRef& r_string);
void XoFilesEvalLongFilePath(XoExecContext& context, XoStringRef path, XoStringRef& r_string);
void XoFilesEvalShortFilePath(XoExecContext& context, XoStringRef path, XoStringRef& r_string);
void XoFilesEvalAliasReference(XoExecContext& context, XoStringRef path, XoStringRef& r_string);
void XoFilesExecCreateAlias(XoExecContext& context, XoStringRef target, XoStringRef alias);
void XoFilesEvalTempName(XoExecContext& context, XoStringRef& r_string);
void XoFilesEvalDiskSpace(XoExecContext& context, double& r_number);
void XoFilesEvalDrives(XoExecContext& context, XoStringRef& r_string);
// The system settings' global properties and secure mode's.
void XoFilesGetUMask(XoExecContext& context, XoNameRef key, uint16_t& r_value);
void XoFilesSetUMask(XoExecContext& context, XoNameRef key, uint16_t value);
void XoFilesGetShellCommand(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoFilesSetShellCommand(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoFilesGetSerialControlString(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoFilesSetSerialControlString(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoFilesGetFileType(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoFilesSetFileType(XoExecContext& context, XoNameRef key, XoStringRef value);
// Whether processes the engine starts get their console windows hidden (false at start).
bool XoFilesHideConsoleWindows();
void XoFilesGetHideConsoleWindows(XoExecContext& context, XoNameRef key, bool& r_value);
void XoFilesSetHideConsoleWindows(XoExecContext& context, XoNameRef key, bool value);
// The special folders "engine", "home", "documents", "desktop" and "temporary" as engine paths
// (empty when unknown), read only; each empties the result.
void XoFilesGetEngineFolder(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoFilesGetHomeFolder(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoFilesGetDocumentsFolder(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoFilesGetDesktopFolder(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoFilesGetTemporaryFolder(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoEngineGetSecureMode(XoExecContext& context, XoNameRef key, bool& r_value);
void XoEngineSetSecureMode(XoExecContext& context, XoNameRef key, bool value);

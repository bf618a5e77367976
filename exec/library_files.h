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
// Open files and devices (the open-file table), standard input, output and error. Positions
// are zero-based byte offsets (kXoFilePositionEnd, kXoFilePositionCurrent); a negative one counts
// from the end. Soft failures are texts in the result ("file is not open", "eof", ...).
void XoFilesExecOpenFile(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding);
void XoFilesExecOpenDriver(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding);
void XoFilesExecCloseFile(XoExecContext& context, XoStringRef name);
void XoFilesExecCloseDriver(XoExecContext& context, XoStringRef name);
void XoFilesEvalOpenFiles(XoExecContext& context, XoStringRef& r_string);
void XoFilesExecReadFromFileOrDriverFor(XoExecContext& context, bool driver, XoStringRef name, uint32_t count,
                                        uint32_t unit, double timeout, uint32_t time_unit);
void XoFilesExecReadFromFileOrDriverAtFor(XoExecContext& context, bool driver, XoStringRef name,
                                          int64_t position, uint32_t count, uint32_t unit, double timeout,
                                          uint32_t time_unit);
void XoFilesExecReadFromFileOrDriverUntil(XoExecContext& context, bool driver, XoStringRef name,
                                          XoStringRef sentinel, double timeout, uint32_t time_unit);
void XoFilesExecReadFromFileOrDriverAtUntil(XoExecContext& context, bool driver, XoStringRef name,
                                            int64_t position, XoStringRef sentinel, double timeout,
                                            uint32_t time_unit);
void XoFilesExecReadFromStdinFor(XoExecContext& context, uint32_t count, uint32_t unit, double timeout,
                                 uint32_t time_unit);
void XoFilesExecReadFromStdinUntil(XoExecContext& context, XoStringRef sentinel, double timeout,
                                   uint32_t time_unit);
void XoFilesExecWriteToFile(XoExecContext& context, bool driver, XoStringRef name, XoStringRef data,
                            uint32_t unit, int64_t position);
void XoFilesExecWriteToStdout(XoExecContext& context, XoStringRef data, uint32_t unit);
void XoFilesExecWriteToStderr(XoExecContext& context, XoStringRef data, uint32_t unit);
void XoFilesExecSeekAbsoluteInFile(XoExecContext& context, XoStringRef name, int64_t position);
void XoFilesExecSeekRelativeInFile(XoExecContext& context, XoStringRef name, int64_t position);
void XoFilesExecSeekToEofInFile(XoExecContext& context, XoStringRef name);
// Closes the open file of exactly that name (false when there is none), or every open file (at
// shutdown).
bool XoFilesCloseOpenFile(XoStringRef name);
void XoFilesCloseAllOpenFiles();
// Processes (each checks the process category of secure mode, error 681, but the listings).
void XoFilesExecOpenProcess(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding);
void XoFilesExecOpenElevatedProcess(XoExecContext& context, XoStringRef name, uint32_t mode,
                                    uint32_t encoding);
void XoFilesExecCloseProcess(XoExecContext& context, XoStringRef name);
void XoFilesExecReadFromProcessFor(XoExecContext& context, XoStringRef name, uint32_t count, uint32_t unit,
                                   double timeout, uint32_t time_unit);
void XoFilesExecReadFromProcessUntil(XoExecContext& context, XoStringRef name, XoStringRef sentinel,
                                     double timeout, uint32_t time_unit);
void XoFilesExecWriteToProcess(XoExecContext& context, XoStringRef name, XoStringRef data, uint32_t unit);
void XoFilesExecKillProcess(XoExecContext& context, XoStringRef process, XoStringRef signal);
void XoFilesExecLaunchDocument(XoExecContext& context, XoStringRef name);
void XoFilesExecLaunchUrl(XoExecContext& context, XoStringRef name);
void XoFilesExecLaunchApplication(XoExecContext& context, XoStringRef application, XoStringRef document);
void XoFilesEvalOpenProcesses(XoExecContext& context, XoStringRef& r_string);
void XoFilesEvalOpenProcessIds(XoExecContext& context, XoStringRef& r_string);
void XoFilesEvalProcessId(XoExecContext& context, int32_t& r_integer);
void XoFilesEvalThereIsAProcess(XoExecContext& context, XoStringRef name, bool& r_result);
void XoFilesEvalThereIsNotAProcess(XoExecContext& context, XoStringRef name, bool& r_result);
// The shell function: refused by secure mode (541), no shell command (539 "no shell"), a command
// that cannot be run (539); a non-zero exit code goes to the result.
void XoFilesEvalShell(XoExecContext& context, XoStringRef command, XoStringRef& r_string);
// The resource functions: the files of this host have no resource data, so each answers empty
// with "not supported" in the result (after the disk check).
void XoFilesEvalCopyResource(XoExecContext& context, const XoStringRef* arguments, uint32_t count,
                             XoStringRef& r_string);
void XoFilesEvalCopyResourceWithNewId(XoExecContext& context, const XoStringRef* arguments, uint32_t count,
                                      XoStringRef& r_string);
void XoFilesEvalDeleteResource(XoExecContext& context, const XoStringRef* arguments, uint32_t count,
                               XoStringRef& r_string);
void XoFilesEvalGetResource(XoExecContext& context, const XoStringRef* arguments, uint32_t count,
                            XoStringRef& r_string);
void XoFilesEvalGetResources(XoExecContext& context, const XoStringRef* arguments, uint32_t count,
                             XoStringRef& r_string);
void XoFilesEvalGetResourcesOfType(XoExecContext& context, const XoStringRef* arguments, uint32_t count,
                                   XoStringRef& r_string);
void XoFilesEvalSetResource(XoExecContext& context, const XoStringRef* arguments, uint32_t count,
                            XoStringRef& r_string);
// The device driver names (none on this host), after the disk check.
void XoFilesEvalDriverNames(XoExecContext& context, XoStringRef& r_string);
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
// The security categories (all of them, read only), the permissions (the categories not denied;
// setting them denies every category left out, and nothing is ever allowed again) and the
// process's network address (the statement has no value when the system cannot tell it).
struct XoPropertySetType;
extern const XoPropertySetType kXoSecurityCategoriesType; // "Engine.SecurityCategories"
void XoEngineGetSecurityCategories(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoEngineGetSecurityPermissions(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoEngineSetSecurityPermissions(XoExecContext& context, XoNameRef key, uint32_t value);
void XoEngineGetAddress(XoExecContext& context, XoNameRef key, XoStringRef& r_value);

// Command and function library: files, folders, processes and the registry.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

bool XoFilesEncodingFromName(XoExecContext& context, XoStringRef name, uint32_t& r_encoding);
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
void XoFilesEvalDiskSpace(XoExecContext& context, double& r_number);
void XoFilesEvalDriverNames(XoExecContext& context, XoStringRef& r_string);
void XoFilesEvalDrives(XoExecContext& context, XoStringRef& r_string);
void XoFilesEvalOpenFiles(XoExecContext& context, XoStringRef& r_string);
void XoFilesEvalOpenProcesses(XoExecContext& context, XoStringRef& r_string);
void XoFilesEvalOpenProcessIds(XoExecContext& context, XoStringRef& r_string);
void XoFilesEvalTempName(XoExecContext& context, XoStringRef& r_string);
void XoPropertyEvalFiles(XoExecContext& context, XoStringRef& r_string);
void XoPropertyEvalFolders(XoExecContext& context, XoStringRef& r_string);
void XoPropertyEvalLongFiles(XoExecContext& context, XoStringRef& r_string);
void XoPropertyEvalLongFolders(XoExecContext& context, XoStringRef& r_string);
void XoFilesEvalFilesOrFolders(XoExecContext& context, XoStringRef folder, bool files, bool detailed,
                               bool utf8, XoStringRef& r_string);
void XoFilesEvalProcessId(XoExecContext& context, int32_t& r_integer);
void XoFilesEvalQueryRegistry(XoExecContext& context, XoStringRef key, XoStringRef& r_string);
void XoFilesEvalListRegistry(XoExecContext& context, XoStringRef key, XoStringRef& r_string);
void XoFilesEvalQueryRegistryWithType(XoExecContext& context, XoStringRef key, XoStringRef& r_type,
                                      XoStringRef& r_string);
void XoFilesEvalSetRegistry(XoExecContext& context, XoStringRef key, XoValueRef value, bool& r_result);
void XoFilesEvalSetRegistryWithType(XoExecContext& context, XoStringRef key, XoValueRef value,
                                    XoStringRef type, bool& r_result);
void XoFilesEvalDeleteRegistry(XoExecContext& context, XoStringRef key, bool& r_result);
void XoFilesEvalShell(XoExecContext& context, XoStringRef command, XoStringRef& r_string);
void XoFilesEvalSpecialFolderPath(XoExecContext& context, XoStringRef path, XoStringRef& r_string);
void XoFilesEvalLongFilePath(XoExecContext& context, XoStringRef path, XoStringRef& r_string);
void XoFilesEvalShortFilePath(XoExecContext& context, XoStringRef path, XoStringRef& r_string);
void XoFilesEvalAliasReference(XoExecContext& context, XoStringRef path, XoStringRef& r_string);
void XoFilesEvalThereIsAFile(XoExecContext& context, XoStringRef path, bool& r_result);
void XoFilesEvalThereIsNotAFile(XoExecContext& context, XoStringRef path, bool& r_result);
void XoFilesEvalThereIsAFolder(XoExecContext& context, XoStringRef path, bool& r_result);
void XoFilesEvalThereIsNotAFolder(XoExecContext& context, XoStringRef path, bool& r_result);
void XoFilesEvalThereIsAProcess(XoExecContext& context, XoStringRef name, bool& r_result);
void XoFilesEvalThereIsNotAProcess(XoExecContext& context, XoStringRef name, bool& r_result);
void XoFilesExecCloseFile(XoExecContext& context, XoStringRef name);
void XoFilesExecCloseDriver(XoExecContext& context, XoStringRef name);
void XoFilesExecCloseProcess(XoExecContext& context, XoStringRef name);
void XoFilesExecCreateFolder(XoExecContext& context, XoStringRef name);
void XoFilesExecDeleteFile(XoExecContext& context, XoStringRef name);
void XoFilesExecLaunchUrl(XoExecContext& context, XoStringRef name);
void XoFilesExecLaunchDocument(XoExecContext& context, XoStringRef name);
void XoFilesExecSeekToEofInFile(XoExecContext& context, XoStringRef name);
void XoFilesExecCreateAlias(XoExecContext& context, XoStringRef target, XoStringRef alias);
void XoFilesExecKillProcess(XoExecContext& context, XoStringRef process, XoStringRef signal);
void XoFilesExecLaunchApplication(XoExecContext& context, XoStringRef application, XoStringRef document);
void XoFilesExecOpenFile(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding);
void XoFilesExecOpenDriver(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding);
void XoFilesExecOpenProcess(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding);
void XoFilesExecOpenElevatedProcess(XoExecContext& context, XoStringRef name, uint32_t mode,
                                    uint32_t encoding);
void XoFilesExecRename(XoExecContext& context, XoStringRef old_path, XoStringRef new_path);
void XoFilesExecSeekAbsoluteInFile(XoExecContext& context, XoStringRef name, int64_t position);
void XoFilesExecSeekRelativeInFile(XoExecContext& context, XoStringRef name, int64_t position);
void XoFilesExecWriteToFile(XoExecContext& context, XoStringRef name, XoDataRef data, uint32_t unit,
                            int64_t position);
void XoFilesExecWriteToProcess(XoExecContext& context, XoStringRef name, XoDataRef data, uint32_t unit,
                               int64_t position);
void XoFilesExecWriteToStdout(XoExecContext& context, XoStringRef name, XoDataRef data, uint32_t unit,
                              int64_t position);
void XoFilesExecWriteToStderr(XoExecContext& context, XoStringRef name, XoDataRef data, uint32_t unit,
                              int64_t position);

// The library operations of library_files.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_files.h"

#include "script/interpreter/exec_context.h"

// Stands in for file, process, registry and resource operations until they are built, so that
// their callers link and a script reaching one stops with an error that names it. Each call
// touches nothing but the context: no file is opened, no process started, no registry key read and
// no out argument written. The checks and soft result texts that library_files.h describes belong
// to the built operations, so none of them happens here. Callers therefore have to test the
// context's error state before they use an output. A stub goes away when its operation gets a real
// body, since two definitions with the same signature do not link.
bool XoFilesEncodingFromName(XoExecContext& context, XoStringRef, uint32_t&) {
    context.raiseNotBuilt("XoFilesEncodingFromName");
    // The error is already in the context by now. The false is for callers that branch on the
    // return value, as the encoding number has not been set.
    return false;
}

// The argument array and its count are not read, so a null array with a count of 0 raises just as
// a full one does. The script sees an execution error here, not an empty answer with "not
// supported" in the result.
void XoFilesEvalCopyResource(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalCopyResource");
}

void XoFilesEvalCopyResourceWithNewId(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalCopyResourceWithNewId");
}

void XoFilesEvalDeleteResource(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalDeleteResource");
}

void XoFilesEvalGetResource(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalGetResource");
}

void XoFilesEvalGetResources(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalGetResources");
}

void XoFilesEvalGetResourcesOfType(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalGetResourcesOfType");
}

void XoFilesEvalSetResource(XoExecContext& context, const XoStringRef*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalSetResource");
}

// The number is left alone, so a preset 0.0 remains and must not be taken for a full disk.
void XoFilesEvalDiskSpace(XoExecContext& context, double&) {
    context.raiseNotBuilt("XoFilesEvalDiskSpace");
}

void XoFilesEvalDriverNames(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalDriverNames");
}

void XoFilesEvalDrives(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalDrives");
}

// The open-file table is not consulted: having no open files gives this error as well, not an
// empty list.
void XoFilesEvalOpenFiles(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalOpenFiles");
}

void XoFilesEvalOpenProcesses(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalOpenProcesses");
}

void XoFilesEvalOpenProcessIds(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalOpenProcessIds");
}

// No name is made up and no file is created, so there is nothing to clean up after the error.
void XoFilesEvalTempName(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalTempName");
}

void XoFilesEvalProcessId(XoExecContext& context, int32_t&) {
    context.raiseNotBuilt("XoFilesEvalProcessId");
}

// The error is the same whether or not registry reading is permitted, because error 682 is not
// considered before raising.
void XoFilesEvalQueryRegistry(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalQueryRegistry");
}

void XoFilesEvalListRegistry(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalListRegistry");
}

// Has two out arguments, the type and then the data, and fills neither; a caller holding old
// values in them still holds both.
void XoFilesEvalQueryRegistryWithType(XoExecContext& context, XoStringRef, XoStringRef&, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalQueryRegistryWithType");
}

// Nothing is written to the registry and the bool is not cleared, so a caller that preset it to
// true would still read true after the error.
void XoFilesEvalSetRegistry(XoExecContext& context, XoStringRef, XoValueRef, bool&) {
    context.raiseNotBuilt("XoFilesEvalSetRegistry");
}

void XoFilesEvalSetRegistryWithType(XoExecContext& context, XoStringRef, XoValueRef, XoStringRef, bool&) {
    context.raiseNotBuilt("XoFilesEvalSetRegistryWithType");
}

void XoFilesEvalDeleteRegistry(XoExecContext& context, XoStringRef, bool&) {
    context.raiseNotBuilt("XoFilesEvalDeleteRegistry");
}

// The command is not run, so there is no exit code for the result, and errors 541 and 539 do not
// arise here.
void XoFilesEvalShell(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalShell");
}

void XoFilesEvalSpecialFolderPath(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalSpecialFolderPath");
}

void XoFilesEvalLongFilePath(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalLongFilePath");
}

void XoFilesEvalShortFilePath(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalShortFilePath");
}

void XoFilesEvalAliasReference(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoFilesEvalAliasReference");
}

// Neither this nor XoFilesEvalThereIsNotAProcess writes its bool. With both preset to false, both
// stay false, so the two cannot be read as opposites after the error.
void XoFilesEvalThereIsAProcess(XoExecContext& context, XoStringRef, bool&) {
    context.raiseNotBuilt("XoFilesEvalThereIsAProcess");
}

void XoFilesEvalThereIsNotAProcess(XoExecContext& context, XoStringRef, bool&) {
    context.raiseNotBuilt("XoFilesEvalThereIsNotAProcess");
}

// A name that is not open raises too, where the header's convention would put "file is not open"
// in the result.
void XoFilesExecCloseFile(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoFilesExecCloseFile");
}

void XoFilesExecCloseDriver(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoFilesExecCloseDriver");
}

void XoFilesExecCloseProcess(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoFilesExecCloseProcess");
}

void XoFilesExecLaunchUrl(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoFilesExecLaunchUrl");
}

void XoFilesExecLaunchDocument(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoFilesExecLaunchDocument");
}

void XoFilesExecSeekToEofInFile(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoFilesExecSeekToEofInFile");
}

void XoFilesExecCreateAlias(XoExecContext& context, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoFilesExecCreateAlias");
}

// The signal text is not parsed and no signal is sent; the named process carries on as before.
void XoFilesExecKillProcess(XoExecContext& context, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoFilesExecKillProcess");
}

void XoFilesExecLaunchApplication(XoExecContext& context, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoFilesExecLaunchApplication");
}

// Mode and encoding are not validated, and no entry is added to the open-file table, so there is
// nothing to close after this call.
void XoFilesExecOpenFile(XoExecContext& context, XoStringRef, uint32_t, uint32_t) {
    context.raiseNotBuilt("XoFilesExecOpenFile");
}

void XoFilesExecOpenDriver(XoExecContext& context, XoStringRef, uint32_t, uint32_t) {
    context.raiseNotBuilt("XoFilesExecOpenDriver");
}

void XoFilesExecOpenProcess(XoExecContext& context, XoStringRef, uint32_t, uint32_t) {
    context.raiseNotBuilt("XoFilesExecOpenProcess");
}

void XoFilesExecOpenElevatedProcess(XoExecContext& context, XoStringRef, uint32_t, uint32_t) {
    context.raiseNotBuilt("XoFilesExecOpenElevatedProcess");
}

// The position's sign is not examined: 0, 100 and -1, which would count from the end, all raise
// and leave the file position where it was.
void XoFilesExecSeekAbsoluteInFile(XoExecContext& context, XoStringRef, int64_t) {
    context.raiseNotBuilt("XoFilesExecSeekAbsoluteInFile");
}

// Even an offset of 0, which would move nothing, raises.
void XoFilesExecSeekRelativeInFile(XoExecContext& context, XoStringRef, int64_t) {
    context.raiseNotBuilt("XoFilesExecSeekRelativeInFile");
}

void XoFilesExecWriteToFile(XoExecContext& context, XoStringRef, XoDataRef, uint32_t, int64_t) {
    context.raiseNotBuilt("XoFilesExecWriteToFile");
}

void XoFilesExecWriteToProcess(XoExecContext& context, XoStringRef, XoDataRef, uint32_t, int64_t) {
    context.raiseNotBuilt("XoFilesExecWriteToProcess");
}

void XoFilesExecWriteToStdout(XoExecContext& context, XoStringRef, XoDataRef, uint32_t, int64_t) {
    context.raiseNotBuilt("XoFilesExecWriteToStdout");
}

void XoFilesExecWriteToStderr(XoExecContext& context, XoStringRef, XoDataRef, uint32_t, int64_t) {
    context.raiseNotBuilt("XoFilesExecWriteToStderr");
}

// Special folders, long and short paths, aliases, temporary names, free disk space and the drive
// list, through the system interface. Each checks disk access first (but tempName and
// diskSpace); soft failures are texts in "the result".
#include "exec/library_files.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"

namespace {

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// After a failed call: running out of memory fails the statement, anything else is soft.
bool FailedHard(XoExecContext& context) {
    if (XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoOutOfMemoryErrorTypeInfo) {
        Fail(context);
        return true;
    }
    XoErrorReset();
    return false;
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

// A failure leaves an empty answer and the result as it was.
void XoFilesEvalAliasReference(XoExecContext& context, XoStringRef path, XoStringRef& r_string) {
    if (!context.ensureDiskAllowed()) return;
    XoAutoRef<XoValueHeader> saved(XoValueRetain(XoResultFetchValue()));
    XoStringRef target = nullptr;
    if (!XoStringIsEmpty(path) && XoSystemResolveAlias(path, target)) {
        r_string = target;
        return;
    }
    if (FailedHard(context)) return;
    context.setResult(saved.get());
    if (!XoStringCopy(kXoEmptyString, r_string)) Fail(context);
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

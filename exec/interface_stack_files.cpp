// Saving, compacting and reverting stacks from scripts: the file and the format version a save
// uses, compaction, and revert, which reloads a stack from its file in place of the one open.
#include "exec/interface_value_types.h"
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "platform/windows/system_interface.h"
#include "runtime/engine_startup.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"

namespace {

constexpr int32_t kNewestVersion = -1;

// The stack saves its file (the main stack with its substacks) in the version the text names,
// or else the version given.
void SaveStack(XoExecContext& context, XoObject* object, XoStringRef file, XoStringRef version_text,
               int32_t version) {
    XoResultClear();
    if (!context.ensureDiskAllowed()) return;
    if (version_text != nullptr) {
        XoInterfaceStackFileVersion parsed{0};
        if (!kXoInterfaceStackFileVersionType.parse(context, version_text, &parsed)) {
            context.status = kXoExecStatusError;
            return;
        }
        version = int32_t(parsed.version);
    }
    XoStack* stack = XoStack::From(object);
    if (stack == nullptr || Xodispatcher == nullptr) {
        context.raiseError(kXoExecErrorSaveNotStack, nullptr);
        return;
    }
    stack->requestSave(file != nullptr ? file : kXoEmptyString, version);
}

} // namespace

void XoInterfaceExecSaveStack(XoExecContext& context, XoObject* stack, XoStringRef, XoStringRef) {
    SaveStack(context, stack, nullptr, nullptr, int32_t(Xostackfileversion));
}

void XoInterfaceExecSaveStackAs(XoExecContext& context, XoObject* stack, XoStringRef file, XoStringRef) {
    SaveStack(context, stack, file, nullptr, int32_t(Xostackfileversion));
}

void XoInterfaceExecSaveStackWithVersion(XoExecContext& context, XoObject* stack, XoStringRef,
                                         XoStringRef version) {
    SaveStack(context, stack, nullptr, version != nullptr ? version : kXoEmptyString, 0);
}

void XoInterfaceExecSaveStackAsWithVersion(XoExecContext& context, XoObject* stack, XoStringRef file,
                                           XoStringRef version) {
    SaveStack(context, stack, file, version != nullptr ? version : kXoEmptyString, 0);
}

void XoInterfaceExecSaveStackWithNewestVersion(XoExecContext& context, XoObject* stack, XoStringRef,
                                               XoStringRef) {
    SaveStack(context, stack, nullptr, nullptr, kNewestVersion);
}

void XoInterfaceExecSaveStackAsWithNewestVersion(XoExecContext& context, XoObject* stack, XoStringRef file,
                                                 XoStringRef) {
    SaveStack(context, stack, file, nullptr, kNewestVersion);
}

void XoInterfaceGetStackFileVersion(XoExecContext&, XoNameRef, void* r_version) {
    static_cast<XoInterfaceStackFileVersion*>(r_version)->version = Xostackfileversion;
}

void XoInterfaceSetStackFileVersion(XoExecContext&, XoNameRef, const void* version) {
    Xostackfileversion = static_cast<const XoInterfaceStackFileVersion*>(version)->version;
}

void XoInterfaceGetStackFileType(XoExecContext& context, XoNameRef, XoStringRef& r_type) {
    if (!XoStringCopy(Xostackfiletype != nullptr ? Xostackfiletype : kXoEmptyString, r_type))
        context.status = kXoExecStatusError;
}

void XoInterfaceSetStackFileType(XoExecContext& context, XoNameRef, XoStringRef type) {
    if (type == Xostackfiletype) return;
    XoStringRef copy = nullptr;
    if (!XoStringCopy(type, copy)) {
        context.status = kXoExecStatusError;
        return;
    }
    XoValueRelease(Xostackfiletype);
    Xostackfiletype = copy;
}

void XoInterfaceExecCompactStack(XoExecContext&, XoObject* object) {
    if (XoStack* stack = XoStack::From(object)) stack->compact();
}

void XoInterfaceExecRevert(XoExecContext& context) {
    // The top stack: with no window system, the default stack while it is open.
    XoStack* top = XoStack::From(Xodefaultstack.get());
    if (top == nullptr || top->getMode() == 0) return;
    XoInterfaceExecRevertStack(context, top);
}

void XoInterfaceExecRevertStack(XoExecContext& context, XoObject* object) {
    XoStack* stack = XoStack::From(object);
    if (stack == nullptr) {
        context.raiseError(kXoExecErrorRevertNotStack, nullptr);
        return;
    }
    // Where the stack stood and how it was open: the copy read back is opened there, the same way.
    XoRectangle rect = stack->getRect();
    uint32_t mode = stack->isOpen() ? stack->getOpenedMode() : 0;
    stack = stack->getMainStack();
    if (Xodispatcher == nullptr || stack == Xodispatcher->getFirstStack()) {
        context.raiseError(kXoExecErrorRevertHome, nullptr);
        return;
    }
    // Nothing is thrown away unless the file is there to read it back from.
    XoAutoRef<XoString> file(XoValueRetainAs(stack->getFileName()));
    if (XoStringIsEmpty(file.get()) || !XoSystemPathExists(file.get(), true) || !stack->del(true)) {
        context.status = kXoExecStatusError;
        return;
    }
    stack->removeReferences();
    stack->scheduleDelete(false);
    XoStack* reloaded = nullptr;
    if (Xodispatcher->loadStackFile(file.get(), reloaded) != 0 || reloaded == nullptr) return;
    reloaded->setRectAndGeometry(rect);
    reloaded->openRect(rect, mode, nullptr, 0, 0);
}

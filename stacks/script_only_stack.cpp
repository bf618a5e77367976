// Script-only stacks made from their text and saved back to it.
#include "stacks/script_only_stack.h"

#include "foundation/io/system_files.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/parent_script.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"
#include "stacks/script_only_text.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"

#include <new>

namespace {

// The name the header gives the stack's behavior: a stack behavior, bound or known by name only;
// none for a behavior that is a control (it is not written).
XoStringRef BehaviorStackName(XoStack* stack) {
    XoParentScriptUse* use = stack->getBehaviorUse();
    if (use == nullptr || use->getObjectId() != 0) return nullptr;
    XoNameRef name = use->getStackName();
    return name != nullptr ? XoNameGetString(name) : nullptr;
}

uint32_t Fail(const char* message) {
    XoResultSetCString(message);
    return kXoIOStatusError;
}

} // namespace

XoStack* XoScriptOnlyStackParse(const uint8_t* bytes, uint32_t length, XoStringEncoding encoding) {
    XoScriptOnlyText text;
    if (!XoScriptOnlyTextParse(bytes, length, encoding, text)) return nullptr;
    XoAutoRef<XoName> name;
    if (!XoNameCreate(text.name, name.out())) return nullptr;
    XoStack* stack = nullptr;
    if (!XoModeCreateStack(stack)) return nullptr;
    if (!stack->makeScriptOnly(text.script)) {
        delete stack;
        return nullptr;
    }
    stack->setNameValue(name.get());
    stack->setLineEndings(text.lineEndings);
    stack->setFlag(false, kXoObjectFlagVisible);
    if (text.behavior != nullptr) {
        // The use keeps the name, so that the header and the behavior property name it again
        // while no stack of that name is loaded; it is bound when one is.
        XoAutoRef<XoName> behavior_name;
        XoParentScriptUse* use = nullptr;
        if (!XoNameCreate(text.behavior, behavior_name.out()) ||
            (use = XoParentScriptAcquire(stack, 0, behavior_name.get())) == nullptr) {
            delete stack;
            return nullptr;
        }
        if (XoStack* found =
                Xodispatcher != nullptr ? Xodispatcher->findStackByName(behavior_name.get()) : nullptr;
            found != nullptr && found != stack)
            use->setParentObject(found);
        stack->setBehaviorUse(use);
    }
    return stack;
}

XoStack* XoScriptOnlyStackParseMarked(const uint8_t* bytes, uint32_t length) {
    XoStringEncoding encoding = kXoStringEncodingNative;
    uint32_t mark = 0;
    XoScriptOnlyTextSniffMark(bytes, length, encoding, mark);
    return XoScriptOnlyStackParse(bytes + mark, length - mark, encoding);
}

uint32_t XoScriptOnlyStackRead(XoStringRef file_name, XoIOHandle* stream, uint32_t count, XoObject* parent,
                               XoStack*& r_stack) {
    r_stack = nullptr;
    uint8_t* bytes = nullptr;
    if (!XoMemoryNewTyped(size_t(count) + 1, bytes)) return kXoIOStatusError;
    if (count > 0 && XoIOHandleReadExact(bytes, count, stream) != kXoIOStatusOk) {
        XoMemoryDelete(bytes);
        return kXoIOStatusError;
    }
    XoStack* stack = XoScriptOnlyStackParseMarked(bytes, count);
    XoMemoryDelete(bytes);
    XoErrorReset();
    if (stack == nullptr) return kXoIOStatusOk;
    if (parent == nullptr && Xodispatcher != nullptr) parent = Xodispatcher->getFirstStack();
    if (parent == nullptr) parent = Xodispatcher;
    stack->setParent(parent);
    stack->setFilename(file_name);
    stack->setFlag(false, kXoObjectFlagVisible);
    r_stack = stack;
    return kXoIOStatusOk;
}

uint32_t XoScriptOnlyStackSave(XoStack* stack, XoStringRef file_name) {
    // The mode's refusal holds for both forms of its project's main stack.
    if (!XoModeMaySaveStack(stack)) return Fail(kXoStackFileErrorInstaller);
    if (file_name == nullptr || XoStringIsEmpty(file_name)) file_name = stack->getFileName();
    if (file_name == nullptr || XoStringIsEmpty(file_name)) return Fail("stack does not have a filename");
    XoAutoRef<XoString> path;
    if (!XoSystemResolvePath(file_name, path.out()) || XoStringIsEmpty(path.get())) {
        XoErrorReset();
        return Fail("can't open stack script file, bad path");
    }
    if (XoSystemPathExists(path.get(), false) ||
        (XoSystemPathExists(path.get(), true) && XoSystemFileIsReadOnly(path.get())))
        return Fail("can't open stack script file, no permission");

    // The header quotes the names without escapes: a quote or a line end in them would make a
    // file that does not read back, or one whose header says something else.
    XoStringRef name = XoNameGetString(stack->getName());
    XoStringRef behavior = BehaviorStackName(stack);
    if (!XoScriptOnlyTextNameIsWritable(name) ||
        (behavior != nullptr && !XoScriptOnlyTextNameIsWritable(behavior)))
        return Fail("can't save stack script file, name holds a quote or a line end");

    XoStringRef script = stack->getScript() != nullptr ? stack->getScript() : kXoEmptyString;
    XoAutoRef<XoData> bytes;
    if (!XoScriptOnlyTextFormat(name, behavior, script, XoLineEndingStyle(stack->getLineEndings()),
                                bytes.out())) {
        XoErrorReset();
        return Fail("error writing stack script file");
    }
    if (!XoSFileSetContents(path.get(), bytes.get())) {
        bool writing = XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoSStreamIOErrorTypeInfo;
        XoErrorReset();
        return Fail(writing ? "error writing stack script file" : "can't open stack script file");
    }
    stack->setFilename(file_name);
    return kXoIOStatusOk;
}

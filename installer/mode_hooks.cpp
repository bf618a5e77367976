// Installer mode's answers to the mode hooks.
#include "installer/mode_hooks.h"

#include "foundation/text/string.h"
#include "installer/internal_verbs.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/stack.h"

#include <new>

// Null for every id, as is the function hook below.
XoStatement* XoModeNewStatement(int16_t) {
    return nullptr;
}

XoExpression* XoModeNewFunction(int16_t) {
    return nullptr;
}

// The allocation does not throw: on failure r_stack is set to null and the answer is false, so the
// caller must test the answer before using the stack.
bool XoModeCreateStack(XoStack*& r_stack) {
    r_stack = new (std::nothrow) XoStack();
    return r_stack != nullptr;
}

bool XoModeCreateStackCopy(const XoStack& source, XoStack*& r_stack) {
    r_stack = new (std::nothrow) XoStack(source);
    return r_stack != nullptr;
}

namespace {

// Written by XoModeSetProjectStack and read by XoModeMaySaveStack. Being a handle rather than a
// plain pointer, it does not own the stack.
XoObjectHandle s_project_stack;

} // namespace

void XoModeSetProjectStack(XoStack* stack) {
    s_project_stack.assign(stack);
}

bool XoModeMaySaveStack(const XoStack* stack) {
    // A null stack is allowed before the handle is consulted; otherwise only the project stack
    // itself is refused.
    return stack == nullptr || !s_project_stack.refersTo(stack);
}

bool XoModeRoutesStackMessagesToParent() {
    return false;
}

void XoModeHandleInternalMessage() {}

void XoModePreInitialize() {}

void XoModeAttachConsole() {}

bool XoModeSetCommandNameGlobal() {
    return true;
}

bool XoModeKeepsCommandLine() {
    return true;
}

bool XoModeKeepsEnvironment() {
    return true;
}

bool XoModeOpensCommandLineStacks() {
    return false;
}

// Every id but 0 is compiled at once.
bool XoModeCompileScriptNow(uint32_t id) {
    return id != 0;
}

bool XoModeMarksLegacyArrays() {
    return false;
}

bool XoModeLegacyArrayFlag() {
    return false;
}

bool XoModeCheckStackCorruption() {
    return false;
}

bool XoModeCanAccessUrl() {
    return false;
}

bool XoModeLoadsSecurityLibrary() {
    return false;
}

// Raises the script error as well as answering false, so the caller need not raise one of its own.
bool XoModeRunScriptInBrowser(XoExecContext& context) {
    context.raiseError(kXoExecErrorDoInBrowser, nullptr);
    return false;
}

void XoModeWaitTurn() {}

void XoModeTimerMessage() {}

bool XoModeHasDpiAwareness() {
    return true;
}

// Answers true without calling the platform, in agreement with XoModeHasDpiAwareness.
bool XoModeSetDpiAwareness() {
    return true;
}

bool XoModePassKeysToOwner() {
    return false;
}

bool XoModeBroadcastToMainStacks() {
    return false;
}

bool XoModeRunsModalLoop() {
    return true;
}

bool XoModeCanUseWindows() {
    return true;
}

bool XoModeAllowsDragStart() {
    return true;
}

namespace {

// Null for a null object, so the input method hooks can pass on what they were given. The result
// is a plain pointer that outlives the local handle, so it is for immediate use and not for
// keeping.
XoStack* StackOf(XoObject* object) {
    if (object == nullptr) return nullptr;
    XoObjectHandle stack;
    object->getStack(stack);
    return XoStack::From(stack.get());
}

} // namespace

// Does nothing without a screen or a stack. The point and the height matter only when the flag is
// set, since cancelling needs just the stack.
void XoModeUpdateIme(XoObject* object, bool flag, int16_t x, int16_t y, uint16_t height) {
    XoStack* stack = StackOf(object);
    if (Xoscreen == nullptr || stack == nullptr) return;
    if (flag)
        Xoscreen->setImePosition(stack, x, y, height);
    else
        Xoscreen->cancelImeComposition(stack);
}

void XoModeActivateIme(XoObject* object, bool enable) {
    // The stack is looked up first, but the call is made only when the screen exists too.
    if (XoStack* stack = StackOf(object); Xoscreen != nullptr && stack != nullptr)
        Xoscreen->activateIme(stack, enable);
}

bool XoModeEncrypt() {
    return false;
}

bool XoModeSearchesStackFolders() {
    return false;
}

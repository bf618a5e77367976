// The installer mode adds no statements or functions of its own: its verbs are reached through
// the "_internal" statement.
#include "installer/mode_hooks.h"

#include "stacks/stack.h"

#include <new>

XoStatement* XoModeNewStatement(int16_t) {
    return nullptr;
}

XoExpression* XoModeNewFunction(int16_t) {
    return nullptr;
}

bool XoModeCreateStack(XoStack*& r_stack) {
    r_stack = new (std::nothrow) XoStack();
    return r_stack != nullptr;
}

bool XoModeCreateStackCopy(const XoStack& source, XoStack*& r_stack) {
    r_stack = new (std::nothrow) XoStack(source);
    return r_stack != nullptr;
}

bool XoModeRoutesStackMessagesToParent() {
    return false;
}

void XoModeHandleInternalMessage() {}

bool XoModeSearchesStackFolders() {
    return false;
}

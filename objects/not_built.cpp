// The not-built rows of the object model.
#include "objects/not_built.h"

#include "foundation/values/error.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

namespace {

// Answers calls to operations that cannot run with an error naming them, taken from one table
// indexed by the operation and reported globally, as an IO status or on a script context.
constexpr const char* kNames[] = {
    "deleting objects",
};
// Names follow the enum's order; a new last operation must replace this one here.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kXoNotBuiltDeleteObjects + 1);

} // namespace

const char* XoObjectsNotBuiltName(XoObjectsNotBuiltOperation operation) {
    return kNames[operation];
}

bool XoObjectsNotBuilt(XoObjectsNotBuiltOperation operation) {
    Xoexecerrors.addCString(kXoExecErrorNotBuilt, 0, 0, kNames[operation]);
    return XoErrorThrowUnimplemented(XoSTR(kNames[operation]));
}

uint32_t XoObjectsNotBuiltStatus(XoObjectsNotBuiltOperation operation) {
    XoObjectsNotBuilt(operation);
    return 2;
}

bool XoObjectsRaiseNotBuilt(XoExecContext& context, XoObjectsNotBuiltOperation operation) {
    context.raiseNotBuilt(kNames[operation]);
    return false;
}

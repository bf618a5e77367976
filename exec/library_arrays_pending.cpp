// The library operations of library_arrays.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_arrays.h"

#include "script/exec/exec_context.h"

void XoArraysEvalArrayDecode(XoExecContext& context, XoDataRef, XoArrayRef&) {
    context.raiseNotBuilt("XoArraysEvalArrayDecode");
}

void XoArraysEvalArrayEncode(XoExecContext& context, XoArrayRef, XoStringRef, XoDataRef&) {
    context.raiseNotBuilt("XoArraysEvalArrayEncode");
}

void XoArraysEvalExtents(XoExecContext& context, XoArrayRef, XoStringRef&) {
    context.raiseNotBuilt("XoArraysEvalExtents");
}

void XoArraysEvalKeys(XoExecContext& context, XoArrayRef, XoStringRef&) {
    context.raiseNotBuilt("XoArraysEvalKeys");
}

void XoArraysEvalMatrixMultiply(XoExecContext& context, XoArrayRef, XoArrayRef, XoArrayRef&) {
    context.raiseNotBuilt("XoArraysEvalMatrixMultiply");
}

void XoArraysEvalTranspose(XoExecContext& context, XoArrayRef, XoArrayRef&) {
    context.raiseNotBuilt("XoArraysEvalTranspose");
}

void XoArraysEvalVectorDotProduct(XoExecContext& context, XoArrayRef, XoArrayRef, double&) {
    context.raiseNotBuilt("XoArraysEvalVectorDotProduct");
}


// The array tests of the "is" operator: whether a value is a non-empty array, and whether an
// array has a key (caseless unless the context is case-sensitive). They never fail.
#include "exec/library_arrays.h"

#include "foundation/values/array.h"
#include "script/interpreter/exec_context.h"

namespace {

bool IsNonEmptyArray(XoValueRef value) {
    return XoValueGetTypeCode(value) == kXoValueTypeCodeArray &&
           !XoArrayIsEmpty(static_cast<XoArrayRef>(value));
}

bool HasKey(XoExecContext& context, XoNameRef key, XoArrayRef array) {
    XoValueRef element = nullptr;
    return array != nullptr && XoArrayFetchValue(array, context.getCaseSensitive(), key, element);
}

} // namespace

void XoArraysEvalIsAmongTheKeysOf(XoExecContext& context, XoNameRef key, XoArrayRef array, bool& r_result) {
    r_result = HasKey(context, key, array);
}

void XoArraysEvalIsNotAmongTheKeysOf(XoExecContext& context, XoNameRef key, XoArrayRef array,
                                     bool& r_result) {
    r_result = !HasKey(context, key, array);
}

void XoArraysEvalIsAnArray(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = IsNonEmptyArray(value);
}

void XoArraysEvalIsNotAnArray(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = !IsNonEmptyArray(value);
}

// The set commands on arrays: union, intersection, difference and symmetric difference, each
// with the rules for operands that are not arrays. Keys match as the context's case sensitivity
// says.
#include "exec/library_arrays.h"

#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

namespace {

bool IsArray(XoValueRef value) {
    return value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeArray;
}

XoArrayRef AsArray(XoValueRef value) {
    return static_cast<XoArrayRef>(value);
}

// A foundation call failed (memory): the command fails with the status error.
void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// An operand handed back as the result; no value is the empty text.
void Keep(XoValueRef value, XoValueRef& r_value) {
    r_value = XoValueRetain(value != nullptr ? value : kXoEmptyString);
}

bool Union(XoExecContext& context, XoValueRef left, XoValueRef right, bool recursive, bool symmetric,
           XoValueRef& r_value) {
    if (!IsArray(right)) {
        Keep(left, r_value);
        return true;
    }
    if (!IsArray(left)) {
        Keep(right, r_value);
        return true;
    }
    bool case_sensitive = context.getCaseSensitive();
    XoAutoRef<XoArray> result;
    if (!XoArrayMutableCopy(AsArray(left), result.out())) return false;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    while (XoArrayIterate(AsArray(right), position, key, element)) {
        XoValueRef existing = nullptr;
        bool present = XoArrayFetchValue(AsArray(left), case_sensitive, key, existing);
        if (symmetric) {
            bool done = present ? XoArrayRemoveValue(result.get(), case_sensitive, key)
                                : XoArrayStoreValue(result.get(), case_sensitive, key, element);
            if (!done) return false;
        } else if (!present) {
            if (!XoArrayStoreValue(result.get(), case_sensitive, key, element)) return false;
        } else if (recursive) {
            XoAutoRef<XoValueHeader> merged;
            if (!Union(context, existing, element, true, false, merged.out()) ||
                !XoArrayStoreValue(result.get(), case_sensitive, key, merged.get()))
                return false;
        }
    }
    r_value = result.take();
    return true;
}

bool Intersect(XoExecContext& context, XoValueRef left, XoValueRef right, bool recursive,
               XoValueRef& r_value) {
    if (!IsArray(left)) {
        Keep(left, r_value);
        return true;
    }
    if (!IsArray(right)) {
        Keep(kXoEmptyString, r_value);
        return true;
    }
    bool case_sensitive = context.getCaseSensitive();
    XoAutoRef<XoArray> result;
    if (!XoArrayMutableCopy(AsArray(left), result.out())) return false;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    while (XoArrayIterate(AsArray(left), position, key, element)) {
        XoValueRef other = nullptr;
        if (!XoArrayFetchValue(AsArray(right), case_sensitive, key, other)) {
            if (!XoArrayRemoveValue(result.get(), case_sensitive, key)) return false;
        } else if (recursive) {
            XoAutoRef<XoValueHeader> common;
            if (!Intersect(context, element, other, true, common.out()) ||
                !XoArrayStoreValue(result.get(), case_sensitive, key, common.get()))
                return false;
        }
    }
    r_value = result.take();
    return true;
}

bool Difference(XoExecContext& context, XoValueRef left, XoValueRef right, XoValueRef& r_value) {
    if (!IsArray(left) || !IsArray(right)) {
        Keep(left, r_value);
        return true;
    }
    bool case_sensitive = context.getCaseSensitive();
    XoAutoRef<XoArray> result;
    if (!XoArrayMutableCopy(AsArray(left), result.out())) return false;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    while (XoArrayIterate(AsArray(right), position, key, element))
        if (!XoArrayRemoveValue(result.get(), case_sensitive, key)) return false;
    r_value = result.take();
    return true;
}

} // namespace

void XoArraysExecUnion(XoExecContext& context, XoValueRef left, XoValueRef right, XoValueRef& r_value) {
    if (!Union(context, left, right, false, false, r_value)) Fail(context);
}

void XoArraysExecUnionRecursively(XoExecContext& context, XoValueRef left, XoValueRef right,
                                  XoValueRef& r_value) {
    if (!Union(context, left, right, true, false, r_value)) Fail(context);
}

void XoArraysExecSymmetricDifference(XoExecContext& context, XoValueRef left, XoValueRef right,
                                     XoValueRef& r_value) {
    if (!Union(context, left, right, false, true, r_value)) Fail(context);
}

void XoArraysExecIntersect(XoExecContext& context, XoValueRef left, XoValueRef right, XoValueRef& r_value) {
    if (!Intersect(context, left, right, false, r_value)) Fail(context);
}

void XoArraysExecIntersectRecursively(XoExecContext& context, XoValueRef left, XoValueRef right,
                                      XoValueRef& r_value) {
    if (!Intersect(context, left, right, true, r_value)) Fail(context);
}

void XoArraysExecDifference(XoExecContext& context, XoValueRef left, XoValueRef right, XoValueRef& r_value) {
    if (!Difference(context, left, right, r_value)) Fail(context);
}

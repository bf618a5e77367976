// The set commands on arrays: union, intersection, difference and symmetric difference, each
// with the rules for operands that are not arrays. Keys match as the context's case sensitivity
// says.
#include "exec/library_arrays.h"

#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

#include <vector>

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

// The result for operands of which at least one is not an array, or null when both are arrays
// and the elements must be walked.
XoValueRef UnionOfNonArrays(XoValueRef left, XoValueRef right) {
    if (!IsArray(right)) return left != nullptr ? left : kXoEmptyString;
    if (!IsArray(left)) return right;
    return nullptr;
}

XoValueRef IntersectionOfNonArrays(XoValueRef left, XoValueRef right) {
    if (!IsArray(left)) return left != nullptr ? left : kXoEmptyString;
    if (!IsArray(right)) return kXoEmptyString;
    return nullptr;
}

// One pair of arrays being merged: the result starts as a copy of the left and takes the
// elements of the pair's walk; once the walk ends the result goes into the enclosing pair's result
// under `key` (borrowed from the enclosing pair's operands, which outlive it).
struct MergeFrame {
    XoArrayRef left;
    XoArrayRef right;
    XoAutoRef<XoArray> result;
    XoNameRef key;
    uintptr_t position; // of the next element of the walked operand
};

enum class Merge { kUnion, kSymmetricDifference, kIntersection };

// Union and symmetric difference walk the right operand's keys, intersection the left's. With
// `recursive`, two nested arrays under a key both operands have are merged the same way in
// turn, on a stack of their own so that a nesting of any depth merges.
bool MergeArrays(XoExecContext& context, XoValueRef left, XoValueRef right, Merge merge, bool recursive,
                 XoValueRef& r_value) {
    XoValueRef plain =
        merge == Merge::kIntersection ? IntersectionOfNonArrays(left, right) : UnionOfNonArrays(left, right);
    if (plain != nullptr) {
        r_value = XoValueRetain(plain);
        return true;
    }
    bool case_sensitive = context.getCaseSensitive();
    std::vector<MergeFrame> frames;
    frames.push_back({AsArray(left), AsArray(right), {}, nullptr, 0});
    if (!XoArrayMutableCopy(AsArray(left), frames.back().result.out())) return false;
    while (true) {
        MergeFrame& frame = frames.back();
        XoArrayRef walked = merge == Merge::kIntersection ? frame.left : frame.right;
        XoNameRef key = nullptr;
        XoValueRef element = nullptr;
        if (!XoArrayIterate(walked, frame.position, key, element)) {
            XoAutoRef<XoArray> result(frame.result.take());
            XoNameRef frame_key = frame.key;
            frames.pop_back();
            if (frames.empty()) {
                r_value = result.take();
                return true;
            }
            if (!XoArrayStoreValue(frames.back().result.get(), case_sensitive, frame_key, result.get()))
                return false;
            continue;
        }
        XoArrayRef other = merge == Merge::kIntersection ? frame.right : frame.left;
        XoValueRef counterpart = nullptr;
        bool present = XoArrayFetchValue(other, case_sensitive, key, counterpart);
        XoArrayRef result = frame.result.get();
        bool done = true;
        if (merge == Merge::kSymmetricDifference) {
            done = present ? XoArrayRemoveValue(result, case_sensitive, key)
                           : XoArrayStoreValue(result, case_sensitive, key, element);
        } else if (!present) {
            done = merge == Merge::kIntersection ? XoArrayRemoveValue(result, case_sensitive, key)
                                                 : XoArrayStoreValue(result, case_sensitive, key, element);
        } else if (recursive) {
            // The pair in the operands' order: the left operand's element first.
            XoValueRef nested_left = merge == Merge::kIntersection ? element : counterpart;
            XoValueRef nested_right = merge == Merge::kIntersection ? counterpart : element;
            XoValueRef nested = merge == Merge::kIntersection
                                    ? IntersectionOfNonArrays(nested_left, nested_right)
                                    : UnionOfNonArrays(nested_left, nested_right);
            if (nested != nullptr) {
                done = XoArrayStoreValue(result, case_sensitive, key, nested);
            } else {
                frames.push_back({AsArray(nested_left), AsArray(nested_right), {}, key, 0});
                done = XoArrayMutableCopy(AsArray(nested_left), frames.back().result.out());
            }
        }
        if (!done) return false;
    }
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
    if (!MergeArrays(context, left, right, Merge::kUnion, false, r_value)) Fail(context);
}

void XoArraysExecUnionRecursively(XoExecContext& context, XoValueRef left, XoValueRef right,
                                  XoValueRef& r_value) {
    if (!MergeArrays(context, left, right, Merge::kUnion, true, r_value)) Fail(context);
}

void XoArraysExecSymmetricDifference(XoExecContext& context, XoValueRef left, XoValueRef right,
                                     XoValueRef& r_value) {
    if (!MergeArrays(context, left, right, Merge::kSymmetricDifference, false, r_value)) Fail(context);
}

void XoArraysExecIntersect(XoExecContext& context, XoValueRef left, XoValueRef right, XoValueRef& r_value) {
    if (!MergeArrays(context, left, right, Merge::kIntersection, false, r_value)) Fail(context);
}

void XoArraysExecIntersectRecursively(XoExecContext& context, XoValueRef left, XoValueRef right,
                                      XoValueRef& r_value) {
    if (!MergeArrays(context, left, right, Merge::kIntersection, true, r_value)) Fail(context);
}

void XoArraysExecDifference(XoExecContext& context, XoValueRef left, XoValueRef right, XoValueRef& r_value) {
    if (!Difference(context, left, right, r_value)) Fail(context);
}

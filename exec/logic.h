// Logic and comparison of values: the work behind "=", "is", "<>", "<", "<=", ">", ">=", "and",
// "or", "not" and the boolean type test. Script values are loosely typed: texts that read as
// numbers compare as numbers (equal within a relative tolerance), other texts compare under the
// context's string options (caseless by default), and arrays are equal when they hold equal
// elements under the same keys.
//
// Every operation takes the execution context first, answers whether it succeeded and writes its
// out-parameter only on success; a failure sets the context's status to error without adding an
// error line (the calling node adds its own). The library's entry points that the script nodes
// call (XoLogicEval..., exec/library_logic.h) are defined with these.
#pragma once

#include "exec/library_types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Two doubles closer than this, relative to the smaller magnitude (absolutely when that
// magnitude is below it), are equal.
inline constexpr double kXoLogicNumericTolerance = 2.220446049250313e-15;
// Inline: every numeric comparison of a loop asks.
inline bool XoLogicNumbersAreEqual(double left, double right) {
    if (left == right) return true;
    double smaller = std::min(std::fabs(left), std::fabs(right));
    double difference = std::fabs(left - right);
    double test = smaller < kXoLogicNumericTolerance ? difference : difference / smaller;
    return test < kXoLogicNumericTolerance;
}
// The order of two numbers, -1, 0 or 1, equal within the tolerance.
inline int32_t XoLogicOrderOfNumbers(double left, double right) {
    return XoLogicNumbersAreEqual(left, right) ? 0 : left < right ? -1 : 1;
}

// The order of two values, -1, 0 or 1: as numbers when both read as numbers (empty text and
// null read as 0), otherwise as strings. Fails only when a value has no text form.
bool XoLogicCompareTo(XoExecContext& context, XoValueRef left, XoValueRef right, int32_t& r_order);
// Equality: the same value; two non-empty arrays with the same count and, under every key of the
// left, an equal element in the right; numbers by the tolerance (empty text is never a number,
// null is 0); an empty value never equals a non-empty one; data byte for byte; otherwise strings.
bool XoLogicCompareForEquality(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_equal);

bool XoLogicIsEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);
bool XoLogicIsNotEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);
bool XoLogicIsLessThan(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);
bool XoLogicIsLessThanOrEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);
bool XoLogicIsGreaterThan(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);
bool XoLogicIsGreaterThanOrEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);

bool XoLogicAnd(XoExecContext& context, bool left, bool right, bool& r_result);
bool XoLogicOr(XoExecContext& context, bool left, bool right, bool& r_result);
bool XoLogicNot(XoExecContext& context, bool operand, bool& r_result);

// Whether the value converts to a boolean: a boolean, "true" or "false" in any case, or data
// holding that text. Never fails.
bool XoLogicIsBoolean(XoExecContext& context, XoValueRef value, bool& r_result);
bool XoLogicIsNotBoolean(XoExecContext& context, XoValueRef value, bool& r_result);

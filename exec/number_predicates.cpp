// The "is a number" and "is an integer" tests: an empty value (null included) is neither;
// anything else is a number when it converts to one, and an integer when that number is
// integral. They never fail.
#include "exec/library_math.h"

#include "foundation/values/value_utilities.h"
#include "script/interpreter/exec_context.h"

#include <cmath>

namespace {

bool ReadNumber(XoExecContext& context, XoValueRef value, double& r_number) {
    return !XoValueIsEmpty(value) && context.convertToReal(value, r_number);
}

bool IsNumber(XoExecContext& context, XoValueRef value) {
    double number = 0;
    return ReadNumber(context, value, number);
}

bool IsInteger(XoExecContext& context, XoValueRef value) {
    double number = 0;
    return ReadNumber(context, value, number) && std::isfinite(number) && std::trunc(number) == number;
}

} // namespace

void XoMathEvalIsAnInteger(XoExecContext& context, XoValueRef value, bool& r_result) {
    r_result = IsInteger(context, value);
}

void XoMathEvalIsNotAnInteger(XoExecContext& context, XoValueRef value, bool& r_result) {
    r_result = !IsInteger(context, value);
}

void XoMathEvalIsANumber(XoExecContext& context, XoValueRef value, bool& r_result) {
    r_result = IsNumber(context, value);
}

void XoMathEvalIsNotANumber(XoExecContext& context, XoValueRef value, bool& r_result) {
    r_result = !IsNumber(context, value);
}

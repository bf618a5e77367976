// Arithmetic on numbers and arrays, and the library entry points of the arithmetic operators.
#include "exec/arithmetic.h"

#include "exec/library_math.h"
#include "foundation/text/number_format.h"
#include "foundation/values/array.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/operator_ids.h"
#include "script/parse/script_error_codes.h"

#include <cmath>

namespace {

// What a non-finite result of finite operands is blamed on.
enum class Blame {
    kResult,  // 7 or 152 by the result
    kDivisor, // 153 when the right operand is 0
    kPower,   // 153 when zero is raised to a negative power
};

bool Finish(XoExecContext& context, double left, double right, double result, Blame blame, double& r_result) {
    // Only a result that went bad by itself is an error. Infinity minus infinity is stored as NaN
    // without one, because its operands were not finite to begin with.
    if (!std::isfinite(result) && std::isfinite(left) && std::isfinite(right)) {
        bool by_zero =
            (blame == Blame::kDivisor && right == 0) || (blame == Blame::kPower && left == 0 && right < 0);
        // The zero test comes before the NaN test, so 0 / 0, which is NaN, is reported as a
        // division by zero just like 5 / 0. For powers, 0 to the power -1 counts as a division by
        // zero, while 1e308 * 10 is an overflow.
        uint16_t code = by_zero              ? kXoExecErrorDivideByZero
                        : std::isnan(result) ? kXoExecErrorNumberNotANumber
                                             : kXoExecErrorNumberOverflow;
        context.raiseError(code, nullptr);
        return false;
    }
    r_result = result;
    return true;
}

// A foundation call failed (memory): the operation fails with the status error.
bool Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
    return false;
}

using NumberForm = bool (*)(XoExecContext&, double, double, double&);

struct ElementOperation {
    uint32_t operator_id;
    NumberForm form;
};

// Power has no entry, so the array operations cannot be asked for it: FormOf answers null and they
// fail with the bare status error.
constexpr ElementOperation kElementOperations[] = {
    {kXoOperatorIdTimes, XoMathMultiply}, {kXoOperatorIdOver, XoMathDivide},
    {kXoOperatorIdDiv, XoMathDiv},        {kXoOperatorIdMod, XoMathMod},
    {kXoOperatorIdPlus, XoMathAdd},       {kXoOperatorIdMinus, XoMathSubtract},
    {kXoOperatorIdWrap, XoMathWrap},
};

NumberForm FormOf(uint32_t operator_id) {
    for (const ElementOperation& operation : kElementOperations)
        if (operation.operator_id == operator_id) return operation.form;
    return nullptr;
}

bool StoreNumber(XoArrayRef array, bool case_sensitive, XoNameRef key, double number) {
    XoAutoRef<XoNumber> value;
    // The number is stored only if it could be created; callers turn either failure into Fail.
    return XoNumberCreateWithReal(number, value.out()) &&
           XoArrayStoreValue(array, case_sensitive, key, value.get());
}

} // namespace

bool XoMathAdd(XoExecContext& context, double left, double right, double& r_result) {
    // Finite operands can only overflow to an infinity here, never give NaN: 1e308 + 1e308 raises
    // the overflow error.
    return Finish(context, left, right, left + right, Blame::kResult, r_result);
}

bool XoMathSubtract(XoExecContext& context, double left, double right, double& r_result) {
    return Finish(context, left, right, left - right, Blame::kResult, r_result);
}

bool XoMathMultiply(XoExecContext& context, double left, double right, double& r_result) {
    return Finish(context, left, right, left * right, Blame::kResult, r_result);
}

bool XoMathDivide(XoExecContext& context, double left, double right, double& r_result) {
    // The division is carried out even when right is 0. The infinity or NaN it gives is what makes
    // Finish look at the divisor, so no test is needed beforehand.
    return Finish(context, left, right, left / right, Blame::kDivisor, r_result);
}

bool XoMathDiv(XoExecContext& context, double left, double right, double& r_result) {
    double quotient = left / right;
    // Rounding goes toward zero on both sides: 7 div 2 is 3.5 and becomes 3, and -7 div 2 is -3.5
    // and becomes -3. A NaN quotient fails the comparison, passes through floor unchanged and is
    // left for Finish to judge.
    double truncated = quotient < 0 ? std::ceil(quotient) : std::floor(quotient);
    return Finish(context, left, right, truncated, Blame::kDivisor, r_result);
}

namespace {

// fmod, with two integers (the usual case) taken in integer arithmetic: the same exact result,
// the sign of a zero result included (that of the dividend).
double Modulo(double left, double right) {
    constexpr double kExact = 9007199254740992.0; // 2^53: every integer below it is exact
    // The range has to be checked before the casts, since converting a double that does not fit an
    // int64_t is undefined. NaN and the infinities fail these comparisons and go to fmod, and a
    // zero divisor must not reach the integer remainder.
    if (left > -kExact && left < kExact && right > -kExact && right < kExact && right != 0) {
        auto dividend = static_cast<int64_t>(left);
        auto divisor = static_cast<int64_t>(right);
        // Converting back exposes fractions: 5.5 becomes 5, which differs from 5.5, so fmod takes
        // over.
        if (static_cast<double>(dividend) == left && static_cast<double>(divisor) == right) {
            // Integer remainder in C++ takes the sign of the dividend, as fmod does: -7 and 3 give
            // -1.
            int64_t remainder = dividend % divisor;
            // An integer zero has no sign, so it is put back from the dividend: -6 and 3 give
            // -0.0, which is also what fmod returns.
            return remainder != 0 ? static_cast<double>(remainder) : std::copysign(0.0, left);
        }
    }
    // A zero divisor ends here as NaN, which Finish then reports as a division by zero.
    return std::fmod(left, right);
}

} // namespace

bool XoMathMod(XoExecContext& context, double left, double right, double& r_result) {
    return Finish(context, left, right, Modulo(left, right), Blame::kDivisor, r_result);
}

namespace {

// Two whole numbers below 2^31 in size, the usual operands of a script's "mod": their remainder
// in integer arithmetic, as Modulo gives it, with nothing to check (it is finite).
bool SmallWholeModulo(double left, double right, double& r_result) {
    // The bounds are exclusive, so -2147483648 is still accepted. Written as a negated condition,
    // the test also turns away NaN, for which every comparison is false.
    if (!(left > -2147483649.0 && left < 2147483648.0 && right > -2147483649.0 && right < 2147483648.0))
        return false;
    // 64 bits leave room for -2147483648 with divisor -1, whose remainder would overflow in 32-bit
    // arithmetic.
    auto dividend = static_cast<int64_t>(left);
    auto divisor = static_cast<int64_t>(right);
    // A zero divisor is declined rather than reported; the caller then goes through XoMathMod,
    // which raises the error.
    if (divisor == 0 || static_cast<double>(dividend) != left || static_cast<double>(divisor) != right)
        return false;
    int64_t remainder = dividend % divisor;
    r_result = remainder != 0 ? static_cast<double>(remainder) : std::copysign(0.0, left);
    return true;
}

} // namespace

bool XoMathWrap(XoExecContext& context, double left, double right, double& r_result) {
    // Finish looks at the divisor only if XoWrapValue's answer is not finite.
    return Finish(context, left, right, XoWrapValue(left, right), Blame::kDivisor, r_result);
}

bool XoMathPower(XoExecContext& context, double left, double right, double& r_result) {
    // A negative base with a fractional exponent, such as -8 to the power 0.5, gives NaN and
    // raises the not-a-number error.
    return Finish(context, left, right, std::pow(left, right), Blame::kPower, r_result);
}

bool XoMathArrayOpNumber(XoExecContext& context, XoArrayRef array, uint32_t operator_id, double number,
                         XoArrayRef& r_array) {
    NumberForm form = FormOf(operator_id);
    if (form == nullptr) return Fail(context);
    // Answered before any element is combined, so an empty array divided by 0 is the empty array
    // and no error. The reference handed out is retained, as the one from take() below is owned,
    // so callers release both alike.
    if (XoArrayIsEmpty(array)) {
        r_array = XoValueRetainAs(kXoEmptyArray);
        return true;
    }
    // Holds the partial result, so every early return below releases it and r_array is written
    // only on success.
    XoAutoRef<XoArray> result;
    if (!XoArrayCreateMutable(result.out())) return Fail(context);
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    while (XoArrayIterate(array, position, key, element)) {
        double value = 0;
        if (!context.convertToReal(element, value)) return Fail(context);
        double combined = 0;
        // The element operation has raised its own error by now, so this returns false without
        // calling Fail.
        if (!form(context, value, number, combined)) return false;
        // The keys come from one array, so they are stored as they are: "a" and "A" stay apart.
        if (!StoreNumber(result.get(), true, key, combined)) return Fail(context);
    }
    r_array = result.take();
    return true;
}

bool XoMathArrayOpArray(XoExecContext& context, XoArrayRef left, uint32_t operator_id, XoArrayRef right,
                        uint16_t error_code, XoArrayRef& r_array) {
    NumberForm form = FormOf(operator_id);
    if (form == nullptr) return Fail(context);
    // Tested before the right array is looked at, so keys that are missing on the left raise
    // nothing when the left array is empty.
    if (XoArrayIsEmpty(left)) {
        r_array = XoValueRetainAs(kXoEmptyArray);
        return true;
    }
    bool case_sensitive = context.getCaseSensitive();
    XoAutoRef<XoArray> result;
    // Starting from a copy keeps the entries that the right array lacks, even those that are not
    // numbers. With plus, a = 1 and b = 2 combined with b = 3 give a = 1 and b = 5.
    if (!XoArrayMutableCopy(left, result.out())) return Fail(context);
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef right_element = nullptr;
    while (XoArrayIterate(right, position, key, right_element)) {
        XoValueRef left_element = nullptr;
        double left_value, right_value, combined;
        // The left element is read from `left` and not from the result, so each combination starts
        // from the original value. The order of the tests matters: each value is read only after
        // the step that fills it has succeeded.
        if (!XoArrayFetchValue(left, case_sensitive, key, left_element) ||
            !context.convertToReal(left_element, left_value) ||
            !context.convertToReal(right_element, right_value) ||
            !form(context, left_value, right_value, combined)) {
            // If the element operation was what failed, it has already raised its own error, such
            // as a division by zero, and this one is raised after it.
            context.raiseError(error_code, nullptr);
            return false;
        }
        // The same case rule as in the fetch, so that the new number replaces the entry that was
        // matched.
        if (!StoreNumber(result.get(), case_sensitive, key, combined)) return Fail(context);
    }
    r_array = result.take();
    return true;
}

// The library entry points of the operators.

void XoMathEvalAdd(XoExecContext& context, double left, double right, double& r_number) {
    // The answer is dropped here and in the entry points below: callers learn of a failure from
    // the context, and r_number then keeps the value it had.
    XoMathAdd(context, left, right, r_number);
}

void XoMathEvalSubtract(XoExecContext& context, double left, double right, double& r_number) {
    XoMathSubtract(context, left, right, r_number);
}

void XoMathEvalMultiply(XoExecContext& context, double left, double right, double& r_number) {
    XoMathMultiply(context, left, right, r_number);
}

void XoMathEvalOver(XoExecContext& context, double left, double right, double& r_number) {
    XoMathDivide(context, left, right, r_number);
}

void XoMathEvalDiv(XoExecContext& context, double left, double right, double& r_number) {
    XoMathDiv(context, left, right, r_number);
}

void XoMathEvalMod(XoExecContext& context, double left, double right, double& r_number) {
    // The fast path can skip Finish because a remainder of two such whole numbers is finite: 17
    // and 5 give 2 at once. Fractions, larger numbers and a zero divisor take the general route.
    if (SmallWholeModulo(left, right, r_number)) return;
    XoMathMod(context, left, right, r_number);
}

void XoMathEvalWrap(XoExecContext& context, double left, double right, double& r_number) {
    XoMathWrap(context, left, right, r_number);
}

void XoMathEvalPower(XoExecContext& context, double left, double right, double& r_number) {
    XoMathPower(context, left, right, r_number);
}

void XoMathEvalAddNumberToArray(XoExecContext& context, XoArrayRef array, double number,
                                XoArrayRef& r_array) {
    XoMathArrayOpNumber(context, array, kXoOperatorIdPlus, number, r_array);
}

void XoMathEvalSubtractNumberFromArray(XoExecContext& context, XoArrayRef array, double number,
                                       XoArrayRef& r_array) {
    // The element is the left operand, so elements 10 and 4 with the number 3 become 7 and 1.
    XoMathArrayOpNumber(context, array, kXoOperatorIdMinus, number, r_array);
}

void XoMathEvalMultiplyArrayByNumber(XoExecContext& context, XoArrayRef array, double number,
                                     XoArrayRef& r_array) {
    XoMathArrayOpNumber(context, array, kXoOperatorIdTimes, number, r_array);
}

void XoMathEvalOverArrayByNumber(XoExecContext& context, XoArrayRef array, double number,
                                 XoArrayRef& r_array) {
    // A number of 0 fails at the first element and leaves r_array unwritten.
    XoMathArrayOpNumber(context, array, kXoOperatorIdOver, number, r_array);
}

void XoMathEvalDivArrayByNumber(XoExecContext& context, XoArrayRef array, double number,
                                XoArrayRef& r_array) {
    XoMathArrayOpNumber(context, array, kXoOperatorIdDiv, number, r_array);
}

void XoMathEvalModArrayByNumber(XoExecContext& context, XoArrayRef array, double number,
                                XoArrayRef& r_array) {
    // The elements go through XoMathMod from the table, not through the fast path of
    // XoMathEvalMod; the remainders are the same.
    XoMathArrayOpNumber(context, array, kXoOperatorIdMod, number, r_array);
}

void XoMathEvalWrapArrayByNumber(XoExecContext& context, XoArrayRef array, double number,
                                 XoArrayRef& r_array) {
    XoMathArrayOpNumber(context, array, kXoOperatorIdWrap, number, r_array);
}

void XoMathEvalAddArrayToArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                               XoArrayRef& r_array) {
    // Each array pair operation passes its own error code, so the error raised tells which
    // operator failed.
    XoMathArrayOpArray(context, left, kXoOperatorIdPlus, right, kXoExecErrorAddArrays, r_array);
}

void XoMathEvalSubtractArrayFromArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                      XoArrayRef& r_array) {
    // Only keys of the right array are visited; one that the left array lacks is an error, not a
    // subtraction from zero.
    XoMathArrayOpArray(context, left, kXoOperatorIdMinus, right, kXoExecErrorSubtractArrays, r_array);
}

void XoMathEvalMultiplyArrayByArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                    XoArrayRef& r_array) {
    XoMathArrayOpArray(context, left, kXoOperatorIdTimes, right, kXoExecErrorMultiplyArrays, r_array);
}

void XoMathEvalOverArrayByArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                XoArrayRef& r_array) {
    // A zero element on the right raises the divide-by-zero error first and then
    // kXoExecErrorOverArrays.
    XoMathArrayOpArray(context, left, kXoOperatorIdOver, right, kXoExecErrorOverArrays, r_array);
}

void XoMathEvalDivArrayByArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                               XoArrayRef& r_array) {
    XoMathArrayOpArray(context, left, kXoOperatorIdDiv, right, kXoExecErrorDivArrays, r_array);
}

void XoMathEvalModArrayByArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                               XoArrayRef& r_array) {
    XoMathArrayOpArray(context, left, kXoOperatorIdMod, right, kXoExecErrorModArrays, r_array);
}

void XoMathEvalWrapArrayByArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                XoArrayRef& r_array) {
    XoMathArrayOpArray(context, left, kXoOperatorIdWrap, right, kXoExecErrorWrapArrays, r_array);
}

// The bitwise operators work on 32-bit unsigned integers and cannot fail.

void XoMathEvalBitAnd(XoExecContext&, uint32_t left, uint32_t right, uint32_t& r_result) {
    r_result = left & right;
}

void XoMathEvalBitOr(XoExecContext&, uint32_t left, uint32_t right, uint32_t& r_result) {
    r_result = left | right;
}

void XoMathEvalBitXor(XoExecContext&, uint32_t left, uint32_t right, uint32_t& r_result) {
    r_result = left ^ right;
}

void XoMathEvalBitNot(XoExecContext&, uint32_t operand, uint32_t& r_result) {
    // The result stays unsigned, so the complement of 0 is 4294967295 and not -1.
    r_result = ~operand;
}

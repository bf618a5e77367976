// The native handlers of the arithmetic, math, math foundation, bitwise and logic modules.
#include "modules/standard/standard_modules.h"
#include "modules/standard/standard_support.h"

#include "foundation/io/system_process.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_utilities.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// Implements the script-callable arithmetic, math, rounding, bitwise and logic operations. Many
// come in Integer, Real and Number forms: the first two work on plain machine values, while Number
// forms mostly read their boxed operands as doubles and box a new real. Results go to an output
// parameter or replace a slot, and a failing handler raises an error and may leave its output
// unwritten. The shared state is the domain error type, which XoStandardMathInitialize has to
// create before a math handler can throw it and XoStandardMathFinalize releases. The last function
// hands over the tables of wrapped handlers.
XoTypeInfoRef s_domain_error = nullptr;

bool NewReal(double value, XoNumberRef& r_number) {
    return XoNumberCreateWithReal(value, r_number);
}

bool NewInteger(int32_t value, XoNumberRef& r_number) {
    return XoNumberCreateWithInteger(value, r_number);
}

// Boxes the value before it touches the slot, so a failed creation leaves x_target with its old
// number. The new reference goes to the slot and is not released here.
bool ReplaceWithReal(XoNumberRef& x_target, double value) {
    XoNumberRef number = nullptr;
    if (!NewReal(value, number)) return false;
    XoStandardReplace(x_target, number);
    return true;
}

double Real(XoNumberRef number) {
    return XoNumberFetchAsReal(number);
}

// Used on results computed in 64 bits. The sum, difference or product of two 32-bit integers fits
// into int64_t, so overflow can be seen afterwards instead of happening.
bool Fits(int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

// A modulo that counts 1 to m instead of 0 to m - 1: with m = 3, a = 3 gives fmod(2, 3) + 1 = 3
// and a = 7 gives fmod(6, 3) + 1 = 1. Negative a is mirrored, so -7 gives -1. Zero stays 0, since
// fmod(-1, 3) + 1 = 0.
double Wrap(double a, double m) {
    if (a >= 0) return std::fmod(a - 1, m) + 1;
    return -(std::fmod(-a - 1, m) + 1);
}

bool ThrowDomainError() {
    return XoErrorCreateAndThrow(s_domain_error, nullptr);
}

// A NaN made from operands that are not NaN is a domain error.
bool CheckDomain(double result, double a, double b = 0) {
    // A NaN that came in is passed on quietly; one that the function made raises the error. So
    // log(-1) is an error, while log(NaN) is not. An infinite result such as log(0) is not NaN and
    // passes too. The default for b lets one-operand functions use the same test.
    if (std::isnan(result) && !std::isnan(a) && !std::isnan(b)) return ThrowDomainError();
    return true;
}

} // namespace

// --- arithmetic ------------------------------------------------------------------------------

void XoArithmeticExecAddIntegerToInteger(int32_t value, int32_t& x_target) {
    // The sum is formed in 64 bits to detect overflow. One that does not fit, such as 2147483647 +
    // 1, leaves x_target unchanged and raises no error.
    int64_t sum = int64_t(x_target) + value;
    if (Fits(sum)) x_target = int32_t(sum);
}
void XoArithmeticExecAddRealToReal(double value, double& x_target) {
    x_target += value;
}
void XoArithmeticExecAddNumberToNumber(XoNumberRef value, XoNumberRef& x_target) {
    // The result is a real even when both operands are integers, since the sum is formed in
    // doubles.
    ReplaceWithReal(x_target, Real(x_target) + Real(value));
}
void XoArithmeticExecSubtractIntegerFromInteger(int32_t value, int32_t& x_target) {
    int64_t difference = int64_t(x_target) - value;
    if (Fits(difference)) x_target = int32_t(difference);
}
void XoArithmeticExecSubtractRealFromReal(double value, double& x_target) {
    x_target -= value;
}
void XoArithmeticExecSubtractNumberFromNumber(XoNumberRef value, XoNumberRef& x_target) {
    ReplaceWithReal(x_target, Real(x_target) - Real(value));
}
void XoArithmeticExecMultiplyIntegerByInteger(int32_t& x_target, int32_t value) {
    // Widening one operand first makes the whole product 64-bit; multiplying two int32_t values
    // would overflow before it could be tested.
    int64_t product = int64_t(x_target) * value;
    if (Fits(product)) x_target = int32_t(product);
}
void XoArithmeticExecMultiplyRealByReal(double& x_target, double value) {
    x_target *= value;
}
void XoArithmeticExecMultiplyNumberByNumber(XoNumberRef& x_target, XoNumberRef value) {
    ReplaceWithReal(x_target, Real(x_target) * Real(value));
}
void XoArithmeticExecDivideIntegerByInteger(int32_t& x_target, int32_t value) {
    // Integer division by zero is undefined in C++, so it has to be caught before the division.
    if (value == 0) {
        XoStandardFail("division by zero");
        return;
    }
    // The one other quotient that does not fit: -2147483648 / -1 would be 2147483648. It is also
    // undefined in C++, so it is refused up front.
    if (value == -1 && x_target == INT32_MIN) {
        XoStandardFail("integer overflow");
        return;
    }
    // Rounds toward zero: -7 / 2 gives -3.
    x_target /= value;
}
void XoArithmeticExecDivideRealByReal(double& x_target, double value) {
    // No zero test as in the integer form: floating-point division gives an infinity or NaN for a
    // zero divisor.
    x_target /= value;
}
void XoArithmeticExecDivideNumberByNumber(XoNumberRef& x_target, XoNumberRef value) {
    ReplaceWithReal(x_target, Real(x_target) / Real(value));
}

void XoArithmeticEvalPlusInteger(int32_t operand, int32_t& r_value) {
    r_value = operand;
}
void XoArithmeticEvalPlusReal(double operand, double& r_value) {
    r_value = operand;
}
void XoArithmeticEvalPlusNumber(XoNumberRef operand, XoNumberRef& r_value) {
    // No new number is made; the operand is shared with one more reference, so an integer stays an
    // integer.
    r_value = static_cast<XoNumberRef>(XoValueRetain(operand));
}
void XoArithmeticEvalMinusInteger(int32_t operand, int32_t& r_value) {
    // Negates in unsigned arithmetic, which wraps instead of overflowing: 5 gives -5, and the
    // smallest integer comes back as itself.
    r_value = int32_t(0u - uint32_t(operand));
}
void XoArithmeticEvalMinusReal(double operand, double& r_value) {
    r_value = -operand;
}
// Keeps an integer operand an integer where that is possible: integer 5 gives integer -5, while
// -2147483648 gives the real 2147483648.
void XoArithmeticEvalMinusNumber(XoNumberRef operand, XoNumberRef& r_value) {
    // The smallest integer has no integer negation: it becomes a real.
    if (XoNumberIsInteger(operand) && XoNumberFetchAsInteger(operand) != INT32_MIN)
        NewInteger(-XoNumberFetchAsInteger(operand), r_value);
    else
        NewReal(-Real(operand), r_value);
}

// On overflow the Integer forms store one operand unchanged: Right for plus, Left for the others.
void XoArithmeticEvalIntegerPlusInteger(int32_t left, int32_t right, int32_t& r_value) {
    int64_t sum = int64_t(left) + right;
    // With 2147483647 + 1 this stores 1, the right operand, and raises no error.
    r_value = Fits(sum) ? int32_t(sum) : right;
}
void XoArithmeticEvalRealPlusReal(double left, double right, double& r_value) {
    r_value = left + right;
}
void XoArithmeticEvalNumberPlusNumber(XoNumberRef left, XoNumberRef right, XoNumberRef& r_value) {
    NewReal(Real(left) + Real(right), r_value);
}
void XoArithmeticEvalIntegerMinusInteger(int32_t left, int32_t right, int32_t& r_value) {
    int64_t difference = int64_t(left) - right;
    // With -2147483648 - 1 this stores -2147483648, the left operand.
    r_value = Fits(difference) ? int32_t(difference) : left;
}
void XoArithmeticEvalRealMinusReal(double left, double right, double& r_value) {
    r_value = left - right;
}
void XoArithmeticEvalNumberMinusNumber(XoNumberRef left, XoNumberRef right, XoNumberRef& r_value) {
    NewReal(Real(left) - Real(right), r_value);
}
void XoArithmeticEvalIntegerTimesInteger(int32_t left, int32_t right, int32_t& r_value) {
    int64_t product = int64_t(left) * right;
    // 65536 * 65536 is 4294967296, which does not fit, so 65536 is stored.
    r_value = Fits(product) ? int32_t(product) : left;
}
void XoArithmeticEvalRealTimesReal(double left, double right, double& r_value) {
    r_value = left * right;
}
void XoArithmeticEvalNumberTimesNumber(XoNumberRef left, XoNumberRef right, XoNumberRef& r_value) {
    NewReal(Real(left) * Real(right), r_value);
}
void XoArithmeticEvalIntegerOverInteger(int32_t left, int32_t right, int32_t& r_value) {
    // Same two guards as the in-place division; in both cases r_value stays unwritten behind the
    // error.
    if (right == 0) {
        XoStandardFail("division by zero");
        return;
    }
    if (right == -1 && left == INT32_MIN) {
        XoStandardFail("integer overflow");
        return;
    }
    r_value = left / right;
}
void XoArithmeticEvalRealOverReal(double left, double right, double& r_value) {
    r_value = left / right;
}
void XoArithmeticEvalNumberOverNumber(XoNumberRef left, XoNumberRef right, XoNumberRef& r_value) {
    NewReal(Real(left) / Real(right), r_value);
}
void XoArithmeticEvalIntegerModInteger(int32_t left, int32_t right, int32_t& r_value) {
    // fmod by zero gives NaN, and converting a NaN to an integer is undefined, so the handler
    // returns before that.
    if (right == 0) return;
    // Doubles hold all 32-bit integers exactly, so nothing is lost. The sign follows left: -7 mod
    // 3 gives -1. It also avoids the integer % of the smallest value by -1, which is undefined in
    // C++.
    r_value = int32_t(std::fmod(double(left), double(right)));
}
void XoArithmeticEvalRealModReal(double left, double right, double& r_value) {
    r_value = std::fmod(left, right);
}
void XoArithmeticEvalNumberModNumber(XoNumberRef left, XoNumberRef right, XoNumberRef& r_value) {
    NewReal(std::fmod(Real(left), Real(right)), r_value);
}
void XoArithmeticEvalIntegerWrapInteger(int32_t left, int32_t right, int32_t& r_value) {
    if (right == 0) return;
    // Wrap yields a whole number for whole operands: 6 wrap 3 gives 3 where mod gives 0. The zero
    // divisor is turned away above for the same reason as in mod.
    r_value = int32_t(std::trunc(Wrap(left, right)));
}
void XoArithmeticEvalRealWrapReal(double left, double right, double& r_value) {
    r_value = Wrap(left, right);
}
void XoArithmeticEvalNumberWrapNumber(XoNumberRef left, XoNumberRef right, XoNumberRef& r_value) {
    NewReal(Wrap(Real(left), Real(right)), r_value);
}

// Produces the Integer, Real and Number handler of one ordering operator. The Number form compares
// doubles, so an integer 2 and a real 2.0 rank as equal. With a NaN operand the four operators all
// give false.
#define XO_COMPARISONS(NAME, OP)                                                                             \
    void XoArithmeticEvalInteger##NAME##Integer(int32_t left, int32_t right, bool& r_value) {                \
        r_value = left OP right;                                                                             \
    }                                                                                                        \
    void XoArithmeticEvalReal##NAME##Real(double left, double right, bool& r_value) {                        \
        r_value = left OP right;                                                                             \
    }                                                                                                        \
    void XoArithmeticEvalNumber##NAME##Number(XoNumberRef left, XoNumberRef right, bool& r_value) {          \
        r_value = Real(left) OP Real(right);                                                                 \
    }
// NAME is pasted into the function names, for example XoArithmeticEvalIntegerIsGreaterThanInteger.
// The shim table refers to these names, so the two have to change together.
XO_COMPARISONS(IsGreaterThan, >)
XO_COMPARISONS(IsGreaterThanOrEqualTo, >=)
XO_COMPARISONS(IsLessThan, <)
XO_COMPARISONS(IsLessThanOrEqualTo, <=)
#undef XO_COMPARISONS

void XoArithmeticEvalEqualToInteger(int32_t left, int32_t right, bool& r_value) {
    r_value = left == right;
}
void XoArithmeticEvalEqualToReal(double left, double right, bool& r_value) {
    r_value = left == right;
}
void XoArithmeticEvalEqualToNumber(XoNumberRef left, XoNumberRef right, bool& r_value) {
    // Compares by value as doubles, so integer 1 equals real 1.0. A NaN is not equal to itself
    // here, and the matching "not equal" form gives true for it.
    r_value = Real(left) == Real(right);
}
void XoArithmeticEvalNotEqualToInteger(int32_t left, int32_t right, bool& r_value) {
    r_value = left != right;
}
void XoArithmeticEvalNotEqualToReal(double left, double right, bool& r_value) {
    r_value = left != right;
}
void XoArithmeticEvalNotEqualToNumber(XoNumberRef left, XoNumberRef right, bool& r_value) {
    r_value = Real(left) != Real(right);
}

// "%i" for an integer; "%g" for a real, whose exact value the text then carries.
XoStringRef XoArithmeticExecFormatNumberAsString(XoNumberRef number) {
    // Ample room: "%g" writes six significant digits with an optional sign and exponent, and a
    // 32-bit integer takes at most 11 characters.
    char buffer[64];
    bool integer = XoNumberIsInteger(number);
    if (integer)
        std::snprintf(buffer, sizeof buffer, "%" PRIi32, XoNumberFetchAsInteger(number));
    else
        std::snprintf(buffer, sizeof buffer, "%g", Real(number));
    XoStringRef text = nullptr;
    if (!XoStringCreateWithCString(buffer, text)) return nullptr;
    // "%g" turns 3.14159265 into 3.14159. Attaching the full double lets
    // XoArithmeticExecParseStringAsNumber get the exact number back from this text. If that fails,
    // the text is dropped rather than returned without its value.
    if (!integer && !XoStringSetNumericValue(text, Real(number))) {
        XoValueRelease(text);
        return nullptr;
    }
    return text;
}
void XoArithmeticEvalNumberFormattedAsString(XoNumberRef number, XoStringRef& r_text) {
    // Nullptr is stored when the formatting failed, so r_text is written on both outcomes.
    r_text = XoArithmeticExecFormatNumberAsString(number);
}

// The cached value of the text, else the whole text as a double; nothing when it does not parse.
XoValueRef XoArithmeticExecParseStringAsNumber(XoStringRef text) {
    double value = 0;
    // The attached value is tried first, as reading the characters alone would lose the digits
    // that formatting cut off. A text that is no number gives kXoNull, which is a result and not
    // an error.
    if (!XoStringGetNumericValue(text, value) && !XoTypeConvertStringToReal(text, value, false))
        return XoValueRetain(kXoNull);
    XoNumberRef number = nullptr;
    // Nullptr means that the number could not be created, in contrast to kXoNull for unparsable
    // text. The list form below relies on this difference.
    return NewReal(value, number) ? number : nullptr;
}
void XoArithmeticEvalStringParsedAsNumber(XoStringRef text, XoValueRef& r_number) {
    r_number = XoArithmeticExecParseStringAsNumber(text);
}
// Converts element by element into a new list and gives up with nullptr at the first failure. The
// result has as many elements as the input.
XoProperListRef XoArithmeticExecParseListOfStringAsListOfNumber(XoProperListRef list) {
    XoProperListRef result = nullptr;
    if (!XoProperListCreateMutable(result)) return nullptr;
    uint32_t count = XoProperListGetLength(list);
    for (uint32_t i = 0; i < count; ++i) {
        XoValueRef element = XoProperListFetchElementAtIndex(list, i);
        XoValueRef number = nullptr;
        // Text that does not parse yields kXoNull, which is not nullptr, so such an element
        // becomes null in the result and the loop goes on. An element that is not a string ends
        // the conversion with an error.
        bool ok =
            XoValueGetTypeCode(element) == kXoValueTypeCodeString
                ? (number = XoArithmeticExecParseStringAsNumber(static_cast<XoStringRef>(element))) != nullptr
                : XoStandardFail("not a list of string");
        ok = ok && XoProperListPushElementOntoBack(result, number);
        // The reference from parsing is given up here after the push, whether or not the push
        // worked.
        XoValueRelease(number);
        if (!ok) {
            XoValueRelease(result);
            return nullptr;
        }
    }
    XoProperListRef copy = nullptr;
    return XoProperListCopyAndRelease(result, copy) ? copy : nullptr;
}
void XoArithmeticEvalListOfStringParsedAsListOfNumber(XoProperListRef list, XoProperListRef& r_numbers) {
    r_numbers = XoArithmeticExecParseListOfStringAsListOfNumber(list);
}

// --- math ------------------------------------------------------------------------------------

#define XO_MATH_CHECKED(NAME, FUNCTION)                                                                      \
    void XoMathEval##NAME##Real(double operand, double& r_value) {                                           \
        r_value = FUNCTION(operand);                                                                         \
        CheckDomain(r_value, operand);                                                                       \
    }                                                                                                        \
    void XoMathEval##NAME##Number(XoNumberRef operand, XoNumberRef& r_value) {                               \
        double result = FUNCTION(Real(operand));                                                             \
        if (CheckDomain(result, Real(operand))) NewReal(result, r_value);                                    \
    }
// For functions whose result is stored with no domain test, so a NaN is passed on like any other
// value. In the checked macro the Real form stores its result before testing it, while the Number
// form creates no number when the test fails.
#define XO_MATH_PLAIN(NAME, FUNCTION)                                                                        \
    void XoMathEval##NAME##Real(double operand, double& r_value) {                                           \
        r_value = FUNCTION(operand);                                                                         \
    }                                                                                                        \
    void XoMathEval##NAME##Number(XoNumberRef operand, XoNumberRef& r_value) {                               \
        NewReal(FUNCTION(Real(operand)), r_value);                                                           \
    }
// Each use defines two handlers, one on plain doubles and one on boxed numbers; the shim table
// names both.
XO_MATH_CHECKED(Base10Log, std::log10)
XO_MATH_CHECKED(NaturalLog, std::log)
XO_MATH_CHECKED(Asin, std::asin)
XO_MATH_CHECKED(Acos, std::acos)
XO_MATH_PLAIN(Exp, std::exp)
XO_MATH_PLAIN(Sin, std::sin)
XO_MATH_PLAIN(Cos, std::cos)
XO_MATH_PLAIN(Tan, std::tan)
XO_MATH_PLAIN(Atan, std::atan)
XO_MATH_PLAIN(Sqrt, std::sqrt)
#undef XO_MATH_CHECKED
#undef XO_MATH_PLAIN

void XoMathEvalRealToPowerOfReal(double left, double right, double& r_value) {
    r_value = std::pow(left, right);
    // Both operands are tested: (-8) to the power 0.5 gives NaN from ordinary operands and raises
    // the domain error, while a NaN operand passes through.
    CheckDomain(r_value, left, right);
}
void XoMathEvalNumberToPowerOfNumber(XoNumberRef left, XoNumberRef right, XoNumberRef& r_value) {
    double result = std::pow(Real(left), Real(right));
    if (CheckDomain(result, Real(left), Real(right))) NewReal(result, r_value);
}
void XoMathEvalAtan2Real(double y, double x, double& r_value) {
    // Takes y before x, as std::atan2 does. The signs of both pick the quadrant, which the plain
    // arc tangent of y / x could not tell.
    r_value = std::atan2(y, x);
}
void XoMathEvalAtan2Number(XoNumberRef y, XoNumberRef x, XoNumberRef& r_value) {
    NewReal(std::atan2(Real(y), Real(x)), r_value);
}

void XoMathEvalAbsInteger(int32_t operand, int32_t& r_value) {
    // The smallest integer has no positive counterpart in 32 bits and negating it would overflow,
    // so it is stored unchanged.
    r_value = operand < 0 && operand != INT32_MIN ? -operand : operand;
}
void XoMathEvalAbsReal(double operand, double& r_value) {
    r_value = std::fabs(operand);
}
void XoMathEvalAbsNumber(XoNumberRef operand, XoNumberRef& r_value) {
    // Integers stay integers, except the smallest one: that goes through the double branch and
    // becomes the real 2147483648.
    if (XoNumberIsInteger(operand) && XoNumberFetchAsInteger(operand) != INT32_MIN) {
        int32_t value = XoNumberFetchAsInteger(operand);
        NewInteger(value < 0 ? -value : value, r_value);
    } else {
        NewReal(std::fabs(Real(operand)), r_value);
    }
}
void XoMathEvalTruncInteger(int32_t operand, int32_t& r_value) {
    r_value = operand;
}
void XoMathEvalTruncReal(double operand, double& r_value) {
    // Cuts toward zero: -2.7 goes through ceil to -2, and 2.7 through floor to 2.
    r_value = operand < 0 ? std::ceil(operand) : std::floor(operand);
}
void XoMathEvalTruncNumber(XoNumberRef operand, XoNumberRef& r_value) {
    // An integer has no fraction to cut, so the same number is shared with one more reference and
    // keeps its integer form.
    if (XoNumberIsInteger(operand)) {
        r_value = static_cast<XoNumberRef>(XoValueRetain(operand));
        return;
    }
    double value = Real(operand);
    NewReal(value < 0 ? std::ceil(value) : std::floor(value), r_value);
}
void XoMathEvalMinInteger(int32_t left, int32_t right, int32_t& r_value) {
    r_value = left < right ? left : right;
}
void XoMathEvalMinReal(double left, double right, double& r_value) {
    // A comparison with NaN is false, so right is stored when either operand is NaN; the order of
    // the operands matters then.
    r_value = left < right ? left : right;
}
void XoMathEvalMinNumber(XoNumberRef left, XoNumberRef right, XoNumberRef& r_value) {
    // The smaller value is boxed anew as a real, so an integer operand does not keep its integer
    // form.
    NewReal(Real(left) < Real(right) ? Real(left) : Real(right), r_value);
}
void XoMathEvalMaxInteger(int32_t left, int32_t right, int32_t& r_value) {
    r_value = left > right ? left : right;
}
void XoMathEvalMaxReal(double left, double right, double& r_value) {
    r_value = left > right ? left : right;
}
void XoMathEvalMaxNumber(XoNumberRef left, XoNumberRef right, XoNumberRef& r_value) {
    NewReal(Real(left) > Real(right) ? Real(left) : Real(right), r_value);
}

namespace {

// The first element, replaced only by a strictly smaller (or larger) one.
void ExtremeOf(XoProperListRef list, bool largest, XoNumberRef& r_value) {
    uint32_t count = XoProperListGetLength(list);
    // An empty list has no extreme to give, and element 0 is read below without a further test.
    if (count == 0) {
        XoStandardFail("list must be non-empty");
        return;
    }
    // Has to come before the casts, which assume that the elements are numbers.
    if (!XoProperListIsListOfType(list, kXoValueTypeCodeNumber)) {
        XoStandardFail("list must be numeric");
        return;
    }
    double result = Real(static_cast<XoNumberRef>(XoProperListFetchElementAtIndex(list, 0)));
    for (uint32_t i = 1; i < count; ++i) {
        double value = Real(static_cast<XoNumberRef>(XoProperListFetchElementAtIndex(list, i)));
        // For 3,1,2 and largest false the result goes from 3 to 1 and stays there, because 2 is
        // not smaller.
        if (largest ? value > result : value < result) result = value;
    }
    NewReal(result, r_value);
}

// Base 32 ends at the digit V. The lower limit matters to FormatInBase too: its loop divides by
// the base and would not end with base 1.
bool CheckBase(int32_t base, const char* reason) {
    return (base >= 2 && base <= 32) || XoStandardFail(reason);
}

// An optional sign and digits below the base, as a 32-bit magnitude.
bool ParseInBase(XoStringRef text, int32_t base, bool& r_negative, uint32_t& r_magnitude) {
    const char* invalid = "integer overflow, or invalid character in source";
    uint32_t length = XoStringGetLength(text);
    // Sized to the character count first, because the characters are written straight into its
    // buffer.
    std::string chars(length, '\0');
    XoStringGetNativeChars(text, XoRangeMake(0, length), chars.data());
    size_t at = 0;
    r_negative = false;
    // at moves past the sign inside the same expression; only a minus sets r_negative.
    if (at < chars.size() && (chars[at] == '+' || chars[at] == '-')) r_negative = chars[at++] == '-';
    // Catches the empty text as well as a lone sign, so at least one digit is required.
    if (at == chars.size()) return XoStandardFail(invalid);
    uint64_t magnitude = 0;
    for (; at < chars.size(); ++at) {
        unsigned char c = static_cast<unsigned char>(XoNativeCharUppercase(static_cast<uint8_t>(chars[at])));
        // Letters carry on after 9: A is 10 and F is 15. The 99 for other characters is above the
        // highest allowed base, so the next test refuses them together with digits that are too
        // large.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
        if (digit >= base) return XoStandardFail(invalid);
        // "ff" in base 16 goes 0, 15, 15 * 16 + 15 = 255. The 64-bit sum cannot wrap, because the
        // limit is tested after each digit and the value before the step fits into 32 bits.
        magnitude = magnitude * uint64_t(base) + uint64_t(digit);
        if (magnitude > UINT32_MAX) return XoStandardFail(invalid);
    }
    r_magnitude = uint32_t(magnitude);
    return true;
}

bool FormatInBase(uint32_t magnitude, bool negative, int32_t base, XoStringRef& r_text) {
    char digits[40];
    // Digits come out lowest first, so the buffer is filled from its end backwards. The longest
    // text, 32 binary digits with a sign and the closing zero, takes 34 of the 40 places.
    int at = sizeof digits;
    digits[--at] = '\0';
    // The test stands at the end so that 0 still writes one digit. For 255 in base 16 the
    // remainders 15 and 15 give "FF"; letters are upper case.
    do {
        uint32_t digit = magnitude % uint32_t(base);
        digits[--at] = char(digit < 10 ? '0' + digit : 'A' + (digit - 10));
        magnitude /= uint32_t(base);
    } while (magnitude != 0);
    if (negative) digits[--at] = '-';
    return XoStringCreateWithCString(digits + at, r_text);
}

} // namespace

void XoMathEvalMinList(XoProperListRef list, XoNumberRef& r_value) {
    ExtremeOf(list, false, r_value);
}
void XoMathEvalMaxList(XoProperListRef list, XoNumberRef& r_value) {
    ExtremeOf(list, true, r_value);
}
void XoMathEvalRandomReal(double& r_value) {
    r_value = XoSRandomReal();
}

// Despite the name the result is an integer and not a text; base 10 appears when a script shows
// it.
void XoMathEvalConvertToBase10(XoStringRef source, int32_t source_base, int32_t& r_value) {
    bool negative = false;
    uint32_t magnitude = 0;
    if (!CheckBase(source_base, "source base must be between 2 and 32") ||
        !ParseInBase(source, source_base, negative, magnitude))
        return;
    // The negative side reaches one further: "-80000000" in base 16 is accepted as the smallest
    // integer, while "80000000" is refused as too large.
    if (magnitude > (negative ? 2147483648u : 2147483647u)) {
        XoStandardFail("integer overflow");
        return;
    }
    // Negating in unsigned arithmetic also works for 2147483648, where negating an int32_t would
    // overflow.
    r_value = negative ? int32_t(0u - magnitude) : int32_t(magnitude);
}
void XoMathEvalConvertFromBase10(int32_t value, int32_t destination_base, XoStringRef& r_text) {
    if (!CheckBase(destination_base, "destination base must be between 2 and 32")) return;
    // Takes the magnitude in unsigned arithmetic so that the smallest integer gives 2147483648.
    // The sign is passed on separately: -255 in base 16 becomes "-FF".
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    FormatInBase(magnitude, value < 0, destination_base, r_text);
}
void XoMathEvalConvertBase(XoStringRef source, int32_t source_base, int32_t destination_base,
                           XoStringRef& r_text) {
    bool negative = false;
    uint32_t magnitude = 0;
    // Both bases are tested before the text is read, so a bad base is reported ahead of a bad
    // character.
    if (!CheckBase(source_base, "source base must be between 2 and 32") ||
        !CheckBase(destination_base, "destination base must be between 2 and 32") ||
        !ParseInBase(source, source_base, negative, magnitude))
        return;
    // The magnitude does not pass through int32_t here, so the full 32-bit range works: "FFFFFFFF"
    // from base 16 to base 2 gives 32 ones.
    FormatInBase(magnitude, negative, destination_base, r_text);
}

// --- math foundation -------------------------------------------------------------------------

namespace {

double RoundHalfAway(double x) {
    // Ties move away from zero: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3. Using
    // floor(x + 0.5) for both signs would turn -2.5 into -2.
    return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
}

} // namespace

void XoMathFoundationExecRoundRealToNearest(double& x_target) {
    x_target = RoundHalfAway(x_target);
}
void XoMathFoundationExecRoundNumberToNearest(XoNumberRef& x_target) {
    // The slot holds a real afterwards, even when it held an integer before.
    ReplaceWithReal(x_target, RoundHalfAway(Real(x_target)));
}
void XoMathFoundationEvalRoundedRealToNearest(double operand, double& r_value) {
    r_value = RoundHalfAway(operand);
}
void XoMathFoundationEvalRoundedNumberToNearest(XoNumberRef operand, XoNumberRef& r_value) {
    NewReal(RoundHalfAway(Real(operand)), r_value);
}
void XoMathFoundationEvalFloorReal(double operand, double& r_value) {
    // Goes down for negative values as well: -2.1 gives -3, where the truncating handler gives -2.
    r_value = std::floor(operand);
}
void XoMathFoundationEvalFloorNumber(XoNumberRef operand, XoNumberRef& r_value) {
    NewReal(std::floor(Real(operand)), r_value);
}
void XoMathFoundationEvalCeilingReal(double operand, double& r_value) {
    r_value = std::ceil(operand);
}
void XoMathFoundationEvalCeilingNumber(XoNumberRef operand, XoNumberRef& r_value) {
    NewReal(std::ceil(Real(operand)), r_value);
}
void XoMathFoundationEvalPi(double& r_value) {
    r_value = 3.141592653589793;
}

// --- bitwise ---------------------------------------------------------------------------------

void XoBitwiseEvalBitwiseAnd(int32_t left, int32_t right, int32_t& r_value) {
    r_value = left & right;
}
void XoBitwiseEvalBitwiseOr(int32_t left, int32_t right, int32_t& r_value) {
    r_value = left | right;
}
void XoBitwiseEvalBitwiseXor(int32_t left, int32_t right, int32_t& r_value) {
    r_value = left ^ right;
}
void XoBitwiseEvalBitwiseNot(int32_t operand, int32_t& r_value) {
    // Flips all 32 bits, which in two's complement is -operand - 1: 5 gives -6.
    r_value = ~operand;
}
// Counts above 30 shift by 31; a left shift must come back unchanged by the right shift.
void XoBitwiseEvalBitwiseShiftLeft(int32_t target, uint32_t shift, int32_t& r_value) {
    // Shifting a 32-bit value by 32 or more is undefined in C++, so larger counts are brought down
    // to 31.
    uint32_t count = shift > 30 ? 31 : shift;
    // Shifts as unsigned, so that bits can move into the sign position without signed overflow.
    int32_t shifted = int32_t(uint32_t(target) << count);
    // 1 shifted by 30 gives 1073741824 and comes back as 1. Shifted by 31 it becomes negative and
    // comes back as -1, so the overflow is reported and r_value stays unwritten.
    if ((shifted >> count) != target) {
        XoStandardFail("overflow in bitwise operation");
        return;
    }
    r_value = shifted;
}
void XoBitwiseEvalBitwiseShiftRight(int32_t target, uint32_t shift, int32_t& r_value) {
    // Works on the signed value, so the sign is kept: -8 shifted by 1 gives -4. With a count of 31
    // or more, what remains is 0 for non-negative targets and -1 for negative ones.
    r_value = target >> (shift > 30 ? 31 : shift);
}

// --- logic -----------------------------------------------------------------------------------

void XoLogicEvalNot(bool operand, bool& r_value) {
    r_value = !operand;
}
void XoLogicEvalIsEqualTo(bool left, bool right, bool& r_value) {
    r_value = left == right;
}
void XoLogicEvalIsNotEqualTo(bool left, bool right, bool& r_value) {
    r_value = left != right;
}
XoStringRef XoLogicExecFormatBoolAsString(bool value) {
    // The two texts are shared constants; the retain gives the caller a reference it can release.
    // XoLogicExecParseStringAsBool compares with the same constants, so a formatted bool reads
    // back as itself.
    return static_cast<XoStringRef>(XoValueRetain(value ? kXoTrueString : kXoFalseString));
}
void XoLogicEvalBoolFormattedAsString(bool value, XoStringRef& r_text) {
    r_text = XoLogicExecFormatBoolAsString(value);
}
// Letter case is ignored. Text that matches neither word gives kXoNull and no error, as with the
// number parser, so a caller has to test for null.
XoValueRef XoLogicExecParseStringAsBool(XoStringRef text) {
    if (XoStringIsEqualTo(text, kXoTrueString, kXoStringOptionsNormalizedCaseless))
        return XoValueRetain(kXoTrue);
    if (XoStringIsEqualTo(text, kXoFalseString, kXoStringOptionsNormalizedCaseless))
        return XoValueRetain(kXoFalse);
    return XoValueRetain(kXoNull);
}
void XoLogicEvalStringParsedAsBool(XoStringRef text, XoValueRef& r_value) {
    r_value = XoLogicExecParseStringAsBool(text);
}

// --- module lifecycle and shims --------------------------------------------------------------

bool XoStandardMathInitialize() {
    // Fills s_domain_error, which ThrowDomainError passes on unchecked; math handlers should
    // therefore not run before this has succeeded.
    return XoNamedErrorTypeInfoCreate(XoNAME("com.tarvish.math.DomainError"), XoNAME("math"),
                                      XoSTR("mathematical function domain error"), s_domain_error);
}

void XoStandardMathFinalize() {
    XoValueRelease(s_domain_error);
    // Cleared so that no pointer to the released type is left behind and a later initialize starts
    // from nullptr again.
    s_domain_error = nullptr;
}

void XoStandardNumberShimsInstall(XoScriptShim* shims) {
    // The comparison handlers listed here come out of XO_COMPARISONS, so searching for their full
    // names finds this table and not a definition.
    const XoScriptShim arithmetic[] = {
        XoStandardShim<&XoArithmeticExecAddIntegerToInteger>,
        XoStandardShim<&XoArithmeticExecAddRealToReal>,
        XoStandardShim<&XoArithmeticExecAddNumberToNumber>,
        XoStandardShim<&XoArithmeticExecSubtractIntegerFromInteger>,
        XoStandardShim<&XoArithmeticExecSubtractRealFromReal>,
        XoStandardShim<&XoArithmeticExecSubtractNumberFromNumber>,
        XoStandardShim<&XoArithmeticExecMultiplyIntegerByInteger>,
        XoStandardShim<&XoArithmeticExecMultiplyRealByReal>,
        XoStandardShim<&XoArithmeticExecMultiplyNumberByNumber>,
        XoStandardShim<&XoArithmeticExecDivideIntegerByInteger>,
        XoStandardShim<&XoArithmeticExecDivideRealByReal>,
        XoStandardShim<&XoArithmeticExecDivideNumberByNumber>,
        XoStandardShim<&XoArithmeticEvalPlusInteger>,
        XoStandardShim<&XoArithmeticEvalPlusReal>,
        XoStandardShim<&XoArithmeticEvalPlusNumber>,
        XoStandardShim<&XoArithmeticEvalMinusInteger>,
        XoStandardShim<&XoArithmeticEvalMinusReal>,
        XoStandardShim<&XoArithmeticEvalMinusNumber>,
        XoStandardShim<&XoArithmeticEvalIntegerPlusInteger>,
        XoStandardShim<&XoArithmeticEvalRealPlusReal>,
        XoStandardShim<&XoArithmeticEvalNumberPlusNumber>,
        XoStandardShim<&XoArithmeticEvalIntegerMinusInteger>,
        XoStandardShim<&XoArithmeticEvalRealMinusReal>,
        XoStandardShim<&XoArithmeticEvalNumberMinusNumber>,
        XoStandardShim<&XoArithmeticEvalIntegerTimesInteger>,
        XoStandardShim<&XoArithmeticEvalRealTimesReal>,
        XoStandardShim<&XoArithmeticEvalNumberTimesNumber>,
        XoStandardShim<&XoArithmeticEvalIntegerOverInteger>,
        XoStandardShim<&XoArithmeticEvalRealOverReal>,
        XoStandardShim<&XoArithmeticEvalNumberOverNumber>,
        XoStandardShim<&XoArithmeticEvalIntegerModInteger>,
        XoStandardShim<&XoArithmeticEvalRealModReal>,
        XoStandardShim<&XoArithmeticEvalNumberModNumber>,
        XoStandardShim<&XoArithmeticEvalIntegerWrapInteger>,
        XoStandardShim<&XoArithmeticEvalRealWrapReal>,
        XoStandardShim<&XoArithmeticEvalNumberWrapNumber>,
        XoStandardShim<&XoArithmeticEvalIntegerIsGreaterThanInteger>,
        XoStandardShim<&XoArithmeticEvalRealIsGreaterThanReal>,
        XoStandardShim<&XoArithmeticEvalNumberIsGreaterThanNumber>,
        XoStandardShim<&XoArithmeticEvalIntegerIsGreaterThanOrEqualToInteger>,
        XoStandardShim<&XoArithmeticEvalRealIsGreaterThanOrEqualToReal>,
        XoStandardShim<&XoArithmeticEvalNumberIsGreaterThanOrEqualToNumber>,
        XoStandardShim<&XoArithmeticEvalIntegerIsLessThanInteger>,
        XoStandardShim<&XoArithmeticEvalRealIsLessThanReal>,
        XoStandardShim<&XoArithmeticEvalNumberIsLessThanNumber>,
        XoStandardShim<&XoArithmeticEvalIntegerIsLessThanOrEqualToInteger>,
        XoStandardShim<&XoArithmeticEvalRealIsLessThanOrEqualToReal>,
        XoStandardShim<&XoArithmeticEvalNumberIsLessThanOrEqualToNumber>,
        XoStandardShim<&XoArithmeticEvalEqualToInteger>,
        XoStandardShim<&XoArithmeticEvalEqualToReal>,
        XoStandardShim<&XoArithmeticEvalEqualToNumber>,
        XoStandardShim<&XoArithmeticEvalNotEqualToInteger>,
        XoStandardShim<&XoArithmeticEvalNotEqualToReal>,
        XoStandardShim<&XoArithmeticEvalNotEqualToNumber>,
        XoStandardShim<&XoArithmeticEvalNumberFormattedAsString>,
        XoStandardShim<&XoArithmeticEvalStringParsedAsNumber>,
        XoStandardShim<&XoArithmeticExecFormatNumberAsString>,
        XoStandardShim<&XoArithmeticExecParseStringAsNumber>,
        XoStandardShim<&XoArithmeticEvalListOfStringParsedAsListOfNumber>,
        XoStandardShim<&XoArithmeticExecParseListOfStringAsListOfNumber>,
    };
    XoStandardShimsCopy(shims, 460, arithmetic);
    const XoScriptShim bitwise[] = {
        XoStandardShim<&XoBitwiseEvalBitwiseAnd>,       XoStandardShim<&XoBitwiseEvalBitwiseOr>,
        XoStandardShim<&XoBitwiseEvalBitwiseNot>,       XoStandardShim<&XoBitwiseEvalBitwiseXor>,
        XoStandardShim<&XoBitwiseEvalBitwiseShiftLeft>, XoStandardShim<&XoBitwiseEvalBitwiseShiftRight>,
    };
    XoStandardShimsCopy(shims, 540, bitwise);
    // The entries keep an order of their own: the Exec forms stand behind the Eval forms here,
    // although they are defined before them.
    const XoScriptShim logic[] = {
        XoStandardShim<&XoLogicEvalNot>,
        XoStandardShim<&XoLogicEvalIsEqualTo>,
        XoStandardShim<&XoLogicEvalIsNotEqualTo>,
        XoStandardShim<&XoLogicEvalBoolFormattedAsString>,
        XoStandardShim<&XoLogicEvalStringParsedAsBool>,
        XoStandardShim<&XoLogicExecFormatBoolAsString>,
        XoStandardShim<&XoLogicExecParseStringAsBool>,
    };
    XoStandardShimsCopy(shims, 705, logic);
    // The one-operand functions such as XoMathEvalSinReal are defined by the two XO_MATH macros;
    // removing a macro line means removing its Real and Number entries here too.
    const XoScriptShim math[] = {
        XoStandardShim<&XoMathEvalRealToPowerOfReal>, XoStandardShim<&XoMathEvalNumberToPowerOfNumber>,
        XoStandardShim<&XoMathEvalBase10LogReal>,     XoStandardShim<&XoMathEvalBase10LogNumber>,
        XoStandardShim<&XoMathEvalNaturalLogReal>,    XoStandardShim<&XoMathEvalNaturalLogNumber>,
        XoStandardShim<&XoMathEvalExpReal>,           XoStandardShim<&XoMathEvalExpNumber>,
        XoStandardShim<&XoMathEvalSinReal>,           XoStandardShim<&XoMathEvalSinNumber>,
        XoStandardShim<&XoMathEvalCosReal>,           XoStandardShim<&XoMathEvalCosNumber>,
        XoStandardShim<&XoMathEvalTanReal>,           XoStandardShim<&XoMathEvalTanNumber>,
        XoStandardShim<&XoMathEvalAsinReal>,          XoStandardShim<&XoMathEvalAsinNumber>,
        XoStandardShim<&XoMathEvalAcosReal>,          XoStandardShim<&XoMathEvalAcosNumber>,
        XoStandardShim<&XoMathEvalAtanReal>,          XoStandardShim<&XoMathEvalAtanNumber>,
        XoStandardShim<&XoMathEvalAtan2Real>,         XoStandardShim<&XoMathEvalAtan2Number>,
        XoStandardShim<&XoMathEvalAbsInteger>,        XoStandardShim<&XoMathEvalAbsReal>,
        XoStandardShim<&XoMathEvalAbsNumber>,         XoStandardShim<&XoMathEvalTruncInteger>,
        XoStandardShim<&XoMathEvalTruncReal>,         XoStandardShim<&XoMathEvalTruncNumber>,
        XoStandardShim<&XoMathEvalMinInteger>,        XoStandardShim<&XoMathEvalMinReal>,
        XoStandardShim<&XoMathEvalMinNumber>,         XoStandardShim<&XoMathEvalMinList>,
        XoStandardShim<&XoMathEvalMaxList>,           XoStandardShim<&XoMathEvalMaxInteger>,
        XoStandardShim<&XoMathEvalMaxReal>,           XoStandardShim<&XoMathEvalMaxNumber>,
        XoStandardShim<&XoMathEvalRandomReal>,        XoStandardShim<&XoMathEvalSqrtReal>,
        XoStandardShim<&XoMathEvalSqrtNumber>,        XoStandardShim<&XoMathEvalConvertBase>,
        XoStandardShim<&XoMathEvalConvertToBase10>,   XoStandardShim<&XoMathEvalConvertFromBase10>,
    };
    XoStandardShimsCopy(shims, 712, math);
    const XoScriptShim foundation[] = {
        XoStandardShim<&XoMathFoundationExecRoundRealToNearest>,
        XoStandardShim<&XoMathFoundationExecRoundNumberToNearest>,
        XoStandardShim<&XoMathFoundationEvalRoundedRealToNearest>,
        XoStandardShim<&XoMathFoundationEvalRoundedNumberToNearest>,
        XoStandardShim<&XoMathFoundationEvalFloorReal>,
        XoStandardShim<&XoMathFoundationEvalFloorNumber>,
        XoStandardShim<&XoMathFoundationEvalCeilingReal>,
        XoStandardShim<&XoMathFoundationEvalCeilingNumber>,
        XoStandardShim<&XoMathFoundationEvalPi>,
    };
    XoStandardShimsCopy(shims, 754, foundation);
}

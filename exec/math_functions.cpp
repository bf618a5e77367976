// The numeric functions of the script language: rounding, roots, trigonometry, exponentials and
// logarithms, annuity and compound interest, random integers and integers in another base.
#include "exec/arithmetic.h"
#include "exec/library_math.h"
#include "exec/random_generator.h"

#include "foundation/io/system_process.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <cmath>

namespace {

// Scaling by a power of the double just above ten (rather than ten itself) lifts products such
// as 2.675 * 100, which fall just short of the half, over it.
const double kRoundingBase = std::nextafter(10.0, 20.0);
constexpr double kLargestRandomBound = 9007199254740992.0; // 2^53
constexpr uint32_t kLowestBase = 2;
constexpr uint32_t kHighestBase = 36;

// A result that is not finite while the operands are is an error: 153 when `at_pole`, else 7
// for not-a-number and 152 for an infinity. Answers whether the result stands.
bool Check(XoExecContext& context, bool operands_finite, double result, bool at_pole) {
    if (std::isfinite(result) || !operands_finite) return true;
    uint16_t code = at_pole              ? kXoExecErrorDivideByZero
                    : std::isnan(result) ? kXoExecErrorNumberNotANumber
                                         : kXoExecErrorNumberOverflow;
    context.raiseError(code, nullptr);
    return false;
}

void Finish(XoExecContext& context, double operand, double result, bool at_pole, double& r_number) {
    if (Check(context, std::isfinite(operand), result, at_pole)) r_number = result;
}

void Finish2(XoExecContext& context, double first, double second, double result, bool at_pole,
             double& r_number) {
    if (Check(context, std::isfinite(first) && std::isfinite(second), result, at_pole)) r_number = result;
}

double HalfAwayFromZero(double y) {
    return y < 0 ? std::ceil(y - 0.5) : std::floor(y + 0.5);
}

double HalfToEven(double y) {
    if (y >= 0) {
        y += 0.5;
        return std::fmod(y, 2) == 1 ? y - 1 : std::floor(y);
    }
    y -= 0.5;
    return std::fmod(y, 2) == -1 ? y + 1 : std::ceil(y);
}

// x rounded at `digits` decimal places by `rule`. A scale so large that the product overflows
// leaves nothing to round, so x stands; a scale that underflows to zero rounds everything to 0
// (the plain formula would give not-a-number in both cases).
double RoundAt(double x, double digits, double (*rule)(double)) {
    double scale = std::pow(kRoundingBase, digits);
    if (!std::isfinite(x)) return x;
    if (std::isnan(scale)) return scale;
    if (scale == 0) return 0;
    double y = x * scale;
    if (!std::isfinite(y)) return x;
    return rule(y) / scale;
}

} // namespace

// Rounding.

void XoMathEvalAbs(XoExecContext&, double operand, double& r_number) {
    r_number = std::fabs(operand);
}

void XoMathEvalTrunc(XoExecContext&, double operand, double& r_number) {
    r_number = std::trunc(operand);
}

void XoMathEvalFloor(XoExecContext&, double operand, double& r_number) {
    r_number = std::floor(operand);
}

void XoMathEvalCeiling(XoExecContext&, double operand, double& r_number) {
    r_number = std::ceil(operand);
}

void XoMathEvalRound(XoExecContext&, double operand, double& r_number) {
    r_number = HalfAwayFromZero(operand);
}

void XoMathEvalStatRound(XoExecContext&, double operand, double& r_number) {
    r_number = HalfToEven(operand);
}

void XoMathEvalRoundToPrecision(XoExecContext&, double operand, double digits, double& r_number) {
    r_number = RoundAt(operand, digits, HalfAwayFromZero);
}

void XoMathEvalStatRoundToPrecision(XoExecContext&, double operand, double digits, double& r_number) {
    r_number = RoundAt(operand, digits, HalfToEven);
}

// Roots, trigonometry and exponentials.

void XoMathEvalSqrt(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::sqrt(operand), false, r_number);
}

void XoMathEvalSin(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::sin(operand), false, r_number);
}

void XoMathEvalCos(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::cos(operand), false, r_number);
}

void XoMathEvalTan(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::tan(operand), false, r_number);
}

void XoMathEvalAsin(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::asin(operand), false, r_number);
}

void XoMathEvalAcos(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::acos(operand), false, r_number);
}

void XoMathEvalAtan(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::atan(operand), false, r_number);
}

void XoMathEvalExp(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::exp(operand), false, r_number);
}

void XoMathEvalExp1(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::expm1(operand), false, r_number);
}

void XoMathEvalExp2(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::exp2(operand), false, r_number);
}

void XoMathEvalExp10(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::pow(10.0, operand), false, r_number);
}

// Logarithms: the pole (0, or -1 for ln1) is a division by zero.

void XoMathEvalLn(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::log(operand), operand == 0, r_number);
}

void XoMathEvalLn1(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::log1p(operand), operand == -1, r_number);
}

void XoMathEvalLog2(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::log2(operand), operand == 0, r_number);
}

void XoMathEvalLog10(XoExecContext& context, double operand, double& r_number) {
    Finish(context, operand, std::log10(operand), operand == 0, r_number);
}

// Two numbers.

void XoMathEvalAtan2(XoExecContext& context, double y, double x, double& r_number) {
    Finish2(context, y, x, std::atan2(y, x), false, r_number);
}

void XoMathEvalAnnuity(XoExecContext& context, double rate, double periods, double& r_number) {
    double result = rate == 0 ? periods : (1 - std::pow(1 + rate, -periods)) / rate;
    Finish2(context, rate, periods, result, rate == -1 && periods > 0, r_number);
}

void XoMathEvalCompound(XoExecContext& context, double rate, double periods, double& r_number) {
    Finish2(context, rate, periods, std::pow(1 + rate, periods), rate == -1 && periods < 0, r_number);
}

// Random integers. A bound that is not a number is out of range as well.

void XoMathEvalRandom(XoExecContext& context, double upper, double& r_number) {
    double bound = std::floor(upper + 0.5);
    if (!(bound >= 1 && bound <= kLargestRandomBound)) {
        context.raiseError(kXoExecErrorRandomOrRoundNumber, nullptr);
        return;
    }
    r_number = std::floor(XoRandomNext() * bound) + 1;
}

// Integers in another base. A text that is only a sign has no digit and is refused.

void XoMathEvalBaseConvert(XoExecContext& context, XoStringRef value, uint32_t source_base,
                           uint32_t destination_base, XoStringRef& r_string) {
    if (source_base < kLowestBase || source_base > kHighestBase) {
        context.raiseError(kXoExecErrorBaseConvertSource, nullptr);
        return;
    }
    if (destination_base < kLowestBase || destination_base > kHighestBase) {
        context.raiseError(kXoExecErrorBaseConvertDestination, nullptr);
        return;
    }
    bool negative = false;
    uint32_t magnitude = 0;
    bool invalid = false;
    uint32_t length = XoStringGetLength(value);
    char first = length > 0 ? XoStringGetNativeCharAtIndex(value, 0) : 0;
    bool sign_only = length == 1 && (first == '+' || first == '-');
    if (sign_only || !XoMathParseInBase(value, source_base, negative, magnitude, invalid)) {
        context.raiseError(kXoExecErrorBaseConvertDigits, value);
        return;
    }
    if (!XoMathFormatInBase(magnitude, negative, destination_base, r_string))
        context.status = kXoExecStatusError;
}

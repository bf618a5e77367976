// The numeric and statistical functions: each form names its operation and error codes.
#include "script/nodes/math_function_nodes.h"

#include "exec/library_math.h"
#include "script/interpreter/exec_context.h"

namespace {

// One number in, one number out; the result is stored only when the operation succeeds.
template <void (*Operation)(XoExecContext&, double, double&)>
void EvaluateNumber(XoExecContext& context, XoExpression* argument, uint16_t code, XoExecValue& r_value) {
    double operand = 0;
    // An argument that does not give a number ends the evaluation here, so the operation never
    // sees the placeholder zero.
    if (!context.evalExprAsReal(argument, code, operand)) return;
    double result = 0;
    Operation(context, operand, result);
    // The operation returns nothing, so the context is the only place it can report a failure.
    // Without this test, a failed call would store whatever was left in result as if it were the
    // answer.
    if (context.hasError()) return;
    r_value.payload.real = result;
    r_value.type = kXoExecValueTypeReal;
}

// Turns an operation into a complete form. The operation is a template argument, so each one gets
// its own EvaluateNumber, yet all of these share one signature and fit the same function pointer
// in XoOneArgumentForm.
template <void (*Operation)(XoExecContext&, double, double&)>
constexpr XoOneArgumentForm OneNumber(uint16_t parse_error, uint16_t exec_error) {
    return {parse_error, exec_error, EvaluateNumber<Operation>};
}

// The parse code comes first and the execution code second. Both parameters are uint16_t, so
// swapping them would compile and only show up as the wrong error being reported. A new function
// of this kind needs a form here and a constructor below that passes it.
constexpr XoOneArgumentForm kAbs = OneNumber<XoMathEvalAbs>(kXoParseErrorAbs, kXoExecErrorAbs);
constexpr XoOneArgumentForm kAcos = OneNumber<XoMathEvalAcos>(kXoParseErrorAcos, kXoExecErrorAcos);
constexpr XoOneArgumentForm kAsin = OneNumber<XoMathEvalAsin>(kXoParseErrorAsin, kXoExecErrorAsin);
constexpr XoOneArgumentForm kAtan = OneNumber<XoMathEvalAtan>(kXoParseErrorAtan, kXoExecErrorAtan);
constexpr XoOneArgumentForm kCeiling =
    OneNumber<XoMathEvalCeiling>(kXoParseErrorCeiling, kXoExecErrorCeiling);
constexpr XoOneArgumentForm kCos = OneNumber<XoMathEvalCos>(kXoParseErrorCos, kXoExecErrorCos);
constexpr XoOneArgumentForm kExp = OneNumber<XoMathEvalExp>(kXoParseErrorExp, kXoExecErrorExp);
constexpr XoOneArgumentForm kExp1 = OneNumber<XoMathEvalExp1>(kXoParseErrorExp1, kXoExecErrorExp1);
constexpr XoOneArgumentForm kExp10 = OneNumber<XoMathEvalExp10>(kXoParseErrorExp10, kXoExecErrorExp10);
constexpr XoOneArgumentForm kExp2 = OneNumber<XoMathEvalExp2>(kXoParseErrorExp2, kXoExecErrorExp2);
constexpr XoOneArgumentForm kFloor = OneNumber<XoMathEvalFloor>(kXoParseErrorFloor, kXoExecErrorFloor);
constexpr XoOneArgumentForm kLn = OneNumber<XoMathEvalLn>(kXoParseErrorLn, kXoExecErrorLn);
// kLn and kLn1, like kExp and kExp1, are separate operations with separate codes; the names differ
// by one character, and a mix-up would still compile.
constexpr XoOneArgumentForm kLn1 = OneNumber<XoMathEvalLn1>(kXoParseErrorLn1, kXoExecErrorLn1);
constexpr XoOneArgumentForm kLog10 = OneNumber<XoMathEvalLog10>(kXoParseErrorLog10, kXoExecErrorLog10);
constexpr XoOneArgumentForm kLog2 = OneNumber<XoMathEvalLog2>(kXoParseErrorLog2, kXoExecErrorLog2);
// The execution code here has a name covering round as well as random, so the code by itself may
// not tell which function failed.
constexpr XoOneArgumentForm kRandom =
    OneNumber<XoMathEvalRandom>(kXoParseErrorRandom, kXoExecErrorRandomOrRoundNumber);
constexpr XoOneArgumentForm kSin = OneNumber<XoMathEvalSin>(kXoParseErrorSin, kXoExecErrorSin);
constexpr XoOneArgumentForm kSqrt = OneNumber<XoMathEvalSqrt>(kXoParseErrorSqrt, kXoExecErrorSqrt);
constexpr XoOneArgumentForm kTan = OneNumber<XoMathEvalTan>(kXoParseErrorTan, kXoExecErrorTan);
constexpr XoOneArgumentForm kTrunc = OneNumber<XoMathEvalTrunc>(kXoParseErrorTrunc, kXoExecErrorTrunc);

// List forms name their operation directly, with no EvaluateNumber wrapper: the fetching of the
// numbers is left to XoNumberListFunction, and the operation must have the signature that
// XoNumberListForm expects.
constexpr XoNumberListForm kArithmeticMean = {kXoParseErrorArithmeticMean, kXoExecErrorArithmeticMean,
                                              XoMathEvalArithmeticMean};
// Both codes are those of kArithmeticMean; only the operation differs, so a reported code does not
// tell these two functions apart.
constexpr XoNumberListForm kAverageDeviation = {kXoParseErrorArithmeticMean, kXoExecErrorArithmeticMean,
                                                XoMathEvalAverageDeviation};
constexpr XoNumberListForm kGeometricMean = {kXoParseErrorGeometricMean, kXoExecErrorGeometricMean,
                                             XoMathEvalGeometricMean};
constexpr XoNumberListForm kHarmonicMean = {kXoParseErrorHarmonicMean, kXoExecErrorHarmonicMean,
                                            XoMathEvalHarmonicMean};
constexpr XoNumberListForm kMax = {kXoParseErrorMax, kXoExecErrorMax, XoMathEvalMax};
constexpr XoNumberListForm kMedian = {kXoParseErrorMedian, kXoExecErrorMedian, XoMathEvalMedian};
constexpr XoNumberListForm kMin = {kXoParseErrorMin, kXoExecErrorMin, XoMathEvalMin};
// The population forms have their own operations and codes, apart from kStandardDeviation and
// kVariance, so one cannot stand in for the other.
constexpr XoNumberListForm kPopulationStandardDeviation = {kXoParseErrorPopulationStandardDeviation,
                                                           kXoExecErrorPopulationStandardDeviation,
                                                           XoMathEvalPopulationStandardDeviation};
constexpr XoNumberListForm kPopulationVariance = {
    kXoParseErrorPopulationVariance, kXoExecErrorPopulationVariance, XoMathEvalPopulationVariance};
constexpr XoNumberListForm kStandardDeviation = {kXoParseErrorStandardDeviation,
                                                 kXoExecErrorStandardDeviation, XoMathEvalStandardDeviation};
constexpr XoNumberListForm kSum = {kXoParseErrorSum, kXoExecErrorSum, XoMathEvalSum};
constexpr XoNumberListForm kVariance = {kXoParseErrorVariance, kXoExecErrorVariance, XoMathEvalVariance};

// Two execution codes follow the flag, one for each operand in order, so an error tells whether
// the rate or the periods could not be used.
constexpr XoTwoNumberForm kAnnuity = {kXoParseErrorAnnuity, true, kXoExecErrorAnnuityRate,
                                      kXoExecErrorAnnuityPeriods, XoMathEvalAnnuity};
// The code for y precedes the code for x, the order of the standard atan2. Order matters to the
// result: in radians, y = 1 with x = 0 gives about 1.57, while y = 0 with x = 1 gives 0.
constexpr XoTwoNumberForm kAtan2 = {kXoParseErrorAtan2, true, kXoExecErrorAtan2Y, kXoExecErrorAtan2X,
                                    XoMathEvalAtan2};
// Both operands report the same execution code, so unlike annuity and atan2 an error does not say
// which of the two was at fault.
constexpr XoTwoNumberForm kCompound = {kXoParseErrorCompound, true, kXoExecErrorCompound,
                                       kXoExecErrorCompound, XoMathEvalCompound};

// A rounding form holds two operations, one for a number alone and one for a number with a
// precision. It carries no error codes, so these cannot be set for each function here as they are
// in the other forms.
constexpr XoRoundingForm kRound = {XoMathEvalRound, XoMathEvalRoundToPrecision};
constexpr XoRoundingForm kStatRound = {XoMathEvalStatRound, XoMathEvalStatRoundToPrecision};

} // namespace

// Each constructor only picks a form; parsing and evaluation come from the base class. The forms
// are constexpr objects at namespace scope, so they are ready before any dynamic initialisation
// and last as long as the program, and a base that refers to its form cannot outlive it.
XoAbsFunction::XoAbsFunction() : XoOneArgumentFunction(kAbs) {}
XoAcosFunction::XoAcosFunction() : XoOneArgumentFunction(kAcos) {}
XoAsinFunction::XoAsinFunction() : XoOneArgumentFunction(kAsin) {}
XoAtanFunction::XoAtanFunction() : XoOneArgumentFunction(kAtan) {}
XoCeilingFunction::XoCeilingFunction() : XoOneArgumentFunction(kCeiling) {}
XoCosFunction::XoCosFunction() : XoOneArgumentFunction(kCos) {}
XoExpFunction::XoExpFunction() : XoOneArgumentFunction(kExp) {}
XoExp1Function::XoExp1Function() : XoOneArgumentFunction(kExp1) {}
XoExp10Function::XoExp10Function() : XoOneArgumentFunction(kExp10) {}
XoExp2Function::XoExp2Function() : XoOneArgumentFunction(kExp2) {}
XoFloorFunction::XoFloorFunction() : XoOneArgumentFunction(kFloor) {}
XoLnFunction::XoLnFunction() : XoOneArgumentFunction(kLn) {}
XoLn1Function::XoLn1Function() : XoOneArgumentFunction(kLn1) {}
XoLog10Function::XoLog10Function() : XoOneArgumentFunction(kLog10) {}
XoLog2Function::XoLog2Function() : XoOneArgumentFunction(kLog2) {}
XoRandomFunction::XoRandomFunction() : XoOneArgumentFunction(kRandom) {}
XoSinFunction::XoSinFunction() : XoOneArgumentFunction(kSin) {}
XoSqrtFunction::XoSqrtFunction() : XoOneArgumentFunction(kSqrt) {}
XoTanFunction::XoTanFunction() : XoOneArgumentFunction(kTan) {}
XoTruncFunction::XoTruncFunction() : XoOneArgumentFunction(kTrunc) {}

// All the list forms have the same type, so the compiler cannot notice a constructor that passes
// another function's form, such as kMin for kMax. Check the pairing by name when adding one.
XoArithmeticMeanFunction::XoArithmeticMeanFunction() : XoNumberListFunction(kArithmeticMean) {}
XoAverageDeviationFunction::XoAverageDeviationFunction() : XoNumberListFunction(kAverageDeviation) {}
XoGeometricMeanFunction::XoGeometricMeanFunction() : XoNumberListFunction(kGeometricMean) {}
XoHarmonicMeanFunction::XoHarmonicMeanFunction() : XoNumberListFunction(kHarmonicMean) {}
XoMaxFunction::XoMaxFunction() : XoNumberListFunction(kMax) {}
XoMedianFunction::XoMedianFunction() : XoNumberListFunction(kMedian) {}
XoMinFunction::XoMinFunction() : XoNumberListFunction(kMin) {}
XoPopulationStandardDeviationFunction::XoPopulationStandardDeviationFunction()
    : XoNumberListFunction(kPopulationStandardDeviation) {}
XoPopulationVarianceFunction::XoPopulationVarianceFunction() : XoNumberListFunction(kPopulationVariance) {}
XoStandardDeviationFunction::XoStandardDeviationFunction() : XoNumberListFunction(kStandardDeviation) {}
XoSumFunction::XoSumFunction() : XoNumberListFunction(kSum) {}
XoVarianceFunction::XoVarianceFunction() : XoNumberListFunction(kVariance) {}

// The order of the operands and their codes is fixed by the form, so these classes have nothing to
// add.
XoAnnuityFunction::XoAnnuityFunction() : XoTwoNumberFunction(kAnnuity) {}
XoAtan2Function::XoAtan2Function() : XoTwoNumberFunction(kAtan2) {}
XoCompoundFunction::XoCompoundFunction() : XoTwoNumberFunction(kCompound) {}

// The form passed here is the only difference this code makes between the two rounding functions,
// and it sets both operations at once, so a number with a precision is rounded by the same family
// as one without.
XoRoundFunction::XoRoundFunction() : XoRoundingFunction(kRound) {}
XoStatRoundFunction::XoStatRoundFunction() : XoRoundingFunction(kStatRound) {}

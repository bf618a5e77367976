// The numeric and statistical functions: each form names its operation and error codes.
#include "script/nodes/math_function_nodes.h"

#include "exec/library_math.h"
#include "script/interpreter/exec_context.h"

namespace {

// One number in, one number out; the result is stored only when the operation succeeds.
template <void (*Operation)(XoExecContext&, double, double&)>
void EvaluateNumber(XoExecContext& context, XoExpression* argument, uint16_t code, XoExecValue& r_value) {
    double operand = 0;
    if (!context.evalExprAsReal(argument, code, operand)) return;
    double result = 0;
    Operation(context, operand, result);
    if (context.hasError()) return;
    r_value.payload.real = result;
    r_value.type = kXoExecValueTypeReal;
}

template <void (*Operation)(XoExecContext&, double, double&)>
constexpr XoOneArgumentForm OneNumber(uint16_t parse_error, uint16_t exec_error) {
    return {parse_error, exec_error, EvaluateNumber<Operation>};
}

constexpr XoOneArgumentForm kAbs = OneNumber<XoMathEvalAbs>(3, 3);
constexpr XoOneArgumentForm kAcos = OneNumber<XoMathEvalAcos>(5, 6);
constexpr XoOneArgumentForm kAsin = OneNumber<XoMathEvalAsin>(18, 26);
constexpr XoOneArgumentForm kAtan = OneNumber<XoMathEvalAtan>(23, 34);
constexpr XoOneArgumentForm kCeiling = OneNumber<XoMathEvalCeiling>(554, 861);
constexpr XoOneArgumentForm kCos = OneNumber<XoMathEvalCos>(64, 129);
constexpr XoOneArgumentForm kExp = OneNumber<XoMathEvalExp>(120, 195);
constexpr XoOneArgumentForm kExp1 = OneNumber<XoMathEvalExp1>(100, 184);
constexpr XoOneArgumentForm kExp10 = OneNumber<XoMathEvalExp10>(99, 182);
constexpr XoOneArgumentForm kExp2 = OneNumber<XoMathEvalExp2>(101, 186);
constexpr XoOneArgumentForm kFloor = OneNumber<XoMathEvalFloor>(553, 860);
constexpr XoOneArgumentForm kLn = OneNumber<XoMathEvalLn>(215, 286);
constexpr XoOneArgumentForm kLn1 = OneNumber<XoMathEvalLn1>(214, 284);
constexpr XoOneArgumentForm kLog10 = OneNumber<XoMathEvalLog10>(224, 291);
constexpr XoOneArgumentForm kLog2 = OneNumber<XoMathEvalLog2>(225, 293);
constexpr XoOneArgumentForm kRandom = OneNumber<XoMathEvalRandom>(304, 469);
constexpr XoOneArgumentForm kSin = OneNumber<XoMathEvalSin>(382, 548);
constexpr XoOneArgumentForm kSqrt = OneNumber<XoMathEvalSqrt>(387, 554);
constexpr XoOneArgumentForm kTan = OneNumber<XoMathEvalTan>(415, 588);
constexpr XoOneArgumentForm kTrunc = OneNumber<XoMathEvalTrunc>(424, 602);

constexpr XoNumberListForm kArithmeticMean = {24, 36, XoMathEvalArithmeticMean};
constexpr XoNumberListForm kAverageDeviation = {24, 36, XoMathEvalAverageDeviation};
constexpr XoNumberListForm kGeometricMean = {526, 791, XoMathEvalGeometricMean};
constexpr XoNumberListForm kHarmonicMean = {527, 792, XoMathEvalHarmonicMean};
constexpr XoNumberListForm kMax = {239, 306, XoMathEvalMax};
constexpr XoNumberListForm kMedian = {243, 309, XoMathEvalMedian};
constexpr XoNumberListForm kMin = {245, 316, XoMathEvalMin};
constexpr XoNumberListForm kPopulationStandardDeviation = {528, 793, XoMathEvalPopulationStandardDeviation};
constexpr XoNumberListForm kPopulationVariance = {529, 794, XoMathEvalPopulationVariance};
constexpr XoNumberListForm kStandardDeviation = {400, 574, XoMathEvalStandardDeviation};
constexpr XoNumberListForm kSum = {408, 584, XoMathEvalSum};
constexpr XoNumberListForm kVariance = {530, 795, XoMathEvalVariance};

constexpr XoTwoNumberForm kAnnuity = {10, true, 19, 18, XoMathEvalAnnuity};
constexpr XoTwoNumberForm kAtan2 = {22, true, 31, 32, XoMathEvalAtan2};
constexpr XoTwoNumberForm kCompound = {55, true, 113, 113, XoMathEvalCompound};

constexpr XoRoundingForm kRound = {XoMathEvalRound, XoMathEvalRoundToPrecision};
constexpr XoRoundingForm kStatRound = {XoMathEvalStatRound, XoMathEvalStatRoundToPrecision};

} // namespace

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

XoAnnuityFunction::XoAnnuityFunction() : XoTwoNumberFunction(kAnnuity) {}
XoAtan2Function::XoAtan2Function() : XoTwoNumberFunction(kAtan2) {}
XoCompoundFunction::XoCompoundFunction() : XoTwoNumberFunction(kCompound) {}

XoRoundFunction::XoRoundFunction() : XoRoundingFunction(kRound) {}
XoStatRoundFunction::XoStatRoundFunction() : XoRoundingFunction(kStatRound) {}

// The numeric and statistical functions, built from the shapes of function_nodes.h: one number
// (abs, sqrt, sin ...), a list of numbers (sum, average, median ...), two numbers (annuity,
// atan2, compound) and a number with an optional count of digits (round, statRound).
#pragma once

#include "script/nodes/function_nodes.h"

#define XO_MATH_FUNCTION_CLASS(Name, Base)                                                                   \
    class Name final : public Base {                                                                         \
      public:                                                                                                \
        Name();                                                                                              \
    };

// One number.
XO_MATH_FUNCTION_CLASS(XoAbsFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoAcosFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoAsinFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoAtanFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoCeilingFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoCosFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoExpFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoExp1Function, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoExp10Function, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoExp2Function, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoFloorFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoLnFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoLn1Function, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoLog10Function, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoLog2Function, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoRandomFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoSinFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoSqrtFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoTanFunction, XoOneArgumentFunction)
XO_MATH_FUNCTION_CLASS(XoTruncFunction, XoOneArgumentFunction)

// A list of numbers.
XO_MATH_FUNCTION_CLASS(XoArithmeticMeanFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoAverageDeviationFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoGeometricMeanFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoHarmonicMeanFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoMaxFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoMedianFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoMinFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoPopulationStandardDeviationFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoPopulationVarianceFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoStandardDeviationFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoSumFunction, XoNumberListFunction)
XO_MATH_FUNCTION_CLASS(XoVarianceFunction, XoNumberListFunction)

// Two numbers.
XO_MATH_FUNCTION_CLASS(XoAnnuityFunction, XoTwoNumberFunction)
XO_MATH_FUNCTION_CLASS(XoAtan2Function, XoTwoNumberFunction)
XO_MATH_FUNCTION_CLASS(XoCompoundFunction, XoTwoNumberFunction)

// A number and an optional count of digits.
XO_MATH_FUNCTION_CLASS(XoRoundFunction, XoRoundingFunction)
XO_MATH_FUNCTION_CLASS(XoStatRoundFunction, XoRoundingFunction)

#undef XO_MATH_FUNCTION_CLASS

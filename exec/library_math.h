// Command and function library: mathematics and statistics.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

// Declares the numeric operations: scalar functions, arithmetic on numbers and arrays, statistics,
// bitwise logic and number tests. Scalars travel as doubles by value, arrays by reference type,
// and statistics inputs as a pointer with an element count. The functions return void, so a caller
// learns of a failure from the context and should look there before using the result: an operation
// that raises may leave the out argument as it was, as those in library_math_pending.cpp do.
void XoMathEvalAbs(XoExecContext& context, double operand, double& r_number);
void XoMathEvalTrunc(XoExecContext& context, double operand, double& r_number);
void XoMathEvalFloor(XoExecContext& context, double operand, double& r_number);
void XoMathEvalCeiling(XoExecContext& context, double operand, double& r_number);
void XoMathEvalAcos(XoExecContext& context, double operand, double& r_number);
void XoMathEvalAsin(XoExecContext& context, double operand, double& r_number);
void XoMathEvalAtan(XoExecContext& context, double operand, double& r_number);
void XoMathEvalCos(XoExecContext& context, double operand, double& r_number);
void XoMathEvalSin(XoExecContext& context, double operand, double& r_number);
void XoMathEvalTan(XoExecContext& context, double operand, double& r_number);
void XoMathEvalExp(XoExecContext& context, double operand, double& r_number);
void XoMathEvalExp1(XoExecContext& context, double operand, double& r_number);
void XoMathEvalExp2(XoExecContext& context, double operand, double& r_number);
void XoMathEvalExp10(XoExecContext& context, double operand, double& r_number);
void XoMathEvalLn(XoExecContext& context, double operand, double& r_number);
void XoMathEvalLn1(XoExecContext& context, double operand, double& r_number);
void XoMathEvalLog2(XoExecContext& context, double operand, double& r_number);
void XoMathEvalLog10(XoExecContext& context, double operand, double& r_number);
void XoMathEvalSqrt(XoExecContext& context, double operand, double& r_number);
void XoMathEvalRound(XoExecContext& context, double operand, double& r_number);
void XoMathEvalStatRound(XoExecContext& context, double operand, double& r_number);
// The y argument comes before x, the same order as atan2 in the C library. Both are doubles, so a
// swapped call still compiles.
void XoMathEvalAtan2(XoExecContext& context, double y, double x, double& r_number);
// The rate goes first and the number of periods second, here and in the compound operation below;
// the compiler cannot catch a mix-up between two doubles.
void XoMathEvalAnnuity(XoExecContext& context, double rate, double periods, double& r_number);
void XoMathEvalCompound(XoExecContext& context, double rate, double periods, double& r_number);
void XoMathEvalAdd(XoExecContext& context, double left, double right, double& r_number);
// Operand order matters from here on for the operations that do not commute: left is the value
// written before the operator, so 5 and 2 stand for 5 - 2.
void XoMathEvalSubtract(XoExecContext& context, double left, double right, double& r_number);
void XoMathEvalMultiply(XoExecContext& context, double left, double right, double& r_number);
// This operation and the next three share one signature but are separate entry points, so a call
// to the wrong one compiles without complaint.
void XoMathEvalOver(XoExecContext& context, double left, double right, double& r_number);
void XoMathEvalDiv(XoExecContext& context, double left, double right, double& r_number);
void XoMathEvalMod(XoExecContext& context, double left, double right, double& r_number);
void XoMathEvalWrap(XoExecContext& context, double left, double right, double& r_number);
void XoMathEvalPower(XoExecContext& context, double left, double right, double& r_number);
// The digits argument is a double, not an integer type, so a fractional or negative count can
// reach the operation and has to be dealt with there.
void XoMathEvalRoundToPrecision(XoExecContext& context, double operand, double digits, double& r_number);
void XoMathEvalStatRoundToPrecision(XoExecContext& context, double operand, double digits, double& r_number);
// Every element of the array combined with the number (the element on the left).
void XoMathEvalAddNumberToArray(XoExecContext& context, XoArrayRef array, double number, XoArrayRef& r_array);
// The element keeps the left place, so an element of 5 and a number of 2 stand for 5 - 2, not 2 -
// 5.
void XoMathEvalSubtractNumberFromArray(XoExecContext& context, XoArrayRef array, double number,
                                       XoArrayRef& r_array);
void XoMathEvalMultiplyArrayByNumber(XoExecContext& context, XoArrayRef array, double number,
                                     XoArrayRef& r_array);
void XoMathEvalOverArrayByNumber(XoExecContext& context, XoArrayRef array, double number,
                                 XoArrayRef& r_array);
void XoMathEvalDivArrayByNumber(XoExecContext& context, XoArrayRef array, double number, XoArrayRef& r_array);
void XoMathEvalModArrayByNumber(XoExecContext& context, XoArrayRef array, double number, XoArrayRef& r_array);
void XoMathEvalWrapArrayByNumber(XoExecContext& context, XoArrayRef array, double number,
                                 XoArrayRef& r_array);
// From here both operands are arrays, and for the operations that do not commute the left array
// supplies the left operand. The result has its own out argument, separate from both inputs.
void XoMathEvalAddArrayToArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                               XoArrayRef& r_array);
void XoMathEvalSubtractArrayFromArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                      XoArrayRef& r_array);
void XoMathEvalMultiplyArrayByArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                    XoArrayRef& r_array);
void XoMathEvalOverArrayByArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                XoArrayRef& r_array);
void XoMathEvalDivArrayByArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                               XoArrayRef& r_array);
void XoMathEvalModArrayByArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                               XoArrayRef& r_array);
void XoMathEvalWrapArrayByArray(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                XoArrayRef& r_array);
// The count is in elements, not bytes: three doubles are passed as 3, not 24. The pointer carries
// no length of its own, so the count must not exceed what the caller's buffer holds. The same
// holds for the statistics below.
void XoMathEvalArithmeticMean(XoExecContext& context, const double* numbers, uint32_t count,
                              double& r_number);
void XoMathEvalAverageDeviation(XoExecContext& context, const double* numbers, uint32_t count,
                                double& r_number);
void XoMathEvalGeometricMean(XoExecContext& context, const double* numbers, uint32_t count, double& r_number);
void XoMathEvalHarmonicMean(XoExecContext& context, const double* numbers, uint32_t count, double& r_number);
// The numbers are const, so an implementation that needs them in order has to sort a copy and
// leave the caller's buffer as it is.
void XoMathEvalMedian(XoExecContext& context, const double* numbers, uint32_t count, double& r_number);
void XoMathEvalMin(XoExecContext& context, const double* numbers, uint32_t count, double& r_number);
void XoMathEvalMax(XoExecContext& context, const double* numbers, uint32_t count, double& r_number);
void XoMathEvalStandardDeviation(XoExecContext& context, const double* numbers, uint32_t count,
                                 double& r_number);
// Takes the same arguments as the plain standard deviation above, so the choice between the two
// forms rests wholly on which function is called. The two variance operations are paired in the
// same way.
void XoMathEvalPopulationStandardDeviation(XoExecContext& context, const double* numbers, uint32_t count,
                                           double& r_number);
void XoMathEvalVariance(XoExecContext& context, const double* numbers, uint32_t count, double& r_number);
void XoMathEvalPopulationVariance(XoExecContext& context, const double* numbers, uint32_t count,
                                  double& r_number);
void XoMathEvalSum(XoExecContext& context, const double* numbers, uint32_t count, double& r_number);
// The base of the input comes before the base of the output, and both have the same type, so
// reversing them compiles. The number is passed and returned as text, not as a double.
void XoMathEvalBaseConvert(XoExecContext& context, XoStringRef value, uint32_t source_base,
                           uint32_t destination_base, XoStringRef& r_string);
// The bitwise operations work on unsigned 32-bit values from 0 to 4294967295. A caller that holds
// a double must check the range before converting, because C++ leaves the conversion of a value
// such as -1.0 to uint32_t undefined.
void XoMathEvalBitAnd(XoExecContext& context, uint32_t left, uint32_t right, uint32_t& r_result);
void XoMathEvalBitOr(XoExecContext& context, uint32_t left, uint32_t right, uint32_t& r_result);
void XoMathEvalBitXor(XoExecContext& context, uint32_t left, uint32_t right, uint32_t& r_result);
void XoMathEvalBitNot(XoExecContext& context, uint32_t operand, uint32_t& r_result);
// The tests take a value reference instead of a double, so a caller can ask about a value before
// converting it to a number.
void XoMathEvalIsAnInteger(XoExecContext& context, XoValueRef value, bool& r_result);
void XoMathEvalIsNotAnInteger(XoExecContext& context, XoValueRef value, bool& r_result);
void XoMathEvalIsANumber(XoExecContext& context, XoValueRef value, bool& r_result);
void XoMathEvalIsNotANumber(XoExecContext& context, XoValueRef value, bool& r_result);
void XoMathEvalRandom(XoExecContext& context, double upper, double& r_number);

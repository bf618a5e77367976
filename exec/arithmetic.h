// Arithmetic on numbers and arrays: the work behind the operators "+", "-", "*", "/", "div",
// "mod", "wrap" and "^" and the container commands (add, subtract, multiply, divide). All
// arithmetic is on doubles; arrays take part element by element.
//
// Every operation takes the execution context first and answers whether it succeeded; on
// failure the context's status is error and the out-parameter is not written. The library's
// entry points that the script nodes call (XoMathEvalAdd ..., the array forms and the bitwise
// operations of exec/library_math.h) are defined with these.
#pragma once

#include "exec/library_types.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

// The number forms. A non-finite result of finite operands raises 153, 7 or 152; an operand
// that is already not finite passes its result through without an error.
bool XoMathAdd(XoExecContext& context, double left, double right, double& r_result);
bool XoMathSubtract(XoExecContext& context, double left, double right, double& r_result);
bool XoMathMultiply(XoExecContext& context, double left, double right, double& r_result);
bool XoMathDivide(XoExecContext& context, double left, double right, double& r_result);
// The quotient truncated toward zero.
bool XoMathDiv(XoExecContext& context, double left, double right, double& r_result);
// The remainder with the sign of the left operand.
bool XoMathMod(XoExecContext& context, double left, double right, double& r_result);
// left wrapped into 1..|right| (a negative left into -|right|..-1).
bool XoMathWrap(XoExecContext& context, double left, double right, double& r_result);
bool XoMathPower(XoExecContext& context, double left, double right, double& r_result);

// The array forms select the element operation by operator id: 6 "*", 7 "/", 8 "div", 9 "mod",
// 10 "+", 11 "-", 27 "wrap". Result arrays hold number values under the keys of the left array.
//
// Every element combined with the number (element on the left). An element that is not a
// number fails with the status error and no error line; an element operation that fails stops
// with its error. The empty array gives the empty array.
bool XoMathArrayOpNumber(XoExecContext& context, XoArrayRef array, uint32_t operator_id, double number,
                         XoArrayRef& r_array);
// A copy of the left array in which the element under each key of the right array is combined
// with the right element; keys the right array lacks keep their values. A key missing on the
// left, an element that is not a number, or an element operation that fails raises
// `error_code`. Keys match caselessly unless the context is case-sensitive. An empty left
// array gives the empty array.
bool XoMathArrayOpArray(XoExecContext& context, XoArrayRef left, uint32_t operator_id, XoArrayRef right,
                        uint16_t error_code, XoArrayRef& r_array);

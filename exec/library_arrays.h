// Command and function library: arrays: array functions and commands.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

// Declares the array operations as free functions with no shared state of their own: inputs go in
// by value, one reference takes the result, and errors travel in the context. Decode, encode,
// extents, keys, matrix multiply, transpose and dot product are defined in
// library_arrays_pending.cpp, whose bodies raise an error and never write the result, so check the
// context before using it.
void XoArraysEvalArrayDecode(XoExecContext& context, XoDataRef data, XoArrayRef& r_array);
void XoArraysEvalArrayEncode(XoExecContext& context, XoArrayRef array, XoStringRef version,
                             XoDataRef& r_data);
void XoArraysEvalExtents(XoExecContext& context, XoArrayRef array, XoStringRef& r_string);
void XoArraysEvalKeys(XoExecContext& context, XoArrayRef array, XoStringRef& r_string);
void XoArraysEvalIsAmongTheKeysOf(XoExecContext& context, XoNameRef key, XoArrayRef array, bool& r_result);
void XoArraysEvalIsNotAmongTheKeysOf(XoExecContext& context, XoNameRef key, XoArrayRef array, bool& r_result);
void XoArraysEvalIsAnArray(XoExecContext& context, XoValueRef value, bool& r_result);
void XoArraysEvalIsNotAnArray(XoExecContext& context, XoValueRef value, bool& r_result);
void XoArraysEvalMatrixMultiply(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                XoArrayRef& r_array);
void XoArraysEvalTranspose(XoExecContext& context, XoArrayRef array, XoArrayRef& r_array);
// The result is a plain double, so there is no reference to release. The pending body never
// assigns it; initialise the variable first, or reading it after the error is undefined behaviour.
void XoArraysEvalVectorDotProduct(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                  double& r_number);
// Both delimiters have the same type, so swapping them still compiles; the element delimiter comes
// first.
void XoArraysExecCombine(XoExecContext& context, XoArrayRef array, XoStringRef element_delimiter,
                         XoStringRef key_delimiter, XoStringRef& r_text);
void XoArraysExecCombineAsSet(XoExecContext& context, XoArrayRef array, XoStringRef delimiter,
                              XoStringRef& r_text);
void XoArraysExecCombineByRow(XoExecContext& context, XoArrayRef array, XoStringRef& r_text);
void XoArraysExecCombineByColumn(XoExecContext& context, XoArrayRef array, XoStringRef& r_text);
// The two flags are neighbouring bools: (true, false) sets without, (false, true) sets keys, and
// the compiler cannot catch a swap.
void XoArraysExecFilterWildcard(XoExecContext& context, XoArrayRef array, XoStringRef pattern, bool without,
                                bool keys, XoArrayRef& r_array);
void XoArraysExecFilterRegex(XoExecContext& context, XoArrayRef array, XoStringRef pattern, bool without,
                             bool keys, XoArrayRef& r_array);
// Takes the expression itself where the wildcard and regex forms take a ready string, so
// evaluating it is left to the operation.
void XoArraysExecFilterExpression(XoExecContext& context, XoArrayRef array, XoExpression* expression,
                                  bool without, bool keys, XoArrayRef& r_array);
// Operands and result are values, not arrays, so the signature does not rule out an operand that
// is no array.
void XoArraysExecUnion(XoExecContext& context, XoValueRef left, XoValueRef right, XoValueRef& r_value);
void XoArraysExecUnionRecursively(XoExecContext& context, XoValueRef left, XoValueRef right,
                                  XoValueRef& r_value);
void XoArraysExecIntersect(XoExecContext& context, XoValueRef left, XoValueRef right, XoValueRef& r_value);
void XoArraysExecIntersectRecursively(XoExecContext& context, XoValueRef left, XoValueRef right,
                                      XoValueRef& r_value);
void XoArraysExecDifference(XoExecContext& context, XoValueRef left, XoValueRef right, XoValueRef& r_value);
void XoArraysExecSymmetricDifference(XoExecContext& context, XoValueRef left, XoValueRef right,
                                     XoValueRef& r_value);

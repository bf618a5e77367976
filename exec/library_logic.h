// Command and function library: logic and comparison.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

void XoLogicEvalAnd(XoExecContext& context, bool left, bool right, bool& r_result);
void XoLogicEvalOr(XoExecContext& context, bool left, bool right, bool& r_result);
void XoLogicEvalNot(XoExecContext& context, bool operand, bool& r_result);
void XoLogicEvalIsABoolean(XoExecContext& context, XoValueRef value, bool& r_result);
void XoLogicEvalIsNotABoolean(XoExecContext& context, XoValueRef value, bool& r_result);
void XoLogicEvalIsEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);
void XoLogicEvalIsNotEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);
void XoLogicEvalIsLessThan(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);
void XoLogicEvalIsLessThanOrEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right,
                                    bool& r_result);
void XoLogicEvalIsGreaterThan(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);
void XoLogicEvalIsGreaterThanOrEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right,
                                       bool& r_result);

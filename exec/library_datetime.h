// Command and function library: dates and times.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

void XoDateExecConvert(XoExecContext& context, XoStringRef text, uint32_t from_primary,
                       uint32_t from_secondary, uint32_t to_primary, uint32_t to_secondary);
void XoDateExecConvertIntoChunk(XoExecContext& context, XoStringRef text, uint32_t from_primary,
                                uint32_t from_secondary, uint32_t to_primary, uint32_t to_secondary,
                                XoStringRef& r_text);
void XoDateTimeEvalDate(XoExecContext& context, XoStringRef& r_string);
void XoDateTimeEvalTime(XoExecContext& context, XoStringRef& r_string);
void XoDateTimeEvalDateFormat(XoExecContext& context, XoStringRef& r_string);
void XoDateTimeEvalMonthNames(XoExecContext& context, XoStringRef& r_string);
void XoDateTimeEvalWeekdayNames(XoExecContext& context, XoStringRef& r_string);
void XoDateTimeEvalIsADate(XoExecContext& context, XoValueRef value, bool& r_result);
void XoDateTimeEvalIsNotADate(XoExecContext& context, XoValueRef value, bool& r_result);
void XoDateTimeEvalMilliseconds(XoExecContext& context, double& r_number);
void XoDateTimeEvalSeconds(XoExecContext& context, double& r_number);
void XoDateTimeEvalTicks(XoExecContext& context, double& r_number);
void XoPropertyEvalDate(XoExecContext& context, uint32_t format, XoStringRef& r_string);
void XoPropertyEvalDateFormat(XoExecContext& context, uint32_t format, XoStringRef& r_string);
void XoPropertyEvalMonthNames(XoExecContext& context, uint32_t format, XoStringRef& r_string);
void XoPropertyEvalTime(XoExecContext& context, uint32_t format, XoStringRef& r_string);
void XoPropertyEvalWeekdayNames(XoExecContext& context, uint32_t format, XoStringRef& r_string);
void XoPropertyEvalLongMilliseconds(XoExecContext& context, double& r_number);
void XoPropertyEvalLongSeconds(XoExecContext& context, double& r_number);
void XoPropertyEvalLongTicks(XoExecContext& context, double& r_number);
void XoPropertyEvalMilliseconds(XoExecContext& context, double& r_number);
void XoPropertyEvalSeconds(XoExecContext& context, double& r_number);
void XoPropertyEvalTicks(XoExecContext& context, double& r_number);

// twelveHourTime, a global property (initially true): whether the time forms use the 12-hour
// pictures.
void XoDateGetTwelveHourTime(XoExecContext& context, XoNameRef key, bool& r_value);
void XoDateSetTwelveHourTime(XoExecContext& context, XoNameRef key, bool value);

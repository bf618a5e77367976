// Command and function library: byte filters and encodings.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

void XoFiltersEvalBase64Encode(XoExecContext& context, XoDataRef data, XoStringRef& r_string);
void XoFiltersEvalBase64Decode(XoExecContext& context, XoStringRef string, XoDataRef& r_data);
void XoFiltersEvalBinaryDecode(XoExecContext& context, XoStringRef format, XoDataRef data, XoValueRef* slots,
                               uint32_t count, int32_t& r_converted);
void XoFiltersEvalBinaryEncode(XoExecContext& context, XoStringRef format, const XoValueRef* values,
                               uint32_t count, XoDataRef& r_data);
void XoFiltersEvalCompress(XoExecContext& context, XoDataRef data, XoDataRef& r_data);
void XoFiltersEvalDecompress(XoExecContext& context, XoDataRef data, XoDataRef& r_data);
void XoFiltersEvalIsoToMac(XoExecContext& context, XoDataRef data, XoDataRef& r_data);
void XoFiltersEvalMacToIso(XoExecContext& context, XoDataRef data, XoDataRef& r_data);
void XoFiltersEvalUniEncode(XoExecContext& context, XoStringRef string, XoDataRef& r_data);
void XoFiltersEvalUniDecode(XoExecContext& context, XoDataRef data, XoStringRef& r_string);
void XoFiltersEvalUniEncodeToEncoding(XoExecContext& context, XoDataRef data, XoNameRef language,
                                      XoDataRef& r_data);
void XoFiltersEvalUniDecodeFromEncoding(XoExecContext& context, XoDataRef data, XoNameRef language,
                                        XoDataRef& r_data);
void XoFiltersEvalUrlEncode(XoExecContext& context, XoStringRef string, XoStringRef& r_string);
void XoFiltersEvalUrlDecode(XoExecContext& context, XoStringRef string, XoStringRef& r_string);

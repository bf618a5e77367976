// The library operations of library_filters.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_filters.h"

#include "script/exec/exec_context.h"

void XoFiltersEvalBase64Encode(XoExecContext& context, XoDataRef, XoStringRef&) {
    context.raiseNotBuilt("XoFiltersEvalBase64Encode");
}

void XoFiltersEvalBase64Decode(XoExecContext& context, XoStringRef, XoDataRef&) {
    context.raiseNotBuilt("XoFiltersEvalBase64Decode");
}

void XoFiltersEvalBinaryDecode(XoExecContext& context, XoStringRef, XoDataRef, XoValueRef*, uint32_t,
                               int32_t&) {
    context.raiseNotBuilt("XoFiltersEvalBinaryDecode");
}

void XoFiltersEvalBinaryEncode(XoExecContext& context, XoStringRef, const XoValueRef*, uint32_t, XoDataRef&) {
    context.raiseNotBuilt("XoFiltersEvalBinaryEncode");
}

void XoFiltersEvalCompress(XoExecContext& context, XoDataRef, XoDataRef&) {
    context.raiseNotBuilt("XoFiltersEvalCompress");
}

void XoFiltersEvalDecompress(XoExecContext& context, XoDataRef, XoDataRef&) {
    context.raiseNotBuilt("XoFiltersEvalDecompress");
}

void XoFiltersEvalIsoToMac(XoExecContext& context, XoDataRef, XoDataRef&) {
    context.raiseNotBuilt("XoFiltersEvalIsoToMac");
}

void XoFiltersEvalMacToIso(XoExecContext& context, XoDataRef, XoDataRef&) {
    context.raiseNotBuilt("XoFiltersEvalMacToIso");
}

void XoFiltersEvalUniEncode(XoExecContext& context, XoStringRef, XoDataRef&) {
    context.raiseNotBuilt("XoFiltersEvalUniEncode");
}

void XoFiltersEvalUniDecode(XoExecContext& context, XoDataRef, XoStringRef&) {
    context.raiseNotBuilt("XoFiltersEvalUniDecode");
}

void XoFiltersEvalUniEncodeToEncoding(XoExecContext& context, XoDataRef, XoNameRef, XoDataRef&) {
    context.raiseNotBuilt("XoFiltersEvalUniEncodeToEncoding");
}

void XoFiltersEvalUniDecodeFromEncoding(XoExecContext& context, XoDataRef, XoNameRef, XoDataRef&) {
    context.raiseNotBuilt("XoFiltersEvalUniDecodeFromEncoding");
}

void XoFiltersEvalUrlEncode(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoFiltersEvalUrlEncode");
}

void XoFiltersEvalUrlDecode(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoFiltersEvalUrlDecode");
}

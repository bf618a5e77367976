// The library operations of library_strings.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_strings.h"

#include "script/exec/exec_context.h"

void XoStringsEvalBidiDirection(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoStringsEvalBidiDirection");
}

void XoStringsEvalMerge(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoStringsEvalMerge");
}

void XoStringsEvalByteOffset(XoExecContext& context, XoDataRef, XoDataRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalByteOffset");
}

void XoStringsEvalByteToNum(XoExecContext& context, XoStringRef, int32_t&) {
    context.raiseNotBuilt("XoStringsEvalByteToNum");
}

void XoStringsEvalCharToNum(XoExecContext& context, XoValueRef, XoValueRef&) {
    context.raiseNotBuilt("XoStringsEvalCharToNum");
}

void XoStringsEvalCodepointProperty(XoExecContext& context, XoStringRef, XoStringRef, XoValueRef&) {
    context.raiseNotBuilt("XoStringsEvalCodepointProperty");
}

void XoStringsEvalCodepointToNum(XoExecContext& context, XoStringRef, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalCodepointToNum");
}

void XoStringsEvalNativeCharToNum(XoExecContext& context, XoStringRef, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalNativeCharToNum");
}

void XoStringsEvalFormat(XoExecContext& context, XoStringRef, const XoValueRef*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoStringsEvalFormat");
}

void XoStringsEvalLineOffset(XoExecContext& context, XoStringRef, XoStringRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalLineOffset");
}

void XoStringsEvalItemOffset(XoExecContext& context, XoStringRef, XoStringRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalItemOffset");
}

void XoStringsEvalOffset(XoExecContext& context, XoStringRef, XoStringRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalOffset");
}

void XoStringsEvalMatchText(XoExecContext& context, XoStringRef, XoStringRef, XoValueRef*, uint32_t, bool&) {
    context.raiseNotBuilt("XoStringsEvalMatchText");
}

void XoStringsEvalMatchChunk(XoExecContext& context, XoStringRef, XoStringRef, XoValueRef*, uint32_t, bool&) {
    context.raiseNotBuilt("XoStringsEvalMatchChunk");
}

void XoStringsEvalNormalizeText(XoExecContext& context, XoStringRef, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoStringsEvalNormalizeText");
}

void XoStringsEvalNumToByte(XoExecContext& context, int32_t, XoDataRef&) {
    context.raiseNotBuilt("XoStringsEvalNumToByte");
}

void XoStringsEvalNumToChar(XoExecContext& context, uint32_t, XoValueRef&) {
    context.raiseNotBuilt("XoStringsEvalNumToChar");
}

void XoStringsEvalNumToCodepoint(XoExecContext& context, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoStringsEvalNumToCodepoint");
}

void XoStringsEvalNumToNativeChar(XoExecContext& context, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoStringsEvalNumToNativeChar");
}

void XoStringsEvalReplaceText(XoExecContext& context, XoStringRef, XoStringRef, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoStringsEvalReplaceText");
}

void XoStringsEvalTextDecode(XoExecContext& context, XoStringRef, XoDataRef, XoStringRef&) {
    context.raiseNotBuilt("XoStringsEvalTextDecode");
}

void XoStringsEvalTextEncode(XoExecContext& context, XoStringRef, XoStringRef, XoDataRef&) {
    context.raiseNotBuilt("XoStringsEvalTextEncode");
}

void XoStringsExecFilterWildcard(XoExecContext& context, XoStringRef, XoStringRef, bool, bool, XoStringRef&) {
    context.raiseNotBuilt("XoStringsExecFilterWildcard");
}

void XoStringsExecFilterRegex(XoExecContext& context, XoStringRef, XoStringRef, bool, bool, XoStringRef&) {
    context.raiseNotBuilt("XoStringsExecFilterRegex");
}

void XoStringsExecFilterExpression(XoExecContext& context, XoStringRef, XoExpression*, bool, bool, XoStringRef&) {
    context.raiseNotBuilt("XoStringsExecFilterExpression");
}

void XoStringsExecReplace(XoExecContext& context, XoStringRef, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoStringsExecReplace");
}

void XoStringsExecSplit(XoExecContext& context, XoStringRef, XoStringRef, XoStringRef, XoArrayRef&) {
    context.raiseNotBuilt("XoStringsExecSplit");
}

void XoStringsExecSplitByColumn(XoExecContext& context, XoStringRef, XoArrayRef&) {
    context.raiseNotBuilt("XoStringsExecSplitByColumn");
}

void XoStringsExecSplitAsSet(XoExecContext& context, XoStringRef, XoStringRef, XoArrayRef&) {
    context.raiseNotBuilt("XoStringsExecSplitAsSet");
}

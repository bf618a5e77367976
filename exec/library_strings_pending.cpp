// The library operations of library_strings.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_strings.h"

#include "script/exec/exec_context.h"

void XoStringsEvalCodepointProperty(XoExecContext& context, XoStringRef, XoStringRef, XoValueRef&) {
    context.raiseNotBuilt("XoStringsEvalCodepointProperty");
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

void XoStringsExecSplit(XoExecContext& context, XoStringRef, XoStringRef, XoStringRef, XoArrayRef&) {
    context.raiseNotBuilt("XoStringsExecSplit");
}

void XoStringsExecSplitByColumn(XoExecContext& context, XoStringRef, XoArrayRef&) {
    context.raiseNotBuilt("XoStringsExecSplitByColumn");
}

void XoStringsExecSplitAsSet(XoExecContext& context, XoStringRef, XoStringRef, XoArrayRef&) {
    context.raiseNotBuilt("XoStringsExecSplitAsSet");
}

// The chunk offset functions (paragraphoffset ... codeunitoffset): not built yet.
#include "exec/library_strings.h"

#include "script/exec/exec_context.h"

void XoStringsEvalParagraphOffset(XoExecContext& context, XoStringRef, XoStringRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalParagraphOffset");
}

void XoStringsEvalSentenceOffset(XoExecContext& context, XoStringRef, XoStringRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalSentenceOffset");
}

void XoStringsEvalWordOffset(XoExecContext& context, XoStringRef, XoStringRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalWordOffset");
}

void XoStringsEvalTruewordOffset(XoExecContext& context, XoStringRef, XoStringRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalTruewordOffset");
}

void XoStringsEvalTokenOffset(XoExecContext& context, XoStringRef, XoStringRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalTokenOffset");
}

void XoStringsEvalCodepointOffset(XoExecContext& context, XoStringRef, XoStringRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalCodepointOffset");
}

void XoStringsEvalCodeunitOffset(XoExecContext& context, XoStringRef, XoStringRef, uint32_t, uint32_t&) {
    context.raiseNotBuilt("XoStringsEvalCodeunitOffset");
}

// The library operations of library_graphics.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_graphics.h"

#include "script/interpreter/exec_context.h"

void XoGraphicsExecCropImage(XoExecContext& context, XoObject*, XoRectangle) {
    context.raiseNotBuilt("XoGraphicsExecCropImage");
}

void XoGraphicsExecFlipImage(XoExecContext& context, XoObject*, bool) {
    context.raiseNotBuilt("XoGraphicsExecFlipImage");
}

void XoGraphicsExecFlipSelection(XoExecContext& context, XoObject*, bool) {
    context.raiseNotBuilt("XoGraphicsExecFlipSelection");
}

void XoGraphicsExecRotateImage(XoExecContext& context, XoObject*, int32_t) {
    context.raiseNotBuilt("XoGraphicsExecRotateImage");
}

void XoGraphicsExecRotateSelection(XoExecContext& context, XoObject*, int32_t) {
    context.raiseNotBuilt("XoGraphicsExecRotateSelection");
}

void XoMultimediaEvalMciSendString(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoMultimediaEvalMciSendString");
}

void XoMultimediaEvalMovies(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoMultimediaEvalMovies");
}

void XoMultimediaEvalQtVersion(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoMultimediaEvalQtVersion");
}

void XoMultimediaEvalQtEffects(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoMultimediaEvalQtEffects");
}

void XoMultimediaEvalRecordCompressionTypes(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoMultimediaEvalRecordCompressionTypes");
}

void XoMultimediaEvalRecordFormats(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoMultimediaEvalRecordFormats");
}

void XoMultimediaEvalSound(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoMultimediaEvalSound");
}

void XoMultimediaEvalRecordLoudness(XoExecContext& context, int32_t&) {
    context.raiseNotBuilt("XoMultimediaEvalRecordLoudness");
}

void XoMultimediaExecPrepareImage(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoMultimediaExecPrepareImage");
}

void XoMultimediaExecPrepareImageFile(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoMultimediaExecPrepareImageFile");
}

void XoMultimediaExecRecord(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoMultimediaExecRecord");
}

void XoMultimediaExecRecordPause(XoExecContext& context) {
    context.raiseNotBuilt("XoMultimediaExecRecordPause");
}

void XoMultimediaExecRecordResume(XoExecContext& context) {
    context.raiseNotBuilt("XoMultimediaExecRecordResume");
}

void XoMultimediaExecStopRecording(XoExecContext& context) {
    context.raiseNotBuilt("XoMultimediaExecStopRecording");
}

void XoTextEvalFontLanguage(XoExecContext& context, XoStringRef, XoNameRef&) {
    context.raiseNotBuilt("XoTextEvalFontLanguage");
}

void XoTextEvalFontSizes(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoTextEvalFontSizes");
}

void XoTextEvalFontStyles(XoExecContext& context, XoStringRef, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoTextEvalFontStyles");
}

void XoTextEvalFontNames(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoTextEvalFontNames");
}

void XoTextEvalMeasureText(XoExecContext& context, XoObject*, XoStringRef, XoStringRef, bool, XoStringRef&) {
    context.raiseNotBuilt("XoTextEvalMeasureText");
}

void XoTextExecStartUsingFont(XoExecContext& context, XoStringRef, bool) {
    context.raiseNotBuilt("XoTextExecStartUsingFont");
}

void XoTextExecStopUsingFont(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoTextExecStopUsingFont");
}

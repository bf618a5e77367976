// Command and function library: images, media and fonts.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

void XoGraphicsExecCropImage(XoExecContext& context, XoObject* image, XoRectangle rectangle);
void XoGraphicsExecFlipImage(XoExecContext& context, XoObject* image, bool horizontal);
void XoGraphicsExecFlipSelection(XoExecContext& context, XoObject* image, bool horizontal);
void XoGraphicsExecRotateImage(XoExecContext& context, XoObject* image, int32_t angle);
void XoGraphicsExecRotateSelection(XoExecContext& context, XoObject* image, int32_t angle);
void XoMultimediaEvalMciSendString(XoExecContext& context, XoStringRef command, XoStringRef& r_string);
void XoMultimediaEvalMovies(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalQtVersion(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalQtEffects(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalRecordCompressionTypes(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalRecordFormats(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalSound(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalRecordLoudness(XoExecContext& context, int32_t& r_integer);
void XoMultimediaExecPrepareImage(XoExecContext& context, XoObject* image);
void XoMultimediaExecPrepareImageFile(XoExecContext& context, XoStringRef path);
void XoMultimediaExecRecord(XoExecContext& context, XoStringRef path);
void XoMultimediaExecRecordPause(XoExecContext& context);
void XoMultimediaExecRecordResume(XoExecContext& context);
void XoMultimediaExecStopRecording(XoExecContext& context);
void XoTextEvalFontLanguage(XoExecContext& context, XoStringRef font, XoNameRef& r_name);
void XoTextEvalFontSizes(XoExecContext& context, XoStringRef font, XoStringRef& r_string);
void XoTextEvalFontStyles(XoExecContext& context, XoStringRef font, uint32_t size, XoStringRef& r_string);
void XoTextEvalFontNames(XoExecContext& context, XoStringRef kind, XoStringRef& r_string);
void XoTextEvalMeasureText(XoExecContext& context, XoObject* object, XoStringRef text, XoStringRef mode,
                           bool unicode, XoStringRef& r_string);
void XoTextExecStartUsingFont(XoExecContext& context, XoStringRef path, bool globally);
void XoTextExecStopUsingFont(XoExecContext& context, XoStringRef path);

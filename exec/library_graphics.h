// Command and function library: images, media and fonts.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"

// Fonts: the special names and then the installed and loaded families, one per line; the sizes
// ("0") and styles of a family; the language of the font a name resolves to (the name is cut at
// its first comma); start and stop using a font file (the path made absolute; the result is
// empty, or "can't load font file" or "can't unload font file").
void XoTextEvalFontNames(XoExecContext& context, XoStringRef kind, XoStringRef& r_string);
void XoTextEvalFontSizes(XoExecContext& context, XoStringRef font, XoStringRef& r_string);
void XoTextEvalFontStyles(XoExecContext& context, XoStringRef font, uint32_t size, XoStringRef& r_string);
void XoTextEvalFontLanguage(XoExecContext& context, XoStringRef font, XoNameRef& r_name);
void XoTextExecStartUsingFont(XoExecContext& context, XoStringRef path, bool globally);
void XoTextExecStopUsingFont(XoExecContext& context, XoStringRef path);
// measureText and measureUnicodeText (the text's bytes as UTF-16): the text measured in the
// object's effective font, as "width" (the default), "size" ("W,H") or "bounds" ("0,-A,W,H-A"
// with A the ascent); any other mode fails without an error line.
void XoTextEvalMeasureText(XoExecContext& context, XoObject* object, XoStringRef text, XoStringRef mode,
                           bool unicode, XoStringRef& r_string);

// Image editing: crop an image (raises 136 for one that shows a file), flip an image (a
// referenced one flips its view) or the selection of the image being edited (211 when it cannot
// be edited), rotate an image or that selection by the angle reduced into 0 to 359 (0 does
// nothing; 514 for an image that shows a file).
void XoGraphicsExecCropImage(XoExecContext& context, XoObject* image, XoRectangle rectangle);
void XoGraphicsExecFlipImage(XoExecContext& context, XoObject* image, bool horizontal);
void XoGraphicsExecFlipSelection(XoExecContext& context, bool horizontal);
void XoGraphicsExecRotateImage(XoExecContext& context, XoObject* image, int32_t angle);
void XoGraphicsExecRotateSelection(XoExecContext& context, int32_t angle);

// Built queries of this area.
void XoMultimediaEvalSound(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalMovies(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalMciSendString(XoExecContext& context, XoStringRef command, XoStringRef& r_string);
void XoMultimediaEvalQtVersion(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalQtEffects(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalRecordCompressionTypes(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalRecordFormats(XoExecContext& context, XoStringRef& r_string);
void XoMultimediaEvalRecordLoudness(XoExecContext& context, int32_t& r_integer);
// "record sound file PATH": refused with error 685 while secure mode bars privacy, else the path is
// resolved and the result says "not supported"; pausing and resuming a recording do nothing.
void XoMultimediaExecRecord(XoExecContext& context, XoStringRef path);
void XoMultimediaExecRecordPause(XoExecContext& context);
void XoMultimediaExecRecordResume(XoExecContext& context);

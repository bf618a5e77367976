// Command and function library: images, media and fonts.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"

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

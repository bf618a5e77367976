// The accessors of the global properties that keep a value of their own or answer a fixed one
// (legacy and server-only properties, the debugger's plain settings), from stored_properties.def;
// and those with a rule of their own: usermodify, traceStack, debugContext, executionContexts and
// networkInterfaces.
#pragma once

#include "exec/library_types.h"

#include <cstdint>

#define XO_ACCESSORS(Name, Type)                                                                             \
    void XoEngineGet##Name(XoExecContext& context, XoNameRef key, Type& r_value);                            \
    void XoEngineSet##Name(XoExecContext& context, XoNameRef key, Type value);
#define XO_STORED_BOOL(Name, id, start) XO_ACCESSORS(Name, bool)
#define XO_STORED_UINT16(Name, id, start) XO_ACCESSORS(Name, uint16_t)
#define XO_STORED_STRING(Name, id) XO_ACCESSORS(Name, XoStringRef)
#define XO_STORED_NAME(Name, id, start) XO_ACCESSORS(Name, XoNameRef)
#define XO_FIXED_BOOL(Name, id, value) XO_ACCESSORS(Name, bool)
#define XO_FIXED_STRING(Name, id, text) XO_ACCESSORS(Name, XoStringRef)
#define XO_FIXED_NAME(Name, id, text) XO_ACCESSORS(Name, XoNameRef)
#define XO_FIXED_UINT(Name, id, value) XO_ACCESSORS(Name, uint32_t)
#define XO_FIXED_EMPTY(Name, id, settable) XO_ACCESSORS(Name, XoValueRef)
#include "exec/stored_properties.def"

// Properties with rules of their own.
XO_ACCESSORS(UserModify, bool)        // any value sets it to true
XO_ACCESSORS(TraceStack, XoStringRef) // empty clears it; a name must name a stack (454)
XO_ACCESSORS(DebugContext, XoStringRef)
XO_ACCESSORS(ExplicitVariables, bool) // the parser's flags
XO_ACCESSORS(PreserveVariables, bool)
#undef XO_ACCESSORS
void XoEngineGetExecutionContexts(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoNetworkGetNetworkInterfaces(XoExecContext& context, XoNameRef key, XoStringRef& r_value);

// The engine-wide recording and movie settings: stored, with the rules of their rows (sample size
// 8 or 16, one or two channels, the rate snapped to the rates a recorder takes, four-byte codes
// for compression and input, an idle rate of at least 1). "recordFormat" reads as empty through
// the custom type "Multimedia.RecordFormat", whose every text stands for format 0.
struct XoPropertyCustomType;
extern const XoPropertyCustomType kXoRecordFormatType;
void XoMultimediaGetRecordSampleSize(XoExecContext& context, XoNameRef key, uint16_t& r_value);
void XoMultimediaSetRecordSampleSize(XoExecContext& context, XoNameRef key, uint16_t value);
void XoMultimediaGetRecordRate(XoExecContext& context, XoNameRef key, double& r_value);
void XoMultimediaSetRecordRate(XoExecContext& context, XoNameRef key, double value);
void XoMultimediaGetRecordChannels(XoExecContext& context, XoNameRef key, uint16_t& r_value);
void XoMultimediaSetRecordChannels(XoExecContext& context, XoNameRef key, uint16_t value);
void XoMultimediaGetRecordFormat(XoExecContext& context, XoNameRef key, void* r_format);
void XoMultimediaSetRecordFormat(XoExecContext& context, XoNameRef key, const void* format);
void XoMultimediaGetRecordCompression(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoMultimediaSetRecordCompression(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoMultimediaGetRecordInput(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoMultimediaSetRecordInput(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoMultimediaGetQtIdleRate(XoExecContext& context, XoNameRef key, uint16_t& r_value);
void XoMultimediaSetQtIdleRate(XoExecContext& context, XoNameRef key, uint16_t value);
void XoMultimediaGetDontUseQt(XoExecContext& context, XoNameRef key, bool& r_value);
void XoMultimediaSetDontUseQt(XoExecContext& context, XoNameRef key, bool value);
void XoMultimediaGetDontUseQtEffects(XoExecContext& context, XoNameRef key, bool& r_value);
void XoMultimediaSetDontUseQtEffects(XoExecContext& context, XoNameRef key, bool value);
void XoMultimediaGetRecording(XoExecContext& context, XoNameRef key, bool& r_value);
void XoMultimediaSetRecording(XoExecContext& context, XoNameRef key, bool value);
// The play destination ("Interface.PlayDestination": external 0, internal 1; internal at
// start) and the loudness (at most 100).
struct XoPropertyEnumType;
extern const XoPropertyEnumType kXoPlayDestinationType;
void XoMultimediaGetPlayDestination(XoExecContext& context, XoNameRef key, int32_t& r_value);
void XoMultimediaSetPlayDestination(XoExecContext& context, XoNameRef key, int32_t value);
void XoMultimediaGetPlayLoudness(XoExecContext& context, XoNameRef key, uint16_t& r_value);
void XoMultimediaSetPlayLoudness(XoExecContext& context, XoNameRef key, uint16_t value);

// The engine resources that later parts of the engine fill: the image cache's byte limit
// (268,435,456 at start; kept, not enforced) and bytes in use (read only), the font files
// scripts loaded (one per line) and the loaded module extensions (newest first), both read only.
void XoEngineGetImageCacheLimit(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoEngineSetImageCacheLimit(XoExecContext& context, XoNameRef key, uint32_t value);
void XoEngineGetImageCacheUsage(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoFontsGetFilesInUse(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoEngineGetLoadedExtensions(XoExecContext& context, XoNameRef key, XoProperListRef& r_value);

// The system layer's process services: its start-up and shutdown, the command line as engine
// values, native libraries as values, cryptographically strong random data, the processor
// architecture, and integer text in a base.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// Start-up after the foundation's, shutdown before it: the command line state, the file and
// stream error types with an empty standard-stream cache, and the library type.
bool XoSInitialize();
void XoSFinalize();

// Argument 0 is the program name (the empty string without arguments); the others, decoded from
// UTF-8, become the arguments (the empty list when there are none).
bool XoSCommandLineCapture(int argument_count, const char* const* arguments);
// The same from the command line the host started the process with.
bool XoSCommandLineCaptureWindows();
bool XoSCommandLineSetArguments(XoProperListRef arguments);
bool XoSCommandLineSetName(XoStringRef name);
bool XoSCommandLineSetFilename(XoStringRef filename);
// Copies of the stored values, or the empty list or string when unset.
bool XoSCommandLineGetArguments(XoProperListRef& r_arguments);
bool XoSCommandLineGetName(XoStringRef& r_name);
bool XoSCommandLineGetFilename(XoStringRef& r_filename);

// Native libraries: custom values of the type "tarvish.system.Library". Loading and lookup
// report failure by their result alone, without an error.
extern XoTypeInfoRef kXoSLibraryTypeInfo;
bool XoSLibraryCreateWithPath(XoStringRef path, XoCustomValueRef& r_library);
// The loaded library that contains the address; the library's load count is raised for the
// value, which lowers it again when released.
bool XoSLibraryCreateWithAddress(const void* address, XoCustomValueRef& r_library);
bool XoSLibraryCopyNativePath(XoCustomValueRef library, XoStringRef& r_path);
bool XoSLibraryCopyPath(XoCustomValueRef library, XoStringRef& r_path);
// The address of the exported symbol of the name's native text, or null.
void* XoSLibraryLookupSymbol(XoCustomValueRef library, XoStringRef name);

// `count` random bytes from the host's cryptographic source.
bool XoSRandomData(uint32_t count, XoDataRef& r_data);
// A double in [0, 1); NaN with an error pending on failure.
double XoSRandomReal();

// This host's processor architecture name.
bool XoSInfoGetArchitecture(XoStringRef& r_architecture);

// Integer text in a base; the caller checks the base (2 to 36). Digits above 9 are "A"
// onwards; parsing takes them in either case and accumulates modulo 2^32.
bool XoMathFormatInBase(uint32_t magnitude, bool negative, uint32_t base, XoStringRef& r_string);
bool XoMathParseInBase(XoStringRef string, uint32_t base, bool& r_negative, uint32_t& r_magnitude,
                       bool& r_invalid);

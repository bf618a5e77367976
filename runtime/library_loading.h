// Run-time loading of native libraries with the engine's path rules: a path written "./name"
// is looked up in the library mapping first and otherwise taken from the engine's folder; a last
// path item without a "." gets the host's library suffix ("so"). A library that cannot be
// loaded is simply absent: no message and no script error.
#pragma once

#include "foundation/values/value.h"

// The library value (released with XoLibraryRelease), or null.
XoCustomValueRef XoLibraryLoad(XoStringRef path);
// From a UTF-8 path; when it does not load, "./" followed by the path is tried too.
XoCustomValueRef XoLibraryLoadCString(const char* path);
void* XoLibraryLookupSymbol(XoCustomValueRef library, XoNameRef name);
void* XoLibraryLookupCString(XoCustomValueRef library, const char* name);
void XoLibraryRelease(XoCustomValueRef library);
// A new UTF-8 string (XoMemoryDeleteArray) of the library file's native path, or null.
char* XoLibraryCopyNativePathUTF8(XoCustomValueRef library);

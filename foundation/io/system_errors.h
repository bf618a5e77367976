// System error reports of the system layer. Failures of the host are reported with the
// engine's error numbering (2 file not found, 3 path not found, 5 access denied, 183 already
// exists, 145 folder not empty, ...), mapped from errno in one table, and the host's own text
// for the error as the description.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// The engine's number for an errno value; 0 stays 0, a value the table lacks gives 31
// (general failure).
uint32_t XoSErrorCodeFromErrno(int error_number);
// The errno value an engine number stands for (the first table row that maps to it), or 0.
int XoSErrorNumberFromCode(uint32_t code);

// Sets the host's last error to 0.
void XoSErrorReset();
// The host's last error in the engine's numbering.
uint32_t XoSErrorGetCode();
// The host's text for an engine error number; the empty string for 0 and "Unknown error" for
// a number the host has no text for.
bool XoSErrorGetDescription(uint32_t code, XoStringRef& r_description);

// The "description" and "error_code" of a failed host call: the host's text for errno (or
// "Unknown error" with code 0 when errno is 0) and the engine number. `runtime` keeps the
// errno value itself as the code, for failures of the C runtime's streams.
bool XoSErrorCopyReport(int error_number, bool runtime, XoStringRef& r_description, XoNumberRef& r_code);

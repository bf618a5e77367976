// The library mapping: library names (compared caselessly) mapped to the paths the run-time
// library loader takes instead, read and set through the keyed global property
// "qelLibraryMapping".
#pragma once

#include "foundation/values/value.h"

class XoExecContext;

// The path stored for the library name, or null when none (or an empty one) is stored. The
// loader asks for a name written "./" followed by the name; the caller releases the path.
XoStringRef XoLibraryMappingCopyPath(XoNameRef name);
// Drops every mapping (engine shutdown).
void XoLibraryMappingFinalize();

// The keyed property: a missing or empty path reads as error 907; a path that cannot be stored
// is error 907 too.
void XoEngineGetLibraryMapping(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoEngineSetLibraryMapping(XoExecContext& context, XoNameRef key, XoStringRef value);

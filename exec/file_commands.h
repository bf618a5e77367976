// The default folder as a global property: the process's working folder, read and changed
// under the disk check. A folder that cannot be entered leaves the working folder as it was
// and sets the result to "can't open directory".
#pragma once

#include "foundation/values/value.h"

class XoExecContext;

void XoFilesGetDefaultFolder(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoFilesSetDefaultFolder(XoExecContext& context, XoNameRef key, XoStringRef value);

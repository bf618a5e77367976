// Engine paths resolved by the system interface.
#pragma once

#include "foundation/values/value.h"

// The absolute, canonical form of an engine path.
bool XoSystemResolvePath(XoStringRef path, XoStringRef& r_resolved);

// The properties array of an object (the `properties` rows of the base object table): the
// getter builds an array of the object's persistent settings from its type's list of keys (a
// property that cannot be read is left out); the setter applies the geometry, style, text size,
// file and pattern keys first, then every other key that names a property (never the id). A
// property that cannot be read or set is skipped without an error; the others still apply.
#pragma once

#include "foundation/values/value.h"
#include "objects/property_table.h"

void XoObjectGetPropertiesArray(XoExecContext& context, const XoPropertyTarget& target, XoValueRef& r_value);
void XoObjectGetEffectivePropertiesArray(XoExecContext& context, const XoPropertyTarget& target,
                                         XoValueRef& r_value);
void XoObjectSetPropertiesArray(XoExecContext& context, const XoPropertyTarget& target, XoValueRef value);

// Custom values: value kinds defined at run time. A custom type (foundation/values/
// custom_types.h) carries the callbacks; a custom value is a record of that type with a
// zero-filled payload whose meaning belongs to the type's owner. The generic value operations
// dispatch to the type's callbacks, taken from the type after a named type has been replaced
// by its binding.
#pragma once

#include "foundation/values/custom_types.h"
#include "foundation/values/value.h"

#include <cstddef>

// A custom value of the type (retained) with `payload_size` zero bytes of payload.
bool XoValueCreateCustom(XoTypeInfoRef type, size_t payload_size, XoCustomValueRef& r_value);

// The payload, aligned for any fundamental type.
void* XoCustomValueGetPayloadPtr(XoCustomValueRef value);
// The type the value was made with (possibly a named type); lent.
XoTypeInfoRef XoCustomValueGetTypeInfo(XoCustomValueRef value);

// Registers the custom kind with the value core; done by the first creation, safe to repeat.
void XoCustomValueRegisterKind();

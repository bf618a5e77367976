// Custom value types: the table of callbacks a custom type carries. A custom type info keeps
// its own copy of the table, so callers may build it on the stack.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// Flags word of the table: every value of the type is unique (equal only to itself, never
// interned).
inline constexpr uintptr_t kXoCustomTypeFlagUnique = 1;

// Eight words in this order; any entry may be null (the value layer then uses its default).
struct XoCustomTypeCallbacks {
    uintptr_t flags;
    void (*destroy)(XoValueRef value);
    bool (*copy)(XoValueRef value, bool release, XoValueRef& r_copy);
    bool (*equal)(XoValueRef a, XoValueRef b);
    uint32_t (*hash)(XoValueRef value);
    bool (*describe)(XoValueRef value, XoStringRef& r_description);
    bool (*is_mutable)(XoValueRef value);
    bool (*mutable_copy)(XoValueRef value, bool release, XoValueRef& r_copy);
};
static_assert(sizeof(XoCustomTypeCallbacks) == 8 * sizeof(void*));

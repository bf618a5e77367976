// Foreign types: the descriptor of a native datum that a foreign type info carries. A foreign
// type info keeps its own copy of the descriptor and of its layout codes.
#pragma once

#include "foundation/values/value.h"

#include <cstddef>
#include <cstdint>

// One byte per element of the native layout (also the element codes of aggregates).
enum XoForeignLayoutCode : uint8_t {
    kXoForeignLayoutCodeVoid = 0,
    kXoForeignLayoutCodeBool = 1,
    kXoForeignLayoutCodeUInt8 = 2,
    kXoForeignLayoutCodeSInt8 = 3,
    kXoForeignLayoutCodeUInt16 = 4,
    kXoForeignLayoutCodeSInt16 = 5,
    kXoForeignLayoutCodeUInt32 = 6,
    kXoForeignLayoutCodeSInt32 = 7,
    kXoForeignLayoutCodeUInt64 = 8,
    kXoForeignLayoutCodeSInt64 = 9,
    kXoForeignLayoutCodeFloat = 10,
    kXoForeignLayoutCodeDouble = 11,
    kXoForeignLayoutCodePointer = 12,
};

// Seventeen words in this order. The type infos may be null or kXoNullTypeInfo for "none";
// any operation may be null.
struct XoForeignTypeDescriptor {
    size_t size; // bytes of the native datum
    XoTypeInfoRef base;
    XoTypeInfoRef bridge;  // the engine type the datum converts to and from
    const uint8_t* layout; // XoForeignLayoutCode bytes
    size_t layout_size;
    // Writes the default datum.
    bool (*initialize)(void* contents);
    // Releases what the datum owns.
    void (*finalize)(void* contents);
    // Whether the datum counts as set.
    bool (*defined)(const void* contents);
    // Fill the target from the source (move takes the source over).
    bool (*move)(const XoForeignTypeDescriptor* descriptor, void* source, void* target);
    bool (*copy)(const XoForeignTypeDescriptor* descriptor, const void* source, void* target);
    bool (*equal)(const XoForeignTypeDescriptor* descriptor, const void* a, const void* b, bool& r_equal);
    bool (*hash)(const XoForeignTypeDescriptor* descriptor, const void* contents, uint32_t& r_hash);
    // Native datum to a new engine value, and back; with `release` set the source is taken over
    // (export releases the value's reference only when it succeeds).
    bool (*import_value)(const XoForeignTypeDescriptor* descriptor, void* contents, bool release,
                         XoValueRef& r_value);
    bool (*export_value)(const XoForeignTypeDescriptor* descriptor, XoValueRef value, bool release,
                         void* contents);
    bool (*describe)(const XoForeignTypeDescriptor* descriptor, const void* contents,
                     XoStringRef& r_description);
    XoTypeInfoRef promoted_type;
    // Widens the datum in place to the promoted type (variadic arguments).
    void (*promote)(void* contents);
};
static_assert(sizeof(XoForeignTypeDescriptor) == 17 * sizeof(void*));

// The pickle format: a plain in-memory record turned into a compact byte sequence and back,
// driven by a static table of its fields. Integers are 7-bit varints (least significant group
// first, bit 7 set on every byte but the last, at most five bytes); strings are a varint byte
// count and UTF-8; engine values and type infos carry a one-byte tag.
#pragma once

#include "foundation/io/stream.h"
#include "foundation/values/value.h"

#include <cstddef>
#include <cstdint>

// Field kinds and the field each one describes in the record. Array kinds keep their element
// count in a uint32_t field of the same record (count_offset). Any kind above 14 occupies no
// bytes and owns nothing.
enum XoPickleFieldKind : uint32_t {
    kXoPickleFieldKindEnd = 0,            // end of the table
    kXoPickleFieldKindUInt8 = 1,          // uint8_t: the byte
    kXoPickleFieldKindUInt32 = 2,         // uint32_t: varint
    kXoPickleFieldKindEnum = 3,           // 32-bit enumeration: varint
    kXoPickleFieldKindValue = 4,          // XoValueRef (owned): tagged value
    kXoPickleFieldKindString = 5,         // XoStringRef (owned): string form
    kXoPickleFieldKindName = 6,           // XoNameRef (owned): string form of its text
    kXoPickleFieldKindTypeInfo = 7,       // XoTypeInfoRef (owned): tag byte and body
    kXoPickleFieldKindBytes = 8,          // uint8_t* (owned), count = bytes
    kXoPickleFieldKindUInt32Array = 9,    // uint32_t* (owned)
    kXoPickleFieldKindValueArray = 10,    // XoValueRef* (owned)
    kXoPickleFieldKindNameArray = 11,     // XoNameRef* (owned)
    kXoPickleFieldKindTypeInfoArray = 12, // XoTypeInfoRef* (owned)
    kXoPickleFieldKindRecordArray = 13,   // records one after another (owned), by `element`
    kXoPickleFieldKindVariantArray = 14,  // void** to records allocated one by one, by `variant`
};

struct XoPickleField;
struct XoPickleVariant;

// A record's table: its size and its fields, ended by a field of kind 0.
struct XoPickleInfo {
    size_t record_size;
    const XoPickleField* fields;
};

struct XoPickleField {
    XoPickleFieldKind kind;
    const char* name; // documentation only
    size_t offset;
    size_t count_offset; // array kinds only
    union {
        const void* none;
        const XoPickleInfo* element;    // kind 13
        const XoPickleVariant* variant; // kind 14
        uintptr_t width;                // kind 3: 4
    };
};

// One case of a variant: its number and the table of its records.
struct XoPickleVariantCase {
    uint32_t number;
    const XoPickleInfo* info;
};
inline constexpr uint32_t kXoPickleVariantCaseEnd = 0xFFFFFFFFu;

// Each variant record stores its own case number (uint32_t) at case_offset; the cases end
// with one numbered kXoPickleVariantCaseEnd.
struct XoPickleVariant {
    size_t case_offset;
    const XoPickleVariantCase* cases;
};

// Reads the fields in table order into the zero-filled record. On failure the record is
// released (left empty) and false returned. Counts read from the stream are bounded by what
// remains of it.
bool XoPickleRead(XoStreamRef stream, const XoPickleInfo* info, void* record);
// Writes the fields in table order; stops at the first failure, leaving a prefix. Values and
// type infos without a pickled form fail with a pending error.
bool XoPickleWrite(XoStreamRef stream, const XoPickleInfo* info, const void* record);
// Frees everything the record owns and leaves its owned fields empty.
void XoPickleRelease(const XoPickleInfo* info, void* record);

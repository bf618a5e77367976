// Execution values: the typed results of expressions. Either a value handle of the foundation
// (types 1 to 7, one owned reference) or a plain payload (a native number, a point, a colour
// ...), so that nodes and property accessors that deal in native numbers need not make value
// objects. Every conversion consumes its source: the reference passes to the result or is
// released, also when the conversion fails.
#pragma once

#include "foundation/text/number_format.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"

#include <cstdint>

class XoExecContext;

enum XoExecValueType : uint32_t {
    kXoExecValueTypeNull = 0,
    kXoExecValueTypeValue = 1, // any value handle
    kXoExecValueTypeBooleanValue = 2,
    kXoExecValueTypeString = 3,
    kXoExecValueTypeName = 4,
    kXoExecValueTypeData = 5,
    kXoExecValueTypeArray = 6,
    kXoExecValueTypeNumber = 7,
    kXoExecValueTypeUnsigned = 8,
    kXoExecValueTypeInteger = 9,
    kXoExecValueTypeBool = 10,
    kXoExecValueTypeReal = 11,
    kXoExecValueTypeFloat = 12,
    kXoExecValueTypeChar = 13,
    kXoExecValueTypePoint = 14,
    kXoExecValueTypeColour = 15,
    kXoExecValueTypeRectangle = 16,
};
inline constexpr uint32_t kXoExecValueTypeLast = kXoExecValueTypeRectangle;

// XoPoint, XoColor and XoRectangle come with the number readers.

// Eight bytes, aligned for a double, read according to the type.
union XoExecValuePayload {
    XoValueRef value; // types 0 (kXoNull or nothing) to 7
    XoBooleanRef booleanValue;
    XoStringRef string;
    XoNameRef name;
    XoDataRef data;
    XoArrayRef array;
    XoNumberRef number;
    uint32_t unsignedValue;
    int32_t integer;
    uint8_t boolValue;
    double real;
    float floatValue;
    uint8_t charValue; // one native character
    XoPoint point;
    XoColor colour;
    XoRectangle rectangle;
};
static_assert(sizeof(XoExecValuePayload) == 8);

struct XoExecValue {
    XoExecValuePayload payload;
    uint32_t type;
};

// An empty execution value (type 0, no handle).
inline XoExecValue XoExecValueMakeNull() {
    XoExecValue value;
    value.payload.value = nullptr;
    value.type = kXoExecValueTypeNull;
    return value;
}

inline bool XoExecValueIsValueHandle(uint32_t type) {
    return type >= 1 && type <= 7;
}
inline bool XoExecValueIsNativeNumber(uint32_t type) {
    return type == kXoExecValueTypeUnsigned || type == kXoExecValueTypeInteger ||
           type == kXoExecValueTypeReal || type == kXoExecValueTypeFloat;
}

// Stores the handle, taking over the reference, with the type of its kind: null 0, boolean 2,
// number 7, name 4, string 3, data 5, array 6, any other kind 1.
// These three are inline: expressions make, copy and drop execution values at every node.
inline void XoExecValueSetValue(XoExecValue& r_value, XoValueRef value) {
    static constexpr uint32_t kTypeOfKind[] = {
        kXoExecValueTypeNull,   kXoExecValueTypeBooleanValue, kXoExecValueTypeNumber, kXoExecValueTypeName,
        kXoExecValueTypeString, kXoExecValueTypeData,         kXoExecValueTypeArray,
    };
    r_value.payload.value = value;
    if (value == nullptr) {
        r_value.type = kXoExecValueTypeNull;
        return;
    }
    uint32_t code = XoValueGetTypeCode(value);
    r_value.type =
        code < sizeof(kTypeOfKind) / sizeof(kTypeOfKind[0]) ? kTypeOfKind[code] : kXoExecValueTypeValue;
}
// Releases a handle (types 0 to 7), then clears payload and type.
inline void XoExecValueRelease(XoExecValue& x_value) {
    if (x_value.type <= kXoExecValueTypeNumber) XoValueRelease(x_value.payload.value);
    x_value.payload.value = nullptr;
    x_value.type = kXoExecValueTypeNull;
}
// A handle is copied with a new reference, any other payload as bytes.
inline void XoExecValueCopy(const XoExecValue& source, XoExecValue& r_copy) {
    r_copy = source;
    if (source.type <= kXoExecValueTypeNumber && source.payload.value != nullptr)
        XoValueRetain(source.payload.value);
}

// The conversion between any two types. The source payload is consumed; on failure the
// context's status becomes error (no error line: the caller adds its own code) and the result
// is not written. Answers whether it succeeded.
bool XoExecValueConvert(XoExecContext& context, uint32_t from_type, XoExecValuePayload& x_from,
                        uint32_t to_type, XoExecValuePayload& r_to);
// The same on a whole execution value, converted in place; on failure it is left empty. A value
// already of the type is left as it is without a call.
bool XoExecValueConvertToOtherType(XoExecContext& context, XoExecValue& x_value, uint32_t to_type);
inline bool XoExecValueConvertInPlace(XoExecContext& context, XoExecValue& x_value, uint32_t to_type) {
    if (x_value.type == to_type && to_type <= kXoExecValueTypeLast) return true;
    // A handle of a kind is already a value: only its type changes.
    if (to_type == kXoExecValueTypeValue && x_value.type > kXoExecValueTypeValue &&
        x_value.type <= kXoExecValueTypeNumber) {
        x_value.type = kXoExecValueTypeValue;
        return true;
    }
    return XoExecValueConvertToOtherType(context, x_value, to_type);
}
// The two halves of the general conversion. Each consumes its source.
bool XoExecValueToValue(XoExecContext& context, uint32_t type, XoExecValuePayload& x_payload,
                        XoValueRef& r_value);
bool XoExecValueFromValue(XoExecContext& context, XoValueRef value, uint32_t type,
                          XoExecValuePayload& r_payload);

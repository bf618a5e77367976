// Execution values and the conversion between any two of their types.
#include "script/interpreter/exec_value.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_numbers.h"

#include <cstdio>
#include <iterator>

namespace {

// A native number payload as a real.
double RealOfNative(uint32_t type, const XoExecValuePayload& payload) {
    // Widening to double is exact for these types: a double holds any 32-bit integer and any
    // float, so nothing is lost before StoreReal narrows the value again. The default branch
    // expects a real; callers check the type with XoExecValueIsNativeNumber first.
    switch (type) {
    case kXoExecValueTypeUnsigned:
        return payload.unsignedValue;
    case kXoExecValueTypeInteger:
        return payload.integer;
    case kXoExecValueTypeFloat:
        return payload.floatValue;
    default:
        return payload.real;
    }
}

// A real into a native number type.
void StoreReal(double value, uint32_t to_type, XoExecValuePayload& r_to) {
    // Integer targets go through the rounding helpers, so -2.5 stored as an integer gives -3 and
    // stored as unsigned gives 0. The float case is a plain narrowing that may lose precision.
    switch (to_type) {
    case kXoExecValueTypeUnsigned:
        r_to.unsignedValue = XoExecRealToUnsigned(value);
        break;
    case kXoExecValueTypeInteger:
        r_to.integer = XoExecRealToInteger(value);
        break;
    case kXoExecValueTypeFloat:
        r_to.floatValue = static_cast<float>(value);
        break;
    default:
        r_to.real = value;
        break;
    }
}

// Between native numbers: integer and unsigned keep their 32 bits between each other and give
// their exact value as reals; reals round half away from zero to integers and clamp.
void ConvertNative(uint32_t from_type, const XoExecValuePayload& from, uint32_t to_type,
                   XoExecValuePayload& r_to) {
    // The two 32-bit types skip the route through a real, because clamping would lose the bits.
    // Integer -1 becomes unsigned 4294967295 here, while a real -1 sent through StoreReal becomes
    // 0.
    if (from_type == kXoExecValueTypeInteger && to_type == kXoExecValueTypeUnsigned) {
        r_to.unsignedValue = static_cast<uint32_t>(from.integer);
    } else if (from_type == kXoExecValueTypeUnsigned && to_type == kXoExecValueTypeInteger) {
        r_to.integer = static_cast<int32_t>(from.unsignedValue);
    } else {
        // Pairs with a real or float on at least one side take this path. Equal types do not
        // arrive here, since XoExecValueConvert copies them beforehand.
        StoreReal(RealOfNative(from_type, from), to_type, r_to);
    }
}

// A string or name into a native number: its cached numeric value when it has one, else the
// context's conversion, which caches what it parses.
bool ConvertTextToNative(XoExecContext& context, XoValueRef text, uint32_t to_type,
                         XoExecValuePayload& r_to) {
    // The numeric cache is read from a string, so a name is first replaced by its string. The
    // context's conversions below still receive the original text value.
    XoStringRef string = XoValueGetTypeCode(text) == kXoValueTypeCodeName
                             ? XoNameGetString(static_cast<XoNameRef>(text))
                             : static_cast<XoStringRef>(text);
    double cached = 0;
    // A cached number avoids parsing the text again. It is a real whatever the target, so
    // StoreReal applies the usual rounding: a cached 2.5 gives the integer 3.
    if (XoStringGetNumericValue(string, cached)) {
        StoreReal(cached, to_type, r_to);
        return true;
    }
    switch (to_type) {
    case kXoExecValueTypeUnsigned:
        return context.convertToUnsigned(text, r_to.unsignedValue);
    case kXoExecValueTypeInteger:
        return context.convertToInteger(text, r_to.integer);
    default: {
        // Real and float share this branch. The result goes through a local double because the
        // float target cannot receive it directly, and r_to stays unwritten when the conversion
        // fails.
        double real = 0;
        if (!context.convertToReal(text, real)) return false;
        StoreReal(real, to_type, r_to);
        return true;
    }
    }
}

// Lets a caller set the error status and answer false in one return statement. It adds no error
// line.
bool Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
    return false;
}

// A type this conversion does not know is a fault of its caller: it is reported as an
// execution error instead of ending the program.
bool FailUnknownType(XoExecContext& context, uint32_t type) {
    // The fixed text takes 21 characters and a 32-bit number at most 10, so 48 bytes hold the hint
    // with its terminator.
    char hint[48];
    std::snprintf(hint, sizeof hint, "execution value type %u", type);
    context.raiseNotBuilt(hint);
    return false;
}

// Shared by the real and float cases below. The new number's reference passes to r_value, which is
// not touched when creation fails.
bool MakeNumber(XoExecContext& context, double value, XoValueRef& r_value) {
    XoNumberRef number = nullptr;
    if (!XoNumberCreateWithReal(value, number)) return Fail(context);
    r_value = number;
    return true;
}

} // namespace

// The first half of the general conversion: a payload of a given type becomes one owned value
// handle. Handle types pass on their reference, native numbers and booleans get a number or a
// constant, and the remaining plain types are written out as strings.
bool XoExecValueToValue(XoExecContext& context, uint32_t type, XoExecValuePayload& x_payload,
                        XoValueRef& r_value) {
    XoStringRef string = nullptr;
    bool made = false;
    switch (type) {
    case kXoExecValueTypeNull:
        // The payload of a null may be no handle at all, so the source is dropped and a fresh
        // reference to kXoNull is given. Callers thus receive a real handle instead of a null
        // pointer.
        XoValueRelease(x_payload.value);
        r_value = XoValueRetain(kXoNull);
        return true;
    case kXoExecValueTypeValue:
    case kXoExecValueTypeBooleanValue:
    case kXoExecValueTypeString:
    case kXoExecValueTypeName:
    case kXoExecValueTypeData:
    case kXoExecValueTypeArray:
    case kXoExecValueTypeNumber:
        // The reference moves without a retain. The caller must not release x_payload afterwards.
        r_value = x_payload.value;
        return true;
    case kXoExecValueTypeUnsigned: {
        XoNumberRef number = nullptr;
        if (!XoNumberCreateWithUnsignedInteger(x_payload.unsignedValue, number)) return Fail(context);
        r_value = number;
        return true;
    }
    case kXoExecValueTypeInteger: {
        XoNumberRef number = nullptr;
        if (!XoNumberCreateWithInteger(x_payload.integer, number)) return Fail(context);
        r_value = number;
        return true;
    }
    case kXoExecValueTypeBool:
        // The boolean constants are shared objects, so a reference is added for the caller to own.
        r_value = XoValueRetain(x_payload.boolValue ? kXoTrue : kXoFalse);
        return true;
    case kXoExecValueTypeReal:
        return MakeNumber(context, x_payload.real, r_value);
    case kXoExecValueTypeFloat:
        return MakeNumber(context, x_payload.floatValue, r_value);
    case kXoExecValueTypeChar: {
        char native = static_cast<char>(x_payload.charValue);
        made = XoStringCreateWithNativeChars(&native, 1, string);
        break;
    }
    case kXoExecValueTypePoint:
        made = XoStringFormat(string, "%d,%d", x_payload.point.x, x_payload.point.y);
        break;
    case kXoExecValueTypeColour:
        made = XoColorFormatRGB(x_payload.colour, string);
        break;
    case kXoExecValueTypeRectangle: {
        const XoRectangle& rectangle = x_payload.rectangle;
        // The text form holds the edges and not the size: a rectangle at 10,20 with width 30 and
        // height 40 is written "10,20,40,60".
        made = XoStringFormat(string, "%d,%d,%d,%d", rectangle.x, rectangle.y, rectangle.x + rectangle.width,
                              rectangle.y + rectangle.height);
        break;
    }
    default:
        return FailUnknownType(context, type);
    }
    // The cases that leave the switch with break are those that build a string, and they share
    // this check and the transfer of its reference.
    if (!made) return Fail(context);
    r_value = string;
    return true;
}

// The second half of the general conversion: an owned handle becomes a payload of the wanted type
// through the context's conversions. Type 0 is not handled here and ends in the default branch, so
// XoExecValueConvert deals with it before calling.
bool XoExecValueFromValue(XoExecContext& context, XoValueRef value, uint32_t type,
                          XoExecValuePayload& r_payload) {
    // Takes over the caller's reference, so the source is released on each return below, failures
    // included, unless take() hands it on.
    XoAutoRef<XoValueHeader> source(value);
    bool converted = false;
    switch (type) {
    case kXoExecValueTypeValue:
        r_payload.value = source.take();
        return true;
    case kXoExecValueTypeBooleanValue:
        converted = context.convertToBoolean(value, r_payload.booleanValue);
        break;
    case kXoExecValueTypeString:
        converted = context.convertToString(value, r_payload.string);
        break;
    case kXoExecValueTypeName:
        converted = context.convertToName(value, r_payload.name);
        break;
    case kXoExecValueTypeData:
        converted = context.convertToData(value, r_payload.data);
        break;
    case kXoExecValueTypeArray:
        converted = context.convertToArray(value, r_payload.array, false);
        break;
    case kXoExecValueTypeNumber:
        converted = context.convertToNumber(value, r_payload.number);
        break;
    case kXoExecValueTypeUnsigned:
        converted = context.convertToUnsigned(value, r_payload.unsignedValue);
        break;
    case kXoExecValueTypeInteger:
        converted = context.convertToInteger(value, r_payload.integer);
        break;
    case kXoExecValueTypeBool: {
        // The bool, float and char cases convert into a local first, since the payload field has
        // another type. The payload is written only after success.
        bool flag = false;
        converted = context.convertToBool(value, flag);
        if (converted) r_payload.boolValue = flag ? 1 : 0;
        break;
    }
    case kXoExecValueTypeReal:
        converted = context.convertToReal(value, r_payload.real);
        break;
    case kXoExecValueTypeFloat: {
        double real = 0;
        converted = context.convertToReal(value, real);
        if (converted) r_payload.floatValue = static_cast<float>(real);
        break;
    }
    case kXoExecValueTypeChar: {
        char native;
        converted = context.convertToChar(value, native);
        // The cast keeps the character's byte as it is: a char that reads as -1 is stored as 255.
        // XoExecValueToValue casts it back the same way.
        if (converted) r_payload.charValue = static_cast<uint8_t>(native);
        break;
    }
    case kXoExecValueTypePoint:
        converted = context.convertToPoint(value, r_payload.point);
        break;
    case kXoExecValueTypeColour:
        converted = context.convertToColour(value, r_payload.colour);
        break;
    case kXoExecValueTypeRectangle:
        converted = context.convertToRectangle(value, r_payload.rectangle);
        break;
    default:
        return FailUnknownType(context, type);
    }
    return converted ? true : Fail(context);
}

// Tries the cheap routes first: equal types, then native numbers among themselves, then text to a
// native number. Other pairs go through a value handle, so an integer 5 wanted as a string becomes
// a number object and then the string.
bool XoExecValueConvert(XoExecContext& context, uint32_t from_type, XoExecValuePayload& x_from,
                        uint32_t to_type, XoExecValuePayload& r_to) {
    // Checked before the equal type test, otherwise two equal unknown types would count as a
    // successful copy. An unknown to_type is caught later, by the default branch of
    // XoExecValueFromValue.
    if (from_type > kXoExecValueTypeLast) return FailUnknownType(context, from_type);
    if (from_type == to_type) {
        // A handle moves to the result with its one reference. After this, x_from must not be
        // released as well.
        r_to = x_from;
        return true;
    }
    if (XoExecValueIsNativeNumber(to_type)) {
        if (XoExecValueIsNativeNumber(from_type)) {
            ConvertNative(from_type, x_from, to_type, r_to);
            return true;
        }
        if (from_type == kXoExecValueTypeString || from_type == kXoExecValueTypeName) {
            // The holder owns the source text, which is released after the number is read, whether
            // or not the conversion worked.
            XoAutoRef<XoValueHeader> text(x_from.value);
            return ConvertTextToNative(context, text.get(), to_type, r_to) ? true : Fail(context);
        }
    }
    // Any value is its handle as it is: nothing to convert back.
    if (to_type == kXoExecValueTypeValue) return XoExecValueToValue(context, from_type, x_from, r_to.value);
    // From here the source payload is used up, and the new handle carries the only reference this
    // function has to account for.
    XoValueRef value = nullptr;
    if (!XoExecValueToValue(context, from_type, x_from, value)) return false;
    if (to_type == kXoExecValueTypeNull) {
        // Only a null value is of type 0; anything else has no such form.
        if (value == kXoNull) {
            r_to.value = value;
            return true;
        }
        // The handle was not passed on, so its reference has to be dropped here before the failure
        // is reported.
        XoValueRelease(value);
        return FailUnknownType(context, to_type);
    }
    return XoExecValueFromValue(context, value, to_type, r_to);
}

// Converts into a separate payload, because the source and result would otherwise share the same
// union while one is read and the other written.
bool XoExecValueConvertToOtherType(XoExecContext& context, XoExecValue& x_value, uint32_t to_type) {
    XoExecValuePayload converted;
    uint32_t from_type = x_value.type;
    x_value.type = kXoExecValueTypeNull;
    if (!XoExecValueConvert(context, from_type, x_value.payload, to_type, converted)) {
        // The conversion has already consumed the old handle. Clearing the pointer, with the type
        // at null, keeps a later XoExecValueRelease from releasing it a second time.
        x_value.payload.value = nullptr;
        return false;
    }
    x_value.payload = converted;
    x_value.type = to_type;
    return true;
}

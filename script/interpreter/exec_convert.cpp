// The execution context's conversions of value handles: the loose typing of the script
// language (empty is zero, "true" and "false" are booleans, numbers print through the context's
// number format), the formatting callbacks and the options-array element readers.
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/list.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/property_table.h"
#include "platform/windows/system_interface.h"
#include "runtime/colour_parsing.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_numbers.h"
#include "script/parse/script_errors.h"

namespace {

XoStringRef TextOf(XoValueRef value) {
    return XoValueGetTypeCode(value) == kXoValueTypeCodeName ? XoNameGetString(static_cast<XoNameRef>(value))
                                                             : static_cast<XoStringRef>(value);
}

} // namespace

// Numbers.

namespace {

// The number a value stands for. Null is the integer 0; text is parsed as a real by the engine's
// syntax (with the octal option) and, when octals are off, the real is cached on the string so
// that the same text is parsed once.
struct NumberReading {
    bool is_number_value; // the value itself is a number: read it with the number's own rules
    double real;
};

bool ReadNumber(const XoExecContext& context, XoValueRef value, NumberReading& r_reading) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeNull:
        r_reading = {false, 0};
        return true;
    case kXoValueTypeCodeNumber:
        r_reading = {true, XoNumberFetchAsReal(static_cast<XoNumberRef>(value))};
        return true;
    case kXoValueTypeCodeName:
    case kXoValueTypeCodeString: {
        XoStringRef string = TextOf(value);
        double real = 0;
        if (XoStringIsEmpty(string)) {
            real = 0;
        } else if (!XoStringGetNumericValue(string, real)) {
            if (!XoTypeConvertStringToReal(string, real, context.convertOctals)) return false;
            // With octals on the same text has another value: nothing is cached.
            if (!context.convertOctals) XoStringSetNumericValue(string, real);
        }
        r_reading = {false, real};
        return true;
    }
    case kXoValueTypeCodeData: {
        double real = 0;
        if (!XoTypeConvertDataToReal(static_cast<XoDataRef>(value), real, context.convertOctals))
            return false;
        r_reading = {false, real};
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool XoExecContext::convertToNumber(XoValueRef value, XoNumberRef& r_number) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeNull:
        r_number = XoValueRetainAs(kXoZero);
        return true;
    case kXoValueTypeCodeNumber:
        r_number = XoValueRetainAs(static_cast<XoNumberRef>(value));
        return true;
    default:
        break;
    }
    NumberReading reading;
    if (!ReadNumber(*this, value, reading)) return false;
    return XoNumberCreateWithReal(reading.real, r_number);
}

bool XoExecContext::convertToInteger(XoValueRef value, int32_t& r_integer) {
    NumberReading reading;
    if (!ReadNumber(*this, value, reading)) return false;
    r_integer = reading.is_number_value ? XoNumberFetchAsInteger(static_cast<XoNumberRef>(value))
                                        : XoExecRealToInteger(reading.real);
    return true;
}

bool XoExecContext::convertToUnsigned(XoValueRef value, uint32_t& r_unsigned) {
    NumberReading reading;
    if (!ReadNumber(*this, value, reading)) return false;
    r_unsigned = reading.is_number_value ? XoNumberFetchAsUnsignedInteger(static_cast<XoNumberRef>(value))
                                         : XoExecRealToUnsigned(reading.real);
    return true;
}

bool XoExecContext::convertToReal(XoValueRef value, double& r_real) {
    NumberReading reading;
    if (!ReadNumber(*this, value, reading)) return false;
    r_real = reading.real;
    return true;
}

// Text.

bool XoExecContext::convertToString(XoValueRef value, XoStringRef& r_string) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeNull:
    case kXoValueTypeCodeArray:
        r_string = XoValueRetainAs(kXoEmptyString);
        return true;
    case kXoValueTypeCodeBoolean:
        r_string = XoValueRetainAs(value == kXoTrue ? kXoTrueString : kXoFalseString);
        return true;
    case kXoValueTypeCodeNumber: {
        XoNumberRef number = static_cast<XoNumberRef>(value);
        if (XoNumberIsInteger(number)) {
            XoStringRef string = nullptr;
            if (!XoStringFormat(string, "%d", XoNumberFetchAsInteger(number))) return false;
            XoStringSetNumericValue(string, XoNumberFetchAsReal(number));
            r_string = string;
            return true;
        }
        return formatReal(XoNumberFetchAsReal(number), r_string);
    }
    case kXoValueTypeCodeName:
        r_string = XoValueRetainAs(XoNameGetString(static_cast<XoNameRef>(value)));
        return true;
    case kXoValueTypeCodeString:
        r_string = XoValueRetainAs(static_cast<XoStringRef>(value));
        return true;
    case kXoValueTypeCodeData: {
        XoDataRef data = static_cast<XoDataRef>(value);
        return XoStringCreateWithNativeChars(reinterpret_cast<const char*>(XoDataGetBytePtr(data)),
                                             XoDataGetLength(data), r_string);
    }
    case kXoValueTypeCodeList:
        return XoListCopyAsString(static_cast<XoListRef>(value), r_string);
    default:
        return false;
    }
}

bool XoExecContext::convertToMutableString(XoValueRef value, XoStringRef& r_string) {
    XoStringRef string = nullptr;
    if (!convertToString(value, string)) return false;
    if (XoStringMutableCopyAndRelease(string, r_string)) return true;
    XoValueRelease(string);
    return false;
}

bool XoExecContext::convertToData(XoValueRef value, XoDataRef& r_data) {
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeData) {
        r_data = XoValueRetainAs(static_cast<XoDataRef>(value));
        return true;
    }
    XoAutoRef<XoString> string;
    if (!convertToString(value, string.out())) return false;
    return XoDataConvertStringToData(string.get(), r_data);
}

bool XoExecContext::convertToName(XoValueRef value, XoNameRef& r_name) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeName:
        r_name = XoValueRetainAs(static_cast<XoNameRef>(value));
        return true;
    case kXoValueTypeCodeString:
        return XoNameCreate(static_cast<XoStringRef>(value), r_name);
    case kXoValueTypeCodeNumber: {
        int32_t index = 0;
        if (XoNumberStrictFetchAsIndex(static_cast<XoNumberRef>(value), index))
            return XoNameCreateWithIndex(index, r_name);
        break;
    }
    default:
        break;
    }
    XoAutoRef<XoString> string;
    if (!convertToString(value, string.out())) return false;
    return XoNameCreate(string.get(), r_name);
}

// Booleans.

bool XoExecContext::convertToBoolean(XoValueRef value, XoBooleanRef& r_boolean) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeBoolean:
        r_boolean = XoValueRetainAs(static_cast<XoBooleanRef>(value));
        return true;
    case kXoValueTypeCodeName:
    case kXoValueTypeCodeString: {
        bool flag = false;
        if (!XoTypeConvertStringToBool(TextOf(value), flag)) return false;
        r_boolean = XoValueRetainAs(flag ? kXoTrue : kXoFalse);
        return true;
    }
    case kXoValueTypeCodeData: {
        XoAutoRef<XoString> string;
        if (!convertToString(value, string.out())) return false;
        return convertToBoolean(string.get(), r_boolean);
    }
    default:
        return false;
    }
}

bool XoExecContext::convertToBool(XoValueRef value, bool& r_bool) {
    if (value == kXoTrue) {
        r_bool = true;
        return true;
    }
    XoBooleanRef boolean = nullptr;
    if (!convertToBoolean(value, boolean)) return false;
    r_bool = boolean == kXoTrue;
    XoValueRelease(boolean);
    return true;
}

// Arrays.

bool XoExecContext::convertToArray(XoValueRef value, XoArrayRef& r_array, bool strict) {
    if (XoValueIsEmpty(value)) {
        r_array = XoValueRetainAs(kXoEmptyArray);
        return true;
    }
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeArray) {
        r_array = XoValueRetainAs(static_cast<XoArrayRef>(value));
        return true;
    }
    if (strict) return false;
    // Loosely, any value with a text form is the empty array: text is not split into elements.
    XoStringRef string = nullptr;
    if (!convertToString(value, string)) return false;
    XoValueRelease(string);
    r_array = XoValueRetainAs(kXoEmptyArray);
    return true;
}

// Characters, points, rectangles, colours.

bool XoExecContext::convertToChar(XoValueRef value, char& r_char) {
    XoAutoRef<XoString> string;
    if (!convertToString(value, string.out())) return false;
    uint32_t length = XoStringGetLength(string.get());
    if (length > 1) return false;
    r_char = length == 0 ? 0 : XoStringGetNativeCharAtIndex(string.get(), 0);
    return true;
}

bool XoExecContext::convertToPoint(XoValueRef value, XoPoint& r_point) {
    XoAutoRef<XoString> string;
    if (!convertToString(value, string.out())) return false;
    int16_t x, y;
    if (!XoStringToPoint(string.get(), x, y)) return false;
    r_point = {x, y};
    return true;
}

namespace {

bool ReadRectangle(XoExecContext& context, XoValueRef value, bool lower_bound, XoRectangle& r_rectangle) {
    XoAutoRef<XoString> string;
    if (!context.convertToString(value, string.out())) return false;
    int16_t left, top, right, bottom;
    if (!XoStringToRect(string.get(), left, top, right, bottom)) return false;
    int32_t width = right - left;
    int32_t height = bottom - top;
    if (lower_bound) {
        if (width <= 0) width = 1;
        if (height <= 0) height = 1;
    }
    r_rectangle = {left, top, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
    return true;
}

} // namespace

bool XoExecContext::convertToRectangle(XoValueRef value, XoRectangle& r_rectangle) {
    return ReadRectangle(*this, value, true, r_rectangle);
}

bool XoExecContext::convertToColour(XoValueRef value, XoColor& r_colour) {
    XoAutoRef<XoString> string;
    if (!convertToString(value, string.out())) return false;
    // The colour parser is the display's; without a display (no user interface) the same parser
    // serves directly.
    XoColor colour;
    bool parsed = Xoscreen != nullptr ? Xoscreen->parseColor(string.get(), colour)
                                      : XoColourParseString(string.get(), colour, nullptr) == 1;
    if (!parsed) return false;
    r_colour = colour;
    return true;
}

bool XoExecContext::tryConvertToUnsigned(XoValueRef value, bool& r_success, uint32_t& r_unsigned) {
    r_success = convertToUnsigned(value, r_unsigned);
    return true;
}

bool XoExecContext::tryConvertToReal(XoValueRef value, bool& r_success, double& r_real) {
    r_success = convertToReal(value, r_real);
    return true;
}

bool XoExecContext::tryConvertToPoint(XoValueRef value, bool& r_success, XoPoint& r_point) {
    r_success = convertToPoint(value, r_point);
    return true;
}

bool XoExecContext::tryConvertToRectangle(XoValueRef value, bool& r_success, XoRectangle& r_rectangle) {
    r_success = ReadRectangle(*this, value, false, r_rectangle);
    return true;
}

bool XoExecContext::tryConvertToColour(XoValueRef value, bool& r_success, XoColor& r_colour) {
    r_success = convertToColour(value, r_colour);
    return true;
}

bool XoExecContext::coerceToNumberOrArray(XoExecValue& x_value) {
    switch (x_value.type) {
    case kXoExecValueTypeNull:
        XoExecValueRelease(x_value);
        x_value.payload.real = 0;
        x_value.type = kXoExecValueTypeReal;
        return true;
    case kXoExecValueTypeArray:
    case kXoExecValueTypeReal:
        return true;
    case kXoExecValueTypeUnsigned:
    case kXoExecValueTypeInteger:
    case kXoExecValueTypeFloat: {
        XoExecValuePayload real;
        XoExecValueConvert(*this, x_value.type, x_value.payload, kXoExecValueTypeReal, real);
        x_value.payload = real;
        x_value.type = kXoExecValueTypeReal;
        return true;
    }
    case kXoExecValueTypeValue:
    case kXoExecValueTypeBooleanValue:
    case kXoExecValueTypeString:
    case kXoExecValueTypeName:
    case kXoExecValueTypeData:
    case kXoExecValueTypeNumber: {
        double real = 0;
        if (convertToReal(x_value.payload.value, real)) {
            XoExecValueRelease(x_value);
            x_value.payload.real = real;
            x_value.type = kXoExecValueTypeReal;
            return true;
        }
        XoArrayRef array = nullptr;
        if (!convertToArray(x_value.payload.value, array, true)) return false;
        XoExecValueRelease(x_value);
        x_value.payload.array = array;
        x_value.type = kXoExecValueTypeArray;
        return true;
    }
    default:
        return false;
    }
}

// Formatting callbacks.

bool XoExecContext::formatReal(double value, XoStringRef& r_string) {
    return XoRealFormat(value, numberFormatWidth, numberFormatTrailing, numberFormatForce, r_string);
}

bool XoExecContext::formatUnsigned(uint32_t value, XoStringRef& r_string) {
    return XoStringFormat(r_string, "%u", value);
}

bool XoExecContext::formatInteger(int32_t value, XoStringRef& r_string) {
    return XoStringFormat(r_string, "%d", value);
}

bool XoExecContext::formatColour(const XoColor& value, XoStringRef& r_string) {
    return XoColorFormatRGB(value, r_string);
}

// Options-array elements.

bool XoExecContext::fetchElement(XoArrayRef array, XoNameRef key, bool case_sensitive, XoValueRef& r_value) {
    return array != nullptr && XoArrayFetchValue(array, case_sensitive, key, r_value);
}

bool XoExecContext::fetchElementAsBoolean(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                          XoBooleanRef& r_value) {
    XoValueRef element = nullptr;
    return fetchElement(array, key, case_sensitive, element) && convertToBoolean(element, r_value);
}

bool XoExecContext::fetchElementAsBooleanOrFalse(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                                 XoBooleanRef& r_value) {
    XoValueRef element = nullptr;
    if (!fetchElement(array, key, case_sensitive, element)) {
        r_value = XoValueRetainAs(kXoFalse);
        return true;
    }
    return convertToBoolean(element, r_value);
}

bool XoExecContext::fetchElementAsString(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                         XoStringRef& r_value) {
    XoValueRef element = nullptr;
    return fetchElement(array, key, case_sensitive, element) && convertToString(element, r_value);
}

bool XoExecContext::fetchElementAsStringOrEmpty(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                                XoStringRef& r_value) {
    XoValueRef element = nullptr;
    if (!fetchElement(array, key, case_sensitive, element)) {
        r_value = XoValueRetainAs(kXoEmptyString);
        return true;
    }
    return convertToString(element, r_value);
}

bool XoExecContext::fetchElementAsNumber(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                         XoNumberRef& r_value) {
    XoValueRef element = nullptr;
    return fetchElement(array, key, case_sensitive, element) && convertToNumber(element, r_value);
}

bool XoExecContext::fetchElementAsInteger(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                          int32_t& r_value) {
    XoValueRef element = nullptr;
    return fetchElement(array, key, case_sensitive, element) && convertToInteger(element, r_value);
}

bool XoExecContext::fetchElementAsUnsigned(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                           uint32_t& r_value) {
    XoValueRef element = nullptr;
    return fetchElement(array, key, case_sensitive, element) && convertToUnsigned(element, r_value);
}

bool XoExecContext::fetchElementAsReal(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                       double& r_value) {
    XoValueRef element = nullptr;
    return fetchElement(array, key, case_sensitive, element) && convertToReal(element, r_value);
}

bool XoExecContext::fetchElementAsArray(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                        XoArrayRef& r_value) {
    XoValueRef element = nullptr;
    return fetchElement(array, key, case_sensitive, element) && convertToArray(element, r_value, false);
}

bool XoExecContext::fetchElementAsArrayOrEmpty(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                               XoArrayRef& r_value) {
    XoValueRef element = nullptr;
    if (!fetchElement(array, key, case_sensitive, element)) {
        r_value = XoValueRetainAs(kXoEmptyArray);
        return true;
    }
    return convertToArray(element, r_value, false);
}

bool XoExecContext::linesOf(XoValueRef value, XoArrayRef& r_lines) {
    XoAutoRef<XoString> string;
    if (!convertToString(value, string.out())) return false;
    return XoStringSplit(string.get(), kXoLineEndString, nullptr, kXoStringOptionsExact, r_lines);
}

bool XoExecContext::fetchElementAsLines(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                        XoArrayRef& r_value) {
    XoValueRef element = nullptr;
    return fetchElement(array, key, case_sensitive, element) && linesOf(element, r_value);
}

bool XoExecContext::fetchElementAsLinesOrEmpty(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                               XoArrayRef& r_value) {
    XoValueRef element = nullptr;
    if (!fetchElement(array, key, case_sensitive, element)) {
        r_value = XoValueRetainAs(kXoEmptyArray);
        return true;
    }
    return linesOf(element, r_value);
}

bool XoExecContext::fetchElementAsPath(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                       XoStringRef& r_value) {
    XoValueRef element = nullptr;
    XoAutoRef<XoString> string;
    return fetchElement(array, key, case_sensitive, element) && convertToString(element, string.out()) &&
           XoSystemResolvePath(string.get(), r_value);
}

bool XoExecContext::fetchElementAsPathOrEmpty(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                              XoStringRef& r_value) {
    XoValueRef element = nullptr;
    if (!fetchElement(array, key, case_sensitive, element)) {
        r_value = XoValueRetainAs(kXoEmptyString);
        return true;
    }
    XoAutoRef<XoString> string;
    return convertToString(element, string.out()) && XoSystemResolvePath(string.get(), r_value);
}

bool XoExecContext::pathListOf(XoValueRef value, XoArrayRef& r_paths) {
    XoAutoRef<XoArray> lines;
    if (!linesOf(value, lines.out())) return false;
    XoAutoRef<XoArray> paths;
    if (!XoArrayCreateMutable(paths.out())) return false;
    uint32_t count = XoArrayGetCount(lines.get());
    for (uint32_t index = 1; index <= count; index++) {
        XoValueRef entry = nullptr;
        XoAutoRef<XoString> text;
        XoAutoRef<XoString> path;
        if (!XoArrayFetchValueAtIndex(lines.get(), static_cast<int32_t>(index), entry) ||
            !convertToString(entry, text.out()) || !XoSystemResolvePath(text.get(), path.out()) ||
            !XoArrayStoreValueAtIndex(paths.get(), static_cast<int32_t>(index), path.get()))
            return false;
    }
    return XoArrayCopyAndRelease(paths.take(), r_paths);
}

bool XoExecContext::fetchElementAsPathList(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                           XoArrayRef& r_value) {
    XoValueRef element = nullptr;
    return fetchElement(array, key, case_sensitive, element) && pathListOf(element, r_value);
}

bool XoExecContext::fetchElementAsPathListOrEmpty(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                                  XoArrayRef& r_value) {
    XoValueRef element = nullptr;
    if (!fetchElement(array, key, case_sensitive, element)) {
        r_value = XoValueRetainAs(kXoEmptyArray);
        return true;
    }
    return pathListOf(element, r_value);
}

bool XoExecContext::fetchElementAsEnum(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                       const XoPropertyEnumType& type, int32_t& r_value) {
    XoValueRef element = nullptr;
    return fetchElement(array, key, case_sensitive, element) &&
           XoExecValueParseEnum(*this, type, element, r_value);
}

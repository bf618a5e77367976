// Logic and comparison of values, and the library entry points of the comparison and logical
// operators.
#include "exec/logic.h"

#include "exec/library_logic.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "script/interpreter/exec_context.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
    return false;
}

// An array takes part in equality as an array only when it has elements.
bool IsArrayWithElements(XoValueRef value) {
    return XoValueGetTypeCode(value) == kXoValueTypeCodeArray &&
           !XoArrayIsEmpty(static_cast<XoArrayRef>(value));
}

// For equality an empty value other than null is never a number; null reads as 0.
bool ReadNumberForEquality(XoExecContext& context, XoValueRef value, double& r_number) {
    if (XoValueGetTypeCode(value) != kXoValueTypeCodeNull && XoValueIsEmpty(value)) return false;
    return context.convertToReal(value, r_number);
}

bool CompareStrings(XoExecContext& context, XoValueRef left, XoValueRef right, int32_t& r_order) {
    XoAutoRef<XoString> left_string, right_string;
    if (!context.valueToString(left, left_string.out()) || !context.valueToString(right, right_string.out()))
        return Fail(context);
    int32_t order = XoStringCompareTo(left_string.get(), right_string.get(), context.getStringOptions());
    r_order = order < 0 ? -1 : order > 0 ? 1 : 0;
    return true;
}

bool StringsAreEqual(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_equal) {
    XoAutoRef<XoString> left_string, right_string;
    if (!context.valueToString(left, left_string.out()) || !context.valueToString(right, right_string.out()))
        return Fail(context);
    r_equal = XoStringIsEqualTo(left_string.get(), right_string.get(), context.getStringOptions());
    return true;
}

// Arrays are equal when they have as many elements and every key of the left finds an equal
// element in the right (keys matched as the context's case option says). Nested arrays are
// compared on a stack of their own, so that a nesting of any depth compares.
bool ArraysAreEqual(XoExecContext& context, XoArrayRef left, XoArrayRef right, bool& r_equal) {
    struct Pair {
        XoArrayRef left;
        XoArrayRef right;
        uintptr_t position; // of the left's next element
    };
    r_equal = false;
    if (XoArrayGetCount(left) != XoArrayGetCount(right)) return true;
    bool case_sensitive = context.getCaseSensitive();
    std::vector<Pair> pairs{{left, right, 0}};
    while (!pairs.empty()) {
        Pair& pair = pairs.back();
        XoNameRef key = nullptr;
        XoValueRef left_element = nullptr;
        if (!XoArrayIterate(pair.left, pair.position, key, left_element)) {
            pairs.pop_back();
            continue;
        }
        XoValueRef right_element = nullptr;
        if (!XoArrayFetchValue(pair.right, case_sensitive, key, right_element)) return true;
        if (left_element == right_element) continue;
        if (IsArrayWithElements(left_element) && IsArrayWithElements(right_element)) {
            auto nested_left = static_cast<XoArrayRef>(left_element);
            auto nested_right = static_cast<XoArrayRef>(right_element);
            if (XoArrayGetCount(nested_left) != XoArrayGetCount(nested_right)) return true;
            pairs.push_back({nested_left, nested_right, 0});
            continue;
        }
        bool equal = false;
        if (!XoLogicCompareForEquality(context, left_element, right_element, equal)) return false;
        if (!equal) return true;
    }
    r_equal = true;
    return true;
}

// The text of a string or a name; null for other kinds.
XoStringRef TextOf(XoValueRef value) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeString:
        return static_cast<XoStringRef>(value);
    case kXoValueTypeCodeName:
        return XoNameGetString(static_cast<XoNameRef>(value));
    default:
        return nullptr;
    }
}

// Whether a string or a name is empty, as XoValueIsEmpty says.
bool IsEmptyText(XoValueRef value, XoStringRef text) {
    return XoValueGetTypeCode(value) == kXoValueTypeCodeName ? value == kXoEmptyName : XoStringIsEmpty(text);
}

// Whether a text of one ASCII character (XoStringOneAsciiCharacter) reads as a number, and its
// value: the text's own conversion, kept per character and octal setting once it has been asked.
bool OneCharacterNumber(const XoExecContext& context, XoStringRef text, int32_t c, double& r_value) {
    struct Reading {
        bool known;
        bool numeric;
        double value;
    };
    static Reading readings[2][0x80];
    bool octals = context.convertOctals != 0;
    Reading& reading = readings[octals ? 1 : 0][c];
    if (!reading.known) {
        double value = 0;
        reading.numeric = XoTypeConvertStringToReal(text, value, octals);
        reading.value = value;
        reading.known = true;
    }
    r_value = reading.value;
    return reading.numeric;
}

// Two one-character texts compared as the general rule compares texts: as numbers when both read
// as numbers, else the characters under the context's options (for ASCII, caseless equality is
// equality of the lower-case letters).
bool OneCharacterTextsAreEqual(const XoExecContext& context, XoStringRef left_text, int32_t left,
                               XoStringRef right_text, int32_t right) {
    double left_number = 0, right_number = 0;
    if (OneCharacterNumber(context, left_text, left, left_number) &&
        OneCharacterNumber(context, right_text, right, right_number))
        return XoLogicNumbersAreEqual(left_number, right_number);
    if (left == right) return true;
    if ((context.getStringOptions() & kXoStringOptionsCaseless) == 0) return false;
    auto lower = [](int32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return lower(left) == lower(right);
}

} // namespace

bool XoLogicCompareTo(XoExecContext& context, XoValueRef left, XoValueRef right, int32_t& r_order) {
    double left_number, right_number;
    if (context.convertToReal(left, left_number) && context.convertToReal(right, right_number)) {
        r_order = XoLogicOrderOfNumbers(left_number, right_number);
        return true;
    }
    return CompareStrings(context, left, right, r_order);
}

bool XoLogicCompareForEquality(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_equal) {
    if (left == right) {
        r_equal = true;
        return true;
    }
    // Two texts (strings or names): numbers when both read as numbers, else unequal when only
    // one is empty, else the texts compared (as below, without the steps other kinds need).
    XoStringRef left_text = TextOf(left);
    XoStringRef right_text = left_text != nullptr ? TextOf(right) : nullptr;
    if (right_text != nullptr) {
        // A loop over the characters of a text compares such texts again and again.
        int32_t left_char = XoStringOneAsciiCharacter(left_text);
        int32_t right_char = left_char >= 0 ? XoStringOneAsciiCharacter(right_text) : -1;
        if (right_char >= 0) {
            r_equal = OneCharacterTextsAreEqual(context, left_text, left_char, right_text, right_char);
            return true;
        }
        bool left_empty = IsEmptyText(left, left_text);
        bool right_empty = IsEmptyText(right, right_text);
        double left_number, right_number;
        if (!left_empty && !right_empty && context.convertToReal(left, left_number) &&
            context.convertToReal(right, right_number)) {
            r_equal = XoLogicNumbersAreEqual(left_number, right_number);
            return true;
        }
        r_equal =
            left_empty == right_empty && XoStringIsEqualTo(left_text, right_text, context.getStringOptions());
        return true;
    }
    bool left_array = IsArrayWithElements(left);
    bool right_array = IsArrayWithElements(right);
    if (left_array || right_array) {
        if (left_array != right_array) {
            r_equal = false;
            return true;
        }
        return ArraysAreEqual(context, static_cast<XoArrayRef>(left), static_cast<XoArrayRef>(right),
                              r_equal);
    }
    double left_number, right_number;
    if (ReadNumberForEquality(context, left, left_number) &&
        ReadNumberForEquality(context, right, right_number)) {
        r_equal = XoLogicNumbersAreEqual(left_number, right_number);
        return true;
    }
    bool left_empty = XoValueIsEmpty(left);
    if (left_empty != XoValueIsEmpty(right)) {
        r_equal = false;
        return true;
    }
    if (XoValueGetTypeCode(left) == kXoValueTypeCodeData &&
        XoValueGetTypeCode(right) == kXoValueTypeCodeData) {
        r_equal = XoDataIsEqualTo(static_cast<XoDataRef>(left), static_cast<XoDataRef>(right));
        return true;
    }
    return StringsAreEqual(context, left, right, r_equal);
}

bool XoLogicIsEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result) {
    return XoLogicCompareForEquality(context, left, right, r_result);
}

bool XoLogicIsNotEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result) {
    bool equal = false;
    if (!XoLogicCompareForEquality(context, left, right, equal)) return false;
    r_result = !equal;
    return true;
}

namespace {

template <typename Test>
bool Order(XoExecContext& context, XoValueRef left, XoValueRef right, Test test, bool& r_result) {
    int32_t order = 0;
    if (!XoLogicCompareTo(context, left, right, order)) return false;
    r_result = test(order);
    return true;
}

} // namespace

bool XoLogicIsLessThan(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result) {
    return Order(
        context, left, right, [](int32_t order) { return order < 0; }, r_result);
}

bool XoLogicIsLessThanOrEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result) {
    return Order(
        context, left, right, [](int32_t order) { return order <= 0; }, r_result);
}

bool XoLogicIsGreaterThan(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result) {
    return Order(
        context, left, right, [](int32_t order) { return order > 0; }, r_result);
}

bool XoLogicIsGreaterThanOrEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right,
                                   bool& r_result) {
    return Order(
        context, left, right, [](int32_t order) { return order >= 0; }, r_result);
}

bool XoLogicAnd(XoExecContext&, bool left, bool right, bool& r_result) {
    r_result = left && right;
    return true;
}

bool XoLogicOr(XoExecContext&, bool left, bool right, bool& r_result) {
    r_result = left || right;
    return true;
}

bool XoLogicNot(XoExecContext&, bool operand, bool& r_result) {
    r_result = !operand;
    return true;
}

bool XoLogicIsBoolean(XoExecContext& context, XoValueRef value, bool& r_result) {
    XoAutoRef<XoBooleanValue> boolean;
    r_result = context.convertToBoolean(value, boolean.out());
    return true;
}

bool XoLogicIsNotBoolean(XoExecContext& context, XoValueRef value, bool& r_result) {
    bool is_boolean = false;
    XoLogicIsBoolean(context, value, is_boolean);
    r_result = !is_boolean;
    return true;
}

// The library entry points of the operators.

void XoLogicEvalAnd(XoExecContext& context, bool left, bool right, bool& r_result) {
    XoLogicAnd(context, left, right, r_result);
}

void XoLogicEvalOr(XoExecContext& context, bool left, bool right, bool& r_result) {
    XoLogicOr(context, left, right, r_result);
}

void XoLogicEvalNot(XoExecContext& context, bool operand, bool& r_result) {
    XoLogicNot(context, operand, r_result);
}

void XoLogicEvalIsABoolean(XoExecContext& context, XoValueRef value, bool& r_result) {
    XoLogicIsBoolean(context, value, r_result);
}

void XoLogicEvalIsNotABoolean(XoExecContext& context, XoValueRef value, bool& r_result) {
    XoLogicIsNotBoolean(context, value, r_result);
}

void XoLogicEvalIsEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result) {
    XoLogicIsEqualTo(context, left, right, r_result);
}

void XoLogicEvalIsNotEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result) {
    XoLogicIsNotEqualTo(context, left, right, r_result);
}

void XoLogicEvalIsLessThan(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result) {
    XoLogicIsLessThan(context, left, right, r_result);
}

void XoLogicEvalIsLessThanOrEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right,
                                    bool& r_result) {
    XoLogicIsLessThanOrEqualTo(context, left, right, r_result);
}

void XoLogicEvalIsGreaterThan(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result) {
    XoLogicIsGreaterThan(context, left, right, r_result);
}

void XoLogicEvalIsGreaterThanOrEqualTo(XoExecContext& context, XoValueRef left, XoValueRef right,
                                       bool& r_result) {
    XoLogicIsGreaterThanOrEqualTo(context, left, right, r_result);
}

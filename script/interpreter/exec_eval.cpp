// The execution context's typed evaluation of expression nodes: evaluate, convert to the wanted
// execution value type, and on failure add the caller's error code at the context's position.
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/value_utilities.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/stack_guard.h"
#include "script/parse/node.h"
#include "script/parse/script_errors.h"

namespace {

// The payload of a converted execution value in the caller's type.
void Take(XoExecValue& value, XoValueRef& r) {
    r = value.payload.value;
}
void Take(XoExecValue& value, XoBooleanRef& r) {
    r = value.payload.booleanValue;
}
void Take(XoExecValue& value, XoStringRef& r) {
    r = value.payload.string;
}
void Take(XoExecValue& value, XoNameRef& r) {
    r = value.payload.name;
}
void Take(XoExecValue& value, XoDataRef& r) {
    r = value.payload.data;
}
void Take(XoExecValue& value, XoArrayRef& r) {
    r = value.payload.array;
}
void Take(XoExecValue& value, XoNumberRef& r) {
    r = value.payload.number;
}
void Take(XoExecValue& value, uint32_t& r) {
    r = value.payload.unsignedValue;
}
void Take(XoExecValue& value, int32_t& r) {
    r = value.payload.integer;
}
void Take(XoExecValue& value, bool& r) {
    r = value.payload.boolValue != 0;
}
void Take(XoExecValue& value, double& r) {
    r = value.payload.real;
}
void Take(XoExecValue& value, char& r) {
    r = static_cast<char>(value.payload.charValue);
}
void Take(XoExecValue& value, XoPoint& r) {
    r = value.payload.point;
}
void Take(XoExecValue& value, XoColor& r) {
    r = value.payload.colour;
}
void Take(XoExecValue& value, XoRectangle& r) {
    r = value.payload.rectangle;
}

// A fallback handed out as a result: value handles get a reference of their own.
template <typename T> T Hand(T value) {
    return value;
}
template <typename T> T* Hand(T* value) {
    XoValueRetain(value);
    return value;
}

} // namespace

template <typename T>
bool XoExecContext::evalTyped(XoExpression* expression, uint32_t type, uint16_t code, T& r_value) {
    XoExecValue value;
    XoExpression::evalArgumentAs(expression, *this, type, value);
    if (hasError()) return failWith(code);
    Take(value, r_value);
    return true;
}

#define XO_EVAL_PLAIN(Name, T, type)                                                                         \
    bool XoExecContext::evalExprAs##Name(XoExpression* expression, uint16_t code, T& r_value) {              \
        return evalTyped(expression, type, code, r_value);                                                   \
    }
#define XO_EVAL_OR(Name, T, type)                                                                            \
    bool XoExecContext::evalExprAs##Name##Or(XoExpression* expression, T fallback, uint16_t code,            \
                                             T& r_value) {                                                   \
        if (expression == nullptr) {                                                                         \
            r_value = Hand(fallback);                                                                        \
            return true;                                                                                     \
        }                                                                                                    \
        return evalTyped(expression, type, code, r_value);                                                   \
    }
#define XO_EVAL_OR_NULL(Name, T, type)                                                                       \
    bool XoExecContext::evalExprAs##Name##OrNull(XoExpression* expression, uint16_t code, T& r_value) {      \
        if (expression == nullptr) {                                                                         \
            r_value = nullptr;                                                                               \
            return true;                                                                                     \
        }                                                                                                    \
        return evalTyped(expression, type, code, r_value);                                                   \
    }
#define XO_EVAL_POINTER(Name, T, type)                                                                       \
    bool XoExecContext::evalExprAs##Name##Or(XoExpression* expression, T* fallback, uint16_t code,           \
                                             T*& x_buffer) {                                                 \
        if (expression == nullptr) {                                                                         \
            x_buffer = fallback;                                                                             \
            return true;                                                                                     \
        }                                                                                                    \
        T value;                                                                                             \
        if (!evalTyped(expression, type, code, value)) return false;                                         \
        if (x_buffer != nullptr) *x_buffer = value;                                                          \
        return true;                                                                                         \
    }

XO_EVAL_PLAIN(Value, XoValueRef, kXoExecValueTypeValue)
XO_EVAL_OR(Value, XoValueRef, kXoExecValueTypeValue)
XO_EVAL_PLAIN(BooleanValue, XoBooleanRef, kXoExecValueTypeBooleanValue)
XO_EVAL_OR(BooleanValue, XoBooleanRef, kXoExecValueTypeBooleanValue)
XO_EVAL_PLAIN(String, XoStringRef, kXoExecValueTypeString)
XO_EVAL_OR(String, XoStringRef, kXoExecValueTypeString)
XO_EVAL_OR_NULL(String, XoStringRef, kXoExecValueTypeString)
XO_EVAL_PLAIN(Name, XoNameRef, kXoExecValueTypeName)
XO_EVAL_OR(Name, XoNameRef, kXoExecValueTypeName)
XO_EVAL_OR_NULL(Name, XoNameRef, kXoExecValueTypeName)
XO_EVAL_PLAIN(Data, XoDataRef, kXoExecValueTypeData)
XO_EVAL_OR(Data, XoDataRef, kXoExecValueTypeData)
XO_EVAL_OR_NULL(Data, XoDataRef, kXoExecValueTypeData)
XO_EVAL_PLAIN(Array, XoArrayRef, kXoExecValueTypeArray)
XO_EVAL_OR(Array, XoArrayRef, kXoExecValueTypeArray)
XO_EVAL_OR_NULL(Array, XoArrayRef, kXoExecValueTypeArray)
XO_EVAL_PLAIN(Number, XoNumberRef, kXoExecValueTypeNumber)
XO_EVAL_OR(Number, XoNumberRef, kXoExecValueTypeNumber)
XO_EVAL_PLAIN(Unsigned, uint32_t, kXoExecValueTypeUnsigned)
XO_EVAL_OR(Unsigned, uint32_t, kXoExecValueTypeUnsigned)
XO_EVAL_PLAIN(Integer, int32_t, kXoExecValueTypeInteger)
XO_EVAL_OR(Integer, int32_t, kXoExecValueTypeInteger)
XO_EVAL_OR(Bool, bool, kXoExecValueTypeBool)
XO_EVAL_PLAIN(Real, double, kXoExecValueTypeReal)
XO_EVAL_OR(Real, double, kXoExecValueTypeReal)
XO_EVAL_PLAIN(Char, char, kXoExecValueTypeChar)
XO_EVAL_OR(Char, char, kXoExecValueTypeChar)
XO_EVAL_PLAIN(Point, XoPoint, kXoExecValueTypePoint)
XO_EVAL_POINTER(Point, XoPoint, kXoExecValueTypePoint)
XO_EVAL_PLAIN(Colour, XoColor, kXoExecValueTypeColour)
XO_EVAL_POINTER(Colour, XoColor, kXoExecValueTypeColour)
XO_EVAL_PLAIN(Rectangle, XoRectangle, kXoExecValueTypeRectangle)
XO_EVAL_POINTER(Rectangle, XoRectangle, kXoExecValueTypeRectangle)

#undef XO_EVAL_PLAIN
#undef XO_EVAL_OR
#undef XO_EVAL_OR_NULL
#undef XO_EVAL_POINTER

bool XoExecContext::evalExprToExecValue(XoExpression* expression, uint16_t code, XoExecValue& r_value) {
    XoExecValue value = XoExecValueMakeNull();
    if (expression != nullptr)
        XoExpression::evalOperand(expression, *this, value);
    else
        XoExpression::evalArgumentAs(expression, *this, kXoExecValueTypeNull, value);
    if (hasError()) {
        XoExecValueRelease(value);
        return failWith(code);
    }
    r_value = value;
    return true;
}

bool XoExecContext::evalExprAsValueOrReal(XoExpression* expression, uint16_t code, XoExecValue& r_value) {
    XoExecValue value = XoExecValueMakeNull();
    XoExpression::evalArgumentAs(expression, *this, kXoExecValueTypeNull, value);
    if (!hasError() && value.type != kXoExecValueTypeReal)
        XoExecValueConvertInPlace(*this, value, kXoExecValueTypeValue);
    if (hasError()) {
        XoExecValueRelease(value);
        return failWith(code);
    }
    r_value = value;
    return true;
}

bool XoExecContext::evalExprAsMutableString(XoExpression* expression, uint16_t code, XoStringRef& r_value) {
    XoStringRef string = nullptr;
    if (!evalExprAsString(expression, code, string)) return false;
    if (!XoStringMutableCopyAndRelease(string, r_value)) {
        XoValueRelease(string);
        return failWith(code);
    }
    return true;
}

// A condition: evaluated and taken as a truth as evalTyped does, without its layers (a truth
// that an operator gave needs no conversion).
bool XoExecContext::evalExprAsBool(XoExpression* expression, uint16_t code, bool& r_value) {
    if (expression == nullptr || XoStackIsExhaustedForNesting())
        return evalTyped(expression, kXoExecValueTypeBool, code, r_value);
    XoExecValue value = XoExecValueMakeNull();
    expression->eval(*this, value);
    if (hasError())
        XoExecValueRelease(value);
    else
        XoExecValueConvertInPlace(*this, value, kXoExecValueTypeBool);
    if (hasError()) return failWith(code);
    r_value = value.payload.boolValue != 0;
    return true;
}

bool XoExecContext::evalExprIsTrue(XoExpression* expression, uint16_t code, bool& r_value) {
    XoExecValue value = XoExecValueMakeNull();
    XoExpression::evalArgumentAs(expression, *this, kXoExecValueTypeNull, value);
    return takeTruth(value, code, r_value);
}

bool XoExecContext::takeTruth(XoExecValue& x_value, uint16_t code, bool& r_value) {
    if (hasError()) {
        XoExecValueRelease(x_value);
        return failWith(code);
    }
    // A truth an operator gave is its own answer: its text would be "true" or "false".
    if (x_value.type == kXoExecValueTypeBool) {
        r_value = x_value.payload.boolValue != 0;
        return true;
    }
    if (!XoExecValueConvertInPlace(*this, x_value, kXoExecValueTypeString) || hasError()) {
        XoExecValueRelease(x_value);
        return failWith(code);
    }
    r_value = XoStringIsEqualTo(x_value.payload.string, kXoTrueString, kXoStringOptionsNormalizedCaseless);
    XoExecValueRelease(x_value);
    return true;
}

namespace {

// Whether an evaluated value is empty: nothing at all, or an empty value handle.
bool IsEmptyResult(const XoExecValue& value) {
    if (value.type == kXoExecValueTypeNull) return true;
    return XoExecValueIsValueHandle(value.type) && XoValueIsEmpty(value.payload.value);
}

} // namespace

bool XoExecContext::evalExprAsNonEmptyUnsigned(XoExpression* expression, uint16_t code, uint32_t& r_value) {
    XoExecValue value;
    if (!evalExprToExecValue(expression, code, value)) return false;
    if (IsEmptyResult(value)) {
        XoExecValueRelease(value);
        return failWith(code);
    }
    if (!XoExecValueConvertInPlace(*this, value, kXoExecValueTypeUnsigned)) return failWith(code);
    r_value = value.payload.unsignedValue;
    return true;
}

bool XoExecContext::evalExprAsNonEmptyInteger(XoExpression* expression, uint16_t code, int32_t& r_value) {
    XoExecValue value;
    if (!evalExprToExecValue(expression, code, value)) return false;
    if (IsEmptyResult(value)) {
        XoExecValueRelease(value);
        return failWith(code);
    }
    if (!XoExecValueConvertInPlace(*this, value, kXoExecValueTypeInteger)) return failWith(code);
    r_value = value.payload.integer;
    return true;
}

bool XoExecContext::evalExprAsArrayOrEmpty(XoExpression* expression, uint16_t, XoArrayRef& r_value) {
    XoExecValue value;
    XoExpression::evalArgumentAs(expression, *this, kXoExecValueTypeArray, value);
    if (hasError()) {
        status = kXoExecStatusNormal;
        r_value = XoValueRetainAs(kXoEmptyArray);
        return true;
    }
    r_value = value.payload.array;
    return true;
}

bool XoExecContext::evalExprAsColourOrNull(XoExpression* expression, XoColor* fallback, uint16_t code,
                                           XoColor*& x_buffer) {
    if (evalExprAsColourOr(expression, fallback, code, x_buffer)) return true;
    status = kXoExecStatusNormal;
    x_buffer = nullptr;
    return true;
}

// The evaluation halves of the function shapes, shared by every file of function nodes:
// arguments are evaluated to the kind the library operation takes, the operation is called,
// and its result is stored with the type of its kind. Handles are released on every path.
#pragma once

#include "foundation/values/value_record.h"
#include "graphics/geometry.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/function_nodes.h"

namespace XoFunctionEvaluation {

// Argument conversions, by the kind the operation takes.
inline bool EvalArgument(XoExecContext& context, XoExpression* argument, uint16_t code, double& r_value) {
    return context.evalExprAsReal(argument, code, r_value);
}
inline bool EvalArgument(XoExecContext& context, XoExpression* argument, uint16_t code, uint32_t& r_value) {
    return context.evalExprAsUnsigned(argument, code, r_value);
}
inline bool EvalArgument(XoExecContext& context, XoExpression* argument, uint16_t code, int32_t& r_value) {
    return context.evalExprAsInteger(argument, code, r_value);
}
inline bool EvalArgument(XoExecContext& context, XoExpression* argument, uint16_t code,
                         XoStringRef& r_value) {
    return context.evalExprAsString(argument, code, r_value);
}
inline bool EvalArgument(XoExecContext& context, XoExpression* argument, uint16_t code, XoNameRef& r_value) {
    return context.evalExprAsName(argument, code, r_value);
}
inline bool EvalArgument(XoExecContext& context, XoExpression* argument, uint16_t code, XoDataRef& r_value) {
    return context.evalExprAsData(argument, code, r_value);
}
inline bool EvalArgument(XoExecContext& context, XoExpression* argument, uint16_t code, XoArrayRef& r_value) {
    return context.evalExprAsArray(argument, code, r_value);
}
inline bool EvalArgument(XoExecContext& context, XoExpression* argument, uint16_t code, XoValueRef& r_value) {
    return context.evalExprAsValue(argument, code, r_value);
}
inline bool EvalArgument(XoExecContext& context, XoExpression* argument, uint16_t code, XoPoint& r_value) {
    return context.evalExprAsPoint(argument, code, r_value);
}

// Releases a value handle; plain payloads have nothing to release.
template <typename T> void Drop(T&) {}
template <typename T> void Drop(T*& x_value) {
    if (x_value != nullptr) XoValueRelease(x_value);
    x_value = nullptr;
}

// Results, typed by the kind the operation hands back. A handle passes to the value.
inline void Store(XoExecValue& r_value, XoStringRef string) {
    r_value.payload.string = string;
    r_value.type = kXoExecValueTypeString;
}
inline void Store(XoExecValue& r_value, XoNameRef name) {
    r_value.payload.name = name;
    r_value.type = kXoExecValueTypeName;
}
inline void Store(XoExecValue& r_value, XoDataRef data) {
    r_value.payload.data = data;
    r_value.type = kXoExecValueTypeData;
}
inline void Store(XoExecValue& r_value, XoArrayRef array) {
    r_value.payload.array = array;
    r_value.type = kXoExecValueTypeArray;
}
inline void Store(XoExecValue& r_value, XoValueRef value) {
    XoExecValueSetValue(r_value, value);
}
inline void Store(XoExecValue& r_value, uint32_t number) {
    r_value.payload.unsignedValue = number;
    r_value.type = kXoExecValueTypeUnsigned;
}
inline void Store(XoExecValue& r_value, int32_t number) {
    r_value.payload.integer = number;
    r_value.type = kXoExecValueTypeInteger;
}
inline void Store(XoExecValue& r_value, double number) {
    r_value.payload.real = number;
    r_value.type = kXoExecValueTypeReal;
}
inline void Store(XoExecValue& r_value, bool flag) {
    r_value.payload.boolValue = flag ? 1 : 0;
    r_value.type = kXoExecValueTypeBool;
}
inline void Store(XoExecValue& r_value, XoPoint point) {
    r_value.payload.point = point;
    r_value.type = kXoExecValueTypePoint;
}
inline void Store(XoExecValue& r_value, XoColor colour) {
    r_value.payload.colour = colour;
    r_value.type = kXoExecValueTypeColour;
}

// The evaluation of a no-argument operation.
template <typename Result, void (*Operation)(XoExecContext&, Result&)>
void EvaluateNone(XoExecContext& context, XoExecValue& r_value) {
    Result result{};
    Operation(context, result);
    if (context.hasError()) {
        Drop(result);
        return;
    }
    Store(r_value, result);
}

// The evaluation of a one-argument operation: the argument is released after the call whatever
// its outcome.
template <typename Argument, typename Result, void (*Operation)(XoExecContext&, Argument, Result&)>
void EvaluateOne(XoExecContext& context, XoExpression* argument, uint16_t code, XoExecValue& r_value) {
    Argument value{};
    if (!EvalArgument(context, argument, code, value)) return;
    Result result{};
    Operation(context, value, result);
    Drop(value);
    if (context.hasError()) {
        Drop(result);
        return;
    }
    Store(r_value, result);
}

template <typename Result, void (*Operation)(XoExecContext&, Result&)>
constexpr XoNoArgumentForm NoArgument() {
    return {EvaluateNone<Result, Operation>};
}

template <typename Argument, typename Result, void (*Operation)(XoExecContext&, Argument, Result&)>
constexpr XoOneArgumentForm OneArgument(uint16_t parse_error, uint16_t exec_error) {
    return {parse_error, exec_error, EvaluateOne<Argument, Result, Operation>};
}

} // namespace XoFunctionEvaluation

// Defines the form and the constructor of a function class built from the no-argument or the
// one-argument shape.
#define XO_NO_ARGUMENT(Name, Result, Operation)                                                              \
    namespace {                                                                                              \
    constexpr XoNoArgumentForm k##Name = XoFunctionEvaluation::NoArgument<Result, Operation>();              \
    }                                                                                                        \
    Name::Name() : XoNoArgumentFunction(k##Name) {}

#define XO_ONE_ARGUMENT(Name, Argument, Result, Operation, parse_error, exec_error)                          \
    namespace {                                                                                              \
    constexpr XoOneArgumentForm k##Name =                                                                    \
        XoFunctionEvaluation::OneArgument<Argument, Result, Operation>(parse_error, exec_error);             \
    }                                                                                                        \
    Name::Name() : XoOneArgumentFunction(k##Name) {}

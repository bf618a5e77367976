// The strict type predicates of "is strictly": tests of the storage type of a value, not of what
// its text could be converted to. They never fail.
#include "exec/library_engine.h"

#include "foundation/values/number.h"
#include "script/interpreter/exec_context.h"

namespace {

// Answers each strict type question from the value's type code alone, with one extra look inside a
// number to tell an integer from a real. The predicates in this namespace hold the rules. The
// evaluators below pair up around them, one storing the predicate's answer and its "not" twin
// storing the negation, so a rule changed in a predicate changes both forms together. The context
// is not used by the evaluators, so they set no status and raise no script error.
uint32_t TypeOf(XoValueRef value) {
    return XoValueGetTypeCode(value);
}

bool IsNothing(XoValueRef value) {
    return TypeOf(value) == kXoValueTypeCodeNull;
}
bool IsBoolean(XoValueRef value) {
    return TypeOf(value) == kXoValueTypeCodeBoolean;
}
// The type code is tested first because the cast to XoNumberRef is valid only for a number, and &&
// stops before the cast for other types. The string "12" therefore gives false here and true from
// IsString.
bool IsInteger(XoValueRef value) {
    return TypeOf(value) == kXoValueTypeCodeNumber && XoNumberIsInteger(static_cast<XoNumberRef>(value));
}
// Relies on the same short circuit as IsInteger: the number test must not be handed a value of
// another type.
bool IsReal(XoValueRef value) {
    return TypeOf(value) == kXoValueTypeCodeNumber && XoNumberIsReal(static_cast<XoNumberRef>(value));
}
// Names and strings are both text.
bool IsString(XoValueRef value) {
    return TypeOf(value) == kXoValueTypeCodeName || TypeOf(value) == kXoValueTypeCodeString;
}
bool IsBinaryString(XoValueRef value) {
    return TypeOf(value) == kXoValueTypeCodeData;
}
bool IsArray(XoValueRef value) {
    return TypeOf(value) == kXoValueTypeCodeArray;
}

} // namespace

void XoEngineEvalIsStrictlyNothing(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = IsNothing(value);
}
void XoEngineEvalIsStrictlyABoolean(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = IsBoolean(value);
}
void XoEngineEvalIsStrictlyAnInteger(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = IsInteger(value);
}
void XoEngineEvalIsStrictlyAReal(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = IsReal(value);
}
void XoEngineEvalIsStrictlyAString(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = IsString(value);
}
void XoEngineEvalIsStrictlyABinaryString(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = IsBinaryString(value);
}
void XoEngineEvalIsStrictlyAnArray(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = IsArray(value);
}

// Negates the predicate instead of listing the other types, so exactly one of the two forms is
// true for a given value.
void XoEngineEvalIsNotStrictlyNothing(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = !IsNothing(value);
}
void XoEngineEvalIsNotStrictlyABoolean(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = !IsBoolean(value);
}
void XoEngineEvalIsNotStrictlyAnInteger(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = !IsInteger(value);
}
void XoEngineEvalIsNotStrictlyAReal(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = !IsReal(value);
}
void XoEngineEvalIsNotStrictlyAString(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = !IsString(value);
}
void XoEngineEvalIsNotStrictlyABinaryString(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = !IsBinaryString(value);
}
void XoEngineEvalIsNotStrictlyAnArray(XoExecContext&, XoValueRef value, bool& r_result) {
    r_result = !IsArray(value);
}

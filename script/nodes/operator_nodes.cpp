// The operator nodes.
#include "script/nodes/operator_nodes.h"
#include "script/interpreter/concat_text.h"

#include "exec/library_logic.h"
#include "exec/library_math.h"
#include "exec/library_strings.h"
#include "exec/logic.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/nodes/function_nodes.h"
#include "script/nodes/literal_node.h"
#include "script/nodes/property_node.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

#include <algorithm>

namespace {

// The code of "with" in the loop table.
constexpr uint32_t kWithCode = 7;

// A tree the parser did not finish may lack an operand: that fails like an operand that does
// not evaluate.
bool Missing(XoExecContext& context, XoExpression* operand, uint16_t code) {
    if (operand != nullptr) return false;
    context.raiseError(code, nullptr);
    return true;
}

void SetBool(XoExecValue& r_value, bool flag) {
    r_value.payload.boolValue = flag ? 1 : 0;
    r_value.type = kXoExecValueTypeBool;
}

void SetReal(XoExecValue& r_value, double number) {
    r_value.payload.real = number;
    r_value.type = kXoExecValueTypeReal;
}

void SetUnsigned(XoExecValue& r_value, uint32_t number) {
    r_value.payload.unsignedValue = number;
    r_value.type = kXoExecValueTypeUnsigned;
}

// An evaluated operand made a value handle in place, as evaluating it as a value would (a
// numeral evaluates again, to its text); on failure it is released and the code added.
bool OperandToValue(XoExecContext& context, XoExpression* operand, bool constant, uint16_t code,
                    XoExecValue& x_value) {
    if (constant) {
        x_value = XoExecValueMakeNull();
        operand->eval(context, x_value);
    }
    XoExecValueConvertInPlace(context, x_value, kXoExecValueTypeValue);
    if (!context.hasError()) return true;
    XoExecValueRelease(x_value);
    context.raiseError(code, nullptr);
    return false;
}

// An operand of a concatenation as a value. A number that an operator computed becomes its text
// at once, as its number value would format, without making that value first.
bool EvalTextOperand(XoExecContext& context, XoExpression* operand, uint16_t code, XoValueRef& r_value) {
    if (Missing(context, operand, code)) return false;
    XoExecValue value = XoExecValueMakeNull();
    if (!context.evalExprToExecValue(operand, code, value)) return false;
    if (value.type == kXoExecValueTypeReal) {
        XoStringRef text = nullptr;
        if (!context.formatReal(value.payload.real, text)) {
            context.raiseError(code, nullptr);
            return false;
        }
        r_value = text;
        return true;
    }
    if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeValue) || context.hasError()) {
        XoExecValueRelease(value);
        context.raiseError(code, nullptr);
        return false;
    }
    r_value = value.payload.value;
    return true;
}

bool EvalString(XoExecContext& context, XoExpression* operand, uint16_t code, XoStringRef& r_value) {
    return !Missing(context, operand, code) && context.evalExprAsString(operand, code, r_value);
}

// As evalExprIsTrue, with a truth that an operator gave taken at once. Kept inline: conditions
// chain these operators, and a call per operand costs more than the common path itself.
[[gnu::always_inline]] inline bool EvalTruth(XoExecContext& context, XoExpression* operand, uint16_t code,
                                             bool& r_value) {
    if (Missing(context, operand, code)) return false;
    XoExecValue value = XoExecValueMakeNull();
    XoExpression::evalOperand(operand, context, value);
    if (value.type == kXoExecValueTypeBool && !context.hasError()) {
        r_value = value.payload.boolValue != 0;
        return true;
    }
    return context.takeTruth(value, code, r_value);
}

bool EvalUnsigned(XoExecContext& context, XoExpression* operand, uint16_t code, uint32_t& r_value) {
    return !Missing(context, operand, code) && context.evalExprAsUnsigned(operand, code, r_value);
}

bool EvalReal(XoExecContext& context, XoExpression* operand, uint16_t code, double& r_value) {
    return !Missing(context, operand, code) && context.evalExprAsReal(operand, code, r_value);
}

} // namespace

// Grouping and the unary operators.

void XoGroupingOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    if (Missing(context, right, kXoExecErrorGrouping)) return;
    context.evalExprToExecValue(right, kXoExecErrorGrouping, r_value);
}

void XoNotOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    bool operand = false;
    if (!EvalTruth(context, right, kXoExecErrorNot, operand)) return;
    bool result = false;
    XoLogicEvalNot(context, operand, result);
    if (!context.hasError()) SetBool(r_value, result);
}

void XoBitNotOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    uint32_t operand = 0;
    if (!EvalUnsigned(context, right, kXoExecErrorBitNot, operand)) return;
    uint32_t result = 0;
    XoMathEvalBitNot(context, operand, result);
    if (!context.hasError()) SetUnsigned(r_value, result);
}

void XoPowerOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    double base, exponent;
    if (!EvalReal(context, left, kXoExecErrorPowerLeft, base) ||
        !EvalReal(context, right, kXoExecErrorPowerRight, exponent))
        return;
    double result = 0;
    XoMathEvalPower(context, base, exponent, result);
    if (!context.hasError()) SetReal(r_value, result);
}

// Arithmetic.

struct XoArithmeticForms {
    uint16_t left_error;
    uint16_t right_error;
    // The error of a number on the left of an array; 0 for the operators that commute, which
    // put the array on the left instead.
    uint16_t number_by_array_error;
    bool missing_left_is_zero;
    bool missing_right_is_zero;
    void (*numbers)(XoExecContext&, double, double, double&);
    void (*array_by_number)(XoExecContext&, XoArrayRef, double, XoArrayRef&);
    void (*arrays)(XoExecContext&, XoArrayRef, XoArrayRef, XoArrayRef&);
};

namespace {

constexpr XoArithmeticForms kPlusForms = {
    kXoExecErrorPlusLeft,       kXoExecErrorPlusRight,    0, true, true, XoMathEvalAdd,
    XoMathEvalAddNumberToArray, XoMathEvalAddArrayToArray};
constexpr XoArithmeticForms kMinusForms = {kXoExecErrorMinusLeft,
                                           kXoExecErrorMinusRight,
                                           kXoExecErrorMinusNumberByArray,
                                           true,
                                           false,
                                           XoMathEvalSubtract,
                                           XoMathEvalSubtractNumberFromArray,
                                           XoMathEvalSubtractArrayFromArray};
constexpr XoArithmeticForms kTimesForms = {
    kXoExecErrorTimesLeft,           kXoExecErrorTimesRight,        0, false, true, XoMathEvalMultiply,
    XoMathEvalMultiplyArrayByNumber, XoMathEvalMultiplyArrayByArray};
constexpr XoArithmeticForms kOverForms = {
    kXoExecErrorOverLeft, kXoExecErrorOverRight,       kXoExecErrorOverNumberByArray, false, false,
    XoMathEvalOver,       XoMathEvalOverArrayByNumber, XoMathEvalOverArrayByArray};
constexpr XoArithmeticForms kDivForms = {
    kXoExecErrorDivLeft, kXoExecErrorDivRight,       kXoExecErrorDivNumberByArray, false, false,
    XoMathEvalDiv,       XoMathEvalDivArrayByNumber, XoMathEvalDivArrayByArray};
constexpr XoArithmeticForms kModForms = {
    kXoExecErrorModLeft, kXoExecErrorModRight,       kXoExecErrorModNumberByArray, false, false,
    XoMathEvalMod,       XoMathEvalModArrayByNumber, XoMathEvalModArrayByArray};
constexpr XoArithmeticForms kWrapForms = {
    kXoExecErrorWrapLeft, kXoExecErrorWrapRight,       kXoExecErrorWrapNumberByArray, false, false,
    XoMathEvalWrap,       XoMathEvalWrapArrayByNumber, XoMathEvalWrapArrayByArray};

// How an operand is taken (the states of ConstantOperand), decided at its first evaluation:
// 1 a numeral, 2 evaluated, 3 a grouping, 4 a plain variable, 5 a property reference (for
// arithmetic, which reads a custom property's number in place).
uint8_t OperandForm(XoExpression* operand, double& r_real, bool arithmetic) {
    if (operand->getConstantReal(r_real)) return 1;
    if (arithmetic && typeid(*operand) == typeid(XoProperty)) return 5;
    if (typeid(*operand) == typeid(XoGroupingOperator) && operand->right != nullptr) return 3;
    if (typeid(*operand) == typeid(XoVariableReference)) {
        auto* reference = static_cast<XoVariableReference*>(operand);
        if (!reference->hasSubscripts() && !reference->parameter) return 4;
    }
    return 2;
}

// A numeral's number, or the number a plain variable holds, read without evaluating the
// operand (its form asked once); false when the operand must be evaluated.
[[gnu::always_inline]] inline bool TakeKnownNumber(XoExecContext& context, XoExpression* operand,
                                                   XoArithmeticOperator::ConstantOperand& x_constant,
                                                   XoExecValue& r_value, bool arithmetic) {
    if (x_constant.state == 0) x_constant.state = OperandForm(operand, x_constant.real, arithmetic);
    if (x_constant.state == 1) {
        SetReal(r_value, x_constant.real);
        return true;
    }
    if (x_constant.state == 5) {
        double real = 0;
        if (XoStackIsExhaustedForNesting() ||
            !static_cast<XoProperty*>(operand)->peekStoredReal(context, real))
            return false;
        SetReal(r_value, real);
        return true;
    }
    if (x_constant.state == 4) {
        XoVariable* target = static_cast<XoVariableReference*>(operand)->getVariable(context);
        if (target != nullptr && target->value.type == kXoExecValueTypeReal &&
            !XoStackIsExhaustedForNesting()) {
            SetReal(r_value, target->value.payload.real);
            return true;
        }
    }
    return false;
}

// The rest of EvalNumberOrArray for an operand that failed or gave no number.
bool FinishOperand(XoExecContext& context, bool grouping, uint16_t code, XoExecValue& x_value,
                   XoExecValue& r_value) {
    if (context.hasError()) {
        XoExecValueRelease(x_value);
        // A grouping adds its own error first, as its own step would.
        if (grouping) context.raiseError(kXoExecErrorGrouping, nullptr);
        context.raiseError(code, nullptr);
        return false;
    }
    if (!context.coerceToNumberOrArray(x_value)) {
        XoExecValueRelease(x_value);
        context.raiseError(code, nullptr);
        return false;
    }
    r_value = x_value;
    return true;
}

// An operand as a real or an array (one reference); a missing operand is 0 where allowed. Kept
// inline: a call per operand costs more than the common path itself.
[[gnu::always_inline]] inline bool EvalNumberOrArray(XoExecContext& context, XoExpression* operand,
                                                     bool missing_is_zero, uint16_t code,
                                                     XoArithmeticOperator::ConstantOperand& x_constant,
                                                     XoExecValue& r_value) {
    if (operand == nullptr && missing_is_zero) {
        SetReal(r_value, 0);
        return true;
    }
    if (Missing(context, operand, code)) return false;
    // A numeral is the same number every time, a plain variable holding a number is read in
    // place, and a number that an operand computed stays a number between nodes: none needs a
    // conversion.
    if (TakeKnownNumber(context, operand, x_constant, r_value, true)) return true;
    // A grouping's value is its inner expression's, taken here without the grouping's own step.
    bool grouping = x_constant.state == 3;
    XoExecValue value = XoExecValueMakeNull();
    XoExpression::evalOperand(grouping ? operand->right : operand, context, value);
    if (value.type == kXoExecValueTypeReal && !context.hasError()) {
        r_value = value;
        return true;
    }
    return FinishOperand(context, grouping, code, value, r_value);
}

// An operand of a comparison as EvalOperand takes it, with what it is asked once: a numeral is
// its number, a plain variable holding a number is read in place; anything else evaluates. Kept
// inline, as the arithmetic's operands are.
[[gnu::always_inline]] inline bool EvalComparedOperand(XoExecContext& context, XoExpression* operand,
                                                       uint16_t code,
                                                       XoArithmeticOperator::ConstantOperand& x_constant,
                                                       XoExecValue& r_value, bool& r_constant) {
    r_constant = false;
    if (Missing(context, operand, code)) return false;
    if (TakeKnownNumber(context, operand, x_constant, r_value, false)) {
        r_constant = x_constant.state == 1;
        return true;
    }
    r_value = XoExecValueMakeNull();
    // Through the argument evaluation, so that a deep operator chain meets the recursion limit.
    XoExpression::evalOperand(operand, context, r_value);
    if (!context.hasError()) return true;
    XoExecValueRelease(r_value);
    context.raiseError(code, nullptr);
    return false;
}

// A real, or a number value (which reads as its real, as the value comparison reads it).
bool IsNumeric(const XoExecValue& value) {
    if (value.type == kXoExecValueTypeReal) return true;
    return XoExecValueIsValueHandle(value.type) && value.payload.value != nullptr &&
           XoValueGetTypeCode(value.payload.value) == kXoValueTypeCodeNumber;
}

// The real of a numeric operand; a number value is released.
double TakeReal(XoExecValue& x_value) {
    if (x_value.type == kXoExecValueTypeReal) return x_value.payload.real;
    double real = XoNumberFetchAsReal(static_cast<XoNumberRef>(x_value.payload.value));
    XoExecValueRelease(x_value);
    return real;
}

} // namespace

void XoArithmeticOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    XoExecValue left_value, right_value;
    if (!EvalNumberOrArray(context, left, m_forms.missing_left_is_zero, m_forms.left_error, m_left_constant,
                           left_value))
        return;
    if (!EvalNumberOrArray(context, right, m_forms.missing_right_is_zero, m_forms.right_error,
                           m_right_constant, right_value)) {
        XoExecValueRelease(left_value);
        return;
    }
    bool left_array = left_value.type == kXoExecValueTypeArray;
    bool right_array = right_value.type == kXoExecValueTypeArray;
    if (!left_array && !right_array) {
        double result = 0;
        m_forms.numbers(context, left_value.payload.real, right_value.payload.real, result);
        if (!context.hasError()) SetReal(r_value, result);
        return;
    }
    XoArrayRef result = nullptr;
    if (left_array && right_array)
        m_forms.arrays(context, left_value.payload.array, right_value.payload.array, result);
    else if (left_array)
        m_forms.array_by_number(context, left_value.payload.array, right_value.payload.real, result);
    else if (m_forms.number_by_array_error == 0)
        m_forms.array_by_number(context, right_value.payload.array, left_value.payload.real, result);
    else
        context.raiseError(m_forms.number_by_array_error, nullptr);
    if (!context.hasError()) {
        r_value.payload.array = result;
        r_value.type = kXoExecValueTypeArray;
    }
    XoExecValueRelease(left_value);
    XoExecValueRelease(right_value);
}

XoTimesOperator::XoTimesOperator() : XoArithmeticOperator(kTimesForms) {}
XoOverOperator::XoOverOperator() : XoArithmeticOperator(kOverForms) {}
XoDivOperator::XoDivOperator() : XoArithmeticOperator(kDivForms) {}
XoModOperator::XoModOperator() : XoArithmeticOperator(kModForms) {}
XoWrapOperator::XoWrapOperator() : XoArithmeticOperator(kWrapForms) {}
XoPlusOperator::XoPlusOperator() : XoArithmeticOperator(kPlusForms) {}
XoMinusOperator::XoMinusOperator() : XoArithmeticOperator(kMinusForms) {}

// Concatenation.

void XoConcatOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoValueHeader> left_value, right_value;
    if (!EvalTextOperand(context, left, kXoExecErrorConcatLeft, left_value.out()) ||
        !EvalTextOperand(context, right, kXoExecErrorConcatRight, right_value.out()))
        return;
    if (XoValueGetTypeCode(left_value.get()) == kXoValueTypeCodeData &&
        XoValueGetTypeCode(right_value.get()) == kXoValueTypeCodeData) {
        XoDataRef data = nullptr;
        XoStringsEvalConcatenateBytes(context, static_cast<XoDataRef>(left_value.get()),
                                      static_cast<XoDataRef>(right_value.get()), data);
        if (!context.hasError()) {
            r_value.payload.data = data;
            r_value.type = kXoExecValueTypeData;
        }
        return;
    }
    XoAutoRef<XoString> left_string, right_string;
    if (!context.convertToString(left_value.get(), left_string.out())) {
        context.raiseError(kXoExecErrorConcatLeft, nullptr);
        return;
    }
    if (!context.convertToString(right_value.get(), right_string.out())) {
        context.raiseError(kXoExecErrorConcatRight, nullptr);
        return;
    }
    XoStringRef string = nullptr;
    XoStringsEvalConcatenate(context, left_string.get(), right_string.get(), string);
    if (!context.hasError()) {
        r_value.payload.string = string;
        r_value.type = kXoExecValueTypeString;
    }
}

namespace {

// An operand of a concatenation built as text: a number an operator computed stays a real (its text
// goes straight into the key), anything else becomes a value, as EvalTextOperand makes them.
struct KeyOperand {
    XoExecValue value = XoExecValueMakeNull();
    ~KeyOperand() { XoExecValueRelease(value); }
    bool eval(XoExecContext& context, XoExpression* operand, uint16_t code) {
        if (Missing(context, operand, code)) return false;
        // As evalExprToExecValue, without the call.
        XoExpression::evalOperand(operand, context, value);
        if (context.hasError()) {
            XoExecValueRelease(value);
            value = XoExecValueMakeNull();
            context.raiseError(code, nullptr);
            return false;
        }
        if (value.type == kXoExecValueTypeReal) return true;
        if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeValue) || context.hasError()) {
            context.raiseError(code, nullptr);
            return false;
        }
        return true;
    }
    // Data and data join as bytes, whose text is the texts of the two joined, so every operand
    // appends its own text.
    bool append(XoExecContext& context, uint16_t code, XoConcatText& x_text) {
        if (value.type == kXoExecValueTypeReal) {
            if (x_text.appendReal(context, value.payload.real)) return true;
            context.raiseError(code, nullptr);
            return false;
        }
        if (XoValueGetTypeCode(value.payload.value) == kXoValueTypeCodeData) x_text.noteData();
        XoAutoRef<XoString> text;
        if (!context.convertToString(value.payload.value, text.out())) {
            context.raiseError(code, nullptr);
            return false;
        }
        if (x_text.appendString(text.get())) return true;
        XoStringsEvalConcatenateFailed(context);
        return false;
    }
};

} // namespace

namespace {

// Whether an operand is a literal string or name: its text (lent by the literal, which holds it
// as long as the tree), and a copy of it when it is a few native characters.
void ClassifyLiteral(XoExpression* operand, XoConcatOperator::LiteralOperand& x_literal) {
    x_literal.state = 2;
    if (operand == nullptr || typeid(*operand) != typeid(XoLiteral)) return;
    XoValueRef value = static_cast<XoLiteral*>(operand)->getValue();
    XoValueTypeCode code = XoValueGetTypeCode(value);
    if (code == kXoValueTypeCodeString) x_literal.text = static_cast<XoStringRef>(value);
    if (code == kXoValueTypeCodeName) x_literal.text = XoNameGetString(static_cast<XoNameRef>(value));
    if (x_literal.text == nullptr) return;
    x_literal.state = 1;
    const char* chars = XoStringGetNativeCharPtr(x_literal.text);
    uint32_t length = XoStringGetLength(x_literal.text);
    if (chars != nullptr && length <= XoConcatOperator::LiteralOperand::kShort) {
        std::copy_n(chars, length, x_literal.chars);
        x_literal.length = uint8_t(length);
        x_literal.state = 3;
    }
}

} // namespace

bool XoConcatOperator::appendText(XoExecContext& context, XoConcatText& x_text) {
    // A literal text evaluates to itself and nothing can change it: it is appended in its turn
    // without being evaluated.
    if (m_left_literal.state == 0) ClassifyLiteral(left, m_left_literal);
    if (m_left_literal.state == 1 || m_left_literal.state == 3) {
        bool appended = m_left_literal.state == 3
                            ? x_text.appendNativeChars(m_left_literal.chars, m_left_literal.length)
                            : x_text.appendString(m_left_literal.text);
        if (!appended) {
            XoStringsEvalConcatenateFailed(context);
            return false;
        }
        KeyOperand right_operand;
        return right_operand.eval(context, right, kXoExecErrorConcatRight) &&
               right_operand.append(context, kXoExecErrorConcatRight, x_text);
    }
    // A concatenation on the left (a & b & c) appends its texts in its turn, as its value would
    // have been made: in the same order, with the same errors under this operand's code after
    // its own, as bytes only when both its pieces were.
    if (left != nullptr && XoNodeIsExactly<XoConcatOperator>(left) && !XoStackIsExhaustedForNesting()) {
        uint32_t data_pieces = x_text.dataPieces();
        if (!static_cast<XoConcatOperator*>(left)->appendText(context, x_text)) {
            context.raiseError(kXoExecErrorConcatLeft, nullptr);
            return false;
        }
        x_text.foldDataPieces(data_pieces);
        KeyOperand right_operand;
        return right_operand.eval(context, right, kXoExecErrorConcatRight) &&
               right_operand.append(context, kXoExecErrorConcatRight, x_text);
    }
    KeyOperand left_operand, right_operand;
    if (!left_operand.eval(context, left, kXoExecErrorConcatLeft)) return false;
    // A computed number takes its text before the right operand runs (which may change the
    // number format), as in eval; values become text after both have run.
    bool left_is_real = left_operand.value.type == kXoExecValueTypeReal;
    if (left_is_real && !left_operand.append(context, kXoExecErrorConcatLeft, x_text)) return false;
    return right_operand.eval(context, right, kXoExecErrorConcatRight) &&
           (left_is_real || left_operand.append(context, kXoExecErrorConcatLeft, x_text)) &&
           right_operand.append(context, kXoExecErrorConcatRight, x_text);
}

namespace {

using StringJoin = void (*)(XoExecContext&, XoStringRef, XoStringRef, XoStringRef&);

void EvalJoin(XoExecContext& context, XoExpression* left, XoExpression* right, uint16_t left_error,
              uint16_t right_error, StringJoin join, XoExecValue& r_value) {
    XoAutoRef<XoString> left_string, right_string;
    if (!EvalString(context, left, left_error, left_string.out()) ||
        !EvalString(context, right, right_error, right_string.out()))
        return;
    XoStringRef string = nullptr;
    join(context, left_string.get(), right_string.get(), string);
    if (!context.hasError()) {
        r_value.payload.string = string;
        r_value.type = kXoExecValueTypeString;
    }
}

} // namespace

void XoConcatSpaceOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    EvalJoin(context, left, right, kXoExecErrorConcatSpaceLeft, kXoExecErrorConcatSpaceRight,
             XoStringsEvalConcatenateWithSpace, r_value);
}

void XoCommaOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    EvalJoin(context, left, right, kXoExecErrorConcatLeft, kXoExecErrorConcatRight,
             XoStringsEvalConcatenateWithComma, r_value);
}

// Comparison.

void XoComparisonOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    // "charToNum(c) < 32", the test of a loop over the characters of a text: the code read in
    // place and the numeral compare as two numbers, as the function's number value and the
    // numeral would.
    if (m_code_against_numeral == 0)
        m_code_against_numeral = left != nullptr && right != nullptr &&
                                         XoNodeIsExactly<XoCharToNumFunction>(left) &&
                                         right->getConstantReal(m_numeral)
                                     ? 1
                                     : 2;
    if (m_code_against_numeral == 1 && !XoStackIsExhaustedForNesting()) {
        double code = 0;
        if (static_cast<XoOneArgumentFunction*>(left)->peekCharCode(context, code)) {
            SetBool(r_value, m_order_test(XoLogicOrderOfNumbers(code, m_numeral)));
            return;
        }
    }
    XoExecValue left_typed, right_typed;
    bool left_constant = false, right_constant = false;
    if (!EvalComparedOperand(context, left, kXoExecErrorCompareLeft, m_left_constant, left_typed,
                             left_constant))
        return;
    // An operand that is no number becomes a value before the other is evaluated (a handle is
    // one already).
    if (left_typed.type != kXoExecValueTypeReal && !XoExecValueIsValueHandle(left_typed.type) &&
        !OperandToValue(context, left, false, kXoExecErrorCompareLeft, left_typed))
        return;
    if (!EvalComparedOperand(context, right, kXoExecErrorCompareRight, m_right_constant, right_typed,
                             right_constant)) {
        XoExecValueRelease(left_typed);
        return;
    }
    // Two numbers compare as numbers, as they would as number values, without making them (a
    // number value with itself is left to the value comparison, which finds it equal at once).
    if (IsNumeric(left_typed) && IsNumeric(right_typed) &&
        (left_typed.type == kXoExecValueTypeReal || left_typed.payload.value != right_typed.payload.value)) {
        double left_real = TakeReal(left_typed);
        SetBool(r_value, m_order_test(XoLogicOrderOfNumbers(left_real, TakeReal(right_typed))));
        return;
    }
    if (left_typed.type == kXoExecValueTypeReal &&
        !OperandToValue(context, left, left_constant, kXoExecErrorCompareLeft, left_typed)) {
        XoExecValueRelease(right_typed);
        return;
    }
    XoAutoRef<XoValueHeader> left_value(left_typed.payload.value);
    if (!OperandToValue(context, right, right_constant && right_typed.type == kXoExecValueTypeReal,
                        kXoExecErrorCompareRight, right_typed))
        return;
    XoAutoRef<XoValueHeader> right_value(right_typed.payload.value);
    bool result = false;
    m_comparison(context, left_value.get(), right_value.get(), result);
    if (!context.hasError()) SetBool(r_value, result);
}

XoLessThanOperator::XoLessThanOperator()
    : XoComparisonOperator(XoLogicEvalIsLessThan, [](int32_t order) { return order < 0; }) {}
XoLessThanOrEqualOperator::XoLessThanOrEqualOperator()
    : XoComparisonOperator(XoLogicEvalIsLessThanOrEqualTo, [](int32_t order) { return order <= 0; }) {}
XoGreaterThanOrEqualOperator::XoGreaterThanOrEqualOperator()
    : XoComparisonOperator(XoLogicEvalIsGreaterThanOrEqualTo, [](int32_t order) { return order >= 0; }) {}
XoGreaterThanOperator::XoGreaterThanOperator()
    : XoComparisonOperator(XoLogicEvalIsGreaterThan, [](int32_t order) { return order > 0; }) {}
XoNotEqualOperator::XoNotEqualOperator()
    : XoComparisonOperator(XoLogicEvalIsNotEqualTo, [](int32_t order) { return order != 0; }) {}
XoEqualOperator::XoEqualOperator()
    : XoComparisonOperator(XoLogicEvalIsEqualTo, [](int32_t order) { return order == 0; }) {}

// String tests.

void XoStringTestOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> whole, part;
    if (!EvalString(context, left, m_left_error, whole.out()) ||
        !EvalString(context, right, m_right_error, part.out()))
        return;
    bool result = false;
    m_test(context, whole.get(), part.get(), result);
    if (!context.hasError()) SetBool(r_value, result);
}

XoContainsOperator::XoContainsOperator()
    : XoStringTestOperator(XoStringsEvalContains, kXoExecErrorContainsLeft, kXoExecErrorContainsRight) {}

namespace {

XoParseStatus ParseWith(XoExpression& node, XoScriptPoint& point) {
    node.initPosition(point);
    if (point.skipKeyword(kXoKeywordTableLoop, kXoFactorTypePlain, kWithCode) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorMissingWith, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

} // namespace

XoBeginsWithOperator::XoBeginsWithOperator()
    : XoStringTestOperator(XoStringsEvalBeginsWith, kXoExecErrorStringTestLeft, kXoExecErrorStringTestRight) {
}

XoParseStatus XoBeginsWithOperator::parse(XoScriptPoint& point, bool) {
    return ParseWith(*this, point);
}

XoEndsWithOperator::XoEndsWithOperator()
    : XoStringTestOperator(XoStringsEvalEndsWith, kXoExecErrorStringTestLeft, kXoExecErrorStringTestRight) {}

XoParseStatus XoEndsWithOperator::parse(XoScriptPoint& point, bool) {
    return ParseWith(*this, point);
}

// Bitwise operators.

void XoBitOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    uint32_t left_number, right_number;
    if (!EvalUnsigned(context, left, m_left_error, left_number) ||
        !EvalUnsigned(context, right, m_right_error, right_number))
        return;
    uint32_t result = 0;
    m_operation(context, left_number, right_number, result);
    if (!context.hasError()) SetUnsigned(r_value, result);
}

XoBitAndOperator::XoBitAndOperator()
    : XoBitOperator(XoMathEvalBitAnd, kXoExecErrorBitAndLeft, kXoExecErrorBitAndRight) {}
XoBitXorOperator::XoBitXorOperator()
    : XoBitOperator(XoMathEvalBitXor, kXoExecErrorBitXorLeft, kXoExecErrorBitXorRight) {}
XoBitOrOperator::XoBitOrOperator()
    : XoBitOperator(XoMathEvalBitOr, kXoExecErrorBitOrLeft, kXoExecErrorBitOrRight) {}

// Short-circuit logic.

void XoAndOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    bool left_truth = false;
    if (!EvalTruth(context, left, kXoExecErrorAndLeft, left_truth)) return;
    if (!left_truth) {
        SetBool(r_value, false);
        return;
    }
    bool right_truth = false;
    if (!EvalTruth(context, right, kXoExecErrorAndRight, right_truth)) return;
    bool result = false;
    XoLogicEvalAnd(context, left_truth, right_truth, result);
    if (!context.hasError()) SetBool(r_value, result);
}

void XoOrOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    bool left_truth = false;
    if (!EvalTruth(context, left, kXoExecErrorOrLeft, left_truth)) return;
    if (left_truth) {
        SetBool(r_value, true);
        return;
    }
    bool right_truth = false;
    if (!EvalTruth(context, right, kXoExecErrorOrRight, right_truth)) return;
    bool result = false;
    XoLogicEvalOr(context, left_truth, right_truth, result);
    if (!context.hasError()) SetBool(r_value, result);
}

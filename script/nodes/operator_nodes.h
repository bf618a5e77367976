// The operator nodes: grouping, the logical, arithmetic, comparison, string and bitwise
// operators, and the comma operator. Each evaluates its left operand before its right one
// (a failed left operand stops before the right is touched), converts them to fixed kinds,
// calls one library operation and stores the result with a fixed type. "and" and "or" evaluate
// their right operand only when it decides the result. Operand failures raise the operator's
// own execution errors; a library operation that fails leaves its own error.
//
// The operator factory (script/parse/node_factory.h) makes these nodes and sets their ranks;
// the expression parser supplies their operands. Unary operators use only `right`.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

// "(" ... ")": the value of the parenthesised expression, unchanged.
class XoGroupingOperator : public XoExpression {
  public:
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoNotOperator : public XoExpression {
  public:
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoBitNotOperator : public XoExpression {
  public:
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

// "^": both operands as numbers; arrays are not accepted.
class XoPowerOperator : public XoExpression {
  public:
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

// "+", "-", "*", "/", "div", "mod", "wrap": each operand is a number or an array; arrays are
// combined element by element. A missing left operand of "+" and "-" (the unary forms) is 0.
struct XoArithmeticForms;
class XoArithmeticOperator : public XoExpression {
  public:
    explicit XoArithmeticOperator(const XoArithmeticForms& forms) : m_forms(forms) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    // Whether an operand is a numeral, asked of it once: 0 not yet known, 1 a numeral with its
    // number, 2 evaluated each time, 3 a grouping whose inner expression is evaluated each time,
    // 4 a plain variable (read in place when it holds a number, else evaluated).
    struct ConstantOperand {
        uint8_t state = 0;
        double real = 0;
    };

  private:
    const XoArithmeticForms& m_forms;
    ConstantOperand m_left_constant;
    ConstantOperand m_right_constant;
};

class XoTimesOperator : public XoArithmeticOperator {
  public:
    XoTimesOperator();
};
class XoOverOperator : public XoArithmeticOperator {
  public:
    XoOverOperator();
};
class XoDivOperator : public XoArithmeticOperator {
  public:
    XoDivOperator();
};
class XoModOperator : public XoArithmeticOperator {
  public:
    XoModOperator();
};
class XoWrapOperator : public XoArithmeticOperator {
  public:
    XoWrapOperator();
};
class XoPlusOperator : public XoArithmeticOperator {
  public:
    XoPlusOperator();
};
class XoMinusOperator : public XoArithmeticOperator {
  public:
    XoMinusOperator();
};

// "&": two byte data give byte data, anything else the two texts joined.
class XoConcatText;
class XoConcatOperator : public XoExpression {
  public:
    void eval(XoExecContext& context, XoExecValue& r_value) override;
    // The text eval gives, appended to the builder without making the joined string: the same
    // operands in the same order with the same errors; false with the error raised. (Data and
    // data join as bytes, which the builder counts.)
    bool appendText(XoExecContext& context, XoConcatText& x_text);

    // Whether an operand is a literal text, asked of it once: 0 not yet known, 1 a literal
    // with its text (lent by the literal), 2 evaluated each time, 3 a literal of a few native
    // characters, kept here.
    struct LiteralOperand {
        static constexpr uint32_t kShort = 8;
        uint8_t state = 0;
        uint8_t length = 0;
        char chars[kShort] = {};
        XoStringRef text = nullptr;
    };

  private:
    LiteralOperand m_left_literal;
};

// "&&": the two texts joined with a space.
class XoConcatSpaceOperator : public XoExpression {
  public:
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

// The comma operator of an expression whose commas join: the two texts joined with a comma.
class XoCommaOperator : public XoExpression {
  public:
    static constexpr uint32_t kRank = 9;
    XoCommaOperator() { rank = kRank; }
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

// "=", "<>", "<", "<=", ">", ">=": both operands as values, compared by the library.
using XoComparison = void (*)(XoExecContext& context, XoValueRef left, XoValueRef right, bool& r_result);
class XoComparisonOperator : public XoExpression {
  public:
    // `order_test` answers the comparison of two numbers from their order (-1, 0 or 1).
    XoComparisonOperator(XoComparison comparison, bool (*order_test)(int32_t))
        : m_comparison(comparison), m_order_test(order_test) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;

  private:
    XoComparison m_comparison;
    bool (*m_order_test)(int32_t);
    // Whether the comparison is "charToNum(x) <op> numeral" (0 not asked yet, 1 yes, 2 no), and
    // the numeral's number.
    uint8_t m_code_against_numeral = 0;
    double m_numeral = 0;
    // Whether an operand is a numeral or a plain variable, asked of it once (the states of
    // XoArithmeticOperator::ConstantOperand; a grouping is evaluated as any other operand).
    XoArithmeticOperator::ConstantOperand m_left_constant;
    XoArithmeticOperator::ConstantOperand m_right_constant;
};

class XoLessThanOperator : public XoComparisonOperator {
  public:
    XoLessThanOperator();
};
class XoLessThanOrEqualOperator : public XoComparisonOperator {
  public:
    XoLessThanOrEqualOperator();
};
class XoGreaterThanOrEqualOperator : public XoComparisonOperator {
  public:
    XoGreaterThanOrEqualOperator();
};
class XoGreaterThanOperator : public XoComparisonOperator {
  public:
    XoGreaterThanOperator();
};
class XoNotEqualOperator : public XoComparisonOperator {
  public:
    XoNotEqualOperator();
};
class XoEqualOperator : public XoComparisonOperator {
  public:
    XoEqualOperator();
};

// "contains", "begins with", "ends with": both operands as strings, the left one searched.
using XoStringTest = void (*)(XoExecContext& context, XoStringRef whole, XoStringRef part, bool& r_result);
class XoStringTestOperator : public XoExpression {
  public:
    XoStringTestOperator(XoStringTest test, uint16_t left_error, uint16_t right_error)
        : m_test(test), m_left_error(left_error), m_right_error(right_error) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;

  private:
    XoStringTest m_test;
    uint16_t m_left_error;
    uint16_t m_right_error;
};

class XoContainsOperator : public XoStringTestOperator {
  public:
    XoContainsOperator();
};

class XoBeginsWithOperator : public XoStringTestOperator {
  public:
    XoBeginsWithOperator();
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
};
class XoEndsWithOperator : public XoStringTestOperator {
  public:
    XoEndsWithOperator();
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
};

// "bitand", "bitxor", "bitor": both operands as unsigned 32-bit integers.
using XoBitOperation = void (*)(XoExecContext& context, uint32_t left, uint32_t right, uint32_t& r_result);
class XoBitOperator : public XoExpression {
  public:
    XoBitOperator(XoBitOperation operation, uint16_t left_error, uint16_t right_error)
        : m_operation(operation), m_left_error(left_error), m_right_error(right_error) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;

  private:
    XoBitOperation m_operation;
    uint16_t m_left_error;
    uint16_t m_right_error;
};

class XoBitAndOperator : public XoBitOperator {
  public:
    XoBitAndOperator();
};
class XoBitXorOperator : public XoBitOperator {
  public:
    XoBitXorOperator();
};
class XoBitOrOperator : public XoBitOperator {
  public:
    XoBitOrOperator();
};

// "and", "or": both operands as truth values ("true" in any case is true).
class XoAndOperator : public XoExpression {
  public:
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};
class XoOrOperator : public XoExpression {
  public:
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

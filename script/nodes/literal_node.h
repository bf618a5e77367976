// The literal node: one value written in the script (a number with its source text, a quoted
// literal, an unquoted word or a constant), evaluated to that very value every time.
#pragma once

#include "script/parse/node.h"

class XoLiteral : public XoExpression {
  public:
    // Takes a reference of its own to the value.
    explicit XoLiteral(XoValueRef value);
    ~XoLiteral() override;

    // Records the position and answers 1.
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    // A new reference to the held value, as any value (type 1).
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    // The held value, lent.
    XoValueRef getValue() const { return m_value; }
    // True with the number when the value is one whatever the context: a number value, or a
    // text that reads as the same number with and without octal conversion (every numeral but
    // those with leading zeros). Arithmetic then takes it without evaluating and converting the
    // literal each time.
    bool getConstantReal(double& r_real) override;

    // Marks the literal as a number written in the script (not a quoted text): it keeps its
    // written text, but "is strictly" takes it as the number it reads as.
    void setWrittenAsNumber() { m_written_number = true; }
    // For a literal written as a number, a new number value: an integer when the numeral has
    // no fraction or exponent and fits one, else a real. False otherwise (or out of memory).
    bool copyWrittenNumber(XoNumberRef& r_number) const;

  private:
    XoValueRef m_value;
    bool m_written_number = false;
    // Whether the constant number was worked out (0 not yet, 1 there is one, 2 there is none).
    uint8_t m_constant = 0;
    double m_real = 0;
};

// The value a literal or a plain variable holding a value holds, lent (no reference of its
// own): what evaluating it as a value would give. Null when the operand must be evaluated (any
// other node, a variable with no value or a number of its own, a nesting too deep).
XoValueRef XoExpressionLentValue(XoExpression* expression, XoExecContext& context);

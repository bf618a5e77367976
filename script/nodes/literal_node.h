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

  private:
    XoValueRef m_value;
};

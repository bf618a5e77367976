// The arithmetic commands: "add", "subtract", "multiply" and "divide". Each computes a number, or
// an array element by element, from a source value and a destination container, and stores the
// result back into the destination.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;
class XoVariableReference;
struct XoArithmeticForm;

// The layout the four commands share. The form fixes the operand order, the connecting word,
// the error codes and the library operations.
class XoArithmeticStatement : public XoStatement {
  public:
    ~XoArithmeticStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  protected:
    explicit XoArithmeticStatement(const XoArithmeticForm& form) : m_form(form) {}

  private:
    XoParseStatus parseSource(XoScriptPoint& point);
    XoParseStatus parseWord(XoScriptPoint& point);
    XoParseStatus parseDestination(XoScriptPoint& point);

    const XoArithmeticForm& m_form;
    XoExpression* m_source = nullptr;
    XoChunk* m_destination = nullptr;
    // The destination variable; not owned when it is the plain variable of the destination chunk.
    XoVariableReference* m_variable = nullptr;
    bool m_owns_variable = false;
};

class XoAddStatement final : public XoArithmeticStatement {
  public:
    XoAddStatement();
};

class XoSubtractStatement final : public XoArithmeticStatement {
  public:
    XoSubtractStatement();
};

class XoMultiplyStatement final : public XoArithmeticStatement {
  public:
    XoMultiplyStatement();
};

class XoDivideStatement final : public XoArithmeticStatement {
  public:
    XoDivideStatement();
};

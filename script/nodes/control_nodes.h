// The statements that shape the flow of a handler ("if", "repeat", "switch", "try", "exit",
// "next", "pass", "break", "throw") and the declarations ("global", "local", "constant").
// Declarations act while parsing only; the others hand their lists to the control-flow runners
// of the command library.
#pragma once

#include "script/parse/node.h"

#include <cstdint>
#include <vector>

class XoVariableReference;

class XoGlobalStatement : public XoStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext&) override {}
    uint32_t count() const override { return 0; }
};

class XoDeclareStatement : public XoStatement {
  public:
    explicit XoDeclareStatement(bool is_constant) : m_constant(is_constant) {}
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext&) override {}
    uint32_t count() const override { return 0; }

  private:
    bool m_constant;
};

// The declaration statement of a "global", "local" or "constant" statement id; null otherwise.
XoStatement* XoNewDeclarationStatement(uint32_t statement_id);

class XoIfStatement : public XoStatement {
  public:
    ~XoIfStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
    uint32_t count() const override;

  private:
    XoExpression* m_condition = nullptr;
    XoStatement* m_then = nullptr;
    XoStatement* m_else = nullptr;
};

enum XoRepeatForm : uint32_t {
    kXoRepeatFormCount = 0,
    kXoRepeatFormEach = 1,
    kXoRepeatFormFor = 2,
    kXoRepeatFormForever = 3,
    kXoRepeatFormUntil = 5,
    kXoRepeatFormWhile = 6,
    kXoRepeatFormWith = 7,
};

class XoRepeatStatement : public XoStatement {
  public:
    ~XoRepeatStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
    uint32_t count() const override { return XoStatementListCount(m_body); }

  private:
    XoParseStatus parseWith(XoScriptPoint& point);
    XoParseStatus parseFor(XoScriptPoint& point);
    XoParseStatus parseLoopVariable(XoScriptPoint& point, uint16_t missing_code);

    uint32_t m_form = kXoRepeatFormForever;
    XoExpression* m_start = nullptr;
    XoExpression* m_main = nullptr;
    XoVariableReference* m_variable = nullptr;
    double m_step = 1.0;
    XoExpression* m_step_expression = nullptr;
    XoStatement* m_body = nullptr;
    uint32_t m_chunk_type = 0;
};

class XoExitStatement : public XoStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
    uint32_t count() const override { return 0; }

  private:
    uint32_t m_target = 0;
};

class XoNextStatement : public XoStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
    uint32_t count() const override { return 0; }
};

class XoPassStatement : public XoStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
    uint32_t count() const override { return 0; }

  private:
    bool m_to_top = false;
};

class XoBreakStatement : public XoStatement {
  public:
    void exec(XoExecContext& context) override;
    uint32_t count() const override { return 0; }
};

class XoSwitchStatement : public XoStatement {
  public:
    ~XoSwitchStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
    uint32_t count() const override { return XoStatementListCount(m_body); }

  private:
    XoExpression* m_value = nullptr;
    std::vector<XoExpression*> m_cases;
    std::vector<uint32_t> m_case_starts;
    XoStatement* m_body = nullptr;
    int32_t m_default = -1;
};

class XoThrowStatement : public XoStatement {
  public:
    ~XoThrowStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
    uint32_t count() const override { return 0; }

  private:
    XoExpression* m_value = nullptr;
};

class XoTryStatement : public XoStatement {
  public:
    ~XoTryStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
    uint32_t count() const override;

  private:
    XoStatement* m_try = nullptr;
    XoStatement* m_catch = nullptr;
    XoStatement* m_finally = nullptr;
    XoVariableReference* m_catch_variable = nullptr;
};

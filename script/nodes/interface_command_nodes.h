// Commands of the interface and of the debugger: "assert", "choose", "edit", "find", "mark" and
// "unmark", "reset" and "resolve".
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;

// "assert [true|false|success|failure] CONDITION": when the assertion does not hold, the
// execution errors are cleared and "assertError" goes to the object.
class XoAssertStatement : public XoStatement {
  public:
    ~XoAssertStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_mode = 0;
    XoExpression* m_condition = nullptr;
};

// "choose [the] TOOL [tool]".
class XoChooseStatement : public XoStatement {
  public:
    ~XoChooseStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_tool = 0;
    XoExpression* m_expression = nullptr;
};

// "edit [the] script of OBJECT [at EXPR]".
class XoEditStatement : public XoStatement {
  public:
    ~XoEditStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_object = nullptr;
    XoExpression* m_at = nullptr;
};

// "find [normal|whole|word|chars|string] TEXT [in FIELD]".
class XoFindStatement : public XoStatement {
  public:
    ~XoFindStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_mode = 1;
    XoExpression* m_text = nullptr;
    XoChunk* m_field = nullptr;
};

// "mark|unmark CARD", "mark all cards", "mark cards where CONDITION", "mark cards by finding
// [MODE] TEXT [in FIELD]".
class XoMarkStatement : public XoStatement {
  public:
    explicit XoMarkStatement(bool mark) : m_mark(mark) {}
    ~XoMarkStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_where = nullptr;
    XoExpression* m_finding = nullptr;
    XoChunk* m_field = nullptr;
    XoChunk* m_card = nullptr;
    uint32_t m_mode = 1;
    bool m_mark;
};

// "reset [the] cursors|paint|printing|TEMPLATE".
class XoResetStatement : public XoStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_what = 0;
};

// "resolve image [id] IMAGE relative to OBJECT": "it" becomes the image's long id, or empty.
class XoResolveStatement : public XoStatement {
  public:
    ~XoResolveStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_object = nullptr;
    XoExpression* m_image = nullptr;
    bool m_by_id = false;
};

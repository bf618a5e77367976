// "put" (into, after or before a container, or into the message box, and the server output
// forms that this engine does not serve), "get" (a value into "it"), "set" (a property) and the
// server-text statement (page text outside the script tags, put out like a plain "put").
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

// The forms of "put": the preposition codes of the factor table and the server output words.
enum XoPutForm : uint32_t {
    kXoPutFormMessage = 0,
    kXoPutFormAfter = 1,
    kXoPutFormBefore = 4,
    kXoPutFormInto = 7,
    kXoPutFormHeader = 15,
    kXoPutFormNewHeader = 16,
    kXoPutFormContent = 17,
    kXoPutFormMarkup = 18,
    kXoPutFormBinary = 19,
    kXoPutFormCookie = 20,
};

class XoChunk;

class XoPutStatement : public XoStatement {
  public:
    ~XoPutStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoParseStatus parseCookie(XoScriptPoint& point);
    void execCookie(XoExecContext& context);
    bool putJoinAfter(XoExecContext& context);

    XoExpression* m_value = nullptr;
    XoChunk* m_destination = nullptr;
    uint32_t m_form = kXoPutFormMessage;
    bool m_unicode = false;
    // Whether the destination is a whole variable (or an element of one), learnt at the first
    // run: the parsed destination does not change. -1 until then.
    int8_t m_whole_variable = -1;
    // Whether the statement is "put A & B after" a whole variable: -1 not yet known.
    int8_t m_join_after = -1;
    XoExpression* m_cookie_name = nullptr;
    XoExpression* m_cookie_path = nullptr;
    XoExpression* m_cookie_domain = nullptr;
    XoExpression* m_cookie_expiry = nullptr;
    bool m_secure = false;
    bool m_httponly = false;
};

class XoGetStatement : public XoStatement {
  public:
    ~XoGetStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_value = nullptr;
};

class XoProperty;

// "set [the] <property reference> to <value>".
class XoSetStatement : public XoStatement {
  public:
    ~XoSetStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoProperty* m_property = nullptr;
    XoExpression* m_value = nullptr;
    // Whether the value is the property itself plus or minus a numeral (0 not asked yet, 1 plus,
    // 2 minus, 3 neither), and the numeral's number.
    uint8_t m_step_form = 0;
    double m_step = 0;
    bool stepStoredReal(XoExecContext& context, XoExecValue& r_computed);
};

class XoServerTextStatement : public XoStatement {
  public:
    ~XoServerTextStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoStringRef m_text = nullptr;
};

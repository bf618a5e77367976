// Calls of script handlers and "return". A line whose first word is no keyword calls a command
// handler with the rest of the line as parameters; a name followed by "(" in an expression calls
// a function handler. Both share one call record, which binds the actual parameters (keeping
// containers for the ones that may be passed by reference) and hands the call to the command
// library's call runner. Results come back through "the result" and its mode.
#pragma once

#include "foundation/values/value.h"
#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoContainer;
class XoParameter;
class XoScriptHandler;

class XoScriptCall {
  public:
    explicit XoScriptCall(XoNameRef name);
    ~XoScriptCall();
    XoScriptCall(const XoScriptCall&) = delete;
    XoScriptCall& operator=(const XoScriptCall&) = delete;

    void prepare();
    void exec(XoExecContext& context, uint16_t line, uint16_t column, bool is_function);

    XoNameRef name;
    XoParameter* parameters = nullptr;
    XoScriptHandler* privateHandler = nullptr;
    uint32_t referenceCandidates = 0;
    uint8_t resolved = 0;
    uint8_t external = 0;

  private:
    // Evaluates the parameters into the containers given and calls the handler.
    void call(XoExecContext& context, XoContainer** containers, XoContainer* inline_containers,
              uint32_t inline_count, uint16_t line, uint16_t column, bool is_function);
    void callWithContainers(XoExecContext& context, uint16_t line, uint16_t column, bool is_function);
};

class XoHandlerCallStatement : public XoStatement {
  public:
    explicit XoHandlerCallStatement(XoNameRef name) : m_call(name) {}
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoScriptCall m_call;
};

class XoScriptFunctionCall : public XoExpression {
  public:
    explicit XoScriptFunctionCall(XoNameRef name) : m_call(name) {}
    // The script point is at the name; reads the parenthesised parameters.
    XoParseStatus parse(XoScriptPoint& point, bool flag) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

  private:
    XoScriptCall m_call;
};

class XoReturnStatement : public XoStatement {
  public:
    ~XoReturnStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
    uint32_t count() const override { return 1; }

  private:
    XoExpression* m_value = nullptr;
    XoExpression* m_url_result = nullptr;
    uint32_t m_form = 0; // 0 plain, 1 for value, 2 for error, 3 with urlresult
};

// "the result" (also "result()"): the value the last handler call or command left.
class XoResultFunction : public XoExpression {
  public:
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

// Handler words inside a handler: the parse always fails, so that the handler reports 166.
class XoHandlerWordStatement : public XoStatement {
  public:
    XoParseStatus parse(XoScriptPoint&) override { return kXoParseStatusError; }
};

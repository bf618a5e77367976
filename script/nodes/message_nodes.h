// The message, timing and simulated-event statements: "send" and "call", "dispatch", "log",
// "cancel", "beep", "breakpoint", "type", "click", "drag", "move", "reply" and "request".
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;
class XoParameter;

// The name of the last plain message text (a message name and nothing more) a statement sent:
// the text is kept only when it is immutable, so the same text sent again has the same name,
// found without being made again.
struct XoMessageNameCache {
    XoStringRef text = nullptr;
    XoNameRef name = nullptr;
    XoMessageNameCache() = default;
    ~XoMessageNameCache();
    XoMessageNameCache(const XoMessageNameCache&) = delete;
    XoMessageNameCache& operator=(const XoMessageNameCache&) = delete;
};

// "send MESSAGE [to|of TARGET] [in TIME]", "send script TEXT to TARGET", "call ...", and
// "send MESSAGE to program NAME [with TYPE] [without reply]".
class XoSendStatement : public XoStatement {
  public:
    explicit XoSendStatement(bool send) : m_send(send) {}
    ~XoSendStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_message = nullptr;
    XoExpression* m_type = nullptr;
    XoChunk* m_target = nullptr;
    XoExpression* m_delay = nullptr; // for programs: the program name
    XoMessageNameCache m_names;
    uint32_t m_unit;
    bool m_program = false;
    bool m_wait = true;
    bool m_send;
    bool m_script = false;
};

// "dispatch [command|function] MESSAGE [to TARGET] [with PARAMETERS]".
class XoDispatchStatement : public XoStatement {
  public:
    ~XoDispatchStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_message = nullptr;
    XoChunk* m_target = nullptr;
    XoParameter* m_parameters = nullptr;
    bool m_function = false;
};

// "log [PARAMETERS]": calls the engine's log handler with them.
class XoLogStatement : public XoStatement {
  public:
    ~XoLogStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoParameter* m_parameters = nullptr;
};

// "cancel printing" and "cancel ID" (a pending message).
class XoCancelStatement : public XoStatement {
  public:
    ~XoCancelStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_id = nullptr;
};

// "beep [COUNT]".
class XoBeepStatement : public XoStatement {
  public:
    ~XoBeepStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_count = nullptr;
};

// "breakpoint": stops in the debugger when one is listening.
class XoBreakpointStatement : public XoStatement {
  public:
    void exec(XoExecContext& context) override;
};

// "type TEXT [with MODIFIERS]".
class XoTypeStatement : public XoStatement {
  public:
    ~XoTypeStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_text = nullptr;
    uint16_t m_modifiers = 0;
};

// "click [with] [button N] at POINT [with MODIFIERS]" and "drag [with] [button N] from POINT to
// POINT [with MODIFIERS]".
class XoClickStatement : public XoStatement {
  public:
    ~XoClickStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_button = nullptr;
    XoExpression* m_point = nullptr;
    uint16_t m_modifiers = 0;
};

class XoDragStatement : public XoStatement {
  public:
    ~XoDragStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_button = nullptr;
    XoExpression* m_from = nullptr;
    XoExpression* m_to = nullptr;
    uint16_t m_modifiers = 0;
};

// "move OBJECT [from POINT] to|relative POINTS [in TIME] [without messages|waiting]".
class XoMoveStatement : public XoStatement {
  public:
    ~XoMoveStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_object = nullptr;
    XoExpression* m_from = nullptr;
    XoExpression* m_to = nullptr;
    XoExpression* m_duration = nullptr;
    uint32_t m_unit = 0;
    bool m_relative = false;
    bool m_messages = true;
    bool m_waiting = true;
};

// "reply [error] TEXT [with [keyword] KEYWORD]".
class XoReplyStatement : public XoStatement {
  public:
    ~XoReplyStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_text = nullptr;
    XoExpression* m_keyword = nullptr;
    bool m_error = false;
};

// "request appleevent ITEM [with [keyword] EXPR]" and "request EXPR from program PROGRAM".
class XoRequestStatement : public XoStatement {
  public:
    ~XoRequestStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_expression = nullptr;
    XoExpression* m_program = nullptr;
    uint32_t m_item = 0;
};

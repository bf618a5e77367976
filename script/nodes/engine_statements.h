// Statements that hand work to the engine: "do" and "debugdo" (text run as statements),
// "domenu", "include" and "require", "quit" and "wait".
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;

class XoDoStatement : public XoStatement {
  public:
    enum Flags : uint8_t { kInBrowser = 1, kDebug = 2, kInCaller = 4 };

    explicit XoDoStatement(bool debug = false) : m_flags(debug ? kDebug : 0) {}
    ~XoDoStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_script = nullptr;
    XoExpression* m_language = nullptr;
    XoChunk* m_widget = nullptr;
    uint8_t m_flags;
};

// "debugdo": "do" in the debugger's selected context.
class XoDebugDoStatement final : public XoDoStatement {
  public:
    XoDebugDoStatement() : XoDoStatement(true) {}
};

class XoDoMenuStatement final : public XoStatement {
  public:
    ~XoDoMenuStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_item = nullptr;
};

class XoIncludeStatement : public XoStatement {
  public:
    explicit XoIncludeStatement(bool require = false) : m_require(require ? 1 : 0) {}
    ~XoIncludeStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_require;
    XoExpression* m_file = nullptr;
};

// "require": "include" whose failure has its own code.
class XoRequireStatement final : public XoIncludeStatement {
  public:
    XoRequireStatement() : XoIncludeStatement(true) {}
};

class XoQuitStatement final : public XoStatement {
  public:
    ~XoQuitStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_exit_code = nullptr;
};

class XoWaitStatement final : public XoStatement {
  public:
    // The forms: the loop-word codes, 2 a duration (also without a word), 5 until, 6 while.
    enum Form : uint32_t { kCount = 2, kUntil = 5, kWhile = 6 };

    ~XoWaitStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_form = kCount;
    XoExpression* m_operand = nullptr;
    uint32_t m_unit = 0;
    uint8_t m_messages = 0;
};

// File, process, socket and url statements: "open", "close", "read", "write", "seek", "kill",
// "launch", "accept", "secure", "post", "load" and "unload" ("rename" is with the file nodes).
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;
class XoGoStatement;

// "open [secure|datagram|elevated] file|driver|process|socket NAME [for [ENCODING] [text|binary]
// MODE] [with message M] [with|without verification ...]", "open printing ..." and, for any
// other word, "open stack ..." as a go.
class XoOpenStatement : public XoStatement {
  public:
    ~XoOpenStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoParseStatus parsePrinting(XoScriptPoint& point);
    void execPrinting(XoExecContext& context);

    XoExpression* m_name = nullptr;
    XoExpression* m_message = nullptr;
    XoExpression* m_encoding = nullptr;
    XoExpression* m_options = nullptr;
    XoGoStatement* m_go = nullptr;
    XoNameRef m_destination = nullptr; // printing destination word
    uint32_t m_kind = 0;
    uint32_t m_mode = 5; // update
    uint8_t m_flags = kVerify | kText;
    XoExpression* m_host = nullptr;
    XoExpression* m_from = nullptr;

  public:
    enum : uint8_t {
        kDialog = 1,
        kDatagram = 2,
        kSheet = 4,
        kSecure = 8,
        kVerify = 16,
        kText = 32,
        kElevated = 64,
    };
};

// "close file|driver|process|socket NAME", "close printing", "close STACK", "close card window".
class XoCloseStatement : public XoStatement {
  public:
    ~XoCloseStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_kind = 4; // the default stack
    XoExpression* m_name = nullptr;
    XoChunk* m_stack = nullptr;
};

// "read from KIND [NAME] [at POSITION] (for COUNT [UNIT] | until SENTINEL | with message M)
// [in TIME] [with message M]".
class XoReadStatement : public XoStatement {
  public:
    ~XoReadStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_kind = 0;
    XoExpression* m_name = nullptr;
    uint32_t m_condition = 0;
    XoExpression* m_count = nullptr;
    uint32_t m_unit = 2;
    XoExpression* m_timeout = nullptr;
    uint32_t m_time_unit = 0;
    XoExpression* m_at = nullptr; // the position, or a socket read's message
    XoExpression* m_message = nullptr;
    XoNameRef m_kept_name = nullptr; // the name a quoted text names, once made
};

// "write DATA to KIND [NAME] [at POSITION | with message M] [as UNIT]".
class XoWriteStatement : public XoStatement {
  public:
    ~XoWriteStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_data = nullptr;
    uint32_t m_kind = 0;
    XoExpression* m_name = nullptr;
    uint32_t m_unit = 2;
    XoExpression* m_at = nullptr;
    bool m_message = false;
    XoNameRef m_kept_name = nullptr; // the name a quoted text names, once made
};

// "seek to|relative|from POSITION in file NAME".
class XoSeekStatement : public XoStatement {
  public:
    ~XoSeekStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_relation = 11;
    // Without a position ("seek to end of file NAME") the seek goes to the end.
    XoExpression* m_position = nullptr;
    XoExpression* m_file = nullptr;
};

// "kill [SIGNAL] process NAME".
class XoKillStatement : public XoStatement {
  public:
    ~XoKillStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_signal = nullptr;
    XoExpression* m_process = nullptr;
};

// "launch url URL [in WIDGET]", "launch document PATH", "launch APP", "launch DOC with APP".
class XoLaunchStatement : public XoStatement {
  public:
    ~XoLaunchStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_application = nullptr;
    XoExpression* m_document = nullptr;
    XoChunk* m_widget = nullptr;
    bool m_url = false;
};

// "accept [secure|datagram] connections|datagrams on port PORT with message M [with|without
// verification]".
class XoAcceptStatement : public XoStatement {
  public:
    ~XoAcceptStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_port = nullptr;
    XoExpression* m_message = nullptr;
    bool m_datagram = false;
    bool m_secure = false;
    bool m_verify = true;
};

// "secure socket NAME [with verification [for host HOST]] [without verification]".
class XoSecureStatement : public XoStatement {
  public:
    ~XoSecureStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_socket = nullptr;
    XoExpression* m_host = nullptr;
    bool m_verify = false;
};

// "post DATA to [url] URL".
class XoPostStatement : public XoStatement {
  public:
    ~XoPostStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_data = nullptr;
    XoExpression* m_url = nullptr;
};

// "load extension from file|data EXPR [with resource path P]", "load [url] URL [with message M]"
// and "unload extension NAME", "unload [url] URL".
class XoLoadStatement : public XoStatement {
  public:
    explicit XoLoadStatement(bool unload = false) : m_unload(unload) {}
    ~XoLoadStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    enum : uint8_t { kExtension = 1, kWithResourcePath = 2, kFromData = 4 };

    XoExpression* m_url = nullptr;
    XoExpression* m_message = nullptr;
    uint8_t m_flags = 0;
    bool m_unload;
};

class XoUnloadStatement final : public XoLoadStatement {
  public:
    XoUnloadStatement() : XoLoadStatement(true) {}
};

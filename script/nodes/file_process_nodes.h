// File, process, socket and url statements: "open", "close", "read", "write", "seek", "kill",
// "launch", "accept", "secure", "post", "load" and "unload" ("rename" is with the file nodes).
#pragma once

#include "script/parse/node.h"

#include <cstdint>

enum : uint16_t {
    kXoParseErrorAcceptSyntax = 4,
    kXoExecErrorAccept = 4,
    kXoParseErrorCloseStack = 50,
    kXoParseErrorCloseName = 51,
    kXoParseErrorCloseToken = 52,
    kXoExecErrorCloseName = 107,
    kXoExecErrorCloseNotStack = 108,
    kXoParseErrorKillName = 210,
    kXoParseErrorKillProcess = 211,
    kXoParseErrorLaunch = 212,
    kXoParseErrorLoadUrl = 216,
    kXoParseErrorLoadMessage = 217,
    kXoParseErrorOpenMessage = 259,
    kXoParseErrorOpenMode = 260,
    kXoParseErrorOpenName = 261,
    kXoParseErrorOpenStack = 262,
    kXoParseErrorOpenModeToken = 263,
    kXoParseErrorOpenToken = 264,
    kXoExecErrorKillName = 278,
    kXoExecErrorKillSignal = 279,
    kXoExecErrorLaunch = 280,
    kXoParseErrorPostData = 282,
    kXoParseErrorPostTo = 283,
    kXoParseErrorPostUrl = 284,
    kXoExecErrorLoadUrl = 288,
    kXoExecErrorLoadMessage = 289,
    kXoParseErrorReadPosition = 305,
    kXoParseErrorReadCount = 306,
    kXoParseErrorReadMessage = 307,
    kXoParseErrorReadName = 308,
    kXoParseErrorReadKind = 309,
    kXoParseErrorReadConditionToken = 310,
    kXoParseErrorReadFrom = 311,
    kXoParseErrorReadCondition = 312,
    kXoParseErrorReadKindToken = 313,
    kXoParseErrorSeekFile = 358,
    kXoParseErrorSeekFileWord = 359,
    kXoParseErrorSeekPosition = 360,
    kXoParseErrorSeekIn = 361,
    kXoParseErrorSeekToken = 362,
    kXoParseErrorSeekFileToken = 363,
    kXoParseErrorSeekRelation = 357,
    kXoExecErrorOpenMessage = 367,
    kXoExecErrorOpenName = 368,
    kXoExecErrorPostUrl = 398,
    kXoExecErrorPostData = 399,
    kXoParseErrorUnload = 433,
    kXoParseErrorReadTime = 449,
    kXoParseErrorWritePosition = 453,
    kXoParseErrorWriteData = 454,
    kXoParseErrorWriteName = 455,
    kXoParseErrorWriteKind = 456,
    kXoParseErrorWriteTo = 457,
    kXoParseErrorWriteKindToken = 458,
    kXoExecErrorReadPosition = 471,
    kXoExecErrorReadCondition = 472,
    kXoExecErrorReadTimeout = 473,
    kXoExecErrorReadSentinel = 476,
    kXoExecErrorReadCount = 478,
    kXoExecErrorSeekName = 521,
    kXoExecErrorSeekPosition = 522,
    kXoParseErrorSecureSocket = 539,
    kXoParseErrorSecureName = 540,
    kXoParseErrorSecureVerification = 541,
    kXoParseErrorOpenEncoding = 546,
    kXoParseErrorOpenBinary = 547,
    kXoParseErrorSecureHostName = 548,
    kXoParseErrorSecureHost = 549,
    kXoParseErrorOpenHostName = 550,
    kXoParseErrorOpenHost = 551,
    kXoParseErrorLoadExpression = 556,
    kXoParseErrorLoadResource = 557,
    kXoParseErrorLoadPath = 558,
    kXoParseErrorLoadResourcePath = 559,
    kXoParseErrorLoadFileOrData = 560,
    kXoParseErrorLoadFrom = 561,
    kXoParseErrorLaunchWidget = 568,
    kXoParseErrorOpenFrom = 577,
    kXoExecErrorWriteData = 629,
    kXoExecErrorOpenPrintingDestination = 368,
    kXoExecErrorOpenPrintingOptions = 707,
    kXoExecErrorSecureName = 805,
    kXoExecErrorSecureHost = 808,
    kXoExecErrorOpenHost = 809,
    kXoExecErrorOpenEncoding = 842,
    kXoExecErrorOpenEncodingRefused = 843,
    kXoExecErrorLoadExtension = 867,
    kXoExecErrorLoadResourcePath = 868,
    kXoExecErrorLaunchWidget = 880,
    kXoExecErrorOpenFromAddress = 900,
};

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
};

// "seek to|relative|from POSITION in file NAME".
class XoSeekStatement : public XoStatement {
  public:
    ~XoSeekStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    uint32_t m_relation = 11;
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

// Statements that make, copy and destroy things: "create" (and "new") makes objects, folders and
// aliases; "clone"; "delete" (and "clear") removes a variable, a file, folder or url, chunks of
// variables' text, field text or objects, or, alone, the selection; "copy" and "cut", "paste",
// "undo", "redo", "define" and "undefine".
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;
class XoVariableReference;

// "create [invisible] TYPE [NAME] [in CONTAINER]", "create stack [NAME] with BACKGROUND",
// "create widget [NAME] as KIND [in CONTAINER]", "create script only stack [NAME]",
// "create folder PATH" and "create alias PATH to [file|folder] TARGET".
class XoCreateStatement : public XoStatement {
  public:
    ~XoCreateStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    enum : uint8_t { kFolder = 1, kVisible = 2, kAlias = 4, kScriptOnly = 8 };

    uint32_t m_type = 0;
    XoExpression* m_name = nullptr;
    XoExpression* m_target = nullptr;
    XoExpression* m_kind = nullptr;
    XoChunk* m_container = nullptr;
    uint8_t m_flags = kVisible;
};

// "clone [invisible] OBJECT [as NAME]".
class XoCloneStatement : public XoStatement {
  public:
    ~XoCloneStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_target = nullptr;
    XoExpression* m_name = nullptr;
    bool m_visible = true;
};

// "copy [TARGETS] [to DESTINATION]" and "cut ...".
class XoCopyCutStatement : public XoStatement {
  public:
    explicit XoCopyCutStatement(bool cut) : m_cut(cut) {}
    ~XoCopyCutStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
    bool isCut() const { return m_cut; }

  private:
    XoChunk* m_targets = nullptr;
    XoChunk* m_destination = nullptr;
    bool m_cut;
};

// "paste", "undo" and "redo": no operands.
class XoPasteStatement : public XoStatement {
  public:
    void exec(XoExecContext& context) override;
};
class XoUndoStatement : public XoStatement {
  public:
    void exec(XoExecContext& context) override;
};
class XoRedoStatement : public XoStatement {
  public:
    void exec(XoExecContext&) override {}
};

// "define WORD [of|on] OBJECT" and "undefine ...": checked and kept for old scripts; they do
// nothing.
class XoDefineStatement : public XoStatement {
  public:
    explicit XoDefineStatement(bool define) : m_define(define) {}
    ~XoDefineStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext&) override {}

  private:
    XoChunk* m_target = nullptr;
    bool m_define;
};

class XoDeleteStatement : public XoStatement {
  public:
    ~XoDeleteStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    enum PathKind : uint8_t { kPathNone, kPathFile, kPathUrl };

    XoParseStatus parseVariable(XoScriptPoint& point);
    void execTargets(XoExecContext& context);
    void execVariableChunks(XoExecContext& context);

    XoExpression* m_path = nullptr;
    XoChunk* m_targets = nullptr;
    uint8_t m_url = kPathNone;
    XoVariableReference* m_variable = nullptr;
    bool m_session = false;
};

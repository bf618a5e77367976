// Statements that make, copy and destroy things: "create" (and "new") makes objects, folders and
// aliases; "clone"; "delete" (and "clear") removes a variable, a file, folder or url, chunks of
// variables' text, field text or objects, or, alone, the selection; "copy" and "cut", "paste",
// "undo", "redo", "define" and "undefine".
#pragma once

#include "script/parse/node.h"

#include <cstdint>

enum : uint16_t {
    kXoExecErrorDeleteMemory = 1, // the list of ranges could not grow
    kXoParseErrorCloneTarget = 48,
    kXoParseErrorCloneName = 49,
    kXoParseErrorCopyDestination = 63,
    kXoParseErrorCreateContainer = 65,   // the container after "in" (or a stack's "with")
    kXoExecErrorCopyNotField = 65,       // a text chunk of something that is not a field
    kXoParseErrorCreateAliasTarget = 66, // the target path of "create alias"
    kXoParseErrorCreateObject = 67,      // a word that names nothing "create" makes
    kXoParseErrorCreateAliasTo = 68,     // "create alias" without "to"
    kXoParseErrorCreateName = 69,        // the path of "create folder" or "create alias"
    kXoParseErrorCreateWord = 70,        // a word that is no keyword
    kXoParseErrorCreateNothing = 71,     // "create" alone
    kXoParseErrorDefineObject = 75,
    kXoParseErrorDefineName = 76,
    kXoExecErrorDeleteRefused = 76,
    kXoExecErrorCloneName = 103,
    kXoExecErrorCloneTarget = 106,
    kXoExecErrorCopyTarget = 126,
    kXoExecErrorCreateContainer = 131, // a container of the wrong kind
    kXoExecErrorCreatePath = 132,      // the folder path, the alias target, the name or widget kind
    kXoExecErrorCreateAliasName = 133, // the alias path is not a string
    kXoExecErrorCopyRange = 641,
    kXoParseErrorDeletePath = 77,     // a bad file, folder or url expression
    kXoParseErrorDeleteVariable = 78, // "delete variable" without a variable
    kXoExecErrorDeletePath = 143,     // the path is not a string
    kXoExecErrorDeleteMixed = 640,    // targets of different kinds
    kXoExecErrorDeleteSession = 749,  // sessions are not available
};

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

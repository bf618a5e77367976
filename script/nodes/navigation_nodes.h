// Navigation and window statements: "go", "push", "pop" and the window-mode commands
// ("toplevel", "modeless", "palette", "modal", "sheet", "drawer", "pulldown", "popup",
// "option").
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;

// One part of a "go" destination: a move (1 start, 2 back, 3 forth, 4 finish, 5 home, 7 help),
// an ordinal (8 to 25), by id (27) or by name or number (28), of an object type (41 stack, 45
// background, 46 card).
enum XoGoKind : uint32_t {
    kXoGoMoveStart = 1,
    kXoGoMoveBack = 2,
    kXoGoMoveForth = 3,
    kXoGoMoveFinish = 4,
    kXoGoMoveHome = 5,
    kXoGoMoveHelp = 7,
    kXoGoById = 27,
    kXoGoByExpression = 28,
};
struct XoGoSpec {
    uint32_t kind = 0;
    uint32_t type = 0;
    XoGoSpec* next = nullptr;
    XoExpression* expression = nullptr;
    ~XoGoSpec();
};

class XoGoStatement : public XoStatement {
  public:
    ~XoGoStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoParseStatus parseObjectWord(XoScriptPoint& point, uint32_t type, uint32_t& x_ordinal,
                                  uint32_t& x_last_type);
    XoParseStatus parseIn(XoScriptPoint& point);
    XoGoSpec* newSpec(uint32_t kind, uint32_t type, XoExpression* expression);
    bool hasSpec() const { return m_background != nullptr || m_stacks != nullptr || m_card != nullptr; }

    XoGoSpec* m_background = nullptr;
    XoGoSpec* m_stacks = nullptr;
    XoGoSpec* m_card = nullptr;
    XoExpression* m_window = nullptr;
    XoChunk* m_widget = nullptr;
    uint32_t m_mode = 16; // no mode given
    uint32_t m_visibility = 0;
    uint32_t m_direction = 2;
    bool m_marked = false;
    bool m_this_stack = false;
};

// "push recent [card]", "push card", "push CARD".
class XoPushStatement : public XoStatement {
  public:
    ~XoPushStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_card = nullptr;
    bool m_recent = false;
};

// "pop card [before|after|into DESTINATION]".
class XoPopStatement : public XoStatement {
  public:
    ~XoPopStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_destination = nullptr;
    uint32_t m_preposition = 0;
};

// "MODE STACK [at POINT] [in this stack | in stack EXPR] [aligned [to] EXPR] [with [properties]
// EXPR]" and "popup widget KIND at POINT [with properties ARRAY]".
class XoSubwindowStatement : public XoStatement {
  public:
    explicit XoSubwindowStatement(uint32_t mode) : m_mode(mode) {}
    ~XoSubwindowStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_target = nullptr;
    XoExpression* m_parent = nullptr;
    XoExpression* m_at = nullptr;
    XoExpression* m_aligned = nullptr;
    XoExpression* m_kind = nullptr;
    XoExpression* m_properties = nullptr;
    uint32_t m_mode;
    bool m_this_stack = false;
};

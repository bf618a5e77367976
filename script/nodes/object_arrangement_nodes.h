// Statements that arrange objects and change their state: "group", "ungroup", "place",
// "remove", "insert", "relayer", "select", "disable", "enable", "hilite", "unhilite" (and
// "dehilite"), "grab", "focus", "compact", "revert" and "save".
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;

// "group [TARGETS]", "ungroup [GROUP]", "grab TARGETS", "compact STACK", "revert [STACK]": one
// target (list or chunk).
class XoTargetStatement : public XoStatement {
  public:
    ~XoTargetStatement() override;

  protected:
    XoChunk* m_target = nullptr;
};

class XoGroupStatement : public XoTargetStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

class XoUngroupStatement : public XoTargetStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

class XoGrabStatement : public XoTargetStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

class XoCompactStatement : public XoTargetStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

class XoRevertStatement : public XoTargetStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

// "focus [on] nothing" and "focus [on] OBJECT".
class XoFocusStatement : public XoTargetStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

// "place GROUP onto CARD".
class XoPlaceStatement : public XoStatement {
  public:
    ~XoPlaceStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_group = nullptr;
    XoChunk* m_card = nullptr;
};

// "remove [the] script of OBJECT from front|back", "remove all [scripts] from front|back" and
// "remove GROUP from CARD".
class XoRemoveStatement : public XoStatement {
  public:
    ~XoRemoveStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_object = nullptr;
    XoChunk* m_card = nullptr;
    bool m_script = false;
    bool m_all = false;
    uint32_t m_where = 0; // 0 back, 1 front
};

// "insert [the] script of OBJECT into front|back".
class XoInsertStatement : public XoStatement {
  public:
    ~XoInsertStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_object = nullptr;
    uint32_t m_where = 0;
};

// "relayer CONTROL before|after TARGET" and "relayer CONTROL to front|back of TARGET", the target
// being "layer N", "owner" or an object.
class XoRelayerStatement : public XoStatement {
  public:
    ~XoRelayerStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_control = nullptr;
    XoExpression* m_layer = nullptr;
    XoChunk* m_target = nullptr;
    uint32_t m_kind = 0;     // 1 layer, 2 object, 3 owner
    uint32_t m_relation = 0; // 1 before, 2 after, 3 to front of, 4 to back of
};

// "select [the] text of FIELD", "select before|after|at [text of] CHUNK", "select empty",
// "select OBJECTS".
class XoSelectStatement : public XoStatement {
  public:
    ~XoSelectStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_targets = nullptr;
    uint32_t m_preposition = 3;
    bool m_text = false;
};

// "disable", "enable", "hilite", "unhilite" TARGETS: the "disabled" (261) or "hilite" (470)
// state of the first target, or of a menu item of a button.
class XoObjectFlagStatement : public XoStatement {
  public:
    XoObjectFlagStatement(uint32_t property, bool value) : m_property(property), m_value(value) {}
    ~XoObjectFlagStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_targets = nullptr;
    uint32_t m_property;
    bool m_value;
};

// "save STACK [as FILE] [with newest format | with format VERSION]".
class XoSaveStatement : public XoStatement {
  public:
    ~XoSaveStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_stack = nullptr;
    XoExpression* m_file = nullptr;
    XoExpression* m_format = nullptr;
    bool m_newest = false;
};

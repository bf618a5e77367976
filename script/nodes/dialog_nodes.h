// The dialog statements: "answer" (buttons, files, folders, colours, effects, printer and page
// setup) and "ask" (text, passwords, files). The dialogs themselves belong to the library; the
// nodes read their syntax and hand over the evaluated operands.
#pragma once

#include "script/parse/node.h"

#include <cstdint>
#include <vector>

enum : uint16_t {
    kXoParseErrorAnswerPageSetup = 11, // "page" not followed by "setup"
    kXoParseErrorAnswerOperand = 12,   // a prompt, default, filter, type or button; "as" without "sheet"
    kXoParseErrorDialogTitle = 13,     // the title after "titled"
    kXoParseErrorAskPrompt = 19,       // the question
    kXoParseErrorAskOperand = 20,      // a default, filter or type
    kXoExecErrorAnswerOperand = 20,    // a prompt, default, filter, type or colour
    kXoExecErrorAnswerButton = 21,     // a prompt or button
    kXoExecErrorDialogTitle = 22,      // the title
    kXoExecErrorAskOperand = 29,       // a prompt or default answer
};

// The shared part of answer and ask: the dialog kind (the dialog word table's code), "titled"
// and "as sheet".
class XoDialogStatement : public XoStatement {
  public:
    ~XoDialogStatement() override;

  protected:
    // Reads "with type T [or type T ...]" (after "with" or "of" was read) into the types.
    XoParseStatus parseTypes(XoScriptPoint& point, uint16_t code, bool single_factor);
    XoParseStatus parseTitleAndSheet(XoScriptPoint& point);
    // Evaluates the types as optional strings into an array; false with an error raised.
    bool evalTypes(XoExecContext& context, uint16_t code, std::vector<XoStringRef>& r_types);

    uint32_t m_kind = 0;
    XoExpression* m_title = nullptr;
    bool m_sheet = false;
    XoExpression* m_prompt = nullptr;
    XoExpression* m_default = nullptr; // ask: the default answer; both: the default path of files
    XoExpression* m_filter = nullptr;
    std::vector<XoExpression*> m_types;
};

class XoAnswerStatement : public XoDialogStatement {
  public:
    ~XoAnswerStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_colour = nullptr;
    std::vector<XoExpression*> m_buttons;
};

class XoAskStatement : public XoDialogStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    bool m_hint = false;
};

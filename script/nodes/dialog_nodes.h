// The dialog statements: "answer" (buttons, files, folders, colours, effects, printer and page
// setup) and "ask" (text, passwords, files). The dialogs themselves belong to the library; the
// nodes read their syntax and hand over the evaluated operands.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>
#include <vector>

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

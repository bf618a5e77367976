// Statements that make and destroy things. "delete" (and "clear") removes a variable, a file,
// folder or url, chunks of variables' text, field text or objects, or, alone, the selection.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;
class XoVariableReference;

class XoDeleteStatement : public XoStatement {
  public:
    ~XoDeleteStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    enum PathKind : uint8_t { kPathNone, kPathFile, kPathUrl };

    XoParseStatus parseVariable(XoScriptPoint& point);
    void execTargets(XoExecContext& context);

    XoExpression* m_path = nullptr;
    XoChunk* m_targets = nullptr;
    uint8_t m_url = kPathNone;
    XoVariableReference* m_variable = nullptr;
    bool m_session = false;
};

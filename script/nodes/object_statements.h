// Statements that make and destroy things. "delete" (and "clear") removes a variable, a file,
// folder or url, chunks of variables' text, field text or objects, or, alone, the selection.
#pragma once

#include "script/parse/node.h"

#include <cstdint>

enum : uint16_t {
    kXoExecErrorDeleteMemory = 1,     // the list of ranges could not grow
    kXoParseErrorDeletePath = 77,     // a bad file, folder or url expression
    kXoParseErrorDeleteVariable = 78, // "delete variable" without a variable
    kXoExecErrorDeletePath = 143,     // the path is not a string
    kXoExecErrorDeleteMixed = 640,    // targets of different kinds
    kXoExecErrorDeleteSession = 749,  // sessions are not available
};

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

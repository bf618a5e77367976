// The statement of the installer's verbs ("_internal VERB ..."): the verbs and their tables
// belong to installer mode (installer/internal_verbs.h); the node holds the parsed verb and runs
// it, turning any status other than normal into an error.
#pragma once

#include "script/parse/node.h"

class XoInternalVerb;

class XoInternalStatement : public XoStatement {
  public:
    ~XoInternalStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoInternalVerb* m_verb = nullptr;
};

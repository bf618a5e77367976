// The statement of the installer's verbs ("_internal"): the verbs belong to installer mode; the
// node passes over its statement so that every script loads, and raises the not-built error when
// it runs until installer mode parses and runs the verbs.
#pragma once

#include "script/parse/node.h"

class XoInternalStatement : public XoStatement {
  public:
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;
};

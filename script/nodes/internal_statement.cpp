// "_internal VERB ...".
#include "script/nodes/internal_statement.h"

#include "installer/internal_verbs.h"
#include "script/interpreter/exec_context.h"

XoInternalStatement::~XoInternalStatement() {
    delete m_verb;
}

XoParseStatus XoInternalStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    return XoInternalParseVerb(point, m_verb);
}

// Runs only after a successful parse, because m_verb is used without a check.
void XoInternalStatement::exec(XoExecContext& context) {
    m_verb->exec(context);
    // Folds each other status into an error, so callers see two outcomes.
    if (context.status != kXoExecStatusNormal) context.status = kXoExecStatusError;
}

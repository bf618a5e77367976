// "_internal VERB ...".
#include "script/nodes/internal_statement.h"

#include "exec/library_engine.h"
#include "script/nodes/statement_syntax.h"

XoParseStatus XoInternalStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // The rest of the statement: up to the line end, or the "else" of a one-line if.
    while (!XoSyntaxAtEnd(point))
        if (XoSyntaxNext(point) == kXoParseStatusError) return kXoParseStatusError;
    return kXoParseStatusNormal;
}

void XoInternalStatement::exec(XoExecContext& context) {
    XoInstallerExecInternal(context);
}

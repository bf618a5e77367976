// The parse services that come with later parts of the script language (property nodes): each
// adds the not-built parse error naming itself and fails. A service moves out of this file when
// its part is built.
#include "script/exec/exec_context.h"
#include "script/parse/node_factory.h"
#include "script/parse/script_errors.h"

// Operand nodes of the expression parser.

XoExpression* NewPropertyNode() {
    Xoparseerrors.addCString(kXoExecErrorNotBuilt, 0, 0, "NewPropertyNode");
    return nullptr;
}

// The parse services that come with later parts of the script language (chunk and property
// nodes): each adds the not-built parse error naming
// itself at the script point's position and fails. A service moves out of this file when its
// part is built.
#include "script/exec/exec_context.h"
#include "script/nodes/literal_node.h"
#include "script/parse/node.h"
#include "script/parse/node_factory.h"
#include "script/parse/script_errors.h"

#include <new>

namespace {

XoParseStatus NotBuilt(XoScriptPoint& point, const char* operation) {
    uint16_t line, column;
    point.getNodePosition(line, column);
    Xoparseerrors.addCString(kXoExecErrorNotBuilt, line, column, operation);
    return kXoParseStatusError;
}

} // namespace

XoParseStatus XoStatement::parseTargetList(XoScriptPoint& point, XoChunk*&, bool) {
    return NotBuilt(point, "XoStatement::parseTargetList");
}

// Operand nodes of the expression parser.

XoExpression* NewPropertyNode() {
    Xoparseerrors.addCString(kXoExecErrorNotBuilt, 0, 0, "NewPropertyNode");
    return nullptr;
}


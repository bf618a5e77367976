// The script object of the runner and the recursion guard of handler runs.
#include "script/interpreter/script_object.h"

#include "script/interpreter/exec_context.h"
#include "script/nodes/handler_call_nodes.h"
#include "script/parse/script_errors.h"

#include <cstdint>

uint32_t XoScriptRunHandler(XoObject* object, XoHandlerList* list, XoScriptHandler* handler, XoParameter* parameters) {
    if (XoStackIsExhausted()) {
        Xoexecerrors.addAt(kXoExecErrorRecursionLimit, handler->getFirstLine(), 1);
        return kXoExecStatusError;
    }
    XoExecContext context(object, list, handler);
    return handler->execute(context, parameters);
}

bool XoScriptObject::setScript(XoStringRef script) { return m_handlers.parseString(this, script); }

// Scripts of this object can ask its type; it is none of the engine's object types.
uint32_t XoScriptObject::getTypeCode() const { return 0; }

uint32_t XoScriptObject::sendMessage(XoNameRef message, XoParameter* parameters, uint32_t flags) {
    XoScriptHandler* handler;
    uint32_t kind = flags == kXoHandlerKindFunction ? kXoHandlerKindFunction : kXoHandlerKindCommand;
    if (m_handlers.findHandler(kind, message, handler) != kXoExecStatusNormal) return kXoExecStatusNotHandled;
    return execHandler(handler, parameters);
}

uint32_t XoScriptObject::execHandler(XoScriptHandler* handler, XoParameter* parameters) {
    return XoScriptRunHandler(this, &m_handlers, handler, parameters);
}

// The "breakpoint" command: the debugger breaks at the statement's line and column (it records
// the position and sends "traceBreak" with an empty text, which a debugger's script answers).
// A failed "assert" sends "assertError" with the handler's name, the line, the column and the
// object's long id.
#include "exec/library_engine.h"

#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "objects/object.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"

void XoDebuggingExecBreakpoint(XoExecContext& context, uint16_t line, uint16_t column) {
    XoDebuggerBreak(context, line, column);
}

void XoEngineExecSendAssertError(XoExecContext& context, uint16_t line, uint16_t column) {
    XoObject* object = context.object;
    if (object == nullptr) return;
    XoAutoRef<XoString> long_id;
    XoAutoRef<XoNumber> line_number, column_number;
    if (!object->getNamePropertyOfWhole(kXoObjectNameLongId, long_id.out()) ||
        !XoNumberCreateWithInteger(line, line_number.out()) ||
        !XoNumberCreateWithInteger(column, column_number.out())) {
        context.raiseError(kXoExecErrorOutOfMemory, nullptr);
        return;
    }
    XoNameRef handler = context.handler != nullptr ? context.handler->getName() : kXoEmptyName;
    object->sendMessageWithFourValues(XoNAME("assertError"), handler, line_number.get(), column_number.get(),
                                      long_id.get());
}

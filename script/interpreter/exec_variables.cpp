// The execution context's services over variables: "it" of the running handler, name lookup in
// the running handler, and the evaluation and put forms that offer failures to the debugger.
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"

// Null when no handler is running, and also when the handler has no "it" reference. The callers
// below test for that.
XoVariable* XoExecContext::getItVariable() {
    return handler != nullptr ? handler->getItVariable(*this) : nullptr;
}

void XoExecContext::clearIt() {
    if (XoVariable* it = getItVariable()) {
        it->clearUnquoted();
        it->setValue(kXoEmptyString);
    }
}

// Without a running handler the value is simply not stored, and no error is raised.
void XoExecContext::setIt(XoValueRef value) {
    if (XoVariable* it = getItVariable()) it->putValue(*this, value, nullptr, 0, kXoPutModeInto);
}

// Consumes x_value on both paths: it is released here when there is no "it" to receive it, and
// otherwise handed to the put.
void XoExecContext::setItToExecValue(XoExecValue& x_value) {
    XoVariable* it = getItVariable();
    if (it == nullptr) {
        XoExecValueRelease(x_value);
        return;
    }
    it->putTypedValue(*this, x_value, nullptr, 0, kXoPutModeInto);
}

void XoExecContext::takeCommandResult() {
    if (Xoresultmode == 1) {
        // The extra reference keeps the value alive through the put and through clearResult,
        // whatever either does to the stored result.
        XoAutoRef<XoValueHeader> value(XoValueRetain(XoResultFetchValue()));
        setIt(value.get());
        clearResult();
    } else if (Xoresultmode == 2) {
        // Mode 2 carries no value: "it" becomes empty and the mode returns to 0. Modes other than
        // 1 and 2 leave both "it" and the result alone.
        clearIt();
        Xoresultmode = 0;
    }
}

XoParseStatus XoExecContext::findVariable(XoNameRef name, XoExpression*& r_reference) {
    if (handler != nullptr) return handler->findVariable(name, r_reference);
    if (handlerList != nullptr) return handlerList->findVariable(name, false, r_reference);
    return kXoParseStatusNoMatch;
}

// Evaluates until it succeeds or the debugger declines another try. Each attempt starts from an
// empty value, and r_value is written only on success.
bool XoExecContext::evalParameterWithRetry(XoParameter* parameter, uint16_t at_line, uint16_t at_column,
                                           uint16_t code, XoExecValue& r_value) {
    for (;;) {
        XoExecValue value = XoExecValueMakeNull();
        if (parameter->evalExpressionTyped(*this, value)) {
            r_value = value;
            return true;
        }
        if (!offerErrorToDebugger(at_line, at_column, code)) return failWithAt(code, line, column);
    }
}

bool XoExecContext::putExecValueWithRetry(XoExpression* container, uint16_t at_line, uint16_t at_column,
                                          uint16_t code, XoExecValue& x_value) {
    for (;;) {
        // The put consumes what it is given, so each attempt gets a copy with its own reference.
        // The original stays valid for a retry and is released once, on whichever way out is
        // taken.
        XoExecValue copy;
        XoExecValueCopy(x_value, copy);
        if (XoExpressionPutTypedValue(container, *this, copy, kXoPutModeInto)) {
            XoExecValueRelease(x_value);
            return true;
        }
        if (!offerErrorToDebugger(at_line, at_column, code)) {
            XoExecValueRelease(x_value);
            return failWithAt(code, line, column);
        }
    }
}

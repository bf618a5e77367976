// Handler calls, function calls and "return".
#include "script/nodes/handler_call_nodes.h"

#include "exec/library_engine.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"

#include <new>
#include <vector>

// The call record.

XoScriptCall::XoScriptCall(XoNameRef name_) : name(XoValueRetainAs(name_)) {}

// Releases the reference the constructor took on the name, and deletes the parameter list that the
// parser filled in. The record is the sole owner of both, which is why copying is deleted in the
// header.
XoScriptCall::~XoScriptCall() {
    XoParameterListDelete(parameters);
    XoValueRelease(name);
}

// Must run once the parameter list is complete, since the count taken here sizes the container
// array of each later call. Both node types call it as the last step of a successful parse.
void XoScriptCall::prepare() {
    referenceCandidates = XoParameterListCountReferences(parameters);
    // No handler providers are registered in this engine, so no name is claimed by one.
    external = 0;
}

// The first run looks the handler up and later runs reuse the outcome. Only a private handler is
// kept as a pointer. For any other, privateHandler stays null and the call runner is given the
// name to work with.
void XoScriptCall::exec(XoExecContext& context, uint16_t line, uint16_t column, bool is_function) {
    if (!resolved) {
        XoScriptHandler* handler = nullptr;
        XoEngineFindHandler(context, name, is_function, handler);
        // Leaving before resolved is set means a failed lookup is tried again on the next run.
        if (context.hasError()) return;
        privateHandler = handler != nullptr && handler->isPrivate() ? handler : nullptr;
        resolved = 1;
    }
    if (referenceCandidates == 0)
        call(context, nullptr, nullptr, 0, line, column, is_function);
    else
        callWithContainers(context, line, column, is_function);
}

// Kept apart from exec, so that calls without variables as parameters (a recursion, most often)
// do not carry the containers in their stack frames.
void XoScriptCall::callWithContainers(XoExecContext& context, uint16_t line, uint16_t column,
                                      bool is_function) {
    // The containers of parameters that name variables: the first two on the stack, the rest made.
    constexpr uint32_t kInlineContainers = 2;
    XoContainer inline_containers[kInlineContainers];
    XoContainer* inline_pointers[kInlineContainers] = {};
    std::vector<XoContainer*> more;
    XoContainer** containers = inline_pointers;
    // With one or two candidates the stack array of pointers is enough. With three, a vector of
    // three null pointers takes its place, while the two inline containers are still offered for
    // use.
    if (referenceCandidates > kInlineContainers) {
        more.assign(referenceCandidates, nullptr);
        containers = more.data();
    }
    call(context, containers, inline_containers, kInlineContainers, line, column, is_function);
    // The containers are given up only after the call has returned, because the handler may work
    // on them by reference. There is no early exit above, so this also runs after a failed call.
    for (uint32_t i = 0; i < referenceCandidates; i++) {
        bool made = true;
        for (XoContainer& own : inline_containers)
            made = made && containers[i] != &own;
        // A pointer to one of the inline containers must not be deleted, as those die with the
        // stack frame. Slots that were never filled are null, and deleting null does nothing.
        if (made) delete containers[i];
    }
}

// The handler runs only if every parameter could be evaluated. The parameters are cleared on both
// paths, so nothing from this call is left in the list for the next one.
void XoScriptCall::call(XoExecContext& context, XoContainer** containers, XoContainer* inline_containers,
                        uint32_t inline_count, uint16_t line, uint16_t column, bool is_function) {
    if (XoEngineEvaluateParameters(context, parameters, containers, inline_containers, inline_count, line,
                                   column, is_function))
        XoEngineCallHandler(context, privateHandler, parameters, name, line, column, external != 0,
                            is_function);
    XoEngineClearParameters(context, parameters);
}

// The handler-call statement.

XoParseStatus XoHandlerCallStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (parseParameterList(point, m_call.parameters) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorCommandParameters, point);
        return kXoParseStatusError;
    }
    m_call.prepare();
    return kXoParseStatusNormal;
}

// Passing false asks for a command handler. The result is taken over only when the call succeeded;
// after an error it is left alone.
void XoHandlerCallStatement::exec(XoExecContext& context) {
    m_call.exec(context, line, column, false);
    if (context.hasError()) return;
    context.takeCommandResult();
}

// The function call.

XoParseStatus XoScriptFunctionCall::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseParameters(point, m_call.parameters) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorFunctionParameters, point);
        return kXoParseStatusError;
    }
    m_call.prepare();
    return kXoParseStatusNormal;
}

// Turns what the handler left as its result into the value of the expression. Mode 2 is answered
// with the empty string and set back to 0, so that it does not carry over to the next call.
void XoScriptFunctionCall::eval(XoExecContext& context, XoExecValue& r_value) {
    m_call.exec(context, line, column, true);
    if (context.hasError()) return;
    if (Xoresultmode == 2) {
        Xoresultmode = 0;
        XoExecValueSetValue(r_value, XoValueRetain(kXoEmptyString));
        return;
    }
    double real;
    // A number is fetched first and stored directly as a real, which spares making a value object
    // that the surrounding expression would have to convert back.
    if (XoResultFetchReal(real)) {
        r_value.payload.real = real;
        r_value.type = kXoExecValueTypeReal;
        return;
    }
    // The extra reference is taken before the result is cleared, so r_value stays valid whatever
    // the clearing releases.
    XoExecValueSetValue(r_value, XoValueRetain(XoResultFetchValue()));
    if (Xoresultmode == 1) context.clearResult();
}

// After "the" nothing more is read; without it the empty argument list has to follow.
XoParseStatus XoResultFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    return the ? kXoParseStatusNormal : parseNoArguments(point);
}

void XoResultFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoValueRef value = nullptr;
    XoEngineEvalResult(context, value);
    XoExecValueSetValue(r_value, value);
}

// Gives null when memory runs out instead of throwing, so the caller has to test the pointer.
// NewHandlerCallNode behaves the same way.
XoExpression* NewScriptFunctionCallNode(XoNameRef name) {
    return new (std::nothrow) XoScriptFunctionCall(name);
}

XoStatement* NewHandlerCallNode(XoNameRef name) {
    return new (std::nothrow) XoHandlerCallStatement(name);
}

// Return.

XoReturnStatement::~XoReturnStatement() {
    delete m_value;
    delete m_url_result;
}

// Accepts a bare "return", "return x", "return x for value", "return x for error" and "return x
// with urlresult y". The last three set m_form to 1, 2 and 3, which is what exec switches on.
XoParseStatus XoReturnStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type;
    XoParseStatus read = point.nextToken(type);
    // "return" alone returns empty.
    if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) return kXoParseStatusNormal;
    // The token was read only to find out whether the line ends here, so it goes back for the
    // expression parser.
    point.backUp();
    if (point.parseExpression(false, true, m_value) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorReturn, point);
        return kXoParseStatusError;
    }
    read = point.nextToken(type);
    if (read != kXoParseStatusNormal) return kXoParseStatusNormal;
    if (point.tokenIsCString("for")) {
        if (point.nextToken(type) != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorReturnForWord, point);
            return kXoParseStatusError;
        }
        if (point.tokenIsCString("value"))
            m_form = 1;
        else if (point.tokenIsCString("error"))
            m_form = 2;
        else {
            Xoparseerrors.add(kXoParseErrorReturnForWord, point);
            return kXoParseStatusError;
        }
        // The "for" forms are refused outside a command or function handler, and also when the
        // point has no handler at all.
        XoScriptHandler* handler = point.getHandler();
        if (handler == nullptr ||
            (handler->getKind() != kXoHandlerKindCommand && handler->getKind() != kXoHandlerKindFunction)) {
            Xoparseerrors.add(kXoParseErrorReturnFor, point);
            return kXoParseStatusError;
        }
        return kXoParseStatusNormal;
    }
    if (point.tokenIsCString("with")) {
        if (point.nextToken(type) != kXoParseStatusNormal || !point.tokenIsCString("urlresult") ||
            point.parseExpression(false, true, m_url_result) != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorReturn, point);
            return kXoParseStatusError;
        }
        m_form = 3;
        return kXoParseStatusNormal;
    }
    // A word that is neither "for" nor "with" is not part of this statement and is handed back
    // unread.
    point.backUp();
    return kXoParseStatusNormal;
}

void XoReturnStatement::exec(XoExecContext& context) {
    // A plain return of a computed number keeps it a number: the caller most often computes on.
    if (m_form == 0 && m_value != nullptr) {
        XoExecValue result;
        if (!context.evalExprAsValueOrReal(m_value, kXoExecErrorReturnValue, result)) return;
        if (result.type == kXoExecValueTypeReal) {
            XoEngineExecReturnReal(context, result.payload.real);
            return;
        }
        // Takes over the reference that the evaluation returned, so it is released when the block
        // is left.
        XoAutoRef<XoValueHeader> value(result.payload.value);
        XoEngineExecReturn(context, value.get());
        return;
    }
    XoAutoRef<XoValueHeader> value;
    if (m_value == nullptr)
        value.reset(XoValueRetain(kXoEmptyString));
    else if (!context.evalExprAsValue(m_value, kXoExecErrorReturnValue, value.out()))
        return;
    switch (m_form) {
    case 1:
        XoEngineExecReturnValue(context, value.get());
        break;
    case 2:
        XoEngineExecReturnError(context, value.get());
        break;
    case 3: {
        XoAutoRef<XoValueHeader> url_result;
        // The second expression is evaluated before the return takes effect, so a failure in it
        // ends the statement with neither the result nor the variable changed by the code below.
        if (!context.evalExprAsValue(m_url_result, kXoExecErrorReturnValue, url_result.out())) return;
        XoEngineExecReturn(context, value.get());
        if (context.hasError()) return;
        XoVariable* variable = XoVariableEnsureGlobal(XoNAME("Xourlresult"));
        // Without a variable to write to, only the status is set; no error code is raised here.
        if (variable == nullptr) {
            context.status = kXoExecStatusError;
            return;
        }
        variable->setValue(url_result.get());
        break;
    }
    default:
        XoEngineExecReturn(context, value.get());
        break;
    }
}

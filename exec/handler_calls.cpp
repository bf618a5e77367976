// Handler calls: finding the private handler, binding the actual parameters and the call, to
// the private handler directly or as a message along the message path.
#include "exec/library_engine.h"
#include "foundation/values/value_record.h"
#include "network/network_services.h"
#include "objects/object.h"
#include "runtime/display.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "script/nodes/handler_call_nodes.h"
#include "script/parse/script_errors.h"

namespace {

// A handler run without an object (text evaluated outside any script): a fresh context over the
// handler's list.
uint32_t RunWithoutObject(XoScriptHandler* handler, XoParameter* parameters) {
    XoExecContext context(nullptr, handler->getHandlerList(), handler);
    return handler->execute(context, parameters);
}

// A call of a handler that is not private travels the message path from the running object:
// its own turn, its behaviors and its owners. Without an object only the running handler
// list can answer.
uint32_t SendMessage(XoExecContext& context, XoNameRef name, XoParameter* parameters, uint32_t kind) {
    if (context.object != nullptr)
        return context.object->handleMessage(kind, name, parameters, context.object);
    XoScriptHandler* handler;
    if (context.handlerList == nullptr ||
        context.handlerList->findHandler(kind, name, handler) != kXoExecStatusNormal)
        return kXoExecStatusNotHandled;
    return RunWithoutObject(handler, parameters);
}

} // namespace

void XoEngineFindHandler(XoExecContext& context, XoNameRef name, bool is_function,
                         XoScriptHandler*& r_handler) {
    XoScriptHandler* handler = nullptr;
    if (context.handlerList != nullptr &&
        context.handlerList->findHandler(is_function ? kXoHandlerKindFunction : kXoHandlerKindCommand, name,
                                         handler) == kXoExecStatusNormal) {
        r_handler = handler;
        return;
    }
    r_handler = nullptr;
}

bool XoEngineEvaluateParameters(XoExecContext& context, XoParameter* parameters, XoContainer** containers,
                                XoContainer* inline_containers, uint32_t inline_count, uint16_t line,
                                uint16_t column, bool is_function) {
    uint32_t next_container = 0;
    uint32_t next_inline = 0;
    for (XoParameter* parameter = parameters; parameter != nullptr; parameter = parameter->next) {
        XoExpression* expression = parameter->expression;
        XoVariableReference* root = expression != nullptr ? expression->rootVariable() : nullptr;
        if (root != nullptr) {
            // A container lets the callee bind the parameter by reference.
            XoContainer* container = nullptr;
            bool filled = false;
            if (static_cast<XoExpression*>(root) == expression && next_inline < inline_count) {
                container = &inline_containers[next_inline++];
                filled = root->fillContainer(context, *container);
            } else {
                filled = expression->evalContainer(context, container);
            }
            if (filled) {
                containers[next_container++] = container;
                parameter->setContainer(container);
                continue;
            }
            if (context.hasError()) {
                context.line = line;
                context.column = column;
                context.raiseError(is_function ? kXoExecErrorFunctionParameter : kXoExecErrorCommandParameter,
                                   nullptr);
                return false;
            }
        }
        XoExecValue value = XoExecValueMakeNull();
        if (!parameter->evalExpressionTyped(context, value)) {
            context.line = line;
            context.column = column;
            context.raiseError(is_function ? kXoExecErrorFunctionParameter : kXoExecErrorCommandParameter,
                               nullptr);
            return false;
        }
        parameter->setTypedValue(value);
    }
    return true;
}

void XoEngineClearParameters(XoExecContext&, XoParameter* parameters) {
    for (XoParameter* parameter = parameters; parameter != nullptr; parameter = parameter->next)
        parameter->clear();
}

void XoEngineCallHandler(XoExecContext& context, XoScriptHandler* private_handler, XoParameter* parameters,
                         XoNameRef name, uint16_t line, uint16_t column, bool, bool is_function) {
    context.line = line;
    context.column = column;
    if (XoScreenPollAbort()) {
        context.raiseError(kXoExecErrorCallAborted, nullptr);
        return;
    }
    if (is_function) Xoexitall = false;
    // The call is in progress: the debugger's context stack holds it (the trace depth).
    bool pushed = XoDebuggerPushContext(context);
    uint16_t failure = is_function ? kXoExecErrorCallHandlerFailed : kXoExecErrorCommandFailed;
    uint32_t status;
    if (private_handler != nullptr) {
        status = context.object != nullptr ? context.object->execHandler(private_handler, parameters)
                                           : RunWithoutObject(private_handler, parameters);
        // A private handler is called directly: passing it on is a failure.
        if (status == kXoExecStatusError || status == kXoExecStatusPass) status = kXoExecStatusError;
    } else {
        uint32_t kind = is_function ? kXoHandlerKindFunction : kXoHandlerKindCommand;
        status = SendMessage(context, name, parameters, kind);
        if (status == kXoExecStatusNotHandled && XoNetworkUseLibraryFor(context, name, is_function))
            status = SendMessage(context, name, parameters, kind);
        bool handled = status == kXoExecStatusNormal || status == kXoExecStatusExitHandler ||
                       status == kXoExecStatusPass || status == kXoExecStatusExitToTop;
        if (!handled) status = kXoExecStatusError;
    }
    if (pushed) XoDebuggerPopContext();
    context.line = line;
    context.column = column;
    if (status == kXoExecStatusError) {
        context.raiseError(failure, name);
        return;
    }
    context.status = kXoExecStatusNormal;
}

// Message, timing and simulated-event statements.
#include "script/nodes/message_nodes.h"

#include "exec/library_engine.h"
#include "exec/library_interface_exec.h"
#include "exec/printer_settings.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "graphics/point_text.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/nodes/literal_node.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/function_ids.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"

#include <vector>

namespace {

// "with MODIFIERS" after a simulated event.
XoParseStatus ParseModifiers(XoScriptPoint& point, uint16_t& r_modifiers) {
    if (!XoSyntaxSkip(point, {"with"})) return kXoParseStatusNormal;
    return XoStatement::parseModifierKeys(point, r_modifiers);
}

// "[with] [button N]" before a simulated event.
XoParseStatus ParseButton(XoScriptPoint& point, uint16_t code, XoExpression*& r_button) {
    XoSyntaxSkip(point, {"with"});
    if (XoSyntaxSkip(point, {"button"})) return XoSyntaxExpression(point, code, r_button);
    return kXoParseStatusNormal;
}

// The words that name a target after the message: "to", "rel", "relative", "of", "on".
bool SkipTargetWord(XoScriptPoint& point) {
    if (XoSyntaxNext(point) != kXoParseStatusNormal) return false;
    const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableFactor);
    if (row != nullptr && (row->token_type == kXoFactorTypeTo || row->token_type == kXoFactorTypeOf))
        return true;
    point.backUp();
    return false;
}

// A list of points "x,y" (pairs of numbers); a coordinate that is no number raises 329.
bool ParsePoints(XoExecContext& context, XoStringRef text, std::vector<XoPoint>& r_points) {
    XoPoint* points = nullptr;
    uint32_t count = 0;
    bool read = XoStringToPointList(points, count, text);
    if (read) r_points.assign(points, points + count);
    XoMemoryDelete(points);
    if (!read || r_points.empty()) {
        XoErrorReset();
        context.raiseError(kXoExecErrorMovePoint, nullptr);
        return false;
    }
    return true;
}

// Evaluates each parameter into its own value (handed over by value); false, with the values
// released again, when one fails.
bool EvaluateParameters(XoExecContext& context, XoParameter* parameters) {
    for (XoParameter* parameter = parameters; parameter != nullptr; parameter = parameter->next) {
        XoExecValue value = XoExecValueMakeNull();
        if (!parameter->evalExpressionTyped(context, value)) {
            XoEngineClearParameters(context, parameters);
            return false;
        }
        parameter->setTypedValue(value);
    }
    return true;
}

} // namespace

// Send and call.

XoMessageNameCache::~XoMessageNameCache() {
    XoValueRelease(text);
    XoValueRelease(name);
}

XoSendStatement::~XoSendStatement() {
    delete m_message;
    delete m_type;
    delete m_target;
    delete m_delay;
}

XoParseStatus XoSendStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    m_unit = kXoFunctionIdTick;
    if (m_send && XoSyntaxSkip(point, {"script"})) {
        XoSyntaxTryExpression(point, m_message);
        if (m_message != nullptr)
            m_script = true;
        else
            point.backUp();
    }
    if (m_message == nullptr &&
        XoSyntaxExpression(point, kXoParseErrorSendMessage, m_message) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // Without a target the message goes to the running object, now or after the time suffix.
    if (!SkipTargetWord(point))
        return m_script ? kXoParseStatusNormal : parseOptionalTime(point, m_delay, m_unit);
    if (XoSyntaxSkip(point, {"program", "process", "application"})) {
        m_program = true;
        if (XoSyntaxExpression(point, kXoParseErrorSendTarget, m_delay) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (XoSyntaxSkip(point, {"with"}) && !XoSyntaxSkip(point, {"reply"}) &&
            XoSyntaxExpression(point, kXoParseErrorSendType, m_type) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (XoSyntaxSkip(point, {"without"})) {
            XoSyntaxSkip(point, {"reply"});
            XoSyntaxSkip(point, {"waiting"});
            m_wait = false;
        }
        return kXoParseStatusNormal;
    }
    if (XoSyntaxChunk(point, kXoParseErrorSendTarget, m_target) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (m_script && !XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorSendScriptEnd);
    return parseOptionalTime(point, m_delay, m_unit);
}

void XoSendStatement::exec(XoExecContext& context) {
    if (m_program) {
        XoAutoRef<XoString> message, program, type;
        if (!context.evalExprAsString(m_message, kXoExecErrorSendFailed, message.out()) ||
            !context.evalExprAsString(m_delay, kXoExecErrorSendProgram, program.out()) ||
            !context.evalExprAsStringOrNull(m_type, kXoExecErrorSendFailed, type.out()))
            return;
        XoEngineExecSendToProgram(context, message.get(), program.get(), type.get(), m_wait);
        return;
    }
    XoAutoRef<XoString> message;
    // A literal text, or a variable holding one, is the message as it stands.
    XoValueRef lent = XoExpressionLentValue(m_message, context);
    if (lent != nullptr && XoValueGetTypeCode(lent) == kXoValueTypeCodeString)
        message.reset(XoValueRetainAs(static_cast<XoStringRef>(lent)));
    else if (!context.evalExprAsString(m_message, kXoExecErrorSendFailed, message.out()))
        return;
    XoObjectPtr target{nullptr, 0};
    if (m_target != nullptr && !XoStatementResolveObject(context, m_target, kXoExecErrorSendTarget, target))
        return;
    XoObjectPtr* to = m_target != nullptr ? &target : nullptr;
    if (m_delay == nullptr) {
        context.line = line;
        context.column = column;
        if (m_script)
            XoEngineExecSendScript(context, message.get(), to);
        else if (m_send)
            XoEngineExecSend(context, message.get(), to, &m_names);
        else
            XoEngineExecCall(context, message.get(), to, &m_names);
        return;
    }
    double delay = 0;
    if (!context.evalExprAsReal(m_delay, kXoExecErrorSendDelay, delay)) return;
    XoEngineExecSendInTime(context, message.get(), target.object, target.part, delay, m_unit);
}

// Dispatch.

XoDispatchStatement::~XoDispatchStatement() {
    delete m_message;
    delete m_target;
    XoParameterListDelete(m_parameters);
}

XoParseStatus XoDispatchStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"function"}))
        m_function = true;
    else
        XoSyntaxSkip(point, {"command", "on"});
    if (XoSyntaxExpression(point, kXoParseErrorDispatchMessage, m_message) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"to"}) &&
        XoSyntaxChunk(point, kXoParseErrorDispatchTarget, m_target) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"with"})) {
        if (XoSyntaxAtEnd(point) || parseParameterList(point, m_parameters) != kXoParseStatusNormal)
            return XoSyntaxFail(point, kXoParseErrorDispatchParameters);
    }
    return kXoParseStatusNormal;
}

void XoDispatchStatement::exec(XoExecContext& context) {
    XoAutoRef<XoName> message;
    if (!context.evalExprAsName(m_message, kXoExecErrorDispatchMessage, message.out())) return;
    XoObjectPtr target{nullptr, 0};
    if (m_target != nullptr &&
        !XoStatementResolveObject(context, m_target, kXoExecErrorDispatchTarget, target))
        return;
    // The parameters are handed over evaluated, by value.
    if (!EvaluateParameters(context, m_parameters)) return;
    context.line = line;
    context.column = column;
    XoEngineExecDispatch(context, m_function ? 2 : 1, message.get(), m_target != nullptr ? &target : nullptr,
                         m_parameters);
    XoEngineClearParameters(context, m_parameters);
}

// Log.

XoLogStatement::~XoLogStatement() {
    XoParameterListDelete(m_parameters);
}

XoParseStatus XoLogStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxAtEnd(point)) return kXoParseStatusNormal;
    if (parseParameterList(point, m_parameters) != kXoParseStatusNormal)
        return XoSyntaxFail(point, kXoParseErrorCommandParameters);
    return kXoParseStatusNormal;
}

void XoLogStatement::exec(XoExecContext& context) {
    // The parameters are handed over evaluated, as dispatch hands them.
    if (!EvaluateParameters(context, m_parameters)) return;
    context.line = line;
    context.column = column;
    XoEngineExecLog(context, m_parameters);
    XoEngineClearParameters(context, m_parameters);
}

// Cancel.

XoCancelStatement::~XoCancelStatement() {
    delete m_id;
}

XoParseStatus XoCancelStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"printing"})) return kXoParseStatusNormal;
    return XoSyntaxExpression(point, kXoParseErrorCancel, m_id);
}

void XoCancelStatement::exec(XoExecContext& context) {
    if (m_id == nullptr) {
        XoPrintingExecCancelPrinting(context);
        return;
    }
    int32_t id = 0;
    if (!context.evalExprAsInteger(m_id, kXoExecErrorCancelId, id)) return;
    XoEngineExecCancelMessage(context, static_cast<uint32_t>(id));
}

// Beep.

XoBeepStatement::~XoBeepStatement() {
    delete m_count;
}

XoParseStatus XoBeepStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoSyntaxTryExpression(point, m_count);
    return kXoParseStatusNormal;
}

void XoBeepStatement::exec(XoExecContext& context) {
    uint32_t count = 1;
    if (!context.evalExprAsUnsignedOr(m_count, 1, kXoExecErrorBeepCount, count)) return;
    XoInterfaceExecBeep(context, static_cast<int32_t>(count));
}

// Breakpoint.

void XoBreakpointStatement::exec(XoExecContext& context) {
    XoDebuggingExecBreakpoint(context, line, column);
}

// Type.

XoTypeStatement::~XoTypeStatement() {
    delete m_text;
}

XoParseStatus XoTypeStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxExpression(point, kXoParseErrorTypeText, m_text) != kXoParseStatusNormal)
        return kXoParseStatusError;
    return ParseModifiers(point, m_modifiers);
}

void XoTypeStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> text;
    if (!context.evalExprAsString(m_text, kXoExecErrorTypeText, text.out())) return;
    XoInterfaceExecType(context, text.get(), m_modifiers);
}

// Click and drag.

XoClickStatement::~XoClickStatement() {
    delete m_button;
    delete m_point;
}

XoParseStatus XoClickStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (ParseButton(point, kXoParseErrorClickButton, m_button) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"at"})) return XoSyntaxFail(point, kXoParseErrorClickAt);
    if (XoSyntaxExpression(point, kXoParseErrorClickPoint, m_point, false, true) != kXoParseStatusNormal)
        return kXoParseStatusError;
    return ParseModifiers(point, m_modifiers);
}

void XoClickStatement::exec(XoExecContext& context) {
    uint32_t button = 1;
    XoPoint at{};
    if (!context.evalExprAsUnsignedOr(m_button, 1, kXoExecErrorClickButton, button) ||
        !context.evalExprAsPoint(m_point, kXoExecErrorClickPoint, at))
        return;
    XoInterfaceExecClickAt(context, button, at, m_modifiers);
}

XoDragStatement::~XoDragStatement() {
    delete m_button;
    delete m_from;
    delete m_to;
}

XoParseStatus XoDragStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (ParseButton(point, kXoParseErrorDragButton, m_button) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"from"})) return XoSyntaxFail(point, kXoParseErrorDragFromWord);
    if (XoSyntaxExpression(point, kXoParseErrorDragFrom, m_from, false, true) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"to"})) return XoSyntaxFail(point, kXoParseErrorDragToWord);
    if (XoSyntaxExpression(point, kXoParseErrorDragTo, m_to, false, true) != kXoParseStatusNormal)
        return kXoParseStatusError;
    return ParseModifiers(point, m_modifiers);
}

void XoDragStatement::exec(XoExecContext& context) {
    uint32_t button = 1;
    XoPoint from{}, to{};
    if (!context.evalExprAsUnsignedOr(m_button, 1, kXoExecErrorDragButton, button) ||
        !context.evalExprAsPoint(m_from, kXoExecErrorDragFrom, from) ||
        !context.evalExprAsPoint(m_to, kXoExecErrorDragTo, to))
        return;
    XoInterfaceExecDrag(context, button, from, to, m_modifiers);
}

// Move.

XoMoveStatement::~XoMoveStatement() {
    delete m_object;
    delete m_from;
    delete m_to;
    delete m_duration;
}

XoParseStatus XoMoveStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    m_unit = kXoFunctionIdTick;
    if (XoSyntaxChunk(point, kXoParseErrorMoveObject, m_object) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"from"}) &&
        XoSyntaxExpression(point, kXoParseErrorMoveFrom, m_from, false, true) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"relative", "rel"}))
        m_relative = true;
    else if (!XoSyntaxSkip(point, {"to"}))
        return XoSyntaxFail(point, kXoParseErrorMoveTo);
    // Points are written as they are read: "100,100" (or a list of them) without quotes.
    if (XoSyntaxExpression(point, kXoParseErrorMoveDestination, m_to, false, true) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (parseOptionalTime(point, m_duration, m_unit) != kXoParseStatusNormal) return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"without"})) {
        if (XoSyntaxSkip(point, {"messages"}))
            m_messages = false;
        else if (XoSyntaxSkip(point, {"waiting"}))
            m_waiting = false;
        else
            return XoSyntaxFail(point, kXoParseErrorMoveWithout);
    }
    return kXoParseStatusNormal;
}

void XoMoveStatement::exec(XoExecContext& context) {
    XoObjectPtr object{nullptr, 0};
    if (!XoStatementResolveObject(context, m_object, kXoExecErrorMoveObject, object)) return;
    double duration = 0;
    if (!context.evalExprAsRealOr(m_duration, 0, kXoExecErrorMoveDuration, duration)) return;
    if (m_from == nullptr) {
        XoAutoRef<XoString> text;
        std::vector<XoPoint> points;
        if (!context.evalExprAsString(m_to, kXoExecErrorMoveDestination, text.out()) ||
            !ParsePoints(context, text.get(), points))
            return;
        XoInterfaceExecMoveObjectAlongPoints(context, object, points.data(),
                                             static_cast<uint32_t>(points.size()), m_relative, duration,
                                             m_unit, m_waiting, m_messages);
        return;
    }
    XoPoint points[2]{};
    if (!context.evalExprAsPoint(m_to, kXoExecErrorMoveDestination, points[1]) ||
        !context.evalExprAsPoint(m_from, kXoExecErrorMoveStart, points[0]))
        return;
    XoInterfaceExecMoveObjectBetween(context, object, points, 2, m_relative, duration, m_unit, m_waiting,
                                     m_messages);
}

// Reply and request.

XoReplyStatement::~XoReplyStatement() {
    delete m_text;
    delete m_keyword;
}

XoParseStatus XoReplyStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    m_error = XoSyntaxSkip(point, {"error", "dialog"});
    if (XoSyntaxExpression(point, kXoParseErrorReplyText, m_text) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"with"})) {
        XoSyntaxSkip(point, {"keyword"});
        if (XoSyntaxExpression(point, kXoParseErrorReplyKeyword, m_keyword, true) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoReplyStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> text, keyword;
    if (!context.evalExprAsString(m_text, kXoExecErrorReplyText, text.out())) return;
    if (m_error) {
        XoEngineExecReplyError(context, text.get(), nullptr);
        return;
    }
    if (!context.evalExprAsStringOrNull(m_keyword, kXoExecErrorReplyKeyword, keyword.out())) return;
    XoEngineExecReply(context, text.get(), keyword.get());
}

XoRequestStatement::~XoRequestStatement() {
    delete m_expression;
    delete m_program;
}

XoParseStatus XoRequestStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"appleevent", "ae"})) {
        XoParseStatus read = XoSyntaxNext(point);
        if (read != kXoParseStatusNormal) return XoSyntaxFail(point, kXoParseErrorRequestNoItem);
        const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableAppleEvent);
        if (row == nullptr || row->code < 2) return XoSyntaxFail(point, kXoParseErrorRequestItem);
        m_item = row->code;
        if (XoSyntaxSkip(point, {"with"})) {
            XoSyntaxSkip(point, {"keyword"});
            return XoSyntaxExpression(point, kXoParseErrorRequestExpression, m_expression);
        }
        return kXoParseStatusNormal;
    }
    if (XoSyntaxExpression(point, kXoParseErrorRequestExpression, m_expression) != kXoParseStatusNormal)
        return kXoParseStatusError;
    XoSyntaxSkip(point, {"from"});
    XoSyntaxSkip(point, {"of"});
    XoSyntaxSkip(point, {"program"});
    return XoSyntaxExpression(point, kXoParseErrorRequestProgram, m_program);
}

void XoRequestStatement::exec(XoExecContext& context) {
    if (m_item != 0) {
        XoAutoRef<XoString> keyword;
        if (!context.evalExprAsStringOrNull(m_expression, kXoExecErrorRequestKeyword, keyword.out())) return;
        XoEngineExecRequestAppleEventData(context, m_item, keyword.get());
        return;
    }
    XoAutoRef<XoString> expression, program;
    if (!context.evalExprAsString(m_expression, kXoExecErrorRequestExpression, expression.out()) ||
        !context.evalExprAsString(m_program, kXoExecErrorRequestProgram, program.out()))
        return;
    XoEngineExecRequestFromProgram(context, expression.get(), program.get());
}

// "put", "get", "set" and server text.
#include "script/nodes/put_get_set_nodes.h"

#include "exec/library_engine.h"
#include "exec/library_security.h"
#include "exec/library_services.h"
#include "exec/library_strings.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/concat_text.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/stack_guard.h"
#include "script/interpreter/variables.h"
#include "script/nodes/operator_nodes.h"
#include "script/nodes/property_node.h"
#include "script/parse/script_errors.h"

#include <cmath>
#include <new>
#include <typeinfo>

namespace {

// The message-box modes of the put routine.
enum : uint32_t {
    kMessageInto = 1,
    kMessageAfter = 2,
    kMessageBefore = 3,
    kMessagePut = 4,
};

const XoKeywordRow* ServerOutputRow(const XoScriptPoint& point) {
    const XoKeywordRow* row;
    return point.lookupKeyword(kXoKeywordTableServerOutput, row) == kXoParseStatusNormal ? row : nullptr;
}

// Whether the current token is a server output word of the given code.
bool IsServerWord(const XoScriptPoint& point, uint32_t code) {
    const XoKeywordRow* row = ServerOutputRow(point);
    return row != nullptr && row->code == code;
}

// Reads the next token and consumes it when it is the word; otherwise the position is left as
// it was (a line end or the end of the text is never consumed by reading it).
bool SkipWord(XoScriptPoint& point, const char* word) {
    uint32_t type;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusNormal && point.tokenIsCString(word)) return true;
    if (read == kXoParseStatusNormal) point.backUp();
    return false;
}

enum : uint32_t { kWordNew = 3, kWordUnicode = 4, kWordSecure = 5, kWordHttpOnly = 6 };

// Reads a single factor that a comma ends.
bool ParseFactor(XoScriptPoint& point, XoExpression*& r_expression) {
    return point.parseExpression(true, false, r_expression) == kXoParseStatusNormal;
}

} // namespace

// Put.

XoPutStatement::~XoPutStatement() {
    delete m_value;
    delete m_destination;
    delete m_cookie_name;
    delete m_cookie_path;
    delete m_cookie_domain;
    delete m_cookie_expiry;
}

XoParseStatus XoPutStatement::parseCookie(XoScriptPoint& point) {
    m_form = kXoPutFormCookie;
    if (!ParseFactor(point, m_cookie_name)) return kXoParseStatusError;
    struct Clause {
        const char* word;
        XoExpression** slot;
    };
    for (const Clause& clause : {Clause{"for", &m_cookie_path}, Clause{"on", &m_cookie_domain}}) {
        if (SkipWord(point, clause.word) && !ParseFactor(point, *clause.slot)) return kXoParseStatusError;
    }
    SkipWord(point, "with");
    if (!ParseFactor(point, m_value)) return kXoParseStatusError;
    if (SkipWord(point, "until") && !ParseFactor(point, m_cookie_expiry)) return kXoParseStatusError;
    return kXoParseStatusNormal;
}

XoParseStatus XoPutStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusNormal && IsServerWord(point, kWordSecure)) {
        m_secure = true;
        read = point.nextToken(type);
    }
    if (read == kXoParseStatusNormal && IsServerWord(point, kWordHttpOnly)) {
        m_httponly = true;
        read = point.nextToken(type);
    }
    if (read == kXoParseStatusNormal && IsServerWord(point, kXoPutFormCookie)) {
        if (parseCookie(point) != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorPutValue, point);
            return kXoParseStatusError;
        }
        return kXoParseStatusNormal;
    }
    if (m_secure || m_httponly) {
        Xoparseerrors.add(kXoParseErrorPut, point);
        return kXoParseStatusError;
    }
    if (read == kXoParseStatusNormal && IsServerWord(point, kWordNew)) {
        XoParseStatus after_new = point.nextToken(type);
        if (after_new == kXoParseStatusNormal && IsServerWord(point, kXoPutFormHeader)) {
            m_form = kXoPutFormNewHeader;
            if (point.parseExpression(false, true, m_value) != kXoParseStatusNormal) {
                Xoparseerrors.add(kXoParseErrorPutValue, point);
                return kXoParseStatusError;
            }
            return kXoParseStatusNormal;
        }
        // "new" without "header" is read again as the start of the value.
        if (after_new == kXoParseStatusNormal) point.backUp();
        point.backUp();
        read = point.nextToken(type);
    }
    if (read == kXoParseStatusNormal && IsServerWord(point, kWordUnicode)) {
        m_unicode = true;
        read = point.nextToken(type);
    }
    const XoKeywordRow* row = read == kXoParseStatusNormal ? ServerOutputRow(point) : nullptr;
    if (row != nullptr && row->token_type == kXoFactorTypePreposition) {
        m_form = row->code;
        if (m_unicode && (m_form == kXoPutFormHeader || m_form == kXoPutFormBinary)) {
            Xoparseerrors.add(kXoParseErrorPut, point);
            return kXoParseStatusError;
        }
    } else if (read == kXoParseStatusNormal) {
        point.backUp();
    }
    if (point.parseExpression(false, true, m_value) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorPutValue, point);
        return kXoParseStatusError;
    }
    if (m_form != kXoPutFormMessage) return kXoParseStatusNormal;

    read = point.nextToken(type);
    if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) return kXoParseStatusNormal;
    // A structure word ("else" of a one-line "if") ends the statement.
    const XoKeywordRow* structure;
    if (read == kXoParseStatusNormal &&
        point.lookupKeyword(kXoKeywordTableCommand, structure) == kXoParseStatusNormal &&
        structure->token_type != kXoFactorTypeCommand) {
        point.backUp();
        return kXoParseStatusNormal;
    }
    const XoKeywordRow* preposition;
    if (read != kXoParseStatusNormal ||
        point.lookupKeyword(kXoKeywordTableFactor, preposition) != kXoParseStatusNormal ||
        preposition->token_type != kXoFactorTypePreposition ||
        (preposition->code != kXoPutFormAfter && preposition->code != kXoPutFormBefore &&
         preposition->code != kXoPutFormInto)) {
        Xoparseerrors.add(kXoParseErrorPut, point);
        return kXoParseStatusError;
    }
    m_form = preposition->code;
    // "message", "msg" or "message box" is the message box itself.
    const XoKeywordRow* part;
    read = point.nextToken(type);
    if (read == kXoParseStatusNormal &&
        point.lookupKeyword(kXoKeywordTableWindowPart, part) == kXoParseStatusNormal && part->code == 9 &&
        !point.tokenIsCString("box")) {
        SkipWord(point, "box");
        // The message box: no destination, the form stays the preposition.
        return kXoParseStatusNormal;
    }
    if (read == kXoParseStatusNormal) point.backUp();
    m_destination = new (std::nothrow) XoChunk(true);
    if (m_destination == nullptr) {
        XoErrorThrowOutOfMemory();
        return kXoParseStatusError;
    }
    if (m_destination->parse(point, false) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorPutDestination, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoPutStatement::execCookie(XoExecContext& context) {
    XoAutoRef<XoString> name;
    XoAutoRef<XoString> value;
    XoAutoRef<XoString> path;
    XoAutoRef<XoString> domain;
    uint32_t expiry = 0;
    if (!context.evalExprAsString(m_cookie_name, kXoExecErrorPutMessage, name.out()) ||
        !context.evalExprAsString(m_value, kXoExecErrorPutMessage, value.out()) ||
        (m_cookie_expiry != nullptr &&
         !context.evalExprAsUnsigned(m_cookie_expiry, kXoExecErrorPutMessage, expiry)) ||
        !context.evalExprAsStringOr(m_cookie_path, kXoEmptyString, kXoExecErrorPutMessage, path.out()) ||
        !context.evalExprAsStringOr(m_cookie_domain, kXoEmptyString, kXoExecErrorPutMessage, domain.out()))
        return;
    XoServerExecPutCookie(context, name.get(), value.get());
}

// "put A & B after v" for a whole variable: the two texts go onto the variable's string without
// the joined string being made first. False when this does not apply (nothing evaluated).
bool XoPutStatement::putJoinAfter(XoExecContext& context) {
    // The form of the statement is asked once.
    if (m_join_after < 0)
        m_join_after = m_destination != nullptr && m_value != nullptr && m_destination->isWholeVariable() &&
                               typeid(*m_value) == typeid(XoConcatOperator)
                           ? 1
                           : 0;
    if (m_join_after == 0 || XoStackIsExhaustedForNesting()) return false;
    XoVariable* target = XoExpressionWholeVariable(m_destination->destVariable, context);
    if (target == nullptr) return false;
    XoConcatText text;
    if (!static_cast<XoConcatOperator*>(m_value)->appendText(context, text)) {
        // What the evaluation of the value adds on failure.
        Xoexecerrors.addAt(kXoExecErrorPutValue, context.line, context.column);
        context.status = kXoExecStatusError;
        return true;
    }
    if (target->appendConcatInPlace(context, text) || context.hasError()) return true;
    // Any other value: the put of the joined value, as it would have been made.
    bool as_data = text.dataPieces() == 2;
    XoValueRef joined = nullptr;
    if (!text.makeValue(as_data, joined)) {
        XoStringsEvalConcatenateFailed(context);
        return true;
    }
    XoExecValue value = XoExecValueMakeNull();
    if (as_data) {
        value.payload.data = static_cast<XoDataRef>(joined);
        value.type = kXoExecValueTypeData;
    } else {
        value.payload.string = static_cast<XoStringRef>(joined);
        value.type = kXoExecValueTypeString;
    }
    if (!XoExpressionPutTypedValue(m_destination->destVariable, context, value, kXoPutModeAfter) &&
        !context.hasError())
        context.raiseError(kXoExecErrorPutValue, nullptr);
    return true;
}

void XoPutStatement::exec(XoExecContext& context) {
    if (m_form == kXoPutFormCookie) {
        execCookie(context);
        return;
    }
    if (m_form == kXoPutFormAfter && putJoinAfter(context)) return;
    XoExecValue value = XoExecValueMakeNull();
    if (!context.evalExprToExecValue(m_value, kXoExecErrorPutValue, value)) return;
    if (m_destination != nullptr) {
        uint32_t mode = m_form == kXoPutFormAfter    ? kXoPutModeAfter
                        : m_form == kXoPutFormBefore ? kXoPutModeBefore
                                                     : kXoPutModeInto;
        // A whole variable (or an element of one) takes the typed value; anything else is a
        // chunk's put.
        if (m_whole_variable < 0) m_whole_variable = m_destination->isWholeVariable() ? 1 : 0;
        if (m_whole_variable == 1) {
            if (!XoExpressionPutTypedValue(m_destination->destVariable, context, value, mode) &&
                !context.hasError())
                context.raiseError(kXoExecErrorPutValue, nullptr);
            return;
        }
        m_destination->putExecValue(context, value, mode);
        return;
    }
    bool as_data = m_unicode &&
                   (m_form == kXoPutFormMessage || m_form == kXoPutFormContent || m_form == kXoPutFormMarkup);
    if (!XoExecValueConvertInPlace(context, value, as_data ? kXoExecValueTypeData : kXoExecValueTypeString)) {
        context.raiseError(kXoExecErrorPutConvert, nullptr);
        return;
    }
    XoAutoRef<XoValueHeader> held(value.payload.value);
    switch (m_form) {
    case kXoPutFormMessage:
        if (as_data)
            XoEngineExecPutUnicodeIntoMessage(context, reinterpret_cast<XoDataRef>(held.get()));
        else
            XoEngineExecPutIntoMessage(context, reinterpret_cast<XoStringRef>(held.get()));
        break;
    case kXoPutFormInto:
        XoEngineExecPutIntoMessageWithMode(context, reinterpret_cast<XoStringRef>(held.get()), kMessageInto);
        break;
    case kXoPutFormAfter:
        XoEngineExecPutIntoMessageWithMode(context, reinterpret_cast<XoStringRef>(held.get()), kMessageAfter);
        break;
    case kXoPutFormBefore:
        XoEngineExecPutIntoMessageWithMode(context, reinterpret_cast<XoStringRef>(held.get()),
                                           kMessageBefore);
        break;
    default:
        // Headers, content, markup and binary output belong to a server, which this engine is not.
        context.raiseError(kXoExecErrorPutMessage, nullptr);
        break;
    }
}

// Get.

XoGetStatement::~XoGetStatement() {
    delete m_value;
}

XoParseStatus XoGetStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (point.parseExpression(false, true, m_value) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorGet, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoGetStatement::exec(XoExecContext& context) {
    XoExecValue value = XoExecValueMakeNull();
    if (!context.evalExprToExecValue(m_value, kXoExecErrorGet, value)) return;
    XoEngineExecGet(context, value);
}

// Set.

XoSetStatement::~XoSetStatement() {
    delete m_property;
    delete m_value;
}

XoParseStatus XoSetStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusError) {
        Xoparseerrors.add(kXoParseErrorSetToken, point);
        return kXoParseStatusError;
    }
    if (read == kXoParseStatusNormal) point.backUp();
    point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeThe, 0);
    // The target always parses as if "the" had been written.
    m_property = new (std::nothrow) XoProperty();
    if (m_property == nullptr) {
        XoErrorThrowOutOfMemory();
        return kXoParseStatusError;
    }
    if (m_property->parse(point, true) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorSetProperty, point);
        return kXoParseStatusError;
    }
    if (point.nextToken(type) != kXoParseStatusNormal || !point.tokenIsCString("to")) {
        Xoparseerrors.add(kXoParseErrorSetTo, point);
        return kXoParseStatusError;
    }
    if (point.parseExpression(false, true, m_value) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorSetValue, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

// "set the cX of me to the cX of me + 1" while no handler can answer: the number stored is read
// through the destination (the same element) and the step taken as the operator takes it, without
// its node and the typed evaluation; the result goes on as the computed real. False, with nothing
// done, for any other value and whenever the value must be evaluated (no number stored, a handler
// that may answer, a result the operator refuses with its error).
bool XoSetStatement::stepStoredReal(XoExecContext& context, XoExecValue& r_computed) {
    if (m_step_form == 0) {
        m_step_form = 3;
        bool plus = m_value != nullptr && XoNodeIsExactly<XoPlusOperator>(m_value);
        bool minus = m_value != nullptr && XoNodeIsExactly<XoMinusOperator>(m_value);
        if ((plus || minus) && m_value->left != nullptr && m_value->right != nullptr &&
            XoNodeIsExactly<XoProperty>(m_value->left) &&
            m_property->isSamePlainCustomAs(*static_cast<XoProperty*>(m_value->left)) &&
            m_value->right->getConstantReal(m_step))
            m_step_form = plus ? 1 : 2;
    }
    if (m_step_form == 3 || XoStackIsExhaustedForNesting()) return false;
    double stored = 0;
    if (!m_property->peekStoredReal(context, stored)) return false;
    double result = m_step_form == 1 ? stored + m_step : stored - m_step;
    if (!std::isfinite(result) && std::isfinite(stored) && std::isfinite(m_step)) return false;
    // Where reading the operand leaves the position.
    context.line = m_value->left->line;
    context.column = m_value->left->column;
    r_computed.payload.real = result;
    r_computed.type = kXoExecValueTypeReal;
    return true;
}

void XoSetStatement::exec(XoExecContext& context) {
    XoExecValue computed = XoExecValueMakeNull();
    bool stepped = stepStoredReal(context, computed);
    if (!stepped && !context.evalExprAsValueOrReal(m_value, kXoExecErrorSetValue, computed)) return;
    if (computed.type == kXoExecValueTypeReal) {
        // A number computed for a custom property whose old number nothing else holds takes
        // its place without a new number being made; a step of a number that could not be read
        // in place (a handler may answer) is not tried again.
        if ((stepped || m_step_form == 3) && m_property->setRealInPlace(context, computed.payload.real)) {
            context.clearResult();
            return;
        }
        if (!XoExecValueConvertInPlace(context, computed, kXoExecValueTypeValue) || context.hasError()) {
            XoExecValueRelease(computed);
            Xoexecerrors.addAt(kXoExecErrorSetValue, context.line, context.column);
            context.status = kXoExecStatusError;
            return;
        }
    }
    XoAutoRef<XoValueHeader> value(computed.payload.value);
    context.clearResult();
    m_property->set(context, value.get());
    if (context.hasError()) Xoexecerrors.addAt(kXoExecErrorSetFailed, line, column);
}

// Server text.

XoServerTextStatement::~XoServerTextStatement() {
    XoValueRelease(m_text);
}

XoParseStatus XoServerTextStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoStringRef text = point.getTokenString();
    if (text == nullptr) return kXoParseStatusError;
    m_text = XoValueRetainAs(text);
    return kXoParseStatusNormal;
}

void XoServerTextStatement::exec(XoExecContext& context) {
    XoEngineExecPutIntoMessage(context, m_text);
    if (context.hasError()) Xoexitall = true;
}

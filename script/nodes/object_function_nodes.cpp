// Functions that name an object.
#include "script/nodes/object_function_nodes.h"
#include "script/nodes/function_evaluation.h"

#include "exec/library_engine.h"
#include "exec/library_graphics.h"
#include "exec/library_interface_query.h"
#include "exec/library_types.h"
#include "foundation/values/error.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_errors.h"

#include <new>

namespace {

using namespace XoFunctionEvaluation;

XoParseStatus Fail(uint16_t code, XoScriptPoint& point) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

// Reads the next token; true when it has the type (it is then consumed), else steps back.
bool SkipToken(XoScriptPoint& point, uint32_t token_type) {
    uint32_t type = 0;
    XoParseStatus status = point.nextToken(type);
    if (status == kXoParseStatusNormal && type == token_type) return true;
    if (status == kXoParseStatusNormal) point.backUp();
    return false;
}

bool SkipOf(XoScriptPoint& point, XoParseStatus& r_status) {
    r_status = point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeOf, 0);
    return r_status == kXoParseStatusNormal;
}

// Parses an object chunk into r_chunk; false (r_chunk holding what was read, for the caller to
// delete) when it does not parse.
bool ParseObjectChunk(XoScriptPoint& point, XoChunk*& r_chunk) {
    r_chunk = new (std::nothrow) XoChunk(false);
    if (r_chunk == nullptr) {
        XoErrorThrowOutOfMemory();
        return false;
    }
    return r_chunk->parse(point, false) == kXoParseStatusNormal;
}

// A single factor into r_expression; false when it does not parse.
bool ParseFactor(XoScriptPoint& point, XoExpression*& r_expression) {
    return point.parseExpression(true, false, r_expression) == kXoParseStatusNormal;
}

// ")" or "," ending an argument list: 125 for anything else.
XoParseStatus CloseList(XoScriptPoint& point) {
    uint32_t type = 0;
    if (point.nextToken(type) == kXoParseStatusNormal &&
        (type == kXoTokenTypeRightParen || type == kXoTokenTypeComma))
        return kXoParseStatusNormal;
    return Fail(kXoParseErrorArgumentCount, point);
}

template <typename T> void Keep(XoExecContext& context, T result, XoExecValue& r_value) {
    if (context.hasError()) {
        Drop(result);
        return;
    }
    Store(r_value, result);
}

} // namespace

bool XoFunctionResolveObject(XoExecContext& context, XoChunk* chunk, uint16_t code, XoObject*& r_object,
                             uint32_t& r_part) {
    XoObjectPtr found{nullptr, 0};
    if (chunk == nullptr || !chunk->getObject(context, found) || found.object == nullptr) {
        // The lookup has set the error status; the function adds its own code when it has one.
        context.status = kXoExecStatusError;
        if (code != 0) context.raiseError(code, nullptr);
        return false;
    }
    r_object = found.object;
    r_part = found.part;
    return true;
}

// The object reader.

XoObjectArgumentFunction::~XoObjectArgumentFunction() {
    delete object;
}

XoParseStatus XoObjectArgumentFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    XoParseStatus status = kXoParseStatusNormal;
    if (SkipOf(point, status))
        return ParseObjectChunk(point, object) ? kXoParseStatusNormal
                                               : Fail(kXoParseErrorFunctionObject, point);
    if (status == kXoParseStatusError) return status;
    if (m_optional && the) return kXoParseStatusNormal;
    if (!SkipToken(point, kXoTokenTypeLeftParen)) return Fail(kXoParseErrorMissingLeftParen, point);
    if (m_optional && SkipToken(point, kXoTokenTypeRightParen)) return kXoParseStatusNormal;
    if (!ParseObjectChunk(point, object)) return Fail(kXoParseErrorFunctionObject, point);
    if (!SkipToken(point, kXoTokenTypeRightParen)) return Fail(kXoParseErrorArgumentCount, point);
    return kXoParseStatusNormal;
}

void XoExistsFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    bool exists = false;
    XoInterfaceEvalThereIsAnObject(context, object, exists);
    Store(r_value, exists);
}

void XoOwnerFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoObject* target = nullptr;
    uint32_t part = 0;
    if (!XoFunctionResolveObject(context, object, 0, target, part)) return;
    XoValueRef owner = nullptr;
    XoEngineEvalOwner(context, target, part, owner);
    Keep(context, owner, r_value);
}

void XoTextHeightSumFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoObject* target = nullptr;
    uint32_t part = 0;
    if (!XoFunctionResolveObject(context, object, kXoExecErrorTextHeightSumObject, target, part)) return;
    int32_t sum = 0;
    XoInterfaceEvalTextHeightSum(context, target, part, sum);
    Keep(context, sum, r_value);
}

namespace {

using SelectionOperation = void (*)(XoExecContext&, XoStringRef&);
using SelectionOfOperation = void (*)(XoExecContext&, XoObject*, uint32_t, XoStringRef&);

// The selection functions: the operation with the object when one is given, else the plain one.
void EvalSelection(XoExecContext& context, XoChunk* object, SelectionOperation plain, SelectionOfOperation of,
                   XoExecValue& r_value) {
    XoStringRef result = nullptr;
    if (object != nullptr) {
        XoObject* target = nullptr;
        uint32_t part = 0;
        if (!XoFunctionResolveObject(context, object, kXoExecErrorSelectionObject, target, part)) return;
        of(context, target, part, result);
    } else {
        plain(context, result);
    }
    Keep(context, result, r_value);
}

} // namespace

void XoSelectedChunkFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    EvalSelection(context, object, XoInterfaceEvalSelectedChunk, XoInterfaceEvalSelectedChunkOf, r_value);
}

void XoSelectedLineFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    EvalSelection(context, object, XoInterfaceEvalSelectedLine, XoInterfaceEvalSelectedLineOf, r_value);
}

void XoSelectedLocFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    EvalSelection(context, object, XoInterfaceEvalSelectedLoc, XoInterfaceEvalSelectedLocOf, r_value);
}

void XoSelectedTextFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    EvalSelection(context, object, XoInterfaceEvalSelectedText, XoInterfaceEvalSelectedTextOf, r_value);
}

// selectedButton.

XoSelectedButtonFunction::~XoSelectedButtonFunction() {
    delete family;
    delete object;
}

XoParseStatus XoSelectedButtonFunction::parse(XoScriptPoint& point, bool) {
    constexpr uint32_t kBackgroundCode = 3;
    constexpr uint32_t kCardCode = 5;
    initPosition(point);
    XoParseStatus status = kXoParseStatusNormal;
    if (!SkipOf(point, status))
        return status == kXoParseStatusError ? status : Fail(kXoParseErrorMissingOf, point);
    status = point.skipKeyword(kXoKeywordTableWindowPart, kXoFactorTypePlain, kBackgroundCode);
    if (status == kXoParseStatusError) return status;
    if (status == kXoParseStatusNormal) {
        isBackground = true;
    } else {
        status = point.skipKeyword(kXoKeywordTableWindowPart, kXoFactorTypePlain, kCardCode);
        if (status == kXoParseStatusError) return status;
    }
    status = point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeProperty, kXoPropertyIdFamily);
    if (status != kXoParseStatusNormal)
        return status == kXoParseStatusError ? status : Fail(kXoParseErrorSelectedButtonFamily, point);
    if (!ParseFactor(point, family)) return Fail(kXoParseErrorArgument, point);
    if (SkipOf(point, status))
        return ParseObjectChunk(point, object) ? kXoParseStatusNormal
                                               : Fail(kXoParseErrorSelectedButtonObject, point);
    return status == kXoParseStatusError ? status : kXoParseStatusNormal;
}

void XoSelectedButtonFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    int32_t number = 0;
    if (!context.evalExprAsInteger(family, kXoExecErrorSelectedButtonFamily, number)) return;
    XoStringRef result = nullptr;
    if (object != nullptr) {
        XoObject* target = nullptr;
        uint32_t part = 0;
        if (!XoFunctionResolveObject(context, object, kXoExecErrorSelectedButtonObject, target, part)) return;
        XoInterfaceEvalSelectedButtonOf(context, isBackground, number, target, part, result);
    } else {
        XoInterfaceEvalSelectedButton(context, isBackground, number, result);
    }
    Keep(context, result, r_value);
}

// intersect and within.

XoIntersectFunction::~XoIntersectFunction() {
    delete first;
    delete second;
    delete threshold;
}

XoParseStatus XoIntersectFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (!SkipToken(point, kXoTokenTypeLeftParen)) return Fail(kXoParseErrorMissingLeftParen, point);
    if (!ParseObjectChunk(point, first) || !SkipToken(point, kXoTokenTypeComma) ||
        !ParseObjectChunk(point, second))
        return Fail(kXoParseErrorIntersect, point);
    if (SkipToken(point, kXoTokenTypeComma) &&
        point.parseExpression(false, false, threshold) != kXoParseStatusNormal)
        return Fail(kXoParseErrorIntersect, point);
    if (!SkipToken(point, kXoTokenTypeRightParen)) return Fail(kXoParseErrorArgumentCount, point);
    return kXoParseStatusNormal;
}

void XoIntersectFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoObject* a = nullptr;
    XoObject* b = nullptr;
    uint32_t a_part = 0;
    uint32_t b_part = 0;
    if (!XoFunctionResolveObject(context, first, kXoExecErrorIntersectObject, a, a_part) ||
        !XoFunctionResolveObject(context, second, kXoExecErrorIntersectObject, b, b_part))
        return;
    bool result = false;
    if (threshold != nullptr) {
        XoAutoRef<XoString> text;
        if (!context.evalExprAsString(threshold, kXoExecErrorIntersectThreshold, text.out())) return;
        XoInterfaceEvalIntersectWithThreshold(context, a, a_part, b, b_part, text.get(), result);
    } else {
        XoInterfaceEvalIntersect(context, a, a_part, b, b_part, result);
    }
    Store(r_value, result);
}

XoWithinFunction::~XoWithinFunction() {
    delete object;
    delete location;
}

XoParseStatus XoWithinFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (!SkipToken(point, kXoTokenTypeLeftParen)) return Fail(kXoParseErrorMissingLeftParen, point);
    if (!ParseObjectChunk(point, object)) return Fail(kXoParseErrorWithinObject, point);
    if (!SkipToken(point, kXoTokenTypeComma) || !ParseFactor(point, location))
        return Fail(kXoParseErrorWithinPoint, point);
    if (!SkipToken(point, kXoTokenTypeRightParen)) return Fail(kXoParseErrorArgumentCount, point);
    return kXoParseStatusNormal;
}

void XoWithinFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoObject* target = nullptr;
    uint32_t part = 0;
    if (!XoFunctionResolveObject(context, object, kXoExecErrorWithinObject, target, part)) return;
    XoPoint where{};
    if (!context.evalExprAsPoint(location, kXoExecErrorWithinPoint, where)) return;
    bool result = false;
    XoInterfaceEvalWithin(context, target, part, where, result);
    Keep(context, result, r_value);
}

// value.

XoValueFunction::~XoValueFunction() {
    delete text;
    delete object;
}

XoParseStatus XoValueFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    if (the) {
        if (XoOneArgumentFunction::parseSingleArgument(*this, point, true, text) == kXoParseStatusNormal)
            return kXoParseStatusNormal;
        return Fail(kXoParseErrorValue, point);
    }
    if (!SkipToken(point, kXoTokenTypeLeftParen)) return Fail(kXoParseErrorMissingLeftParen, point);
    if (point.parseExpression(false, false, text) != kXoParseStatusNormal)
        return Fail(kXoParseErrorValue, point);
    if (SkipToken(point, kXoTokenTypeRightParen)) return kXoParseStatusNormal;
    if (!SkipToken(point, kXoTokenTypeComma)) return Fail(kXoParseErrorArgumentCount, point);
    if (!ParseObjectChunk(point, object)) return Fail(kXoParseErrorValueObject, point);
    return CloseList(point);
}

void XoValueFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> source;
    if (!context.evalExprAsStringOrNull(text, kXoExecErrorValueText, source.out())) return;
    XoValueRef result = nullptr;
    if (object != nullptr && source.get() != nullptr) {
        XoObject* target = nullptr;
        uint32_t part = 0;
        if (!XoFunctionResolveObject(context, object, kXoExecErrorValueObject, target, part)) return;
        XoEngineEvalValueWithObject(context, source.get(), target, part, result);
    } else {
        XoEngineEvalValue(context, source.get() != nullptr ? source.get() : kXoEmptyString, result);
    }
    Keep(context, result, r_value);
}

// measureText.

XoMeasureTextFunction::~XoMeasureTextFunction() {
    delete object;
    delete text;
    delete mode;
}

XoParseStatus XoMeasureTextFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (!SkipToken(point, kXoTokenTypeLeftParen)) return Fail(kXoParseErrorMissingLeftParen, point);
    if (!ParseFactor(point, text)) return Fail(kXoParseErrorMeasureTextText, point);
    if (!SkipToken(point, kXoTokenTypeComma) || !ParseObjectChunk(point, object))
        return Fail(kXoParseErrorMeasureTextObject, point);
    if (SkipToken(point, kXoTokenTypeRightParen)) return kXoParseStatusNormal;
    if (!SkipToken(point, kXoTokenTypeComma)) return Fail(kXoParseErrorArgumentCount, point);
    if (!ParseFactor(point, mode)) return Fail(kXoParseErrorMeasureTextMode, point);
    return CloseList(point);
}

void XoMeasureTextFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoObject* target = nullptr;
    uint32_t part = 0;
    if (!XoFunctionResolveObject(context, object, kXoExecErrorMeasureTextObject, target, part)) return;
    XoAutoRef<XoString> measured;
    XoAutoRef<XoString> how;
    if (!context.evalExprAsString(text, kXoExecErrorMeasureTextArgument, measured.out()) ||
        !context.evalExprAsStringOrNull(mode, kXoExecErrorMeasureTextArgument, how.out()))
        return;
    XoStringRef result = nullptr;
    XoTextEvalMeasureText(context, target, measured.get(), how.get(), isUnicode != 0, result);
    Keep(context, result, r_value);
}

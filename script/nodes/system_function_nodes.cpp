// Engine and system functions with parsing of their own.
#include "script/nodes/system_function_nodes.h"
#include "script/nodes/function_evaluation.h"

#include "exec/library_engine.h"
#include "exec/library_files.h"
#include "exec/library_graphics.h"
#include "exec/library_interface_query.h"
#include "exec/library_math.h"
#include "exec/library_security.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "network/network_services.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"

namespace {

using namespace XoFunctionEvaluation;

template <bool Front> void EvalScripts(XoExecContext& context, XoExecValue& r_value) {
    EvaluateNone<XoStringRef, Front ? XoEngineEvalFrontScripts : XoEngineEvalBackScripts>(context, r_value);
}

template <bool Plural> void EvalScreenRect(XoExecContext& context, XoExecValue& r_value) {
    XoStringRef rect = nullptr;
    XoInterfaceEvalScreenRect(context, false, Plural, false, rect);
    if (context.hasError()) {
        Drop(rect);
        return;
    }
    Store(r_value, rect);
}

constexpr XoNoArgumentForm kFrontScripts{EvalScripts<true>};
constexpr XoNoArgumentForm kBackScripts{EvalScripts<false>};
constexpr XoNoArgumentForm kScreenRect{EvalScreenRect<false>};
constexpr XoNoArgumentForm kScreenRects{EvalScreenRect<true>};
constexpr XoNoArgumentForm kDriverNames = NoArgument<XoStringRef, XoFilesEvalDriverNames>();
constexpr XoNoArgumentForm kDrives = NoArgument<XoStringRef, XoFilesEvalDrives>();

XoParseStatus Fail(uint16_t code, XoScriptPoint& point) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

// Stores a result the operation handed over unless the context reports an error.
template <typename T> void Keep(XoExecContext& context, T result, XoExecValue& r_value) {
    if (context.hasError()) {
        Drop(result);
        return;
    }
    Store(r_value, result);
}

// Evaluates the given arguments as strings, each with the code; false (with what was evaluated
// released) when one fails.
bool EvalStrings(XoExecContext& context, XoExpression* const* arguments, uint32_t count, uint16_t code,
                 XoStringRef* r_strings) {
    for (uint32_t i = 0; i < count; i++) {
        if (!context.evalExprAsString(arguments[i], code, r_strings[i])) {
            for (uint32_t k = 0; k < i; k++)
                XoValueRelease(r_strings[k]);
            return false;
        }
    }
    return true;
}

void ReleaseStrings(XoStringRef* strings, uint32_t count) {
    for (uint32_t i = 0; i < count; i++)
        XoValueRelease(strings[i]);
}

using ResourceOperation = void (*)(XoExecContext&, const XoStringRef*, uint32_t, XoStringRef&);

// The resource functions: every argument a string (509), one operation for the count given.
void EvalResource(XoExecContext& context, XoExpression* const* arguments, uint32_t count,
                  ResourceOperation operation, XoExecValue& r_value) {
    XoStringRef strings[XoArgumentsFunction::kSlots] = {};
    if (!EvalStrings(context, arguments, count, kXoExecErrorResource, strings)) return;
    XoStringRef result = nullptr;
    operation(context, strings, count, result);
    ReleaseStrings(strings, count);
    Keep(context, result, r_value);
}

} // namespace

XoScriptsFunction::XoScriptsFunction(int32_t front)
    : XoNoArgumentFunction(front != 0 ? kFrontScripts : kBackScripts) {}

XoScreenRectFunction::XoScreenRectFunction(int32_t plural)
    : XoNoArgumentFunction(plural != 0 ? kScreenRects : kScreenRect) {}

// Drive lists.

XoDiskListFunction::~XoDiskListFunction() {
    delete argument;
}

XoParseStatus XoDiskListFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    if (the) return kXoParseStatusNormal;
    if (parseOptionalArgument(point, argument, false) == kXoParseStatusNormal) return kXoParseStatusNormal;
    return Fail(m_parse_error, point);
}

XoDriverNamesFunction::XoDriverNamesFunction() : XoDiskListFunction(kDriverNames, kXoParseErrorDriverNames) {}
XoDrivesFunction::XoDrivesFunction() : XoDiskListFunction(kDrives, kXoParseErrorDrives) {}

// target and me.

XoParseStatus XoTargetFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    if (the) return kXoParseStatusNormal;
    uint32_t type = 0;
    XoParseStatus status = point.nextToken(type);
    if (status == kXoParseStatusNormal && type == kXoTokenTypeLeftParen) {
        if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeRightParen)
            return Fail(kXoParseErrorArgumentCount, point);
        return kXoParseStatusNormal;
    }
    if (status == kXoParseStatusNormal) point.backUp();
    isBare = true;
    return kXoParseStatusNormal;
}

void XoTargetFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoStringRef result = nullptr;
    (isBare ? XoEngineEvalTargetContents : XoEngineEvalTarget)(context, result);
    Keep(context, result, r_value);
}

XoParseStatus XoMeFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    if (the) return Fail(kXoParseErrorMe, point);
    return kXoParseStatusNormal;
}

void XoMeFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoStringRef result = nullptr;
    XoEngineEvalMe(context, result);
    Keep(context, result, r_value);
}

// Functions of a few arguments.

XoArgumentsFunction::~XoArgumentsFunction() {
    for (XoExpression* argument : arguments)
        delete argument;
}

uint32_t XoArgumentsFunction::count() const {
    uint32_t given = 0;
    while (given < kSlots && arguments[given] != nullptr)
        given++;
    return given;
}

XoParseStatus XoArgumentsFunction::parseArguments(XoScriptPoint& point, bool the, uint32_t minimum,
                                                  uint32_t maximum, TheForm form, uint16_t parse_error,
                                                  bool at_node) {
    initPosition(point);
    XoParseStatus status = kXoParseStatusNormal;
    if (the && form == kTheAlone) return kXoParseStatusNormal;
    if (the && form == kTheOptional)
        status = parseOfExpression(point, false, arguments[0]);
    else if (the && form == kTheFactor)
        status = XoOneArgumentFunction::parseSingleArgument(*this, point, true, arguments[0]);
    else
        status = parseVariadicArguments(point, minimum, maximum, arguments);
    if (status == kXoParseStatusNormal) return kXoParseStatusNormal;
    if (at_node)
        Xoparseerrors.addAt(parse_error, line, column);
    else
        Xoparseerrors.add(parse_error, point);
    return kXoParseStatusError;
}

XoParseStatus XoControlAtLocFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 1, 1, kTheFactor, kXoParseErrorControlAtLoc);
}

void XoControlAtLocFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoPoint location{};
    if (!context.evalExprAsPoint(arguments[0], kXoExecErrorControlAtLocPoint, location)) return;
    XoStringRef result = nullptr;
    (isScreenLoc != 0 ? XoInterfaceEvalControlAtScreenLoc : XoInterfaceEvalControlAtLoc)(context, location,
                                                                                         result);
    Keep(context, result, r_value);
}

XoParseStatus XoMouseFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 0, 1, kTheAlone, kXoParseErrorMouse);
}

void XoMouseFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    uint32_t button = 0;
    if (!context.evalExprAsUnsignedOr(arguments[0], 0, kXoExecErrorMouseButton, button)) return;
    XoNameRef state = nullptr;
    XoInterfaceEvalMouse(context, button, state);
    Keep(context, state, r_value);
}

XoParseStatus XoTopStackFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 0, 1, kTheOptional, kXoParseErrorTopStack);
}

void XoTopStackFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoStringRef result = nullptr;
    if (arguments[0] != nullptr) {
        uint32_t index = 0;
        if (!context.evalExprAsUnsigned(arguments[0], kXoExecErrorTopStackIndex, index)) return;
        XoInterfaceEvalTopStackOf(context, index, result);
    } else {
        XoInterfaceEvalTopStack(context, result);
    }
    Keep(context, result, r_value);
}

XoParseStatus XoCommandArgumentsFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 0, 1, kTheOptional, kXoParseErrorArgument, true);
}

void XoCommandArgumentsFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    if (arguments[0] != nullptr) {
        uint32_t index = 0;
        if (!context.evalExprAsUnsigned(arguments[0], kXoExecErrorCommandArgumentIndex, index)) return;
        XoStringRef argument = nullptr;
        XoEngineEvalCommandArgumentAtIndex(context, index, argument);
        Keep(context, argument, r_value);
        return;
    }
    XoArrayRef all = nullptr;
    XoEngineEvalCommandArguments(context, all);
    Keep(context, all, r_value);
}

XoParseStatus XoFontNamesFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 0, 1, kTheAlone, kXoParseErrorFontNames);
}

void XoFontNamesFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> kind;
    if (!context.evalExprAsStringOr(arguments[0], kXoEmptyString, kXoExecErrorFontNamesKind, kind.out()))
        return;
    XoStringRef result = nullptr;
    XoTextEvalFontNames(context, kind.get(), result);
    Keep(context, result, r_value);
}

XoParseStatus XoFontStylesFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 2, 2, kTheList, kXoParseErrorFontStyles);
}

void XoFontStylesFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> font;
    if (!context.evalExprAsString(arguments[0], kXoExecErrorFontStylesName, font.out())) return;
    uint32_t size = 0;
    if (!context.evalExprAsNonEmptyUnsigned(arguments[1], kXoExecErrorFontStylesSize, size)) return;
    XoStringRef result = nullptr;
    XoTextEvalFontStyles(context, font.get(), size, result);
    Keep(context, result, r_value);
}

XoParseStatus XoHostNameToAddressFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 1, 2, kTheFactor, kXoParseErrorHostNameToAddress);
}

void XoHostNameToAddressFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> host;
    if (!context.evalExprAsString(arguments[0], kXoExecErrorHostNameToAddressHost, host.out())) return;
    XoAutoRef<XoName> message;
    if (!context.evalExprAsNameOr(arguments[1], kXoEmptyName, kXoExecErrorCallbackMessage, message.out()))
        return;
    XoStringRef result = nullptr;
    XoNetworkEvalHostNameToAddress(context, host.get(), message.get(), result);
    Keep(context, result, r_value);
}

XoParseStatus XoHttpProxyForUrlFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 2, 3, kTheList, kXoParseErrorAliasReferenceOrProxy);
}

void XoHttpProxyForUrlFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    // Every argument failure carries code 0.
    XoStringRef strings[3] = {};
    uint32_t given = count();
    if (!EvalStrings(context, arguments, given, 0, strings)) return;
    XoStringRef result = nullptr;
    if (given == 3)
        XoNetworkEvalHttpProxyForUrlWithPac(context, strings[0], strings[1], strings[2], result);
    else
        XoNetworkEvalHttpProxyForUrl(context, strings[0], strings[1], result);
    ReleaseStrings(strings, given);
    Keep(context, result, r_value);
}

XoParseStatus XoMciSendStringFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    uint32_t type = 0;
    XoParseStatus next = point.nextToken(type);
    if (next == kXoParseStatusNormal) point.backUp();
    if (next != kXoParseStatusNormal ||
        XoOneArgumentFunction::parseSingleArgument(*this, point, the, arguments[0]) != kXoParseStatusNormal)
        return Fail(kXoParseErrorMciSendString, point);
    return kXoParseStatusNormal;
}

void XoMciSendStringFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> command;
    if (!context.evalExprAsString(arguments[0], kXoExecErrorMciSendStringCommand, command.out())) return;
    XoStringRef result = nullptr;
    XoMultimediaEvalMciSendString(context, command.get(), result);
    Keep(context, result, r_value);
}

XoParseStatus XoQueryRegistryFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 1, 2, kTheFactor, kXoParseErrorQueryRegistry);
}

void XoQueryRegistryFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> key;
    if (!context.evalExprAsString(arguments[0], kXoExecErrorQueryRegistryKey, key.out())) return;
    XoStringRef result = nullptr;
    if (arguments[1] == nullptr) {
        XoFilesEvalQueryRegistry(context, key.get(), result);
        Keep(context, result, r_value);
        return;
    }
    XoContainer* container = nullptr;
    if (!arguments[1]->evalContainer(context, container)) {
        if (!context.hasError()) context.raiseError(kXoExecErrorQueryRegistryType, nullptr);
        return;
    }
    XoAutoRef<XoString> type;
    XoFilesEvalQueryRegistryWithType(context, key.get(), type.out(), result);
    if (!context.hasError())
        container->putValue(context, type.get() != nullptr ? type.get() : kXoEmptyString, kXoPutModeInto);
    delete container;
    Keep(context, result, r_value);
}

XoParseStatus XoSetRegistryFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 2, 3, kTheList, kXoParseErrorRegistry);
}

void XoSetRegistryFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoStringRef strings[3] = {};
    uint32_t given = count();
    if (!EvalStrings(context, arguments, given, kXoExecErrorRegistry, strings)) return;
    bool done = false;
    if (given == 3)
        XoFilesEvalSetRegistryWithType(context, strings[0], strings[1], strings[2], done);
    else
        XoFilesEvalSetRegistry(context, strings[0], strings[1], done);
    ReleaseStrings(strings, given);
    Keep(context, done, r_value);
}

XoParseStatus XoCopyResourceFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 4, 5, kTheList, kXoParseErrorResource);
}

void XoCopyResourceFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    uint32_t given = count();
    EvalResource(context, arguments, given,
                 given == 5 ? XoFilesEvalCopyResourceWithNewId : XoFilesEvalCopyResource, r_value);
}

XoParseStatus XoDeleteResourceFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 3, 3, kTheList, kXoParseErrorResource);
}

void XoDeleteResourceFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    EvalResource(context, arguments, 3, XoFilesEvalDeleteResource, r_value);
}

XoParseStatus XoGetResourceFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 3, 3, kTheList, kXoParseErrorResource);
}

void XoGetResourceFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    EvalResource(context, arguments, 3, XoFilesEvalGetResource, r_value);
}

XoParseStatus XoGetResourcesFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 1, 2, kTheFactor, kXoParseErrorResource);
}

void XoGetResourcesFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    uint32_t given = count();
    EvalResource(context, arguments, given,
                 given == 2 ? XoFilesEvalGetResourcesOfType : XoFilesEvalGetResources, r_value);
}

XoParseStatus XoSetResourceFunction::parse(XoScriptPoint& point, bool the) {
    return parseArguments(point, the, 6, 6, kTheList, kXoParseErrorResource);
}

void XoSetResourceFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoStringRef strings[kSlots] = {};
    if (!EvalStrings(context, arguments, kSlots, kXoExecErrorResource, strings)) return;
    // The type and the name must be given.
    if (XoStringIsEmpty(strings[2]) || XoStringIsEmpty(strings[3])) {
        ReleaseStrings(strings, kSlots);
        context.raiseError(kXoExecErrorResource, nullptr);
        return;
    }
    XoStringRef result = nullptr;
    XoFilesEvalSetResource(context, strings, kSlots, result);
    ReleaseStrings(strings, kSlots);
    Keep(context, result, r_value);
}

// baseConvert, messageDigest and uuid.

XoParseStatus XoBaseConvertFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseThreeArguments(point, arguments[0], arguments[1], arguments[2]) == kXoParseStatusNormal)
        return kXoParseStatusNormal;
    return Fail(kXoParseErrorBaseConvert, point);
}

void XoBaseConvertFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    uint32_t destination = 0;
    uint32_t source = 0;
    XoAutoRef<XoString> value;
    if (!context.evalExprAsUnsigned(arguments[2], kXoExecErrorBaseConvertDestination, destination) ||
        !context.evalExprAsUnsigned(arguments[1], kXoExecErrorBaseConvertSource, source) ||
        !context.evalExprAsString(arguments[0], kXoExecErrorBaseConvertValue, value.out()))
        return;
    XoStringRef result = nullptr;
    XoMathEvalBaseConvert(context, value.get(), source, destination, result);
    Keep(context, result, r_value);
}

XoParseStatus XoMessageDigestFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseTwoArguments(point, arguments[0], arguments[1]) == kXoParseStatusNormal)
        return kXoParseStatusNormal;
    return Fail(kXoParseErrorMessageDigest, point);
}

void XoMessageDigestFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoName> type;
    if (!context.evalExprAsName(arguments[1], kXoExecErrorMessageDigestType, type.out())) return;
    // The content of a whole URL goes to the digest as it is read (a large file is never held).
    auto* chunk = dynamic_cast<XoChunk*>(arguments[0]);
    if (chunk != nullptr && chunk->url != nullptr && chunk->url->chunkType == kXoChunkTypeUrl &&
        !chunk->hasObjects() && chunk->elements == nullptr && !chunk->hasTextChunks()) {
        XoAutoRef<XoString> address;
        if (!context.evalExprAsString(chunk->url->start, kXoExecErrorChunkVariable, address.out())) {
            context.raiseError(kXoExecErrorMessageDigestData, nullptr);
            return;
        }
        XoDataRef digest = nullptr;
        XoSecurityEvalMessageDigestOfUrl(context, address.get(), type.get(), digest);
        Keep(context, digest, r_value);
        return;
    }
    XoAutoRef<XoData> data;
    if (!context.evalExprAsData(arguments[0], kXoExecErrorMessageDigestData, data.out())) return;
    XoDataRef digest = nullptr;
    XoSecurityEvalMessageDigest(context, data.get(), type.get(), digest);
    Keep(context, digest, r_value);
}

XoParseStatus XoUuidFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseVariadicArguments(point, 0, 3, arguments) == kXoParseStatusNormal && count() != 2)
        return kXoParseStatusNormal;
    return Fail(kXoParseErrorUuid, point);
}

void XoUuidFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoStringRef result = nullptr;
    if (arguments[0] == nullptr) {
        XoEngineEvalRandomUuid(context, result);
        Keep(context, result, r_value);
        return;
    }
    XoAutoRef<XoString> kind;
    if (!context.evalExprAsString(arguments[0], kXoExecErrorUuidKind, kind.out())) return;
    bool more = arguments[1] != nullptr;
    if (XoStringIsEqualToCString(kind.get(), "random", kXoStringOptionsNormalizedCaseless)) {
        if (more) {
            context.raiseError(kXoExecErrorUuidArguments, nullptr);
            return;
        }
        XoEngineEvalRandomUuid(context, result);
        Keep(context, result, r_value);
        return;
    }
    bool md5 = XoStringIsEqualToCString(kind.get(), "md5", kXoStringOptionsNormalizedCaseless);
    if (!md5 && !XoStringIsEqualToCString(kind.get(), "sha1", kXoStringOptionsNormalizedCaseless)) {
        context.raiseError(kXoExecErrorUuidKindUnknown, nullptr);
        return;
    }
    if (!more) {
        context.raiseError(kXoExecErrorUuidArguments, nullptr);
        return;
    }
    XoAutoRef<XoString> namespace_id;
    XoAutoRef<XoString> name;
    if (!context.evalExprAsString(arguments[1], kXoExecErrorUuidNamespace, namespace_id.out()) ||
        !context.evalExprAsString(arguments[2], kXoExecErrorUuidName, name.out()))
        return;
    (md5 ? XoEngineEvalMd5Uuid : XoEngineEvalSha1Uuid)(context, namespace_id.get(), name.get(), result);
    Keep(context, result, r_value);
}

// Functions over encodings and bytes: the one-argument byte filters and the functions with
// parsing of their own (binaryEncode, binaryDecode, textEncode, textDecode, uniEncode,
// uniDecode, normalizeText, codepointProperty).
#include "script/nodes/encoding_function_nodes.h"

#include "script/nodes/function_evaluation.h"

#include "exec/library_filters.h"
#include "exec/library_strings.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"

namespace {

using namespace XoFunctionEvaluation;

constexpr XoOneArgumentForm kBase64Decode = OneArgument<XoStringRef, XoDataRef, XoFiltersEvalBase64Decode>(
    kXoParseErrorBase64Decode, kXoExecErrorBase64Decode);
constexpr XoOneArgumentForm kBase64Encode = OneArgument<XoDataRef, XoStringRef, XoFiltersEvalBase64Encode>(
    kXoParseErrorBase64Encode, kXoExecErrorBase64Encode);
constexpr XoOneArgumentForm kCompress =
    OneArgument<XoDataRef, XoDataRef, XoFiltersEvalCompress>(kXoParseErrorCompress, kXoExecErrorCompress);
constexpr XoOneArgumentForm kDecompress = OneArgument<XoDataRef, XoDataRef, XoFiltersEvalDecompress>(
    kXoParseErrorDecompress, kXoExecErrorDecompress);
constexpr XoOneArgumentForm kIsoToMac =
    OneArgument<XoDataRef, XoDataRef, XoFiltersEvalIsoToMac>(kXoParseErrorIsoToMac, kXoExecErrorIsoToMac);
constexpr XoOneArgumentForm kMacToIso =
    OneArgument<XoDataRef, XoDataRef, XoFiltersEvalMacToIso>(kXoParseErrorMacToIso, kXoExecErrorMacToIso);
constexpr XoOneArgumentForm kUrlDecode = OneArgument<XoStringRef, XoStringRef, XoFiltersEvalUrlDecode>(
    kXoParseErrorUrlDecode, kXoExecErrorUrlDecode);
constexpr XoOneArgumentForm kUrlEncode = OneArgument<XoStringRef, XoStringRef, XoFiltersEvalUrlEncode>(
    kXoParseErrorUrlEncode, kXoExecErrorUrlEncode);

uint32_t CountParameters(XoParameter* parameter) {
    uint32_t count = 0;
    for (; parameter != nullptr; parameter = parameter->next)
        count++;
    return count;
}

// An array of `count` empty value slots, or null for none; false when memory runs out.
bool NewSlots(uint32_t count, XoValueRef*& r_slots) {
    r_slots = nullptr;
    if (count == 0) return true;
    XoValueRef* slots = nullptr;
    if (!XoMemoryNewTyped(count, slots)) return false;
    for (uint32_t i = 0; i < count; i++)
        slots[i] = nullptr;
    r_slots = slots;
    return true;
}

void DeleteSlots(XoValueRef* slots, uint32_t count) {
    for (uint32_t i = 0; i < count; i++)
        XoValueRelease(slots[i]);
    XoMemoryDelete(slots);
}

// The optional encoding argument as a string, "native" when there is none.
bool EvalEncodingName(XoExecContext& context, XoExpression* encoding, uint16_t code, XoStringRef& r_name) {
    if (encoding != nullptr) return context.evalExprAsString(encoding, code, r_name);
    return XoStringCreateWithCString("native", r_name) || (context.status = kXoExecStatusError, false);
}

} // namespace

XoBase64DecodeFunction::XoBase64DecodeFunction() : XoOneArgumentFunction(kBase64Decode) {}
XoBase64EncodeFunction::XoBase64EncodeFunction() : XoOneArgumentFunction(kBase64Encode) {}
XoCompressFunction::XoCompressFunction() : XoOneArgumentFunction(kCompress) {}
XoDecompressFunction::XoDecompressFunction() : XoOneArgumentFunction(kDecompress) {}
XoIsoToMacFunction::XoIsoToMacFunction() : XoOneArgumentFunction(kIsoToMac) {}
XoMacToIsoFunction::XoMacToIsoFunction() : XoOneArgumentFunction(kMacToIso) {}
XoUrlDecodeFunction::XoUrlDecodeFunction() : XoOneArgumentFunction(kUrlDecode) {}
XoUrlEncodeFunction::XoUrlEncodeFunction() : XoOneArgumentFunction(kUrlEncode) {}

// binaryEncode.

XoBinaryEncodeFunction::~XoBinaryEncodeFunction() {
    XoParameterListDelete(parameters);
}

XoParseStatus XoBinaryEncodeFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseParameters(point, parameters) == kXoParseStatusNormal && parameters != nullptr)
        return kXoParseStatusNormal;
    Xoparseerrors.addAt(kParseError, line, column);
    return kXoParseStatusError;
}

void XoBinaryEncodeFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> format;
    if (!context.evalExprAsStringOr(parameters->expression, kXoEmptyString, kFormatError, format.out()))
        return;
    uint32_t count = CountParameters(parameters->next);
    XoValueRef* values = nullptr;
    if (!NewSlots(count, values)) {
        context.raiseError(kValueError, nullptr);
        return;
    }
    uint32_t evaluated = 0;
    for (XoParameter* parameter = parameters->next; parameter != nullptr; parameter = parameter->next) {
        if (!context.evalExprAsValueOr(parameter->expression, kXoEmptyString, kValueError, values[evaluated]))
            break;
        evaluated++;
    }
    if (evaluated == count) {
        XoDataRef result = nullptr;
        XoFiltersEvalBinaryEncode(context, format.get(), values, count, result);
        Store(r_value, result);
    }
    DeleteSlots(values, count);
}

// binaryDecode.

XoBinaryDecodeFunction::~XoBinaryDecodeFunction() {
    XoParameterListDelete(parameters);
}

XoParseStatus XoBinaryDecodeFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseParameters(point, parameters) == kXoParseStatusNormal && parameters != nullptr)
        return kXoParseStatusNormal;
    Xoparseerrors.addAt(kParseError, line, column);
    return kXoParseStatusError;
}

void XoBinaryDecodeFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> format;
    if (!context.evalExprAsStringOr(parameters->expression, kXoEmptyString, kFormatError, format.out()))
        return;
    XoAutoRef<XoData> data;
    XoParameter* outputs = nullptr;
    if (parameters->next != nullptr) {
        if (!context.evalExprAsDataOr(parameters->next->expression, kXoEmptyData, kDataError, data.out()))
            return;
        outputs = parameters->next->next;
    }
    uint32_t count = CountParameters(outputs);
    XoValueRef* slots = nullptr;
    if (!NewSlots(count, slots)) {
        context.status = kXoExecStatusError;
        return;
    }
    int32_t converted = 0;
    XoFiltersEvalBinaryDecode(context, format.get(), data.get(), slots, count, converted);
    r_value.payload.integer = converted;
    r_value.type = kXoExecValueTypeInteger;
    if (!context.hasError()) {
        int32_t skipped = 0;
        bool whole = true;
        XoParameter* parameter = outputs;
        for (uint32_t k = 0; k < count && int64_t(k) < converted; k++, parameter = parameter->next) {
            if (slots[k] == nullptr) {
                skipped++;
                continue;
            }
            XoContainer* container = nullptr;
            bool stored = parameter->expression != nullptr &&
                          parameter->expression->evalContainer(context, container) &&
                          container->putValue(context, slots[k], kXoPutModeInto);
            delete container;
            if (!stored) {
                if (!context.hasError()) context.raiseError(kVariableError, nullptr);
                whole = false;
                break;
            }
        }
        if (whole) r_value.payload.integer = converted > skipped ? converted - skipped : 0;
    }
    DeleteSlots(slots, count);
}

// A source with an optional encoding.

XoSourceEncodingFunction::~XoSourceEncodingFunction() {
    delete source;
    delete encoding;
}

XoParseStatus XoSourceEncodingFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    if (parseOneOrTwoArguments(point, source, encoding, the) == kXoParseStatusNormal)
        return kXoParseStatusNormal;
    Xoparseerrors.add(m_parse_error, point);
    return kXoParseStatusError;
}

void XoTextDecodeFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoData> data;
    if (!context.evalExprAsData(source, kSourceError, data.out())) return;
    XoAutoRef<XoString> name;
    if (!EvalEncodingName(context, encoding, kEncodingError, name.out())) return;
    XoStringRef result = nullptr;
    XoStringsEvalTextDecode(context, name.get(), data.get(), result);
    Store(r_value, result);
}

void XoTextEncodeFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> text;
    if (!context.evalExprAsString(source, kSourceError, text.out())) return;
    XoAutoRef<XoString> name;
    if (!EvalEncodingName(context, encoding, kEncodingError, name.out())) return;
    XoDataRef result = nullptr;
    XoStringsEvalTextEncode(context, name.get(), text.get(), result);
    Store(r_value, result);
}

void XoUniDecodeFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoName> language;
    if (!context.evalExprAsNameOr(encoding, kXoEmptyName, kLanguageError, language.out())) return;
    XoAutoRef<XoData> data;
    if (!context.evalExprAsData(source, kSourceError, data.out())) return;
    if (encoding != nullptr) {
        XoDataRef result = nullptr;
        XoFiltersEvalUniDecodeFromEncoding(context, data.get(), language.get(), result);
        Store(r_value, result);
    } else {
        XoStringRef result = nullptr;
        XoFiltersEvalUniDecode(context, data.get(), result);
        Store(r_value, result);
    }
}

void XoUniEncodeFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoName> language;
    if (!context.evalExprAsNameOr(encoding, kXoEmptyName, kLanguageError, language.out())) return;
    XoAutoRef<XoValueHeader> value;
    if (!context.evalExprAsValue(source, kSourceError, value.out())) return;
    XoDataRef result = nullptr;
    if (encoding != nullptr) {
        XoAutoRef<XoData> data;
        if (!context.convertToData(value.get(), data.out())) {
            context.raiseError(kSourceError, nullptr);
            return;
        }
        XoFiltersEvalUniEncodeToEncoding(context, data.get(), language.get(), result);
    } else {
        XoAutoRef<XoString> text;
        if (!context.convertToString(value.get(), text.out())) {
            context.raiseError(kSourceError, nullptr);
            return;
        }
        XoFiltersEvalUniEncode(context, text.get(), result);
    }
    Store(r_value, result);
}

// Two arguments.

XoTwoTextFunction::~XoTwoTextFunction() {
    delete first;
    delete second;
}

XoParseStatus XoTwoTextFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseTwoArguments(point, first, second) == kXoParseStatusNormal) return kXoParseStatusNormal;
    Xoparseerrors.add(m_parse_error, point);
    return kXoParseStatusError;
}

void XoNormalizeTextFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> text;
    if (!context.evalExprAsString(first, kTextError, text.out())) return;
    XoAutoRef<XoString> form;
    if (!context.evalExprAsString(second, kFormError, form.out())) return;
    XoStringRef result = nullptr;
    XoStringsEvalNormalizeText(context, text.get(), form.get(), result);
    Store(r_value, result);
}

void XoCodepointPropertyFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> character;
    if (!context.evalExprAsString(first, kCharacterError, character.out())) return;
    XoAutoRef<XoString> property;
    if (!context.evalExprAsString(second, kPropertyError, property.out())) return;
    XoValueRef result = nullptr;
    XoStringsEvalCodepointProperty(context, character.get(), property.get(), result);
    r_value.payload.value = result;
    r_value.type = kXoExecValueTypeValue;
}

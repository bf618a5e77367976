// Functions over arrays: keys, extents, transpose, matrixMultiply, vectorDotProduct,
// arrayEncode and arrayDecode.
#include "script/nodes/array_function_nodes.h"

#include "script/nodes/function_evaluation.h"

#include "exec/library_arrays.h"
#include "exec/library_pasteboard.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"

namespace {

using namespace XoFunctionEvaluation;

// OneArgument fixes the argument type, the result type and the library call at compile time. The
// form then carries all that the shared one-argument class needs to parse and run the function.
constexpr XoOneArgumentForm kArrayDecode = OneArgument<XoDataRef, XoArrayRef, XoArraysEvalArrayDecode>(
    kXoParseErrorArrayDecode, kXoExecErrorArrayDecode);
constexpr XoOneArgumentForm kExtents =
    OneArgument<XoArrayRef, XoStringRef, XoArraysEvalExtents>(kXoParseErrorExtents, kXoExecErrorExtents);
constexpr XoOneArgumentForm kTranspose = OneArgument<XoArrayRef, XoArrayRef, XoArraysEvalTranspose>(
    kXoParseErrorTranspose, kXoExecErrorTransposeArgument);

} // namespace

XoArrayDecodeFunction::XoArrayDecodeFunction() : XoOneArgumentFunction(kArrayDecode) {}
XoExtentsFunction::XoExtentsFunction() : XoOneArgumentFunction(kExtents) {}
XoTransposeFunction::XoTransposeFunction() : XoOneArgumentFunction(kTranspose) {}

// keys.

namespace {

using DataKeysOperationType = void (*)(XoExecContext&, XoStringRef&);

// The operation that lists the keys of a clipboard or drag data property, or null.
DataKeysOperationType DataKeysOperation(uint32_t property_code) {
    // The one list of supported properties: parse asks it whether a name qualifies, and eval asks
    // it for the call to make. A property added here is therefore accepted and evaluated with no
    // other change in this class.
    switch (property_code) {
    case kXoPropertyIdDragdata:
        return XoPasteboardEvalDragDataKeys;
    case kXoPropertyIdClipboarddata:
        return XoPasteboardEvalClipboardDataKeys;
    case kXoPropertyIdRawclipboarddata:
        return XoPasteboardEvalRawClipboardDataKeys;
    case kXoPropertyIdRawdragdata:
        return XoPasteboardEvalRawDragDataKeys;
    case kXoPropertyIdFullclipboarddata:
        return XoPasteboardEvalFullClipboardDataKeys;
    case kXoPropertyIdFulldragdata:
        return XoPasteboardEvalFullDragDataKeys;
    default:
        return nullptr;
    }
}

} // namespace

// The argument is null for the clipboard and drag data forms, where there is nothing to free.
XoKeysFunction::~XoKeysFunction() {
    delete array;
}

// Ends in one of two states that eval tells apart: array set to an expression, or array null and
// dataKind set to a property code. The flag says that "the" came before the name; in that case no
// parenthesised argument is looked for.
XoParseStatus XoKeysFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    bool parenthesised = false;
    if (!the) {
        uint32_t type = 0;
        XoParseStatus read = point.nextToken(type);
        parenthesised = read == kXoParseStatusNormal && type == kXoTokenTypeLeftParen;
        // The token was not a parenthesis, so it is given back for the "of" test below. This is
        // how "keys of a" works without "the".
        if (read == kXoParseStatusNormal && !parenthesised) point.backUp();
    }
    XoExpression* argument = nullptr;
    if (parenthesised) {
        // keys(a): the closing parenthesis is read without checking.
        if (point.parseExpression(false, false, argument) != kXoParseStatusNormal) {
            // Not yet stored in the node, so the destructor would not free it.
            delete argument;
            Xoparseerrors.add(kParseError, point);
            return kXoParseStatusError;
        }
        uint32_t type = 0;
        point.nextToken(type);
    } else {
        // "of" or "on" and a single factor: "the keys of a & b" joins the keys of a with b.
        XoParseStatus status = point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeOf, 0);
        if (status == kXoParseStatusError) return status;
        if (status != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorMissingOf, point);
            return kXoParseStatusError;
        }
        // "the keys of the clipboardData" and the other clipboard and drag data properties; any
        // other "the" starts the factor ("the keys of the customProperties["cSet"] of me").
        XoScriptPoint before_the;
        // The test below can consume two tokens, "the" and the word after it. Going back to the
        // saved point undoes both when the word is not one of the data properties.
        before_the.assign(point);
        status = point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeThe, 0);
        if (status == kXoParseStatusError) return status;
        if (status == kXoParseStatusNormal) {
            const XoKeywordRow* row = nullptr;
            uint32_t type = 0;
            // The tests run in order, each depending on the one before: a token was read, it is in
            // the factor table, it is a property, and that property has a key listing. Any failure
            // falls through to the ordinary factor.
            if (point.nextToken(type) == kXoParseStatusNormal &&
                point.lookupKeyword(kXoKeywordTableFactor, row) == kXoParseStatusNormal && row != nullptr &&
                row->token_type == kXoFactorTypeProperty && DataKeysOperation(row->code) != nullptr) {
                // The array pointer stays null here, and that is what sends eval to the property
                // lookup.
                dataKind = row->code;
                return kXoParseStatusNormal;
            }
            point.assign(before_the);
        }
        if (point.parseExpression(true, false, argument) != kXoParseStatusNormal) {
            delete argument;
            Xoparseerrors.add(kParseError, point);
            return kXoParseStatusError;
        }
    }
    array = argument;
    return kXoParseStatusNormal;
}

// With no argument expression the keys come from the clipboard or drag data, otherwise from the
// evaluated array. Both ways hand a text reference to Store and leave r_value alone on error.
void XoKeysFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    if (array == nullptr) {
        XoStringRef keys = nullptr;
        // Called without a null test because parse stores a code in dataKind only after finding an
        // operation for it. Any other way of setting dataKind has to keep that rule.
        DataKeysOperation(dataKind)(context, keys);
        if (context.hasError()) {
            XoValueRelease(keys);
            return;
        }
        // Properties without keys give the empty text, not a missing value. The shared empty
        // string is retained first, so that Store receives a reference of its own as it does for a
        // fresh result.
        Store(r_value, keys != nullptr ? keys : XoValueRetainAs(kXoEmptyString));
        return;
    }
    XoAutoRef<XoArray> value;
    if (!context.evalExprAsArrayOrEmpty(array, 0, value.out())) return;
    XoStringRef result = nullptr;
    XoArraysEvalKeys(context, value.get(), result);
    if (context.hasError()) {
        XoValueRelease(result);
        return;
    }
    // The reference passes to r_value, so it is not released here as it is on the error path.
    Store(r_value, result);
}

// matrixMultiply and vectorDotProduct.

XoTwoArrayFunction::~XoTwoArrayFunction() {
    delete first;
    delete second;
}

// The "the" flag is ignored. Whatever goes wrong in the argument list is reported under the one
// code the subclass gave to the constructor, and any argument already parsed is freed by the
// destructor.
XoParseStatus XoTwoArrayFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseTwoArguments(point, first, second) == kXoParseStatusNormal) return kXoParseStatusNormal;
    Xoparseerrors.add(m_parse_error, point);
    return kXoParseStatusError;
}

// Both arguments report the same error code, so the code alone does not tell which one was no
// array. The second is not evaluated when the first fails.
void XoMatrixMultiplyFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoArray> left_array;
    XoAutoRef<XoArray> right_array;
    if (!context.evalExprAsArray(first, kArgumentError, left_array.out()) ||
        !context.evalExprAsArray(second, kArgumentError, right_array.out()))
        return;
    XoArrayRef result = nullptr;
    XoArraysEvalMatrixMultiply(context, left_array.get(), right_array.get(), result);
    Store(r_value, result);
}

// Each argument has its own error code here, unlike matrixMultiply, so the report shows which one
// was no array.
void XoVectorDotProductFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoArray> left_array;
    XoAutoRef<XoArray> right_array;
    if (!context.evalExprAsArray(first, kFirstError, left_array.out()) ||
        !context.evalExprAsArray(second, kSecondError, right_array.out()))
        return;
    double result = 0;
    XoArraysEvalVectorDotProduct(context, left_array.get(), right_array.get(), result);
    // The result is a plain number with no reference to hand over, so payload and type are written
    // directly instead of through Store.
    r_value.payload.real = result;
    r_value.type = kXoExecValueTypeReal;
}

// arrayEncode.

XoArrayEncodeFunction::~XoArrayEncodeFunction() {
    delete source;
    delete encoding;
}

XoParseStatus XoArrayEncodeFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    // The second argument is optional; when it is left out, encoding stays null and eval passes
    // that on.
    if (parseOneOrTwoArguments(point, source, encoding, the) == kXoParseStatusNormal)
        return kXoParseStatusNormal;
    Xoparseerrors.add(kParseError, point);
    return kXoParseStatusError;
}

void XoArrayEncodeFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoArray> array;
    if (!context.evalExprAsArray(source, kExecError, array.out())) return;
    XoAutoRef<XoString> version;
    // A null version is a valid outcome, so false means that an expression was given and its
    // evaluation failed.
    if (!context.evalExprAsStringOrNull(encoding, kExecError, version.out())) return;
    XoDataRef result = nullptr;
    XoArraysEvalArrayEncode(context, array.get(), version.get(), result);
    // The result is released by hand because it is a bare reference until Store takes it, unlike
    // the array and version above.
    if (context.hasError()) {
        XoValueRelease(result);
        return;
    }
    Store(r_value, result);
}

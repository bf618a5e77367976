// The text functions with parsing of their own.
#include "script/nodes/text_function_nodes.h"

#include "exec/library_strings.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/chunk_types.h"
#include "script/parse/script_errors.h"

#include <type_traits>

namespace {

using StringOffsetOperation = void (*)(XoExecContext&, XoStringRef, XoStringRef, uint32_t, uint32_t&);

// All functions in the table share one signature, so eval can pick one by chunk type and hand it
// to EvalOffset<XoString>. The byte operation takes XoData operands and does not fit this type.
struct OffsetRow {
    uint32_t chunk_type;
    StringOffsetOperation operation;
};

// The text offsets by chunk type; byte offsets compare data and are handled apart.
constexpr OffsetRow kOffsetRows[] = {
    {kXoChunkTypeLine, XoStringsEvalLineOffset},
    {kXoChunkTypeParagraph, XoStringsEvalParagraphOffset},
    {kXoChunkTypeSentence, XoStringsEvalSentenceOffset},
    {kXoChunkTypeItem, XoStringsEvalItemOffset},
    {kXoChunkTypeWord, XoStringsEvalWordOffset},
    {kXoChunkTypeTrueWord, XoStringsEvalTruewordOffset},
    {kXoChunkTypeToken, XoStringsEvalTokenOffset},
    {kXoChunkTypeChar, XoStringsEvalOffset},
    {kXoChunkTypeCodePoint, XoStringsEvalCodepointOffset},
    {kXoChunkTypeCodeUnit, XoStringsEvalCodeunitOffset},
};

// A chunk type without a row falls back to the character offset, so the result is not null and
// callers need no check.
StringOffsetOperation OffsetOperationOf(uint32_t chunk_type) {
    for (const OffsetRow& row : kOffsetRows)
        if (row.chunk_type == chunk_type) return row.operation;
    return XoStringsEvalOffset;
}

// Evaluates needle and haystack as the kind T and calls the operation; the result goes straight
// into r_offset.
template <typename T>
void EvalOffset(XoExecContext& context, XoExpression* needle, XoExpression* haystack, uint32_t skip,
                void (*operation)(XoExecContext&, T*, T*, uint32_t, uint32_t&), uint32_t& r_offset) {
    // The needle is evaluated before the haystack, each with an error code of its own. If either
    // fails, the operation is not called and r_offset keeps the value the caller gave it.
    T* needle_value = nullptr;
    bool evaluated;
    // The choice is made at compile time because the two evaluators fill different pointer types;
    // the branch for the other kind would not compile for this T.
    if constexpr (std::is_same_v<T, XoData>)
        evaluated = context.evalExprAsData(needle, XoOffsetFunction::kNeedleError, needle_value);
    else
        evaluated = context.evalExprAsString(needle, XoOffsetFunction::kNeedleError, needle_value);
    if (!evaluated) return;
    T* haystack_value = nullptr;
    if constexpr (std::is_same_v<T, XoData>)
        evaluated = context.evalExprAsData(haystack, XoOffsetFunction::kHaystackError, haystack_value);
    else
        evaluated = context.evalExprAsString(haystack, XoOffsetFunction::kHaystackError, haystack_value);
    if (evaluated) {
        operation(context, needle_value, haystack_value, skip, r_offset);
        XoValueRelease(haystack_value);
    }
    // This release sits outside the test because the needle is held here even when the haystack
    // failed.
    XoValueRelease(needle_value);
}

// Parses a parameter list with backslash escapes on, restoring the switch afterwards so that a
// "format" nested in another keeps the outer one's escapes for the rest of its list, and a failed
// list leaves no escapes behind for the text that follows.
XoParseStatus ParseEscapedParameters(XoExpression& node, XoScriptPoint& point, XoParameter*& r_parameters) {
    bool escapes = point.getEscapes();
    point.setEscapes(true);
    XoParseStatus status = node.parseParameters(point, r_parameters);
    // Restored before the status is looked at, so success and failure take the same path.
    point.setEscapes(escapes);
    return status;
}

} // namespace

// Offsets.

XoOffsetFunction::~XoOffsetFunction() {
    delete needle;
    delete haystack;
    delete skip;
}

XoParseStatus XoOffsetFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    // With two arguments skip stays null, which eval reads as 0. Arguments read before a failure
    // stay in the fields, and the destructor deletes them.
    if (parseTwoOrThreeArguments(point, needle, haystack, skip) == kXoParseStatusNormal)
        return kXoParseStatusNormal;
    Xoparseerrors.add(kParseError, point);
    return kXoParseStatusError;
}

void XoOffsetFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    uint32_t skipped = 0;
    // The skip count is evaluated first, ahead of needle and haystack, so an error in it ends the
    // call before either of them runs.
    if (!context.evalExprAsUnsignedOr(skip, 0, kSkipError, skipped)) return;
    uint32_t offset = 0;
    if (chunkType == kXoChunkTypeByte)
        EvalOffset<XoData>(context, needle, haystack, skipped, XoStringsEvalByteOffset, offset);
    else
        EvalOffset<XoString>(context, needle, haystack, skipped, OffsetOperationOf(chunkType), offset);
    r_value.payload.unsignedValue = offset;
    r_value.type = kXoExecValueTypeUnsigned;
}

// Format.

XoFormatFunction::~XoFormatFunction() {
    XoParameterListDelete(parameters);
}

XoParseStatus XoFormatFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    // An empty list is refused here because eval reads parameters->expression without a null test.
    if (ParseEscapedParameters(*this, point, parameters) == kXoParseStatusNormal && parameters != nullptr)
        return kXoParseStatusNormal;
    // The error is placed at the position noted by initPosition, since the point has moved on into
    // the list by now.
    Xoparseerrors.addAt(kParseError, line, column);
    return kXoParseStatusError;
}

void XoFormatFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoStringRef format = nullptr;
    if (!context.evalExprAsStringOr(parameters->expression, kXoEmptyString, kExecError, format)) return;
    // Counts the values after the format string: a call with a format and two values has three
    // parameters and gives count 2.
    uint32_t count = 0;
    for (XoParameter* parameter = parameters->next; parameter != nullptr; parameter = parameter->next)
        count++;
    XoValueRef* values = nullptr;
    // With a format string alone, count is 0, nothing is allocated and values stays null.
    if (count > 0 && !XoMemoryNewTyped(count, values)) {
        XoValueRelease(format);
        context.raiseError(kExecError, nullptr);
        return;
    }
    // Counts the slots that were filled. If the second of three values fails, it stops at 1, the
    // formatting is skipped and just that one slot is released below.
    uint32_t evaluated = 0;
    for (XoParameter* parameter = parameters->next; parameter != nullptr; parameter = parameter->next) {
        if (!context.evalExprAsValueOr(parameter->expression, kXoEmptyString, kExecError, values[evaluated]))
            break;
        evaluated++;
    }
    // Also true for 0 == 0, so a format string without values is still formatted.
    if (evaluated == count) {
        XoStringRef result = nullptr;
        XoStringsEvalFormat(context, format, values, count, result);
        r_value.payload.string = result;
        r_value.type = kXoExecValueTypeString;
    }
    for (uint32_t i = 0; i < evaluated; i++)
        XoValueRelease(values[i]);
    XoMemoryDelete(values);
    XoValueRelease(format);
}

// The regular-expression functions: matchText, matchChunk and replaceText.
#include "script/nodes/match_function_nodes.h"

#include "exec/library_strings.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"

namespace {

// The text argument as a string: byte data keeps its bytes as characters.
bool EvalMatchText(XoExecContext& context, XoExpression* expression, XoStringRef& r_text) {
    XoAutoRef<XoValueHeader> value;
    if (!context.evalExprAsValue(expression, XoMatchFunction::kTextError, value.out())) return false;
    bool converted = XoValueGetTypeCode(value.get()) == kXoValueTypeCodeData
                         ? XoStringCreateWithDataBytes(reinterpret_cast<XoDataRef>(value.get()), r_text)
                         : context.convertToString(value.get(), r_text);
    // Both conversions end in the same error here. A failed evaluation has already returned above,
    // without a second error being raised for it.
    if (!converted) context.raiseError(XoMatchFunction::kTextError, nullptr);
    return converted;
}

// Stores each slot into its output parameter in order; a parameter that is not a container
// ends the assignments with the container error.
void AssignOutputs(XoExecContext& context, XoParameter* outputs, XoValueRef* slots) {
    uint32_t i = 0;
    // The parameters and slots advance together, and no bound is checked because eval sized the
    // slots by counting this same list. Variables assigned before a failure keep their new values.
    for (XoParameter* parameter = outputs; parameter != nullptr; parameter = parameter->next, i++) {
        XoContainer* container = nullptr;
        // An output left out ("matchText(t, p, , x)") is no container either.
        if (parameter->expression == nullptr || !parameter->expression->evalContainer(context, container)) {
            // An error already reported while finding the container is more precise, so it is
            // kept; the general one is raised only when there is none.
            if (!context.hasError()) context.raiseError(XoMatchFunction::kContainerError, nullptr);
            return;
        }
        // A slot the match left null stores the empty string, so the variable does not keep a
        // value from before the call.
        bool stored =
            container->putValue(context, slots[i] != nullptr ? slots[i] : kXoEmptyString, kXoPutModeInto);
        // Deleted before the result is examined, so that the failing path frees the container too.
        delete container;
        if (!stored) {
            if (!context.hasError()) context.raiseError(XoMatchFunction::kContainerError, nullptr);
            return;
        }
    }
}

} // namespace

// Match functions.

XoMatchFunction::~XoMatchFunction() {
    XoParameterListDelete(parameters);
}

XoParseStatus XoMatchFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    bool escapes = point.getEscapes();
    // Escapes must be on before the parameters are read, because quoted literals are scanned
    // during that call. The earlier setting is put back before the status is examined, so a failed
    // parse does not leave escapes on for the rest of the script.
    point.setEscapes(true);
    XoParseStatus status = parseParameters(point, parameters);
    point.setEscapes(escapes);
    // Requiring two parameters here is what lets eval follow parameters->next without a null test.
    // Output variables are optional: matchText(t, p) only reports whether there was a match.
    if (status == kXoParseStatusNormal && parameters != nullptr && parameters->next != nullptr)
        return kXoParseStatusNormal;
    Xoparseerrors.addAt(kParseError, line, column);
    return kXoParseStatusError;
}

void XoMatchFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> text;
    if (!EvalMatchText(context, parameters->expression, text.out())) return;
    XoAutoRef<XoString> pattern;
    if (!context.evalExprAsString(parameters->next->expression, kPatternError, pattern.out())) return;
    XoParameter* outputs = parameters->next->next;
    uint32_t count = 0;
    for (XoParameter* parameter = outputs; parameter != nullptr; parameter = parameter->next)
        count++;
    XoValueRef* slots = nullptr;
    // With no outputs nothing is allocated and slots stays null; the loops below then run zero
    // times.
    if (count > 0 && !XoMemoryNewTyped(count, slots)) {
        context.status = kXoExecStatusError;
        return;
    }
    // AssignOutputs reads null as "no text for this slot", and the final loop passes every slot to
    // release, so none may hold an uninitialised pointer.
    for (uint32_t i = 0; i < count; i++)
        slots[i] = nullptr;
    bool matched = false;
    if (isChunk != 0)
        XoStringsEvalMatchChunk(context, text.get(), pattern.get(), slots, count, matched);
    else
        XoStringsEvalMatchText(context, text.get(), pattern.get(), slots, count, matched);
    r_value.payload.boolValue = matched ? 1 : 0;
    r_value.type = kXoExecValueTypeBool;
    // Without a match the output variables are left untouched. The boolean is already stored at
    // this point, so an error during assignment does not remove it.
    if (matched && !context.hasError()) AssignOutputs(context, outputs, slots);
    // The slots own their values until here, after the assignments have used them. Nothing returns
    // between the allocation and this loop, so errors pass through the cleanup as well.
    for (uint32_t i = 0; i < count; i++)
        XoValueRelease(slots[i]);
    XoMemoryDelete(slots);
}

// replaceText.

XoReplaceTextFunction::~XoReplaceTextFunction() {
    // Deleting null does nothing, so a node whose parse stopped before all three operands were
    // read can still be destroyed.
    delete text;
    delete pattern;
    delete replacement;
}

XoParseStatus XoReplaceTextFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseThreeArguments(point, text, pattern, replacement) == kXoParseStatusNormal)
        return kXoParseStatusNormal;
    Xoparseerrors.add(kParseError, point);
    return kXoParseStatusError;
}

void XoReplaceTextFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> source, pattern_text, replacement_text;
    // Evaluation goes left to right and stops at the first failure. The source and the replacement
    // share one error code; only the pattern has its own.
    if (!context.evalExprAsString(text, kTextError, source.out()) ||
        !context.evalExprAsString(pattern, kPatternError, pattern_text.out()) ||
        !context.evalExprAsString(replacement, kTextError, replacement_text.out()))
        return;
    XoStringRef result = nullptr;
    XoStringsEvalReplaceText(context, source.get(), pattern_text.get(), replacement_text.get(), result);
    r_value.payload.string = result;
    r_value.type = kXoExecValueTypeString;
}

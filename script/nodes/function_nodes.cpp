// The function shapes and the functions built from them.
#include "script/nodes/function_nodes.h"
#include "script/nodes/function_evaluation.h"

#include "exec/library_strings.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "network/network_services.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"

namespace {

using namespace XoFunctionEvaluation;

// The statement ends at the script point when no token follows there.
bool StatementEnds(XoScriptPoint& point) {
    // The token read here is only a probe. A normal token is pushed back so that the argument
    // reader sees it again; without that step "length(x)" would lose its "(". An error status
    // returns false with nothing pushed back, which leaves the reader that runs next to fail and
    // report.
    uint32_t type = 0;
    XoParseStatus status = point.nextToken(type);
    if (status == kXoParseStatusEndOfLine || status == kXoParseStatusEndOfText) return true;
    if (status == kXoParseStatusNormal) point.backUp();
    return false;
}

// "of" (or "on") and one single factor, 123 when "of" is missing and 122 when the factor does
// not parse.
XoParseStatus ParseOfFactor(XoScriptPoint& point, XoExpression*& r_argument) {
    // Three outcomes are kept apart. A scan error stops at once and adds nothing here, a readable
    // token that is not the keyword adds 123, and a match goes on to the factor. r_argument is
    // written only at the end, so a caller's pointer is unchanged after any failure.
    XoParseStatus of = point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeOf, 0);
    if (of == kXoParseStatusError) return kXoParseStatusError;
    if (of != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorMissingOf, point);
        return kXoParseStatusError;
    }
    XoExpression* factor = nullptr;
    // The first flag limits the reader to one factor, so in "the length of x + 1" the "+ 1" stays
    // unread for the enclosing expression.
    if (point.parseExpression(true, false, factor) != kXoParseStatusNormal) {
        // The reader may have built part of a tree before it failed. Nobody else holds that
        // pointer yet, so it is freed here; deleting null does nothing.
        delete factor;
        Xoparseerrors.add(kXoParseErrorArgument, point);
        return kXoParseStatusError;
    }
    r_argument = factor;
    return kXoParseStatusNormal;
}

// Appends a number to the growing array.
bool AppendNumber(double number, double*& x_numbers, uint32_t& x_count) {
    // The new block goes to a separate variable, so a failed reallocation leaves x_numbers and
    // x_count as they were. The caller still owns the old block and has to free it. The array
    // grows by one element per call, and x_count is both the number of elements in use and the
    // allocated size.
    double* grown = nullptr;
    if (!XoMemoryReallocateTyped(x_numbers, x_count + 1, grown)) return false;
    grown[x_count++] = number;
    x_numbers = grown;
    return true;
}

// The numbers of one value: an array's elements in iteration order, else the items of its text.
bool AppendNumbersOfValue(XoExecContext& context, XoValueRef value, double*& x_numbers, uint32_t& x_count) {
    // A failure part way through leaves the numbers gathered so far in x_numbers. This function
    // never frees them; collectNumbers does.
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeArray) {
        XoArrayRef array = static_cast<XoArrayRef>(value);
        // The iteration state has to start at zero. The key is filled in by the iterator but not
        // used, so only the elements matter. One element that does not convert fails the whole
        // array.
        uintptr_t position = 0;
        XoNameRef key = nullptr;
        XoValueRef element = nullptr;
        while (XoArrayIterate(array, position, key, element)) {
            double number = 0;
            if (!context.convertToReal(element, number) || !AppendNumber(number, x_numbers, x_count))
                return false;
        }
        return true;
    }
    XoAutoRef<XoString> text;
    if (!context.convertToString(value, text.out())) return false;
    uint32_t length = XoStringGetLength(text.get());
    uint32_t start = 0;
    // Each pass handles one item, from start up to the next comma or the end. For "3,,5" (length
    // 4) the passes see start 0 and comma 1, giving 3; start 2 and comma 2, giving 0; then start 3
    // and comma 4, giving 5. A trailing comma counts as one more item, so "3," gives 3 and 0, and
    // an empty text gives a single 0.
    for (;;) {
        uint32_t comma = length;
        // With no further comma the item runs to the end of the text. The value is set again here
        // so that it does not depend on what a failed search leaves in it.
        if (!XoStringFirstIndexOfChar(text.get(), ',', start, kXoStringOptionsExact, comma)) comma = length;
        double number = 0;
        if (comma > start) {
            XoAutoRef<XoString> item;
            if (!XoStringCopySubstring(text.get(), XoRangeMake(start, comma - start), item.out()))
                return false;
            if (!context.convertToReal(item.get(), number)) return false;
        }
        if (!AppendNumber(number, x_numbers, x_count)) return false;
        // The test comes after the append so that the last item is kept. A comma found in the text
        // is always below length, so equality means that the end was reached.
        if (comma >= length) return true;
        start = comma + 1;
    }
}

} // namespace

// No argument.

XoParseStatus XoNoArgumentFunction::parse(XoScriptPoint& point, bool the) {
    // With "the" the function word is already the whole call, so no token is consumed and whatever
    // follows belongs to the surrounding expression. Only the form without "the" has to find its
    // parentheses.
    initPosition(point);
    if (the) return kXoParseStatusNormal;
    if (parseNoArguments(point) == kXoParseStatusNormal) return kXoParseStatusNormal;
    Xoparseerrors.add(kParseError, point);
    return kXoParseStatusError;
}

void XoNoArgumentFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    // When the operation reports an error, the evaluator returns without writing r_value, so
    // callers have to check the context before they use the value.
    m_form.evaluate(context, r_value);
}

// One argument.

XoOneArgumentFunction::~XoOneArgumentFunction() {
    // The node owns its argument tree. It is still null if parsing never got that far, which
    // delete accepts.
    delete argument;
}

XoParseStatus XoOneArgumentFunction::parseSingleArgument(XoExpression& node, XoScriptPoint& point, bool the,
                                                         XoExpression*& r_argument) {
    // The node is needed only for the parenthesised form, whose reader is a member of it. The "of"
    // form works from the script point alone.
    if (the) return ParseOfFactor(point, r_argument);
    return node.parseOneArgument(point, r_argument, false);
}

XoParseStatus XoOneArgumentFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    // This check comes before the argument reader so that a bare word gives one error. "the
    // length" at the end of a line adds 123 only, while "the length x" gets past the check, adds
    // 123 in ParseOfFactor and then the form's own parse error below.
    if (StatementEnds(point)) {
        Xoparseerrors.add(kXoParseErrorMissingOf, point);
        return kXoParseStatusError;
    }
    if (parseSingleArgument(*this, point, the, argument) == kXoParseStatusNormal) return kXoParseStatusNormal;
    Xoparseerrors.add(m_form.parse_error, point);
    return kXoParseStatusError;
}

void XoOneArgumentFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    // The form's error code is handed on to the argument conversion, so one evaluator template can
    // serve functions with different codes.
    m_form.evaluate(context, argument, m_form.exec_error, r_value);
}

// List of numbers.

XoNumberListFunction::~XoNumberListFunction() {
    // The list is linked through next, so it is freed by the list function and not by a plain
    // delete.
    XoParameterListDelete(parameters);
}

XoParseStatus XoNumberListFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseParameters(point, parameters) == kXoParseStatusNormal) return kXoParseStatusNormal;
    // The error is placed at the function word, not at the script point, which may have moved well
    // into the list by the time the reader fails.
    Xoparseerrors.addAt(m_form.parse_error, line, column);
    return kXoParseStatusError;
}

bool XoNumberListFunction::collectNumbers(XoExecContext& context, XoParameter* parameters, double*& r_numbers,
                                          uint32_t& r_count) {
    double* numbers = nullptr;
    uint32_t count = 0;
    bool collected = true;
    // Only a lone parameter is opened up into several numbers. A single "1,2" gives 1 and 2, but
    // with a second parameter present each one has to convert to a number as a whole, so "1,2" is
    // not split there.
    if (parameters != nullptr && parameters->next == nullptr) {
        XoValueRef value = nullptr;
        collected = context.evalExprAsValueOr(parameters->expression, kXoEmptyString, kCollectError, value);
        if (collected) {
            collected = AppendNumbersOfValue(context, value, numbers, count);
            // The value is released before the outcome is looked at, so both success and failure
            // give back the reference. The numbers are already copied out as doubles and do not
            // depend on it.
            XoValueRelease(value);
            if (!collected) context.raiseError(kCollectError, nullptr);
        }
    } else {
        // An empty list also comes through here. The loop does not run, and the caller gets true
        // with a null array and a count of 0, which the operation has to accept.
        for (XoParameter* parameter = parameters; collected && parameter != nullptr;
             parameter = parameter->next) {
            double number = 0;
            collected = context.evalExprAsRealOr(parameter->expression, 0, kCollectError, number);
            if (collected && !AppendNumber(number, numbers, count)) {
                context.raiseError(kCollectError, nullptr);
                collected = false;
            }
        }
    }
    if (!collected) {
        // This is the one place where a partly filled array is freed, whichever step failed. The
        // output parameters are not touched on this path.
        XoMemoryDeallocate(numbers);
        return false;
    }
    r_numbers = numbers;
    r_count = count;
    return true;
}

void XoNumberListFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    double* numbers = nullptr;
    uint32_t count = 0;
    if (!collectNumbers(context, parameters, numbers, count)) {
        // The collector has already raised its own error, so the function's code is added after it
        // and tells which function was being evaluated.
        context.raiseError(m_form.exec_error, nullptr);
        return;
    }
    double result = 0;
    m_form.operation(context, numbers, count, result);
    // The array is freed before the error check so that an operation that fails does not leak it.
    XoMemoryDeallocate(numbers);
    if (!context.hasError()) Store(r_value, result);
}

// Two numbers.

XoTwoNumberFunction::~XoTwoNumberFunction() {
    // Either pointer may be null after a failed parse, and both deletes allow for that.
    delete first;
    delete second;
}

XoParseStatus XoTwoNumberFunction::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (parseTwoArguments(point, first, second) == kXoParseStatusNormal) return kXoParseStatusNormal;
    // The form chooses where the error is shown: at the function word, or at the point where
    // reading stopped.
    if (m_form.error_at_node)
        Xoparseerrors.addAt(m_form.parse_error, line, column);
    else
        Xoparseerrors.add(m_form.parse_error, point);
    return kXoParseStatusError;
}

void XoTwoNumberFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    double a = 0;
    double b = 0;
    // The arguments are evaluated from left to right, each with its own error code. If the first
    // fails, the second is not evaluated, so any effects it has do not happen.
    if (!context.evalExprAsReal(first, m_form.first_error, a)) return;
    if (!context.evalExprAsReal(second, m_form.second_error, b)) return;
    double result = 0;
    m_form.operation(context, a, b, result);
    Store(r_value, result);
}

// One or two numbers.

XoRoundingFunction::~XoRoundingFunction() {
    delete first;
    delete second;
}

XoParseStatus XoRoundingFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    // The "of" form can hold only one factor, so it leaves second null and therefore always rounds
    // without digits. A count of digits can be given only in parentheses.
    XoParseStatus status =
        the ? ParseOfFactor(point, first) : parseOneOrTwoArguments(point, first, second, false);
    if (status == kXoParseStatusNormal) return kXoParseStatusNormal;
    Xoparseerrors.addAt(kParseError, line, column);
    return kXoParseStatusError;
}

void XoRoundingFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    double operand = 0;
    if (!context.evalExprAsReal(first, kExecError, operand)) return;
    double result = 0;
    // Whether second is set is what selects the operation. With one argument plain runs; with two,
    // as in round(2.345, 2), precise gets 2.345 and 2. The digits are passed on as a real, with no
    // rounding or range check here.
    if (second != nullptr) {
        double digits = 0;
        if (!context.evalExprAsReal(second, kExecError, digits)) return;
        m_form.precise(context, operand, digits, result);
    } else {
        m_form.plain(context, operand, result);
    }
    Store(r_value, result);
}

// The functions. Each form: the operation, the kinds it takes and gives, and the error codes.

namespace {

// Nodes keep a reference to their form, not a copy, so these records need static storage. Being
// constexpr, they are also ready before any dynamic initialisation runs.
constexpr XoNoArgumentForm kCachedUrls = NoArgument<XoStringRef, XoNetworkEvalCachedUrls>();
constexpr XoNoArgumentForm kDnsServers = NoArgument<XoStringRef, XoNetworkEvalDnsServers>();
constexpr XoNoArgumentForm kHostName = NoArgument<XoStringRef, XoNetworkEvalHostName>();
constexpr XoNoArgumentForm kOpenSockets = NoArgument<XoStringRef, XoNetworkEvalOpenSockets>();

// The template types do the work: the argument type picks the EvalArgument overload, and the
// result type picks Store and Drop. The operation has to match both types exactly or the form does
// not compile.
constexpr XoOneArgumentForm kBidiDirection =
    OneArgument<XoStringRef, XoStringRef, XoStringsEvalBidiDirection>(kXoParseErrorBidiDirection,
                                                                      kXoExecErrorBidiDirection);
// As an example of that choice, the argument is evaluated as a string and released after the call,
// while the int32_t result is stored with the integer type and has nothing to release.
constexpr XoOneArgumentForm kByteToNum =
    OneArgument<XoStringRef, int32_t, XoStringsEvalByteToNum>(kXoParseErrorByteToNum, kXoExecErrorByteToNum);
// charToNum of a plain variable that holds a text reads the text where it is, without a
// reference of its own (a loop over the characters of a text asks once per character); any
// other argument evaluates as the other one-argument functions do.
void EvaluateCharToNum(XoExecContext& context, XoExpression* argument, uint16_t code, XoExecValue& r_value) {
    // A null variable means that the shortcut does not apply and the general path below is taken.
    // The checks that follow run in order: the type has to say that the payload is a handle before
    // the handle is read, and the handle has to be non-null before its type code is asked for.
    XoVariable* variable = argument != nullptr ? XoExpressionWholeVariable(argument, context) : nullptr;
    if (variable != nullptr && XoExecValueIsValueHandle(variable->value.type) &&
        variable->value.payload.value != nullptr &&
        XoValueGetTypeCode(variable->value.payload.value) == kXoValueTypeCodeString) {
        XoValueRef result = nullptr;
        // The text still belongs to the variable, so it must not be released here. EvaluateOne
        // would drop its argument after the call, which is right only for a reference that it
        // obtained itself.
        XoStringsEvalCharToNum(context, variable->value.payload.value, result);
        if (context.hasError()) {
            XoValueRelease(result);
            return;
        }
        // The result's reference passes to r_value, so it is not released after this.
        XoExecValueSetValue(r_value, result);
        return;
    }
    EvaluateOne<XoValueRef, XoValueRef, XoStringsEvalCharToNum>(context, argument, code, r_value);
}

// This form is written out by hand because its evaluator is not the plain template. peekCharCode
// recognises charToNum by the address of this very record, so other functions must not share it.
constexpr XoOneArgumentForm kCharToNum = {kXoParseErrorCharToNum, kXoExecErrorCharToNum, EvaluateCharToNum};
// This function and nativeCharToNum use the same error codes as charToNum, so the code alone does
// not tell the three apart.
constexpr XoOneArgumentForm kCodepointToNum = OneArgument<XoStringRef, uint32_t, XoStringsEvalCodepointToNum>(
    kXoParseErrorCharToNum, kXoExecErrorCharToNum);
constexpr XoOneArgumentForm kHostAddress = OneArgument<XoNameRef, XoStringRef, XoNetworkEvalHostAddress>(
    kXoParseErrorHostAddress, kXoExecErrorHostAddress);
constexpr XoOneArgumentForm kHostAddressToName =
    OneArgument<XoStringRef, XoStringRef, XoNetworkEvalHostAddressToName>(kXoParseErrorHostAddressToName,
                                                                          kXoExecErrorHostAddressToName);
constexpr XoOneArgumentForm kLength =
    OneArgument<XoStringRef, int32_t, XoStringsEvalLength>(kXoParseErrorLength, kXoExecErrorLength);
constexpr XoOneArgumentForm kMerge =
    OneArgument<XoStringRef, XoStringRef, XoStringsEvalMerge>(kXoParseErrorMerge, kXoExecErrorMerge);
constexpr XoOneArgumentForm kNativeCharToNum =
    OneArgument<XoStringRef, uint32_t, XoStringsEvalNativeCharToNum>(kXoParseErrorCharToNum,
                                                                     kXoExecErrorCharToNum);
// The argument is signed here, unlike in the other number-to-character forms below, and the result
// is binary data, not text.
constexpr XoOneArgumentForm kNumToByte =
    OneArgument<int32_t, XoDataRef, XoStringsEvalNumToByte>(kXoParseErrorNumToByte, kXoExecErrorNumToByte);
// The result is a general value, so the operation decides its kind. The next two forms fix theirs
// to a string, though they share the error codes of this one.
constexpr XoOneArgumentForm kNumToChar =
    OneArgument<uint32_t, XoValueRef, XoStringsEvalNumToChar>(kXoParseErrorNumToChar, kXoExecErrorNumToChar);
constexpr XoOneArgumentForm kNumToCodepoint = OneArgument<uint32_t, XoStringRef, XoStringsEvalNumToCodepoint>(
    kXoParseErrorNumToChar, kXoExecErrorNumToChar);
constexpr XoOneArgumentForm kNumToNativeChar =
    OneArgument<uint32_t, XoStringRef, XoStringsEvalNumToNativeChar>(kXoParseErrorNumToChar,
                                                                     kXoExecErrorNumToChar);
constexpr XoOneArgumentForm kPeerAddress = OneArgument<XoNameRef, XoStringRef, XoNetworkEvalPeerAddress>(
    kXoParseErrorPeerAddress, kXoExecErrorHostAddress);
constexpr XoOneArgumentForm kToLower =
    OneArgument<XoStringRef, XoStringRef, XoStringsEvalToLower>(kXoParseErrorToLower, kXoExecErrorToLower);
constexpr XoOneArgumentForm kToUpper =
    OneArgument<XoStringRef, XoStringRef, XoStringsEvalToUpper>(kXoParseErrorToUpper, kXoExecErrorToUpper);
constexpr XoOneArgumentForm kUrlStatus = OneArgument<XoStringRef, XoStringRef, XoNetworkEvalUrlStatus>(
    kXoParseErrorUrlStatus, kXoExecErrorUrlStatus);

} // namespace

// The forms have internal linkage, so the constructors that name them have to be defined in this
// file. A new function needs a form above, a constructor here and a class in the header.
XoCachedUrlsFunction::XoCachedUrlsFunction() : XoNoArgumentFunction(kCachedUrls) {}
XoDnsServersFunction::XoDnsServersFunction() : XoNoArgumentFunction(kDnsServers) {}
XoHostNameFunction::XoHostNameFunction() : XoNoArgumentFunction(kHostName) {}
XoOpenSocketsFunction::XoOpenSocketsFunction() : XoNoArgumentFunction(kOpenSockets) {}

XoBidiDirectionFunction::XoBidiDirectionFunction() : XoOneArgumentFunction(kBidiDirection) {}
XoByteToNumFunction::XoByteToNumFunction() : XoOneArgumentFunction(kByteToNum) {}
XoCharToNumFunction::XoCharToNumFunction() : XoOneArgumentFunction(kCharToNum) {}

bool XoOneArgumentFunction::peekCharCode(XoExecContext& context, double& r_code) {
    // Comparing addresses identifies the function without a virtual call or a type test. Unicode
    // mode is left to eval, since a code there need not be a single byte. The exact type test is
    // what makes the cast below valid.
    if (&m_form != &kCharToNum || argument == nullptr || context.useUnicode ||
        !XoNodeIsExactly<XoVariableReference>(argument))
        return false;
    auto* reference = static_cast<XoVariableReference*>(argument);
    // A subscripted reference names an element and not the whole variable, so its value cannot be
    // read directly from the variable.
    if (reference->hasSubscripts() || reference->parameter) return false;
    XoVariable* variable = reference->getVariable(context);
    if (variable == nullptr || !XoExecValueIsValueHandle(variable->value.type)) return false;
    XoValueRef value = variable->value.payload.value;
    if (value == nullptr || XoValueGetTypeCode(value) != kXoValueTypeCodeString) return false;
    uint32_t length = 0;
    const char* chars = XoStringPeekNativeChars(static_cast<XoStringRef>(value), length);
    // No native characters to read in place, or an empty text, also falls back to eval, which then
    // decides on the result or the error.
    if (chars == nullptr || length == 0) return false;
    // The cast to unsigned matters where char is signed: the byte 0xE9 has to give 233, not -23.
    r_code = static_cast<uint8_t>(chars[0]);
    return true;
}

// Though it shares charToNum's error codes, this function has a form of its own, so peekCharCode
// returns false for it and it is evaluated in full.
XoCodepointToNumFunction::XoCodepointToNumFunction() : XoOneArgumentFunction(kCodepointToNum) {}
XoHostAddressFunction::XoHostAddressFunction() : XoOneArgumentFunction(kHostAddress) {}
XoHostAddressToNameFunction::XoHostAddressToNameFunction() : XoOneArgumentFunction(kHostAddressToName) {}
XoLengthFunction::XoLengthFunction() : XoOneArgumentFunction(kLength) {}
XoMergeFunction::XoMergeFunction() : XoOneArgumentFunction(kMerge) {}
XoNativeCharToNumFunction::XoNativeCharToNumFunction() : XoOneArgumentFunction(kNativeCharToNum) {}
XoNumToByteFunction::XoNumToByteFunction() : XoOneArgumentFunction(kNumToByte) {}
XoNumToCharFunction::XoNumToCharFunction() : XoOneArgumentFunction(kNumToChar) {}
XoNumToCodepointFunction::XoNumToCodepointFunction() : XoOneArgumentFunction(kNumToCodepoint) {}
XoNumToNativeCharFunction::XoNumToNativeCharFunction() : XoOneArgumentFunction(kNumToNativeChar) {}
XoPeerAddressFunction::XoPeerAddressFunction() : XoOneArgumentFunction(kPeerAddress) {}
XoToLowerFunction::XoToLowerFunction() : XoOneArgumentFunction(kToLower) {}
XoToUpperFunction::XoToUpperFunction() : XoOneArgumentFunction(kToUpper) {}
XoUrlStatusFunction::XoUrlStatusFunction() : XoOneArgumentFunction(kUrlStatus) {}

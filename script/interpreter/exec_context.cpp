// The execution context: life cycle, errors, secure mode, "the result" and evaluation of text.
#include "script/interpreter/exec_context.h"

#include "script/interpreter/stack_guard.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "runtime/display.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/stack_guard.h"
#include "script/parse/node.h"
#include "script/parse/script_errors.h"

// Holds what a running script carries with it (status, position, object, handler, delimiters,
// number format) and "the result", which the contexts share. A failing step adds to the shared
// error list and sets the context's status, which callers test before they go on. The retry
// evaluators offer a failure to the debugger and evaluate again when it handles the report. Text
// is parsed into nodes that are run and deleted within the same call; "do" text runs in a copied
// context, so its local settings do not reach the caller.
uint32_t Xoresultmode = 0;
bool Xoexitall = false;
bool Xoexplicitvariables = false;
bool Xopreservevariables = false;

namespace {

// The result has two forms. While s_result_is_real is set this is null and the number is in
// s_result_real; otherwise it is an owned reference, or null, which reads as empty.
XoValueRef s_result = nullptr;
// A number a handler returned is kept as it was computed until something asks for it as a value,
// so that a function call whose caller computes with the result makes no number value.
bool s_result_is_real = false;
double s_result_real = 0;

enum : uint32_t { kResultModePlain = 0, kResultModeReturnValue = 1, kResultModeReturnError = 2 };

void StoreResult(XoValueRef value, uint32_t mode) {
    // Retained before the old one is released, because the value may be the stored result itself
    // and would otherwise be freed while it is being stored.
    XoValueRetain(value);
    XoValueRelease(s_result);
    s_result = value;
    // A number still waiting must be dropped here, or the next XoResultFetchValue would put it in
    // place of the value just stored.
    s_result_is_real = false;
    Xoresultmode = mode;
}

// Deletes the statements from `first` on.
void DeleteFrom(XoStatement* first) {
    XoStatementListDelete(first);
}

} // namespace

// Hands out a borrowed reference that the next store may release, so code that runs script in
// between must retain it, as XoDebuggerSendMessage does. Xoresultmode is left alone.
XoValueRef XoResultFetchValue() {
    if (s_result_is_real) {
        // Made a number value now; when memory runs out the result reads empty.
        s_result_is_real = false;
        XoNumberRef number = nullptr;
        // Nothing is released first because XoResultStoreReal left s_result null. For the same
        // reason a failure here falls through to the empty string.
        if (XoNumberCreateWithReal(s_result_real, number)) s_result = number;
    }
    return s_result != nullptr ? s_result : kXoEmptyString;
}

// Answers only while the number is still in its raw form. Once XoResultFetchValue has made a value
// of it, or when a value was stored, the answer is false and r_real is untouched.
bool XoResultFetchReal(double& r_real) {
    if (!s_result_is_real) return false;
    r_real = s_result_real;
    return true;
}

// Makes no value and so cannot run out of memory.
void XoResultStoreReal(double real) {
    XoValueRelease(s_result);
    s_result = nullptr;
    s_result_is_real = true;
    s_result_real = real;
    Xoresultmode = kResultModePlain;
}

bool XoResultSetCString(const char* text) {
    XoAutoRef<XoString> string;
    // When the string cannot be made, the previous result and its mode stay.
    if (!XoStringCreateWithCString(text, string.out())) return false;
    StoreResult(string.get(), kResultModePlain);
    return true;
}

void XoResultClear() {
    StoreResult(kXoEmptyString, kResultModePlain);
}

void XoResultStoreValue(XoValueRef value) {
    StoreResult(value, kResultModePlain);
}

// Leaves null where XoResultClear would hold on to the empty string, so no reference is left
// behind; a later fetch still reads empty.
void XoResultFinalize() {
    XoValueRelease(s_result);
    s_result = nullptr;
    s_result_is_real = false;
    Xoresultmode = kResultModePlain;
}

// Life cycle.

XoExecContext::XoExecContext() : XoExecContext(nullptr, nullptr, nullptr) {}

XoExecContext::XoExecContext(XoObject* object_, XoHandlerList* handler_list, XoScriptHandler* handler_) {
    // Must come before the assignments below, since it sets object, handler list and handler to
    // null.
    setDefaults();
    object = object_;
    handlerList = handler_list;
    handler = handler_;
}

// Meant for a context under construction. It overwrites the delimiter slots without releasing
// them, so calling it on a live context would lose four references.
void XoExecContext::setDefaults() {
    status = kXoExecStatusNormal;
    object = nullptr;
    part = 0;
    parentScriptUse = nullptr;
    handlerList = nullptr;
    handler = nullptr;
    itemDelimiter = XoValueRetainAs(kXoCommaString);
    columnDelimiter = XoValueRetainAs(kXoTabString);
    // Line and row delimiter start as the same string but take a reference each, since the
    // destructor releases the two slots separately.
    lineDelimiter = XoValueRetainAs(kXoLineEndString);
    rowDelimiter = XoValueRetainAs(kXoLineEndString);
    numberFormatWidth = kXoNumberFormatDefaultLength;
    numberFormatTrailing = kXoNumberFormatDefaultMaximum;
    numberFormatForce = kXoNumberFormatDefaultMinimum;
    centuryCutoff = 35;
    line = 0;
    column = 0;
    stringOptions = kXoStringOptionsNormalizedCaseless;
    convertOctals = 0;
    wholeMatches = 0;
    useSystemDate = 0;
    useUnicode = 0;
}

XoExecContext::~XoExecContext() {
    XoValueRelease(itemDelimiter);
    XoValueRelease(columnDelimiter);
    XoValueRelease(lineDelimiter);
    XoValueRelease(rowDelimiter);
}

void XoExecContext::replaceDelimiter(XoStringRef& x_slot, XoStringRef delimiter) {
    // Slot and argument can be the same string, as when a context is copied, so the new reference
    // is taken before the old one goes.
    XoValueRetain(delimiter);
    XoValueRelease(x_slot);
    x_slot = delimiter;
}

// The status is copied too, so a copy of a failed context starts out failed. Object, part, script
// use and handlers are plain copies without ownership, while the delimiters take references of
// their own. A new field has to be added here and in setDefaults.
void XoExecContext::copyFrom(const XoExecContext& other) {
    if (&other == this) return;
    status = other.status;
    object = other.object;
    part = other.part;
    parentScriptUse = other.parentScriptUse;
    handlerList = other.handlerList;
    handler = other.handler;
    replaceDelimiter(itemDelimiter, other.itemDelimiter);
    replaceDelimiter(columnDelimiter, other.columnDelimiter);
    replaceDelimiter(lineDelimiter, other.lineDelimiter);
    replaceDelimiter(rowDelimiter, other.rowDelimiter);
    numberFormatWidth = other.numberFormatWidth;
    numberFormatTrailing = other.numberFormatTrailing;
    numberFormatForce = other.numberFormatForce;
    centuryCutoff = other.centuryCutoff;
    line = other.line;
    column = other.column;
    stringOptions = other.stringOptions;
    convertOctals = other.convertOctals;
    wholeMatches = other.wholeMatches;
    useSystemDate = other.useSystemDate;
    useUnicode = other.useUnicode;
}

// Errors.

void XoExecContext::raiseError(uint16_t code, XoValueRef hint) {
    Xoexecerrors.addValue(code, line, column, hint);
    status = kXoExecStatusError;
}

void XoExecContext::raiseErrorWithNumber(uint16_t code, uint32_t number) {
    Xoexecerrors.addUnsigned(code, line, column, number);
    status = kXoExecStatusError;
}

void XoExecContext::raiseErrorText(XoStringRef text) {
    Xoexecerrors.setText(text, true);
    status = kXoExecStatusError;
}

void XoExecContext::raiseNotBuilt(const char* operation) {
    Xoexecerrors.addCString(kXoExecErrorNotBuilt, line, column, operation);
    status = kXoExecStatusError;
}

void XoExecContext::failOutOfMemory() {
    // Without a pending foundation error only the status is set and no entry is added to the list.
    if (!XoErrorIsPending()) {
        status = kXoExecStatusError;
        return;
    }
    // The pending error is cleared before it is turned into a script error, so that a later check
    // does not find it a second time.
    XoErrorReset();
    raiseError(kXoExecErrorOutOfMemory, nullptr);
}

// Answers false in all cases, so a caller can record the error and leave with a single return
// statement.
bool XoExecContext::failWithAt(uint16_t code, uint16_t at_line, uint16_t at_column) {
    Xoexecerrors.addAt(code, at_line, at_column);
    status = kXoExecStatusError;
    return false;
}

bool XoExecContext::failWith(uint16_t code) {
    return failWithAt(code, line, column);
}

// Secure mode.

bool XoExecContext::ensureDiskAllowed() {
    if (XoSecureModeCheckDisk(line, column)) return true;
    status = kXoExecStatusError;
    return false;
}

bool XoExecContext::ensureNetworkAllowed() {
    if (XoSecureModeCheckNetwork(line, column)) return true;
    status = kXoExecStatusError;
    return false;
}

bool XoExecContext::ensureProcessAllowed() {
    if (XoSecureModeCheckProcess(line, column)) return true;
    status = kXoExecStatusError;
    return false;
}

bool XoExecContext::ensurePrintingAllowed() {
    if (XoSecureModeCheckPrinting(line, column)) return true;
    status = kXoExecStatusError;
    return false;
}

bool XoExecContext::ensurePrivacyAllowed() {
    if (XoSecureModeCheckPrivacy(line, column)) return true;
    status = kXoExecStatusError;
    return false;
}

// "the result".

void XoExecContext::clearResult() {
    StoreResult(kXoEmptyString, kResultModePlain);
}

// The store cannot fail, so the answer is true in all cases.
bool XoExecContext::setResult(XoValueRef value) {
    StoreResult(value, kResultModePlain);
    return true;
}

// A failure leaves the previous result and the status alone, for callers that can go on without
// the text. setResultCString treats the same failure as an error of the statement.
bool XoExecContext::trySetResultCString(const char* text) {
    XoAutoRef<XoString> string;
    if (!XoStringCreateWithCString(text, string.out())) return false;
    StoreResult(string.get(), kResultModePlain);
    return true;
}

bool XoExecContext::setResultCString(const char* text) {
    if (trySetResultCString(text)) return true;
    status = kXoExecStatusError;
    return false;
}

// Makes the number value at once, unlike XoResultStoreReal, so it can fail; the previous result
// then stays and the status is set.
void XoExecContext::setResultNumber(double number) {
    XoAutoRef<XoNumber> value;
    if (!XoNumberCreateWithReal(number, value.out())) {
        status = kXoExecStatusError;
        return;
    }
    StoreResult(value.get(), kResultModePlain);
}

bool XoExecContext::setReturnValue(XoValueRef value) {
    StoreResult(value, kResultModeReturnValue);
    return true;
}

bool XoExecContext::setReturnError(XoValueRef value) {
    StoreResult(value, kResultModeReturnError);
    return true;
}

// The retry family's common steps.

bool XoExecContext::offerErrorToDebugger(uint16_t at_line, uint16_t at_column, uint16_t code) {
    if (!XoDebuggerCanBreakOnError()) return false;
    bool retry = XoDebuggerReportError(*this, at_line, at_column, code);
    // A retry must start without the old failure, or a successful evaluation would still look
    // failed. The status is normal after a declined report as well, so a caller that gets false
    // has to raise the error again, as the three loops below do.
    status = kXoExecStatusNormal;
    return retry;
}

// The loop ends on success, or when the debugger is not active or declines. A retry evaluates the
// whole expression again, including any handlers it calls. On success the caller takes over the
// reference in r_value.
bool XoExecContext::evalExprAsValueWithRetry(XoExpression* expression, uint16_t at_line, uint16_t at_column,
                                             uint16_t code, XoValueRef& r_value) {
    for (;;) {
        XoExecValue value;
        XoExpression::evalArgumentAs(expression, *this, kXoExecValueTypeValue, value);
        if (!hasError()) {
            r_value = value.payload.value;
            return true;
        }
        if (!offerErrorToDebugger(at_line, at_column, code)) return failWithAt(code, line, column);
    }
}

bool XoExecContext::evalExprAsRealWithRetry(XoExpression* expression, uint16_t at_line, uint16_t at_column,
                                            uint16_t code, double& r_value) {
    for (;;) {
        // Starts as null so that the release after a failed evaluation has a defined value to work
        // on.
        XoExecValue value = XoExecValueMakeNull();
        XoExpression::evalArgumentAs(expression, *this, kXoExecValueTypeNull, value);
        if (!hasError()) {
            // Numbers are taken directly from whichever form the evaluation left them in: an
            // unsigned 7 gives 7.0 without a conversion. Other types, such as the text "7", go
            // through XoExecValueConvert below.
            switch (value.type) {
            case kXoExecValueTypeUnsigned:
                r_value = value.payload.unsignedValue;
                return true;
            case kXoExecValueTypeInteger:
                r_value = value.payload.integer;
                return true;
            case kXoExecValueTypeReal:
                r_value = value.payload.real;
                return true;
            case kXoExecValueTypeFloat:
                r_value = value.payload.floatValue;
                return true;
            default:
                break;
            }
            XoExecValuePayload real;
            // A value that is no number falls through to the same offer as a failed evaluation, so
            // the debugger can have it evaluated again.
            if (XoExecValueConvert(*this, value.type, value.payload, kXoExecValueTypeReal, real)) {
                r_value = real.real;
                return true;
            }
        } else {
            XoExecValueRelease(value);
        }
        if (!offerErrorToDebugger(at_line, at_column, code)) return failWithAt(code, line, column);
    }
}

bool XoExecContext::evalExprIsTrueWithRetry(XoExpression* expression, uint16_t at_line, uint16_t at_column,
                                            uint16_t code, bool& r_value) {
    for (;;) {
        XoExecValue value;
        XoExpression::evalArgumentAs(expression, *this, kXoExecValueTypeString, value);
        if (!hasError()) {
            // Anything but "true" in whatever case is false and not an error, so "yes" and "1"
            // both give false.
            r_value =
                XoStringIsEqualTo(value.payload.string, kXoTrueString, kXoStringOptionsNormalizedCaseless);
            XoExecValueRelease(value);
            return true;
        }
        if (!offerErrorToDebugger(at_line, at_column, code)) return failWithAt(code, line, column);
    }
}

// Evaluation of text.

bool XoExecContext::evalTextExpression(XoStringRef text, XoExpression*& r_expression) {
    // Text evaluated from text ("value", "merge") nests: each level counts against the
    // recursion limit.
    if (XoStackIsExhaustedAtCall()) {
        raiseError(kXoExecErrorRecursionLimit, nullptr);
        return false;
    }
    XoScriptPoint point;
    if (!point.initFromContextAndString(*this, text)) {
        status = kXoExecStatusError;
        return false;
    }
    XoExpression* expression = nullptr;
    // The whole text must be one expression; the parser reports its own errors.
    if (point.parseExpression(false, true, expression) != kXoParseStatusNormal ||
        point.nextTokenSkippingLines() != kXoParseStatusEndOfText) {
        // Reached on a parse error, where the pointer may still be null, and when tokens are left
        // after a complete expression; delete accepts either. Line ends after the expression are
        // allowed.
        delete expression;
        status = kXoExecStatusError;
        return false;
    }
    r_expression = expression;
    return true;
}

bool XoExecContext::evaluateText(XoStringRef text, XoValueRef& r_value) {
    XoExecValue value;
    if (!evaluateTextToExecValue(text, value)) return false;
    if (!XoExecValueConvertInPlace(*this, value, kXoExecValueTypeValue))
        return failWith(kXoExecErrorEvaluateText);
    // The reference passes to the caller, who has to release it.
    r_value = value.payload.value;
    return true;
}

bool XoExecContext::evaluateTextToExecValue(XoStringRef text, XoExecValue& r_value) {
    XoExpression* expression = nullptr;
    if (!evalTextExpression(text, expression)) return false;
    XoExecValue value = XoExecValueMakeNull();
    expression->eval(*this, value);
    // Deleted before the error check, so the tree is freed on both paths.
    delete expression;
    if (hasError()) {
        XoExecValueRelease(value);
        // Added after whatever the evaluation recorded itself, so the list holds the cause and
        // then the fact that it happened in evaluated text.
        return failWith(kXoExecErrorEvaluateText);
    }
    r_value = value;
    return true;
}

// Works in two passes: the whole text is parsed into a statement list, and only then is the list
// run. A parse error in the last line therefore means that none of the lines runs.
void XoExecContext::doScriptText(XoStringRef text, uint16_t at_line, uint16_t at_column) {
    // "do" text that runs "do" text, directly or through handlers, nests: each level counts
    // against the recursion limit, checked here before the nesting allowance that the text's
    // own parse may use.
    if (XoStackIsExhaustedAtCall()) {
        Xoexecerrors.addAt(kXoExecErrorRecursionLimit, at_line, at_column);
        status = kXoExecStatusError;
        return;
    }
    XoScriptPoint point;
    if (!point.initFromContextAndString(*this, text)) {
        status = kXoExecStatusError;
        return;
    }
    // The text's first line counts as the line of the statement that runs it (the point's line is
    // that of its next token), so nested "do" text stays on that line instead of counting down.
    point.setLine(at_line);

    // Undeclared variables are allowed in "do" text whatever the script says.
    bool explicit_variables = Xoexplicitvariables;
    Xoexplicitvariables = false;
    XoStatement* first = nullptr;
    XoStatement* last = nullptr;
    bool parsed = true;
    for (;;) {
        uint32_t type = 0;
        XoParseStatus status_read = point.nextToken(type);
        if (status_read == kXoParseStatusEndOfText) break;
        if (status_read == kXoParseStatusError) {
            parsed = false;
            break;
        }
        if (status_read == kXoParseStatusEndOfLine) {
            // Moves past the line end to the next statement. Text that stops here is complete, so
            // a trailing line end is no error.
            XoParseStatus skipped = point.skipToEndOfLine();
            if (skipped == kXoParseStatusEndOfText) break;
            if (skipped != kXoParseStatusNormal) {
                Xoexecerrors.addValue(kXoExecErrorDoLineEnd, at_line, at_column, text);
                parsed = false;
                break;
            }
            continue;
        }
        if (type != kXoTokenTypeIdentifier) {
            Xoexecerrors.addValue(kXoExecErrorDoNotAWord, at_line, at_column, point.getTokenString());
            parsed = false;
            break;
        }
        XoStatement* statement = nullptr;
        const XoKeywordRow* row = nullptr;
        // A command word makes a built-in statement, a keyword of another kind is refused, and a
        // word not in the table becomes a call to a handler of that name.
        if (point.lookupKeyword(kXoKeywordTableCommand, row) == kXoParseStatusNormal) {
            if (row->token_type != kXoFactorTypeCommand) {
                Xoexecerrors.addValue(kXoExecErrorDoNotACommand, at_line, at_column, point.getTokenString());
                parsed = false;
                break;
            }
            statement = NewStatementNode(static_cast<int16_t>(row->code));
        } else {
            XoNameRef name = point.getTokenName();
            statement = name != nullptr ? NewHandlerCallNode(name) : nullptr;
        }
        if (statement == nullptr) {
            Xoexecerrors.addValue(kXoExecErrorDoParse, at_line, at_column, text);
            parsed = false;
            break;
        }
        // The statement joins the list before it is parsed, so that a failed parse leaves it where
        // DeleteFrom(first) will free it.
        if (last != nullptr)
            last->next = statement;
        else
            first = statement;
        last = statement;
        if (statement->parse(point) != kXoParseStatusNormal) {
            Xoexecerrors.addValue(kXoExecErrorDoParse, at_line, at_column, text);
            parsed = false;
            break;
        }
    }
    // Every way out of the parse loop comes through here, so the setting is back in force before
    // the first statement runs, and after a failure too.
    Xoexplicitvariables = explicit_variables;
    if (!parsed) {
        DeleteFrom(first);
        status = kXoExecStatusError;
        return;
    }

    // The text runs in a copy, so that local properties it sets end with it.
    XoExecContext copy;
    // The copy takes over the status, so the loop below counts on this context not having failed
    // already.
    copy.copyFrom(*this);
    XoStatement* statement = first;
    while (statement != nullptr) {
        // The statement is deleted as soon as it has run, so its successor is read first. Cutting
        // the link leaves the rest of the list to this loop, which frees it once.
        XoStatement* next = statement->next;
        statement->next = nullptr;
        statement->exec(copy);
        delete statement;
        statement = next;
        if (copy.hasError()) {
            DeleteFrom(statement);
            // Recorded after the statement's own errors, with the whole text as the hint. The
            // copy's status does not flow back by itself, so it is set on this context as well.
            Xoexecerrors.addValue(kXoExecErrorDoExec, at_line, at_column, text);
            status = kXoExecStatusError;
            return;
        }
        // Xoexitall is left as it is, so callers further out can still see it, while this
        // context's status stays unchanged.
        if (copy.status != kXoExecStatusNormal || Xoexitall) {
            // "return", "exit" or "pass" inside the text ends the text only.
            DeleteFrom(statement);
            return;
        }
    }
    // The abort key is polled once, after the last statement has run, not between statements. Text
    // that ended early has already returned, and without a screen there is nothing to poll.
    if (Xoscreen != nullptr && Xoscreen->pollAbortKey()) {
        Xoexecerrors.addAt(kXoExecErrorDoAbort, at_line, at_column);
        status = kXoExecStatusError;
    }
}

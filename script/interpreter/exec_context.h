// The execution context: the state every statement and expression receives while it runs. The
// object that is "me" and the running handler, the local properties a handler may change for its
// own duration (delimiters, number format, century cutoff, compare options, flags), the line and
// column of the statement being run, and the status word through which statements report errors
// and flow of control. A context is a plain record made on the stack by whoever starts running
// script and discarded when that run ends.
//
// Conversions of values between types (the convert... members) are in exec_convert.cpp; the
// typed evaluation family is in exec_eval.cpp.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_point.h"

#include <cstdint>

class XoExpression;
class XoHandlerList;
class XoObject;
class XoParameter;
class XoParentScriptUse;
class XoScriptHandler;
class XoVariable;
struct XoPropertyEnumType;

enum XoExecStatus : uint32_t {
    kXoExecStatusError = 0,
    kXoExecStatusNormal = 1,
    kXoExecStatusNextRepeat = 2,
    kXoExecStatusExitRepeat = 3,
    kXoExecStatusExitHandler = 4,
    kXoExecStatusExitSwitch = 5,
    kXoExecStatusExitToTop = 6,
    kXoExecStatusReturn = 7,
    kXoExecStatusPass = 8,
    kXoExecStatusPassToTop = 9,
    kXoExecStatusNotHandled = 10,
    kXoExecStatusNotFound = 11,
};

// "the result": its mode word (0 plain, 1 return for value, 2 return for error), the exit-all
// flag that exit-to-top sets, and the flag that makes undeclared variables an error.
extern uint32_t Xoresultmode;
extern bool Xoexitall;
extern bool Xoexplicitvariables;
// "the preserveVariables": a script that is parsed again keeps the values of its script locals.
extern bool Xopreservevariables;

// The value of "the result" (lent; the empty string when cleared). It is kept here until the
// variable layer holds it in the global variable Xoresult; released at shutdown.
XoValueRef XoResultFetchValue();
void XoResultFinalize();
// A plain number result kept as a real (mode 0): the store, and the read that answers false
// when the result is anything else.
void XoResultStoreReal(double real);
bool XoResultFetchReal(double& r_real);
// "the result" set by code that runs without an execution context (the system interface and
// the message path): a fixed text, which false leaves unchanged when memory ran out; a value
// (mode 0); and emptied.
bool XoResultSetCString(const char* text);
void XoResultStoreValue(XoValueRef value);
void XoResultClear();

// Built with the debugger hooks: whether a failure is offered to the debugger (tracing or a
// breakpoint set, no "try" running, debugging not suspended), and the offer itself, which
// answers true when the debugger handled it and the failed step is to be retried.
bool XoDebuggerCanBreakOnError();
bool XoDebuggerReportError(XoExecContext& context, uint16_t line, uint16_t column, uint16_t code);

class XoExecContext {
  public:
    XoExecContext();
    XoExecContext(XoObject* object, XoHandlerList* handler_list, XoScriptHandler* handler);
    ~XoExecContext();
    XoExecContext(const XoExecContext&) = delete;
    XoExecContext& operator=(const XoExecContext&) = delete;

    // Copies every field of the other context. The delimiters are shared: this context then holds
    // one reference to each of the other's, and drops those it held.
    void copyFrom(const XoExecContext& other);

    // Status: error, not handled and not found are failures.
    bool hasError() const {
        return status == kXoExecStatusError || status == kXoExecStatusNotHandled ||
               status == kXoExecStatusNotFound;
    }

    // Errors. Each adds a line at (line, column) to Xoexecerrors and sets the status to error.
    void raiseError(uint16_t code, XoValueRef hint);
    void raiseErrorWithNumber(uint16_t code, uint32_t number);
    // Replaces the whole text of Xoexecerrors by the string and locks the list.
    void raiseErrorText(XoStringRef text);
    // An operation this build does not have: error kXoExecErrorNotBuilt with the name as hint.
    void raiseNotBuilt(const char* operation);
    // A command that could not make its value: a pending foundation error (memory ran out, or a
    // text would pass the longest a text can be) becomes the out-of-memory error and is cleared,
    // so that nothing stays pending for the statements after it; otherwise the status is error.
    void failOutOfMemory();

    // Secure mode: true when the category is allowed; otherwise its error and status error.
    bool ensureDiskAllowed();
    bool ensureNetworkAllowed();
    bool ensureProcessAllowed();
    bool ensurePrintingAllowed();
    bool ensurePrivacyAllowed();

    // "it", the running handler's implicit local.
    XoVariable* getItVariable();
    void clearIt();
    void setIt(XoValueRef value);
    void setItToExecValue(XoExecValue& x_value);
    // After a command handler returns: a value returned "for value" (result mode 1) moves from
    // "the result" into "it"; mode 2 empties "it" and resets the mode.
    void takeCommandResult();

    XoParseStatus findVariable(XoNameRef name, XoExpression*& r_reference);

    // "the result".
    void clearResult();
    bool setResult(XoValueRef value);
    bool setResultCString(const char* text);
    bool trySetResultCString(const char* text);
    void setResultNumber(double number);
    bool setReturnValue(XoValueRef value);
    bool setReturnError(XoValueRef value);

    // Local properties with their own rules (the others are plain fields).
    bool getCaseSensitive() const { return (stringOptions & 2) == 0; }
    void setCaseSensitive(bool sensitive) {
        stringOptions = sensitive ? (stringOptions & ~2u) : (stringOptions | 2u);
    }
    bool getFormSensitive() const { return (stringOptions & 1) == 0; }
    void setFormSensitive(bool sensitive) {
        stringOptions = sensitive ? (stringOptions & ~1u) : (stringOptions | 1u);
    }
    void setItemDelimiter(XoStringRef delimiter) { replaceDelimiter(itemDelimiter, delimiter); }
    void setColumnDelimiter(XoStringRef delimiter) { replaceDelimiter(columnDelimiter, delimiter); }
    void setLineDelimiter(XoStringRef delimiter) { replaceDelimiter(lineDelimiter, delimiter); }
    void setRowDelimiter(XoStringRef delimiter) { replaceDelimiter(rowDelimiter, delimiter); }
    XoStringOptions getStringOptions() const { return static_cast<XoStringOptions>(stringOptions & 3); }

    // Evaluation of an expression node with an error code: on failure the code is added at
    // (line, column) with no hint, the status becomes error and the answer is false.
    bool evalExprAsValue(XoExpression* expression, uint16_t code, XoValueRef& r_value);
    bool evalExprAsValueOr(XoExpression* expression, XoValueRef fallback, uint16_t code, XoValueRef& r_value);
    bool evalExprAsBooleanValue(XoExpression* expression, uint16_t code, XoBooleanRef& r_value);
    bool evalExprAsBooleanValueOr(XoExpression* expression, XoBooleanRef fallback, uint16_t code,
                                  XoBooleanRef& r_value);
    bool evalExprAsString(XoExpression* expression, uint16_t code, XoStringRef& r_value);
    bool evalExprAsStringOr(XoExpression* expression, XoStringRef fallback, uint16_t code,
                            XoStringRef& r_value);
    bool evalExprAsStringOrNull(XoExpression* expression, uint16_t code, XoStringRef& r_value);
    bool evalExprAsName(XoExpression* expression, uint16_t code, XoNameRef& r_value);
    bool evalExprAsNameOr(XoExpression* expression, XoNameRef fallback, uint16_t code, XoNameRef& r_value);
    bool evalExprAsNameOrNull(XoExpression* expression, uint16_t code, XoNameRef& r_value);
    bool evalExprAsData(XoExpression* expression, uint16_t code, XoDataRef& r_value);
    bool evalExprAsDataOr(XoExpression* expression, XoDataRef fallback, uint16_t code, XoDataRef& r_value);
    bool evalExprAsDataOrNull(XoExpression* expression, uint16_t code, XoDataRef& r_value);
    bool evalExprAsArray(XoExpression* expression, uint16_t code, XoArrayRef& r_value);
    bool evalExprAsArrayOr(XoExpression* expression, XoArrayRef fallback, uint16_t code, XoArrayRef& r_value);
    bool evalExprAsArrayOrNull(XoExpression* expression, uint16_t code, XoArrayRef& r_value);
    bool evalExprAsNumber(XoExpression* expression, uint16_t code, XoNumberRef& r_value);
    bool evalExprAsNumberOr(XoExpression* expression, XoNumberRef fallback, uint16_t code,
                            XoNumberRef& r_value);
    bool evalExprAsUnsigned(XoExpression* expression, uint16_t code, uint32_t& r_value);
    bool evalExprAsUnsignedOr(XoExpression* expression, uint32_t fallback, uint16_t code, uint32_t& r_value);
    bool evalExprAsInteger(XoExpression* expression, uint16_t code, int32_t& r_value);
    bool evalExprAsIntegerOr(XoExpression* expression, int32_t fallback, uint16_t code, int32_t& r_value);
    bool evalExprAsBool(XoExpression* expression, uint16_t code, bool& r_value);
    bool evalExprAsBoolOr(XoExpression* expression, bool fallback, uint16_t code, bool& r_value);
    bool evalExprAsReal(XoExpression* expression, uint16_t code, double& r_value);
    bool evalExprAsRealOr(XoExpression* expression, double fallback, uint16_t code, double& r_value);
    bool evalExprAsChar(XoExpression* expression, uint16_t code, char& r_value);
    bool evalExprAsCharOr(XoExpression* expression, char fallback, uint16_t code, char& r_value);
    bool evalExprAsPoint(XoExpression* expression, uint16_t code, XoPoint& r_value);
    bool evalExprAsColour(XoExpression* expression, uint16_t code, XoColor& r_value);
    bool evalExprAsRectangle(XoExpression* expression, uint16_t code, XoRectangle& r_value);
    // The pointer forms: with an expression the value goes into *x_buffer; without one the
    // pointer itself becomes the fallback pointer (usually null: not given).
    bool evalExprAsPointOr(XoExpression* expression, XoPoint* fallback, uint16_t code, XoPoint*& x_buffer);
    bool evalExprAsColourOr(XoExpression* expression, XoColor* fallback, uint16_t code, XoColor*& x_buffer);
    bool evalExprAsRectangleOr(XoExpression* expression, XoRectangle* fallback, uint16_t code,
                               XoRectangle*& x_buffer);

    bool evalExprToExecValue(XoExpression* expression, uint16_t code, XoExecValue& r_value);
    // A real stays a real; anything else becomes a value handle (as evalExprAsValue makes it).
    bool evalExprAsValueOrReal(XoExpression* expression, uint16_t code, XoExecValue& r_value);
    bool evalExprAsMutableString(XoExpression* expression, uint16_t code, XoStringRef& r_value);
    bool evalExprIsTrue(XoExpression* expression, uint16_t code, bool& r_value);
    // The second half of evalExprIsTrue, for an operand evaluated (or failed) already: consumes
    // the value; on failure adds the code.
    bool takeTruth(XoExecValue& x_value, uint16_t code, bool& r_value);
    bool evalExprAsNonEmptyUnsigned(XoExpression* expression, uint16_t code, uint32_t& r_value);
    bool evalExprAsNonEmptyInteger(XoExpression* expression, uint16_t code, int32_t& r_value);
    // Never fails: a failure resets the status and gives the empty array.
    bool evalExprAsArrayOrEmpty(XoExpression* expression, uint16_t code, XoArrayRef& r_value);
    // A failure adds the error but resets the status and sets the pointer to null.
    bool evalExprAsColourOrNull(XoExpression* expression, XoColor* fallback, uint16_t code,
                                XoColor*& x_buffer);

    // Evaluation that offers a failure to the debugger, which may ask for a retry.
    bool evalExprAsValueWithRetry(XoExpression* expression, uint16_t line, uint16_t column, uint16_t code,
                                  XoValueRef& r_value);
    bool evalExprAsRealWithRetry(XoExpression* expression, uint16_t line, uint16_t column, uint16_t code,
                                 double& r_value);
    bool evalParameterWithRetry(XoParameter* parameter, uint16_t line, uint16_t column, uint16_t code,
                                XoExecValue& r_value);
    bool evalExprIsTrueWithRetry(XoExpression* expression, uint16_t line, uint16_t column, uint16_t code,
                                 bool& r_value);
    bool putExecValueWithRetry(XoExpression* container, uint16_t line, uint16_t column, uint16_t code,
                               XoExecValue& x_value);

    // Evaluation of text as one expression, and of text as statements ("do").
    bool evaluateText(XoStringRef text, XoValueRef& r_value);
    bool evaluateTextToExecValue(XoStringRef text, XoExecValue& r_value);
    void doScriptText(XoStringRef text, uint16_t line, uint16_t column);

    // Conversions of value handles (exec_convert.cpp). Each answers false on failure and leaves
    // nothing to release in the result; none adds an error line.
    bool convertToString(XoValueRef value, XoStringRef& r_string);
    bool valueToString(XoValueRef value, XoStringRef& r_string) { return convertToString(value, r_string); }
    bool convertToMutableString(XoValueRef value, XoStringRef& r_string);
    bool convertToData(XoValueRef value, XoDataRef& r_data);
    bool convertToName(XoValueRef value, XoNameRef& r_name);
    bool convertToNumber(XoValueRef value, XoNumberRef& r_number);
    bool convertToInteger(XoValueRef value, int32_t& r_integer);
    bool convertToUnsigned(XoValueRef value, uint32_t& r_unsigned);
    bool convertToReal(XoValueRef value, double& r_real);
    bool convertToBoolean(XoValueRef value, XoBooleanRef& r_boolean);
    bool convertToBool(XoValueRef value, bool& r_bool);
    bool convertToArray(XoValueRef value, XoArrayRef& r_array, bool strict);
    bool convertToChar(XoValueRef value, char& r_char);
    bool convertToPoint(XoValueRef value, XoPoint& r_point);
    bool convertToRectangle(XoValueRef value, XoRectangle& r_rectangle);
    bool convertToColour(XoValueRef value, XoColor& r_colour);
    // Always true; the outcome is in r_success.
    bool tryConvertToUnsigned(XoValueRef value, bool& r_success, uint32_t& r_unsigned);
    bool tryConvertToReal(XoValueRef value, bool& r_success, double& r_real);
    bool tryConvertToPoint(XoValueRef value, bool& r_success, XoPoint& r_point);
    bool tryConvertToRectangle(XoValueRef value, bool& r_success, XoRectangle& r_rectangle);
    bool tryConvertToColour(XoValueRef value, bool& r_success, XoColor& r_colour);
    // A real (type 11) or, failing that, an array (type 6), in place.
    bool coerceToNumberOrArray(XoExecValue& x_value);

    // Formatting callbacks.
    bool formatReal(double value, XoStringRef& r_string);
    bool formatUnsigned(uint32_t value, XoStringRef& r_string);
    bool formatInteger(int32_t value, XoStringRef& r_string);
    bool formatColour(const XoColor& value, XoStringRef& r_string);

    // Options-array elements: fetched under the given case sensitivity, then converted.
    bool fetchElementAsBoolean(XoArrayRef array, XoNameRef key, bool case_sensitive, XoBooleanRef& r_value);
    bool fetchElementAsBooleanOrFalse(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                      XoBooleanRef& r_value);
    bool fetchElementAsString(XoArrayRef array, XoNameRef key, bool case_sensitive, XoStringRef& r_value);
    bool fetchElementAsStringOrEmpty(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                     XoStringRef& r_value);
    bool fetchElementAsNumber(XoArrayRef array, XoNameRef key, bool case_sensitive, XoNumberRef& r_value);
    bool fetchElementAsInteger(XoArrayRef array, XoNameRef key, bool case_sensitive, int32_t& r_value);
    bool fetchElementAsUnsigned(XoArrayRef array, XoNameRef key, bool case_sensitive, uint32_t& r_value);
    bool fetchElementAsReal(XoArrayRef array, XoNameRef key, bool case_sensitive, double& r_value);
    bool fetchElementAsArray(XoArrayRef array, XoNameRef key, bool case_sensitive, XoArrayRef& r_value);
    bool fetchElementAsArrayOrEmpty(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                    XoArrayRef& r_value);
    bool fetchElementAsLines(XoArrayRef array, XoNameRef key, bool case_sensitive, XoArrayRef& r_value);
    bool fetchElementAsLinesOrEmpty(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                    XoArrayRef& r_value);
    bool fetchElementAsPath(XoArrayRef array, XoNameRef key, bool case_sensitive, XoStringRef& r_value);
    bool fetchElementAsPathOrEmpty(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                   XoStringRef& r_value);
    bool fetchElementAsPathList(XoArrayRef array, XoNameRef key, bool case_sensitive, XoArrayRef& r_value);
    bool fetchElementAsPathListOrEmpty(XoArrayRef array, XoNameRef key, bool case_sensitive,
                                       XoArrayRef& r_value);
    bool fetchElementAsEnum(XoArrayRef array, XoNameRef key, bool case_sensitive,
                            const XoPropertyEnumType& type, int32_t& r_value);

    // The fields, in order.
    uint32_t status;
    XoObject* object;
    uint32_t part;
    XoParentScriptUse* parentScriptUse;
    XoHandlerList* handlerList;
    XoScriptHandler* handler;
    XoStringRef itemDelimiter;
    XoStringRef columnDelimiter;
    XoStringRef lineDelimiter;
    XoStringRef rowDelimiter;
    uint16_t numberFormatWidth;
    uint16_t numberFormatTrailing;
    uint16_t numberFormatForce;
    uint16_t centuryCutoff;
    uint16_t line;
    uint16_t column;
    uint32_t stringOptions;
    uint8_t convertOctals : 1;
    uint8_t wholeMatches : 1;
    uint8_t useSystemDate : 1;
    uint8_t useUnicode : 1;

  private:
    void setDefaults();
    static void replaceDelimiter(XoStringRef& x_slot, XoStringRef delimiter);
    bool fetchElement(XoArrayRef array, XoNameRef key, bool case_sensitive, XoValueRef& r_value);
    bool linesOf(XoValueRef value, XoArrayRef& r_lines);
    bool pathListOf(XoValueRef value, XoArrayRef& r_paths);
    // The common step of the retry family: offers the failure to the debugger; true when the
    // caller should retry.
    bool offerErrorToDebugger(uint16_t line, uint16_t column, uint16_t code);
    // Adds the code at (line, column) with no hint and sets the status to error; answers false.
    bool failWith(uint16_t code);
    bool failWithAt(uint16_t code, uint16_t line, uint16_t column);
    template <typename T> bool evalTyped(XoExpression* expression, uint32_t type, uint16_t code, T& r_value);
    bool evalTextExpression(XoStringRef text, XoExpression*& r_expression);
};

// Variables of the script language: the variable record (a value, optionally indexed by a path
// of array keys), the engine's global variables (with the "$" names that mirror the process
// environment and the message box "msg"), containers (a variable with an evaluated path, what
// "put" and by-reference parameters act on), the expression node that names a variable, and the
// actual parameters of handler calls.
#pragma once

#include "foundation/values/value.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

struct XoArrayTextKey;
class XoConcatText;
class XoExecContext;
struct XoSubscriptKey;
class XoScriptHandler;

// How a value is put: replacing, or appended or prepended to the current text.
enum XoPutMode : uint32_t {
    kXoPutModeInto = 0,
    kXoPutModeAfter = 1,
    kXoPutModeBefore = 2,
};

// The count of variables the debugger watches (debugger.h).
extern uint16_t Xowatchcount;

class XoVariable {
  public:
    // A new variable of the name (retained) with no value; null when memory runs out.
    static XoVariable* Create(XoNameRef name);
    ~XoVariable();
    XoVariable(const XoVariable&) = delete;
    XoVariable& operator=(const XoVariable&) = delete;

    // The whole value as a value handle, lent: an unquoted variable answers its name, no value
    // the empty string, and a number held natively is turned into a number value in place (the
    // empty string when memory runs out).
    XoValueRef getValue();
    // The whole value, or the element at the path, as a new typed value; a missing element, or
    // a path into a value that is no array, is the empty string. False only when memory runs out.
    bool evalTyped(XoExecContext& context, const XoNameRef* path, uint32_t length, XoExecValue& r_value);
    // The element under the one key of the native text, as evalTyped gives it.
    void evalTypedAtText(XoExecContext& context, const XoArrayTextKey& key, XoExecValue& r_value);

    // Replace, append or prepend; the typed value is consumed in every case. A change notifies.
    bool putTypedValue(XoExecContext& context, XoExecValue& x_value, const XoNameRef* path, uint32_t length,
                       uint32_t mode);
    bool putValue(XoExecContext& context, XoValueRef value, const XoNameRef* path, uint32_t length,
                  uint32_t mode);
    // putTypedValue with the path of the one key of the native text.
    bool putTypedValueAtText(XoExecContext& context, XoExecValue& x_value, const XoArrayTextKey& key,
                             uint32_t mode);
    // Without a path the whole value becomes the value; with one the value is first made a
    // mutable array (a value that is no array is replaced) and the value stored at the path.
    bool storeAtPath(const XoNameRef* path, uint32_t length, bool case_sensitive, XoValueRef value);
    // storeAtPath with the path of the one key of the native text.
    bool storeAtText(const XoArrayTextKey& key, bool case_sensitive, XoValueRef value);
    void setValue(XoValueRef value);
    void setReal(double number);
    // Without a path the value is dropped (an environment global also unsets its environment
    // variable); with one the element is removed when the value is an array.
    void clear();
    // Gives a variable that a finished run cleared the name of its next use.
    void rename(XoNameRef new_name);
    bool clearAtPath(XoExecContext& context, const XoNameRef* path, uint32_t length);

    bool isUnset() const { return value.type == kXoExecValueTypeNull && !unquoted; }
    bool isArray() const;
    bool isUnquoted() const { return unquoted != 0; }
    // Drops the value while it is still the variable's own name and clears the mark.
    void clearUnquoted();
    // Mirrors the change into the environment or the message box.
    void notifyChanged(XoExecContext& context, bool changed);
    // A change: notified only when something hears of it (the environment, the message box or a
    // watch of the debugger), which is inline since every put of a variable asks.
    void noteChanged(XoExecContext& context) {
        if (environment || messageBox || Xowatchcount > 0) notifyChanged(context, true);
    }
    // A number put into a variable that holds a number and that nothing hears of, in place: what
    // putTypedValue does then. False, with nothing done, for any other variable.
    bool putRealInPlace(double real) {
        if (value.type != kXoExecValueTypeReal || unquoted || environment || messageBox || Xowatchcount > 0)
            return false;
        value.payload.real = real;
        return true;
    }

    XoNameRef name = nullptr;
    XoExecValue value = XoExecValueMakeNull();
    XoVariable* next = nullptr;
    uint8_t messageBox = 0;
    uint8_t environment = 0;
    uint8_t global = 0;
    uint8_t unquoted = 0;

    // "put A & B after" the variable with the join built as text: appended in place when the
    // variable holds a string and the join is text. False when that does not apply (nothing
    // changed), or with status error when memory ran out.
    bool appendConcatInPlace(XoExecContext& context, const XoConcatText& text);

  private:
    explicit XoVariable(XoNameRef name_);
    // The value as a handle in place (see getValue); false when memory runs out.
    bool ensureValueHandle();
    XoArrayRef arrayToChangeInPlace() const;
    bool holdsString() const;
    XoStringRef textToChange(XoExecContext& context);
    // The bytes the variable holds, made mutable and held by it alone (null when it holds no
    // bytes, or with the status set when memory runs out).
    XoDataRef dataToChange(XoExecContext& context);
    bool appendInPlace(XoExecContext& context, XoValueRef addition, bool before);
    bool appendValue(XoExecContext& context, XoValueRef current, XoValueRef addition, bool before,
                     XoValueRef& r_value);
};

// Variable references keep their slot in 16 bits: a handler holds at most this many locals and
// this many parameters, and a script this many script locals. The next name is refused (parse
// error CountLimit), never given a slot that another name already has.
inline constexpr uint32_t kXoVariableSlotCount = 65536;

// The global variables, newest first, and their lookup. Names compare caselessly.
extern XoVariable* Xoglobals;
// The global of the name, created on first use (a new "$" name takes the value of the environment
// variable of the rest of the name, when it is set); null when memory runs out.
XoVariable* XoVariableEnsureGlobal(XoNameRef name);
XoVariable* XoVariableFindGlobal(XoNameRef name);
XoVariable* XoVariableFindGlobalByCString(const char* name);
// The message box variable "msg".
XoVariable* XoVariableGetMessageBox();
// Frees every global; run at shutdown.
void XoVariablesFinalize();

// What a change of the message box shows. With no user interface the text goes to standard
// output with a line feed added unless it ends with one.
using XoMessageBoxSink = void (*)(XoStringRef text);
extern XoMessageBoxSink XoMessageBoxShow;

// A variable with an evaluated path of keys.
class XoContainer {
  public:
    static constexpr uint32_t kInlineKeys = 6;

    XoContainer() = default;
    ~XoContainer() { clearPath(); }
    XoContainer(const XoContainer&) = delete;
    XoContainer& operator=(const XoContainer&) = delete;

    void clearPath();
    // Appends a key (retained); false when memory runs out.
    bool appendKey(XoNameRef key);
    const XoNameRef* getPath() const { return length > kInlineKeys ? extra : keys; }
    uint32_t getLength() const { return length; }

    bool evalTyped(XoExecContext& context, XoExecValue& r_value);
    bool putTypedValue(XoExecContext& context, XoExecValue& x_value, uint32_t mode);
    bool putValue(XoExecContext& context, XoValueRef value, uint32_t mode);
    void clear(XoExecContext& context);

    XoVariable* variable = nullptr;

  private:
    uint32_t length = 0;
    uint32_t capacity = 0;
    XoNameRef keys[kInlineKeys] = {};
    XoNameRef* extra = nullptr;
};

// The expression that names a variable: a handler's local or parameter (by index, found in the
// running handler), a script local or a global (the variable itself), with optional subscripts.
class XoVariableReference : public XoExpression {
  public:
    // A reference to a handler's local (parameter false) or parameter slot.
    XoVariableReference(XoScriptHandler* handler, uint16_t index, bool parameter);
    // A reference to a global or a script local (the variable is not owned).
    XoVariableReference(XoVariable* variable, uint16_t index, bool script_local);
    ~XoVariableReference() override;

    // Reads the "[" subscripts that follow.
    XoParseStatus parseSubscripts(XoScriptPoint& point);
    XoParseStatus parse(XoScriptPoint& point, bool flag) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;
    bool evalContainer(XoExecContext& context, XoContainer*& r_container) override;
    // Sets the empty container to the variable and the evaluated path; false on failure (the
    // container may then hold some of the keys, which its destruction releases).
    bool fillContainer(XoExecContext& context, XoContainer& x_container);
    XoVariableReference* rootVariable() override { return this; }
    // Puts the typed value (consumed) into the variable under the reference's one subscript.
    bool putOneSubscript(XoExecContext& context, XoVariable* target, XoExecValue& x_value, uint32_t mode);

    // The variable meant in the running context (null without one), and whether the reference
    // has subscripts (which then must be evaluated into a container).
    XoVariable* getVariable(XoExecContext& context);
    bool hasSubscripts() const { return subscriptCount != 0; }
    // The container of a parameter reference, or null.
    XoContainer* getParameterContainer(XoExecContext& context);
    // A reference that takes no subscripts.
    void forbidSubscripts() { noSubscripts = true; }

    XoVariable* variable = nullptr;
    XoScriptHandler* handler = nullptr;
    XoExpression** subscripts = nullptr;
    uint16_t index = 0;
    uint8_t subscriptCount = 0;
    uint8_t parameter = 0;
    uint8_t scriptLocal = 0;

  private:
    // Evaluates the one subscript: its key's native text, else the key in the container (false,
    // with the error raised, when it cannot be had).
    bool evalOneKey(XoExecContext& context, XoVariable* target, XoSubscriptKey& r_key,
                    XoContainer& r_container);
    void evalOneSubscript(XoExecContext& context, XoVariable* target, XoExecValue& r_value);
    // Raises the subscript error at the reference when a key cannot be made.
    void failSubscriptKey(XoExecContext& context);

    bool noSubscripts = false;
};

// Fills a container for the expression when it can yield one, acts on it and frees it; false when
// the expression yields no container.
// The variable a reference without subscripts names (not a parameter), or null.
XoVariable* XoExpressionWholeVariable(XoExpression* expression, XoExecContext& context);
bool XoExpressionPutTypedValue(XoExpression* expression, XoExecContext& context, XoExecValue& x_value,
                               uint32_t mode);
bool XoExpressionPutValue(XoExpression* expression, XoExecContext& context, XoValueRef value, uint32_t mode);

// An actual parameter of a call: an expression, a computed value, or a container when passed
// by reference.
class XoParameter {
  public:
    XoParameter() = default;
    ~XoParameter();
    XoParameter(const XoParameter&) = delete;
    XoParameter& operator=(const XoParameter&) = delete;

    // Records the position and reads an expression that a comma ends (error 265).
    XoParseStatus parse(XoScriptPoint& point);

    void setValue(XoValueRef value);
    // Takes over the typed value.
    void setTypedValue(XoExecValue& x_value);
    void setContainer(XoContainer* new_container) { container = new_container; }
    XoContainer* getContainer() const { return container; }
    // Drops the container (not owned) and the value.
    void clear();

    // The container's value when there is one, otherwise the stored value (empty without one).
    bool evalTyped(XoExecContext& context, XoExecValue& r_value);
    // The expression evaluated (error 380 on failure); the empty string without one.
    bool evalExpressionTyped(XoExecContext& context, XoExecValue& r_value);

    uint16_t line = 0;
    uint16_t column = 0;
    XoExpression* expression = nullptr;
    XoParameter* next = nullptr;
    XoContainer* container = nullptr;
    XoExecValue value = XoExecValueMakeNull();
};

// Deletes the chain.
void XoParameterListDelete(XoParameter* first);
// The number of parameters whose expression has a root variable.
uint32_t XoParameterListCountReferences(XoParameter* first);

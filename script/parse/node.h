// The two node bases of every parsed script: statements, chained into lists that a handler or a
// control structure runs one after the other, and expressions, evaluated into values. Also the
// parse routines that many node classes share: argument lists of built-in functions, "of"
// clauses, modifier keys and time units, and (with the chunk and parameter nodes) target and
// parameter lists.
#pragma once

#include "script/interpreter/exec_value.h"
#include "script/interpreter/stack_guard.h"
#include "script/parse/function_ids.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_point.h"

#include <cstdint>
#include <typeinfo>

class XoChunk;
class XoContainer;
class XoExecContext;
class XoParameter;
class XoVariableReference;

// Modifier key bits of parseModifierKeys.
enum : uint16_t {
    kXoModifierShift = 1,
    kXoModifierCommand = 2, // the command and the control key
    kXoModifierOption = 4,  // the option (alt) key
};

class XoStatement {
  public:
    XoStatement() = default;
    virtual ~XoStatement() = default;
    XoStatement(const XoStatement&) = delete;
    XoStatement& operator=(const XoStatement&) = delete;

    // The base records the position and answers 1.
    virtual XoParseStatus parse(XoScriptPoint& point);
    // Every statement class overrides it; reaching the base is a fault of the node class, which
    // is reported as an execution error (status error) and leaves the engine running.
    virtual void exec(XoExecContext& context);
    // The number of statements this node stands for, nested lists included.
    virtual uint32_t count() const { return 1; }

    void initPosition(const XoScriptPoint& point) { point.getNodePosition(line, column); }

    static XoParseStatus parseTargetList(XoScriptPoint& point, XoChunk*& r_head, bool destination);
    static XoParseStatus parseParameterList(XoScriptPoint& point, XoParameter*& r_head);
    static XoParseStatus parseModifierKeys(XoScriptPoint& point, uint16_t& r_flags);
    // Reads the next token when it is a time unit ("millisecond" and its forms, "second" and
    // its forms, "tick" or "ticks"), setting r_unit to the function id of millisec, sec or
    // tick. Any other token is left unread (no match); a token that cannot be read is an error.
    static XoParseStatus parseTimeUnit(XoScriptPoint& point, uint32_t& r_unit);
    // Without "in" nothing is read. The unit is the function id of millisec, sec or tick;
    // a time given without a unit is in default_unit.
    static XoParseStatus parseOptionalTime(XoScriptPoint& point, XoExpression*& r_expression,
                                           uint32_t& r_unit, uint32_t default_unit = kXoFunctionIdTick);

    uint16_t line = 0;
    uint16_t column = 0;
    XoStatement* next = nullptr;
};

void XoStatementListDelete(XoStatement* first);
uint32_t XoStatementListCount(const XoStatement* first);
void XoChunkListDelete(XoChunk*& x_first);

class XoExpression {
  public:
    // The rank of a plain factor; operators take theirs from the operator factory.
    static constexpr uint32_t kFactorRank = 14;

    XoExpression() = default;
    // Deletes the left and the right operand.
    virtual ~XoExpression();
    XoExpression(const XoExpression&) = delete;
    XoExpression& operator=(const XoExpression&) = delete;

    virtual XoParseStatus parse(XoScriptPoint& point, bool flag);
    // Every expression class overrides it; reaching the base is a fault of the node class, which
    // is reported as an execution error (status error) and leaves the engine running.
    virtual void eval(XoExecContext& context, XoExecValue& r_value);
    // Variable references and chunks of variables hand out the container that by-reference
    // parameters and "put" need; false in the base.
    virtual bool evalContainer(XoExecContext& context, XoContainer*& r_container);
    // The variable reference at the root of the expression, or null.
    virtual XoVariableReference* rootVariable() { return nullptr; }
    // The number the node gives whatever the context, for arithmetic to take without evaluating
    // the node (numerals); false for every other node.
    virtual bool getConstantReal(double&) { return false; }

    void initPosition(const XoScriptPoint& point) { point.getNodePosition(line, column); }

    // Evaluates and, unless the context then has an error, converts to the type.
    void evalAs(XoExecContext& context, uint32_t type, XoExecValue& r_value);
    // The same for an argument that may have been left out ("f(1,,3)"): a null expression is
    // the empty string converted to the type (type 0: left unconverted).
    static void evalArgumentAs(XoExpression* expression, XoExecContext& context, uint32_t type,
                               XoExecValue& r_value);
    // The same for an operand that is present, left unconverted: the operators' path, with the
    // recursion guard's check inline.
    static void evalOperand(XoExpression* expression, XoExecContext& context, XoExecValue& r_value) {
        if (XoStackIsExhaustedForNesting()) return failNesting(context, r_value);
        expression->eval(context, r_value);
    }
    // The recursion error of a level too deep; the value is null.
    static void failNesting(XoExecContext& context, XoExecValue& r_value);

    // Argument lists. The parenthesised forms read "(" argument "," ... ")"; the forms with
    // `without_parentheses` set serve functions written with "the" and read an optional or
    // required "of" and one expression. Outputs are written only on success; a form whose count
    // does not fit deletes what it read and answers 0.
    static constexpr uint32_t kMaximumArguments = 7;
    XoParseStatus parseArgumentList(XoScriptPoint& point, XoExpression* r_arguments[kMaximumArguments],
                                    uint32_t& r_count);
    XoParseStatus parseNoArguments(XoScriptPoint& point);
    XoParseStatus parseOptionalArgument(XoScriptPoint& point, XoExpression*& r_argument,
                                        bool without_parentheses);
    XoParseStatus parseOneArgument(XoScriptPoint& point, XoExpression*& r_argument, bool without_parentheses);
    XoParseStatus parseUpToTwoArguments(XoScriptPoint& point, XoExpression*& r_first, XoExpression*& r_second,
                                        bool without_parentheses);
    XoParseStatus parseOneOrTwoArguments(XoScriptPoint& point, XoExpression*& r_first,
                                         XoExpression*& r_second, bool without_parentheses);
    XoParseStatus parseTwoArguments(XoScriptPoint& point, XoExpression*& r_first, XoExpression*& r_second);
    XoParseStatus parseTwoOrThreeArguments(XoScriptPoint& point, XoExpression*& r_first,
                                           XoExpression*& r_second, XoExpression*& r_third);
    XoParseStatus parseThreeArguments(XoScriptPoint& point, XoExpression*& r_first, XoExpression*& r_second,
                                      XoExpression*& r_third);
    XoParseStatus parseFourOrFiveArguments(XoScriptPoint& point, XoExpression* r_arguments[5]);
    XoParseStatus parseSixArguments(XoScriptPoint& point, XoExpression* r_arguments[6]);
    // Between `minimum` and `count` arguments (at most seven); the missing ones become null.
    XoParseStatus parseVariadicArguments(XoScriptPoint& point, uint32_t minimum, uint32_t count,
                                         XoExpression** r_arguments);
    XoParseStatus parseParameters(XoScriptPoint& point, XoParameter*& r_parameters);
    // "of" and one expression; without "of", error 123 when required, else a null expression.
    static XoParseStatus parseOfExpression(XoScriptPoint& point, bool required, XoExpression*& r_expression);

    uint16_t line = 0;
    uint16_t column = 0;
    uint32_t rank = kFactorRank;
    XoExpression* root = nullptr;
    XoExpression* left = nullptr;
    XoExpression* right = nullptr;

  private:
    // Reads between `minimum` and `maximum` arguments in parentheses into r_arguments (maximum
    // slots), the missing ones null.
    XoParseStatus parseCounted(XoScriptPoint& point, uint32_t minimum, uint32_t maximum,
                               XoExpression** r_arguments);
};

// Whether the node is an object of exactly the class T, for the fast paths that evaluation takes
// for some kinds of operand. The type records are compared by address, so a node of another class
// costs no comparison of their names; a class has one record in this program, and were there two
// the answer would only be false, which sends the node down the general path every node can take.
template <typename T> inline bool XoNodeIsExactly(const XoExpression* node) {
    return &typeid(*node) == &typeid(T);
}

// The node factories and the handler call that "do" text needs, built with the statement
// classes: a new unparsed statement for a command row's code, and the statement that calls the
// handler of the given name. Null when none can be made.
XoStatement* NewStatementNode(int16_t id);
XoStatement* NewHandlerCallNode(XoNameRef name);

// The node factories: a new, unparsed syntax-tree node for a statement id (command rows of the
// command table), a function id (built-in function rows of the factor table) or an operator id
// (operator rows and "("). A factory only constructs: the caller asks the node to parse itself
// and deletes it when that fails. Every factory answers null when memory runs out.
//
// Every statement and function row constructs its class (a test checks it): a node whose
// library operation is not built parses its own syntax and raises execution error 999 only when
// it runs. NewStatementNode is declared with the node bases (script/parse/node.h).
#pragma once

#include "script/parse/node.h"

#include <cstdint>

// Operator ranks: a higher rank binds tighter. Every operand has the factor rank (14).
enum : uint32_t {
    kXoRankOpenGrouping = 1, // "(" until its ")" is read, then the factor rank
    kXoRankOr = 2,
    kXoRankAnd = 3,
    kXoRankBitOr = 4,
    kXoRankBitXor = 5,
    kXoRankBitAnd = 6,
    kXoRankEquality = 7,   // "=", "<>", "is"
    kXoRankComparison = 8, // "<", "<=", ">", ">=", "contains", "begins with", "ends with"
    kXoRankConcat = 9,     // "&", "&&" and the comma operator
    kXoRankSum = 10,       // "+", "-"
    kXoRankProduct = 11,   // "*", "/", "div", "mod", "wrap"
    kXoRankPower = 12,     // "^", the only rank that associates to the right
    kXoRankUnary = 13,     // "not", "bitnot", "there", and "+" and "-" before an operand
};

// A new function node for the id. Ids without a class (the template words, the ids no row
// carries) go to the mode hook, which answers null in this system.
XoExpression* NewFunctionNode(int16_t id);
// A new operator node for the id with its rank set; an id outside 1 to 29 gives a plain
// expression of the factor rank.
XoExpression* NewOperatorNode(int16_t id);

// The factory tables: for each id the class it makes (null: none, the mode hook is asked), the
// values its constructor takes to tell the words of a shared class apart (a send byte, a window
// mode, a chunk type, a property code and value ...), and and the constructor (null only
// for the rows without a class, which go to the mode hook).
struct XoStatementFactoryRow {
    uint16_t id;
    const char* class_name;
    int32_t value;
    int32_t second_value;
    XoStatement* (*create)(const XoStatementFactoryRow& row) = nullptr;
};
struct XoFunctionFactoryRow {
    uint16_t id;
    const char* class_name;
    int32_t value;
    XoExpression* (*create)(const XoFunctionFactoryRow& row) = nullptr;
};
// The row of the id, or null outside 1-136 (statements) and 1-280 (functions).
const XoStatementFactoryRow* XoStatementFactoryLookup(int16_t id);
const XoFunctionFactoryRow* XoFunctionFactoryLookup(int16_t id);

// Operand nodes of classes built with later parts of the language, which the expression parser
// makes. Each answers null when the class is not built yet or memory runs out.
// A chunk expression that parses from the current token (an unparsed XoChunk, not a destination).
XoExpression* NewChunkNode();
// A property reference (XoProperty) that parses from the current token.
XoExpression* NewPropertyNode();
// A call of the script function of the given name (XoScriptFunctionCall), which parses its
// parameter list.
XoExpression* NewScriptFunctionCallNode(XoNameRef name);

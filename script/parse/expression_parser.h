// The expression parser (XoScriptPoint::parseExpression) and the constant lookup
// (XoScriptPoint::parseConstant and friends), declared with the script point.
//
// The parser reads tokens until the expression is complete and builds a tree of expression
// nodes: literals (numbers keep their written text, with the number cached on it), constants,
// built-in function calls, operators placed by rank ("^" associates to the right, every other
// rank to the left; unary minus and "not" bind tighter than "^", so -2^2 is 4), chunks,
// properties, variables and calls of script functions. A word that names nothing is an unquoted
// literal whose value is the word, unless explicit variables are on. The parser stops, without
// consuming it, at the first token that cannot continue the expression.
//
// On failure the error is added to the parse error list and the root handed back holds what was
// built so far; the caller deletes it.
#pragma once

#include <cstdint>

// Parse errors of the expression parser.
enum : uint16_t {
    kXoParseErrorChunk = 109,              // a chunk expression that does not parse
    kXoParseErrorFunction = 110,           // a built-in function that does not parse, or has no node
    kXoParseErrorOperandExpected = 112,    // an operator or comma where an operand is expected
    kXoParseErrorUnaryAfterOperand = 113,  // a unary operator after a complete operand
    kXoParseErrorMissingOperand = 114,     // nothing to read, a missing operand, empty parentheses
    kXoParseErrorNoLeftOperand = 115,      // a binary operator with nothing on its left
    kXoParseErrorUnclosedParenthesis = 116,
    kXoParseErrorNotAnOperand = 117,       // a word that cannot start an operand
    kXoParseErrorBadNumberOrName = 118,    // a number that does not convert; an undeclared name with explicit variables
    kXoParseErrorOperandAfterOperand = 119, // inside parentheses
    kXoParseErrorProperty = 297,           // a property after "the" that does not parse
};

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

#include "script/parse/script_error_codes.h"

#include <cstdint>

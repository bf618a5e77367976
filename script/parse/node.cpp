// The node bases and the shared parse routines.
#include "script/parse/node.h"

#include "script/interpreter/exec_context.h"
#include "script/interpreter/stack_guard.h"
#include "script/parse/chunk_types.h"
#include "script/parse/function_ids.h"
#include "script/parse/script_errors.h"

#include <cstdio>
#include <vector>

namespace {

struct ModifierKey {
    uint32_t function_id;
    uint16_t flag;
};
// Two function ids share the command bit, so naming either or both gives the same flag. A list of
// the command and the shift key yields 2 | 1 = 3.
constexpr ModifierKey kModifierKeys[] = {
    {kXoFunctionIdCmdkey, kXoModifierCommand},
    {kXoFunctionIdControlkey, kXoModifierCommand},
    {kXoFunctionIdAltkey, kXoModifierOption},
    {kXoFunctionIdShiftkey, kXoModifierShift},
};

// Units that the factor table lists as functions; parseTimeUnit handles the ordinal "second" apart
// from these.
constexpr uint32_t kTimeUnits[] = {kXoFunctionIdMillisec, kXoFunctionIdSec, kXoFunctionIdTick};

// Whether the current token is a row of the given type in the table.
bool TokenIsKeyword(const XoScriptPoint& point, uint32_t table, uint32_t row_type,
                    const XoKeywordRow** r_row = nullptr) {
    const XoKeywordRow* row = nullptr;
    // The lookup works on the current token and reads no further, so a caller may try one token
    // against several tables in turn. On a mismatch r_row is left as it was.
    if (point.lookupKeyword(table, row) != kXoParseStatusNormal || row->token_type != row_type) return false;
    if (r_row) *r_row = row;
    return true;
}

// Clears each slot after deleting it, so the array holds no dangling pointers. Null slots are
// harmless, and slots from count onwards are not touched.
void DeleteExpressions(XoExpression** expressions, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        delete expressions[i];
        expressions[i] = nullptr;
    }
}

// The message of a node base reached at run time, on the standard error stream as well, so that
// the faulty node class is found.
void ReportNodeBase(XoExecContext& context, const char* message, const char* operation) {
    std::fprintf(stderr, "%s\n", message);
    context.raiseNotBuilt(operation);
}

} // namespace

// Statements.

XoParseStatus XoStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    return kXoParseStatusNormal;
}

void XoStatement::exec(XoExecContext& context) {
    ReportNodeBase(context, "ERROR: exec method for statement not implemented properly", "XoStatement::exec");
}

void XoStatementListDelete(XoStatement* first) {
    while (first != nullptr) {
        // The link is read before the node is deleted. The statement base does not delete its
        // successor, so a list has to be walked like this, and a long one costs no stack depth.
        XoStatement* next = first->next;
        delete first;
        first = next;
    }
}

uint32_t XoStatementListCount(const XoStatement* first) {
    uint32_t count = 0;
    for (; first != nullptr; first = first->next)
        count += first->count();
    return count;
}

XoParseStatus XoStatement::parseModifierKeys(XoScriptPoint& point, uint16_t& r_flags) {
    // Flags gather in a local, so r_flags is written only when the whole list has been accepted.
    uint16_t flags = 0;
    uint32_t type = 0;
    for (;;) {
        // This read happens at the start and again after every comma, so a list that ends in a
        // comma fails here for want of a key.
        if (point.nextToken(type) != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorNoModifierKey, point);
            return kXoParseStatusError;
        }
        if (TokenIsKeyword(point, kXoKeywordTableCommand, kXoFactorTypeElse)) {
            // The "else" is not part of the list; stepping back leaves it for whoever reads next.
            point.backUp();
            break;
        }
        const XoKeywordRow* row = nullptr;
        const ModifierKey* key = nullptr;
        // The key words are built-in functions in the factor table, so they are recognised by
        // function id. A word that is some other function leaves key null and is refused below.
        if (TokenIsKeyword(point, kXoKeywordTableFactor, kXoFactorTypeFunction, &row))
            for (const ModifierKey& candidate : kModifierKeys)
                if (candidate.function_id == static_cast<uint16_t>(row->code)) key = &candidate;
        if (key == nullptr) {
            Xoparseerrors.add(kXoParseErrorModifierKey, point);
            return kXoParseStatusError;
        }
        // Bits are combined with OR, so naming a key twice changes nothing.
        flags |= key->flag;
        XoParseStatus status = point.nextToken(type);
        // After a key the list may simply stop, which is success, unlike a stop after a comma.
        if (status != kXoParseStatusNormal) break;
        if (TokenIsKeyword(point, kXoKeywordTableCommand, kXoFactorTypeElse)) {
            point.backUp();
            break;
        }
        if (type != kXoTokenTypeComma) {
            Xoparseerrors.add(kXoParseErrorMissingComma, point);
            return kXoParseStatusError;
        }
    }
    r_flags = flags;
    return kXoParseStatusNormal;
}

XoParseStatus XoStatement::parseTimeUnit(XoScriptPoint& point, uint32_t& r_unit) {
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    // At the end of the line no token was read, so this returns without stepping back and reports
    // no match; only a real read error is passed on.
    if (read != kXoParseStatusNormal) return read == kXoParseStatusError ? read : kXoParseStatusNoMatch;
    const XoKeywordRow* row = nullptr;
    if (TokenIsKeyword(point, kXoKeywordTableFactor, kXoFactorTypeFunction, &row))
        for (uint32_t unit : kTimeUnits)
            if (unit == static_cast<uint16_t>(row->code)) {
                r_unit = unit;
                return kXoParseStatusNormal;
            }
    // "second" is the ordinal in the keyword table; after a time it is the unit.
    if (TokenIsKeyword(point, kXoKeywordTableFactor, kXoFactorTypeChunk, &row) &&
        row->code == kXoChunkOrdinalSecond) {
        r_unit = kXoFunctionIdSec;
        return kXoParseStatusNormal;
    }
    // A token was read by now and is not a unit; it is put back so that the caller can go on as if
    // nothing had been tried.
    point.backUp();
    return kXoParseStatusNoMatch;
}

XoParseStatus XoStatement::parseOptionalTime(XoScriptPoint& point, XoExpression*& r_expression,
                                             uint32_t& r_unit, uint32_t default_unit) {
    // Only "in" announces a time. Without it the outputs become a null expression and the default
    // unit, and the result is still normal.
    XoParseStatus status = point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeIn, 0);
    if (status == kXoParseStatusError) return status;
    if (status != kXoParseStatusNormal) {
        r_expression = nullptr;
        r_unit = default_unit;
        return kXoParseStatusNormal;
    }
    XoExpression* expression = nullptr;
    if (point.parseExpression(false, false, expression) != kXoParseStatusNormal) {
        // Frees whatever the failed parse may have left in the pointer; deleting null does
        // nothing.
        delete expression;
        Xoparseerrors.add(kXoParseErrorTime, point);
        return kXoParseStatusError;
    }
    // The unit starts as the default and parseTimeUnit changes it only on a match: "in 2 ticks"
    // stores the id of tick, while "in 2" keeps default_unit.
    uint32_t unit = default_unit;
    parseTimeUnit(point, unit);
    r_expression = expression;
    r_unit = unit;
    return kXoParseStatusNormal;
}

// Expressions.

XoExpression::~XoExpression() {
    // Operator trees can be far deeper than the stack (a long chain of "&" or "+", many
    // parentheses): the operands are taken apart here, without recursion. Each node's own
    // operands move to the list before it is deleted, so its destructor finds none.
    if (left == nullptr && right == nullptr) return;
    // Holds the operands still to be deleted, so the depth of the tree costs heap memory instead
    // of stack. The root pointer is not followed: a node does not own it.
    std::vector<XoExpression*> pending;
    pending.reserve(2);
    for (XoExpression* operand : {left, right})
        if (operand != nullptr) pending.push_back(operand);
    left = right = nullptr;
    while (!pending.empty()) {
        // The newest entry goes first. For (a + b) + c the list starts as the inner sum and c; c
        // is deleted, then the inner sum is replaced by a and b, which go in turn.
        XoExpression* node = pending.back();
        pending.pop_back();
        for (XoExpression* operand : {node->left, node->right})
            if (operand != nullptr) pending.push_back(operand);
        // Must come before the delete: with both operands null, the node's destructor returns at
        // its first test and builds no list of its own.
        node->left = node->right = nullptr;
        delete node;
    }
}

XoParseStatus XoExpression::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    return kXoParseStatusNormal;
}

void XoExpression::eval(XoExecContext& context, XoExecValue& r_value) {
    // The value is set before the report, so the caller gets a defined null even though evaluation
    // failed.
    r_value = XoExecValueMakeNull();
    ReportNodeBase(context, "ERROR: eval method for expression not implemented properly",
                   "XoExpression::eval");
}

bool XoExpression::evalContainer(XoExecContext&, XoContainer*&) {
    return false;
}

void XoExpression::evalAs(XoExecContext& context, uint32_t type, XoExecValue& r_value) {
    XoExecValue value = XoExecValueMakeNull();
    eval(context, value);
    if (context.hasError()) {
        // A failed evaluation may still have produced a value; it is released here and the caller
        // receives null, with the error left in the context.
        XoExecValueRelease(value);
        r_value = XoExecValueMakeNull();
        return;
    }
    XoExecValueConvertInPlace(context, value, type);
    r_value = value;
}

void XoExpression::failNesting(XoExecContext& context, XoExecValue& r_value) {
    r_value = XoExecValueMakeNull();
    context.raiseError(kXoExecErrorRecursionLimit, nullptr);
}

void XoExpression::evalArgumentAs(XoExpression* expression, XoExecContext& context, uint32_t type,
                                  XoExecValue& r_value) {
    // Operands and arguments are evaluated through here (or evalOperand), so each level of a
    // deep tree counts against the recursion limit.
    if (XoStackIsExhaustedForNesting()) return failNesting(context, r_value);
    if (expression != nullptr) {
        // The null type stands for "no conversion wanted", so the value is passed on just as eval
        // made it.
        if (type == kXoExecValueTypeNull)
            expression->eval(context, r_value);
        else
            expression->evalAs(context, type, r_value);
        return;
    }
    XoExecValue value = XoExecValueMakeNull();
    // The argument was left out. The shared constant is retained so that the value carries a
    // reference of its own.
    XoExecValueSetValue(value, XoValueRetain(kXoEmptyString));
    if (type != kXoExecValueTypeNull && !XoExecValueConvertInPlace(context, value, type)) {
        // Where a failed conversion raised no error, the status is set here so that the null
        // result is not mistaken for a proper value. An error already present is kept.
        if (!context.hasError()) context.status = kXoExecStatusError;
        r_value = XoExecValueMakeNull();
        return;
    }
    r_value = value;
}

XoParseStatus XoExpression::parseArgumentList(XoScriptPoint& point,
                                              XoExpression* r_arguments[kMaximumArguments],
                                              uint32_t& r_count) {
    // Records the position before any token of the list is read. The forms without parentheses do
    // not come through here and record it themselves.
    initPosition(point);
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeLeftParen) {
        Xoparseerrors.add(kXoParseErrorMissingLeftParen, point);
        return kXoParseStatusError;
    }
    // Stepping back is only sound over a token that was read: after a line end it would step
    // back over the "(" too.
    if (point.nextToken(type) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorArgumentCount, point);
        return kXoParseStatusError;
    }
    if (type == kXoTokenTypeRightParen) {
        r_count = 0;
        return kXoParseStatusNormal;
    }
    point.backUp();
    // Arguments collect in a local array, so r_arguments stays untouched until the closing
    // parenthesis has been seen.
    XoExpression* arguments[kMaximumArguments] = {};
    uint32_t count = 0;
    for (;;) {
        XoExpression* argument = nullptr;
        if (point.parseExpression(false, false, argument) != kXoParseStatusNormal) {
            delete argument;
            Xoparseerrors.add(kXoParseErrorArgument, point);
            break;
        }
        // The index stays in range: a list that has reached seven arguments leaves the loop below,
        // so count is at most 6 here.
        arguments[count++] = argument;
        if (point.nextToken(type) != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorArgumentCount, point);
            break;
        }
        // Tested before the limit, so a list of exactly seven arguments is accepted when ")"
        // follows.
        if (type == kXoTokenTypeRightParen) {
            // Writes only the slots that were read; slots beyond count keep what the caller put
            // there, which is why parseCounted starts with nulls.
            for (uint32_t i = 0; i < count; i++)
                r_arguments[i] = arguments[i];
            r_count = count;
            return kXoParseStatusNormal;
        }
        // With seven arguments read, any token other than ")" is a count error, whether or not it
        // is a comma.
        if (count == kMaximumArguments) {
            Xoparseerrors.add(kXoParseErrorArgumentCount, point);
            break;
        }
        if (type != kXoTokenTypeComma) {
            Xoparseerrors.add(kXoParseErrorArgumentSeparator, point);
            break;
        }
    }
    // Every break in the loop ends here. The argument that failed to parse was deleted on the spot
    // and never counted, so nothing is deleted twice.
    DeleteExpressions(arguments, count);
    return kXoParseStatusError;
}

// The maximum must not exceed kMaximumArguments, the size of the local array that is copied out.
XoParseStatus XoExpression::parseCounted(XoScriptPoint& point, uint32_t minimum, uint32_t maximum,
                                         XoExpression** r_arguments) {
    XoExpression* arguments[kMaximumArguments] = {};
    uint32_t count = 0;
    if (parseArgumentList(point, arguments, count) != kXoParseStatusNormal) return kXoParseStatusError;
    if (count < minimum || count > maximum) {
        // The list itself was well formed, but its length does not fit; the arguments still belong
        // to this routine and are deleted before it fails.
        DeleteExpressions(arguments, count);
        return kXoParseStatusError;
    }
    // Copies maximum slots, not count, so missing arguments arrive as null: with limits 2 and 3,
    // "(a, b)" gives a, b and null.
    for (uint32_t i = 0; i < maximum; i++)
        r_arguments[i] = arguments[i];
    return kXoParseStatusNormal;
}

XoParseStatus XoExpression::parseNoArguments(XoScriptPoint& point) {
    // With a maximum of 0 the copy loop never runs, so the null array is not written to.
    return parseCounted(point, 0, 0, nullptr);
}

XoParseStatus XoExpression::parseOptionalArgument(XoScriptPoint& point, XoExpression*& r_argument,
                                                  bool without_parentheses) {
    if (without_parentheses) {
        // parseOfExpression is static and records no position, so it is done here first.
        initPosition(point);
        return parseOfExpression(point, false, r_argument);
    }
    // A single reference serves as an array of one slot, which matches the maximum of 1. For "()"
    // it becomes null.
    return parseCounted(point, 0, 1, &r_argument);
}

XoParseStatus XoExpression::parseOneArgument(XoScriptPoint& point, XoExpression*& r_argument,
                                             bool without_parentheses) {
    if (without_parentheses) {
        initPosition(point);
        return parseOfExpression(point, true, r_argument);
    }
    return parseCounted(point, 1, 1, &r_argument);
}

XoParseStatus XoExpression::parseUpToTwoArguments(XoScriptPoint& point, XoExpression*& r_first,
                                                  XoExpression*& r_second, bool without_parentheses) {
    if (without_parentheses) {
        XoExpression* first = nullptr;
        // The form without parentheses reads one expression at most, so the second output is
        // always null.
        if (parseOptionalArgument(point, first, true) != kXoParseStatusNormal) return kXoParseStatusError;
        r_first = first;
        r_second = nullptr;
        return kXoParseStatusNormal;
    }
    // Needs no initial values: on success parseCounted fills both slots, and on failure they are
    // not read.
    XoExpression* arguments[2];
    if (parseCounted(point, 0, 2, arguments) != kXoParseStatusNormal) return kXoParseStatusError;
    r_first = arguments[0];
    r_second = arguments[1];
    return kXoParseStatusNormal;
}

XoParseStatus XoExpression::parseOneOrTwoArguments(XoScriptPoint& point, XoExpression*& r_first,
                                                   XoExpression*& r_second, bool without_parentheses) {
    if (without_parentheses) {
        XoExpression* first = nullptr;
        // Unlike parseUpToTwoArguments, this needs the "of" and its expression, just as the
        // parenthesised form below needs at least one argument.
        if (parseOneArgument(point, first, true) != kXoParseStatusNormal) return kXoParseStatusError;
        r_first = first;
        r_second = nullptr;
        return kXoParseStatusNormal;
    }
    XoExpression* arguments[2];
    if (parseCounted(point, 1, 2, arguments) != kXoParseStatusNormal) return kXoParseStatusError;
    r_first = arguments[0];
    r_second = arguments[1];
    return kXoParseStatusNormal;
}

XoParseStatus XoExpression::parseTwoArguments(XoScriptPoint& point, XoExpression*& r_first,
                                              XoExpression*& r_second) {
    XoExpression* arguments[2];
    if (parseCounted(point, 2, 2, arguments) != kXoParseStatusNormal) return kXoParseStatusError;
    r_first = arguments[0];
    r_second = arguments[1];
    return kXoParseStatusNormal;
}

XoParseStatus XoExpression::parseTwoOrThreeArguments(XoScriptPoint& point, XoExpression*& r_first,
                                                     XoExpression*& r_second, XoExpression*& r_third) {
    XoExpression* arguments[3];
    if (parseCounted(point, 2, 3, arguments) != kXoParseStatusNormal) return kXoParseStatusError;
    r_first = arguments[0];
    r_second = arguments[1];
    // Null when only two arguments were written, so the caller has to test it before use.
    r_third = arguments[2];
    return kXoParseStatusNormal;
}

XoParseStatus XoExpression::parseThreeArguments(XoScriptPoint& point, XoExpression*& r_first,
                                                XoExpression*& r_second, XoExpression*& r_third) {
    XoExpression* arguments[3];
    if (parseCounted(point, 3, 3, arguments) != kXoParseStatusNormal) return kXoParseStatusError;
    r_first = arguments[0];
    r_second = arguments[1];
    r_third = arguments[2];
    return kXoParseStatusNormal;
}

XoParseStatus XoExpression::parseFourOrFiveArguments(XoScriptPoint& point, XoExpression* r_arguments[5]) {
    // r_arguments needs five slots even for four arguments, since the fifth is then set to null.
    return parseCounted(point, 4, 5, r_arguments);
}

XoParseStatus XoExpression::parseSixArguments(XoScriptPoint& point, XoExpression* r_arguments[6]) {
    return parseCounted(point, 6, 6, r_arguments);
}

XoParseStatus XoExpression::parseVariadicArguments(XoScriptPoint& point, uint32_t minimum, uint32_t count,
                                                   XoExpression** r_arguments) {
    // Keeps the copy in parseCounted within its local array. A count of 9 is treated as 7, and
    // slots 7 and 8 of r_arguments are then not written.
    if (count > kMaximumArguments) count = kMaximumArguments;
    return parseCounted(point, minimum, count, r_arguments);
}

XoParseStatus XoExpression::parseOfExpression(XoScriptPoint& point, bool required,
                                              XoExpression*& r_expression) {
    XoParseStatus status = point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeOf, 0);
    if (status == kXoParseStatusError) return status;
    // Without "of" nothing has been taken from the script. A required clause is then an error,
    // while an optional one succeeds with a null expression.
    if (status != kXoParseStatusNormal) {
        if (required) {
            Xoparseerrors.add(kXoParseErrorMissingOf, point);
            return kXoParseStatusError;
        }
        r_expression = nullptr;
        return kXoParseStatusNormal;
    }
    XoExpression* expression = nullptr;
    if (point.parseExpression(false, false, expression) != kXoParseStatusNormal) {
        // Once "of" has been read an expression must follow, even where the clause is optional.
        // The failed parse's remains are freed and r_expression is left unchanged.
        delete expression;
        Xoparseerrors.add(kXoParseErrorArgument, point);
        return kXoParseStatusError;
    }
    r_expression = expression;
    return kXoParseStatusNormal;
}

// "combine", "split", "union", "intersect", "difference" and "symmetric difference".
#include "script/nodes/array_statements.h"

#include "exec/library_arrays.h"
#include "exec/library_strings.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/nodes/statement_words.h"
#include "script/parse/script_errors.h"

#include <iterator>

namespace {

// A variable named by the next token, with its subscripts; null when the token names none (the
// position is then left as it was). With `declare` an unknown name becomes a new local unless
// variables must be declared.
XoVariableReference* ParseVariable(XoScriptPoint& point, bool declare) {
    // Used both where a variable is required and as a trial by the set operations. The returned
    // reference belongs to the caller.
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    if (read != kXoParseStatusNormal) return nullptr;
    // A token that is no identifier gives a null name and then the error status, not "no match",
    // so the declaring step below is never reached without a name.
    XoNameRef name = type == kXoTokenTypeIdentifier ? point.getTokenName() : nullptr;
    XoExpression* reference = nullptr;
    XoParseStatus found = name != nullptr ? point.findVariable(name, reference) : kXoParseStatusError;
    if (found == kXoParseStatusNoMatch && declare && !Xoexplicitvariables)
        found = point.findOrDeclareVariable(name, nullptr, reference);
    if (found != kXoParseStatusNormal) {
        // Only one token was read, so one step back restores the position for a caller that wants
        // to try something else.
        point.backUp();
        return nullptr;
    }
    auto* variable = static_cast<XoVariableReference*>(reference);
    if (variable->parse(point, false) != kXoParseStatusNormal) {
        // The name was a variable but its subscripts did not parse. The position is not put back
        // on this path, so a caller that goes on must restore it, as
        // XoSetOperationStatement::parse does with its saved point.
        delete variable;
        return nullptr;
    }
    return variable;
}

// The value of the variable's container, with the container (the caller owns it).
bool FetchContainerValue(XoExecContext& context, XoVariableReference* variable, XoContainer*& r_container,
                         XoValueRef& r_value) {
    // Kept in locals until every step has succeeded, so on failure the caller's pointer is
    // untouched and its owner does not delete the container a second time.
    XoContainer* container = nullptr;
    XoExecValue typed = XoExecValueMakeNull();
    XoValueRef value = nullptr;
    // Three steps in order: find the container, read its typed value, turn that into a general
    // value. A failure in any of them is reported under the same operand code.
    if (!variable->evalContainer(context, container) || !container->evalTyped(context, typed) ||
        !XoExecValueToValue(context, typed.type, typed.payload, value)) {
        delete container;
        context.raiseError(kXoExecErrorArrayOperand, nullptr);
        return false;
    }
    r_container = container;
    r_value = value;
    return true;
}

// Deletes the container on every way out of exec. It starts null, so it can be declared before the
// container is known and passed by reference to the calls that fill it.
struct ContainerOwner {
    XoContainer* container = nullptr;
    ContainerOwner() = default;
    ContainerOwner(const ContainerOwner&) = delete;
    ContainerOwner& operator=(const ContainerOwner&) = delete;
    ~ContainerOwner() { delete container; }
};

} // namespace

// Combine and split.

XoCombineSplitStatement::~XoCombineSplitStatement() {
    delete m_variable;
    delete m_first;
    delete m_second;
}

// Reads the variable, a required connecting word, and then either "column" or "row" or one or two
// delimiter expressions. Parts already parsed when an error occurs stay in the members and are
// freed by the destructor.
XoParseStatus XoCombineSplitStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // An unknown name is refused rather than declared, since the variable provides the value to
    // work on as well as the place for the result.
    m_variable = ParseVariable(point, false);
    if (m_variable == nullptr) {
        Xoparseerrors.add(kXoParseErrorArrayVariable, point);
        return kXoParseStatusError;
    }
    bool found = false;
    if (XoSkipOneOf(point, {"with", "by", "using"}, found) != kXoParseStatusNormal || !found) {
        Xoparseerrors.add(kXoParseErrorArrayWith, point);
        return kXoParseStatusError;
    }
    bool by_column = false;
    bool by_row = false;
    // "row" is tried only when "column" was not there, so at most one flag is set.
    if (XoSkipOneOf(point, {"column"}, by_column) != kXoParseStatusNormal ||
        (!by_column && XoSkipOneOf(point, {"row"}, by_row) != kXoParseStatusNormal)) {
        Xoparseerrors.add(kXoParseErrorArrayOperand, point);
        return kXoParseStatusError;
    }
    if (by_column || by_row) {
        m_mode = by_column ? kDelimitersColumn : kDelimitersRow;
        // Nothing may follow these words: "and" and "as set" belong only to given delimiters, so
        // the remaining steps are skipped.
        return kXoParseStatusNormal;
    }
    // The first delimiter is one factor, so that "and" introduces the second.
    if (point.parseExpression(true, false, m_first) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorArrayOperand, point);
        return kXoParseStatusError;
    }
    bool second = false;
    // The second delimiter may be a full expression, since no further "and" has to be recognised
    // after it.
    if (XoSkipOneOf(point, {"and"}, second) != kXoParseStatusNormal ||
        (second && point.parseExpression(false, false, m_second) != kXoParseStatusNormal)) {
        Xoparseerrors.add(kXoParseErrorArrayOperand, point);
        return kXoParseStatusError;
    }
    bool as = false;
    if (XoSkipOneOf(point, {"as"}, as) != kXoParseStatusNormal) return kXoParseStatusError;
    if (as) {
        bool set = false;
        // A set has only keys, so it takes one delimiter: "split x by comma as set" is accepted,
        // "split x by comma and colon as set" is an error.
        if (XoSkipOneOf(point, {"set"}, set) != kXoParseStatusNormal || !set || m_second != nullptr) {
            Xoparseerrors.add(kXoParseErrorArrayAsSet, point);
            return kXoParseStatusError;
        }
        // Added as a flag so that the delimiter source in the low bits is kept; exec takes the two
        // apart again.
        m_mode |= kAsSet;
    }
    return kXoParseStatusNormal;
}

// Works out the delimiters, fetches the variable's value, builds the result and puts it back into
// the same container. The variable is replaced only after the conversion succeeded.
void XoCombineSplitStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> first;
    XoAutoRef<XoString> second;
    // The low four bits say where the delimiters come from; kAsSet is tested separately on the
    // whole mode.
    uint8_t source = m_mode & 0x0F;
    bool as_set = (m_mode & kAsSet) != 0;
    if (source == kDelimitersGiven) {
        // The second delimiter may be missing, which leaves it null and is not an error.
        if (!context.evalExprAsStringOrNull(m_first, kXoExecErrorArrayOperand, first.out()) ||
            !context.evalExprAsStringOrNull(m_second, kXoExecErrorArrayOperand, second.out()))
            return;
    } else {
        // Indexed by the delimiter source, so the order here must follow those values: 1 is the
        // row delimiter, 2 the column, 3 the line and 4 the item delimiter. A source past the end
        // leaves the first delimiter null.
        XoStringRef delimiters[] = {nullptr, context.rowDelimiter, context.columnDelimiter,
                                    context.lineDelimiter, context.itemDelimiter};
        // The context keeps its own reference to the delimiter, so a further one is taken for
        // first to release at the end of the scope.
        if (source < std::size(delimiters)) first.reset(XoValueRetainAs(delimiters[source]));
    }
    ContainerOwner owner;
    XoAutoRef<XoValueHeader> value;
    if (!FetchContainerValue(context, m_variable, owner.container, value.out())) return;

    XoAutoRef<XoValueHeader> result;
    if (m_combine != 0) {
        // A value that is no array combines to the empty text.
        XoAutoRef<XoArray> array;
        if (!context.convertToArray(value.get(), array.out(), true)) {
            // The failed conversion left an error status. It has to be cleared, or the error test
            // after the combine would stop the statement.
            context.status = kXoExecStatusNormal;
            array.reset(XoValueRetainAs(kXoEmptyArray));
        }
        XoStringRef text = nullptr;
        // The set form is tested first because its delimiter source is still "given" and would
        // otherwise fall through to the plain combine.
        if (as_set)
            XoArraysExecCombineAsSet(context, array.get(), first.get(), text);
        else if (source == kDelimitersRow)
            XoArraysExecCombineByRow(context, array.get(), text);
        else if (source == kDelimitersColumn)
            XoArraysExecCombineByColumn(context, array.get(), text);
        else
            XoArraysExecCombine(context, array.get(), first.get(), second.get(), text);
        result.reset(text);
    } else {
        XoAutoRef<XoString> text;
        if (!context.convertToString(value.get(), text.out())) {
            // Marks the script as failed without adding an error line; the variable keeps its
            // value.
            context.status = kXoExecStatusError;
            return;
        }
        XoArrayRef array = nullptr;
        // Splitting by row has no branch of its own: it takes the general call with the delimiter
        // chosen from the context above and no second delimiter.
        if (as_set)
            XoStringsExecSplitAsSet(context, text.get(), first.get(), array);
        else if (source == kDelimitersColumn)
            XoStringsExecSplitByColumn(context, text.get(), array);
        else
            XoStringsExecSplit(context, text.get(), first.get(), second.get(), array);
        result.reset(array);
    }
    if (context.hasError() || result.get() == nullptr) return;
    // Writes through the container found at the start, so subscripts of the variable are not
    // evaluated a second time.
    owner.container->putValue(context, result.get(), kXoPutModeInto);
}

// Set operations.

XoSetOperationStatement::~XoSetOperationStatement() {
    // The three pointers never share an expression: when "into" moves the first operand to
    // m_source, m_target is given the new destination.
    delete m_target;
    delete m_source;
    delete m_other;
}

// Settles which operand receives the result. Without "into" the first operand is both source and
// target and must be a variable; with "into" it is only read and may be any expression.
XoParseStatus XoSetOperationStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    bool found = false;
    if (m_operation == kSymmetricDifference &&
        XoSkipOneOf(point, {"difference"}, found) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorSetDifference, point);
        return kXoParseStatusError;
    }
    // The first operand: a variable when it is one, else any expression.
    {
        XoScriptPoint saved;
        // The trial below may consume a name and part of its subscripts, more than one step back
        // could undo, so the whole position is saved.
        saved.assign(point);
        {
            // Errors from the trial are held back because failing to find a variable is not yet a
            // mistake: the same text may still parse as an expression. The guard ends with this
            // block, so later errors are reported as usual.
            XoErrorLockGuard quiet;
            m_target = ParseVariable(point, false);
        }
        if (m_target == nullptr) {
            point.assign(saved);
            if (point.parseExpression(false, false, m_source) != kXoParseStatusNormal) {
                Xoparseerrors.add(kXoParseErrorArrayVariable, point);
                return kXoParseStatusError;
            }
        }
    }
    if (XoSkipOneOf(point, {"with", "by"}, found) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorArrayWith, point);
        return kXoParseStatusError;
    }
    if (point.parseExpression(false, false, m_other) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorArrayOperand, point);
        return kXoParseStatusError;
    }
    bool recursively = false;
    if (XoSkipOneOf(point, {"recursively"}, recursively) != kXoParseStatusNormal) return kXoParseStatusError;
    if (recursively) {
        // Only union and intersect have a recursive form; the word after either difference is an
        // error.
        if (m_operation != kUnion && m_operation != kIntersect) {
            Xoparseerrors.add(kXoParseErrorSetRecursively, point);
            return kXoParseStatusError;
        }
        // The choice is stored in the operation itself, so exec needs no separate flag and simply
        // picks another table entry.
        m_operation = m_operation == kUnion ? kUnionRecursively : kIntersectRecursively;
    }
    bool into = false;
    if (XoSkipOneOf(point, {"into"}, into) != kXoParseStatusNormal) return kXoParseStatusError;
    if (into) {
        // The destination may be a new name: it becomes a local unless variables must be declared.
        XoVariableReference* destination = ParseVariable(point, true);
        if (destination == nullptr) {
            Xoparseerrors.add(kXoParseErrorArrayVariable, point);
            return kXoParseStatusError;
        }
        // The first operand is now only a source.
        if (m_target != nullptr) m_source = m_target;
        m_target = destination;
        m_into = 1;
    } else if (m_target == nullptr) {
        // The result would have nowhere to go: "union" of two expressions needs an "into".
        Xoparseerrors.add(kXoParseErrorSetTarget, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

// For "union a with b into c", a is read through m_source and the result goes to c; for "union a
// with b" the container of a is read and later written. The right operand is evaluated first in
// both cases.
void XoSetOperationStatement::exec(XoExecContext& context) {
    using Apply = void (*)(XoExecContext&, XoValueRef, XoValueRef, XoValueRef&);
    // Indexed by m_operation, so the order must match the operation values. Entry 0 is null, which
    // means a valid operation has to be set before exec runs.
    static constexpr Apply kOperations[] = {
        nullptr,
        XoArraysExecUnion,
        XoArraysExecUnionRecursively,
        XoArraysExecIntersect,
        XoArraysExecIntersectRecursively,
        XoArraysExecDifference,
        XoArraysExecSymmetricDifference,
    };
    XoAutoRef<XoValueHeader> right;
    if (!context.evalExprAsValue(m_other, kXoExecErrorArrayOperand, right.out())) return;
    ContainerOwner owner;
    XoAutoRef<XoValueHeader> left;
    if (m_into != 0) {
        // The owner stays empty in this form, and the code near the end takes that as the sign
        // that the destination has still to be found.
        if (!context.evalExprAsValue(m_source, kXoExecErrorArrayOperand, left.out())) return;
    } else if (!FetchContainerValue(context, m_target, owner.container, left.out())) {
        return;
    }
    // An operand without a value is the empty text.
    if (left.get() == nullptr) left.reset(XoValueRetainAs(kXoEmptyString));
    if (right.get() == nullptr) right.reset(XoValueRetainAs(kXoEmptyString));
    XoValueRef result = nullptr;
    kOperations[m_operation](context, left.get(), right.get(), result);
    // Takes charge of the result before the error test, so a result delivered together with an
    // error is still released.
    XoAutoRef<XoValueHeader> held(result);
    if (context.hasError() || result == nullptr) return;
    // The "into" destination is looked up only after the operation succeeded, so a failed one does
    // not touch it. Without "into" the container fetched earlier is used again and the test stops
    // at its first half.
    if (owner.container == nullptr && !m_target->evalContainer(context, owner.container)) {
        context.raiseError(kXoExecErrorArrayOperand, nullptr);
        return;
    }
    owner.container->putValue(context, result, kXoPutModeInto);
}

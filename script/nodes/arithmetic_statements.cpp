// "add", "subtract", "multiply" and "divide".
#include "script/nodes/arithmetic_statements.h"

#include "exec/library_math.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"

#include <new>

using XoNumberOperation = void (*)(XoExecContext&, double, double, double&);
using XoArrayNumberOperation = void (*)(XoExecContext&, XoArrayRef, double, XoArrayRef&);
using XoArrayArrayOperation = void (*)(XoExecContext&, XoArrayRef, XoArrayRef, XoArrayRef&);

// One instance per command, so the shared statement class holds no test on which command it is.
// The parser reads the operand order, the connecting word and the parse codes; exec reads the exec
// codes, the operand side and the operations. A wrong entry changes one command only.
struct XoArithmeticForm {
    // Whether the command names the destination before the source ("multiply x by 2").
    bool destination_first;
    // The class of the optional connecting word in the factor table.
    uint32_t word_type;
    // Reported through the parse error list. Each part of the command has its own code, so an
    // error tells which operand or word could not be read.
    uint16_t parse_source, parse_word, parse_destination;
    // Raised while running. The source and destination codes cover both a failed evaluation and a
    // value that is neither number nor array; the store code is used only when the destination is
    // a chunk.
    uint16_t exec_source, exec_destination, exec_mismatch, exec_store;
    // Whether the source is the left operand of the number and two-array operations.
    bool source_left;
    // Receives the operands as left, right, result; source_left decides which value goes on which
    // side.
    XoNumberOperation number;
    // Takes the destination array first and the source number second, whatever source_left says,
    // because a source array with a number destination is refused before any operation is called.
    XoArrayNumberOperation array_number;
    // Used only when both values are arrays, with the sides chosen by source_left as for numbers.
    XoArrayArrayOperation array_array;
};

namespace {

// "add 5 to x" reads the source first and passes 5 as the left operand and x as the right one.
constexpr XoArithmeticForm kAdd{false,
                                kXoFactorTypeTo,
                                kXoParseErrorAddSource,
                                kXoParseErrorAddTo,
                                kXoParseErrorAddDestination,
                                kXoExecErrorAddSource,
                                kXoExecErrorAddDestination,
                                kXoExecErrorAddMismatch,
                                kXoExecErrorAddStore,
                                true,
                                XoMathEvalAdd,
                                XoMathEvalAddNumberToArray,
                                XoMathEvalAddArrayToArray};
// The source is read first but is the right operand: "subtract 3 from x" with x at 10 passes 10
// and 3, in that order.
constexpr XoArithmeticForm kSubtract{false,
                                     kXoFactorTypeFrom,
                                     kXoParseErrorSubtractSource,
                                     kXoParseErrorSubtractFrom,
                                     kXoParseErrorSubtractDestination,
                                     kXoExecErrorSubtractSource,
                                     kXoExecErrorSubtractDestination,
                                     kXoExecErrorSubtractMismatch,
                                     kXoExecErrorSubtractStore,
                                     false,
                                     XoMathEvalSubtract,
                                     XoMathEvalSubtractNumberFromArray,
                                     XoMathEvalSubtractArrayFromArray};
// The destination is read first and is also the left operand, so "multiply x by 2" passes x and
// then 2.
constexpr XoArithmeticForm kMultiply{true,
                                     kXoFactorTypePreposition,
                                     kXoParseErrorMultiplySource,
                                     kXoParseErrorMultiplyBy,
                                     kXoParseErrorMultiplyDestination,
                                     kXoExecErrorMultiplySource,
                                     kXoExecErrorMultiplyDestination,
                                     kXoExecErrorMultiplyMismatch,
                                     kXoExecErrorMultiplyStore,
                                     false,
                                     XoMathEvalMultiply,
                                     XoMathEvalMultiplyArrayByNumber,
                                     XoMathEvalMultiplyArrayByArray};
// Same layout as multiply, and here the side matters: "divide x by 4" with x at 12 must pass 12 on
// the left and 4 on the right.
constexpr XoArithmeticForm kDivide{true,
                                   kXoFactorTypePreposition,
                                   kXoParseErrorDivideSource,
                                   kXoParseErrorDivideBy,
                                   kXoParseErrorDivideDestination,
                                   kXoExecErrorDivideSource,
                                   kXoExecErrorDivideDestination,
                                   kXoExecErrorDivideMismatch,
                                   kXoExecErrorDivideStore,
                                   false,
                                   XoMathEvalOver,
                                   XoMathEvalOverArrayByNumber,
                                   XoMathEvalOverArrayByArray};

// Owns a typed value for the duration of a scope.
struct ScopedExecValue {
    // Starts as the null value, so a scope left before anything was assigned still has a
    // well-defined value to release.
    XoExecValue value = XoExecValueMakeNull();
    ScopedExecValue() = default;
    // A copy would hold the same reference and release it a second time, so copying is ruled out.
    ScopedExecValue(const ScopedExecValue&) = delete;
    ScopedExecValue& operator=(const ScopedExecValue&) = delete;
    ~ScopedExecValue() { XoExecValueRelease(value); }
};

} // namespace

// The base class keeps a reference to the form, not a copy. The forms have static storage, so the
// reference stays valid for as long as any statement exists.
XoAddStatement::XoAddStatement() : XoArithmeticStatement(kAdd) {}
XoSubtractStatement::XoSubtractStatement() : XoArithmeticStatement(kSubtract) {}
XoMultiplyStatement::XoMultiplyStatement() : XoArithmeticStatement(kMultiply) {}
XoDivideStatement::XoDivideStatement() : XoArithmeticStatement(kDivide) {}

// The variable is deleted only when parseDestination got it from findVariable. Otherwise it
// belongs to the destination chunk, which has just been deleted, and touching it here would be a
// second delete.
XoArithmeticStatement::~XoArithmeticStatement() {
    delete m_source;
    delete m_destination;
    if (m_owns_variable) delete m_variable;
}

// Reads a full expression rather than a single factor, so the source may contain operators. A
// partly built expression stays in m_source and is freed by the destructor.
XoParseStatus XoArithmeticStatement::parseSource(XoScriptPoint& point) {
    if (point.parseExpression(false, false, m_source) != kXoParseStatusNormal) {
        Xoparseerrors.add(m_form.parse_source, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

XoParseStatus XoArithmeticStatement::parseWord(XoScriptPoint& point) {
    // The word is optional: only a failure of the tokenizer is an error.
    if (point.skipKeyword(kXoKeywordTableFactor, m_form.word_type, 0) == kXoParseStatusError) {
        Xoparseerrors.add(m_form.parse_word, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

// Leaves exec one of two targets: m_variable for a destination that can be reached as a variable,
// or m_destination alone for any other chunk. A name that is already a known variable is tried
// first, and everything else is parsed as a chunk.
XoParseStatus XoArithmeticStatement::parseDestination(XoScriptPoint& point) {
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusNormal && type == kXoTokenTypeIdentifier) {
        XoNameRef name = point.getTokenName();
        XoExpression* reference = nullptr;
        if (name != nullptr && point.findVariable(name, reference) == kXoParseStatusNormal) {
            // Ownership is recorded before the subscripts are parsed, so a failure there still
            // leaves the reference to the destructor.
            m_variable = static_cast<XoVariableReference*>(reference);
            m_owns_variable = true;
            if (m_variable->parse(point, false) != kXoParseStatusNormal) {
                Xoparseerrors.add(m_form.parse_destination, point);
                return kXoParseStatusError;
            }
            return kXoParseStatusNormal;
        }
    }
    // The token was only looked at, and the chunk parser has to see it again. If reading it failed
    // there is no token to give back.
    if (read == kXoParseStatusNormal) point.backUp();
    // Allocation does not throw here, so a null result must be turned into the out-of-memory error
    // and a parse failure by hand.
    m_destination = new (std::nothrow) XoChunk(true);
    if (m_destination == nullptr) {
        XoErrorThrowOutOfMemory();
        return kXoParseStatusError;
    }
    if (m_destination->parse(point, false) != kXoParseStatusNormal) {
        Xoparseerrors.add(m_form.parse_destination, point);
        return kXoParseStatusError;
    }
    // A plain variable is worked on directly.
    if (m_destination->isWholeVariable() && !m_destination->hasObjects())
        m_variable = m_destination->destVariable->rootVariable();
    return kXoParseStatusNormal;
}

XoParseStatus XoArithmeticStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // The three parts are the same for all commands and only their order differs. The || chain
    // stops at the first failure, so a later part is never parsed from a position where an earlier
    // one failed.
    if (m_form.destination_first) {
        if (parseDestination(point) != kXoParseStatusNormal || parseWord(point) != kXoParseStatusNormal ||
            parseSource(point) != kXoParseStatusNormal)
            return kXoParseStatusError;
    } else {
        if (parseSource(point) != kXoParseStatusNormal || parseWord(point) != kXoParseStatusNormal ||
            parseDestination(point) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

// Evaluates the source, then the destination, computes into a separate result and stores it last.
// Every return before the store therefore leaves the destination as it was. Needs a successful
// parse, which guarantees that m_variable or m_destination is set.
void XoArithmeticStatement::exec(XoExecContext& context) {
    ScopedExecValue source;
    if (!context.evalExprToExecValue(m_source, m_form.exec_source, source.value)) return;
    // After this the value is an array or a real number, which is why the code below may read
    // payload.real whenever the type is not array.
    if (!context.coerceToNumberOrArray(source.value)) {
        context.raiseError(m_form.exec_source, nullptr);
        return;
    }

    // The destination variable's container lives on the stack.
    XoContainer own_container;
    XoContainer* container = nullptr;
    ScopedExecValue destination;
    bool evaluated = false;
    // Both branches fill destination, but only the variable branch sets container. The store at
    // the end uses that pointer to tell the two cases apart.
    if (m_variable != nullptr) {
        evaluated = m_variable->fillContainer(context, own_container) &&
                    own_container.evalTyped(context, destination.value);
        // Set only after a successful fill and read, so a non-null pointer means the container is
        // ready to be written to.
        if (evaluated) container = &own_container;
    } else {
        m_destination->eval(context, destination.value);
        evaluated = !context.hasError();
    }
    if (!evaluated || !context.coerceToNumberOrArray(destination.value)) {
        context.raiseError(m_form.exec_destination, nullptr);
        return;
    }

    bool source_array = source.value.type == kXoExecValueTypeArray;
    bool destination_array = destination.value.type == kXoExecValueTypeArray;
    // An array cannot be folded into a single number: "add a to x" with a an array and x at 5
    // stops here. The reverse, a number applied to an array, is allowed.
    if (source_array && !destination_array) {
        context.raiseError(m_form.exec_mismatch, nullptr);
        return;
    }
    ScopedExecValue result;
    if (source_array || destination_array) {
        XoArrayRef array = nullptr;
        if (source_array) {
            XoArrayRef left =
                m_form.source_left ? source.value.payload.array : destination.value.payload.array;
            XoArrayRef right =
                m_form.source_left ? destination.value.payload.array : source.value.payload.array;
            m_form.array_array(context, left, right, array);
        } else {
            // The source is known to be a number here, since the two-array case was taken above
            // and the mismatch returned earlier.
            m_form.array_number(context, destination.value.payload.array, source.value.payload.real, array);
        }
        if (context.hasError() || array == nullptr) {
            XoValueRelease(array);
            // An operation that gave no array and reported nothing still has to stop the script,
            // so the status is set directly, without an error line.
            if (!context.hasError()) context.status = kXoExecStatusError;
            return;
        }
        // From here the array belongs to result, which releases it unless the store below takes it
        // over.
        result.value.payload.array = array;
        result.value.type = kXoExecValueTypeArray;
    } else {
        // With "subtract 3 from x" and x at 10, source_left is false, so left is 10 and right is
        // 3. For "add" the source goes on the left instead.
        double left = m_form.source_left ? source.value.payload.real : destination.value.payload.real;
        double right = m_form.source_left ? destination.value.payload.real : source.value.payload.real;
        double number = 0;
        m_form.number(context, left, right, number);
        if (context.hasError()) return;
        result.value.payload.real = number;
        result.value.type = kXoExecValueTypeReal;
    }

    if (container != nullptr) {
        // A failed put leaves its status; it adds no line of its own here.
        container->putTypedValue(context, result.value, kXoPutModeInto);
        // The put has taken over the value, so it is cleared without a release; otherwise the
        // destructor of result would release it again.
        result.value = XoExecValueMakeNull();
        return;
    }
    bool stored = m_destination->putExecValue(context, result.value, kXoPutModeInto);
    // Cleared whether or not the store succeeded, because the chunk takes over the value in both
    // cases. The success flag is kept apart so that the error can still be raised afterwards.
    result.value = XoExecValueMakeNull();
    if (!stored) context.raiseError(m_form.exec_store, nullptr);
}

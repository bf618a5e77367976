// The "is" and "there is" operators.
#include "script/nodes/is_operators.h"

#include "exec/library_arrays.h"
#include "exec/library_datetime.h"
#include "exec/library_engine.h"
#include "exec/library_files.h"
#include "exec/library_interface_query.h"
#include "exec/library_logic.h"
#include "exec/library_math.h"
#include "exec/library_pasteboard.h"
#include "exec/library_strings.h"
#include "foundation/values/error.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/literal_node.h"
#include "script/parse/chunk_types.h"
#include "script/parse/function_ids.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

#include <iterator>
#include <new>

namespace {

// Codes of the words the two operators read, by table.
constexpr uint32_t kNotCode = 2;       // factor table, unary operator: "not", "no"
// The same number can mean different words in different tables: 1 is "among" among the type words
// and "nothing" among the option words. A code is therefore meaningful only together with its
// table and row type.
constexpr uint32_t kIsCode = 21;       // factor table, binary operator: "is"
constexpr uint32_t kArticleCode = 0;   // type words: "a", "an"
constexpr uint32_t kAmongCode = 1;     // type words: "among"
// The type words from here to kLastTypeCode form one unbroken range, which parseTypeWord relies on
// when it checks a word with two comparisons.
constexpr uint32_t kFirstTypeCode = 2; // type words: "color" ...
constexpr uint32_t kLastTypeCode = 10; // ... "ascii"
constexpr uint32_t kAsciiCode = 10;    // type words: "ascii"
constexpr uint32_t kBooleanCode = 5;   // type words: "boolean", "logical"
constexpr uint32_t kIntegerCode = 4;   // type words: "integer"
constexpr uint32_t kArrayCode = 9;     // type words: "array"
constexpr uint32_t kNothingCode = 1;   // option words: "nothing"
constexpr uint32_t kStringCode = 19;   // option words: "string"
constexpr uint32_t kStrictlyCode = 38; // option words: "strictly"
constexpr uint32_t kRealCode = 39;     // option words: "real"
constexpr uint32_t kBinaryCode = 8;    // sort words: "binary"

// Strict types.
constexpr uint32_t kStrictNothing = 0;
// Integer, boolean and array reuse their type word codes, while string, binary string and real use
// 11 to 13, above the last type word. These values share the form field with the ordinary type
// tests, and kind tells the two sets apart.
constexpr uint32_t kStrictInteger = 4;
constexpr uint32_t kStrictBoolean = 5;
constexpr uint32_t kStrictArray = 9;
constexpr uint32_t kStrictString = 11;
constexpr uint32_t kStrictBinaryString = 12;
constexpr uint32_t kStrictReal = 13;

// The row of the current token in the table, or null.
const XoKeywordRow* Lookup(const XoScriptPoint& point, uint32_t table) {
    // Looks at the current token without reading another, so one token can be tried against
    // several tables in turn.
    const XoKeywordRow* row = nullptr;
    return point.lookupKeyword(table, row) == kXoParseStatusNormal ? row : nullptr;
}

bool RowIs(const XoKeywordRow* row, uint32_t type, uint32_t code) {
    // Only the low 16 bits of the row's code are compared, so a row code of 0x10015 would match 21
    // (0x15). A null row never matches, which lets callers pass the result of Lookup straight in.
    return row != nullptr && row->token_type == type && static_cast<uint16_t>(row->code) == code;
}

bool ReadToken(XoScriptPoint& point) {
    uint32_t type = 0;
    return point.nextToken(type) == kXoParseStatusNormal;
}

// Reads the next token and keeps it when it is the word (table, row type, exact code); otherwise
// steps back over it.
bool Skip(XoScriptPoint& point, uint32_t table, uint32_t type, uint32_t code) {
    // When no token could be read there is nothing to step back over, so this path returns without
    // backUp.
    if (!ReadToken(point)) return false;
    if (RowIs(Lookup(point, table), type, code)) return true;
    point.backUp();
    return false;
}

// Records the error at the current point and returns the error status, so a caller can report and
// leave in one statement.
XoParseStatus Fail(uint16_t code, XoScriptPoint& point) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

// The membership forms of the clipboard and drag data, by the property after "the keys of the".
struct DataForm {
    // The property code to look for, compared with the low 16 bits of the keyword row's code.
    uint32_t property;
    // The kind for the positive form; the negated form is this value plus one.
    uint32_t kind;
};
// Each kind used here needs a row in kDataKeyTests too, or the operator would parse and then raise
// an error when evaluated.
constexpr DataForm kDataForms[] = {
    {kXoPropertyIdDragdata, XoIsOperator::kDragData},
    {kXoPropertyIdClipboarddata, XoIsOperator::kClipboardData},
    {kXoPropertyIdRawclipboarddata, XoIsOperator::kRawClipboardData},
    {kXoPropertyIdRawdragdata, XoIsOperator::kRawDragData},
    {kXoPropertyIdFullclipboarddata, XoIsOperator::kFullClipboardData},
    {kXoPropertyIdFulldragdata, XoIsOperator::kFullDragData},
};

} // namespace

// Parsing "is".

XoParseStatus XoIsOperator::parse(XoScriptPoint& point, bool) {
    // The returned status tells the caller what comes next. Normal means that a right operand
    // still has to be parsed, and Complete means that the operator already has all it needs, as in
    // "x is a number". For complete forms eval reads the single operand from right, not from left.
    initPosition(point);
    bool negated = Skip(point, kXoKeywordTableFactor, kXoFactorTypeUnaryOperator, kNotCode);
    // Must be set before the helpers run, because parseStrict and parseAmong work out the negation
    // from kind.
    if (negated) kind = kIsNot;
    if (Skip(point, kXoKeywordTableOption, kXoFactorTypePlain, kStrictlyCode)) return parseStrict(point);
    if (!ReadToken(point)) return Fail(kXoParseErrorIsNothing, point);
    // The factor table is tried before the type words, so a word found in both is treated as a
    // factor.
    if (const XoKeywordRow* row = Lookup(point, kXoKeywordTableFactor)) {
        if (row->token_type == kXoFactorTypeIn) {
            // In this function only "is in" changes the rank; "is within" and the equality form
            // keep the one they had.
            rank = kInRank;
            kind = negated ? kNotIn : kIn;
            return kXoParseStatusNormal;
        }
        if (RowIs(row, kXoFactorTypeFunction, kXoFunctionIdWithin)) {
            kind = negated ? kNotWithin : kWithin;
            return kXoParseStatusNormal;
        }
        // Plain equality: the word starts the right operand.
        point.backUp();
        return kXoParseStatusNormal;
    }
    // A type word directly after "is" must be an article or "among". Another one, with its article
    // left out, is an error and is not taken as an operand.
    if (const XoKeywordRow* row = Lookup(point, kXoKeywordTableTypeWord)) {
        if (row->code == kArticleCode) return parseTypeWord(point);
        if (row->code == kAmongCode) return parseAmong(point);
        return Fail(kXoParseErrorIsIncomplete, point);
    }
    // A word in neither table, such as a variable name, begins the right operand of a plain
    // comparison.
    point.backUp();
    return kXoParseStatusNormal;
}

// After "a" or "an": a type word, "ascii" followed by "string".
XoParseStatus XoIsOperator::parseTypeWord(XoScriptPoint& point) {
    // The kind stays kIs or kIsNot, and the nonzero form is what tells eval that this is a type
    // test. In "x is not an integer", kind is kIsNot and form becomes 4, which selects the integer
    // row of kTypeTests and its negative function.
    if (!ReadToken(point)) return Fail(kXoParseErrorIsIncomplete, point);
    const XoKeywordRow* row = Lookup(point, kXoKeywordTableTypeWord);
    if (row == nullptr || row->code < kFirstTypeCode || row->code > kLastTypeCode)
        return Fail(kXoParseErrorIsTypeWord, point);
    // "ascii" is not a type by itself, so "is an ascii" without "string" fails with the same error
    // as an unknown type word.
    if (row->code == kAsciiCode && !Skip(point, kXoKeywordTableOption, kXoFactorTypePlain, kStringCode))
        return Fail(kXoParseErrorIsTypeWord, point);
    form = row->code;
    return kXoParseStatusComplete;
}

// After "among": "the", a plural chunk word or "keys", "of"; after "keys of the" possibly one of
// the clipboard or drag data properties, which completes the operator.
XoParseStatus XoIsOperator::parseAmong(XoScriptPoint& point) {
    // Read now, because kind is overwritten below.
    bool negated = kind == kIsNot;
    // The article is optional, so "among lines of x" parses like "among the lines of x".
    Skip(point, kXoKeywordTableFactor, kXoFactorTypeThe, 0);
    if (!ReadToken(point)) return Fail(kXoParseErrorIsIncomplete, point);
    const XoKeywordRow* row = Lookup(point, kXoKeywordTableFactor);
    // The plural of element is left out on purpose of the test and ends in the error branch,
    // although it is a plural chunk word.
    if (row != nullptr && row->token_type == kXoFactorTypePlural && row->code != kXoChunkTypeElement)
        chunk = row->code;
    else if (RowIs(row, kXoFactorTypeFunction, kXoFunctionIdKeys))
        chunk = kKeys;
    else
        return Fail(kXoParseErrorIsAmongWord, point);
    // Membership among characters is a substring test.
    if (chunk == kXoChunkTypeChar)
        kind = negated ? kNotIn : kIn;
    else
        kind = negated ? kNotAmong : kAmong;
    // "of" or "on".
    if (ReadToken(point)) {
        const XoKeywordRow* of = Lookup(point, kXoKeywordTableFactor);
        // A missing "of" is accepted: the token that was read instead is given back and becomes
        // part of what follows.
        if (of == nullptr || of->token_type != kXoFactorTypeOf) point.backUp();
    }
    // For other chunks, and for "keys of" without "the", a normal right operand follows. When this
    // test goes on, "the" has been consumed and must be returned if no data property comes after
    // it.
    if (chunk != kKeys || !Skip(point, kXoKeywordTableFactor, kXoFactorTypeThe, 0))
        return kXoParseStatusNormal;
    if (ReadToken(point)) {
        const XoKeywordRow* property = Lookup(point, kXoKeywordTableFactor);
        if (property != nullptr && property->token_type == kXoFactorTypeProperty) {
            for (const DataForm& data : kDataForms) {
                if (static_cast<uint16_t>(property->code) != data.property) continue;
                // Relies on each negated kind being numbered one above its positive kind. The
                // operator is complete here because the clipboard or drag data is fixed by the
                // kind, leaving the key as the only operand.
                kind = negated ? data.kind + 1 : data.kind;
                return kXoParseStatusComplete;
            }
        }
        // Two tokens may have to be given back. In "k is among the keys of the foo" this call
        // returns "foo" and the one below returns "the". If nothing could be read after "the",
        // only the second call runs.
        point.backUp();
    }
    // The right operand starts at "the".
    point.backUp();
    return kXoParseStatusNormal;
}

// After "strictly": "nothing", or "a"/"an" and a strict type word.
XoParseStatus XoIsOperator::parseStrict(XoScriptPoint& point) {
    // The incoming kind carries the negation and is replaced by the strict pair on the next line,
    // so it has to be saved first.
    bool negated = kind == kIsNot;
    kind = negated ? kNotStrictly : kStrictly;
    if (!ReadToken(point)) return Fail(kXoParseErrorStrictlyArticle, point);
    // "nothing" is the one type that may stand without an article.
    if (RowIs(Lookup(point, kXoKeywordTableOption), kXoFactorTypePlain, kNothingCode)) {
        form = kStrictNothing;
        return kXoParseStatusComplete;
    }
    // The article is required for the other types, so "is strictly integer" is an error.
    if (!RowIs(Lookup(point, kXoKeywordTableTypeWord), kXoFactorTypePlain, kArticleCode))
        return Fail(kXoParseErrorStrictlyArticle, point);
    if (!ReadToken(point)) return Fail(kXoParseErrorStrictlyTypeWord, point);
    // The same token is looked up in several tables, because the strict type words are spread over
    // the option, type word and sort tables.
    const XoKeywordRow* option = Lookup(point, kXoKeywordTableOption);
    const XoKeywordRow* type_word = Lookup(point, kXoKeywordTableTypeWord);
    if (RowIs(Lookup(point, kXoKeywordTableSort), kXoFactorTypePlain, kBinaryCode)) {
        // "binary" must be followed by "string"; the two words together make one type.
        if (!Skip(point, kXoKeywordTableOption, kXoFactorTypePlain, kStringCode))
            return Fail(kXoParseErrorStrictlyBinary, point);
        form = kStrictBinaryString;
    } else if (RowIs(option, kXoFactorTypePlain, kNothingCode)) {
        // Reached for "strictly a nothing", which gives the same form as "strictly nothing".
        form = kStrictNothing;
    } else if (RowIs(option, kXoFactorTypePlain, kStringCode)) {
        form = kStrictString;
    } else if (RowIs(option, kXoFactorTypePlain, kRealCode)) {
        form = kStrictReal;
    } else if (RowIs(type_word, kXoFactorTypePlain, kBooleanCode)) {
        form = kStrictBoolean;
    } else if (RowIs(type_word, kXoFactorTypePlain, kArrayCode)) {
        form = kStrictArray;
    } else if (RowIs(type_word, kXoFactorTypePlain, kIntegerCode)) {
        form = kStrictInteger;
    } else {
        // Type words with no strict counterpart, such as "color", end here even though the
        // ordinary "is a" accepts them.
        return Fail(kXoParseErrorStrictlyTypeWord, point);
    }
    return kXoParseStatusComplete;
}

// Evaluating "is".

namespace {

using ValueTest = void (*)(XoExecContext&, XoValueRef, bool&);
using TextTest = void (*)(XoExecContext&, XoStringRef, XoStringRef, bool&);
using KeyTest = void (*)(XoExecContext&, XoNameRef, bool&);

// Pairs a test with its negation. The negative function is called directly and the positive answer
// is not inverted, so both functions have to be given for each form.
struct ValueTestRow {
    uint32_t form;
    ValueTest positive;
    ValueTest negative;
};

// Searched by form, so the order of rows does not matter, but each form that parseStrict can set
// needs one.
constexpr ValueTestRow kStrictTests[] = {
    {kStrictNothing, XoEngineEvalIsStrictlyNothing, XoEngineEvalIsNotStrictlyNothing},
    {kStrictInteger, XoEngineEvalIsStrictlyAnInteger, XoEngineEvalIsNotStrictlyAnInteger},
    {kStrictBoolean, XoEngineEvalIsStrictlyABoolean, XoEngineEvalIsNotStrictlyABoolean},
    {kStrictArray, XoEngineEvalIsStrictlyAnArray, XoEngineEvalIsNotStrictlyAnArray},
    {kStrictString, XoEngineEvalIsStrictlyAString, XoEngineEvalIsNotStrictlyAString},
    {kStrictBinaryString, XoEngineEvalIsStrictlyABinaryString, XoEngineEvalIsNotStrictlyABinaryString},
    {kStrictReal, XoEngineEvalIsStrictlyAReal, XoEngineEvalIsNotStrictlyAReal},
};

// By the type word code.
constexpr ValueTestRow kTypeTests[] = {
    {2, XoInterfaceEvalIsAColor, XoInterfaceEvalIsNotAColor},
    {3, XoDateTimeEvalIsADate, XoDateTimeEvalIsNotADate},
    {4, XoMathEvalIsAnInteger, XoMathEvalIsNotAnInteger},
    {5, XoLogicEvalIsABoolean, XoLogicEvalIsNotABoolean},
    {6, XoMathEvalIsANumber, XoMathEvalIsNotANumber},
    {7, XoInterfaceEvalIsAPoint, XoInterfaceEvalIsNotAPoint},
    {8, XoInterfaceEvalIsARectangle, XoInterfaceEvalIsNotARectangle},
    {9, XoArraysEvalIsAnArray, XoArraysEvalIsNotAnArray},
    {10, XoStringsEvalIsAnAsciiString, XoStringsEvalIsNotAnAsciiString},
};

// Membership among the text chunks of a string, by chunk code.
struct TextTestRow {
    // The chunk code that parseAmong stored; it is the key for the search.
    uint32_t chunk;
    TextTest positive;
    TextTest negative;
};
// Characters, bytes and keys have no row. Characters were turned into a containment test by the
// parser, bytes are compared as data, and keys are looked up in an array.
constexpr TextTestRow kAmongTests[] = {
    {kXoChunkTypeLine, XoStringsEvalIsAmongTheLinesOf, XoStringsEvalIsNotAmongTheLinesOf},
    {kXoChunkTypeParagraph, XoStringsEvalIsAmongTheParagraphsOf, XoStringsEvalIsNotAmongTheParagraphsOf},
    {kXoChunkTypeSentence, XoStringsEvalIsAmongTheSentencesOf, XoStringsEvalIsNotAmongTheSentencesOf},
    {kXoChunkTypeItem, XoStringsEvalIsAmongTheItemsOf, XoStringsEvalIsNotAmongTheItemsOf},
    {kXoChunkTypeWord, XoStringsEvalIsAmongTheWordsOf, XoStringsEvalIsNotAmongTheWordsOf},
    {kXoChunkTypeTrueWord, XoStringsEvalIsAmongTheTruewordsOf, XoStringsEvalIsNotAmongTheTruewordsOf},
    {kXoChunkTypeToken, XoStringsEvalIsAmongTheTokensOf, XoStringsEvalIsNotAmongTheTokensOf},
    {kXoChunkTypeCodePoint, XoStringsEvalIsAmongTheCodepointsOf, XoStringsEvalIsNotAmongTheCodepointsOf},
    {kXoChunkTypeCodeUnit, XoStringsEvalIsAmongTheCodeunitsOf, XoStringsEvalIsNotAmongTheCodeunitsOf},
};

// Membership among the keys of the clipboard and drag data, by the odd kind.
struct KeyTestRow {
    // Holds the positive kind only. The default branch of eval brings a negated kind back to it
    // before searching.
    uint32_t kind;
    KeyTest positive;
    KeyTest negative;
};
constexpr KeyTestRow kDataKeyTests[] = {
    {XoIsOperator::kDragData, XoPasteboardEvalIsAmongTheKeysOfTheDragData,
     XoPasteboardEvalIsNotAmongTheKeysOfTheDragData},
    {XoIsOperator::kClipboardData, XoPasteboardEvalIsAmongTheKeysOfTheClipboardData,
     XoPasteboardEvalIsNotAmongTheKeysOfTheClipboardData},
    {XoIsOperator::kRawClipboardData, XoPasteboardEvalIsAmongTheKeysOfTheRawClipboardData,
     XoPasteboardEvalIsNotAmongTheKeysOfTheRawClipboardData},
    {XoIsOperator::kRawDragData, XoPasteboardEvalIsAmongTheKeysOfTheRawDragData,
     XoPasteboardEvalIsNotAmongTheKeysOfTheRawDragData},
    {XoIsOperator::kFullClipboardData, XoPasteboardEvalIsAmongTheKeysOfTheFullClipboardData,
     XoPasteboardEvalIsNotAmongTheKeysOfTheFullClipboardData},
    {XoIsOperator::kFullDragData, XoPasteboardEvalIsAmongTheKeysOfTheFullDragData,
     XoPasteboardEvalIsNotAmongTheKeysOfTheFullDragData},
};

// Linear search over a fixed table. The member pointer names the key field, so one template serves
// rows keyed by form, chunk or kind.
template <typename Row, size_t count>
const Row* Find(const Row (&rows)[count], uint32_t key, uint32_t Row::*field) {
    for (const Row& row : rows)
        if (row.*field == key) return &row;
    // Null means that no row matches, and each caller has to decide whether that is an error or a
    // false result.
    return nullptr;
}

// A tree the parser did not finish may lack an operand: that fails like an operand that does
// not evaluate.
bool Present(XoExecContext& context, XoExpression* operand, uint16_t code) {
    if (operand != nullptr) return true;
    // Raises the same code that a failed evaluation of this operand would be given, so the script
    // sees one kind of error for both.
    context.raiseError(code, nullptr);
    return false;
}

bool EvalValue(XoExecContext& context, XoExpression* operand, uint16_t code, XoValueRef& r_value) {
    // The presence check has to come first, since && then keeps a null operand from being
    // evaluated.
    return Present(context, operand, code) && context.evalExprAsValue(operand, code, r_value);
}

bool EvalString(XoExecContext& context, XoExpression* operand, uint16_t code, XoStringRef& r_value) {
    return Present(context, operand, code) && context.evalExprAsString(operand, code, r_value);
}

bool EvalName(XoExecContext& context, XoExpression* operand, uint16_t code, XoNameRef& r_value) {
    return Present(context, operand, code) && context.evalExprAsName(operand, code, r_value);
}

bool EvalData(XoExecContext& context, XoExpression* operand, uint16_t code, XoDataRef& r_value) {
    return Present(context, operand, code) && context.evalExprAsData(operand, code, r_value);
}

// The single operand of a type test against the row's operation.
void EvalValueTest(XoExecContext& context, XoExpression* operand, const ValueTestRow* row, bool negated,
                   bool& r_result) {
    // Holds the reference until the test has run and releases it on each way out, including the
    // early return.
    XoAutoRef<XoValueHeader> value;
    if (!EvalValue(context, operand, kXoExecErrorIsFirstOperand, value.out())) return;
    (negated ? row->negative : row->positive)(context, value.get(), r_result);
}

// "is strictly": a number written in the script is the number it reads as, whatever text it
// keeps for other uses.
void EvalStrictTest(XoExecContext& context, XoExpression* operand, const ValueTestRow* row, bool negated,
                    bool& r_result) {
    // The cast of a null or non-literal operand gives null, so these cases go on to the general
    // path, where a missing operand raises its error.
    if (auto* literal = dynamic_cast<XoLiteral*>(operand)) {
        XoAutoRef<XoNumber> number;
        if (literal->copyWrittenNumber(number.out())) {
            (negated ? row->negative : row->positive)(context, number.get(), r_result);
            // Returns so that the literal is not evaluated again as a general value, which would
            // replace the answer found from the number.
            return;
        }
    }
    EvalValueTest(context, operand, row, negated, r_result);
}

void EvalEquality(XoExecContext& context, XoExpression* left, XoExpression* right, bool negated,
                  bool& r_result) {
    // Two literals or plain variables are compared as they hold their values: nothing runs
    // between reading the two, so neither can change under the other.
    if (XoValueRef lent_left = XoExpressionLentValue(left, context)) {
        // Both sides must be able to lend a value. If only the left one can, its lent value is
        // dropped and both operands are evaluated in the ordinary way below.
        if (XoValueRef lent_right = XoExpressionLentValue(right, context)) {
            (negated ? XoLogicEvalIsNotEqualTo : XoLogicEvalIsEqualTo)(context, lent_left, lent_right,
                                                                       r_result);
            return;
        }
    }
    // The operand errors of "=" and "<>".
    XoAutoRef<XoValueHeader> left_value, right_value;
    // The left operand is evaluated first, and the right one is not evaluated if the left fails.
    // The error codes differ per side, so the report tells which operand was bad.
    if (!EvalValue(context, left, kXoExecErrorCompareLeft, left_value.out()) ||
        !EvalValue(context, right, kXoExecErrorCompareRight, right_value.out()))
        return;
    (negated ? XoLogicEvalIsNotEqualTo : XoLogicEvalIsEqualTo)(context, left_value.get(), right_value.get(),
                                                               r_result);
}

void EvalAmongKeys(XoExecContext& context, XoExpression* left, XoExpression* right, bool negated,
                   bool& r_result) {
    // The left operand becomes a name, which is the form the array key tests take.
    XoAutoRef<XoName> key;
    XoAutoRef<XoArray> array;
    if (!EvalName(context, left, kXoExecErrorIsFirstOperand, key.out())) return;
    // A right operand that is not an array counts as the empty array, without an error.
    if (!Present(context, right, kXoExecErrorIsSecondOperand) ||
        !context.evalExprAsArrayOrEmpty(right, kXoExecErrorIsSecondOperand, array.out()))
        return;
    (negated ? XoArraysEvalIsNotAmongTheKeysOf : XoArraysEvalIsAmongTheKeysOf)(context, key.get(),
                                                                               array.get(), r_result);
}

void EvalAmongBytes(XoExecContext& context, XoExpression* left, XoExpression* right, bool negated,
                    bool& r_result) {
    // Both operands are converted to data and not to strings, so the test works on bytes.
    XoAutoRef<XoData> part, whole;
    if (!EvalData(context, left, kXoExecErrorIsFirstOperand, part.out()) ||
        !EvalData(context, right, kXoExecErrorIsSecondOperand, whole.out()))
        return;
    (negated ? XoStringsEvalIsNotAmongTheBytesOf : XoStringsEvalIsAmongTheBytesOf)(context, part.get(),
                                                                                   whole.get(), r_result);
}

// Both operands as strings; `exchange` hands the right one to the test first (as the whole).
void EvalTextTest(XoExecContext& context, XoExpression* left, XoExpression* right, TextTest test,
                  bool exchange, bool& r_result) {
    // Serves both containment and chunk membership, which take their arguments in opposite order.
    // For "b" is in "abc", exchange is true and the test is called with "abc" first and "b"
    // second. For "b" is among the items of "a,b", it is false and "b" comes first.
    XoAutoRef<XoString> left_string, right_string;
    if (!EvalString(context, left, kXoExecErrorIsFirstOperand, left_string.out()) ||
        !EvalString(context, right, kXoExecErrorIsSecondOperand, right_string.out()))
        return;
    if (exchange)
        test(context, right_string.get(), left_string.get(), r_result);
    else
        test(context, left_string.get(), right_string.get(), r_result);
}

void EvalWithin(XoExecContext& context, XoExpression* left, XoExpression* right, bool negated,
                bool& r_result) {
    // The left operand has to convert to a point and the right one to a rectangle. The chain stops
    // at the first failure, so the test never runs on a zeroed default.
    XoPoint point{};
    XoRectangle rectangle{};
    if (!Present(context, left, kXoExecErrorIsFirstOperand) ||
        !context.evalExprAsPoint(left, kXoExecErrorIsFirstOperand, point) ||
        !Present(context, right, kXoExecErrorIsSecondOperand) ||
        !context.evalExprAsRectangle(right, kXoExecErrorIsSecondOperand, rectangle))
        return;
    (negated ? XoInterfaceEvalIsNotWithin : XoInterfaceEvalIsWithin)(context, point, rectangle, r_result);
}

void EvalDataKeys(XoExecContext& context, XoExpression* operand, const KeyTestRow* row, bool negated,
                  bool& r_result) {
    // The key is the only operand, and the row already names the clipboard or drag data to search.
    XoAutoRef<XoName> key;
    if (!EvalName(context, operand, kXoExecErrorIsFirstOperand, key.out())) return;
    (negated ? row->negative : row->positive)(context, key.get(), r_result);
}

void SetBool(XoExecValue& r_value, bool flag) {
    // The payload and its type tag are written together, since the tag tells readers which payload
    // member is in use.
    r_value.payload.boolValue = flag ? 1 : 0;
    r_value.type = kXoExecValueTypeBool;
}

} // namespace

// The helpers return nothing: a failure is left in the context and the result stays false. That is
// why the error state is checked once at the end instead of after each call.
void XoIsOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    bool result = false;
    switch (kind) {
    case kStrictly:
    case kNotStrictly:
        // The operand is in right, as in the other complete forms. A form without a row raises an
        // error and does not count as false.
        if (const ValueTestRow* row = Find(kStrictTests, form, &ValueTestRow::form))
            EvalStrictTest(context, right, row, kind == kNotStrictly, result);
        else
            context.raiseError(kXoExecErrorIsFirstOperand, nullptr);
        break;
    case kIs:
    case kIsNot:
        // Zero means that no type word was parsed, so this is a comparison with two operands.
        // Otherwise form selects a type test on right alone.
        if (form == 0)
            EvalEquality(context, left, right, kind == kIsNot, result);
        else if (const ValueTestRow* row = Find(kTypeTests, form, &ValueTestRow::form))
            EvalValueTest(context, right, row, kind == kIsNot, result);
        else
            context.raiseError(kXoExecErrorIsFirstOperand, nullptr);
        break;
    case kAmong:
    case kNotAmong:
        // Keys and bytes are handled before the table search because their operands are converted
        // differently: a name with an array, and data with data.
        if (chunk == kKeys)
            EvalAmongKeys(context, left, right, kind == kNotAmong, result);
        else if (chunk == kXoChunkTypeByte)
            EvalAmongBytes(context, left, right, kind == kNotAmong, result);
        else if (const TextTestRow* row = Find(kAmongTests, chunk, &TextTestRow::chunk))
            EvalTextTest(context, left, right, kind == kNotAmong ? row->negative : row->positive, false,
                         result);
        // Object plurals ("cards", "buttons", "marked") test nothing: the result is false.
        break;
    // Also reached for "among the characters of", which the parser turned into these kinds, so a
    // part of several characters can match there too.
    case kIn:
    case kNotIn:
        EvalTextTest(context, left, right,
                     kind == kNotIn ? XoStringsEvalDoesNotContain : XoStringsEvalContains, true, result);
        break;
    case kWithin:
    case kNotWithin:
        EvalWithin(context, left, right, kind == kNotWithin, result);
        break;
    // The remaining kinds are the clipboard and drag data pairs. Taking one away and setting the
    // lowest bit maps both halves of a pair to the odd one: for a pair numbered 11 and 12, 11
    // gives 10 | 1 = 11 and 12 gives 11 | 1 = 11. The lowest bit of the original kind then selects
    // the negative function when it is clear.
    default:
        // An even kind is the "is not among" of the odd one before it.
        if (const KeyTestRow* row = Find(kDataKeyTests, (kind - 1u) | 1u, &KeyTestRow::kind))
            EvalDataKeys(context, right, row, (kind & 1u) == 0, result);
        else
            context.raiseError(kXoExecErrorIsFirstOperand, nullptr);
        break;
    }
    // After an error r_value is left untouched, so callers must check the context before they use
    // it.
    if (!context.hasError()) SetBool(r_value, result);
}

// "there is".

XoThereIsOperator::~XoThereIsOperator() {
    // The object chunk is created in parse for the object form and is null for files, folders and
    // processes.
    delete object;
}

// Parses its own operand, in one of two forms. A file system word is followed by an expression
// kept in right; anything else is read as an object chunk. The object pointer is what later tells
// eval which form it has.
XoParseStatus XoThereIsOperator::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    if (!Skip(point, kXoKeywordTableFactor, kXoFactorTypeBinaryOperator, kIsCode))
        return Fail(kXoParseErrorThereIsMissingIs, point);
    // The same code covers "not" and "no", so "there is no file f" and "there is not a file f"
    // give the same kind.
    if (Skip(point, kXoKeywordTableFactor, kXoFactorTypeUnaryOperator, kNotCode)) kind = kThereIsNot;
    // The article is optional and its absence is no error, which "there is no file f" depends on.
    Skip(point, kXoKeywordTableTypeWord, kXoFactorTypePlain, kArticleCode);
    if (!ReadToken(point)) return Fail(kXoParseErrorThereIsObject, point);
    if (const XoKeywordRow* row = Lookup(point, kXoKeywordTableFileSystem)) {
        // The table code is kept as the form, and eval compares it with kFile and kProcess.
        form = row->code;
        if (point.parseExpression(true, false, right) != kXoParseStatusNormal)
            return Fail(kXoParseErrorThereIsFactor, point);
        return kXoParseStatusComplete;
    }
    // The token is the first word of the object reference, so it is returned before the chunk
    // parser starts.
    point.backUp();
    object = new (std::nothrow) XoChunk(false);
    // The nothrow form of new returns null on failure, so the shortage is reported through the
    // error status and not by an exception.
    if (object == nullptr) {
        XoErrorThrowOutOfMemory();
        return kXoParseStatusError;
    }
    if (object->parse(point, false) != kXoParseStatusNormal) return Fail(kXoParseErrorThereIsObject, point);
    // An empty expression fills the right operand slot. With object set, eval does not read it.
    right = new (std::nothrow) XoExpression();
    if (right == nullptr) {
        XoErrorThrowOutOfMemory();
        return kXoParseStatusError;
    }
    // Complete, because the operand has been parsed here and the caller must not look for another
    // one.
    return kXoParseStatusComplete;
}

void XoThereIsOperator::eval(XoExecContext& context, XoExecValue& r_value) {
    bool result = false;
    bool negated = kind == kThereIsNot;
    // The chunk is passed unresolved, so the existence test does the looking up itself.
    if (object != nullptr) {
        (negated ? XoInterfaceEvalThereIsNotAnObject : XoInterfaceEvalThereIsAnObject)(context, object,
                                                                                       result);
    } else {
        XoAutoRef<XoString> text;
        // Returning here leaves r_value unset, and the error already raised tells the caller why.
        if (!EvalString(context, right, kXoExecErrorThereIsOperand, text.out())) return;
        // A url is tested like a folder.
        if (form == kFile)
            (negated ? XoFilesEvalThereIsNotAFile : XoFilesEvalThereIsAFile)(context, text.get(), result);
        else if (form == kProcess)
            (negated ? XoFilesEvalThereIsNotAProcess : XoFilesEvalThereIsAProcess)(context, text.get(),
                                                                                   result);
        else
            (negated ? XoFilesEvalThereIsNotAFolder : XoFilesEvalThereIsAFolder)(context, text.get(), result);
    }
    // Like the "is" operator, gives a boolean only when no error is pending.
    if (!context.hasError()) SetBool(r_value, result);
}

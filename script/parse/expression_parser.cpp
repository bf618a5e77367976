// The expression parser and the constant lookup.
//
// While the tree grows, each node's root link points at the node above it. `current` is the
// operator the next operand attaches to (or the first operand, while it is the whole tree).
// Binary operators are inserted by rank: an operator climbs from `current` past the nodes that
// bind at least as tightly and takes the node reached as its left operand; two "^" meet the
// other way round, the new one taking the right operand of the old one.
#include "script/parse/expression_parser.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/stack_guard.h"
#include "script/nodes/literal_node.h"
#include "script/nodes/operator_nodes.h"
#include "script/parse/chunk_types.h"
#include "script/parse/keyword_search.h"
#include "script/parse/node_factory.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"

#include <limits>
#include <new>

namespace {

// The longest word the constants table could hold; a longer token names no constant.
constexpr int32_t kMaximumConstantLength = 64;

// What a piece of the expression asks the loop to do next.
enum class Step {
    kContinue, // read the next token
    kDone,     // the expression is complete
    kFailed,   // the error is recorded
};

class ExpressionParser {
  public:
    ExpressionParser(XoScriptPoint& point, bool single_factor, bool comma_is_operator)
        : m_point(point), m_single_factor(single_factor), m_caller_comma(comma_is_operator),
          m_comma(comma_is_operator) {}

    XoParseStatus run();
    XoExpression* root() const { return m_root; }

  private:
    Step pieceWhileOperandExpected(uint32_t type);
    Step pieceAfterOperand(uint32_t type);
    Step word(uint32_t type);
    Step wordNotInTable(uint32_t type);
    Step number();
    Step quotedLiteral();
    Step builtinFunction(const XoKeywordRow& row);
    Step unaryOperator(const XoKeywordRow& row);
    Step binaryOperator(uint32_t operator_id);
    Step sign(const XoKeywordRow& row);
    Step openParenthesis(const XoKeywordRow& row);
    Step closeParenthesis();
    Step chunk();
    Step property();
    Step propertyOrScriptFunction();
    Step name();
    Step comma();

    // The word taken as a name where a trial parse failed: a variable of the handler being
    // parsed, else a literal of the word (error 118 with explicit variables).
    Step wordAsName(XoNameRef word);
    Step scriptFunctionCall(XoNameRef word);
    // Reads a word and, with errors held back, tries a property from just before it. True when
    // that answered the step in r_step (no word, or the property parsed); false leaves the
    // point after the word for the caller to take it another way.
    bool tryProperty(XoAutoRef<XoName>& r_word, Step& r_step);

    // Places an operand (parsing it when it is a fresh literal) or a unary operator.
    Step placeOperand(XoExpression* node);
    // A literal node for the value; written_number for a number token.
    Step placeLiteral(XoValueRef value, bool written_number = false);
    void attachUnary(XoExpression* node);
    // Step 5: inserts a binary operator by rank; false when there is nothing on its left.
    bool insertBinary(XoExpression* node);
    // An operator node made and parsed; null when that failed (the node is then deleted).
    XoExpression* newOperator(uint32_t operator_id, XoParseStatus& r_status);

    Step fail(uint16_t code);
    Step failNamed(uint16_t code, XoNameRef word);
    Step failed() { return Step::kFailed; }

    XoScriptPoint& m_point;
    bool m_single_factor;
    bool m_caller_comma;
    bool m_comma;
    bool m_expect_operand = true;
    bool m_the = false;
    uint16_t m_depth = 0;
    XoExpression* m_root = nullptr;
    XoExpression* m_current = nullptr;
};

// The current token as a name of one's own.
bool TokenName(XoScriptPoint& point, XoAutoRef<XoName>& r_name) {
    XoNameRef name = point.getTokenName();
    if (name == nullptr) return false;
    r_name.reset(XoValueRetainAs(name));
    return true;
}

bool IsOperatorToken(uint32_t type) {
    return type == kXoTokenTypeOperator || type == kXoTokenTypeMinus || type == kXoTokenTypeRightParen;
}

XoParseStatus ExpressionParser::run() {
    uint32_t type = 0;
    if (m_point.nextToken(type) != kXoParseStatusNormal) {
        fail(kXoParseErrorMissingOperand);
        return kXoParseStatusError;
    }
    for (;;) {
        Step step = m_expect_operand || IsOperatorToken(type) ? pieceWhileOperandExpected(type)
                                                              : pieceAfterOperand(type);
        if (step == Step::kFailed) return kXoParseStatusError;
        if (step == Step::kDone) return kXoParseStatusNormal;
        if (m_single_factor && !m_expect_operand && m_depth == 0) return kXoParseStatusNormal;
        if (m_point.nextToken(type) != kXoParseStatusNormal) {
            // A line end, the end of the text or a tokenizer error ends the expression.
            if (!m_expect_operand && m_depth == 0) return kXoParseStatusNormal;
            fail(m_expect_operand ? kXoParseErrorMissingOperand : kXoParseErrorUnclosedParenthesis);
            return kXoParseStatusError;
        }
    }
}

Step ExpressionParser::pieceWhileOperandExpected(uint32_t type) {
    if (m_expect_operand) {
        switch (type) {
        case kXoTokenTypeNumber:
            return number();
        case kXoTokenTypeLiteral:
            return quotedLiteral();
        case kXoTokenTypeComma:
            if (m_comma) return fail(kXoParseErrorOperandExpected);
            // An argument left out before a comma is empty; the comma is the caller's.
            if (placeLiteral(kXoEmptyString) == Step::kFailed) return Step::kFailed;
            m_point.backUp();
            return Step::kDone;
        default:
            break;
        }
    }
    return word(type);
}

Step ExpressionParser::pieceAfterOperand(uint32_t type) {
    if (type == kXoTokenTypeComma && m_comma) return comma();
    if (type == kXoTokenTypeIdentifier) {
        const XoKeywordRow* row = nullptr;
        if (m_point.lookupKeyword(kXoKeywordTableFactor, row) == kXoParseStatusNormal &&
            (row->token_type == kXoFactorTypeUnaryOperator ||
             row->token_type == kXoFactorTypeBinaryOperator || row->token_type == kXoFactorTypeSign))
            return word(type);
    }
    if (m_depth > 0) return fail(kXoParseErrorOperandAfterOperand);
    m_point.backUp();
    return Step::kDone;
}

Step ExpressionParser::word(uint32_t type) {
    const XoKeywordRow* row = nullptr;
    if (m_point.lookupKeyword(kXoKeywordTableFactor, row) != kXoParseStatusNormal)
        return wordNotInTable(type);
    // "url" after "the" names the url property, not the url chunk.
    if (m_the && row->token_type == kXoFactorTypeChunk && row->code == kXoChunkTypeUrl) return property();
    switch (row->token_type) {
    case kXoFactorTypeThe:
        m_the = true;
        return Step::kContinue;
    case kXoFactorTypeChunk:
        return chunk();
    case kXoFactorTypeFunction:
        return builtinFunction(*row);
    case kXoFactorTypeUnaryOperator:
        return unaryOperator(*row);
    case kXoFactorTypeBinaryOperator:
        if (m_expect_operand) return fail(kXoParseErrorOperandExpected);
        return binaryOperator(row->code);
    case kXoFactorTypeSign:
        return sign(*row);
    case kXoFactorTypeLeftParen:
        return openParenthesis(*row);
    case kXoFactorTypeRightParen:
        return closeParenthesis();
    case kXoFactorTypeProperty:
        return property();
    default: {
        Step step = fail(kXoParseErrorNotAnOperand);
        m_point.backUp();
        return step;
    }
    }
}

Step ExpressionParser::wordNotInTable(uint32_t type) {
    if (m_the) return propertyOrScriptFunction();
    if (type != kXoTokenTypeIdentifier) return fail(kXoParseErrorNotAnOperand);
    XoExpression* constant = nullptr;
    XoParseStatus status = m_point.parseConstant(constant);
    if (status == kXoParseStatusError) return failed();
    if (status == kXoParseStatusNormal) {
        constant->parse(m_point, false);
        return placeOperand(constant);
    }
    return name();
}

// Operands.

Step ExpressionParser::number() {
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithChars(m_point.getTokenText(), static_cast<uint32_t>(m_point.getTokenLength()),
                                 text.out()))
        return failed();
    double real = 0;
    if (!XoTypeConvertStringToReal(text.get(), real, false)) return fail(kXoParseErrorBadNumberOrName);
    // The literal keeps the written text; the number rides along on the string.
    XoStringSetNumericValue(text.get(), real);
    return placeLiteral(text.get(), true);
}

Step ExpressionParser::quotedLiteral() {
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithChars(m_point.getTokenText(), static_cast<uint32_t>(m_point.getTokenLength()),
                                 text.out()))
        return failed();
    return placeLiteral(text.get());
}

Step ExpressionParser::chunk() {
    m_point.backUp();
    XoExpression* node = NewChunkNode();
    if (node == nullptr || node->parse(m_point, m_the) != kXoParseStatusNormal) {
        delete node;
        return fail(kXoParseErrorChunk);
    }
    return placeOperand(node);
}

Step ExpressionParser::builtinFunction(const XoKeywordRow& row) {
    XoAutoRef<XoName> word;
    if (!TokenName(m_point, word)) return failed();
    XoExpression* node = NewFunctionNode(static_cast<int16_t>(row.code));
    if (node == nullptr) return fail(kXoParseErrorFunction);
    XoScriptPoint saved;
    saved.assign(m_point);
    if (node->parse(m_point, m_the) == kXoParseStatusNormal) return placeOperand(node);
    delete node;
    if (m_the || !Xoparseerrors.isEmpty()) return fail(kXoParseErrorFunction);
    m_point.assign(saved);
    return wordAsName(word.get());
}

bool ExpressionParser::tryProperty(XoAutoRef<XoName>& r_word, Step& r_step) {
    if (!TokenName(m_point, r_word)) {
        r_step = failed();
        return true;
    }
    XoScriptPoint saved;
    saved.assign(m_point);
    m_point.backUp();
    XoExpression* node = nullptr;
    XoParseStatus status = kXoParseStatusError;
    {
        XoErrorLockGuard trial;
        node = NewPropertyNode();
        if (node != nullptr) status = node->parse(m_point, m_the);
    }
    if (status == kXoParseStatusNormal) {
        r_step = placeOperand(node);
        return true;
    }
    delete node;
    m_point.assign(saved);
    return false;
}

Step ExpressionParser::property() {
    XoAutoRef<XoName> word;
    Step step = Step::kFailed;
    if (tryProperty(word, step)) return step;
    if (m_the || Xoexplicitvariables) return fail(kXoParseErrorProperty);
    return placeLiteral(word.get());
}

Step ExpressionParser::propertyOrScriptFunction() {
    XoAutoRef<XoName> word;
    Step step = Step::kFailed;
    if (tryProperty(word, step)) return step;
    if (XoNameIsEmpty(word.get())) return fail(kXoParseErrorNotAnOperand);
    return scriptFunctionCall(word.get());
}

Step ExpressionParser::scriptFunctionCall(XoNameRef word) {
    XoExpression* call = NewScriptFunctionCallNode(word);
    // A call whose parameter list does not parse fails the expression.
    if (call == nullptr || call->parse(m_point, false) != kXoParseStatusNormal) {
        delete call;
        return failNamed(kXoParseErrorNotAnOperand, word);
    }
    return placeOperand(call);
}

Step ExpressionParser::name() {
    XoAutoRef<XoName> word;
    if (!TokenName(m_point, word)) return failed();
    // A peek at the next token: "(" makes a call, "[" a variable with subscripts.
    uint32_t next = 0;
    if (m_point.nextToken(next) == kXoParseStatusNormal)
        m_point.backUp();
    else
        next = 0;
    if (next == kXoTokenTypeLeftParen) return scriptFunctionCall(word.get());
    XoExpression* node = nullptr;
    XoParseStatus status = m_point.findVariable(word.get(), node);
    if (status == kXoParseStatusNoMatch) {
        if (Xoexplicitvariables) return failNamed(kXoParseErrorBadNumberOrName, word.get());
        status = next == kXoTokenTypeLeftBracket
                     ? m_point.findOrDeclareVariable(word.get(), kXoEmptyName, node)
                     : m_point.findOrDeclareUnquoted(word.get(), node);
    }
    if (status != kXoParseStatusNormal) return failNamed(kXoParseErrorNotAnOperand, word.get());
    if (node->parse(m_point, m_the) != kXoParseStatusNormal) {
        delete node;
        return failNamed(kXoParseErrorNotAnOperand, word.get());
    }
    return placeOperand(node);
}

Step ExpressionParser::wordAsName(XoNameRef word) {
    XoExpression* node = nullptr;
    XoParseStatus status = m_point.findVariable(word, node);
    if (status == kXoParseStatusNormal) {
        if (node->parse(m_point, m_the) != kXoParseStatusNormal) {
            delete node;
            return failNamed(kXoParseErrorNotAnOperand, word);
        }
        return placeOperand(node);
    }
    if (status == kXoParseStatusError) return failNamed(kXoParseErrorNotAnOperand, word);
    if (Xoexplicitvariables) return failNamed(kXoParseErrorBadNumberOrName, word);
    return placeLiteral(word);
}

// Operators.

XoExpression* ExpressionParser::newOperator(uint32_t operator_id, XoParseStatus& r_status) {
    XoExpression* node = NewOperatorNode(static_cast<int16_t>(operator_id));
    if (node == nullptr) return nullptr;
    XoParseStatus status = node->parse(m_point, m_the);
    if (status == kXoParseStatusError) {
        delete node;
        return nullptr;
    }
    r_status = status;
    return node;
}

Step ExpressionParser::unaryOperator(const XoKeywordRow& row) {
    // After a complete operand a unary operator has nothing to apply to.
    if (!m_expect_operand) return fail(kXoParseErrorUnaryAfterOperand);
    XoParseStatus status;
    XoExpression* node = newOperator(row.code, status);
    if (node == nullptr) return failed();
    attachUnary(node);
    // An answer of 5: the operator read its operand itself.
    m_expect_operand = status != kXoParseStatusComplete;
    return Step::kContinue;
}

Step ExpressionParser::binaryOperator(uint32_t operator_id) {
    XoParseStatus status;
    XoExpression* node = newOperator(operator_id, status);
    if (node == nullptr) return failed();
    if (!insertBinary(node)) {
        delete node;
        return fail(kXoParseErrorNoLeftOperand);
    }
    if (status == kXoParseStatusComplete) {
        // The operator takes no right operand: the left operand it received on insertion is
        // its only one and moves into its right slot.
        node->right = node->left;
        node->left = nullptr;
    }
    m_expect_operand = status != kXoParseStatusComplete;
    return Step::kContinue;
}

Step ExpressionParser::comma() {
    XoExpression* node = new (std::nothrow) XoCommaOperator();
    if (node == nullptr) return failed();
    node->parse(m_point, false);
    if (!insertBinary(node)) {
        delete node;
        return fail(kXoParseErrorNoLeftOperand);
    }
    m_expect_operand = true;
    return Step::kContinue;
}

Step ExpressionParser::sign(const XoKeywordRow& row) {
    // A sign is binary after a complete operand and unary where an operand is expected (also
    // right after another unary operator: "not -1", "- -1").
    if (!m_expect_operand) return binaryOperator(row.code);
    XoParseStatus status;
    XoExpression* node = newOperator(row.code, status);
    if (node == nullptr) return failed();
    node->rank = kXoRankUnary;
    attachUnary(node);
    m_expect_operand = true;
    return Step::kContinue;
}

Step ExpressionParser::openParenthesis(const XoKeywordRow& row) {
    XoParseStatus status;
    // The depth is kept in 16 bits: one more would wrap it.
    if (m_depth == UINT16_MAX) return fail(kXoParseErrorCountLimit);
    XoExpression* node = newOperator(row.code, status);
    if (node == nullptr) return failed();
    node->rank = kXoRankOpenGrouping;
    attachUnary(node);
    m_depth++;
    // Inside parentheses a comma always joins.
    m_comma = true;
    m_expect_operand = true;
    return Step::kContinue;
}

Step ExpressionParser::closeParenthesis() {
    if (m_depth == 0) {
        // The parenthesis belongs to an enclosing construct.
        if (m_expect_operand) return fail(kXoParseErrorMissingOperand);
        m_point.backUp();
        return Step::kDone;
    }
    if (m_current == nullptr || m_current->right == nullptr) return fail(kXoParseErrorMissingOperand);
    XoExpression* grouping = m_current;
    while (grouping != nullptr && grouping->rank != kXoRankOpenGrouping)
        grouping = grouping->root;
    if (grouping == nullptr) return fail(kXoParseErrorMissingOperand);
    grouping->rank = XoExpression::kFactorRank;
    if (--m_depth == 0) m_comma = m_caller_comma;
    m_current = grouping->root != nullptr ? grouping->root : grouping;
    m_expect_operand = false;
    return Step::kContinue;
}

// Building the tree.

Step ExpressionParser::placeOperand(XoExpression* node) {
    if (m_current != nullptr) {
        if (m_current->right != nullptr) {
            delete node;
            return fail(kXoParseErrorOperandAfterOperand);
        }
        m_current->right = node;
        node->root = m_current;
    } else {
        m_root = node;
        m_current = node;
    }
    m_expect_operand = false;
    m_the = false;
    return Step::kContinue;
}

Step ExpressionParser::placeLiteral(XoValueRef value, bool written_number) {
    XoLiteral* literal = new (std::nothrow) XoLiteral(value);
    if (literal == nullptr) return failed();
    if (written_number) literal->setWrittenAsNumber();
    literal->parse(m_point, false);
    return placeOperand(literal);
}

void ExpressionParser::attachUnary(XoExpression* node) {
    if (m_current != nullptr) {
        m_current->right = node;
        node->root = m_current;
    } else {
        m_root = node;
    }
    m_current = node;
}

bool ExpressionParser::insertBinary(XoExpression* node) {
    if (m_current == nullptr) return false;
    if (m_current->rank < node->rank) {
        // The operator binds tighter than the one waiting: it takes that one's right operand.
        node->left = m_current->right;
        if (node->left != nullptr) node->left->root = node;
        m_current->right = node;
        node->root = m_current;
    } else {
        XoExpression* reached = m_current;
        while (reached->root != nullptr && reached->root->rank >= node->rank)
            reached = reached->root;
        if (reached->rank == kXoRankPower && node->rank == kXoRankPower) {
            node->left = reached->right;
            if (node->left != nullptr) node->left->root = node;
            reached->right = node;
            node->root = reached;
        } else {
            XoExpression* above = reached->root;
            node->left = reached;
            reached->root = node;
            node->root = above;
            if (above != nullptr)
                above->right = node;
            else
                m_root = node;
        }
    }
    m_current = node;
    return true;
}

Step ExpressionParser::fail(uint16_t code) {
    Xoparseerrors.add(code, m_point);
    return Step::kFailed;
}

Step ExpressionParser::failNamed(uint16_t code, XoNameRef word) {
    uint16_t line, column;
    m_point.getNodePosition(line, column);
    Xoparseerrors.addValue(code, line, column, word);
    return Step::kFailed;
}

// The value of a built-in constant, one reference.
bool MakeConstantValue(const XoConstantRow& row, XoValueRef& r_value) {
    switch (row.kind) {
    case kXoConstantKindReal:
    case kXoConstantKindInfinity: {
        XoNumberRef number = nullptr;
        if (!XoNumberCreateWithReal(row.number, number)) return false;
        r_value = number;
        return true;
    }
    case kXoConstantKindInteger: {
        XoNumberRef number = nullptr;
        if (!XoNumberCreateWithInteger(static_cast<int32_t>(row.number), number)) return false;
        r_value = number;
        return true;
    }
    case kXoConstantKindName:
    case kXoConstantKindNul: {
        XoNameRef name = nullptr;
        if (!XoNameCreateWithNativeChars(row.text, row.text_length, name)) return false;
        r_value = name;
        return true;
    }
    case kXoConstantKindEmpty:
        r_value = XoValueRetain(kXoEmptyString);
        return true;
    case kXoConstantKindTrue:
        r_value = XoValueRetain(kXoTrue);
        return true;
    case kXoConstantKindFalse:
        r_value = XoValueRetain(kXoFalse);
        return true;
    default:
        return false;
    }
}

} // namespace

XoParseStatus XoScriptPoint::parseExpression(bool single_factor, bool comma_is_operator,
                                             XoExpression*& r_root) {
    // Function arguments, chunks and operators that read their own operand parse expressions
    // within expressions: each level counts against the recursion limit.
    if (XoStackIsExhaustedForNesting()) {
        Xoparseerrors.add(kXoParseErrorRecursionLimit, *this);
        r_root = nullptr;
        return kXoParseStatusError;
    }
    ExpressionParser parser(*this, single_factor, comma_is_operator);
    XoParseStatus status = parser.run();
    r_root = parser.root();
    return status;
}

bool XoScriptPoint::findBuiltinConstant(uint32_t& r_index) const {
    if (m_token_type == kXoTokenTypeLiteral || m_token_length <= 0 || m_token_length > kMaximumConstantLength)
        return false;
    char native[kMaximumConstantLength];
    for (int32_t i = 0; i < m_token_length; i++) {
        uint8_t byte = 0;
        if (!XoUnicharToNativeChar(m_token_text[i], byte)) return false;
        native[i] = static_cast<char>(byte);
    }
    const XoConstantRow* row = XoConstantTableLookup(native, static_cast<size_t>(m_token_length));
    if (row == nullptr) return false;
    r_index = static_cast<uint32_t>(row - XoConstantTable);
    return true;
}

XoParseStatus XoScriptPoint::parseConstant(XoExpression*& r_expression) {
    if (m_token_type == kXoTokenTypeLiteral) return kXoParseStatusNoMatch;
    if (m_handler != nullptr || m_handler_list != nullptr) {
        XoNameRef name = getTokenName();
        if (name == nullptr) return kXoParseStatusError;
        XoParseStatus status = findDeclaredConstant(name, r_expression);
        if (status != kXoParseStatusNoMatch) return status;
    }
    uint32_t index = 0;
    if (!findBuiltinConstant(index)) return kXoParseStatusNoMatch;
    XoValueRef value = nullptr;
    if (!MakeConstantValue(XoConstantTable[index], value)) return kXoParseStatusError;
    XoValueRef unique = nullptr;
    if (!XoValueInterAndRelease(value, unique)) {
        XoValueRelease(value);
        return kXoParseStatusError;
    }
    XoLiteral* literal = new (std::nothrow) XoLiteral(unique);
    XoValueRelease(unique);
    if (literal == nullptr) return kXoParseStatusError;
    r_expression = literal;
    return kXoParseStatusNormal;
}

bool XoScriptPoint::tokenMatchesConstant() {
    XoStringRef token = getTokenString();
    if (token == nullptr) return false;
    for (const XoConstantRow& row : XoConstantTable) {
        switch (row.kind) {
        case kXoConstantKindName:
            if (XoStringIsEqualToNativeChars(token, row.text, row.text_length, kXoStringOptionsExact))
                return true;
            break;
        case kXoConstantKindTrue:
        case kXoConstantKindFalse:
        case kXoConstantKindInfinity:
            if (XoStringIsEqualToCString(token, row.name, kXoStringOptionsExact)) return true;
            break;
        default:
            break;
        }
    }
    return false;
}

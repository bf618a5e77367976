// The commands that turn arrays into text and back ("combine", "split") and the set commands
// on arrays ("union", "intersect", "difference", "symmetric difference").
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoVariableReference;

// "combine" (mode bit set at construction) and "split".
class XoCombineSplitStatement : public XoStatement {
  public:
    // Where the delimiters come from (low four bits of the mode).
    enum : uint8_t {
        kDelimitersGiven = 0,
        kDelimitersRow = 1,
        kDelimitersColumn = 2,
        kDelimitersLine = 3,
        kDelimitersItem = 4,
        kAsSet = 0x10,
    };

    explicit XoCombineSplitStatement(bool combine) : m_combine(combine ? 1 : 0) {}
    ~XoCombineSplitStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoVariableReference* m_variable = nullptr;
    XoExpression* m_first = nullptr;
    XoExpression* m_second = nullptr;
    uint8_t m_combine = 0;
    uint8_t m_mode = kDelimitersGiven;
};

class XoCombineStatement final : public XoCombineSplitStatement {
  public:
    XoCombineStatement() : XoCombineSplitStatement(true) {}
};

class XoSplitStatement final : public XoCombineSplitStatement {
  public:
    XoSplitStatement() : XoCombineSplitStatement(false) {}
};

// "union", "intersect", "difference" and "symmetric difference", optionally "recursively" and
// "into" another variable.
class XoSetOperationStatement : public XoStatement {
  public:
    enum Operation : uint8_t {
        kUnion = 1,
        kUnionRecursively = 2,
        kIntersect = 3,
        kIntersectRecursively = 4,
        kDifference = 5,
        kSymmetricDifference = 6,
    };

    explicit XoSetOperationStatement(Operation operation) : m_operation(operation) {}
    ~XoSetOperationStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoVariableReference* m_target = nullptr;
    XoExpression* m_source = nullptr;
    XoExpression* m_other = nullptr;
    uint8_t m_operation;
    uint8_t m_into = 0;
};

class XoUnionStatement final : public XoSetOperationStatement {
  public:
    XoUnionStatement() : XoSetOperationStatement(kUnion) {}
};

class XoIntersectStatement final : public XoSetOperationStatement {
  public:
    XoIntersectStatement() : XoSetOperationStatement(kIntersect) {}
};

class XoDifferenceStatement final : public XoSetOperationStatement {
  public:
    XoDifferenceStatement() : XoSetOperationStatement(kDifference) {}
};

class XoSymmetricDifferenceStatement final : public XoSetOperationStatement {
  public:
    XoSymmetricDifferenceStatement() : XoSetOperationStatement(kSymmetricDifference) {}
};

// Functions over arrays.
//
//   keys(a), keys of a, the keys of a   the keys, one a line (a non-array gives no keys; 209);
//   the extents of a, extents(a)        one "min,max" line per key position (121);
//   the transpose of a, transpose(a)    rows and columns swapped (423);
//   matrixMultiply(a, b)                the matrix product (238);
//   vectorDotProduct(a, b)              the sum of the products under equal keys (572);
//   arrayEncode(a [, version])          the array as bytes (477);
//   the arrayDecode of d, arrayDecode(d) the array back from those bytes (476).
#pragma once

#include "script/nodes/function_nodes.h"
#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoKeysFunction final : public XoExpression {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorKeys;

    ~XoKeysFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoExpression* array = nullptr;
    // The property code of the clipboard or drag data whose keys "the keys of the clipboardData"
    // lists, used when `array` is null.
    uint32_t dataKind = 0;
};

// Two arrays in a parenthesised list of exactly two expressions.
class XoTwoArrayFunction : public XoExpression {
  public:
    explicit XoTwoArrayFunction(uint16_t parse_error) : m_parse_error(parse_error) {}
    ~XoTwoArrayFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;

    XoExpression* first = nullptr;
    XoExpression* second = nullptr;

  private:
    uint16_t m_parse_error;
};

class XoMatrixMultiplyFunction final : public XoTwoArrayFunction {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorMatrixMultiply;
    static constexpr uint16_t kArgumentError = kXoExecErrorMatrixMultiplyArgument;

    XoMatrixMultiplyFunction() : XoTwoArrayFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoVectorDotProductFunction final : public XoTwoArrayFunction {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorDotProduct;
    static constexpr uint16_t kFirstError = kXoExecErrorDotProductFirst;
    static constexpr uint16_t kSecondError = kXoExecErrorDotProductSecond;

    XoVectorDotProductFunction() : XoTwoArrayFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoArrayEncodeFunction final : public XoExpression {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorArrayEncode;
    static constexpr uint16_t kExecError = kXoExecErrorArrayEncode;

    ~XoArrayEncodeFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoExpression* source = nullptr;
    XoExpression* encoding = nullptr; // the format version; null: the current one
};

#define XO_FUNCTION_CLASS(Name)                                                                              \
    class Name final : public XoOneArgumentFunction {                                                        \
      public:                                                                                                \
        Name();                                                                                              \
    };

XO_FUNCTION_CLASS(XoArrayDecodeFunction)
XO_FUNCTION_CLASS(XoExtentsFunction)
XO_FUNCTION_CLASS(XoTransposeFunction)

#undef XO_FUNCTION_CLASS

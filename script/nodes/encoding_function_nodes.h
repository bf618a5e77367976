// Functions over encodings and bytes.
//
// One argument (the shape of function_nodes.h): base64Encode, base64Decode, compress,
// decompress, isoToMac, macToIso, urlEncode, urlDecode.
//
// With parsing of their own:
//   binaryEncode(format, value ...)          a parameter list of at least one (parse error 29);
//   binaryDecode(format, data, variable ...) the same (28); answers the number of variables set;
//   textDecode(data [, encoding]), textEncode(text [, encoding])   one or two arguments, the
//     encoding native when absent (542, 543);
//   uniDecode(data [, language]), uniEncode(text [, language])     one or two arguments (432);
//   normalizeText(text, form), codepointProperty(character, name)  exactly two (544, 545).
#pragma once

#include "script/nodes/function_nodes.h"
#include "script/parse/node.h"

#include <cstdint>

class XoParameter;

class XoBinaryEncodeFunction : public XoExpression {
  public:
    static constexpr uint16_t kParseError = 29;
    static constexpr uint16_t kValueError = 50;
    static constexpr uint16_t kFormatError = 51;

    ~XoBinaryEncodeFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoParameter* parameters = nullptr;
};

class XoBinaryDecodeFunction : public XoExpression {
  public:
    static constexpr uint16_t kParseError = 28;
    static constexpr uint16_t kVariableError = 45;
    static constexpr uint16_t kDataError = 47;
    static constexpr uint16_t kFormatError = 48;

    ~XoBinaryDecodeFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoParameter* parameters = nullptr;
};

// A source and an optional encoding or language, read by the one-or-two reader.
class XoSourceEncodingFunction : public XoExpression {
  public:
    explicit XoSourceEncodingFunction(uint16_t parse_error) : m_parse_error(parse_error) {}
    ~XoSourceEncodingFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;

    XoExpression* source = nullptr;
    XoExpression* encoding = nullptr; // null: the function's default

  private:
    uint16_t m_parse_error;
};

class XoTextDecodeFunction final : public XoSourceEncodingFunction {
  public:
    static constexpr uint16_t kParseError = 542;
    static constexpr uint16_t kSourceError = 832;
    static constexpr uint16_t kEncodingError = 833;

    XoTextDecodeFunction() : XoSourceEncodingFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoTextEncodeFunction final : public XoSourceEncodingFunction {
  public:
    static constexpr uint16_t kParseError = 543;
    static constexpr uint16_t kSourceError = 835;
    static constexpr uint16_t kEncodingError = 836;

    XoTextEncodeFunction() : XoSourceEncodingFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoUniDecodeFunction final : public XoSourceEncodingFunction {
  public:
    static constexpr uint16_t kParseError = 432;
    static constexpr uint16_t kLanguageError = 608;
    static constexpr uint16_t kSourceError = 609;

    XoUniDecodeFunction() : XoSourceEncodingFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoUniEncodeFunction final : public XoSourceEncodingFunction {
  public:
    static constexpr uint16_t kParseError = 432;
    static constexpr uint16_t kLanguageError = 610;
    static constexpr uint16_t kSourceError = 611;

    XoUniEncodeFunction() : XoSourceEncodingFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

// Exactly two arguments.
class XoTwoTextFunction : public XoExpression {
  public:
    explicit XoTwoTextFunction(uint16_t parse_error) : m_parse_error(parse_error) {}
    ~XoTwoTextFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;

    XoExpression* first = nullptr;
    XoExpression* second = nullptr;

  private:
    uint16_t m_parse_error;
};

class XoNormalizeTextFunction final : public XoTwoTextFunction {
  public:
    static constexpr uint16_t kParseError = 544;
    static constexpr uint16_t kTextError = 839;
    static constexpr uint16_t kFormError = 838;

    XoNormalizeTextFunction() : XoTwoTextFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoCodepointPropertyFunction final : public XoTwoTextFunction {
  public:
    static constexpr uint16_t kParseError = 545;
    static constexpr uint16_t kCharacterError = 840;
    static constexpr uint16_t kPropertyError = 841;

    XoCodepointPropertyFunction() : XoTwoTextFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

#define XO_FUNCTION_CLASS(Name)                                                                              \
    class Name final : public XoOneArgumentFunction {                                                        \
      public:                                                                                                \
        Name();                                                                                              \
    };

XO_FUNCTION_CLASS(XoBase64DecodeFunction)
XO_FUNCTION_CLASS(XoBase64EncodeFunction)
XO_FUNCTION_CLASS(XoCompressFunction)
XO_FUNCTION_CLASS(XoDecompressFunction)
XO_FUNCTION_CLASS(XoIsoToMacFunction)
XO_FUNCTION_CLASS(XoMacToIsoFunction)
XO_FUNCTION_CLASS(XoUrlDecodeFunction)
XO_FUNCTION_CLASS(XoUrlEncodeFunction)

#undef XO_FUNCTION_CLASS

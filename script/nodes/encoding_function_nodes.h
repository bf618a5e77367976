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
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoParameter;

class XoBinaryEncodeFunction : public XoExpression {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorBinaryEncode;
    static constexpr uint16_t kValueError = kXoExecErrorBinaryEncodeArguments;
    static constexpr uint16_t kFormatError = kXoExecErrorBinaryEncodeFormat;

    ~XoBinaryEncodeFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoParameter* parameters = nullptr;
};

class XoBinaryDecodeFunction : public XoExpression {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorBinaryDecode;
    static constexpr uint16_t kVariableError = kXoExecErrorBinaryDecodeVariable;
    static constexpr uint16_t kDataError = kXoExecErrorBinaryDecodeData;
    static constexpr uint16_t kFormatError = kXoExecErrorBinaryDecodeFormat;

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
    static constexpr uint16_t kParseError = kXoParseErrorTextDecode;
    static constexpr uint16_t kSourceError = kXoExecErrorTextDecodeSource;
    static constexpr uint16_t kEncodingError = kXoExecErrorTextDecodeEncoding;

    XoTextDecodeFunction() : XoSourceEncodingFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoTextEncodeFunction final : public XoSourceEncodingFunction {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorTextEncode;
    static constexpr uint16_t kSourceError = kXoExecErrorTextEncodeSource;
    static constexpr uint16_t kEncodingError = kXoExecErrorTextEncodeEncoding;

    XoTextEncodeFunction() : XoSourceEncodingFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoUniDecodeFunction final : public XoSourceEncodingFunction {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorUniCoding;
    static constexpr uint16_t kLanguageError = kXoExecErrorUniDecodeLanguage;
    static constexpr uint16_t kSourceError = kXoExecErrorUniDecodeSource;

    XoUniDecodeFunction() : XoSourceEncodingFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoUniEncodeFunction final : public XoSourceEncodingFunction {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorUniCoding;
    static constexpr uint16_t kLanguageError = kXoExecErrorUniEncodeLanguage;
    static constexpr uint16_t kSourceError = kXoExecErrorUniEncodeSource;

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
    static constexpr uint16_t kParseError = kXoParseErrorNormalizeText;
    static constexpr uint16_t kTextError = kXoExecErrorNormalizeText;
    static constexpr uint16_t kFormError = kXoExecErrorNormalForm;

    XoNormalizeTextFunction() : XoTwoTextFunction(kParseError) {}
    void eval(XoExecContext& context, XoExecValue& r_value) override;
};

class XoCodepointPropertyFunction final : public XoTwoTextFunction {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorCodepointProperty;
    static constexpr uint16_t kCharacterError = kXoExecErrorCodepointCharacter;
    static constexpr uint16_t kPropertyError = kXoExecErrorCodepointProperty;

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

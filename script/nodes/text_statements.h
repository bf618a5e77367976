// Statements that rewrite text: "filter" (keep or drop the lines, items, keys or elements that
// match a pattern), "replace" (every occurrence of a text in a container) and "encrypt" /
// "decrypt".
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;

class XoFilterStatement : public XoStatement {
  public:
    // What is filtered: the chunk-type codes of lines and items, and keys and elements.
    enum Kind : uint8_t { kLines = 61, kItems = 64, kElements = 72, kKeys = 74 };
    enum Match : uint8_t { kWildcard = 1, kRegex = 2, kWhere = 3 };

    ~XoFilterStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    // The output into the into chunk, else the source chunk, else "it".
    void store(XoExecContext& context, XoValueRef output);

    uint8_t m_kind = kLines;
    XoChunk* m_container = nullptr;
    XoChunk* m_into = nullptr;
    XoExpression* m_source = nullptr;
    XoExpression* m_pattern = nullptr;
    uint8_t m_match = kWildcard;
    uint8_t m_without = 0;
};

class XoReplaceStatement : public XoStatement {
  public:
    enum Styles : uint8_t { kStylesNone = 0, kStylesReplacing = 1, kStylesPreserving = 2 };

    ~XoReplaceStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoExpression* m_pattern = nullptr;
    XoExpression* m_replacement = nullptr;
    XoChunk* m_container = nullptr;
    uint8_t m_styles = kStylesNone;
};

// "encrypt" and "decrypt" with a named symmetric cipher (a key, or a password with optional
// salt) or with an RSA key.
class XoCipherStatement : public XoStatement {
  public:
    explicit XoCipherStatement(bool decrypt) : m_decrypt(decrypt ? 1 : 0) {}
    ~XoCipherStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoParseStatus parseRsa(XoScriptPoint& point);
    XoParseStatus parseSymmetric(XoScriptPoint& point);
    void execRsa(XoExecContext& context);
    void execSymmetric(XoExecContext& context);

    XoExpression* m_cipher = nullptr;
    XoExpression* m_source = nullptr;
    XoExpression* m_secret = nullptr;
    XoExpression* m_bits = nullptr;
    XoExpression* m_salt = nullptr;
    XoExpression* m_vector = nullptr;
    uint8_t m_password = 0;
    uint8_t m_rsa = 0;
    // 0 public, 2 private.
    uint8_t m_rsa_kind = 0;
    XoExpression* m_rsa_key = nullptr;
    XoExpression* m_passphrase = nullptr;
    uint8_t m_decrypt = 0;
};

class XoEncryptStatement final : public XoCipherStatement {
  public:
    XoEncryptStatement() : XoCipherStatement(false) {}
};

class XoDecryptStatement final : public XoCipherStatement {
  public:
    XoDecryptStatement() : XoCipherStatement(true) {}
};

// The regular-expression functions.
//
// "matchtext" and "matchchunk" read a parameter list of at least two parameters (text, pattern,
// then output variables) with backslash escapes on inside quoted literals; parse error 237.
// When the pattern matches, the variables receive the groups' texts ("matchtext") or pairs of
// the groups' first and last character positions ("matchchunk"); the result is a boolean.
//
// "replacetext" reads "(" text "," pattern "," replacement ")"; parse error 342. The result is
// the text with every non-empty match replaced by the replacement, taken literally.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoParameter;

class XoMatchFunction : public XoExpression {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorMatch;
    static constexpr uint16_t kContainerError = kXoExecErrorMatchContainer;
    static constexpr uint16_t kTextError = kXoExecErrorMatchText;
    static constexpr uint16_t kPatternError = kXoExecErrorRegexPattern;

    explicit XoMatchFunction(int32_t is_chunk) : isChunk(is_chunk != 0 ? 1 : 0) {}
    ~XoMatchFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoParameter* parameters = nullptr;
    uint8_t isChunk;
};

class XoReplaceTextFunction : public XoExpression {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorReplaceTextFunction;
    static constexpr uint16_t kPatternError = kXoExecErrorReplaceTextPattern;
    static constexpr uint16_t kTextError = kXoExecErrorReplaceTextText;

    ~XoReplaceTextFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoExpression* text = nullptr;
    XoExpression* pattern = nullptr;
    XoExpression* replacement = nullptr;
};

// Text functions with parsing of their own.
//
// The offset family: "offset", "lineoffset", "paragraphoffset", "sentenceoffset", "itemoffset",
// "wordoffset" ("segmentoffset"), "truewordoffset", "tokenoffset", "codepointoffset",
// "codeunitoffset" and "byteoffset" read "(" needle "," haystack ["," skip] ")" with or without
// "the" (else parse error 258); one class tells them apart by the chunk type the factory gives.
// The offset is unsigned, 0 when the needle is not found after the skipped chunks.
//
// "format" reads a parameter list of at least one parameter with backslash escapes on inside
// quoted literals, so that a quote can be written as a backslash and a quote; parse error 140.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoParameter;

class XoOffsetFunction : public XoExpression {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorOffset;
    static constexpr uint16_t kSkipError = kXoExecErrorOffsetSkip;
    static constexpr uint16_t kNeedleError = kXoExecErrorOffsetNeedle;
    static constexpr uint16_t kHaystackError = kXoExecErrorOffsetHaystack;

    explicit XoOffsetFunction(int32_t chunk_type) : chunkType(static_cast<uint32_t>(chunk_type)) {}
    ~XoOffsetFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoExpression* needle = nullptr;
    XoExpression* haystack = nullptr;
    XoExpression* skip = nullptr; // null: skip nothing
    uint32_t chunkType;
};

class XoFormatFunction : public XoExpression {
  public:
    static constexpr uint16_t kParseError = kXoParseErrorFormat;
    static constexpr uint16_t kExecError = kXoExecErrorFormat;

    ~XoFormatFunction() override;
    XoParseStatus parse(XoScriptPoint& point, bool the) override;
    void eval(XoExecContext& context, XoExecValue& r_value) override;

    XoParameter* parameters = nullptr;
};

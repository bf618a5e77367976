// "convert": reads a value as a date or time and writes it back in other forms, into the
// container it came from or, for a value that is no container, into "it".
#pragma once

#include "script/parse/node.h"

#include <cstdint>

enum : uint16_t {
    kXoParseErrorConvertAnd = 58,       // "and" before any "date" or "time"
    kXoParseErrorConvertValue = 59,     // neither a container nor an expression
    kXoParseErrorConvertNoFormat = 60,  // a format word is missing
    kXoParseErrorConvertBadFormat = 61, // a word that is no format word
    kXoParseErrorConvertTo = 62,        // "to" is missing
    kXoExecErrorConvertValue = 122,     // the value is no string
    kXoExecErrorConvertStore = 123,     // the output could not be put into the container
};

class XoChunk;

class XoConvertStatement : public XoStatement {
  public:
    ~XoConvertStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

    // A list of format words into its primary and secondary codes (see convert_statement.cpp).
    static XoParseStatus parseFormats(XoScriptPoint& point, uint32_t& r_primary, uint32_t& r_secondary);

  private:
    XoChunk* m_target = nullptr;
    XoExpression* m_value = nullptr;
    uint32_t m_from_primary = 0;
    uint32_t m_from_secondary = 0;
    uint32_t m_to_primary = 0;
    uint32_t m_to_secondary = 0;
};

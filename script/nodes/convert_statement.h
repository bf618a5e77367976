// "convert": reads a value as a date or time and writes it back in other forms, into the
// container it came from or, for a value that is no container, into "it".
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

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

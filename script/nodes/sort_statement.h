// "sort": the lines or items of a container, or the cards of a stack, in ascending or
// descending order, compared as text, binary, numbers, by the locale's collation or as dates,
// optionally by a key expression evaluated with "each" set to the element.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;

class XoSortStatement final : public XoStatement {
  public:
    // Units (chunk-type codes); kNone until one is given.
    enum Unit : uint32_t { kCards = 46, kMarkedCards = 47, kNone = 60, kLines = 61, kItems = 64 };

    ~XoSortStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoChunk* m_target = nullptr;
    uint32_t m_unit = kNone;
    uint32_t m_order = 12;
    uint32_t m_kind = 7;
    XoExpression* m_key = nullptr;
};

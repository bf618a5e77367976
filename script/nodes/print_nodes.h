// The print statement: cards and stacks into the current print job, page breaks, and the
// anchors, links and bookmarks of a printed document.
#pragma once

#include "script/parse/node.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoChunk;

class XoPrintStatement : public XoStatement {
  public:
    ~XoPrintStatement() override;
    XoParseStatus parse(XoScriptPoint& point) override;
    void exec(XoExecContext& context) override;

  private:
    XoParseStatus parseBookmark(XoScriptPoint& point);
    void execCards(XoExecContext& context);

    uint32_t m_kind = 3;
    XoChunk* m_object = nullptr;
    XoExpression* m_first = nullptr;  // anchor name, bookmark title, or the from point
    XoExpression* m_second = nullptr; // link target, bookmark level, or the to point
    XoExpression* m_third = nullptr;  // anchor or bookmark point, link rectangle, or the into rectangle
    XoExpression* m_initially = nullptr;
    XoExpression* m_count = nullptr;
    bool m_closed = false;
};

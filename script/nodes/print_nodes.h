// The print statement: cards and stacks into the current print job, page breaks, and the
// anchors, links and bookmarks of a printed document.
#pragma once

#include "script/parse/node.h"

#include <cstdint>

enum : uint16_t {
    kXoExecErrorPrintAnchorName = 163,
    kXoParseErrorPrintTarget = 285,
    kXoParseErrorPrintFrom = 286,
    kXoParseErrorPrintInto = 287,
    kXoParseErrorPrintToWord = 288,
    kXoParseErrorPrintTo = 289,
    kXoExecErrorPrintPoints = 403,
    kXoExecErrorPrintCount = 404,
    kXoExecErrorPrintRectangle = 405,
    kXoExecErrorPrintNotCard = 410,
    kXoExecErrorPrintResolve = 412,
    kXoParseErrorPrintAnchorName = 486,
    kXoParseErrorPrintAnchorAt = 487,
    kXoParseErrorPrintAnchorPoint = 488,
    kXoParseErrorPrintLinkTo = 489,
    kXoParseErrorPrintLinkTarget = 490,
    kXoParseErrorPrintLinkRect = 491,
    kXoParseErrorPrintLinkRectangle = 492,
    kXoParseErrorPrintBookmarkTitle = 499,
    kXoParseErrorPrintBookmarkLevelWord = 500,
    kXoParseErrorPrintBookmarkLevel = 501,
    kXoParseErrorPrintBookmarkAt = 502,
    kXoParseErrorPrintBookmark = 503,
    kXoParseErrorPrintBookmarkInitially = 504,
    kXoExecErrorPrintAnchorPoint = 712,
    kXoExecErrorPrintLinkTarget = 714,
    kXoExecErrorPrintLinkRectangle = 715,
    kXoExecErrorPrintBookmarkTitle = 724,
    kXoExecErrorPrintBookmarkLevel = 725,
    kXoExecErrorPrintBookmarkPoint = 726,
    kXoExecErrorPrintBookmarkInitially = 727,
};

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

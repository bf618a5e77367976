// The print statement.
#include "script/nodes/print_nodes.h"

#include "exec/library_interface_exec.h"
#include "exec/printer_settings.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/keyword_tables.h"

namespace {

// Parses and runs one print statement, covering cards, page breaks, anchors, links and bookmarks.
// Parsing settles on one of these kinds in m_kind and stores operand expressions in a few shared
// slots; execution switches on that kind, evaluates the slots and makes one library call. The
// slots change meaning with the kind: m_first is a name, a title or the "from" point, m_second a
// level, a link target or the "to" point, and m_third a location or a rectangle. Parsing and
// execution must therefore agree on the slots for each kind.
enum : uint32_t {
    kAllCards = 1,
    kBreak = 2,
    kCardOrStack = 3,
    kMarkedCards = 4,
    kCards = 5,
    kAnchor = 6,
    kLink = 7,
    kBookmark = 8,
    kUnicodeBookmark = 9,
    kLinkToAnchor = 10,
    kLinkToUrl = 11,
};

} // namespace

// The node owns its operand expressions. Deleting null does nothing, so slots that the parsed form
// left empty need no test.
XoPrintStatement::~XoPrintStatement() {
    delete m_object;
    delete m_first;
    delete m_second;
    delete m_third;
    delete m_initially;
    delete m_count;
}

// Reads what follows the word "bookmark"; the caller has already consumed that word and set
// m_kind. The title is required, and the optional clauses are matched only in the order "with
// level", "at", "initially". A "with level" written after "at" is left unread.
XoParseStatus XoPrintStatement::parseBookmark(XoScriptPoint& point) {
    if (XoSyntaxExpression(point, kXoParseErrorPrintBookmarkTitle, m_first) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // Once "with" is consumed, "level" must follow, otherwise parsing fails.
    if (XoSyntaxSkip(point, {"with"})) {
        if (!XoSyntaxSkip(point, {"level"})) return XoSyntaxFail(point, kXoParseErrorPrintBookmarkLevelWord);
        if (XoSyntaxExpression(point, kXoParseErrorPrintBookmarkLevel, m_second) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    if (XoSyntaxSkip(point, {"at"}) &&
        XoSyntaxExpression(point, kXoParseErrorPrintBookmarkAt, m_third, false, true) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // A literal "open" or "closed" is settled here in m_closed and leaves m_initially unset.
    // Anything else is kept as an expression, whose text is known only when the statement runs.
    if (XoSyntaxSkip(point, {"initially"})) {
        if (XoSyntaxSkip(point, {"open"}))
            m_closed = false;
        else if (XoSyntaxSkip(point, {"closed"}))
            m_closed = true;
        else if (XoSyntaxExpression(point, kXoParseErrorPrintBookmarkInitially, m_initially) !=
                 kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

// Tries the words that begin a special form first, each returning from its own branch. Whatever
// remains is a card form, which relies on m_kind still being kCardOrStack unless a word below
// changes it.
XoParseStatus XoPrintStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"anchor"})) {
        m_kind = kAnchor;
        if (XoSyntaxExpression(point, kXoParseErrorPrintAnchorName, m_first) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (!XoSyntaxSkip(point, {"at"})) return XoSyntaxFail(point, kXoParseErrorPrintAnchorAt);
        return XoSyntaxExpression(point, kXoParseErrorPrintAnchorPoint, m_third, false, true);
    }
    if (XoSyntaxSkip(point, {"link"})) {
        m_kind = kLink;
        if (!XoSyntaxSkip(point, {"to"})) return XoSyntaxFail(point, kXoParseErrorPrintLinkTo);
        // Without "anchor" or "url" the kind stays kLink, and the target expression follows "to"
        // directly.
        if (XoSyntaxSkip(point, {"anchor"}))
            m_kind = kLinkToAnchor;
        else if (XoSyntaxSkip(point, {"url"}))
            m_kind = kLinkToUrl;
        // The target goes into m_second and the rectangle into m_third, so m_first stays unused
        // for links; exec reads the same two slots.
        if (XoSyntaxExpression(point, kXoParseErrorPrintLinkTarget, m_second) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (!XoSyntaxSkip(point, {"with"}) || !XoSyntaxSkip(point, {"rect", "rectangle"}))
            return XoSyntaxFail(point, kXoParseErrorPrintLinkRect);
        return XoSyntaxExpression(point, kXoParseErrorPrintLinkRectangle, m_third, false, true);
    }
    if (XoSyntaxSkip(point, {"unicode"})) {
        m_kind = kUnicodeBookmark;
        if (!XoSyntaxSkip(point, {"bookmark"})) return XoSyntaxFail(point, kXoParseErrorPrintBookmark);
        return parseBookmark(point);
    }
    if (XoSyntaxSkip(point, {"bookmark"})) {
        m_kind = kBookmark;
        return parseBookmark(point);
    }
    bool card_word = false;
    uint32_t word = 0;
    if (XoSyntaxSkipTableWord(point, kXoKeywordTableWindowPart, kXoSyntaxAnyType, word)) {
        // Show-hide words: "all" 1, "break" and "page" 4, "card" 5, "marked" 7.
        if (word == 1 || word == 7) {
            if (!XoSyntaxSkip(point, {"cards", "cds"})) return XoSyntaxFail(point, kXoParseErrorPrintTarget);
            m_kind = word == 1 ? kAllCards : kMarkedCards;
        } else if (word == 4) {
            // "break" or "page", possibly both.
            m_kind = kBreak;
            while (XoSyntaxSkip(point, {"break", "page"})) {
            }
            return kXoParseStatusNormal;
        } else {
            // The table word was consumed by the test, so it is put back for the chunk or
            // expression parser to read as part of its operand.
            point.backUp();
            // "print card" with no chunk after it leaves m_object null. card_word then keeps the
            // branches below from trying a chunk or a count again, and the lone word is skipped.
            if (word == 5) {
                card_word = true;
                XoSyntaxTryChunk(point, m_object);
            }
        }
    }
    if (m_kind != kCardOrStack) {
        // For "all", "marked" and their cards, "of" is optional. Without it m_object stays null
        // and execCards passes a null object on.
        if (XoSyntaxSkip(point, {"of"}) &&
            XoSyntaxChunk(point, kXoParseErrorPrintTarget, m_object) != kXoParseStatusNormal)
            return kXoParseStatusError;
    } else if (!card_word && m_object == nullptr) {
        // A chunk that does not parse is no error here: the null m_object is the signal to read a
        // count instead.
        XoSyntaxTryChunk(point, m_object);
        if (m_object == nullptr) {
            // "print 5 cards": a count of cards.
            if (XoSyntaxExpression(point, kXoParseErrorPrintTarget, m_count) != kXoParseStatusNormal)
                return kXoParseStatusError;
            if (!XoSyntaxSkip(point, {"cards", "cds"})) return XoSyntaxFail(point, kXoParseErrorPrintTarget);
            m_kind = kCards;
        }
    } else if (card_word && m_object == nullptr) {
        // "print card" alone: the current card.
        XoSyntaxSkip(point, {"card", "cd"});
    }
    // Catches an operand already taken as a chunk and then followed by "cards". The kind becomes
    // kCards with m_count still null, and execCards reads the number from m_object.
    if (XoSyntaxSkip(point, {"cards", "cds"})) m_kind = kCards;
    // "from" cannot parse without its second point, so a non-null m_first implies a non-null
    // m_second. execCards relies on this when it tests m_first alone.
    if (XoSyntaxSkip(point, {"from"})) {
        if (XoSyntaxExpression(point, kXoParseErrorPrintFrom, m_first, false, true) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (!XoSyntaxSkip(point, {"to", "relative", "rel"}))
            return XoSyntaxFail(point, kXoParseErrorPrintToWord);
        if (XoSyntaxExpression(point, kXoParseErrorPrintTo, m_second, false, true) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    if (XoSyntaxSkip(point, {"into"})) {
        // The word "rect" is optional after "into", whereas the link form insists on it.
        XoSyntaxSkip(point, {"rect", "rectangle"});
        return XoSyntaxExpression(point, kXoParseErrorPrintInto, m_third, false, true);
    }
    return kXoParseStatusNormal;
}

// Every operand is evaluated before the library call, and the first that fails ends the statement,
// so nothing is printed from a partly evaluated one.
void XoPrintStatement::exec(XoExecContext& context) {
    switch (m_kind) {
    case kAnchor: {
        XoAutoRef<XoString> name;
        XoPoint at{};
        if (!context.evalExprAsString(m_first, kXoExecErrorDoScript, name.out()) ||
            !context.evalExprAsPoint(m_third, kXoExecErrorPrintAnchorPoint, at))
            return;
        XoPrintingExecPrintAnchor(context, name.get(), at);
        return;
    }
    case kLink:
    case kLinkToAnchor:
    case kLinkToUrl: {
        XoAutoRef<XoString> target;
        XoRectangle area{};
        if (!context.evalExprAsString(m_second, kXoExecErrorPrintLinkTarget, target.out()) ||
            !context.evalExprAsRectangle(m_third, kXoExecErrorPrintLinkRectangle, area))
            return;
        // The library takes its own link numbers, not the m_kind values: kLinkToUrl, 11 here, is
        // passed as 2.
        XoPrintingExecPrintLink(context,
                                m_kind == kLink           ? 0
                                : m_kind == kLinkToAnchor ? 1
                                                          : 2,
                                target.get(), area);
        return;
    }
    case kBookmark:
    case kUnicodeBookmark: {
        XoAutoRef<XoString> title;
        uint32_t level = 0;
        XoPoint point{};
        // A pointer is used so that a missing "at" clause, whose default is null, can be told
        // apart from the point 0,0.
        XoPoint* at = &point;
        if (!context.evalExprAsString(m_first, kXoExecErrorPrintBookmarkTitle, title.out()) ||
            !context.evalExprAsUnsignedOr(m_second, 0, kXoExecErrorPrintBookmarkLevel, level) ||
            !context.evalExprAsPointOr(m_third, nullptr, kXoExecErrorPrintBookmarkPoint, at))
            return;
        // The parsed flag is the starting value; an "initially" expression replaces it and must
        // give "closed" or "open", any other text raising the error before the bookmark is made.
        bool closed = m_closed;
        if (m_initially != nullptr) {
            XoAutoRef<XoString> state;
            if (!context.evalExprAsString(m_initially, kXoExecErrorPrintBookmarkInitially, state.out()))
                return;
            if (XoStringIsEqualToCString(state.get(), "closed", kXoStringOptionsExact))
                closed = true;
            else if (XoStringIsEqualToCString(state.get(), "open", kXoStringOptionsExact))
                closed = false;
            else {
                context.raiseError(kXoExecErrorPrintBookmarkInitially, nullptr);
                return;
            }
        }
        XoPrintingExecPrintBookmark(context, m_kind == kUnicodeBookmark, title.get(), level, at, closed);
        return;
    }
    case kBreak:
        XoPrintingExecPrintBreak(context);
        return;
    default:
        execCards(context);
        return;
    }
}

// Handles the kinds that exec does not name: a count of cards, all or marked cards, and a single
// object. In each, the two range points are passed as null when there was no "from".
void XoPrintStatement::execCards(XoExecContext& context) {
    XoPoint from{}, to{};
    bool range = m_first != nullptr;
    if (m_kind == kCards) {
        int32_t count = 0;
        // The number is in m_count when it was parsed as an expression, as in "print 5 cards", and
        // in m_object when it was first accepted as a chunk.
        if (!context.evalExprAsInteger(m_count != nullptr ? m_count : m_object, kXoExecErrorPrintCount,
                                       count))
            return;
        if (range && (!context.evalExprAsPoint(m_first, kXoExecErrorPrintPoints, from) ||
                      !context.evalExprAsPoint(m_second, kXoExecErrorPrintPoints, to)))
            return;
        XoPrintingExecPrintCards(context, count, range ? &from : nullptr, range ? &to : nullptr);
        return;
    }
    XoObjectPtr object{nullptr, 0};
    // All and marked cards accept only an object of type 41; the plain form also accepts type 46.
    if (m_kind == kAllCards || m_kind == kMarkedCards) {
        if (m_object != nullptr &&
            !XoStatementResolveObjectOfType(context, m_object, kXoExecErrorPrintResolve, {41},
                                            kXoExecErrorPrintResolve, object))
            return;
    } else if (m_object != nullptr &&
               !XoStatementResolveObjectOfType(context, m_object, kXoExecErrorPrintResolve, {41, 46},
                                               kXoExecErrorPrintNotCard, object)) {
        return;
    }
    // The object is resolved before the points, so when both are bad the object's error is the one
    // met first.
    if (range && (!context.evalExprAsPoint(m_first, kXoExecErrorPrintPoints, from) ||
                  !context.evalExprAsPoint(m_second, kXoExecErrorPrintPoints, to)))
        return;
    const XoPoint* from_point = range ? &from : nullptr;
    const XoPoint* to_point = range ? &to : nullptr;
    // The plain form joins this path when its object is of type 41. The marked flag is then false,
    // since m_kind is still kCardOrStack, so the call is the same as for "print all cards of" that
    // object.
    if (m_kind != kCardOrStack || XoStatementObjectType(object) == 41) {
        XoPrintingExecPrintAllCards(context, object.object, m_kind == kMarkedCards, from_point, to_point);
        return;
    }
    // Only the single-card path evaluates the "into" rectangle, which together with the optional
    // range selects the library call.
    if (m_third != nullptr) {
        XoRectangle into{};
        if (!context.evalExprAsRectangle(m_third, kXoExecErrorPrintRectangle, into)) return;
        XoPrintingExecPrintCardIntoRect(context, object.object, into, from_point, to_point);
        return;
    }
    XoPrintingExecPrintCard(context, object.object, from_point, to_point);
}

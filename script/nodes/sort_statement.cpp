// "sort".
#include "script/nodes/sort_statement.h"

#include "exec/library_interface_exec.h"
#include "exec/sorting.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "objects/object.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"

#include <new>

namespace {

// Reports at the current position and returns the error status, so that a caller can leave with a
// single return.
XoParseStatus Fail(uint16_t code, XoScriptPoint& point) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

// The codes of the sort words.
enum : uint32_t {
    // parse tests one variable against these codes and against the kXoSort order and kind codes,
    // so the two sets must not overlap. Zero has to stay free, as it stands for "not a sort word".
    kWordIn = 1, // "in", "of"
    kWordBy = 2,
    kWordLines = 3,
    kWordItems = 4,
    kWordMarked = 5,
    kWordCards = 6,
};

} // namespace

XoSortStatement::~XoSortStatement() {
    delete m_target;
    delete m_key;
}

// Takes the words in any order until "by" or a token it cannot use. In "sort items of tList
// descending by x", "items" sets the unit, "of" starts the target chunk, "descending" sets the
// order and "by" reads the key and ends the loop.
XoParseStatus XoSortStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    for (;;) {
        uint32_t type = 0;
        XoParseStatus read = point.nextToken(type);
        if (read == kXoParseStatusError) return read;
        if (read != kXoParseStatusNormal) break;
        const XoKeywordRow* row = nullptr;
        uint32_t code = 0;
        // Only plain rows count as sort words. A row of another token type leaves the code at 0,
        // and the token is then treated as the start of the target.
        if (point.lookupKeyword(kXoKeywordTableSort, row) == kXoParseStatusNormal &&
            row->token_type == kXoFactorTypePlain)
            code = row->code;
        if (code == kWordBy) {
            // "sort by x" names neither a unit nor a container, so it means the cards.
            if (m_unit == kNone && m_target == nullptr) m_unit = kCards;
            if (point.parseExpression(false, false, m_key) != kXoParseStatusNormal)
                return Fail(kXoParseErrorSortKey, point);
            break;
        }
        if (code == kWordLines) {
            m_unit = kLines;
        } else if (code == kWordItems) {
            m_unit = kItems;
        } else if (code == kWordMarked) {
            m_unit = kMarkedCards;
        } else if (code == kWordCards) {
            // In "sort marked cards" the second word must not undo the first.
            if (m_unit != kMarkedCards) m_unit = kCards;
        } else if (code == kXoSortAscending || code == kXoSortDescending) {
            m_order = code;
        } else if (code >= kXoSortKindText && code <= kXoSortKindDateTime) {
            m_kind = code;
        } else {
            // "in" or "of" is consumed before the target, while any other token is already part of
            // it and is given back. Once there is a target, the token ends the statement, and
            // either way exactly one backUp is made: here for an ordinary token, below for "in" or
            // "of".
            if (code != kWordIn) point.backUp();
            if (m_target != nullptr) {
                if (code == kWordIn) point.backUp();
                break;
            }
            m_target = new (std::nothrow) XoChunk(true);
            if (m_target == nullptr) {
                XoErrorThrowOutOfMemory();
                return kXoParseStatusError;
            }
            if (m_target->parse(point, false) != kXoParseStatusNormal)
                return Fail(kXoParseErrorSortTarget, point);
        }
    }
    // An order or kind alone, as in "sort descending", does not say what to sort.
    if (m_target == nullptr && m_unit == kNone) return Fail(kXoParseErrorSortNothing, point);
    return kXoParseStatusNormal;
}

// Picks one of three ways: the cards of a stack, the lines or items of a field in place, or the
// text of any other container, which is read, sorted and put back.
void XoSortStatement::exec(XoExecContext& context) {
    bool ascending = m_order != kXoSortDescending;
    if (m_target == nullptr) {
        // The cards of the default stack.
        XoInterfaceExecSortCardsOfStack(context, nullptr, ascending, m_kind, m_key, m_unit == kMarkedCards);
        return;
    }
    // A target with a text chunk, such as a line of a field, is only part of the object's text, so
    // it takes the text path below.
    if (m_target->hasObjects() && !m_target->hasTextChunks()) {
        // A stack sorts its cards; a field sorts its own lines, which keep their styles.
        XoObjectPtr pair{nullptr, 0};
        m_target->resolveObject(context, pair, true);
        bool cards = m_unit == kCards || m_unit == kMarkedCards;
        if (cards && pair.object != nullptr && pair.object->getTypeCode() == kXoChunkTypeStack) {
            XoInterfaceExecSortCardsOfStack(context, pair.object, ascending, m_kind, m_key,
                                            m_unit == kMarkedCards);
            return;
        }
        if (cards && pair.object != nullptr && pair.object->getTypeCode() < kXoChunkTypeGroup) {
            // Only a stack has cards to sort (a card, a background ...).
            context.raiseError(kXoExecErrorSortFailed, nullptr);
            return;
        }
        if (pair.object != nullptr && pair.object->getTypeCode() == kXoChunkTypeField) {
            XoInterfaceExecSortFieldChunks(context, pair.object, pair.part,
                                           m_unit == kItems ? kItems : kLines, ascending, m_kind, m_key);
            return;
        }
        // Other objects, and a target that resolved to none, go on as text, unless resolving has
        // already raised an error.
        if (context.hasError()) return;
    }
    XoAutoRef<XoString> text;
    if (!context.evalExprAsString(m_target, kXoExecErrorSortTarget, text.out())) return;
    // A container has lines, not cards: only items are sorted as items.
    uint32_t unit = m_unit == kItems ? kItems : kLines;
    XoStringRef sorted = nullptr;
    XoStringsExecSortContainer(context, text.get(), unit, ascending, m_kind, m_key, sorted);
    if (context.hasError()) return;
    XoAutoRef<XoString> result(sorted);
    // The same chunk that supplied the text receives the result, replacing its old contents. The
    // sort's error check comes first, so a failed sort leaves the container as it was.
    if (!m_target->putValue(context, result.get(), kXoPutModeInto))
        context.raiseError(kXoExecErrorSortFailed, nullptr);
}

// The find command over the cards of a stack: the search text split into words, each card
// asked in ring order from the current one (the current-card pointer moved directly, without
// card messages), the hit's card gone to through setCard; and marking the cards a find hits.
#include "stacks/stack.h"

#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"
#include "stacks/card.h"
#include "stacks/card_find.h"

XoFieldFindOperations XoFieldFind = {nullptr, nullptr};
XoObjectHandle Xofoundfield;

void XoFindClearFound() {
    XoObject* field = Xofoundfield.get();
    if (field != nullptr && XoFieldFind.clearFound != nullptr) XoFieldFind.clearFound(field);
    Xofoundfield.clear();
}

namespace {

bool IsBlank(XoUnichar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether the card shows the control: its outermost group (or the control itself) is one of the
// card's layers. A background's controls are on every card that shows the background.
bool CardShows(const XoCard* card, XoObject* control) {
    XoObject* outer = control;
    while (outer->getParent() != nullptr && outer->getParent()->getTypeCode() == kXoObjectTypeGroup)
        outer = outer->getParent();
    return card->findObjectReference(outer) != nullptr;
}

} // namespace

bool XoStack::splitFindWords(XoStringRef text, uint32_t mode, std::vector<XoAutoRef<XoString>>& r_words) {
    r_words.clear();
    try {
        if (mode != kXoFindModeWhole && mode != kXoFindModeString) {
            uint32_t length = XoStringGetLength(text);
            uint32_t i = 0;
            while (i < length) {
                while (i < length && IsBlank(XoStringGetCharAtIndex(text, i)))
                    i++;
                uint32_t start = i;
                while (i < length && !IsBlank(XoStringGetCharAtIndex(text, i)))
                    i++;
                if (i == start) break;
                XoAutoRef<XoString> word;
                if (!XoStringCopySubstring(text, XoRange{start, i - start}, word.out())) return false;
                r_words.push_back(std::move(word));
            }
        }
        // Empty or blank text, and the whole and string modes: the text is the one word.
        if (r_words.empty()) r_words.emplace_back(XoValueRetainAs(text));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool XoStack::findInCard(XoExecContext& context, uint32_t mode, const std::vector<XoAutoRef<XoString>>& words,
                         XoChunk* field_expression, bool resume) {
    XoCard* card = m_current_card;
    if (card == nullptr) return false;
    if (field_expression == nullptr) {
        for (const XoAutoRef<XoString>& word : words) {
            if (!card->find(mode, word.get(), resume)) return false;
            resume = false;
        }
        return true;
    }
    // The field named is looked up on the card being searched; its errors are not recorded.
    Xoerrorlock++;
    XoObject* field = nullptr;
    uint32_t part = 0;
    bool found = field_expression->getObject(context, field, part, false);
    context.status = kXoExecStatusNormal;
    Xoerrorlock--;
    if (!found || field == nullptr || field->getTypeCode() != kXoObjectTypeField || !CardShows(card, field))
        return false;
    for (const XoAutoRef<XoString>& word : words) {
        if (XoFieldFind.find == nullptr || !XoFieldFind.find(field, mode, word.get(), card->getId(), resume))
            return false;
        resume = false;
    }
    return true;
}

void XoStack::find(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field_expression) {
    std::vector<XoAutoRef<XoString>> words;
    XoCard* start = m_current_card;
    if (start == nullptr || !splitFindWords(text, mode, words)) {
        context.status = kXoExecStatusError;
        return;
    }
    // A found field left by the previous find: the search goes on after its hit.
    bool resume = Xofoundfield.get() != nullptr;
    XoObjectHandle self(this);
    uint32_t seen = m_card_ring_changes;
    XoCard* card = start;
    bool found = false;
    do {
        m_current_card = card;
        found = findInCard(context, mode, words, field_expression, resume && card == start);
        if (found || !self.isValid()) break;
        XoFindClearFound();
        card = card->nextCard();
    } while (card != start && ringHoldsCard(card, seen));
    if (!self.isValid()) return;
    XoCard* hit = m_current_card;
    m_current_card = ringHoldsCard(start, seen) ? start : m_cards;
    if (!found) {
        XoResultSetCString("not found");
        return;
    }
    if (hit != m_current_card) {
        // The card change's messages must not see the hit as a find to continue.
        XoObjectHandle field = Xofoundfield;
        Xofoundfield.clear();
        setCard(hit, true, false);
        Xofoundfield = field;
    }
    XoResultClear();
}

void XoStack::markCardsByFind(XoExecContext& context, uint32_t mode, XoStringRef text,
                              XoChunk* field_expression, bool mark) {
    XoFindClearFound();
    std::vector<XoAutoRef<XoString>> words;
    XoCard* start = m_current_card;
    if (start == nullptr || !splitFindWords(text, mode, words)) return;
    XoObjectHandle self(this);
    uint32_t seen = m_card_ring_changes;
    XoCard* card = start;
    do {
        m_current_card = card;
        if (findInCard(context, mode, words, field_expression, false)) {
            XoFindClearFound();
            card->setMarked(mark);
        }
        if (!self.isValid()) return;
        card = card->nextCard();
    } while (card != start && ringHoldsCard(card, seen));
    XoFindClearFound();
    m_current_card = ringHoldsCard(start, seen) ? start : m_cards;
}

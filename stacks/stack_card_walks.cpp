// The walks over all cards of a stack: showing cards one after another, sorting the card ring
// by a key (stable), and marking the cards where an expression is true. Each walk moves the
// current-card pointer directly from card to card, without card messages, so that expressions
// evaluated during the walk see that card as the current card; only the final move to a card
// goes through the card change.
#include "stacks/stack.h"

#include "exec/sorting.h"
#include "foundation/values/data.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/card.h"

#include <new>
#include <vector>

void XoStack::showCards(XoExecContext& context, uint32_t count) {
    if (count == 0 || m_cards == nullptr) return;
    // The walk counts with the mark filter as it was, with the filter itself off meanwhile.
    bool marked_only = hasState(kXoStackStateMarkedOnly);
    clearMark();
    XoObjectHandle self(this);
    uint32_t total = countCards();
    uint32_t skipped = 0;
    XoCard* card = m_current_card != nullptr ? m_current_card : m_cards;
    uint32_t seen = m_card_ring_changes;
    while (count > 0) {
        if (!ringHoldsCard(card, seen)) card = m_current_card != nullptr ? m_current_card : m_cards;
        seen = m_card_ring_changes;
        if (card == nullptr) break;
        card = card->nextCard();
        if (card->countMe(0, marked_only)) {
            setCard(card, true, false);
            if (!self.isValid()) return;
            count--;
            skipped = 0;
        } else if (++skipped > total) {
            // A full round in which no card passed: nothing can be shown.
            break;
        }
        if (XoScreenPollAbort()) {
            context.raiseError(kXoExecErrorLoopAborted, nullptr);
            break;
        }
    }
    if (marked_only) setMark();
}

bool XoStack::sortCards(XoExecContext& context, bool descending, uint32_t sort_type, XoExpression* key,
                        bool marked_only) {
    if (key == nullptr) return false;
    XoObjectHandle saved_default = Xodefaultstack;
    Xodefaultstack.assign(this);
    XoObjectHandle self(this);
    // The keys: the expression on each card in turn (its errors are not recorded), a fixed
    // lowest key for an unmarked card of a marked-only sort.
    std::vector<XoCard*> cards;
    std::vector<XoAutoRef<XoValueHeader>> keys;
    XoCard* start = m_current_card != nullptr ? m_current_card : m_cards;
    bool made = true;
    uint32_t seen = m_card_ring_changes;
    Xoerrorlock++;
    if (XoCard* card = start) do {
            m_current_card = card;
            XoAutoRef<XoValueHeader> value;
            if (marked_only && !card->isMarked()) {
                if (sort_type == kXoSortKindBinary)
                    made = XoDataCreateWithBytes(nullptr, 0, reinterpret_cast<XoDataRef&>(value.out()));
                else if (sort_type == kXoSortKindNumeric)
                    made =
                        XoNumberCreateWithReal(kXoSortLowestKey, reinterpret_cast<XoNumberRef&>(value.out()));
                else
                    value.reset(XoValueRetain(kXoEmptyString));
            } else if (!context.evalExprAsValue(key, kXoExecErrorSortFailed, value.out())) {
                context.status = kXoExecStatusNormal;
                value.reset(XoValueRetain(kXoEmptyString));
            }
            try {
                cards.push_back(card);
                keys.push_back(std::move(value));
            } catch (const std::bad_alloc&) {
                made = false;
            }
            card = card->nextCard();
        } while (made && self.isValid() && card != start && ringHoldsCard(card, seen));
    Xoerrorlock--;
    if (!self.isValid()) return true;
    m_current_card = start;
    std::vector<uint32_t> order(cards.size());
    for (uint32_t i = 0; i < order.size(); i++)
        order[i] = i;
    if (made && cards.size() >= 2) {
        std::vector<XoValueRef> items(keys.size());
        for (size_t i = 0; i < keys.size(); i++)
            items[i] = keys[i].get();
        made = XoSortItems(context, descending ? kXoSortDescending : kXoSortAscending, sort_type,
                           items.data(), uint32_t(items.size()), nullptr, order.data());
    }
    if (made) {
        // The ring is rebuilt in the sorted order.
        XoCard* ring = nullptr;
        bool changed = seen != m_card_ring_changes;
        m_card_ring_changes++;
        for (uint32_t index : order) {
            XoCard* card = cards[index];
            if (changed && !XoDLList::RingContains(m_cards, card)) continue;
            card->removeFrom(m_cards);
            card->appendTo(ring);
        }
        while (XoCard* left = m_cards) {
            left->removeFrom(m_cards);
            left->appendTo(ring);
        }
        m_cards = ring;
        if (m_cards != nullptr) setCard(m_cards, true, false);
    }
    if (saved_default.isValid()) Xodefaultstack = saved_default;
    context.status = made ? kXoExecStatusNormal : kXoExecStatusError;
    return made;
}

void XoStack::markCardsWhere(XoExecContext& context, XoExpression* condition, bool mark) {
    XoCard* first = m_cards;
    if (first == nullptr) return;
    if (condition == nullptr) {
        XoCard* card = first;
        do {
            card->setMarked(mark);
            card = card->nextCard();
        } while (card != first);
        return;
    }
    XoCard* saved = m_current_card;
    XoObjectHandle self(this);
    Xoerrorlock++;
    XoCard* card = first;
    uint32_t seen = m_card_ring_changes;
    do {
        m_current_card = card;
        bool value = false;
        if (context.evalExprAsBool(condition, kXoExecErrorMarkText, value) && value) card->setMarked(mark);
        context.status = kXoExecStatusNormal;
        card = card->nextCard();
    } while (self.isValid() && card != first && ringHoldsCard(card, seen));
    Xoerrorlock--;
    if (self.isValid()) m_current_card = saved;
}

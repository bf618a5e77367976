// The cards of a stack: the filters that limit counting and lookup to marked cards or to the
// cards that show a background, counting, finding a card by position, ordinal, id or name,
// moving a card in the card ring.
#include "stacks/stack.h"

#include "exec/random_generator.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "stacks/card.h"

#include <new>

// Both filters are plain state on the stack: this marked-only bit and the id in
// m_background_filter. cardPassesFilters reads them afresh for each card, so a change made here
// counts from the next card tested, even in the middle of a walk.
void XoStack::setMark() {
    setState(true, kXoStackStateMarkedOnly);
}

void XoStack::clearMark() {
    setState(false, kXoStackStateMarkedOnly);
}

// Keeps the id of the group, not a pointer to it, so nothing here dangles when the group is
// deleted. A null group stores 0, just as clearBackgroundFilter does.
void XoStack::setBackgroundFilter(XoObject* group) {
    m_background_filter = group != nullptr ? group->getId() : 0;
}

void XoStack::clearBackgroundFilter() {
    m_background_filter = 0;
}

bool XoStack::cardPassesFilters(const XoCard* card) const {
    return card->countMe(m_background_filter, hasState(kXoStackStateMarkedOnly));
}

// Counts up to and including `stop`, so for a card that passes the filters the result is its
// number, from 1, among the passing cards. With null, or an object not in the ring, the whole ring
// is counted.
uint32_t XoStack::countPassingCards(const XoObject* stop) const {
    uint32_t count = 0;
    XoCard* card = m_cards;
    if (card == nullptr) return 0;
    do {
        if (cardPassesFilters(card)) count++;
        if (card == stop) break;
        card = card->nextCard();
    } while (card != m_cards);
    return count;
}

XoCard* XoStack::findCardAtPosition(uint32_t position) const {
    XoCard* first = getRealCards();
    XoCard* card = first;
    if (card == nullptr) return nullptr;
    do {
        // The position drops only on cards that pass, as the filter is tested first. With position
        // 1 and cards that pass, fail and pass, the first lowers it to 0, the second leaves it and
        // the third is returned.
        if (cardPassesFilters(card) && position-- == 0) return card;
        card = card->nextCard();
    } while (card != first);
    return nullptr;
}

XoCard* XoStack::findCardByIdFiltered(uint32_t id) const {
    // The current card answers first, whether or not it passes the filters.
    if (m_edited_group == nullptr && m_current_card != nullptr &&
        m_current_card->matchId(kXoObjectTypeCard, id, true) != nullptr)
        return m_current_card;
    XoCard* first = getRealCards();
    XoCard* card = first;
    if (card == nullptr) return nullptr;
    do {
        if (card->matchId(kXoObjectTypeCard, id, true) != nullptr && cardPassesFilters(card)) return card;
        card = card->nextCard();
    } while (card != first);
    return nullptr;
}

// The order of the tests decides: "window" in any case gives the current card unfiltered, then
// text that reads as a number is a position, and only the rest is tried as a name. A card named
// "3" is therefore not found by that name here.
XoCard* XoStack::findCardByNameOrNumber(XoStringRef text) const {
    if (XoStringIsEqualToCString(text, "window", kXoStringOptionsCaseless))
        return m_current_card != nullptr ? m_current_card : m_cards;
    int16_t number = 0;
    // Numbers start at 1 and positions at 0, so "2" looks up position 1. Zero and below must stop
    // here, since the unsigned cast would turn them into huge positions.
    if (XoStringToShortRounded(text, number))
        return number <= 0 ? nullptr : findCardAtPosition(uint32_t(number - 1));
    XoAutoRef<XoName> name;
    if (!XoNameCreate(text, name.out())) return nullptr;
    XoCard* first = getRealCards();
    XoCard* card = first;
    if (card == nullptr) return nullptr;
    do {
        if (card->matchName(kXoObjectTypeCard, name.get()) != nullptr && cardPassesFilters(card)) return card;
        card = card->nextCard();
    } while (card != first);
    return nullptr;
}

bool XoStack::ensureCard() {
    if (m_cards != nullptr) return true;
    XoCard* card = XoCard::CloneTemplate(false, this);
    if (card == nullptr) return false;
    appendCard(card);
    card->setIdValue(newId());
    return true;
}

XoCard* XoStack::findCard(uint32_t form, XoStringRef text) {
    if (!ensureCard()) return nullptr;
    XoCard* first = m_cards;
    switch (form) {
    case kXoCardPositionThis:
        return m_current_card != nullptr ? m_current_card : first;
    case kXoCardPositionLast:
    case kXoCardPositionMiddle:
    case kXoCardPositionAny: {
        uint32_t count = countPassingCards(nullptr);
        // Without this return, `count - 1` would wrap around for the last card.
        if (count == 0) return nullptr;
        // For 5 passing cards the last is position 4 and the middle 2; for 4 cards the middle is
        // also 2, the third card.
        uint32_t position = form == kXoCardPositionLast     ? count - 1
                            : form == kXoCardPositionMiddle ? count / 2
                                                            : uint32_t(XoRandomInteger(int32_t(count)));
        return findCardAtPosition(position);
    }
    case kXoCardPositionNext:
    case kXoCardPositionPrevious: {
        XoCard* start = m_current_card != nullptr ? m_current_card : first;
        XoCard* card = start;
        // Steps before it tests, so the starting card comes last: when it alone passes, it is its
        // own next and previous card.
        do {
            card = form == kXoCardPositionNext ? card->nextCard() : card->previousCard();
            if (cardPassesFilters(card)) return card;
        } while (card != start);
        return nullptr;
    }
    case kXoCardPositionId: {
        int32_t id = 0;
        if (text == nullptr || !XoStringToInt32Strict(text, id)) return nullptr;
        return findCardByIdFiltered(uint32_t(id));
    }
    case kXoCardPositionExpression:
        return text != nullptr ? findCardByNameOrNumber(text) : nullptr;
    default:
        // Relies on the ordinal forms being consecutive values: the third gives position 2.
        if (form >= kXoCardPositionFirst && form <= kXoCardPositionTenth)
            return findCardAtPosition(form - kXoCardPositionFirst);
        return nullptr;
    }
}

void XoStack::moveCardTo(XoCard* card, uint32_t position) {
    // Walks that run scripts compare this count with the one they saved, so it must change with
    // each reordering.
    m_card_ring_changes++;
    card->removeFrom(m_cards);
    if (m_cards == nullptr || position <= 1) {
        card->insertAsFirst(m_cards);
        return;
    }
    XoCard* after = m_cards;
    // `position` counts from 1 in the ring without the card. Moving A to 3 in A B C D leaves B C
    // D, stops at C and links A before D: B C A D. A position past the end makes the card the
    // last.
    for (uint32_t i = 2; i < position && after->nextCard() != m_cards; i++)
        after = after->nextCard();
    // Linking in front of the card after `after` (at the end when that is the first).
    if (after->nextCard() == m_cards)
        card->appendTo(m_cards);
    else
        card->insertBefore(after->nextCard());
}

bool XoStack::listCards(uint32_t form, XoStringRef& r_list) const {
    XoAutoRef<XoString> list;
    if (!XoStringCreateMutable(0, list.out())) return false;
    if (XoCard* card = m_cards; card != nullptr) {
        do {
            XoAutoRef<XoString> text;
            // The newline goes before each card but the first, so the list has no trailing one.
            // The filters play no part here, and r_list is not touched on a failure in the loop.
            if (!card->getNameProperty(form, 0, text.out()) ||
                (card != m_cards && !XoStringAppendChar(list.get(), '\n')) ||
                !XoStringAppend(list.get(), text.get()))
                return false;
            card = card->nextCard();
        } while (card != m_cards);
    }
    return XoStringCopy(list.get(), r_list);
}

void XoStack::GetCardIds(XoExecContext& context, XoStringRef& r_list) {
    if (!listCards(kXoObjectNameShortId, r_list)) context.status = kXoExecStatusError;
}

void XoStack::GetCardNames(XoExecContext& context, XoStringRef& r_list) {
    if (!listCards(kXoObjectNameShortName, r_list)) context.status = kXoExecStatusError;
}

// The card histories: visited cards and pushed cards.
#include "stacks/card_history.h"

#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "script/interpreter/exec_context.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <new>

// Keeps visited and pushed cards in rings of weak card handles, where older() from the oldest
// entry wraps round to the newest, m_first. add and push insert at m_first, while goRelative and
// goToMarker only turn the ring by moving m_first, after which goToFirst shows that entry's card.
// Since entries can outlive their cards, add, getList and both go methods trim before they use the
// ring. m_marker is a plain pointer, so whatever takes an entry out has to move it off that entry
// first.
XoCardHistory Xorecentcards;
XoCardHistory Xopushedcards;
bool Xolockrecent = false;

void XoCardHistoriesFinalize() {
    Xorecentcards.clear();
    Xopushedcards.clear();
}

XoCard* XoCardHistory::Entry::getCard() const {
    return XoCard::From(card.get());
}

void XoCardHistory::removeEntry(Entry* entry) {
    // The marker moves while the entry is still linked, because older() needs its links. From the
    // oldest entry this wraps to the newest; a lone entry has no neighbour, so the marker becomes
    // null.
    if (m_marker == entry) m_marker = entry->isAlone() ? nullptr : entry->older();
    entry->removeFrom(m_first);
    delete entry;
    // push adds entries without counting them, so the count can be 0 here; the test keeps the
    // unsigned count from wrapping to 65535.
    if (m_count > 0) m_count--;
}

void XoCardHistory::removeWhere(bool (*dead)(const Entry* entry, const void* data), const void* data) {
    if (m_first == nullptr) return;
    // Walks from the oldest to the newest so that removals do not disturb the walk.
    Entry* entry = m_first->newer();
    for (;;) {
        // The neighbour and the end test are both taken before the entry can be deleted. With a
        // single entry, newer() is the entry itself and last ends the walk.
        Entry* newer = entry->newer();
        bool last = entry == m_first;
        if (dead(entry, data)) removeEntry(entry);
        if (last || m_first == nullptr) return;
        entry = newer;
    }
}

void XoCardHistory::clear() {
    while (m_first != nullptr) {
        Entry* entry = m_first;
        entry->removeFrom(m_first);
        delete entry;
    }
    m_marker = nullptr;
    m_count = 0;
}

void XoCardHistory::removeCard(const XoCard* card) {
    removeWhere(
        [](const Entry* entry, const void* data) {
            XoCard* held = entry->getCard();
            return held == nullptr || held == data;
        },
        card);
}

void XoCardHistory::removeStack(const XoStack* stack) {
    removeWhere(
        [](const Entry* entry, const void* data) {
            XoCard* held = entry->getCard();
            return held == nullptr || held->getParent() == data;
        },
        stack);
}

void XoCardHistory::trim() {
    // With null for the card, the only entries that match are those whose card is gone.
    removeCard(nullptr);
    while (m_count > kXoCardHistoryLimit && m_first != nullptr) {
        Entry* oldest = m_first->newer();
        if (m_marker == oldest) m_marker = m_first;
        oldest->removeFrom(m_first);
        delete oldest;
        m_count--;
    }
}

void XoCardHistory::add(XoCard* card) {
    // Dead entries go even when nothing is added, so the duplicate test below compares with a
    // living card. It looks at the newest entry alone: visiting A, B, A makes three entries.
    trim();
    if (card == nullptr || Xolockrecent) return;
    if (m_first != nullptr && m_first->getCard() == card) return;
    Entry* entry = new (std::nothrow) Entry();
    if (entry == nullptr) return;
    entry->card.assign(card);
    bool was_above = m_count > kXoCardHistoryLimit;
    // Tested before insertAsFirst, since the ring is no longer empty after it.
    if (m_first == nullptr) m_marker = entry;
    entry->insertAsFirst(m_first);
    m_count++;
    if (was_above) trim();
}

void XoCardHistory::push(XoCard* card) {
    if (card == nullptr) return;
    Entry* entry = new (std::nothrow) Entry();
    if (entry == nullptr) return;
    entry->card.assign(card);
    if (m_first == nullptr) m_marker = entry;
    entry->insertAsFirst(m_first);
}

XoCard* XoCardHistory::pop() {
    if (m_first == nullptr) {
        XoStack* home = Xodispatcher != nullptr ? Xodispatcher->getFirstStack() : nullptr;
        return home != nullptr ? home->getCurrentCard() : nullptr;
    }
    Entry* entry = m_first;
    // Read before the entry is deleted, as the handle lives in the entry.
    XoCard* card = entry->getCard();
    if (m_marker == entry) m_marker = entry->isAlone() ? nullptr : entry->older();
    entry->removeFrom(m_first);
    delete entry;
    return card;
}

// Does not trim, so an entry whose card is gone still takes up a step. In a ring C (newest), B, A,
// -1 answers B, while 1 and -2 both answer A.
XoCard* XoCardHistory::getCard(int32_t n) const {
    if (m_first == nullptr) return nullptr;
    Entry* entry = m_first;
    for (int32_t i = n; i < 0; i++)
        entry = entry->older();
    for (int32_t i = n; i > 0; i--)
        entry = entry->newer();
    return entry->getCard();
}

bool XoCardHistory::getList(XoExecContext& context, XoStack* stack, bool short_names, XoStringRef& r_list) {
    trim();
    XoAutoRef<XoString> list;
    if (!XoStringCreateMutable(0, list.out())) {
        context.status = kXoExecStatusError;
        return false;
    }
    if (Entry* entry = m_first) {
        // Falls only once a card has been written, so cards of other stacks leave no blank line,
        // and the list ends without a newline.
        bool first_line = true;
        do {
            XoCard* card = entry->getCard();
            if (card != nullptr && (stack == nullptr || card->getParent() == stack)) {
                XoAutoRef<XoString> text;
                if (!card->getNameProperty(short_names ? kXoObjectNameShortName : kXoObjectNameLongId, 0,
                                           text.out()) ||
                    (!first_line && !XoStringAppendChar(list.get(), '\n')) ||
                    !XoStringAppend(list.get(), text.get())) {
                    context.status = kXoExecStatusError;
                    return false;
                }
                first_line = false;
            }
            entry = entry->older();
        } while (entry != m_first);
    }
    if (!XoStringCopy(list.get(), r_list)) {
        context.status = kXoExecStatusError;
        return false;
    }
    return true;
}

void XoCardHistory::goToFirst() {
    XoCard* card = m_first->getCard();
    XoStack* stack = card != nullptr ? XoStack::From(card->getParent()) : nullptr;
    if (stack == nullptr) return;
    // Closing, changing the card and opening may each leave the card deleted, so the handle is
    // tested after each of them instead of trusting the plain pointer.
    XoObjectHandle target(card);
    XoStack* current = XoStack::From(Xodefaultstack.get());
    if (current != nullptr && current != stack && current->getHcStack()) current->close();
    if (!target.isValid()) return;
    // The newest entry holds the card already, so the change adds no entry.
    stack->setCard(card, true, false);
    if (!target.isValid()) return;
    stack->openRect(stack->getRect(), 16, nullptr, 0, 0);
    if (target.isValid()) Xodefaultstack.assign(stack);
}

void XoCardHistory::goRelative(int32_t n) {
    trim();
    if (m_first == nullptr) return;
    // Turning adds and removes nothing, but it changes what counts as oldest: C, B, A turned by -1
    // becomes B, A, C, and trim would now drop C first.
    for (int32_t i = n; i < 0; i++)
        m_first = m_first->older();
    for (int32_t i = n; i > 0; i--)
        m_first = m_first->newer();
    goToFirst();
}

void XoCardHistory::goToMarker(bool at_marker) {
    trim();
    if (m_first == nullptr || m_marker == nullptr) return;
    // In C, B, A with the marker on A, true goes to A and false wraps to C. This also holds after
    // goRelative has turned the ring, because the marker stays with its entry.
    m_first = at_marker ? m_marker : m_marker->older();
    goToFirst();
}

// The backgrounds of a stack: its groups named from the stack rather than from a card (by
// position, id or name, among the stack's controls and their nested groups, or the first
// background of the current card for "this"), which is also how a reference reaches a group of
// another card (`place background "Band" onto card 2`).
#include "stacks/stack.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/control.h"
#include "stacks/card.h"
#include "stacks/stack_file_io.h"

namespace {

constexpr uint32_t kGroup = kXoObjectTypeGroup;

// Visits each member of the ring once, starting at the given one, and returns the first non-null
// answer; members that are not controls are skipped, and an empty ring gives null. The next member
// is read after the callback returns, so a callback must not take the current member out of the
// ring.
template <typename Ask> XoObject* FirstAnswer(XoObject* ring, Ask ask) {
    XoObject* control = ring;
    if (control == nullptr) return nullptr;
    do {
        if (XoControl* as_control = XoControl::From(control); as_control != nullptr)
            if (XoObject* found = ask(as_control); found != nullptr) return found;
        control = static_cast<XoObject*>(control->next());
    } while (control != ring);
    return nullptr;
}

} // namespace

// During group editing the card's own controls are held in the saved ring, so searches go there.
XoObject* XoStack::backgroundRing() const {
    return m_edited_group != nullptr ? m_saved_controls : m_controls;
}

XoObject* XoStack::firstBackgroundOfCurrentCard() const {
    XoCard* card = m_edited_group != nullptr ? m_saved_current_card : m_current_card;
    return card != nullptr ? card->findChild(kXoCardPositionFirst, nullptr, kGroup, kXoCardPartBackground)
                           : nullptr;
}

XoObject* XoStack::findBackgroundByPosition(uint32_t position) const {
    XoObject* ring = backgroundRing();
    if (ring == nullptr) return nullptr;
    // While a group is being edited, "this" is that group itself.
    if (position == kXoCardPositionThis)
        return m_edited_group != nullptr ? m_edited_group : firstBackgroundOfCurrentCard();
    // Steps from the current card's first background and wraps round the ring. Only top-level
    // members are tested, and a sole group is its own neighbour. The membership test comes first
    // because the loop ends only on a group or on returning to its start.
    if (position == kXoCardPositionNext || position == kXoCardPositionPrevious) {
        XoObject* start = firstBackgroundOfCurrentCard();
        if (start == nullptr || !XoDLList::RingContains(ring, start)) return nullptr;
        XoObject* walk = start;
        do {
            walk = static_cast<XoObject*>(position == kXoCardPositionNext ? walk->next() : walk->previous());
        } while (walk != start && walk->getTypeCode() != kGroup);
        return walk;
    }
    XoCard* card = m_current_card;
    uint32_t index = 0;
    auto total = [card] {
        uint32_t count = 0;
        if (card != nullptr) card->count(kGroup, kXoCardPartAll, nullptr, count, false);
        return count;
    };
    if (!XoCardPositionIndex(position, total, index)) return nullptr;
    return findBackgroundAt(index);
}

// The index is zero-based. One counter is shared by reference across the whole walk instead of
// restarting for each control.
XoObject* XoStack::findBackgroundAt(uint32_t index) const {
    uint32_t counter = index;
    return FirstAnswer(backgroundRing(),
                       [&](XoControl* control) { return control->findByNumber(kGroup, counter); });
}

uint32_t XoStack::countBackgrounds() const {
    uint32_t count = 0;
    // Answering null every time keeps the walk going to the end, so the count covers the full
    // ring.
    FirstAnswer(backgroundRing(), [&](XoControl* control) -> XoObject* {
        control->countUntil(kGroup, nullptr, count);
        return nullptr;
    });
    return count;
}

XoObject* XoStack::findBackgroundById(uint32_t id) const {
    return FirstAnswer(backgroundRing(),
                       [id](XoControl* control) { return control->findById(kGroup, id, true); });
}

XoObject* XoStack::findBackgroundByName(XoStringRef text) const {
    if (text == nullptr) return nullptr;
    int16_t number = 0;
    // Text that reads as a number is a one-based position, never a name: "2" asks for index 1,
    // while "0" or a negative number finds nothing.
    if (XoStringToShortRounded(text, number))
        return number <= 0 ? nullptr : findBackgroundAt(uint32_t(number - 1));
    XoAutoRef<XoName> name;
    if (!XoNameCreate(text, name.out())) return nullptr;
    return FirstAnswer(backgroundRing(),
                       [&](XoControl* control) { return control->findByName(kGroup, name.get()); });
}

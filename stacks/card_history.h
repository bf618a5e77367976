// The card histories: a ring of weak references to cards, newest first. The engine has two:
// Xorecentcards, the cards visited (filled by every card change of a browsing window and by
// every opening of one; listed by recentCards and backList; walked by go back, forth, start and
// finish), and Xopushedcards, the stack of the push and pop commands.
//
// The ring runs from the first (newest) entry toward older ones; the last entry of the ring is
// the oldest. The marker is the first entry ever added to an empty history and follows the ring
// when its entry goes. Entries of deleted cards stay until a trim or a removal finds them.
#pragma once

#include "foundation/values/value.h"
#include "objects/dl_list.h"
#include "objects/object_handle.h"

#include <cstdint>

class XoCard;
class XoExecContext;
class XoStack;

// The number of entries the recent history keeps.
inline constexpr uint16_t kXoCardHistoryLimit = 32;

class XoCardHistory {
  public:
    XoCardHistory() = default;
    XoCardHistory(const XoCardHistory&) = delete;
    XoCardHistory& operator=(const XoCardHistory&) = delete;
    ~XoCardHistory() { clear(); }

    // A visited card: nothing when it is the newest entry already or while Xolockrecent is set;
    // the history is trimmed to the limit before and after.
    void add(XoCard* card);
    // Drops dead entries, then the oldest ones while more than the limit remain.
    void trim();
    // Every entry whose card is gone and, with a card, every entry of that card.
    void removeCard(const XoCard* card);
    // Every entry whose card is gone or belongs to the stack.
    void removeStack(const XoStack* stack);
    // One line per entry, newest first, of the stack's cards (all cards without one): short
    // names for the short-name form, else long ids. False with the context's status at error
    // when a name cannot be made.
    bool getList(XoExecContext& context, XoStack* stack, bool short_names, XoStringRef& r_list);
    // The card n entries from the newest: n at or below 0 toward older ones, above 0 round the
    // ring the other way; null when empty or when that card is gone.
    XoCard* getCard(int32_t n) const;
    // Moves the newest entry by n (as getCard) and goes there: the card's stack changes its
    // card, opens in its mode and becomes the default stack. Nothing for an empty history.
    void goRelative(int32_t n);
    // The newest entry becomes the marker's (or the one after it), then as goRelative(0).
    void goToMarker(bool at_marker);
    // A new newest entry, without limit or checks; nothing for no card.
    void push(XoCard* card);
    // Takes the newest entry and answers its card (null when it is gone); an empty history
    // answers the home stack's current card.
    XoCard* pop();
    void clear();
    uint16_t getCount() const { return m_count; }
    bool isEmpty() const { return m_first == nullptr; }

  private:
    struct Entry : XoDLList {
        XoObjectHandle card;
        Entry* newer() const { return static_cast<Entry*>(previous()); }
        Entry* older() const { return static_cast<Entry*>(next()); }
        XoCard* getCard() const;
    };
    void removeEntry(Entry* entry);
    void removeWhere(bool (*dead)(const Entry* entry, const void* data), const void* data);
    void goToFirst();

    Entry* m_first = nullptr;
    Entry* m_marker = nullptr;
    uint16_t m_count = 0;
};

extern XoCardHistory Xorecentcards;
extern XoCardHistory Xopushedcards;
// While set, visited cards are not added to the recent history (the per-message lockRecent).
extern bool Xolockrecent;

// Engine shutdown: both histories let go of their cards.
void XoCardHistoriesFinalize();

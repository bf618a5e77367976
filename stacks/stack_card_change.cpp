// Changing the current card of a stack: the one operation every move between cards ends in
// (go, pop, showing, sorting and finding cards, creating and deleting cards, setting the
// currentCard), with its message order, and the two changes of the card ring whose effect on
// the current card is a card change.
//
// Handlers run during a change and may do anything: go to yet another card, delete cards,
// close the stack. After every message the change tests that the stack is still open and on
// the card the phase is about, and stops otherwise; cards stay valid until the deletion pool
// frees them between turns of the main loop.
#include "stacks/stack.h"

#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "rendering/redraw.h"
#include "rendering/screen_lock.h"
#include "rendering/visual_effects.h"
#include "runtime/display.h"
#include "stacks/card.h"
#include "stacks/card_history.h"

#include <new>

namespace {

// What the phases test: the stack (through a handle, a handler may delete it) still open and
// still on the card, or only still on it (the open phase under a script's screen lock).
struct StillOn {
    const XoObjectHandle* stack;
    const XoCard* card;
    bool test_open;

    bool holds() const {
        XoStack* alive = XoStack::From(stack->get());
        return alive != nullptr && alive->getCurrentCard() == card && (!test_open || alive->isOpen());
    }
    XoCardSendGuard guard() const {
        return {[](const void* data) { return static_cast<const StillOn*>(data)->holds(); }, this};
    }
};

bool Sent(uint32_t status) {
    return status != kXoMessageStatusError;
}

// The open phase on the new card: backgrounds the old card lacks, "openCard", the groups.
bool OpenPhase(XoCard* card, XoCard* old, const StillOn& still) {
    XoCardSendGuard guard = still.guard();
    if (!card->sendOpenBackgrounds(false, old, &guard) || !still.holds()) return false;
    if (!Sent(card->sendMessage(XoNAME("openCard"), nullptr)) || !still.holds()) return false;
    return card->sendOpenControls(false, &guard) && still.holds();
}

// The clone of the template card that a stack left without cards gets.
XoCard* TemplateCardClone(XoStack* stack) {
    XoCard* card = XoCard::CloneTemplate(false, stack);
    if (card != nullptr) card->setIdValue(stack->newId());
    return card;
}

} // namespace

void XoStack::sizeCard(XoCard* card) const {
    card->setRect({0, 0, getRect().width, getRect().height});
}

uint32_t XoStack::setCard(XoCard* card, bool add_to_history, bool dynamic_path) {
    // 1-3. A closing stack changes nothing; a closed one only moves its pointer.
    if (hasState(kXoStackStateClosing)) return 1;
    // 4. Another card than the one shown ends the editing of a group first (the scratch card
    // goes, the real current card comes back).
    if (m_edited_group != nullptr && card != nullptr && card != m_current_card) stopEditingGroup();
    if (!isOpen() || card == nullptr) {
        if (card != nullptr) m_current_card = card;
        return 1;
    }
    // 5. The change runs under a screen lock of its own.
    XoRedrawLockScreen();
    XoCard* old = m_current_card;
    bool saved_lock_messages = Xolockmessages;
    XoObjectHandle self(this);
    bool had_focus = false;
    if (card != old) {
        StillOn on_old{&self, old, true};
        XoCardSendGuard old_guard = on_old.guard();
        if (old != nullptr) {
            // 7-8. The old card lets go of the mouse and the keyboard focus.
            if (Xomousestack.refersTo(this)) old->handleMouseLeave();
            if (hasState(kXoObjectStateFocused)) {
                had_focus = true;
                old->focusOut();
            }
            // 9. The close phase; 23. a stop there unlocks and answers by where the stack is.
            bool closed = old->sendCloseControls(&old_guard) && on_old.holds() &&
                          Sent(old->sendMessage(XoNAME("closeCard"), nullptr)) && on_old.holds() &&
                          old->sendCloseBackgrounds(card, &old_guard) && on_old.holds();
            if (!closed) {
                XoRedrawUnlockScreen();
                return on_old.holds() ? 0 : 1;
            }
        }
        // 10-13. The switch.
        if (dynamic_path && hasFlag(kXoStackFlagDynamicPaths)) Xodynamiccard.assign(card);
        if (Xoscreen != nullptr && old != nullptr) Xoscreen->cancelMessages(old, XoNAME("idle"));
        m_current_card = card;
        card->open();
        if (old != nullptr) old->close();
        // The window shows the new card whole, not only what its controls dirty as they open.
        XoRedrawDirtyStackAll(this);
        // 15.
        sizeCard(card);
        // 16. The pre-open phase; 24. a stop there answers 0 while the new card is current.
        StillOn on_new{&self, card, true};
        XoCardSendGuard new_guard = on_new.guard();
        bool pre_opened = card->sendOpenBackgrounds(true, old, &new_guard) && on_new.holds() &&
                          Sent(card->sendMessage(XoNAME("preOpenCard"), nullptr)) && on_new.holds() &&
                          card->sendOpenControls(true, &new_guard) && on_new.holds();
        if (!pre_opened) {
            XoRedrawUnlockScreen();
            return self.isValid() && m_current_card == card ? 0 : 1;
        }
        // 17-18. No message until the open phase; a browsing window records the visit.
        Xolockmessages = true;
        if ((m_mode == 1 || m_mode == 2) && add_to_history) Xorecentcards.add(card);
    }
    // 19.
    XoRedrawUnlockScreen();
    if (!self.isValid()) return 1;
    // 20-21. The queued visual effects are dropped under a script's lock, else played (with
    // messages still locked); then the open phase.
    bool locked = XoRedrawIsScreenLocked();
    if (locked)
        XoVisualEffectQueueDrop();
    else
        XoVisualEffectQueuePlay();
    if (card == old) {
        Xolockmessages = saved_lock_messages;
        return 1;
    }
    Xolockmessages = saved_lock_messages;
    if (locked) {
        StillOn current{&self, card, false};
        if (!OpenPhase(card, old, current)) return current.holds() ? 0 : 1;
    } else {
        if (m_current_card == old) return 1;
        StillOn on_new{&self, card, true};
        if (!OpenPhase(card, old, on_new)) return on_new.holds() ? 0 : 1;
    }
    if (!self.isValid()) return 1;
    // 25-26. Focus and the mouse come to the new card.
    if (had_focus && m_current_card != nullptr) m_current_card->focusIn();
    if (Xomousestack.refersTo(this) && !handleMouseMove(Xomouseloc.x, Xomouseloc.y) &&
        m_current_card != nullptr)
        m_current_card->sendMessage(XoNAME("mouseEnter"), nullptr);
    return 1;
}

uint32_t XoStack::insertCard(XoCard* card) {
    card->setParent(this);
    XoObjectHandle alive(card);
    if (m_cards == nullptr) {
        appendCard(card);
        m_current_card = card;
    } else {
        appendCard(card, m_current_card);
        setCard(card, true, false);
    }
    if (!alive.isValid()) return kXoMessageStatusHandled;
    return card->sendMessage(XoNAME("newCard"), nullptr);
}

void XoStack::takeOutCard(XoCard* card) {
    if (!XoDLList::RingContains(m_cards, card)) return;
    XoObjectHandle self(this);
    if (hasState(kXoStackStateClosing)) {
        // A closing stack moves its pointer without messages.
        if (m_current_card == card) m_current_card = card->isAlone() ? nullptr : card->nextCard();
        card->close();
        card->removeFrom(m_cards);
        m_card_ring_changes++;
        if (m_cards == nullptr) {
            if (XoCard* replacement = TemplateCardClone(this); replacement != nullptr) {
                appendCard(replacement);
                m_current_card = replacement;
            }
        }
    } else {
        if (m_current_card == card) {
            setCard(card->nextCard(), true, false);
            // The only card, or a change that failed: a clone of the template card takes over.
            if (self.isValid() && m_current_card == card) {
                if (XoCard* replacement = TemplateCardClone(this); replacement != nullptr) {
                    appendCard(replacement);
                    setCard(replacement, true, false);
                }
            }
        }
        if (!self.isValid()) return;
        if (XoDLList::RingContains(m_cards, card)) {
            card->removeFrom(m_cards);
            m_card_ring_changes++;
        }
        // A card that stays current after both changes failed must not be left current once it
        // is out of the ring.
        if (m_current_card == card) {
            card->close();
            m_current_card = m_cards;
            if (m_current_card != nullptr && isOpen()) m_current_card->open();
        }
    }
    Xorecentcards.removeCard(card);
    Xopushedcards.removeCard(card);
}

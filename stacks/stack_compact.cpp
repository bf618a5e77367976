// Compacting a stack: what deleting controls leaves behind goes. Every card drops the layer
// entries naming controls that are gone (a control deleted while another card showed it leaves
// such an entry there) and duplicate entries, and the id cache, which only grows while objects
// come and go, is freed; the next lookup makes a new one at the size the stack needs. The
// controls of the stack's ring stay, shown or not: a group on no card can still be placed on
// one.
#include "stacks/card.h"
#include "stacks/stack.h"

uint32_t XoStack::compact() {
    uint32_t dropped = 0;
    if (XoCard* card = m_cards) do {
            dropped += card->compactLayers();
            card = card->nextCard();
        } while (card != m_cards);
    deleteIdCache();
    return dropped;
}

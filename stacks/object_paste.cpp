// Pickling a list of objects for the clipboard and pasting pickled objects into a stack.
#include "stacks/object_paste.h"

#include "controls/button.h"
#include "fields/field.h"
#include "objects/message_path.h"
#include "objects/object_visitor.h"
#include "objects/selected_list.h"
#include "stacks/card.h"
#include "stacks/object_pickle.h"
#include "stacks/stack.h"

namespace {

// Gives the per-card record keyed 0 of a ring the card id.
void Rekey(XoCardData* ring, uint32_t card_id) {
    // The records form a circle, so the walk ends on coming back to the head. A null ring does
    // nothing, and only the first record keyed 0 changes.
    for (XoCardData* record = ring; record != nullptr;) {
        if (record->getId() == 0) {
            record->setId(card_id);
            return;
        }
        record = static_cast<XoCardData*>(record->next());
        if (record == ring) return;
    }
}

class PasteVisitor : public XoObjectVisitor {
  public:
    explicit PasteVisitor(uint32_t card_id) : m_card_id(card_id) {}
    bool onButton(XoObject* object) override {
        XoButton* button = XoButton::From(object);
        // With a shared hilite there is no per-card state to move to the new card, so the records
        // are left alone.
        if (button != nullptr && !button->hasFlag(kXoButtonFlagSharedHilite))
            Rekey(button->getCardDataList(), m_card_id);
        return true;
    }
    bool onField(XoObject* object) override {
        XoField* field = XoField::From(object);
        if (field != nullptr && !field->hasFlag(kXoFieldFlagSharedText))
            Rekey(field->getCardDataList(), m_card_id);
        return true;
    }

  private:
    uint32_t m_card_id;
};

// The climb starts at the object itself, so a stack answers itself even when it has a parent.
XoStack* StackOf(XoObject* object) {
    for (; object != nullptr; object = object->getParent())
        if (XoStack* stack = XoStack::From(object); stack != nullptr) return stack;
    return nullptr;
}

// The part card an object is pickled with: a control's is the current card of its stack, a
// card's its own, anything else none.
uint32_t PartOf(XoObject* object) {
    if (XoCard* card = XoCard::From(object); card != nullptr) return card->getId();
    if (XoStack::From(object) != nullptr) return 0;
    // A control outside any stack, or in a stack with no current card, also gets 0.
    XoStack* stack = StackOf(object);
    XoCard* current = stack != nullptr ? stack->getCurrentCard() : nullptr;
    return current != nullptr ? current->getId() : 0;
}

// Whether a pasted object found a place: a control on a card of a stack, a card in its stack's
// ring, a stack among the main stacks.
bool TookItsPlace(XoObject* object) {
    if (XoStack* stack = XoStack::From(object); stack != nullptr) return stack->isMainStack();
    if (XoCard* card = XoCard::From(object); card != nullptr) {
        XoStack* stack = XoStack::From(card->getParent());
        XoCard* walk = stack != nullptr ? stack->getCards() : nullptr;
        // The test comes after the step, because the walk starts on the very card that ends it.
        if (walk != nullptr) do {
                if (walk == card) return true;
                walk = walk->nextCard();
            } while (walk != stack->getCards());
        return false;
    }
    XoCard* card = XoCard::From(object->getParent());
    // A parent link alone is not enough: the card must also hold a reference to the control.
    return card != nullptr && card->findObjectReference(object) != nullptr;
}

} // namespace

void XoPasteRekeyCardData(XoObject* object, uint32_t card_id) {
    if (object == nullptr) return;
    PasteVisitor visitor(card_id);
    object->visit(kXoVisitRecursive, 0, &visitor);
}

// Null entries are skipped, and each remaining object becomes one record in the order given.
bool XoPickleObjectsToData(std::span<XoObject* const> objects, XoDataRef& r_data) {
    r_data = nullptr;
    XoPickleStream stream(true);
    for (XoObject* object : objects)
        if (object != nullptr) stream.pickle(object, PartOf(object));
    return stream.toData(r_data);
}

bool XoPasteObjectData(XoDataRef data, XoObject* destination, XoObject*& r_last) {
    r_last = nullptr;
    XoObject* target = destination != nullptr ? StackOf(destination) : Xodefaultstack.get();
    // Both early failures come before the default stack and the selection are touched, so there is
    // nothing to restore.
    if (target == nullptr) return false;
    XoObject* ring = XoUnpickleObjects(data, target);
    if (ring == nullptr) return false;
    // Held through a handle because pasting may destroy the former default stack before it is put
    // back.
    XoObjectHandle previous_default(Xodefaultstack.get());
    if (destination != nullptr) Xodefaultstack.assign(target);
    if (Xoselected != nullptr) {
        Xoselected->clear(false);
        Xoselected->setBusy(true);
    }
    XoObjectHandle last;
    while (ring != nullptr) {
        XoObject* object = ring;
        // Unlinked before pasting, so that ring already stands at the rest of the list whatever
        // happens to this object; it becomes null after the last one.
        object->removeFrom(ring);
        XoObjectHandle alive(object);
        object->paste();
        // The paste may have destroyed the object, and then the pointer must not be used again,
        // not even to destroy it.
        if (!alive.isValid()) continue;
        if (TookItsPlace(object)) {
            object->resolveParentScript();
            last.assign(object);
        } else {
            // Nobody owns an object that found no place, so it is destroyed here.
            XoPickleDestroyObject(object);
        }
    }
    // No return lies between setting busy and this line, so the selection is released on each path
    // that held it.
    if (Xoselected != nullptr) Xoselected->setBusy(false);
    // If the former default stack is gone, no restore takes place. With a null destination the
    // default was not switched here.
    if (destination != nullptr && previous_default.isValid()) Xodefaultstack.assign(previous_default.get());
    // Objects may all have failed to find a place and the answer is still true; r_last is then
    // null.
    r_last = last.get();
    return true;
}

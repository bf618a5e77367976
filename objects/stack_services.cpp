// What the base property rows ask of stacks and cards. A stack of the stack class answers from
// its own state: its id is its id counter, its cards and controls the ids in use, and it knows
// when it edits a group. Any other object standing for a stack is known through its object tree
// only: its highest id is the highest found by walking it, and an id is in use when a card or
// control of the walk has it. A stack's id cache gives up objects that leave it. The card counts
// the layers and numbers of its controls (top-level controls; groups count as one), and every
// card's layer entry follows a control's new id; buttons and fields do not keep per-card data
// yet.
#include "objects/object.h"
#include "objects/object_visitor.h"
#include "stacks/card.h"
#include "stacks/card_layers.h"
#include "stacks/stack.h"

#include <vector>

namespace {

// Finds a card or control (type 46 and above) with the id, other than the stack itself.
class IdVisitor : public XoObjectVisitor {
  public:
    explicit IdVisitor(uint32_t id) : m_id(id) {}
    bool onObject(XoObject* object) override {
        if (object->getTypeCode() >= kXoObjectTypeCard && object->getId() == m_id) m_found = true;
        return !m_found;
    }
    bool found() const { return m_found; }

  private:
    uint32_t m_id;
    bool m_found = false;
};

// The highest id of the tree.
class HighestIdVisitor : public XoObjectVisitor {
  public:
    bool onObject(XoObject* object) override {
        if (object->getId() > m_highest) m_highest = object->getId();
        return true;
    }
    uint32_t highest() const { return m_highest; }

  private:
    uint32_t m_highest = 0;
};

} // namespace

XoObject* XoStackGetCard(XoObject* stack, uint32_t id) {
    XoStack* real = XoStack::From(stack);
    XoCard* first = real != nullptr ? real->getCards() : nullptr;
    if (first == nullptr || id == 0) return real != nullptr ? real->getCurrentCard() : nullptr;
    XoCard* card = first;
    do {
        if (card->getId() == id) return card;
        card = card->nextCard();
    } while (card != first);
    return nullptr;
}

bool XoStackIsEditingGroup(XoObject* stack) {
    XoStack* real = XoStack::From(stack);
    return real != nullptr && real->isEditingGroup();
}

uint32_t XoStackGetIdCounter(XoObject* stack) {
    if (XoStack::From(stack) != nullptr) return stack->getId();
    HighestIdVisitor visitor;
    stack->visit(kXoVisitRecursive, 0, &visitor);
    return visitor.highest();
}

void XoStackSetIdCounter(XoObject* stack, uint32_t id) {
    if (XoStack::From(stack) != nullptr) stack->setIdValue(id);
}

bool XoStackHasObjectWithId(XoObject* stack, uint32_t id) {
    if (XoStack* real = XoStack::From(stack); real != nullptr)
        return real->findCardOrControlById(id) != nullptr;
    IdVisitor visitor(id);
    stack->visit(kXoVisitRecursive, 0, &visitor);
    return visitor.found();
}

void XoStackRenumberObject(XoObject* stack, XoObject* object, uint32_t new_id) {
    // A control or group at card level: every card that names it follows the new id, so that a
    // group shown on several cards stays on all of them.
    XoStack* real = XoStack::From(stack);
    XoObject* parent = object->getParent();
    if (real == nullptr || parent == nullptr || object->getTypeCode() < kXoObjectTypeGroup) return;
    if (parent->getTypeCode() != kXoObjectTypeCard && parent != stack) return;
    XoCard* first = real->getCards();
    if (XoCard* card = first) do {
            card->changeObjectId(object->getId(), new_id);
            card = card->nextCard();
        } while (card != first);
}

void XoStackUncacheObject(XoObject* stack, XoObject* object) {
    if (XoStack* real = XoStack::From(stack); real != nullptr) real->uncacheObject(object);
}

namespace {

// The controls of the card's layer entries, bottom first (entries whose control is gone skipped).
std::vector<XoObject*> LayeredControls(XoCard* card) {
    std::vector<XoObject*> controls;
    XoObjectReference* first = card != nullptr ? card->getLayers() : nullptr;
    if (first == nullptr) return controls;
    XoObjectReference* entry = first;
    do {
        if (XoObject* control = entry->resolve(); control != nullptr) controls.push_back(control);
        entry = entry->nextEntry();
    } while (entry != first);
    return controls;
}

} // namespace

uint32_t XoCardGetLayerOf(XoObject* card, XoObject* object) {
    XoCard* real = XoCard::From(card);
    uint32_t layer = 0;
    if (real == nullptr || !real->count(kXoObjectTypeAnyControl, kXoCardPartAll, object, layer, false))
        return 0;
    return layer;
}

bool XoCardSetLayerOf(XoObject* card, XoObject* object, uint32_t layer) {
    XoCard* real = XoCard::From(card);
    if (real == nullptr || real->findObjectReference(object) == nullptr) return false;
    std::vector<XoObject*> others = LayeredControls(real);
    std::erase(others, object);
    // Layer n puts the object below the control now at n; a layer past the top puts it on top.
    size_t index = layer == 0 ? 0 : layer - 1;
    real->relayerChild(object, index < others.size() ? others[index] : nullptr);
    return true;
}

uint32_t XoCardGetNumberOf(XoObject* card, XoObject* object) {
    XoCard* real = XoCard::From(card);
    if (real == nullptr) return 0;
    // With hcAddressing set a control counts among the card's own controls, or among the
    // background's when a group holds it.
    uint32_t part = kXoCardPartAll;
    XoObjectHandle stack;
    real->getStack(stack);
    XoStack* real_stack = XoStack::From(stack.get());
    if (real_stack != nullptr && real_stack->getHcAddressing() && object->getParent() != nullptr)
        part = object->getParent()->getTypeCode() == kXoObjectTypeGroup ? kXoCardPartBackground
                                                                        : kXoCardPartCard;
    uint32_t number = 0;
    return real->count(object->getTypeCode(), part, object, number, false) ? number : 0;
}

// What the base property rows ask of stacks and cards. A stack of the stack class answers from
// its own state: its id is its id counter, its cards and controls the ids in use, and it knows
// when it edits a group. Any other object standing for a stack is known through its object tree
// only: its highest id is the highest found by walking it, and an id is in use when a card or
// control of the walk has it. A stack's id cache gives up objects that leave it. A card's layer
// entries give the layers and numbers of its controls (top-level controls; groups count as one)
// and are renumbered with a control's id; buttons and fields do not keep per-card data yet.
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

void XoStackRenumberObject(XoObject*, XoObject* object, uint32_t new_id) {
    // A control owned by a card: its layer entry follows the new id.
    XoCard* card = XoCard::From(object->getParent());
    if (card == nullptr) return;
    if (XoObjectReference* entry = card->findObjectReference(object); entry != nullptr) entry->setId(new_id);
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
    std::vector<XoObject*> controls = LayeredControls(XoCard::From(card));
    for (size_t i = 0; i < controls.size(); i++)
        if (controls[i] == object) return static_cast<uint32_t>(i + 1);
    return 0;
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
    uint32_t number = 0;
    for (XoObject* control : LayeredControls(XoCard::From(card))) {
        if (control->getTypeCode() != object->getTypeCode()) continue;
        number++;
        if (control == object) return number;
    }
    return 0;
}

// What the base property rows ask of stacks and cards. A stack of the stack class answers from
// its own state: its id is its id counter, its cards and controls the ids in use, and it knows
// when it edits a group. Any other object standing for a stack is known through its object tree
// only: its highest id is the highest found by walking it, and an id is in use when a card or
// control of the walk has it. A stack's id cache gives up objects that leave it. Per-card data
// and card layer entries do not exist yet, so there is nothing to renumber, and cards hold no
// layers.
#include "objects/object.h"
#include "objects/object_visitor.h"
#include "stacks/stack.h"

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

void XoStackRenumberObject(XoObject*, XoObject*, uint32_t) {}

void XoStackUncacheObject(XoObject* stack, XoObject* object) {
    if (XoStack* real = XoStack::From(stack); real != nullptr) real->uncacheObject(object);
}

uint32_t XoCardGetLayerOf(XoObject*, XoObject*) {
    return 0;
}

bool XoCardSetLayerOf(XoObject*, XoObject*, uint32_t) {
    return false;
}

uint32_t XoCardGetNumberOf(XoObject*, XoObject*) {
    return 0;
}

// What the base property rows ask of stacks and cards. Until the stack and card classes serve
// these, a stack is known only through its object tree: its highest id is the highest found by
// walking it, and an id is in use when a card or control of the walk has it; the other
// operations have nothing to keep (no group edited in place, no per-card data, layer entries or
// id cache) and cards hold no layers.
#include "objects/object.h"
#include "objects/object_visitor.h"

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

bool XoStackIsEditingGroup(XoObject*) {
    return false;
}

uint32_t XoStackGetIdCounter(XoObject* stack) {
    HighestIdVisitor visitor;
    stack->visit(kXoVisitRecursive, 0, &visitor);
    return visitor.highest();
}

void XoStackSetIdCounter(XoObject*, uint32_t) {}

bool XoStackHasObjectWithId(XoObject* stack, uint32_t id) {
    IdVisitor visitor(id);
    stack->visit(kXoVisitRecursive, 0, &visitor);
    return visitor.found();
}

void XoStackRenumberObject(XoObject*, XoObject*, uint32_t) {}

void XoStackUncacheObject(XoObject*, XoObject*) {}

uint32_t XoCardGetLayerOf(XoObject*, XoObject*) {
    return 0;
}

bool XoCardSetLayerOf(XoObject*, XoObject*, uint32_t) {
    return false;
}

uint32_t XoCardGetNumberOf(XoObject*, XoObject*) {
    return 0;
}

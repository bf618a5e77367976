// The undo list's nodes, clearing and undoing.
#include "objects/undo_list.h"

#include "foundation/values/name.h"
#include "objects/message_path.h"
#include "objects/object.h"

#include <initializer_list>
#include <new>

// Nodes sit in circular lists, each pairing an object with its record. add appends to m_nodes,
// undo passes that list node by node through m_undone and back, and clear and remove both end in
// deleteNode, which frees record and node together. Nodes hold plain object pointers, so an object
// being destroyed has to be taken out through remove.
XoUndoList* Xoundolist = nullptr;

class XoUndoList::Node : public XoDLList {
  public:
    Node(XoObject* node_object, XoUndoRecord* node_record) : object(node_object), record(node_record) {}
    Node* nextNode() const { return static_cast<Node*>(next()); }
    XoObject* object;
    XoUndoRecord* record;
};

namespace {

void FreeRecord(XoUndoRecord* record) {
    if (record->kind >= kXoUndoFirstOwnedList && record->kind <= kXoUndoLastOwnedList)
        while (XoDLList* node = record->list) {
            // Unlinking moves the head on, which ends the loop once the last node is gone.
            node->removeFromList(record->list);
            delete node;
        }
    delete record;
}

} // namespace

void XoUndoList::deleteNode(Node* node, bool object_going) {
    node->removeFrom(m_nodes);
    if (!object_going) {
        // freeUndo needs the record intact, so it runs before FreeRecord. A control put back by
        // undo has kind 3, not 2, and escapes the deletion below.
        node->object->freeUndo(node->record);
        // The list kept the deleted control: it goes for good now.
        if (node->record->kind == kXoUndoDelete) node->object->scheduleDelete(false);
    }
    FreeRecord(node->record);
    delete node;
}

std::vector<XoObject*> XoUndoList::getDeletedObjects() const {
    std::vector<XoObject*> objects;
    // The list is circular: the walk ends on returning to the head, and an empty list skips it.
    if (Node* node = m_nodes) do {
            if (node->record->kind == kXoUndoDelete) objects.push_back(node->object);
            node = node->nextNode();
        } while (node != m_nodes);
    return objects;
}

void XoUndoList::clear() {
    while (m_nodes != nullptr)
        deleteNode(m_nodes, false);
}

bool XoUndoList::add(XoObject* object, XoUndoRecord* record) {
    auto* node = new (std::nothrow) Node(object, record);
    if (node == nullptr) {
        // The record already belongs to the list, so it is freed even though no node was made.
        FreeRecord(record);
        return false;
    }
    node->appendTo(m_nodes);
    XoObject* stack = Xodefaultstack.get();
    XoObject* card = stack != nullptr ? stack->getCard(0) : nullptr;
    if (card != nullptr) card->sendMessage(XoNAME("undoChanged"), nullptr);
    return true;
}

void XoUndoList::remove(XoObject* object) {
    for (Node** list : {&m_nodes, &m_undone})
        if (Node* node = *list) do {
                if (node->object == object) {
                    node->removeFrom(*list);
                    // deleteNode unlinks from m_nodes, so a node found in m_undone has to be moved
                    // there first.
                    node->insertAsFirst(m_nodes);
                    return deleteNode(node, true);
                }
                node = node->nextNode();
            } while (node != *list);
}

XoObject* XoUndoList::getFirstObject() const {
    return m_nodes != nullptr ? m_nodes->object : nullptr;
}

XoUndoRecord* XoUndoList::getFirstRecord() const {
    return m_nodes != nullptr ? m_nodes->record : nullptr;
}

bool XoUndoList::undo() {
    if (m_nodes == nullptr || m_undone != nullptr) return false;
    // The records undone so far wait in their own list, where an object deleted by an undo's
    // messages still finds its node.
    while (Node* node = m_nodes) {
        node->removeFrom(m_nodes);
        // Inserting at the front turns A, B, C into C, B, A.
        node->insertAsFirst(m_undone);
        node->object->undo(node->record);
    }
    m_nodes = m_undone;
    m_undone = nullptr;
    return true;
}

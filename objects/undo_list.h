// The undo list: what the last undoable editing operation changed, one record per object, so
// that the undo command can reverse it. Moving, resizing and deleting controls with the edit
// tools, typing in a field and painting in an image fill it: the recorder clears the list first,
// then adds one record per changed object, so the list always describes one operation. Undo
// hands every record to its object (XoObject::undo), which reverses the change and rewrites the
// record to describe the reverse; the list then holds the records in the opposite order, so a
// second undo redoes the change. The engine has one list, Xoundolist, made at start-up.
#pragma once

#include "graphics/geometry.h"
#include "objects/dl_list.h"

#include <cstdint>
#include <vector>

class XoObject;

// The kinds of undo records; kinds from 4 on are defined by the objects that record them
// (fields and images), and kinds 4 to 7 own the list of nodes at the end of the record.
enum : uint32_t {
    kXoUndoMove = 0,         // data.offset: the displacement to undo
    kXoUndoRectangle = 1,    // data.rect: the rectangle before the change
    kXoUndoDelete = 2,       // data.layer: the control's number among its card's controls
    kXoUndoDeleteUndone = 3, // the deleted control is back on its card
    kXoUndoFirstOwnedList = 4,
    kXoUndoLastOwnedList = 7,
};

struct XoUndoOffset {
    int16_t dx;
    int16_t dy;
};

union XoUndoData {
    XoUndoOffset offset;
    XoRectangle rect;
    uint16_t layer;
    uint32_t words[4];
};

// Allocated by whoever records it (with new) and handed over to the list.
struct XoUndoRecord {
    uint32_t kind = 0;
    XoUndoData data = {};
    // Kinds 4 to 7: the saved content, a list of nodes owned by the record.
    XoDLList* list = nullptr;
};

class XoUndoList {
  public:
    XoUndoList() = default;
    XoUndoList(const XoUndoList&) = delete;
    XoUndoList& operator=(const XoUndoList&) = delete;
    ~XoUndoList() { clear(); }

    // Deletes every node: the object's freeUndo gets the record first; a deleted control the
    // record kept (kind 2) is then freed for good, and the nodes of a kind 4-7 record's list are
    // deleted.
    void clear();
    // Takes over the record and appends a node for the object; then "undoChanged" goes to the
    // current card of the default stack, when there is one. False when memory runs out (the
    // record is freed).
    bool add(XoObject* object, XoUndoRecord* record);
    // The object is going away: its first node goes without touching it (its record is freed).
    void remove(XoObject* object);
    // The object and the record of the first node (the oldest), null when the list is empty.
    XoObject* getFirstObject() const;
    XoUndoRecord* getFirstRecord() const;
    bool isEmpty() const { return m_nodes == nullptr; }
    // The deleted controls that the list keeps for undo to put back.
    std::vector<XoObject*> getDeletedObjects() const;
    // Undoes every record from the first, each by its object, and reverses the list. False when
    // the list is empty (or an undo is running).
    bool undo();

  private:
    class Node;
    void deleteNode(Node* node, bool object_going);
    Node* m_nodes = nullptr;
    // While an undo runs: the nodes undone so far, in reverse order.
    Node* m_undone = nullptr;
};

// The engine's undo list (null before start-up and after shutdown).
extern XoUndoList* Xoundolist;

// The selection list: the objects selected with the edit tools, either controls of one card or
// a stack or a card. Selecting and deselecting go through it (a node made selects its object, a
// node deleted deselects it when it still exists), and it carries what acts on the whole
// selection: listing it, moving it with the mouse (grid snapping, the move recorded for undo)
// and deleting it (each deleted control kept by the undo list). Entries whose object was deleted
// stay until purged; every walk purges first. The engine has one list, Xoselected, made at
// start-up. Duplicating copies the selection in place (a drag with the duplicate modifier moves
// the copies); grouping is the group command's (exec). Copying and cutting pickle the selection (the
// clipboard, services', carries the data) and a cut then deletes it.
#pragma once

#include "foundation/values/value.h"
#include "objects/dl_list.h"
#include "objects/object_handle.h"

#include <cstdint>
#include <vector>

class XoSelectedList {
  public:
    XoSelectedList() = default;
    XoSelectedList(const XoSelectedList&) = delete;
    XoSelectedList& operator=(const XoSelectedList&) = delete;
    // Clears without notification.
    ~XoSelectedList();

    // Removes the entries whose object is gone.
    void purge();
    // Adds the object: a selection whose first object is in another stack, or is a stack or a
    // card, is cleared first (without notification). With notify, "selectedObjectChanged" goes
    // to the object.
    void add(XoObject* object, bool notify);
    // clear without notification, then add with it.
    void replace(XoObject* object);
    // Removes the object's entry (nothing when it is not selected); with notify the object is
    // sent "selectedObjectChanged" first.
    void remove(XoObject* object, bool notify);
    // Nothing while busy. Every entry goes; with notify, the last object removed, when it still
    // exists, is sent "selectedObjectChanged".
    void clear(bool notify);
    void setBusy(bool busy) { m_busy = busy; }
    bool isBusy() const { return m_busy; }
    // The object's entry becomes the first.
    void bringToFront(XoObject* object);
    // The first object, or null.
    XoObject* getFirst();
    bool isSelected(const XoObject* object) const;
    uint32_t count();
    // The long ids of the selected objects, one per line, in order.
    bool getLongIds(XoStringRef& r_list);
    // Orders the entries by their number among the controls of the first object's card.
    void sortByLayer();
    // The selected objects, in order (after a purge).
    std::vector<XoObject*> getObjects();
    // False for an empty selection; else whether every object may be deleted (the cantDelete
    // check included), the first refusal answering.
    bool isDeletable();

    // Moving with the mouse: startMove at the press (only with a selection), moveTo at every
    // move (the first object snapped to the grid and the others moved by the same amount; objects
    // whose location is locked stay; with duplicate, the first move that changes the snapped
    // place duplicates the selection and moves the copies instead, the copy of the first object
    // taking over the mouse), recordMove when the drag ends: false when nothing moved, else the
    // undo list gets one move record per object.
    void startMove(int16_t x, int16_t y, bool duplicate);
    void moveTo(int16_t x, int16_t y);
    bool recordMove();

    // Deletes the selection (false when it is empty or some object may not be deleted): the undo
    // list is cleared, each control is deleted and, when it went, kept by the undo list with its
    // number among its card's controls; stacks and cards are only taken out of the selection.
    // Last "selectedObjectChanged" goes to the stack of the first object.
    bool deleteSelection();

    // The copy and cut of the clipboard: the pickle of the selected objects, each with the
    // current card of its stack (false, r_data null, for an empty selection or when nothing
    // could be written); once the clipboard took it, a cut deletes every selected object (the
    // cantDelete check included) and tells the stack of the first.
    bool pickleSelection(XoDataRef& r_data);
    void deleteCutSelection();

    // Copies every selected control in place, in layer order, and selects the copies instead;
    // answers the copy of `object` ("selectedObjectChanged" goes to it) or null.
    XoObject* duplicateSelection(XoObject* object);

  private:
    class Node;
    void deleteNode(Node* node);
    Node* findNode(const XoObject* object) const;

    Node* m_entries = nullptr;
    int16_t m_move_start_x = 0;
    int16_t m_move_start_y = 0;
    int16_t m_move_current_x = 0;
    int16_t m_move_current_y = 0;
    bool m_busy = false;
    bool m_duplicate_on_drag = false;
};

// The engine's selection (null before start-up and after shutdown).
extern XoSelectedList* Xoselected;

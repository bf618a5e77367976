// Lists of stacks the engine keeps by window life: Xostacks, the open stacks (front first), and
// Xotodestroy, the closed stacks that asked to be deleted (the destroyStack property), which the
// main loop deletes between turns. Start-up makes them in that order; shutdown closes what
// Xostacks holds and deletes both after the stacks.
//
// A list does not own its stacks: a stack leaves both lists when it is deleted or freed. The
// open list keeps window order: a stack added or brought forward goes to the front, behind the
// stacks that float above it (palettes while raisePalettes is on, modal stacks always), and the
// top stack is the frontmost stack of the lowest open mode (top-level before modeless before
// palette ...).
#pragma once

#include "foundation/values/value.h"
#include "objects/object_handle.h"

#include <cstdint>
#include <vector>

class XoStack;

// Whether a sits above b in window order: by their modes (a stack owned by a modal stack's
// window counts as modal), except that a sheet is not above a modal stack and a modal stack is
// above a sheet.
bool XoStackIsAbove(const XoStack* a, const XoStack* b);

class XoStackList {
  public:
    explicit XoStackList(bool ordered) : m_ordered(ordered) {}
    XoStackList(const XoStackList&) = delete;
    XoStackList& operator=(const XoStackList&) = delete;

    // Appends the stack at the back, then brings it forward (`top`); false when memory runs out.
    bool add(XoStack* stack);
    // Takes the stack out (nothing when it is not there), notes that the list changed and
    // chooses the top stack again.
    void remove(const XoStack* stack);
    // An ordered list only: the stack (when given) moves to the front, behind the last stack
    // floating above it; then Xotopstack becomes the frontmost stack of the lowest mode.
    void top(XoStack* stack);
    // The n-th stack from the front (n below 2 the first); null past the end and for a button's
    // menu or a transient stack.
    XoStack* getFrontStack(uint32_t n) const;
    // The stacks' long names (or short names), front first, one per line, leaving out buttons'
    // menus and transient stacks; false when memory runs out.
    bool getNames(bool long_names, XoStringRef& r_list) const;
    bool contains(const XoStack* stack) const;
    bool isEmpty() const { return m_stacks.empty(); }
    uint32_t getCount() const { return static_cast<uint32_t>(m_stacks.size()); }
    XoStack* getStackAt(uint32_t index) const { return index < m_stacks.size() ? m_stacks[index] : nullptr; }
    bool isOrdered() const { return m_ordered; }
    // Set by remove, so a walk that gives control away sees that the list changed.
    bool hasChanged() const { return m_changed; }
    void clearChanged() { m_changed = false; }

    // Palettes before the other windows, when the platform raises the window of a stack below
    // the palette modes (4): every visible floating stack (palettes and above) moves to the
    // front; the answer is the backmost of them, whose window the raised one goes behind (null:
    // nothing to go behind, raisePalettes off, or a floating stack raised).
    XoStack* floatPalettes(const XoStack* stack);
    // Modal blocking, when windows open, close or change order: a visible stack with a window is
    // blocked while a visible stack with a window in front of it is modal, belongs to a modal
    // stack's window, or is a sheet hanging (through its owners) from it; its window is disabled
    // (the modal-blocked stack flag and the display's setStackWindowEnabled) and enabled again
    // when nothing blocks it. With `ignore` that stack (a window going away) blocks nothing.
    void updateModalState(const XoStack* ignore);
    // The application became active or inactive: with hidePalettes the palettes hide while it is
    // inactive and show (without taking the focus) when it is active again.
    void activatePalettes(bool deactivating);
    bool isApplicationActive() const { return m_application_active; }

    // Shutdown: closes the first stack until the list is empty (a stack that stays open after
    // its close is taken out all the same).
    void closeAll();
    // The main loop: with errors and messages locked, takes each stack out in turn and deletes
    // it through its del; the deleted ones are freed by the deletion pool.
    void destroyAll();

  private:
    std::vector<XoStack*> m_stacks;
    bool m_ordered;
    bool m_changed = false;
    bool m_application_active = true;
};

extern XoStackList* Xostacks;
// The top stack: the frontmost open stack of the lowest mode.
extern XoObjectHandle Xotopstack;
extern XoStackList* Xotodestroy;

// Makes the open list, then the to-destroy list; false when memory runs out.
bool XoStackListsInitialize();
// Deletes both lists (the stacks they name are not touched).
void XoStackListsFinalize();

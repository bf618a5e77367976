// Lists of stacks the engine keeps by window life: Xostacks, the open stacks (front first), and
// Xotodestroy, the closed stacks that asked to be deleted (the destroyStack property), which the
// main loop deletes between turns. Start-up makes them in that order; shutdown closes what
// Xostacks holds and deletes both after the stacks.
//
// A list does not own its stacks: a stack leaves both lists when it is deleted or freed. Window
// order and the top stack come with windows; until then the open list keeps the order stacks
// were added in.
#pragma once

#include <cstdint>
#include <vector>

class XoStack;

class XoStackList {
  public:
    explicit XoStackList(bool ordered) : m_ordered(ordered) {}
    XoStackList(const XoStackList&) = delete;
    XoStackList& operator=(const XoStackList&) = delete;

    // Appends the stack at the back; false when memory runs out.
    bool add(XoStack* stack);
    // Takes the stack out (nothing when it is not there) and notes that the list changed.
    void remove(const XoStack* stack);
    bool contains(const XoStack* stack) const;
    bool isEmpty() const { return m_stacks.empty(); }
    uint32_t getCount() const { return static_cast<uint32_t>(m_stacks.size()); }
    XoStack* getStackAt(uint32_t index) const { return index < m_stacks.size() ? m_stacks[index] : nullptr; }
    bool isOrdered() const { return m_ordered; }
    // Set by remove, so a walk that gives control away sees that the list changed.
    bool hasChanged() const { return m_changed; }
    void clearChanged() { m_changed = false; }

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
};

extern XoStackList* Xostacks;
extern XoStackList* Xotodestroy;

// Makes the open list, then the to-destroy list; false when memory runs out.
bool XoStackListsInitialize();
// Deletes both lists (the stacks they name are not touched).
void XoStackListsFinalize();

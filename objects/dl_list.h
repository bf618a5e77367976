// The ring-list node that every object and many engine records (front- and back-script nodes,
// selection nodes, undo records, pending lists) derive from. Nodes form rings: a fresh node
// points to itself both ways. A list is a pointer to its first node (the head), null when
// empty; the last node is the head's previous.
#pragma once

#include <atomic>
#include <cstdint>

class XoObject;

// A count of the changes to rings: every link, unlink and splice adds one, and so does each
// change that a walk over rings depends on without changing a ring (XoRingsChanged: a card's
// layer entry bound to another control, an object deleted, a group's children replaced). What
// a walk found (a card's controls by number) can be kept while the count stays where it was.
inline std::atomic<uint64_t> Xoringchanges{0};
// A load and a store, not an atomic increment: only the main thread changes objects.
inline void XoRingsChanged() {
    Xoringchanges.store(Xoringchanges.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
inline uint64_t XoRingsChangeCount() {
    return Xoringchanges.load(std::memory_order_relaxed);
}

class XoDLList {
  public:
    XoDLList() : m_next(this), m_previous(this) {}
    XoDLList(const XoDLList&) : XoDLList() {}
    XoDLList& operator=(const XoDLList&) { return *this; }
    // Unlinks the node from its ring.
    virtual ~XoDLList();
    // A hook that does nothing here; objects take it over (a button drops a menu stack that is
    // being deleted).
    virtual void forgetMenuStack(XoObject* stack);

    XoDLList* next() const { return m_next; }
    XoDLList* previous() const { return m_previous; }
    // Whether the node is alone in its ring.
    bool isAlone() const { return m_next == this; }
    // Whether the node is one of the ring that starts at the head (false for an empty list).
    static bool RingContains(const XoDLList* head, const XoDLList* node);

    // The node (with any ring it is in) spliced in before the head, that is at the end; an empty
    // list gets the node as head.
    void appendToList(XoDLList*& x_list);
    // The same splice, then the node becomes the head.
    void insertAsFirstOfList(XoDLList*& x_list);
    // Nothing when the node is the head; else unlinked, then inserted as first.
    void moveToFrontOfList(XoDLList*& x_list);
    // Links this lone node in front of the other node.
    void insertBefore(XoDLList* other);
    // Joins the other ring after this ring.
    void spliceRing(XoDLList* other);
    // When the node is the head, the head moves to the next node (or the list becomes empty);
    // the node is unlinked, left alone and returned.
    XoDLList* removeFromList(XoDLList*& x_list);
    // Leaves the ring the node is in.
    void unlink();

    // Typed forms over a list of a derived class.
    template <typename T> void appendTo(T*& x_list) { Typed(x_list, &XoDLList::appendToList); }
    template <typename T> void insertAsFirst(T*& x_list) { Typed(x_list, &XoDLList::insertAsFirstOfList); }
    template <typename T> void moveToFront(T*& x_list) { Typed(x_list, &XoDLList::moveToFrontOfList); }
    template <typename T> void removeFrom(T*& x_list) {
        XoDLList* head = x_list;
        removeFromList(head);
        x_list = static_cast<T*>(head);
    }

  private:
    template <typename T> void Typed(T*& x_list, void (XoDLList::*operation)(XoDLList*&)) {
        XoDLList* head = x_list;
        (this->*operation)(head);
        x_list = static_cast<T*>(head);
    }

    XoDLList* m_next;
    XoDLList* m_previous;
};

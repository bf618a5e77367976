// Ring-list nodes.
#include "objects/dl_list.h"

XoDLList::~XoDLList() {
    unlink();
}

void XoDLList::forgetMenuStack(XoObject*) {}

void XoDLList::unlink() {
    XoRingsChanged();
    m_previous->m_next = m_next;
    m_next->m_previous = m_previous;
    m_next = this;
    m_previous = this;
}

void XoDLList::spliceRing(XoDLList* other) {
    XoRingsChanged();
    XoDLList* last = m_previous;
    XoDLList* other_last = other->m_previous;
    last->m_next = other;
    other->m_previous = last;
    other_last->m_next = this;
    m_previous = other_last;
}

void XoDLList::appendToList(XoDLList*& x_list) {
    XoRingsChanged();
    if (x_list == nullptr)
        x_list = this;
    else
        x_list->spliceRing(this);
}

void XoDLList::insertAsFirstOfList(XoDLList*& x_list) {
    appendToList(x_list);
    x_list = this;
}

void XoDLList::moveToFrontOfList(XoDLList*& x_list) {
    if (x_list == this) return;
    unlink();
    insertAsFirstOfList(x_list);
}

void XoDLList::insertBefore(XoDLList* other) {
    XoRingsChanged();
    XoDLList* before = other->m_previous;
    before->m_next = this;
    m_previous = before;
    m_next = other;
    other->m_previous = this;
}

XoDLList* XoDLList::removeFromList(XoDLList*& x_list) {
    XoRingsChanged();
    if (x_list == this) x_list = m_next != this ? m_next : nullptr;
    unlink();
    return this;
}

bool XoDLList::RingContains(const XoDLList* head, const XoDLList* node) {
    if (head == nullptr || node == nullptr) return false;
    const XoDLList* each = head;
    do {
        if (each == node) return true;
        each = each->m_next;
    } while (each != head);
    return false;
}

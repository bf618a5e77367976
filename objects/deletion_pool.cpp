// The deletion pool's levels, its queues and the suspension of objects that handle messages.
#include "objects/deletion_pool.h"

#include "objects/object.h"
#include "runtime/display.h"

#include <new>

namespace {

// Set by pop. A popped node is off the stack but stays allocated while objects, or a popped node
// above it, still hold references to it.
constexpr uint8_t kPopped = 0x1;

bool IsPopped(const XoDeletedObjectPoolNode* node) {
    return (node->flags & kPopped) != 0;
}

} // namespace

// Answers null when memory runs out. A spare node still carries its old link and popped bit, hence
// the reset.
XoDeletedObjectPoolNode* XoDeletedObjectPool::takeNode() {
    XoDeletedObjectPoolNode* node = s_spare;
    if (node != nullptr)
        s_spare = nullptr;
    else
        node = new (std::nothrow) XoDeletedObjectPoolNode;
    if (node != nullptr) *node = XoDeletedObjectPoolNode{0, nullptr, nullptr, 0};
    return node;
}

bool XoDeletedObjectPool::initialize() {
    if (s_top != nullptr) return true;
    XoDeletedObjectPoolNode* base = takeNode();
    XoDeletedObjectPoolNode* top = base != nullptr ? takeNode() : nullptr;
    if (top == nullptr) {
        delete base;
        return false;
    }
    // One reference stands for the link from the top node. pop never removes the level just above
    // the base, so getDepth is 1 after start-up.
    base->references = 2;
    top->next = base;
    s_base = base;
    s_top = top;
    s_hold_count = 0;
    return true;
}

// Frees a popped node without references and drops the one it held on the node below, which may
// free that too: with A popped at 0 and B popped at 1 (held by A), both go. Answers the first node
// kept, which can itself be popped.
XoDeletedObjectPoolNode* XoDeletedObjectPool::releaseChain(XoDeletedObjectPoolNode* node) {
    while (node != nullptr && IsPopped(node) && node->references == 0) {
        XoDeletedObjectPoolNode* below = node->next;
        if (below != nullptr) below->references--;
        if (s_spare == nullptr)
            s_spare = node;
        else
            delete node;
        node = below;
    }
    return node;
}

void XoDeletedObjectPool::drainNode(XoDeletedObjectPoolNode* node) {
    while (node->objects != nullptr) {
        XoObject* object = node->objects;
        // The object leaves the ring before it is deleted, and the head is read anew each round,
        // so objects queued here by its destructor are freed by the same loop.
        object->removeFrom(node->objects);
        delete object;
    }
}

void XoDeletedObjectPool::drain() {
    if (s_top != nullptr) drainNode(s_top);
}

void XoDeletedObjectPool::push(bool dispatching) {
    if (s_hold_count > 0 || !dispatching || s_top == nullptr) return;
    drain();
    XoDeletedObjectPoolNode* node = takeNode();
    if (node == nullptr) return;
    node->next = s_top;
    s_top->references++;
    s_top = node;
}

void XoDeletedObjectPool::pop(bool dispatching) {
    if (s_hold_count > 0 || !dispatching || s_top == nullptr || s_top->next == s_base) return;
    drain();
    XoDeletedObjectPoolNode* old_top = s_top;
    s_top = old_top->next;
    old_top->flags |= kPopped;
    // With objects of this wait still alive the node stays, popped, until the last of them lets
    // go.
    releaseChain(old_top);
    // Objects queued on this level while it was covered can go now that it is the top again.
    drain();
}

void XoDeletedObjectPool::unhold() {
    if (s_hold_count > 0) s_hold_count--;
    if (s_hold_count == 0 && s_finalize_pending) finalize();
}

void XoDeletedObjectPool::finalize() {
    if (s_top == nullptr) return;
    if (s_hold_count > 0) {
        s_finalize_pending = true;
        return;
    }
    s_finalize_pending = false;
    // Every level is drained from the top down, then every node goes, also those that objects
    // still alive refer to: they are forgotten, never followed (leave is a no-op from now on).
    XoDeletedObjectPoolNode* first = s_top;
    for (XoDeletedObjectPoolNode* node = first; node != nullptr; node = node->next) {
        // The top follows the walk, so a destructor that joins or drains works on the level being
        // emptied.
        s_top = node;
        drainNode(node);
    }
    s_top = nullptr;
    for (XoDeletedObjectPoolNode* node = first; node != nullptr;) {
        XoDeletedObjectPoolNode* below = node->next;
        delete node;
        node = below;
    }
    delete s_spare;
    s_base = s_spare = nullptr;
}

uint32_t XoDeletedObjectPool::getDepth() {
    uint32_t depth = 0;
    for (XoDeletedObjectPoolNode* node = s_top; node != nullptr && node != s_base; node = node->next)
        depth++;
    return depth;
}

void XoDeletedObjectPool::join(XoObject* object) {
    if (s_top == nullptr && !initialize()) return;
    s_top->references++;
    object->setPoolNode(s_top);
    object->setInternalFlags(object->getInternalFlags() & ~kXoInternalFlagDeletionSuspended);
}

void XoDeletedObjectPool::leave(XoObject* object) {
    XoDeletedObjectPoolNode* node = object->getPoolNode();
    if (node == nullptr || s_top == nullptr) return;
    node->references--;
    releaseChain(node);
}

void XoDeletedObjectPool::scheduleDelete(XoObject* object) {
    XoDeletedObjectPoolNode* node = object->getPoolNode();
    if (node == nullptr) return;
    // A null node marks the object as queued: a second call returns at once, leave drops no second
    // reference, and resume can tell that the object was deleted meanwhile.
    object->setPoolNode(nullptr);
    node->references--;
    node = releaseChain(node);
    // Popped nodes are never drained, so the queue must be that of a node still on the stack.
    while (node != nullptr && IsPopped(node))
        node = node->next;
    if (node == nullptr) node = s_base;
    object->unlink();
    object->appendTo(node->objects);
    // A covered level needs no request; it is drained when a pop makes it the top.
    if (node == s_top) XoPendingUpdatesRequest(kXoPendingUpdateDeletions);
}

XoDeletedObjectPoolNode* XoDeletedObjectPool::suspend(XoObject* object) {
    XoDeletedObjectPoolNode* node = object->getPoolNode();
    uint8_t flags = object->getInternalFlags();
    if ((flags & kXoInternalFlagDeletionSuspended) != 0 || node == nullptr || node->next == nullptr)
        return nullptr;
    // The reference on the saved node is kept, so the object now holds two. resume gives back one
    // of them.
    node->next->references++;
    object->setPoolNode(node->next);
    object->setInternalFlags(flags | kXoInternalFlagDeletionSuspended);
    return node;
}

void XoDeletedObjectPool::resume(XoObject* object, XoDeletedObjectPoolNode* saved) {
    if (saved == nullptr) return;
    XoDeletedObjectPoolNode* node = object->getPoolNode();
    if (node != nullptr) {
        node->references--;
        releaseChain(node);
        object->setPoolNode(saved);
    } else {
        // The object was scheduled for deletion while suspended, which already gave back the lower
        // reference; the saved one is left.
        saved->references--;
        releaseChain(saved);
    }
    object->setInternalFlags(object->getInternalFlags() & ~kXoInternalFlagDeletionSuspended);
}

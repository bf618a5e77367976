// The deletion pool: objects deleted while scripts may still run on them are queued here and
// freed later. The pool is a stack of nodes; every dispatching wait pushes a node on entry and
// pops it on exit, so an object belongs to the node of the wait it was made in. An object
// deleted goes to its own node (or the first live node below it) and is freed when that node is
// the top and is drained: after the wait that made it has ended, or between turns of the main
// loop for the base levels. An object handling a message belongs one level lower for the
// duration (suspend and resume), so a wait inside its own handler cannot free it.
//
// Main thread only; nothing here is locked.
#pragma once

#include <cstdint>

class XoObject;

struct XoDeletedObjectPoolNode {
    uint32_t references;
    XoDeletedObjectPoolNode* next; // the older node below
    XoObject* objects;             // ring of objects waiting to be freed
    uint8_t flags;                 // bit 0: popped
};

class XoDeletedObjectPool {
  public:
    // Engine start-up: a base node with two references and a top node above it. Answers false
    // when memory runs out. Objects made before it is called start it themselves.
    static bool initialize();
    // Engine shutdown: drains and pops every level, then frees the base and the spare. While the
    // pool is held a stopped script may still use the queued objects, so the shutdown waits for
    // the last unhold and runs then.
    static void finalize();
    static bool isInitialized() { return s_top != nullptr; }

    // The debugger holds the pool while it has a script stopped, so nested waits neither push
    // nor pop.
    static void hold() { s_hold_count++; }
    static void unhold();
    static int32_t getHoldCount() { return s_hold_count; }

    // Called by the display's wait loop when a wait begins and ends; nothing while held or when
    // the wait does not dispatch events.
    static void push(bool dispatching);
    static void pop(bool dispatching);
    // Frees every object queued on the top node, including those queued while it frees.
    static void drain();

    // The object takes a reference on the top node, records it and clears its suspended bit.
    static void join(XoObject* object);
    // The object's node loses its reference (the object keeps the pointer).
    static void leave(XoObject* object);
    // Queues the object for freeing on its node or the first live node below it.
    static void scheduleDelete(XoObject* object);
    // Keep an object that handles a message from being freed by a nested wait: suspend answers
    // the saved node (null when already suspended) for resume.
    static XoDeletedObjectPoolNode* suspend(XoObject* object);
    static void resume(XoObject* object, XoDeletedObjectPoolNode* saved);

    // The number of levels above the base (for tests and the debugger).
    static uint32_t getDepth();
    static XoDeletedObjectPoolNode* getTop() { return s_top; }

  private:
    static XoDeletedObjectPoolNode* takeNode();
    static XoDeletedObjectPoolNode* releaseChain(XoDeletedObjectPoolNode* node);
    static void drainNode(XoDeletedObjectPoolNode* node);

    static inline XoDeletedObjectPoolNode* s_top = nullptr;
    static inline XoDeletedObjectPoolNode* s_base = nullptr;
    static inline XoDeletedObjectPoolNode* s_spare = nullptr;
    static inline int32_t s_hold_count = 0;
    static inline bool s_finalize_pending = false;
};

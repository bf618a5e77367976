// The cross-thread notification queue. Threads that work for the engine (readers of process
// output, host-name resolvers) hand results back by posting a callback that the main thread runs
// at its next wait. Every post also signals an eventfd, which the main loop's poll() includes,
// so a post wakes a sleeping wait.
//
// Two queues in posting order: callbacks on the normal queue run at every wait step, those on
// the safe queue only when the wait dispatches (when running script is allowed). A blocking
// post sleeps until the main thread has run its callback.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// `cancelled` is true only when the queue is finalised with the notification still queued, and
// only for notifications posted with the argument flag; the others are then dropped uncalled.
using XoNotifyCallback = void (*)(void* context, bool cancelled);

struct XoNotification;
struct XoNotifyWaiter;

class XoNotificationQueue {
  public:
    XoNotificationQueue() = default;
    XoNotificationQueue(const XoNotificationQueue&) = delete;
    XoNotificationQueue& operator=(const XoNotificationQueue&) = delete;
    ~XoNotificationQueue();

    // Makes the eventfd and records the calling thread as the main thread; later calls do
    // nothing. False when no eventfd can be made.
    bool initialize();
    // Refuses further posts, drains both queues (cancelling), frees the waiters, closes the fd.
    void finalize();

    // A blocking post from the main thread is not queued: a safe one fails (a script cannot
    // wait on itself), a normal one runs at once. Fails when memory runs out or the queue is
    // not running.
    bool push(XoNotifyCallback callback, void* context, bool blocking, bool safe, bool with_argument);
    // Runs the normal queue, then the safe queue when `dispatch`; callbacks posted meanwhile run
    // in the same call. True when at least one callback ran. Main thread only.
    bool dispatch(bool dispatch);
    bool hasPending();
    void wake();
    // The descriptor that becomes readable when something was posted (-1 before start-up).
    int waitDescriptor() const { return m_event; }

  private:
    bool runQueue(XoNotification*& x_head, XoNotification*& x_tail);
    void release(XoNotification* record);
    void resetEvent();

    std::mutex m_lock;
    XoNotification* m_normal_head = nullptr;
    XoNotification* m_normal_tail = nullptr;
    XoNotification* m_safe_head = nullptr;
    XoNotification* m_safe_tail = nullptr;
    XoNotifyWaiter* m_free_waiters = nullptr;
    std::thread::id m_main_thread;
    int m_event = -1;
    bool m_initialized = false;
    bool m_finalized = false;
};

// The engine's one queue (made when the display is, ended when it is destroyed).
bool XoNotifyInitialize();
void XoNotifyFinalize();
bool XoNotifyPush(XoNotifyCallback callback, void* context, bool blocking, bool safe, bool with_argument);
bool XoNotifyDispatch(bool dispatch);
bool XoNotifyHasPending();
void XoNotifyWake();
int XoNotifyWaitDescriptor();

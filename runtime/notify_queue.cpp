// The notification queue: two linked lists under one mutex, an eventfd as the notify event,
// and waiter records (a flag and a condition variable) for blocking posts, kept on a free list.
#include "runtime/notify_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <new>

// Lets worker threads hand callbacks to the main thread. push links a record onto the normal or
// the safe list under m_lock and signals the eventfd; dispatch, on the main thread, unlinks the
// records one at a time and calls them with the lock released. A blocking poster sleeps on a
// waiter record until release marks it done, then frees the notification itself. finalize detaches
// both lists, cancels what is left and closes the descriptor. The free functions at the end
// forward to one shared queue, which must be initialized before it accepts posts.
struct XoNotifyWaiter {
    XoNotifyWaiter* next = nullptr;
    std::condition_variable woken;
    bool done = false;
};

// One queued post. Without a waiter, release deletes it; with one, the blocked poster owns it and
// deletes it after waking.
struct XoNotification {
    XoNotification* next = nullptr;
    bool with_argument = false;
    XoNotifyCallback callback = nullptr;
    void* context = nullptr;
    XoNotifyWaiter* waiter = nullptr;
};

XoNotificationQueue::~XoNotificationQueue() {
    if (m_initialized && !m_finalized) finalize();
}

bool XoNotificationQueue::initialize() {
    if (m_initialized) return true;
    // Non-blocking, because resetEvent also reads when the counter is zero; a blocking descriptor
    // would hang the main thread there.
    m_event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_event < 0) return false;
    m_main_thread = std::this_thread::get_id();
    m_initialized = true;
    return true;
}

void XoNotificationQueue::wake() {
    if (m_event < 0) return;
    uint64_t one = 1;
    // Only an interrupted write is retried. If the counter is full the write fails too, but then
    // the descriptor is already readable.
    while (write(m_event, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void XoNotificationQueue::resetEvent() {
    // One read takes the whole count and leaves zero, so three posts need only one reset.
    uint64_t count = 0;
    while (read(m_event, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool XoNotificationQueue::push(XoNotifyCallback callback, void* context, bool blocking, bool safe,
                               bool with_argument) {
    if (blocking && std::this_thread::get_id() == m_main_thread) {
        if (safe || !m_initialized) return false;
        callback(context, false);
        return true;
    }
    auto* record = new (std::nothrow) XoNotification;
    if (record == nullptr) return false;
    record->with_argument = with_argument;
    record->callback = callback;
    record->context = context;

    std::unique_lock<std::mutex> hold(m_lock);
    // Tested under the lock that finalize holds while detaching the lists, so no record can join a
    // list after that.
    if (!m_initialized || m_finalized) {
        hold.unlock();
        delete record;
        return false;
    }
    if (blocking) {
        XoNotifyWaiter* waiter = m_free_waiters;
        if (waiter != nullptr) {
            m_free_waiters = waiter->next;
            waiter->next = nullptr;
            // A reused waiter still has done set from its last wait; left so, the wait below would
            // return before the callback ran.
            waiter->done = false;
        } else {
            waiter = new (std::nothrow) XoNotifyWaiter;
        }
        if (waiter == nullptr) {
            hold.unlock();
            delete record;
            return false;
        }
        record->waiter = waiter;
    }
    XoNotification*& head = safe ? m_safe_head : m_normal_head;
    XoNotification*& tail = safe ? m_safe_tail : m_normal_tail;
    // The tail alone decides whether the list is empty, so whoever empties a list must clear its
    // tail as well.
    if (tail != nullptr)
        tail->next = record;
    else
        head = record;
    tail = record;
    // Signalled with the lock held, as resets are, so a reset cannot erase the signal of a post
    // whose record is not yet linked.
    wake();
    if (!blocking) return true;

    XoNotifyWaiter* waiter = record->waiter;
    // Waiting releases the lock, which lets the main thread unlink the record. The predicate
    // covers spurious wakes.
    waiter->woken.wait(hold, [waiter] { return waiter->done; });
    // The main thread has run the callback (or drained the queue); the record is ours to free.
    if (m_finalized) {
        // Once finalized, the free list is no longer refilled, so the waiter is deleted here.
        delete waiter;
    } else {
        waiter->next = m_free_waiters;
        m_free_waiters = waiter;
    }
    hold.unlock();
    delete record;
    return true;
}

// A record whose callback has run (or was cancelled): a blocked poster is woken and frees it
// (and, once the queue is finalised, its waiter); any other record is freed here.
void XoNotificationQueue::release(XoNotification* record) {
    if (record->waiter == nullptr) {
        delete record;
        return;
    }
    // Once done is set and the lock released, the poster may delete the record at any moment;
    // callers must not touch it after this call.
    std::lock_guard<std::mutex> hold(m_lock);
    record->waiter->done = true;
    record->waiter->woken.notify_one();
}

bool XoNotificationQueue::runQueue(XoNotification*& x_head, XoNotification*& x_tail) {
    bool ran = false;
    for (;;) {
        XoNotification* record;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (x_head == nullptr) break;
            resetEvent();
            record = x_head;
            x_head = record->next;
            if (x_head == nullptr) x_tail = nullptr;
        }
        // Called without the lock, so the callback may itself post; the loop then picks up the new
        // record before returning.
        record->callback(record->context, false);
        ran = true;
        release(record);
    }
    return ran;
}

bool XoNotificationQueue::dispatch(bool dispatch) {
    if (!m_initialized) return false;
    // A wake with nothing queued (breakWait, an interrupt) leaves the descriptor readable:
    // reset it, so that the next sleep sleeps. A post after this sets it again.
    {
        std::lock_guard<std::mutex> hold(m_lock);
        resetEvent();
    }
    bool ran = runQueue(m_normal_head, m_normal_tail);
    if (dispatch && runQueue(m_safe_head, m_safe_tail)) ran = true;
    return ran;
}

bool XoNotificationQueue::hasPending() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_normal_head != nullptr || m_safe_head != nullptr;
}

void XoNotificationQueue::finalize() {
    if (!m_initialized || m_finalized) return;
    XoNotification* pending[2];
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_finalized = true;
        pending[0] = m_normal_head;
        pending[1] = m_safe_head;
        m_normal_head = m_normal_tail = m_safe_head = m_safe_tail = nullptr;
    }
    for (XoNotification* record : pending) {
        while (record != nullptr) {
            // Read before release, which deletes the record or lets its poster do so.
            XoNotification* next = record->next;
            if (record->with_argument) record->callback(record->context, true);
            release(record);
            record = next;
        }
    }
    std::lock_guard<std::mutex> hold(m_lock);
    while (m_free_waiters != nullptr) {
        XoNotifyWaiter* next = m_free_waiters->next;
        delete m_free_waiters;
        m_free_waiters = next;
    }
    if (m_event >= 0) close(m_event);
    m_event = -1;
}

namespace {

XoNotificationQueue& EngineQueue() {
    // Built on first use; its destructor finalizes the queue at exit if nobody did so earlier.
    static XoNotificationQueue queue;
    return queue;
}

} // namespace

bool XoNotifyInitialize() {
    return EngineQueue().initialize();
}

void XoNotifyFinalize() {
    EngineQueue().finalize();
}

bool XoNotifyPush(XoNotifyCallback callback, void* context, bool blocking, bool safe, bool with_argument) {
    return EngineQueue().push(callback, context, blocking, safe, with_argument);
}

bool XoNotifyDispatch(bool dispatch) {
    return EngineQueue().dispatch(dispatch);
}

bool XoNotifyHasPending() {
    return EngineQueue().hasPending();
}

void XoNotifyWake() {
    EngineQueue().wake();
}

int XoNotifyWaitDescriptor() {
    return EngineQueue().waitDescriptor();
}

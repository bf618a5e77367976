// The display base class without windows: pending messages sorted by time, run-loop actions,
// counted signals, the abort key of a terminal and the wait loop, and the pending updates.
#include "runtime/display.h"

#include "stacks/card_history.h"

#include "exec/engine_do.h"
#include "exec/interface_settings.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "network/socket.h"
#include "objects/deletion_pool.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "platform/windows/system_interface.h"
#include "runtime/event_queue.h"
#include "runtime/main_loop.h"
#include "runtime/notify_queue.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "stacks/card_history.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <new>
#include <unistd.h>
#include <vector>

// Keeps the display's state between passes of waitFor, the loop in which the rest of the code
// meets. Each pass runs the run-loop actions, delivers at most one due message, sends the counted
// signals, dispatches notifications and events, tests for an abort and then sleeps until the
// earliest time that matters. Signal handlers only bump atomic counters and write to the
// notification descriptor; deliverSignals and pollAbortKey take those counts up later on the loop.
// Delivering a message can start a nested wait on the same queue, so entries leave shared state
// before their handlers run. The window methods answer as a display with no windows.
XoDisplay* Xoscreen = nullptr;
uint8_t Xoabort = 0;
uint8_t Xointerruptrequest = 0;
bool Xoallowinterrupts = true;
uint32_t Xowaitdepth = 0;
uint32_t Xoidlerate = 200;

// A node of the display's singly linked list, identified by the pair of callback and data. It
// lives until its references reach 0 or the display is destroyed; the data pointer is passed
// through and never freed here.
struct XoRunloopAction {
    XoRunloopCallback callback;
    void* data;
    uint32_t references;
    XoRunloopAction* next;
};

namespace {

// Bits of the kXoPendingUpdate kinds still to be run. Requests are OR-ed in, so asking twice for a
// kind before a flush runs it once.
uint32_t s_pending_updates = 0;

// Interrupts counted by the signal handler and not yet looked at.
std::atomic<uint32_t> s_interrupts{0};
// Guards the saved actions below: they hold the process's earlier handlers only while this is
// true.
bool s_interrupt_installed = false;
struct sigaction s_previous_interrupt = {};
// The user signals (SIGUSR1, SIGUSR2) received and not yet counted by the display.
std::atomic<uint32_t> s_user_signals[2] = {0, 0};
struct sigaction s_previous_user[2] = {};

// Makes the notification descriptor readable so that a poll sleeping on it returns. A negative
// descriptor means there is nothing to write to.
void WakeFromSignal() {
    // Writing to the eventfd is safe in a signal handler.
    int descriptor = XoNotifyWaitDescriptor();
    if (descriptor >= 0) {
        // An eventfd takes writes of eight bytes and adds the value to its counter, hence the
        // 64-bit type.
        uint64_t one = 1;
        ssize_t written = write(descriptor, &one, sizeof one);
        (void)written;
    }
}

// Only counts, because a signal can arrive in the middle of any code; deliverSignals turns the
// counts into script messages on the loop. SIGUSR1 goes to slot 0 and SIGUSR2 to slot 1.
void OnUserSignal(int number) {
    s_user_signals[number == SIGUSR1 ? 0 : 1].fetch_add(1);
    WakeFromSignal();
}

// The first SIGINT raises the count from 0 to 1 and wakes the wait; pollAbortKey sets it back to
// 0. If another arrives while the count is still 1, fetch_add answers 1 and the default action is
// taken instead.
void OnInterrupt(int) {
    // A second interrupt that the engine has not looked at yet means it is stuck where it does
    // not test the abort key: the interrupt ends the process as it would without the engine.
    if (s_interrupts.fetch_add(1) > 0) {
        std::signal(SIGINT, SIG_DFL);
        // SIGINT is blocked while its own handler runs, so the raised signal stays pending and
        // takes its default action once the handler returns.
        raise(SIGINT);
        return;
    }
    WakeFromSignal();
}

double Now() {
    return XoSystemGetCurrentTime();
}

// Adds one parameter at the end of a list through the address of its last link, so no walk is
// needed. On failure the list built so far is untouched and still the caller's to free.
bool AppendParameter(XoValueRef value, XoParameter**& x_tail) {
    XoParameter* parameter = new (std::nothrow) XoParameter();
    if (parameter == nullptr) return false;
    parameter->setValue(value);
    *x_tail = parameter;
    x_tail = &parameter->next;
    return true;
}

// Releases what an entry owns. XoPendingMessage has no destructor that does this, so each path
// that drops an entry must call it exactly once; the pointers are cleared to make a repeated call
// find nothing left of the parameters or name.
void FreeMessage(XoPendingMessage& message) {
    XoValueRelease(message.name);
    message.name = nullptr;
    XoParameterListDelete(message.parameters);
    message.parameters = nullptr;
}

// Compares the value by pointer, not by content: an equal text held in another value does not
// match. A message without parameters, or with a null-typed first one, does not match either.
bool FirstParameterHolds(const XoPendingMessage& message, XoValueRef value) {
    return message.parameters != nullptr && message.parameters->value.type != kXoExecValueTypeNull &&
           message.parameters->value.payload.value == value;
}

} // namespace

void XoPendingUpdatesRequest(uint32_t mask) {
    s_pending_updates |= mask;
}

uint32_t XoPendingUpdatesGet() {
    return s_pending_updates;
}

// Runs only the requested kinds that are due: with 0x3 pending and a mask of 0x1, deletions run
// and 0x2 stays pending.
void XoPendingUpdatesFlush(uint32_t mask) {
    uint32_t due = s_pending_updates & mask;
    // Cleared before the work starts, so that a kind requested again while it runs is kept for the
    // next flush.
    s_pending_updates &= ~due;
    if ((due & kXoPendingUpdateDeletions) != 0) XoDeletedObjectPool::drain();
    if ((due & kXoPendingUpdateScripts) != 0) XoScriptListsDropFlagged();
}

XoDisplay::XoDisplay() {
    // The queue other threads post to wakes this display's waits.
    XoNotifyInitialize();
}

// Frees the run-loop actions whatever their reference counts, so action pointers handed out by
// addRunloopAction must not be used after the display is gone.
XoDisplay::~XoDisplay() {
    for (XoPendingMessage& message : m_pending)
        FreeMessage(message);
    m_pending.clear();
    clearMoves();
    XoValueRelease(m_beep_sound);
    while (m_actions != nullptr) {
        XoRunloopAction* next = m_actions->next;
        delete m_actions;
        m_actions = next;
    }
}

void XoDisplay::armAbortPoll(double) {}

// Xoabort is only read here and keeps answering true until something else clears it. An interrupt,
// by contrast, is used up by the test, even when it is not allowed to abort, and several counted
// ones give one answer.
bool XoDisplay::pollAbortKey() {
    if (Xoabort != 0) return true;
    if (s_interrupts.load(std::memory_order_relaxed) == 0) return false;
    // Taking the count back to 0 marks the interrupt as seen; otherwise the next Control-C would
    // end the process.
    s_interrupts.store(0);
    // The default stack may forbid it (cantAbort).
    XoObject* stack = Xodefaultstack.get();
    bool cant_abort = stack != nullptr && stack->getTypeCode() == kXoObjectTypeStack &&
                      stack->hasFlag(kXoStackFlagCantAbort);
    if (Xoallowinterrupts && !cant_abort) return true;
    Xointerruptrequest = 1;
    return false;
}

// Finds the place by binary search, which relies on the queue staying sorted. With times 1, 2, 2,
// 3 a new message of time 2 goes to index 3, so messages of equal time are delivered in the order
// they were added.
bool XoDisplay::insertMessage(XoPendingMessage&& message) {
    auto at = std::upper_bound(m_pending.begin(), m_pending.end(), message.time,
                               [](double time, const XoPendingMessage& entry) { return time < entry.time; });
    try {
        m_pending.insert(at, std::move(message));
    } catch (const std::bad_alloc&) {
        // Moving an entry copies its raw name and parameter pointers without clearing them, so
        // after a failure the caller's entry still holds them and the caller frees it.
        return false;
    }
    return true;
}

// The second value counts only when there is a first: with a null first, the message is posted
// without parameters. Being due now, it goes behind messages already due and is delivered by a
// later pass of the loop, not inside this call.
bool XoDisplay::addMessage(XoObject* object, XoNameRef message, XoValueRef first, XoValueRef second) {
    XoParameter* parameters = nullptr;
    XoParameter** tail = &parameters;
    if ((first != nullptr && !AppendParameter(first, tail)) ||
        (first != nullptr && second != nullptr && !AppendParameter(second, tail))) {
        XoParameterListDelete(parameters);
        return false;
    }
    // Like a timed send, the message takes the next id.
    XoPendingMessage entry{XoObjectHandle(object), XoValueRetainAs(message), Now(), parameters,
                           ++m_message_id};
    if (insertMessage(std::move(entry))) return true;
    FreeMessage(entry);
    return false;
}

// The id is used up even when the insertion fails, so ids in the queue may have gaps.
uint32_t XoDisplay::addMessageWithId(XoObject* object, XoNameRef message, double time,
                                     XoParameter* parameters) {
    uint32_t id = ++m_message_id;
    XoPendingMessage entry{XoObjectHandle(object), XoValueRetainAs(message), time, parameters, id};
    if (insertMessage(std::move(entry))) return id;
    FreeMessage(entry);
    return 0;
}

// Because the old messages are cancelled first, repeated calls keep one message and push its time
// back. If the insertion then fails, the old one is gone too. A delay of 250 becomes 0.25, since
// queue times are in seconds.
bool XoDisplay::delayMessage(XoObject* object, XoNameRef message, double delay_ms) {
    cancelMessages(object, message);
    XoPendingMessage entry{XoObjectHandle(object), XoValueRetainAs(message), Now() + delay_ms / 1000.0,
                           nullptr, 0};
    if (insertMessage(std::move(entry))) return true;
    FreeMessage(entry);
    return false;
}

void XoDisplay::cancelMessages(XoObject* object, XoNameRef message, XoValueRef value) {
    // Walks from the back, so that erasing entry i moves only entries already looked at.
    for (size_t i = m_pending.size(); i-- > 0;) {
        XoPendingMessage& entry = m_pending[i];
        bool gone = !entry.target.isValid();
        bool match = entry.target.refersTo(object) &&
                     (message == nullptr || XoNameIsEqualToCaseless(entry.name, message)) &&
                     (value == nullptr || FirstParameterHolds(entry, value));
        if (!gone && !match) continue;
        FreeMessage(entry);
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void XoDisplay::cancelMessageById(uint32_t id) {
    auto found = std::find_if(m_pending.begin(), m_pending.end(),
                              [id](const XoPendingMessage& entry) { return entry.id == id; });
    if (found == m_pending.end()) return;
    FreeMessage(*found);
    m_pending.erase(found);
}

// Writes the list in queue order, which is delivery order. r_list is set only on success; the
// lines made before a failure are released by their holders.
bool XoDisplay::listPendingMessages(XoExecContext& context, XoStringRef& r_list) {
    // The lines are made first and joined into a string of the whole length at once.
    std::vector<XoAutoRef<XoString>> lines;
    uint32_t length = 0;
    for (const XoPendingMessage& entry : m_pending) {
        XoObject* target = entry.target.get();
        if (entry.id == 0 || target == nullptr) continue;
        XoAutoRef<XoString> time;
        XoAutoRef<XoString> id;
        XoAutoRef<XoString> line;
        if (!context.formatReal(entry.time, time.out()) ||
            !target->getNameProperty(kXoObjectNameLongId, 0, id.out()) ||
            !XoStringFormat(line.out(), "%u,%@,%@,%@", entry.id, time.get(), entry.name, id.get()))
            return false;
        // One more for the line feed. Lines of 10 and 12 characters reserve 24, while the joined
        // text needs 23, as no line feed follows the last.
        length += XoStringGetLength(line.get()) + 1;
        try {
            lines.push_back(std::move(line));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    XoAutoRef<XoString> list;
    if (!XoStringCreateMutable(length, list.out())) return false;
    for (size_t i = 0; i < lines.size(); i++)
        if ((i > 0 && !XoStringAppendNativeChar(list.get(), '\n')) ||
            !XoStringAppend(list.get(), lines[i].get()))
            return false;
    r_list = list.take();
    return true;
}

// Refuses at the limit before making an entry, and frees the parameters itself there, since the
// caller has already given them up.
uint32_t XoDisplay::sendInTime(XoObject* object, XoNameRef message, double time, XoParameter* parameters) {
    if (m_pending.size() >= kXoPendingMessagesLimit) {
        XoParameterListDelete(parameters);
        return 0;
    }
    return addMessageWithId(object, message, time, parameters);
}

// Scans from the earliest message and stops at the first that is not yet due. Without dispatch,
// timed messages are stepped over and left in place for a later dispatching pass. Moves are
// stepped afterwards, whether or not a message was delivered.
bool XoDisplay::handlePendingMessages(double& x_now, double& x_next, bool dispatch) {
    bool delivered = false;
    for (size_t i = 0; i < m_pending.size();) {
        XoPendingMessage& entry = m_pending[i];
        if (entry.time > x_now) break;
        bool idle = XoNameIsEqualToCaseless(entry.name, XoNAME("idle"));
        if (!dispatch && idle) {
            // Moves on by the idle rate, keeping the list sorted; the scan goes on after it.
            XoPendingMessage moved = std::move(entry);
            m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
            // With x_now at 10.0 and a rate of 200 the message is next due at 10.2. The index
            // stays as it is, because the erase brought the following entry to it.
            moved.time = x_now + Xoidlerate / 1000.0;
            if (!insertMessage(std::move(moved))) FreeMessage(moved);
            continue;
        }
        if (!dispatch && entry.id != 0) {
            i++;
            continue;
        }
        // Taken out of the queue before it runs: the handler may add, cancel or deliver messages,
        // which would invalidate a reference into the queue and could deliver this one twice.
        XoPendingMessage message = std::move(entry);
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
        XoObject* target = message.target.get();
        if (target != nullptr) {
            // The message runs with the locks of a message of its own; the waiting handler's
            // come back after.
            XoMessageLocks saved = XoMessageLocksSave(*this);
            XoMessageLocksLower(this);
            target->handleTimer(message.name, message.parameters);
            XoMessageLocksRestore(saved, *this);
        }
        FreeMessage(message);
        // The handler may have run for a while, so the clock is read again for the moves below and
        // for the caller's deadline test. A message whose target has gone is dropped but still
        // counts as delivered.
        x_now = Now();
        delivered = true;
        break;
    }
    if (hasMoves()) runMoves(x_now, x_next);
    // Without dispatch a due timed message may remain at the front. Using its past time would keep
    // the wait from sleeping, so only a front entry with id 0 lowers the time then.
    if (!m_pending.empty() && (dispatch || m_pending.front().id == 0) && m_pending.front().time < x_next)
        x_next = m_pending.front().time;
    return delivered;
}

// Each successful call needs its own removeRunloopAction. New actions go to the head of the list,
// so one added from a callback first runs on the next pass.
bool XoDisplay::addRunloopAction(XoRunloopCallback callback, void* data, XoRunloopAction*& r_action) {
    for (XoRunloopAction* action = m_actions; action != nullptr; action = action->next)
        if (action->callback == callback && action->data == data) {
            action->references++;
            r_action = action;
            return true;
        }
    XoRunloopAction* action = new (std::nothrow) XoRunloopAction{callback, data, 1, m_actions};
    if (action == nullptr) return false;
    m_actions = action;
    r_action = action;
    return true;
}

// Walks the links rather than the nodes, so that removing the head needs no case of its own. After
// the last reference the pointer is dead.
void XoDisplay::removeRunloopAction(XoRunloopAction* action) {
    if (action == nullptr || --action->references > 0) return;
    for (XoRunloopAction** link = &m_actions; *link != nullptr; link = &(*link)->next)
        if (*link == action) {
            *link = action->next;
            delete action;
            return;
        }
}

void XoDisplay::runRunloopActions() {
    // The next action is taken before the call, so that an action may remove itself.
    for (XoRunloopAction* action = m_actions; action != nullptr;) {
        XoRunloopAction* next = action->next;
        action->callback(action->data);
        action = next;
    }
}

// Signals are numbered from 1 and the counters from 0; any other number is ignored.
void XoDisplay::raiseSignal(uint32_t which) {
    if (which == 1 || which == 2) m_signals[which - 1]++;
}

void XoDisplay::deliverSignals() {
    static const char* const kParameters[2] = {"1", "2"};
    // The exchange takes the count and zeroes it in one step, so a signal arriving at that moment
    // is either taken now or left for the next pass.
    for (uint32_t i = 0; i < 2; i++)
        m_signals[i] += s_user_signals[i].exchange(0);
    for (uint32_t i = 0; i < 2; i++)
        while (m_signals[i] > 0) {
            // Lowered before sending, so that a wait nested in the handler does not deliver the
            // same signal again. Without a current card the signal is dropped.
            m_signals[i]--;
            XoObject* card = XoDefaultStackCurrentCard();
            XoAutoRef<XoString> parameter;
            if (card != nullptr && XoStringCreateWithCString(kParameters[i], parameter.out()))
                card->sendMessageWithValue(XoNAME("signal"), parameter.get());
        }
}

// At least one full pass runs even for 0 seconds, so a zero wait still handles what is due. The
// loop is left only by break, which keeps the depth and the pool's push and pop paired.
bool XoDisplay::waitFor(double seconds, bool dispatch, bool any_event) {
    XoDeletedObjectPool::push(dispatch);
    Xowaitdepth++;
    double now = Now();
    // A negative or NaN duration gives a deadline of now, which ends the wait after one pass.
    const double deadline = now + std::fmax(0.0, std::isnan(seconds) ? 0.0 : seconds);
    bool aborted = false;
    for (;;) {
        runRunloopActions();
        // Starts at the deadline and is lowered by messages, moves and sockets. With now at 10.0,
        // a deadline of 12.0 and a message due at 10.5, the sleep is 0.5 seconds.
        double next = deadline;
        bool handled = handlePendingMessages(now, next, dispatch);
        deliverSignals();
        bool notified = XoNotifyDispatch(dispatch);
        // The screen's events, then one event of the engine's queue when the wait dispatches.
        if (pumpNativeEvents(dispatch)) handled = true;
        if (dispatch && XoEventQueueDispatchOne()) handled = true;
        if ((notified || handled) && any_event) break;
        if (Xoquit) break;
        if (pollAbortKey()) {
            aborted = true;
            break;
        }
        // The sleep ends early when another thread posts (or the engine is interrupted): the
        // next pass runs what was posted. The socket timeout scan runs at every pass and the
        // sleep never passes its next check; readiness of a socket ends a wait for any event.
        if (!XoSocketTable().empty()) next = std::fmin(next, XoIOCheckSockets(now));
        // Read before the poll, so that a socket becoming ready during the sleep shows as a
        // changed count.
        uint64_t readiness = XoSocketsReadinessCount();
        if (next > now || !XoSocketTable().empty()) {
            // After something was handled the poll does not sleep, as more may be due already; it
            // still looks at the descriptors. With open sockets the poll is made even when no time
            // is left, so that a busy wait does not starve them.
            XoSystemPoll(handled || !(next > now) ? 0 : next - now, getEventDescriptor());
            now = Now();
        }
        if (any_event && XoSocketsReadinessCount() != readiness) break;
        // Data on the descriptor a read waits for ends the wait (the read takes it at once).
        if (XoSystemWatchedDescriptorReady()) break;
        if (!(deadline > now)) break;
    }
    Xowaitdepth--;
    XoDeletedObjectPool::pop(dispatch);
    return Xoquit || aborted;
}

// Ends the sleep, not necessarily the wait: the loop makes another pass and its own tests decide
// whether it goes on.
void XoDisplay::breakWait() {
    XoNotifyWake();
}

void XoDisplay::flushEvents(uint32_t kind) {
    XoEventQueueFlushInput(kind);
}

// From here the window methods do nothing or answer that there is no window; output arguments are
// left as the caller passed them.
uint32_t XoDisplay::getWindowId(XoPlatformWindow*) {
    return 0;
}

bool XoDisplay::createStackWindow(XoStack*) {
    return false;
}

void XoDisplay::destroyStackWindow(XoStack*) {}

bool XoDisplay::getStackWindowRect(XoStack*, XoRectangle&) {
    return false;
}

void XoDisplay::applyStackWindowRect(XoStack*) {}

void XoDisplay::setStackWindowIconic(XoStack*, bool) {}

void XoDisplay::transferStackWindow(XoStack*, XoStack*) {}

void XoDisplay::raiseStackWindow(XoStack*, bool) {}

void XoDisplay::showStackWindow(XoStack*, bool) {}

void XoDisplay::setStackWindowEnabled(XoStack*, bool) {}

void XoDisplay::setStackWindowOpacity(XoStack*, uint8_t) {}
bool XoDisplay::updateStackWindowShape(XoStack*) {
    return false;
}

bool XoDisplay::showDragImage(XoStack*, uint32_t, XoPoint) {
    return false;
}

void XoDisplay::hideDragImage() {}

bool XoDisplay::pumpNativeEvents(bool) {
    return false;
}

// The value is handed to XoSystemPoll on every sleep; a display with native events answers their
// descriptor here so that they end the sleep.
int XoDisplay::getEventDescriptor() {
    return -1;
}

// The values are given by position and must follow the order of the fields in XoMessageLocks.
XoMessageLocks XoMessageLocksSave(const XoDisplay& display) {
    return XoMessageLocks{Xolockmessages,
                          Xolockerrordialogs,
                          Xolockerrordialogsobject,
                          display.getLockMoves(),
                          Xointerruptrequest,
                          Xolockrecent,
                          Xodragspeed};
}

// Call XoMessageLocksSave first when the old values are needed again, as they are overwritten
// here.
void XoMessageLocksLower(XoDisplay* display) {
    Xolockmessages = false;
    Xolockerrordialogs = false;
    if (display != nullptr) display->setLockMoves(false);
    Xointerruptrequest = 0;
    Xolockrecent = false;
    Xodragspeed = 0;
}

// Puts back all saved values, including the object that locked error dialogs, so changes the
// delivered message made to these locks do not reach the waiting handler.
void XoMessageLocksRestore(const XoMessageLocks& locks, XoDisplay& display) {
    Xolockmessages = locks.messages;
    Xolockerrordialogs = locks.error_dialogs;
    Xolockerrordialogsobject = locks.error_dialogs_object;
    display.setLockMoves(locks.moves);
    Xointerruptrequest = locks.interrupt;
    Xolockrecent = locks.recent;
    Xodragspeed = locks.drag_speed;
}

bool XoDisplay::snapshot(XoRectangle&, uint32_t, const XoPoint*, XoImageBitmap*&) {
    return false;
}

bool XoDisplay::hasFeature(uint32_t) {
    return false;
}

bool XoDisplay::setBeepSound(XoStringRef sound) {
    if (sound == nullptr || (!XoStringIsEqualToCString(sound, "internal", kXoStringOptionsCaseless) &&
                             !XoStringIsEqualToCString(sound, "system", kXoStringOptionsCaseless)))
        return false;
    // The copy is made before the old sound is released, so a failed copy leaves the current
    // setting in place.
    XoStringRef kept = nullptr;
    if (!XoStringCopy(sound, kept)) return false;
    XoValueRelease(m_beep_sound);
    m_beep_sound = kept;
    return true;
}

bool XoDisplay::getBeepSound(XoStringRef& r_sound) {
    if (m_beep_sound != nullptr) return XoStringCopy(m_beep_sound, r_sound);
    return XoStringCreateWithCString("system", r_sound);
}

// The requested abort is used up by one test. The base test is skipped that time, so an interrupt
// waiting there is kept for the next one.
bool XoHeadlessDisplay::pollAbortKey() {
    if (m_abort) {
        m_abort = false;
        return true;
    }
    return XoDisplay::pollAbortKey();
}

// Without a display any_event has no effect and the sleep runs its full length; negative and NaN
// durations do not sleep.
bool XoScreenWaitFor(double seconds, bool dispatch, bool any_event) {
    if (Xoscreen != nullptr) return Xoscreen->waitFor(seconds, dispatch, any_event);
    XoDeletedObjectPool::push(dispatch);
    if (seconds > 0) XoSystemSleep(seconds);
    XoDeletedObjectPool::pop(dispatch);
    return false;
}

void XoScreenBreakWait() {
    if (Xoscreen != nullptr) Xoscreen->breakWait();
}

bool XoScreenPollAbort() {
    return Xoscreen != nullptr && Xoscreen->pollAbortKey();
}

void XoInterruptHandlerInstall() {
    // A second installation would save the engine's own handlers as the previous ones, and
    // removing would then put those back.
    if (s_interrupt_installed) return;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a sleeping poll() returns at once.
    action.sa_flags = 0;
    if (sigaction(SIGINT, &action, &s_previous_interrupt) != 0) return;
    action.sa_handler = OnUserSignal;
    sigaction(SIGUSR1, &action, &s_previous_user[0]);
    sigaction(SIGUSR2, &action, &s_previous_user[1]);
    s_interrupt_installed = true;
}

void XoInterruptHandlerRemove() {
    if (!s_interrupt_installed) return;
    sigaction(SIGINT, &s_previous_interrupt, nullptr);
    sigaction(SIGUSR1, &s_previous_user[0], nullptr);
    sigaction(SIGUSR2, &s_previous_user[1], nullptr);
    s_interrupt_installed = false;
    // A count left over would make the first interrupt after a new installation look like a second
    // one and end the process.
    s_interrupts.store(0);
}

// Adds to the count without OnInterrupt's test for an earlier one, so repeated calls do not end
// the process. A real SIGINT before the next abort test does, as it finds the count above 0.
void XoInterruptRaise() {
    s_interrupts.fetch_add(1);
    XoNotifyWake();
}

// Shifting by 8 keeps the high byte: 65535 gives 255 and 32768 gives 128.
bool XoColorFormatRGB(const XoColor& colour, XoStringRef& r_string) {
    return XoStringFormat(r_string, "%d,%d,%d", colour.red >> 8, colour.green >> 8, colour.blue >> 8);
}

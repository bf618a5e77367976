// The display base class without windows: pending messages in a queue, waits that deliver them
// and give the deletion pool a level of their own, and the pending updates.
#include "runtime/display.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/deletion_pool.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "script/interpreter/variables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <thread>

XoDisplay* Xoscreen = nullptr;
uint8_t Xoabort = 0;

namespace {

uint32_t s_pending_updates = 0;

XoValueRef RetainOrNull(XoValueRef value) {
    return value != nullptr ? XoValueRetain(value) : nullptr;
}

using Clock = std::chrono::steady_clock;

// The slice of a wait between two polls of the abort key and the queue.
constexpr double kSliceSeconds = 0.01;

double Now() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

bool MakeParameter(XoValueRef value, XoParameter*& x_tail_link) {
    XoParameter* parameter = new (std::nothrow) XoParameter();
    if (parameter == nullptr) return false;
    parameter->setValue(value);
    x_tail_link = parameter;
    return true;
}

} // namespace

void XoPendingUpdatesRequest(uint32_t mask) {
    s_pending_updates |= mask;
}

uint32_t XoPendingUpdatesGet() {
    return s_pending_updates;
}

void XoPendingUpdatesFlush(uint32_t mask) {
    uint32_t due = s_pending_updates & mask;
    s_pending_updates &= ~due;
    if ((due & kXoPendingUpdateDeletions) != 0) XoDeletedObjectPool::drain();
    if ((due & kXoPendingUpdateScripts) != 0) XoScriptListsDropFlagged();
}

struct XoDisplay::Pending {
    XoObjectHandle target;
    XoNameRef message;
    XoValueRef first;
    XoValueRef second;
    double due;
    ~Pending() {
        XoValueRelease(message);
        XoValueRelease(first);
        XoValueRelease(second);
    }
};

XoDisplay::XoDisplay() = default;

XoDisplay::~XoDisplay() {
    for (Pending* pending : m_pending)
        delete pending;
}

void XoDisplay::armAbortPoll(double) {}

bool XoDisplay::addMessage(XoObject* object, XoNameRef message, XoValueRef first, XoValueRef second) {
    Pending* pending = new (std::nothrow) Pending{XoObjectHandle(object), XoValueRetainAs(message),
                                                  RetainOrNull(first), RetainOrNull(second), Now()};
    if (pending == nullptr) return false;
    m_pending.push_back(pending);
    return true;
}

bool XoDisplay::delayMessage(XoObject* object, XoNameRef message, double delay_ms) {
    cancelMessages(object, message);
    if (!addMessage(object, message, nullptr, nullptr)) return false;
    m_pending.back()->due += delay_ms / 1000.0;
    return true;
}

void XoDisplay::cancelMessages(XoObject* object, XoNameRef message) {
    std::erase_if(m_pending, [&](Pending* pending) {
        bool match = pending->target.refersTo(object) &&
                     (message == nullptr || XoNameIsEqualToCaseless(pending->message, message));
        if (match) delete pending;
        return match;
    });
}

uint32_t XoDisplay::deliverDueMessages() {
    uint32_t sent = 0;
    double now = Now();
    // A message delivered may post or cancel others: take one due entry at a time.
    for (;;) {
        auto due =
            std::find_if(m_pending.begin(), m_pending.end(), [now](Pending* p) { return p->due <= now; });
        if (due == m_pending.end()) return sent;
        Pending* pending = *due;
        m_pending.erase(due);
        XoObject* target = pending->target.get();
        if (target != nullptr) {
            XoParameter* parameters = nullptr;
            bool made = pending->first == nullptr || MakeParameter(pending->first, parameters);
            if (made && pending->second != nullptr && parameters != nullptr)
                made = MakeParameter(pending->second, parameters->next);
            if (made) target->sendMessage(pending->message, parameters, true, false, false);
            XoParameterListDelete(parameters);
            sent++;
        }
        delete pending;
    }
}

bool XoDisplay::waitFor(double seconds, bool dispatch, bool any_event) {
    XoDeletedObjectPool::push(dispatch);
    const double start = Now();
    bool interrupted = false;
    for (;;) {
        if (dispatch && deliverDueMessages() > 0 && any_event) break;
        if (pollAbortKey()) {
            interrupted = true;
            break;
        }
        double left = seconds - (Now() - start);
        if (!(left > 0)) break;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::fmin(left, kSliceSeconds)));
    }
    XoDeletedObjectPool::pop(dispatch);
    return interrupted;
}

bool XoHeadlessDisplay::parseColor(XoStringRef, XoColor&) {
    return false;
}

bool XoHeadlessDisplay::pollAbortKey() {
    bool pressed = m_abort;
    m_abort = false;
    return pressed;
}

bool XoScreenWaitFor(double seconds, bool dispatch, bool any_event) {
    if (Xoscreen != nullptr) return Xoscreen->waitFor(seconds, dispatch, any_event);
    XoDeletedObjectPool::push(dispatch);
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    XoDeletedObjectPool::pop(dispatch);
    return false;
}

bool XoScreenPollAbort() {
    return Xoscreen != nullptr && Xoscreen->pollAbortKey();
}

bool XoColorFormatRGB(const XoColor& colour, XoStringRef& r_string) {
    return XoStringFormat(r_string, "%d,%d,%d", colour.red >> 8, colour.green >> 8, colour.blue >> 8);
}

// A selection as a transport of the engine's clipboards (CLIPBOARD for the system clipboard,
// XdndSelection for the data of drags between programs): owning it with the engine's
// representations and answering other clients from them (TARGETS, TIMESTAMP, the types, the
// UTF-8 text under its other names, INCR for large data), and reading another client's
// data through a property of the transport's own window. A read waits a few seconds at
// most for each step and answers requests for the engine's own data meanwhile; the screen's
// other events stay queued for the main loop.
#include "platform/x11/x11_clipboard.h"

#include "platform/x11/x11_state_internal.h"
#include "services/clipboard/raw_clipboard.h"

#include "foundation/values/data.h"
#include "foundation/values/value_utilities.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

// How long a read waits for the other client's next step.
constexpr double kReadTimeout = 3.0;
// How long an incremental transfer to another client may stand still before it is dropped.
constexpr double kSendTimeout = 10.0;
// The most another client's data may hold (more is refused).
constexpr size_t kReadLimit = size_t(256) << 20;

// Seconds on the steady clock, so a change of the wall clock neither shortens nor stretches a
// time-out. Only differences between two calls mean anything.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One selection with its own hidden window. Events drive it: event() answers requests and records
// replies in the m_notified, m_new_value and m_time_known flags, while the reading methods clear a
// flag, send a request and let waitFor() run events until the flag is set. Because the flags are
// shared by all reads of the object, two reads must not overlap.
class X11Clipboard final : public XoClipboardTransport {
  public:
    X11Clipboard(XoX11ScreenState& state, const char* selection);
    ~X11Clipboard() override;

    bool offer(const std::vector<XoRawClipboardRep>& representations) override;
    void release() override;
    bool isOwner() override;
    bool readTypes(std::vector<std::string>& r_types) override;
    bool readData(const std::string& type, XoDataRef& r_data) override;
    void flush() override;

    // Takes the event when it is the clipboard's.
    bool event(XEvent& event);
    // The predicate for XCheckIfEvent. Xlib runs it while it walks the queue, so it may only look
    // at the event and must not call Xlib itself.
    static Bool IsOwnEvent(Display*, XEvent* event, XPointer self);
    bool isOwnEvent(const XEvent& event) const;
    Window window() const { return m_window; }
    // The next reads: UTF-8 text asked for under its MIME name, with the time of the request.
    void prepareRead(bool utf8_by_mime, Time time) {
        m_utf8_by_mime = utf8_by_mime;
        m_read_time = time;
    }

  private:
    struct Offered {
        Atom type;
        XoAutoRef<XoData> data;
    };
    // One incremental transfer to another client, told apart by requestor and property together.
    // The offset counts the bytes already written, last is the time of the latest step, and null
    // data marks a transfer that has ended and is to be erased.
    struct Sending {
        Window requestor;
        Atom property;
        Atom type;
        XoAutoRef<XoData> data;
        size_t offset;
        double last;
    };

    // Runs the clipboard's events until the condition holds; false after the time-out.
    bool waitFor(const std::function<bool()>& condition, double seconds);
    Time serverTime();
    // Converts the selection to a target into the clipboard's property and reads it (whole or
    // incrementally); false when refused, too large or not in time.
    bool convert(Atom target, std::string& r_bytes, Atom& r_type);
    bool readProperty(Atom property, bool remove, Atom& r_type, int& r_format, std::string& r_bytes);
    void answer(const XSelectionRequestEvent& request);
    bool serve(Window requestor, Atom property, Atom target);
    void sendNext(Sending& sending);
    const Offered* find(Atom target) const;

    Display* m_display;
    Window m_window = 0;
    Atom m_selection, m_targets, m_multiple, m_timestamp, m_incr, m_utf8, m_text, m_mime_utf8, m_mime_plain,
        m_property, m_time_property, m_manager, m_save_targets;
    std::vector<Offered> m_offered;
    bool m_owned = false;
    Time m_owned_time = CurrentTime;
    // Kept apart from m_offered: losing the selection or offering new data clears or replaces
    // m_offered but leaves running transfers in place.
    std::vector<Sending> m_sending;
    size_t m_chunk = 256 * 1024;
    // The reply a read waits for.
    bool m_notified = false;
    // None after a notification means that the owner refused the conversion.
    Atom m_notified_property = None;
    bool m_new_value = false;
    bool m_time_known = false;
    Time m_time = CurrentTime;
    // The other client offers UTF-8 text only under its MIME name.
    bool m_utf8_by_mime = false;
    // The time a conversion names (a drop's own time for the drag's data).
    Time m_read_time = CurrentTime;
    bool m_is_clipboard = false;
};

// CLIPBOARD (the system clipboard), XdndSelection (the data of drags between programs), PRIMARY
// (the selection clipboard).
X11Clipboard* s_clipboard = nullptr;
X11Clipboard* s_drag = nullptr;
X11Clipboard* s_primary = nullptr;

X11Clipboard::X11Clipboard(XoX11ScreenState& state, const char* selection) : m_display(state.display) {
    // Property events on this window are what serverTime() and incremental reads wait for; without
    // the mask both would only time out.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    m_window = XCreateWindow(m_display, state.root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                             CopyFromParent, CWEventMask, &attributes);
    const char* names[] = {selection,     "TARGETS",           "MULTIPLE",     "TIMESTAMP",
                           "INCR",        "UTF8_STRING",       "TEXT",         "text/plain;charset=utf-8",
                           "text/plain",  "TARVISH_CLIPBOARD", "TARVISH_TIME", "CLIPBOARD_MANAGER",
                           "SAVE_TARGETS"};
    Atom atoms[13] = {};
    // The order of the names is the order of the indices below, so a new name needs its place in
    // both, and the count 13 in both places.
    XInternAtoms(m_display, const_cast<char**>(names), 13, False, atoms);
    m_selection = atoms[0];
    m_is_clipboard = std::strcmp(selection, "CLIPBOARD") == 0;
    m_targets = atoms[1];
    m_multiple = atoms[2];
    m_timestamp = atoms[3];
    m_incr = atoms[4];
    m_utf8 = atoms[5];
    m_text = atoms[6];
    m_mime_utf8 = atoms[7];
    m_mime_plain = atoms[8];
    m_property = atoms[9];
    m_time_property = atoms[10];
    m_manager = atoms[11];
    m_save_targets = atoms[12];
    // The extended size is 0 when the server lacks big requests. Sizes are in units of 4 bytes: a
    // limit of 65535 gives 65535 * 4 - 1024 = 261116 bytes, a little under the 262144 a chunk
    // starts with. The 1024 bytes leave room for the request's header.
    long max_request = XExtendedMaxRequestSize(m_display);
    if (max_request == 0) max_request = XMaxRequestSize(m_display);
    m_chunk = std::min<size_t>(m_chunk, size_t(max_request) * 4 - 1024);
}

X11Clipboard::~X11Clipboard() {
    // Stops the property events asked for on other clients' windows in serve(). The display must
    // still be open here.
    for (Sending& sending : m_sending)
        XSelectInput(m_display, sending.requestor, NoEventMask);
    if (m_window != 0) XDestroyWindow(m_display, m_window);
}

// Looks at the event without taking it. A property event also counts when it is on the window of a
// requestor with a running transfer, because its deletions ask for the next piece.
bool X11Clipboard::isOwnEvent(const XEvent& event) const {
    switch (event.type) {
    case SelectionRequest:
        return event.xselectionrequest.owner == m_window;
    case SelectionClear:
        return event.xselectionclear.window == m_window;
    case SelectionNotify:
        return event.xselection.requestor == m_window;
    case PropertyNotify:
        if (event.xproperty.window == m_window) return true;
        return std::any_of(m_sending.begin(), m_sending.end(), [&](const Sending& sending) {
            return sending.requestor == event.xproperty.window;
        });
    default:
        return false;
    }
}

Bool X11Clipboard::IsOwnEvent(Display*, XEvent* event, XPointer self) {
    return reinterpret_cast<X11Clipboard*>(self)->isOwnEvent(*event) ? True : False;
}

bool X11Clipboard::event(XEvent& event) {
    if (!isOwnEvent(event)) return false;
    switch (event.type) {
    case SelectionRequest:
        answer(event.xselectionrequest);
        break;
    // Another client took the selection, so the representations are of no more use and are let go.
    case SelectionClear:
        if (event.xselectionclear.selection == m_selection) {
            m_owned = false;
            m_offered.clear();
        }
        break;
    // Only noted here; the method that sent the request is inside waitFor() and looks at the flag
    // when this returns.
    case SelectionNotify:
        m_notified = true;
        m_notified_property = event.xselection.property;
        break;
    case PropertyNotify:
        if (event.xproperty.window == m_window) {
            if (event.xproperty.atom == m_time_property) {
                m_time = event.xproperty.time;
                // Deleting the property raises an event too, and convert() deletes it itself, so
                // only a new value counts as a piece that has arrived.
                m_time_known = true;
            } else if (event.xproperty.atom == m_property && event.xproperty.state == PropertyNewValue) {
                m_new_value = true;
            }
            break;
        }
        // A requestor took a piece of an incremental transfer: the next one goes.
        if (event.xproperty.state == PropertyDelete) {
            for (size_t i = 0; i < m_sending.size(); i++) {
                Sending& sending = m_sending[i];
                if (sending.requestor != event.xproperty.window || sending.property != event.xproperty.atom)
                    continue;
                sendNext(sending);
                // The erase makes the reference and the index stale, which is why the loop ends
                // right after it.
                if (sending.data.get() == nullptr) m_sending.erase(m_sending.begin() + std::ptrdiff_t(i));
                break;
            }
        }
        break;
    default:
        break;
    }
    // Transfers that stood still too long are given up.
    double now = Now();
    // There is no timer: the age of the transfers is checked whenever an event of this transport
    // has been handled.
    std::erase_if(m_sending, [&](const Sending& sending) { return now - sending.last > kSendTimeout; });
    return true;
}

// XCheckIfEvent removes only this transport's events and leaves the others queued in their order.
// The condition is tested before the deadline, so a reply that has already arrived counts even
// when the time is up. Handlers run inside this call, so m_offered and m_sending may have changed
// when it returns.
bool X11Clipboard::waitFor(const std::function<bool()>& condition, double seconds) {
    double deadline = Now() + seconds;
    int descriptor = ConnectionNumber(m_display);
    for (;;) {
        // Sends the buffered requests and reads what has arrived without blocking. Without the
        // flush the request being waited for might still sit in the output buffer.
        XEventsQueued(m_display, QueuedAfterFlush);
        XEvent event;
        while (XCheckIfEvent(m_display, &event, IsOwnEvent, reinterpret_cast<XPointer>(this)))
            this->event(event);
        if (condition()) return true;
        double left = deadline - Now();
        if (left <= 0) return false;
        pollfd ready{descriptor, POLLIN, 0};
        // Sleeps in steps of about 50 ms: with 3 s left the time is 51 ms, and with 0.4 ms left it
        // is 1 ms. The added 1 keeps the last stretch from spinning with a time of 0.
        poll(&ready, 1, int(std::min(left, 0.05) * 1000) + 1);
    }
}

Time X11Clipboard::serverTime() {
    // A property change of the clipboard's own window tells the server's time.
    m_time_known = false;
    // Appending nothing leaves the property's contents alone but still raises a PropertyNotify,
    // which carries the server's time. When it does not come in time, CurrentTime stands in.
    XChangeProperty(m_display, m_window, m_time_property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    if (!waitFor([&] { return m_time_known; }, kReadTimeout)) return CurrentTime;
    return m_time;
}

void X11Clipboard::release() {
    m_offered.clear();
    // The server is asked as well because m_owned stays true until the SelectionClear is handled;
    // giving the selection up without asking could take it from a newer owner.
    if (m_owned && XGetSelectionOwner(m_display, m_selection) == m_window)
        XSetSelectionOwner(m_display, m_selection, None, m_owned_time);
    m_owned = false;
    XFlush(m_display);
}

// Offers the representations that hold data, each under its type's atom. The set is built aside
// and replaces m_offered only when the server confirms the ownership, so a refused offer leaves
// the earlier one as it was.
bool X11Clipboard::offer(const std::vector<XoRawClipboardRep>& representations) {
    std::vector<Offered> offered;
    for (const XoRawClipboardRep& rep : representations) {
        if (rep.data.get() == nullptr) continue;
        offered.push_back({XInternAtom(m_display, rep.type.c_str(), False), rep.data});
    }
    // A real server time is needed here: answer() compares the time of each request with it, and
    // TIMESTAMP reports it.
    Time time = serverTime();
    XSetSelectionOwner(m_display, m_selection, m_window, time);
    // XSetSelectionOwner returns no result of its own, and the server ignores a time older than
    // the last change, so the owner is asked for. No event is handled between here and the new
    // m_offered, so no request meets the old set.
    if (XGetSelectionOwner(m_display, m_selection) != m_window) return false;
    m_offered = std::move(offered);
    m_owned = true;
    m_owned_time = time;
    return true;
}

bool X11Clipboard::isOwner() {
    return m_owned && XGetSelectionOwner(m_display, m_selection) == m_window;
}

// Reads a property of the transport's own window in parts of up to 4 MB. False means that it does
// not exist, that the call failed or that it passes kReadLimit; then the property is not removed,
// even with `remove`.
bool X11Clipboard::readProperty(Atom property, bool remove, Atom& r_type, int& r_format,
                                std::string& r_bytes) {
    r_bytes.clear();
    long offset = 0;
    for (;;) {
        unsigned char* data = nullptr;
        unsigned long count = 0, after = 0;
        if (XGetWindowProperty(m_display, m_window, property, offset, 1L << 20, False, AnyPropertyType,
                               &r_type, &r_format, &count, &after, &data) != Success)
            return false;
        if (r_type == None) {
            if (data != nullptr) XFree(data);
            return false;
        }
        // Xlib hands 32-bit items over as longs.
        size_t unit = r_format == 32 ? sizeof(long) : r_format == 16 ? sizeof(short) : 1;
        // The size on the wire differs from the size in memory where a long has 8 bytes: three
        // atoms add 24 bytes to r_bytes but are 12 bytes on the wire.
        size_t wire = size_t(r_format / 8) * count;
        if (r_bytes.size() + count * unit > kReadLimit) {
            XFree(data);
            return false;
        }
        r_bytes.append(reinterpret_cast<const char*>(data), count * unit);
        XFree(data);
        // The offset counts units of 4 bytes. For 5000000 bytes of format 8 the first part holds
        // 4194304, so the offset becomes 1048576 and 805696 bytes remain. A part that is not the
        // last is a multiple of 4, so the division loses nothing.
        offset += long(wire / 4);
        if (after == 0 || wire == 0) break;
    }
    // For an incremental transfer this deletion is also the signal for the next piece, so it comes
    // only after the whole property has been read.
    if (remove) XDeleteProperty(m_display, m_window, property);
    return true;
}

bool X11Clipboard::convert(Atom target, std::string& r_bytes, Atom& r_type) {
    // A value left by an earlier read that timed out must not be taken for this reply.
    XDeleteProperty(m_display, m_window, m_property);
    // Cleared before the request goes out, or an old notification would end the wait at once.
    m_notified = false;
    XConvertSelection(m_display, m_selection, target, m_property, m_window, m_read_time);
    if (!waitFor([&] { return m_notified; }, kReadTimeout) || m_notified_property == None) return false;
    int format = 0;
    m_new_value = false;
    if (!readProperty(m_property, false, r_type, format, r_bytes)) return false;
    if (r_type != m_incr) {
        XDeleteProperty(m_display, m_window, m_property);
        XFlush(m_display);
        return true;
    }
    // Incremental: each deletion of the property asks for the next piece; an empty piece ends.
    r_bytes.clear();
    // The event for the INCR property itself must not pass for the first piece. The owner writes
    // that piece only after the deletion below, so the flag is cleared before it.
    m_new_value = false;
    XDeleteProperty(m_display, m_window, m_property);
    for (;;) {
        // The time-out starts again for each piece, so a large transfer may take longer than 3 s
        // in all as long as it keeps moving.
        if (!waitFor([&] { return m_new_value; }, kReadTimeout)) return false;
        m_new_value = false;
        std::string piece;
        int piece_format = 0;
        if (!readProperty(m_property, true, r_type, piece_format, piece)) return false;
        XFlush(m_display);
        if (piece.empty()) return true;
        // readProperty() limits one piece only; this limits the sum of them.
        if (r_bytes.size() + piece.size() > kReadLimit) return false;
        r_bytes += piece;
    }
}

// Lists the types the owner offers, without the service targets such as TARGETS and without
// duplicates. No owner gives an empty list and true; false means that the owner did not answer in
// time. It also decides how readData() asks for UTF-8 text, so it comes before readData() for the
// same selection.
bool X11Clipboard::readTypes(std::vector<std::string>& r_types) {
    r_types.clear();
    m_utf8_by_mime = false;
    Window owner = XGetSelectionOwner(m_display, m_selection);
    if (owner == None) return true;
    std::string bytes;
    Atom type = None;
    XDeleteProperty(m_display, m_window, m_property);
    m_notified = false;
    XConvertSelection(m_display, m_selection, m_targets, m_property, m_window, CurrentTime);
    if (!waitFor([&] { return m_notified; }, kReadTimeout)) return false;
    int format = 0;
    if (m_notified_property == None || !readProperty(m_property, true, type, format, bytes) || format != 32) {
        // An owner that lists no targets is asked for text.
        r_types = {"UTF8_STRING"};
        return true;
    }
    // readProperty() left each 32-bit item as a long, so the items are counted and copied out by
    // sizeof(long).
    std::vector<Atom> atoms(bytes.size() / sizeof(long));
    for (size_t i = 0; i < atoms.size(); i++) {
        long value = 0;
        std::memcpy(&value, bytes.data() + i * sizeof(long), sizeof(long));
        atoms[i] = Atom(value);
    }
    bool utf8 = false, mime = false;
    for (Atom atom : atoms) {
        if (atom == None || atom == m_targets || atom == m_multiple || atom == m_timestamp ||
            atom == m_save_targets)
            continue;
        char* name = XGetAtomName(m_display, atom);
        if (name == nullptr) continue;
        std::string text(name);
        XFree(name);
        if (std::find(r_types.begin(), r_types.end(), text) != r_types.end()) continue;
        utf8 = utf8 || atom == m_utf8;
        mime = mime || atom == m_mime_utf8;
        r_types.push_back(std::move(text));
    }
    // An owner that lists only "text/plain;charset=utf-8" is shown with "UTF8_STRING" in front of
    // it. The flag makes readData() turn that name back into the MIME one, which the owner knows.
    if (mime && !utf8) {
        r_types.insert(r_types.begin(), "UTF8_STRING");
        m_utf8_by_mime = true;
    }
    return true;
}

bool X11Clipboard::readData(const std::string& type, XoDataRef& r_data) {
    Atom target = XInternAtom(m_display, type.c_str(), False);
    if (target == m_utf8 && m_utf8_by_mime) target = m_mime_utf8;
    std::string bytes;
    Atom got = None;
    if (!convert(target, bytes, got)) return false;
    // The cast to uint32_t keeps the size, since convert() gives at most kReadLimit, 268435456
    // bytes.
    return XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                 r_data);
}

void X11Clipboard::flush() {
    // A clipboard manager keeps the data when the engine ends.
    if (!m_is_clipboard || !isOwner() || XGetSelectionOwner(m_display, m_manager) == None) return;
    m_notified = false;
    // While this waits, event() answers the manager's own requests for the types and the data, so
    // the offer must still be in place. The reply names another selection but this window, which
    // is enough for m_notified.
    XConvertSelection(m_display, m_manager, m_save_targets, None, m_window, m_owned_time);
    waitFor([&] { return m_notified; }, kReadTimeout);
}

const X11Clipboard::Offered* X11Clipboard::find(Atom target) const {
    for (const Offered& offered : m_offered)
        if (offered.type == target) return &offered;
    return nullptr;
}

// Writes the answer for one target into the requestor's property. True means that something was
// written there, the whole data or the start of an incremental transfer; false leaves the property
// alone, and answer() then refuses.
bool X11Clipboard::serve(Window requestor, Atom property, Atom target) {
    if (target == m_targets) {
        // Xlib takes items of format 32 as longs whatever their size, so an array of 32-bit
        // integers would be misread where long has 8 bytes.
        std::vector<long> atoms = {long(m_targets), long(m_timestamp)};
        for (const Offered& offered : m_offered)
            atoms.push_back(long(offered.type));
        if (find(m_utf8) != nullptr) {
            atoms.push_back(long(m_mime_utf8));
            atoms.push_back(long(m_text));
            if (find(XA_STRING) == nullptr) atoms.push_back(long(XA_STRING));
        }
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
        return true;
    }
    if (target == m_timestamp) {
        long time = long(m_owned_time);
        XChangeProperty(m_display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        return true;
    }
    // The UTF-8 text answers its other names; Latin-1 text is had from it when not offered.
    const Offered* offered = find(target);
    Atom type = target;
    if (offered == nullptr && (target == m_mime_utf8 || target == m_text)) {
        offered = find(m_utf8);
        // The reply names the type the data really has, not the alias it was asked for by.
        type = m_utf8;
    }
    if (offered == nullptr && target == m_mime_plain) {
        offered = find(XA_STRING);
        type = XA_STRING;
    }
    if (offered == nullptr) return false;
    std::span<const uint8_t> bytes = XoDataGetSpan(offered->data.get());
    // Data of exactly one chunk still goes whole. With a chunk of 262144 bytes, 600000 bytes go as
    // 262144, 262144 and 75712, then an empty piece.
    if (bytes.size() <= m_chunk) {
        XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace, bytes.data(),
                        int(bytes.size()));
        return true;
    }
    // Large data goes in pieces: the requestor deletes the property for each next one.
    XSelectInput(m_display, requestor, PropertyChangeMask);
    long size = long(bytes.size());
    XChangeProperty(m_display, requestor, property, m_incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    // Only the size has been sent so far, so the offset is 0; event() sends the first piece when
    // the requestor deletes the property.
    m_sending.push_back({requestor, property, type, offered->data, 0, Now()});
    return true;
}

void X11Clipboard::sendNext(Sending& sending) {
    std::span<const uint8_t> bytes = XoDataGetSpan(sending.data.get());
    // At the end of the data the offset equals the size and the count is 0, which writes the empty
    // piece that tells the requestor to stop.
    size_t count = std::min(m_chunk, bytes.size() - sending.offset);
    XChangeProperty(m_display, sending.requestor, sending.property, sending.type, 8, PropModeReplace,
                    bytes.data() + sending.offset, int(count));
    sending.last = Now();
    if (count == 0) {
        // The empty piece was the last.
        XSelectInput(m_display, sending.requestor, NoEventMask);
        // Marks the transfer as ended; event() sees the null data and erases the entry, since
        // erasing it here would pull it from under the caller.
        sending.data.reset();
    }
    sending.offset += count;
    XFlush(m_display);
}

// Every request gets a reply, since the requestor waits for one; a property of None in it is the
// refusal. The data is written before the reply is sent, because the requestor reads the property
// as soon as it hears.
void X11Clipboard::answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Obsolete clients name no property: the target stands for it.
    Atom property = request.property != None ? request.property : request.target;
    // A request from before the selection was taken is meant for an earlier owner: with an owned
    // time of 5000, one at 4000 is refused and one at 5000 is answered. CurrentTime on either side
    // cannot be compared and passes.
    bool current = request.time == CurrentTime || m_owned_time == CurrentTime || request.time >= m_owned_time;
    // serve() stands last because it writes to the requestor's window, which must not happen for a
    // request that is to be refused.
    if (request.selection == m_selection && m_owned && current && request.target != m_multiple &&
        serve(request.requestor, property, request.target))
        reply.property = property;
    XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(m_display);
}

} // namespace

// Does nothing while the system transport exists. Each transport is registered only when its
// allocation succeeded, so one that failed leaves the others working.
void XoX11ClipboardAttach(XoX11ScreenState& state) {
    if (s_clipboard != nullptr) return;
    s_clipboard = new (std::nothrow) X11Clipboard(state, "CLIPBOARD");
    if (s_clipboard != nullptr) XoClipboardSetSystemTransport(s_clipboard);
    s_drag = new (std::nothrow) X11Clipboard(state, "XdndSelection");
    if (s_drag != nullptr) XoClipboardSetDragTransport(s_drag);
    s_primary = new (std::nothrow) X11Clipboard(state, "PRIMARY");
    if (s_primary != nullptr) XoClipboardSetSelectionTransport(s_primary);
}

// Takes each transport out of the clipboard service before deleting it, so the service keeps no
// pointer to a deleted object, and leaves a transport that was set in its place alone. It must run
// while the display is open, as the destructors call Xlib.
void XoX11ClipboardDetach(XoX11ScreenState&) {
    if (s_primary != nullptr) {
        if (XoClipboardGetSelectionTransport() == s_primary) XoClipboardSetSelectionTransport(nullptr);
        delete s_primary;
        s_primary = nullptr;
    }
    if (s_drag != nullptr) {
        if (XoClipboardGetDragTransport() == s_drag) XoClipboardSetDragTransport(nullptr);
        delete s_drag;
        s_drag = nullptr;
    }
    if (s_clipboard == nullptr) return;
    if (XoClipboardGetSystemTransport() == s_clipboard) XoClipboardSetSystemTransport(nullptr);
    delete s_clipboard;
    s_clipboard = nullptr;
}

// The transports are tried in turn and the first that takes the event ends the search; false
// leaves it to the caller.
bool XoX11ClipboardEvent(XoX11ScreenState&, XEvent& event) {
    return (s_clipboard != nullptr && s_clipboard->event(event)) ||
           (s_drag != nullptr && s_drag->event(event)) || (s_primary != nullptr && s_primary->event(event));
}

// Only tells whose event it is; nothing is answered and no flag changes.
bool XoX11ClipboardIsOwnEvent(const XEvent& event) {
    return (s_clipboard != nullptr && s_clipboard->isOwnEvent(event)) ||
           (s_drag != nullptr && s_drag->isOwnEvent(event)) ||
           (s_primary != nullptr && s_primary->isOwnEvent(event));
}

// 0 while there is no drag transport, so the caller has to expect that.
unsigned long XoX11DragSelectionWindow() {
    return s_drag != nullptr ? s_drag->window() : 0;
}

// To be called after any readTypes() of the drag transport, which clears the UTF-8 flag. The time
// stays in force for later reads until the next call.
void XoX11DragSelectionPrepareRead(bool utf8_by_mime, unsigned long time) {
    if (s_drag != nullptr) s_drag->prepareRead(utf8_by_mime, Time(time));
}

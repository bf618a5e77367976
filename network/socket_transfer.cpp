// Moving the bytes of sockets: the read and write queues, the read buffer, read and write
// readiness, satisfying reads by count, terminator or end of stream, the blocking and the
// message forms, and the readiness dispatch of the main loop's poll.
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "network/host_resolve.h"
#include "network/network_properties.h"
#include "network/secure_channel.h"
#include "network/socket.h"
#include "network/socket_messages.h"
#include "objects/object.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"

#include <arpa/inet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace {

// Moves bytes between socket descriptors and the queues each socket keeps for reads and writes.
// One turn is XoSocketsPollPrepare, the poll itself, then XoSocketsPollDispatch on the same
// vector, with s_polled tying each appended descriptor to its socket. Readiness leads to
// readReady, which fills the buffer and lets deliverReads post finished requests, and to
// writeReady, which drains the write queue. The blocking forms of XoSocketRead and XoSocketWrite
// set the socket's busy flag, wait in slices and take their own request off the queue. Their
// failures are told through "the result".
uint64_t s_readiness = 0;
// The most a stream socket reads at one readiness.
constexpr size_t kReadAhead = 1u << 20;
// The sockets of the descriptors the last prepare appended, in their order.
std::vector<XoSocket*> s_polled;

double Now() {
    return XoSystemGetCurrentTime();
}

// Taken anew whenever bytes move, so the timeout measures silence and not the whole transfer: with
// 10 seconds allowed and bytes moving at second 8, the request runs until second 18.
double Deadline() {
    return Now() + XoNetworkSocketTimeoutSeconds();
}

// For ECONNREFUSED, the head "Error " and the tail " on socket", this gives "Error 10061 on
// socket".
std::string ErrorText(const char* format_head, int error, const char* tail) {
    return std::string(format_head) + std::to_string(XoSocketErrorNumber(error)) + tail;
}

// Errors that mean "try again at a later readiness". ENOTCONN is among them, so a transfer tried
// before the connection stands does not close the socket.
bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOTCONN || error == EINTR;
}

// The bytes of the head request, off the front of the buffer: a read up to a single line feed
// drops the carriage return before it.
std::string TakeHead(XoSocket* socket) {
    // The caller must have had true from readRequestReady just before, since that call settles
    // request.count. The request itself stays at the head; removing it is the caller's part.
    XoSocketReadRequest& request = socket->reads.front();
    size_t count = std::min<size_t>(request.count, socket->buffered());
    std::string bytes(socket->bufferData(), count);
    socket->consume(count);
    // "ab\r\n" becomes "ab\n": the erase starts at 4 - 2 = 2 and takes one character. A terminator
    // of "\r\n" leaves both characters in place.
    if (request.has_terminator && request.terminator == "\n" && bytes.size() >= 2 &&
        bytes.compare(bytes.size() - 2, 2, "\r\n") == 0)
        bytes.erase(bytes.size() - 2, 1);
    return bytes;
}

bool StringOfBytes(const std::string& bytes, XoStringRef& r_string) {
    return XoStringCreateWithNativeChars(bytes.data(), static_cast<uint32_t>(bytes.size()), r_string);
}

// The text of a wait that ends without data, or null while the wait goes on.
bool WaitSlice() {
    // Any readiness or message ends the slice; an interrupt ends the wait.
    return XoScreenWaitFor(Xoscreen != nullptr ? 0.25 : 0.001, false, true);
}

} // namespace

void XoSocketPost(const XoObjectHandle& target, XoNameRef message, std::initializer_list<std::string> texts) {
    XoObject* object = target.get();
    if (object == nullptr || message == nullptr || Xoscreen == nullptr) return;
    XoParameter* parameters = nullptr;
    // Points at the link to fill next, first the list head and then the last parameter's next, so
    // the parameters keep the order of the texts.
    XoParameter** tail = &parameters;
    for (const std::string& text : texts) {
        XoAutoRef<XoString> value;
        auto* parameter = new (std::nothrow) XoParameter();
        // The new parameter is not linked yet, so it is deleted apart from the list. One failed
        // allocation drops the whole message; the target never gets a shortened one.
        if (parameter == nullptr || !StringOfBytes(text, value.out())) {
            delete parameter;
            XoParameterListDelete(parameters);
            return;
        }
        parameter->setValue(value.get());
        *tail = parameter;
        tail = &parameter->next;
    }
    Xoscreen->addMessageWithId(object, message, Now(), parameters);
}

void XoSocketPostClosed(XoSocket* socket) {
    // The flag is set before posting, so a later call does nothing even when this post finds no
    // owner or no display.
    if (socket->closed_reported) return;
    socket->closed_reported = true;
    XoSocketPost(socket->owner, XoNAME("socketClosed"), {socket->name});
}

int XoSocketErrorNumber(int error) {
    struct Row {
        int error;
        int number;
    };
    // On Linux EAGAIN equals EWOULDBLOCK and so reports 10035 too. An errno without a row, such as
    // ENOENT, comes back unchanged as 2.
    static constexpr Row kRows[] = {
        {EINTR, 10004},        {EBADF, 10009},        {EACCES, 10013},          {EFAULT, 10014},
        {EINVAL, 10022},       {EMFILE, 10024},       {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},
        {EALREADY, 10037},     {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},
        {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {EOPNOTSUPP, 10045},
        {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
        {ENETUNREACH, 10051},  {ENETRESET, 10052},    {ECONNABORTED, 10053},    {ECONNRESET, 10054},
        {ENOBUFS, 10055},      {EISCONN, 10056},      {ENOTCONN, 10057},        {EPIPE, 10058},
        {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061}, {EHOSTDOWN, 10064},       {EHOSTUNREACH, 10065},
    };
    for (const Row& row : kRows)
        if (row.error == error) return row.number;
    return error;
}

bool XoResultIsEmptyText() {
    XoValueRef value = XoResultFetchValue();
    // No value at all counts as empty. The type is tested before the cast, so a number or another
    // kind of value is never read as a string.
    return value == nullptr || (XoValueGetTypeCode(value) == kXoValueTypeCodeString &&
                                XoStringIsEmpty(static_cast<XoStringRef>(value)));
}

// Zero keeps the socket out of the next poll. The answer depends on the queues, so it is worked
// out afresh at each prepare.
short XoSocket::wantedEvents() const {
    if (!hasHandle() || resolve_state == kXoSocketResolving || resolve_state == kXoSocketResolveFailed)
        return 0;
    // A connect that finishes, well or badly, shows as writability; writeReady then finds out
    // which it was.
    if (!connected) return POLLOUT;
    short events = 0;
    // A stream with no read request does not ask for POLLIN, so unread data does not wake the poll
    // again and again. A datagram peer shares its parent's descriptor and leaves the reading to
    // the parent.
    if (!closing && !shared_handle && (listening || datagram || !reads.empty())) events |= POLLIN;
    // The peer's close is watched for as long as the connection lives, as a close event is.
    if (!closing && !shared_handle && !listening && !datagram) events |= POLLRDHUP;
    // Asked for even while closing, because writeReady closes the handle once the queue is empty.
    if (!writes.empty()) events |= POLLOUT;
    return static_cast<short>(events | XoSecureChannelWantedEvents(this));
}

// Returns the count taken, which may be less than asked, -1 to try again later, or -2 for a
// failure. On the plain path -2 comes with the error text already set.
long XoSocket::sendBytes(const char* bytes, size_t count, bool through_channel) {
    if (through_channel) return XoSecureChannelSend(this, bytes, count);
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE; without it SIGPIPE would by default
    // end the process.
    ssize_t sent = ::send(handle, bytes, count, MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<long>(sent);
    if (WouldBlock(errno)) return -1;
    setError(ErrorText("Error ", errno, " on socket"));
    return -2;
}

// Same codes as sendBytes, with 0 for the end of the stream. The plain path leaves errno for the
// caller to save.
long XoSocket::receiveBytes(char* bytes, size_t count) {
    if (secure) return XoSecureChannelReceive(this, bytes, count);
    ssize_t received = ::recv(handle, bytes, count, 0);
    if (received >= 0) return static_cast<long>(received);
    if (WouldBlock(errno)) return -1;
    // Read failures are told by the caller (errno kept), which knows whether the read was the
    // engine's own.
    return -2;
}

// Handles one readiness, or one read the engine posted itself, by kind of socket: datagram,
// listener, secure stream whose end was already seen, then ordinary stream. It can close the
// socket, so callers test hasHandle() again afterwards.
void XoSocket::readReady() {
    if (datagram && hasHandle()) {
        int pending = 0;
        if (ioctl(handle, FIONREAD, &pending) != 0 || pending < 0) pending = 0;
        // The extra byte keeps the buffer from being empty: 0 pending gives 1 byte, 512 gives 513.
        // An empty datagram can thus still be received.
        std::string bytes(std::min(pending, 65535) + 1, '\0');
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        ssize_t received =
            recvfrom(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
        if (received < 0) {
            if (WouldBlock(errno)) {
                read_posted = false;
                return;
            }
            setError(ErrorText("Error ", errno, " on socket"));
            closeAndReport();
            return;
        }
        bytes.resize(static_cast<size_t>(received));
        // Without a message or a living owner the datagram has already left the kernel's queue and
        // is dropped here.
        if (message != nullptr && owner.isValid()) {
            std::string from = XoAddressWithPortToString(sender);
            // The first datagram from an unknown address makes a peer socket named after it, so
            // that scripts can write back to that name. At the peer limit, or when the table
            // refuses the peer, the datagram is still posted below.
            if (listening && XoSocketFindQuietly(from) == nullptr && peers < kXoDatagramPeerLimit) {
                XoSocket* peer = XoSocketCreate();
                if (peer != nullptr) {
                    peer->name = from;
                    peer->datagram = true;
                    // Tells wantedEvents not to ask for input on the borrowed descriptor, and
                    // SendDatagram to use peer_address.
                    peer->shared_handle = true;
                    peer->connected = true;
                    peer->handle = handle;
                    peer->owner = owner;
                    peer->parent = this;
                    peer->peer_address = sender;
                    if (XoSocketTableAdd(peer))
                        peers++;
                    else
                        delete peer;
                }
            }
            // The parameters are the sender, the data and the receiving socket's name.
            XoSocketPost(owner, message, {from, bytes, name});
        }
        read_posted = false;
        activity = true;
        return;
    }
    if (listening) {
        acceptConnection();
        activity = true;
        return;
    }
    // The end was noted in an earlier turn, behind the last bytes. Closing comes before
    // deliverReads because readRequestReady finishes a short read with "eof" only once the handle
    // is gone.
    if (hasHandle() && secure_end_seen) {
        closeAndReport();
        read_posted = false;
        deliverReads();
        return;
    }
    if (hasHandle()) {
        size_t wanted = 65536;
        if (!secure) {
            int pending = 0;
            // At least 1 byte is asked for even with nothing pending, as the receive is what tells
            // the end of the stream (0) from a failure.
            if (ioctl(handle, FIONREAD, &pending) != 0 || pending < 1) pending = 1;
            wanted = std::min(static_cast<size_t>(pending), kReadAhead);
        }
        // The request is cut to the room left in the buffer. A full buffer leaves 0, and the
        // socket is closed with an error.
        if (buffered() + wanted > kXoSocketBufferLimit) wanted = kXoSocketBufferLimit - buffered();
        if (wanted == 0) {
            setError("Out of memory");
            closeAndReport();
            return;
        }
        long received = -2;
        if (!receiveIntoBuffer(wanted, received)) {
            setError("Out of memory");
            closeAndReport();
            return;
        }
        // Saved at once, since the calls that follow may change errno before the error text is
        // built.
        int failure = errno;
        if (received > 0) {
            // Take what has arrived, up to a megabyte, so that a reader gets large pieces: a
            // secure channel hands out one record at a time, and a plain socket's pending count
            // grows while the first piece is taken. A plain socket's end or failure is told
            // again at the next readiness; a secure channel's end (its close alert, or a
            // failure) that comes right behind the last bytes is not, and is kept for the next
            // turn, when the readers of those bytes have had them.
            size_t taken = static_cast<size_t>(received);
            // Starts as "nothing more", so when the loop makes no receive, no end is noted for a
            // secure channel.
            long more = -1;
            wanted = std::max<size_t>(wanted, 65536);
            // The limit is tested before each piece, so the total may pass a megabyte by part of
            // the last piece.
            while (hasHandle() && taken < kReadAhead && receiveIntoBuffer(wanted, more) && more > 0)
                taken += static_cast<size_t>(more);
            if (secure && (more == 0 || more == -2)) secure_end_seen = true;
            // Only the head request gets more time; the ones behind it keep their own deadlines.
            if (!reads.empty()) reads.front().deadline = Deadline();
        } else if (!read_posted && received != -1) {
            // The end of the stream takes no text; a failed receive tells its number.
            if (received == -2 && !has_error) setError(ErrorText("Error ", failure, " reading socket"));
            closeAndReport();
            read_posted = false;
            deliverReads();
            return;
        }
    }
    read_posted = false;
    deliverReads();
}

// Looks at the head request alone, so requests finish in the order they were made. True means
// request.count now holds the bytes to take; "the result" may have been set to "eof" on the way.
bool XoSocket::readRequestReady() {
    if (reads.empty()) return false;
    XoSocketReadRequest& request = reads.front();
    size_t available = buffered();
    if (request.has_terminator) {
        // An empty terminator never waits: it takes whatever is buffered, even nothing.
        if (request.terminator.empty()) {
            request.count = static_cast<uint32_t>(available);
            if (!hasHandle()) XoResultSetCString("eof");
            return true;
        }
        // A terminator beginning with character 4 is not searched for, so such a read runs to the
        // end of the stream.
        if (request.terminator[0] != '\4') {
            std::string_view data(bufferData(), available);
            // The search starts at the front of the buffer each time, so a terminator split
            // between two receives is found. In "ab\ncd" a line feed is found at 2, and the count
            // becomes 3 with the terminator included.
            size_t found = data.find(request.terminator);
            if (found != std::string_view::npos) {
                request.count = static_cast<uint32_t>(found + request.terminator.size());
                return true;
            }
        }
    } else if (request.count == 0) {
        // A count of 0 asks for whatever has arrived, but at least one byte.
        if (available > 0) {
            request.count = static_cast<uint32_t>(available);
            if (!hasHandle()) XoResultSetCString("eof");
            return true;
        }
        return false;
    } else if (available >= request.count) {
        return true;
    }
    // After a clean end the request takes what is left: asked for 100 with 40 buffered, it gets 40
    // and "eof". After an error it stays unfinished, and a blocking reader reports the error text
    // instead.
    if (hasHandle() || has_error) return false;
    request.count = static_cast<uint32_t>(available);
    XoResultSetCString("eof");
    return true;
}

void XoSocket::deliverReads() {
    // A blocking read or write is under way. A blocking reader takes its bytes itself, and must
    // not find its request handed out here.
    if (busy) return;
    bool delivered = false;
    while (readRequestReady()) {
        std::string bytes = TakeHead(this);
        // Owner and message are copied out first, because pop_front destroys the request that
        // holds them. The added reference to the name is given back after the post.
        XoObjectHandle reader = reads.front().owner;
        XoNameRef reply = XoSocketRetainName(reads.front().message.get());
        reads.pop_front();
        XoSocketPost(reader, reply, {name, bytes});
        XoValueRelease(reply);
        delivered = true;
        activity = true;
    }
    // socketClosed comes after the last byte was handed out.
    if (delivered && buffered() == 0 && !hasHandle() && !has_error && !closing) XoSocketPostClosed(this);
}

// Finishes a pending connection first, then sends from the head of the queue until the kernel or
// the channel takes no more.
void XoSocket::writeReady() {
    if (!hasHandle()) return;
    if (!connected) {
        int failure = 0;
        socklen_t length = sizeof failure;
        // SO_ERROR holds the outcome of a connect that finished in the background; 0 means the
        // connection stands.
        if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure != 0) {
            setError(ErrorText("Error ", failure, " on socket"));
            closeAndReport();
            return;
        }
        // The message given at opening is posted once and then cleared, so later writability does
        // not announce the connection again.
        if (message != nullptr && owner.isValid()) {
            XoSocketPost(owner, message, {name});
            activity = true;
            XoValueRelease(message);
            message = nullptr;
        }
        connected = true;
    }
    while (!writes.empty()) {
        XoSocketWriteRequest& request = writes.front();
        // A request with no bytes skips the send and counts as finished at once.
        if (request.sent < request.bytes.size()) {
            long sent = sendBytes(request.bytes.data() + request.sent, request.bytes.size() - request.sent,
                                  request.secure);
            // The request stays at the head with its offset. If 60 of 100 bytes were taken, the
            // next writability goes on from byte 60.
            if (sent == -1) return;
            if (sent < 0) {
                closeAndReport();
                return;
            }
            request.sent += static_cast<size_t>(sent);
            request.deadline = Deadline();
        }
        if (request.sent < request.bytes.size()) return;
        // A request without a message belongs to a blocking XoSocketWrite, which removes it. Until
        // then the writes queued behind it wait.
        if (request.message.get() == nullptr) {
            // The blocking writer waits for it; it has been sent whatever comes next (the peer
            // may close at once, taking the request with the handle).
            blocking_write_sent = true;
            return;
        }
        XoObjectHandle writer = request.owner;
        XoNameRef reply = XoSocketRetainName(request.message.get());
        writes.pop_front();
        XoSocketPost(writer, reply, {name});
        XoValueRelease(reply);
        activity = true;
    }
    // Reached with an empty queue, so a socket being closed first sends what was written to it.
    if (closing) closeHandle();
}

// True only with r_data set. False covers failures, told in "the result", and also the forms that
// answer later by message.
bool XoSocketRead(XoSocket* socket, XoObject* reader, uint32_t count, const std::string* terminator,
                  XoNameRef message, XoStringRef& r_data) {
    // A datagram socket queues no request: this sets who gets each later datagram, and under which
    // message. The new name is retained before the old one is released, in case both are the same.
    if (socket->datagram) {
        XoNameRef kept = XoSocketRetainName(message);
        XoValueRelease(socket->message);
        socket->message = kept;
        socket->owner.assign(reader);
        return false;
    }
    if (socket->listening) {
        XoResultSetCString("can't read from this socket");
        return false;
    }
    // The buffer never holds more than the limit on purpose, so a larger count could not be met.
    if (terminator == nullptr && count > kXoSocketBufferLimit) {
        XoResultSetCString("Out of memory");
        return false;
    }
    XoSocketReadRequest* request = nullptr;
    try {
        socket->reads.emplace_back();
        request = &socket->reads.back();
        request->count = count;
        if (terminator != nullptr) {
            request->has_terminator = true;
            request->terminator = *terminator;
        }
    } catch (const std::bad_alloc&) {
        XoResultSetCString("Out of memory");
        return false;
    }
    // The request's address serves as its identity from here on, for the head test and the removal
    // below.
    request->deadline = Deadline();
    request->owner.assign(reader);
    request->message.reset(XoSocketRetainName(message));
    if (message != nullptr) {
        // Read without waiting: a read is attempted at the next poll even with nothing new.
        socket->read_posted = true;
        socket->activity = true;
        socket->deliverReads();
        // deliverReads may have left "eof" in the result; the message form returns with the result
        // empty.
        XoResultClear();
        return false;
    }
    // With busy set, the readReady below fills the buffer but deliverReads hands nothing out.
    socket->busy = true;
    socket->readReady();
    const char* ending = nullptr;
    std::string bytes;
    bool done = false;
    // An interrupt that is already pending wins over data that is already buffered.
    if (XoScreenWaitFor(0, false, false)) ending = "interrupted";
    while (ending == nullptr && !done) {
        // Data is tried before the error and the closed handle, so bytes that arrived ahead of a
        // close still reach the reader.
        if (&socket->reads.front() == request && socket->readRequestReady()) {
            bytes = TakeHead(socket);
            done = true;
        } else if (socket->has_error) {
            ending = socket->error.c_str();
        } else if (!socket->hasHandle()) {
            ending = "eof";
        } else if (Now() > request->deadline) {
            ending = "timeout";
        } else if (WaitSlice()) {
            ending = "interrupted";
        }
    }
    // A copy is kept because ending may point into socket->error.
    std::string ending_text = ending != nullptr ? ending : "";
    // Searched by address, so a request that has already left the queue is simply not found. It
    // goes before busy is cleared, as deliverReads could otherwise serve it.
    for (auto it = socket->reads.begin(); it != socket->reads.end(); ++it)
        if (&*it == request) {
            socket->reads.erase(it);
            break;
        }
    socket->busy = false;
    if (!done) {
        XoResultSetCString(ending_text.c_str());
        return false;
    }
    return StringOfBytes(bytes, r_data);
}

// Sends one datagram: a peer of a listening socket to the address of its name, others on their
// connection.
void SendDatagram(XoSocket* socket, const std::string& bytes, const XoObjectHandle& writer,
                  XoNameRef message) {
    // Starting at -1 makes a socket without a handle report the same text as a failed send.
    ssize_t sent = -1;
    if (socket->shared_handle) {
        if (socket->hasHandle())
            sent =
                sendto(socket->handle, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                       reinterpret_cast<const sockaddr*>(&socket->peer_address), sizeof socket->peer_address);
    } else if (socket->hasHandle()) {
        sent = ::send(socket->handle, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    if (sent < 0) {
        XoResultSetCString("error sending datagram");
        return;
    }
    if (message != nullptr) {
        XoSocketPost(writer, message, {socket->name});
        socket->activity = true;
    }
}

void XoSocketFlushDatagrams(XoSocket* socket) {
    while (!socket->writes.empty()) {
        // Each datagram leaves the queue before it is sent, so one that fails is not tried again.
        XoSocketWriteRequest request = std::move(socket->writes.front());
        socket->writes.pop_front();
        SendDatagram(socket, request.bytes, request.owner, request.message.get());
    }
}

// Problems of a blocking write are told in "the result". With a message the call returns without
// waiting, and writeReady posts the message when the last byte is taken.
void XoSocketWrite(const std::string& bytes, XoSocket* socket, XoObject* writer, XoNameRef message) {
    XoObjectHandle writer_handle(writer);
    // A datagram socket whose host is still being looked up sends once it is connected.
    if (socket->datagram && socket->resolve_state != kXoSocketResolving) {
        SendDatagram(socket, bytes, writer_handle, message);
        return;
    }
    XoSocketWriteRequest* request = nullptr;
    try {
        socket->writes.emplace_back();
        request = &socket->writes.back();
        request->bytes = bytes;
    } catch (const std::bad_alloc&) {
        // A request that exists at this point is one whose bytes could not be copied; it is taken
        // back so that no empty write is sent.
        if (request != nullptr) socket->writes.pop_back();
        XoResultSetCString("Out of memory");
        return;
    }
    request->deadline = Deadline();
    request->owner = writer_handle;
    request->message.reset(XoSocketRetainName(message));
    // Settled when the write is queued: text written before the socket became secure still goes
    // out plain.
    request->secure = socket->secure;
    if (socket->datagram) return;
    if (message != nullptr) {
        // An unconnected socket must wait for the poll: writeReady would take the lack of an error
        // for a finished connection and send too early.
        if (socket->connected) socket->writeReady();
        return;
    }
    socket->busy = true;
    // Cleared before writeReady, which may send everything and set it at once.
    socket->blocking_write_sent = false;
    if (socket->connected) socket->writeReady();
    const char* ending = nullptr;
    for (;;) {
        // Tested first, so a peer that closes right after taking the bytes does not turn a
        // finished write into an error.
        if (socket->blocking_write_sent) break;
        if (socket->has_error) {
            ending = socket->error.c_str();
            break;
        }
        if (!socket->hasHandle()) {
            ending = "socket closed";
            break;
        }
        if (Now() > request->deadline) {
            ending = "timeout";
            break;
        }
        if (WaitSlice()) {
            ending = "interrupted";
            break;
        }
    }
    std::string ending_text = ending != nullptr ? ending : "";
    // writeReady leaves this request in the queue, so it is removed here whether it was sent,
    // failed or timed out.
    for (auto it = socket->writes.begin(); it != socket->writes.end(); ++it)
        if (&*it == request) {
            socket->writes.erase(it);
            break;
        }
    socket->busy = false;
    if (ending != nullptr) XoResultSetCString(ending_text.c_str());
    // The next queued write goes on.
    if (socket->connected && socket->hasHandle()) socket->writeReady();
}

// Appends one descriptor for each socket that wants events and returns whether any socket was
// active since the last prepare.
bool XoSocketsPollPrepare(std::vector<pollfd>& x_descriptors) {
    std::vector<XoSocket*>& table = XoSocketTable();
    bool activity = false;
    XoSocketsDispatchBegin();
    // The reads the engine asked for, and what closed sockets still hold for their readers.
    for (size_t i = 0; i < table.size(); i++) {
        XoSocket* socket = table[i];
        if ((socket->read_posted && !socket->busy) || (socket->secure_end_seen && socket->hasHandle()))
            socket->readReady();
        else if (!socket->hasHandle() && !socket->reads.empty())
            socket->deliverReads();
    }
    XoSocketsDispatchEnd();
    // Filled after the dispatch guard has ended, so it lists the table as it stands for the coming
    // poll.
    s_polled.clear();
    for (XoSocket* socket : table) {
        // Tested after the reads above, so what they posted counts in this turn.
        if (socket->activity) {
            activity = true;
            socket->activity = false;
        }
        short events = socket->wantedEvents();
        if (events == 0) continue;
        x_descriptors.push_back(pollfd{socket->handle, events, 0});
        // Pushed together with the descriptor, so the entry at first + k always belongs to
        // s_polled[k].
        s_polled.push_back(socket);
    }
    return activity;
}

// first is the size the vector had before the prepare appended to it: with first at 2, entry 2
// belongs to s_polled[0].
void XoSocketsPollDispatch(const std::vector<pollfd>& descriptors, size_t first) {
    XoSocketsDispatchBegin();
    // No socket leaves the table between the prepare and the end of the dispatch.
    for (size_t i = first; i < descriptors.size() && i - first < s_polled.size(); i++) {
        const pollfd& entry = descriptors[i];
        XoSocket* socket = s_polled[i - first];
        // Handling an earlier entry may have closed this socket; its old readiness is then passed
        // over.
        if (entry.revents == 0 || socket->handle != entry.fd) continue;
        s_readiness++;
        // A busy socket is left out here, so its error surfaces through the read or write path
        // below.
        if ((entry.revents & (POLLERR | POLLNVAL)) != 0 && !socket->busy) {
            int error = 0;
            socklen_t length = sizeof error;
            if (socket->hasHandle() &&
                getsockopt(socket->handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0)
                socket->setError(ErrorText("Error ", error, " on socket"));
            else
                socket->setError("select error");
            socket->closeAndReport();
            continue;
        }
        if (!socket->connected) {
            // POLLERR matters here for a busy socket, which skipped the branch above; writeReady
            // then fetches the failure of the connect.
            if ((entry.revents & (POLLOUT | POLLERR | POLLHUP)) != 0) socket->writeReady();
            continue;
        }
        // A pending handshake takes any readiness; once it is done, the queues move.
        if (socket->secure && (socket->secure_state & kXoSecureConnectPending) != 0 && socket->hasHandle()) {
            // False means the handshake failed. While it is still going on, the queues must not
            // move.
            if (!XoSecureChannelHandshake(socket)) {
                socket->closeAndReport();
                continue;
            }
            if ((socket->secure_state & kXoSecureEstablished) == 0) continue;
            if (!socket->writes.empty()) socket->writeReady();
            if (!socket->reads.empty() && socket->hasHandle()) socket->readReady();
            continue;
        }
        if ((entry.revents & (POLLIN | POLLHUP | POLLRDHUP)) != 0 && socket->hasHandle()) {
            // Worked out before readReady, as that call may close the socket and change its state.
            bool closed = (entry.revents & (POLLHUP | POLLRDHUP)) != 0 && socket->reads.empty() &&
                          !socket->listening && !socket->datagram;
            socket->readReady();
            // The peer closed while no read was pending: what it sent waits in the buffer.
            if (closed) {
                // Reads on until a pass adds nothing, so the close does not lose data still held
                // by the kernel. A readReady that meets the end closes the socket itself and ends
                // the loop.
                while (socket->hasHandle()) {
                    size_t before = socket->buffered();
                    socket->readReady();
                    if (socket->buffered() == before) break;
                }
                if (socket->hasHandle()) socket->closeAndReport();
            }
        }
        // The read above may have closed the handle, so it is tested again.
        if ((entry.revents & POLLOUT) != 0 && socket->hasHandle()) socket->writeReady();
    }
    XoSocketsDispatchEnd();
}

uint64_t XoSocketsReadinessCount() {
    return s_readiness;
}

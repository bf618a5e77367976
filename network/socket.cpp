// The socket object and table: opening, resolving and connecting, listening, accepting,
// closing, the reports to the owner and the timeout scan. Moving bytes is socket_transfer.cpp.
#include "network/socket.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "network/host_resolve.h"
#include "network/network_properties.h"
#include "network/secure_channel.h"
#include "network/socket_messages.h"
#include "objects/object.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace {

// Owns its sockets: XoSocketTableRemove is where an entry is both erased and deleted. Adding
// appends at the end, so the order is that of creation.
std::vector<XoSocket*> s_table;
XoObjectHandle s_request_library;
// Counts up from 1 and is not reused, so the default serial 0 of a bare XoSocket matches no socket
// made by XoSocketCreate.
uint64_t s_next_serial = 1;
// While the poll dispatches, the scan leaves dead sockets in the table (the dispatch holds
// pointers to them).
uint32_t s_dispatching = 0;

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (XoNativeCharLowercase(static_cast<uint8_t>(a[i])) !=
            XoNativeCharLowercase(static_cast<uint8_t>(b[i])))
            return false;
    return true;
}

// Lets a lookup that finishes late find its socket without holding a pointer that may be dangling
// by then. Null means that the socket is gone or was not put in the table.
XoSocket* FindBySerial(uint64_t serial) {
    for (XoSocket* socket : s_table)
        if (socket->serial == serial) return socket;
    return nullptr;
}

// A non-blocking IPv4 socket with close-on-exec; datagram sockets get SO_BROADCAST as set.
int CreateHandle(bool datagram) {
    int handle = ::socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle >= 0 && datagram) {
        int broadcast = XoNetworkAllowsBroadcasts() ? 1 : 0;
        setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof broadcast);
    }
    return handle;
}

// Binds to the local address asked for (or the default interface) and connects; every failure
// becomes the socket's error text and is reported.
bool BindAndConnect(XoSocket* socket, const sockaddr_in& destination) {
    // Leaving the resolving state matters to the timeout scan: it keeps a socket without a handle
    // while it is resolving, and may drop it afterwards.
    socket->resolve_state = kXoSocketConnecting;
    if (!socket->hasHandle()) return true;
    // The error text is set before the close, because closeAndReport chooses socketError over
    // socketClosed by has_error. The text stays in the socket, where XoSocketOpen reads it for the
    // script's result.
    auto fail = [socket](const char* text) {
        socket->setError(text);
        socket->closeAndReport();
        return false;
    };
    std::string host;
    uint16_t port = 0;
    bool has_port = false;
    if (socket->has_local_address && !XoHostPortParse(socket->local_address, host, port, has_port))
        return fail("error parsing the local host and port");
    if (host.empty()) host = XoNetworkDefaultInterfaceText();
    bool bind_local = !host.empty() || has_port;
    if (bind_local) {
        if (host.empty()) host = "0.0.0.0";
        if (!has_port) port = 0;
        sockaddr_in local{};
        if (!XoHostResolveToSockaddr(host, port, local)) return fail("can't resolve local host and port");
        int reuse = 1;
        if (setsockopt(socket->handle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0)
            return fail("can't use the local port");
        if (bind(socket->handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
            return fail("can't bind to local host and port");
    }
    // On a non-blocking stream socket EINPROGRESS is the normal answer: the connect goes on in the
    // background, so true means "started", not "connected".
    if (connect(socket->handle, reinterpret_cast<const sockaddr*>(&destination), sizeof destination) != 0 &&
        errno != EINPROGRESS && errno != EAGAIN)
        return fail("can't connect to host");
    return true;
}

// Carries the serial rather than the socket's address, since the socket can be deleted while the
// lookup is still running. Either OnResolved or OnResolveCancelled frees the record.
struct ResolveContext {
    uint64_t serial;
    uint16_t port;
};

void OnResolved(void* record, bool success, const std::vector<in_addr>& addresses) {
    auto* context = static_cast<ResolveContext*>(record);
    XoSocket* socket = FindBySerial(context->serial);
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(context->port);
    // The port is already copied into the destination, so the record can go here, ahead of the
    // several returns below.
    delete context;
    if (socket == nullptr) return;
    // The close came before the answer. Moving on from the resolving state is what allows the
    // timeout scan to drop the socket; nothing is connected or reported.
    if (socket->closing || !socket->hasHandle()) {
        socket->resolve_state = kXoSocketClosedWhileResolving;
        return;
    }
    if (success && !addresses.empty()) {
        destination.sin_addr = addresses.front();
        if (BindAndConnect(socket, destination) && socket->datagram) XoSocketFlushDatagrams(socket);
        return;
    }
    socket->resolve_state = kXoSocketResolveFailed;
    socket->setError("can't resolve hostname");
    socket->closeAndReport();
}

void OnResolveCancelled(void* record) {
    delete static_cast<ResolveContext*>(record);
}

} // namespace

// Answers null when memory runs out. The socket is not in the table yet and belongs to the caller.
XoSocket* XoSocketCreate() {
    auto* socket = new (std::nothrow) XoSocket();
    if (socket != nullptr) socket->serial = s_next_serial++;
    return socket;
}

// Closing the handle comes first because, for a listening datagram socket, it also clears the
// parent pointer of its peers. A peer destroyed later then does not touch the freed parent; one
// destroyed earlier takes itself off the parent's count.
XoSocket::~XoSocket() {
    closeHandle();
    XoValueRelease(message);
    if (parent != nullptr && parent->peers > 0) parent->peers--;
}

// Handing out bytes only moves the start index, which saves shifting the buffer at each read. The
// prefix is cut once it is over 65536 bytes and over half of the buffer: with 70000 of 100000
// bytes consumed, 30000 move to the front, while 70000 of 1000000 stay put. A cut thus moves fewer
// bytes than it frees. Pointers from bufferData() do not survive a call.
void XoSocket::consume(size_t count) {
    m_buffer_start += std::min(count, buffered());
    if (m_buffer_start == m_buffer.size()) {
        m_buffer.clear();
        m_buffer_start = 0;
    } else if (m_buffer_start > 65536 && m_buffer_start > m_buffer.size() / 2) {
        m_buffer.erase(0, m_buffer_start);
        m_buffer_start = 0;
    }
}

bool XoSocket::append(const char* bytes, size_t count) {
    // The limit counts unread bytes only; the consumed prefix still in the string is left out.
    if (buffered() + count > kXoSocketBufferLimit) return false;
    try {
        m_buffer.append(bytes, count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool XoSocket::receiveIntoBuffer(size_t count, long& r_received) {
    // This is the full string length, consumed prefix included, because new bytes go behind
    // everything stored. The buffer grows by count, then shrinks to what came: with 100 used, a
    // count of 50 and 20 received, it ends at 120. An answer of 0, -1 or -2 puts it back to 100.
    size_t used = m_buffer.size();
    if (buffered() + count > kXoSocketBufferLimit) return false;
    try {
        m_buffer.resize(used + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    r_received = receiveBytes(m_buffer.data() + used, count);
    m_buffer.resize(used + (r_received > 0 ? static_cast<size_t>(r_received) : 0));
    return true;
}

// Also gives the memory back, which clear() alone need not do.
void XoSocket::clearBuffer() {
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_buffer_start = 0;
}

void XoSocket::setError(const std::string& text) {
    has_error = true;
    error = text;
}

// Can be called repeatedly: without a handle it only drops the queued writes. A datagram peer
// merely forgets the shared descriptor, which stays open for its listening socket.
void XoSocket::closeHandle() {
    writes.clear();
    if (!hasHandle()) return;
    if (!shared_handle) {
        // Must precede the close, since the closing alert travels over this descriptor.
        XoSecureChannelShutdown(this);
        ::close(handle);
        // The peers of a listening datagram socket share its handle: they lose it too.
        if (listening && datagram)
            for (XoSocket* peer : s_table)
                if (peer->parent == this) {
                    peer->handle = -1;
                    peer->parent = nullptr;
                }
    }
    XoSecureChannelFree(this);
    handle = -1;
}

void XoSocket::closeAndReport() {
    bool script_closed = closing;
    closeHandle();
    // A blocking read or write is waiting on this socket and reports the outcome itself; the
    // handle is closed by now all the same.
    if (busy) return;
    // A close the script asked for tells nothing.
    if (!script_closed) {
        if (has_error) {
            XoSocketPost(owner, XoNAME("socketError"), {name, error});
        } else {
            // With unread bytes left, socketClosed is not posted yet, and the timeout scan keeps
            // the socket in the table while buffered() is above 0. An error, in contrast, is
            // posted at once.
            if (buffered() > 0) return;
            XoSocketPostClosed(this);
        }
    }
    activity = true;
}

void XoSocket::acceptConnection() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int accepted = accept4(handle, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted < 0) return;
    // With the owner gone, the connection is still accepted and then closed, so it does not stay
    // in the kernel's queue and keep the listening socket ready.
    XoSocket* connection = owner.isValid() ? XoSocketCreate() : nullptr;
    if (connection == nullptr) {
        ::close(accepted);
        return;
    }
    // A closed connection whose data is still unread keeps its name, which holds the number its
    // descriptor had; the kernel may give that number to this connection. It then moves to a
    // number that no name holds, so that every connection's name is its own.
    std::string address = XoAddressToString(peer.sin_addr) + ":";
    while (XoSocketFindQuietly(address + std::to_string(accepted)) != nullptr) {
        // Asks for the lowest free descriptor above the current one, so the number rises on each
        // turn: if the name with 12 is taken, the next try is 13 or higher. The duplicate refers
        // to the same open connection, so closing the old number does not end it and the
        // non-blocking mode carries over. Close-on-exec belongs to the descriptor and has to be
        // asked for again.
        int moved = fcntl(accepted, F_DUPFD_CLOEXEC, accepted + 1);
        ::close(accepted);
        if (moved < 0) {
            delete connection;
            return;
        }
        accepted = moved;
    }
    connection->name = address + std::to_string(accepted);
    connection->owner = owner;
    connection->connected = true;
    connection->handle = accepted;
    connection->connect_deadline = XoSystemGetCurrentTime() + XoNetworkSocketTimeoutSeconds();
    if (!XoSocketTableAdd(connection)) {
        // The handle is already assigned, so the destructor closes the accepted descriptor.
        delete connection;
        return;
    }
    if (message != nullptr) XoSocketPost(owner, message, {connection->name, name});
    activity = true;
}

std::vector<XoSocket*>& XoSocketTable() {
    return s_table;
}

bool XoSocketTableAdd(XoSocket* socket) {
    if (s_table.size() >= kXoSocketTableLimit) return false;
    try {
        s_table.push_back(socket);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Erases before deleting, so that the destructor's walk through the table for peers does not meet
// the socket being destroyed. Later indexes shift down by one. It does not look at s_dispatching;
// the timeout scan does that before calling.
void XoSocketTableRemove(size_t index) {
    XoSocket* socket = s_table[index];
    s_table.erase(s_table.begin() + static_cast<ptrdiff_t>(index));
    delete socket;
}

// Without a message the name is resolved before the handle is made, and the connect is started
// before returning. With one, the lookup runs in the background and OnResolved goes on from there.
// The socket returned is not in the table: the caller must add it before the lookup answers,
// because OnResolved finds it by serial in the table and otherwise drops the answer.
XoSocket* XoSocketOpen(const std::string& name, const std::string* local_address, bool datagram,
                       XoObject* owner, XoNameRef message, bool secure, bool verify,
                       const std::string& host) {
    // The failure paths below test for an empty result to see whether a helper has left its own
    // text, so an old result must not linger.
    XoResultClear();
    sockaddr_in destination{};
    if (message == nullptr && !XoSocketAddressResolveSync(name, destination)) {
        // A host that has no address says so (the parser already set its own texts).
        if (XoResultIsEmptyText()) XoResultSetCString("can't resolve hostname");
        return nullptr;
    }
    int handle = CreateHandle(datagram);
    if (handle < 0) {
        XoSystemSetErrno(errno);
        XoResultSetCString("can't create socket");
        return nullptr;
    }
    XoSocket* socket = XoSocketCreate();
    if (socket == nullptr) {
        ::close(handle);
        XoResultSetCString("can't create socket");
        return nullptr;
    }
    socket->name = name;
    socket->datagram = datagram;
    // A datagram socket has no connection to wait for; marked connected, it is exempt from the
    // connect deadline.
    socket->connected = datagram;
    socket->handle = handle;
    socket->owner.assign(owner);
    socket->message = XoSocketRetainName(message);
    socket->connect_deadline = XoSystemGetCurrentTime() + XoNetworkSocketTimeoutSeconds();
    if (local_address != nullptr) {
        socket->has_local_address = true;
        socket->local_address = *local_address;
    }
    socket->secure = secure;
    if (secure) socket->secure_state |= kXoSecureConnectPending;
    socket->verify = verify;
    if (verify) socket->secure_host = host;
    if (message != nullptr) {
        std::string host_text;
        uint16_t port = 80;
        bool has_port = false;
        auto* context = new (std::nothrow) ResolveContext{socket->serial, 80};
        // The parser gets the name up to the "|": "host:8080|3" is read as "host:8080". Without a
        // port, 80 is used. On these failures deleting the socket also closes its handle.
        if (context == nullptr ||
            !XoHostPortParse(name.substr(0, name.find('|')), host_text, port, has_port) ||
            host_text.empty()) {
            delete context;
            delete socket;
            if (XoResultIsEmptyText()) XoResultSetCString("can't resolve hostname");
            return nullptr;
        }
        context->port = has_port ? port : 80;
        socket->resolve_state = kXoSocketResolving;
        if (!XoResolveHostNameAsync(host_text, OnResolved, OnResolveCancelled, context)) {
            // When the lookup could not be started, the record is still this function's to free.
            delete context;
            delete socket;
            XoResultSetCString("can't resolve hostname");
            return nullptr;
        }
        return socket;
    }
    if (!BindAndConnect(socket, destination)) {
        XoResultSetCString(socket->has_error ? socket->error.c_str() : "can't connect to host");
        delete socket;
        return nullptr;
    }
    return socket;
}

XoSocket* XoSocketListen(uint16_t port, XoObject* owner, XoNameRef message, bool datagram, bool secure) {
    XoResultClear();
    int handle = CreateHandle(datagram);
    if (handle < 0) {
        XoSystemSetErrno(errno);
        XoResultSetCString("can't create socket");
        return nullptr;
    }
    // Without a default interface the address stays INADDR_ANY, which listens on every interface.
    int reuse = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    std::string interface_text = XoNetworkDefaultInterfaceText();
    if (!interface_text.empty() && !XoHostResolveToSockaddr(interface_text, port, address)) {
        ::close(handle);
        XoResultSetCString("can't resolve network interface");
        return nullptr;
    }
    if (setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        (!datagram && ::listen(handle, SOMAXCONN) != 0)) {
        // The text is made before the handle is closed, as close may change errno.
        std::string text = "Error " + std::to_string(XoSocketErrorNumber(errno)) + " on socket";
        ::close(handle);
        XoResultSetCString(text.c_str());
        return nullptr;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        ::close(handle);
        XoResultSetCString("can't get bound port");
        return nullptr;
    }
    XoSocket* socket = XoSocketCreate();
    if (socket == nullptr) {
        ::close(handle);
        XoResultSetCString("can't create socket");
        return nullptr;
    }
    // The name is the port really bound, not the one asked for: with port 0, if the kernel picks
    // 49152, the socket is named "49152". As with XoSocketOpen, adding it to the table is left to
    // the caller.
    socket->name = std::to_string(ntohs(bound.sin_port));
    socket->listening = true;
    socket->connected = true;
    socket->datagram = datagram;
    socket->secure = secure;
    socket->handle = handle;
    socket->owner.assign(owner);
    socket->message = XoSocketRetainName(message);
    return socket;
}

// Pending reads and received data are dropped at once, but queued writes keep the handle open so
// that they can still go out. The closing flag makes closeAndReport silent later on.
void XoSocketRequestClose(XoSocket* socket) {
    socket->reads.clear();
    socket->clearBuffer();
    socket->closing = true;
    if (socket->writes.empty()) socket->closeHandle();
}

// The scan can remove sockets, so the index is good only until the next scan or removal.
bool XoIOFindSocket(const std::string& name, size_t& r_index) {
    XoIOCheckSockets(XoSystemGetCurrentTime());
    for (size_t i = 0; i < s_table.size(); i++)
        if (SameName(s_table[i]->name, name)) {
            r_index = i;
            return true;
        }
    return false;
}

// Skips the timeout scan, so a lookup neither destroys sockets nor posts messages.
// acceptConnection relies on this while it picks a name.
XoSocket* XoSocketFindQuietly(const std::string& name) {
    for (XoSocket* socket : s_table)
        if (SameName(socket->name, name)) return socket;
    return nullptr;
}

// Answers at most 60 seconds ahead, or sooner when a deadline of a watched socket comes first. An
// expired deadline does not end the request: it is moved to now plus the interval, so
// socketTimeout repeats as long as the wait goes on. With an interval of 10, a deadline of 100
// seen at 101 becomes 111.
double XoIOCheckSockets(double now) {
    double next = now + 60;
    const double interval = XoNetworkSocketTimeoutSeconds();
    for (size_t i = 0; i < s_table.size();) {
        XoSocket* socket = s_table[i];
        // A socket is dead when nobody waits on it, its handle is closed, its data is read and no
        // lookup is running. Each condition protects a use that is still to come, such as data
        // left after the remote end closed.
        if (!socket->busy && !socket->hasHandle() && socket->buffered() == 0 &&
            socket->resolve_state != kXoSocketResolving && s_dispatching == 0) {
            XoSocketTableRemove(i);
            continue;
        }
        // Advances only past sockets that stay; after a removal the same index already holds the
        // next one.
        i++;
        if (socket->busy || socket->listening) continue;
        bool expired = false;
        bool connecting = !socket->connected && socket->hasHandle();
        if (connecting && now > socket->connect_deadline) {
            expired = true;
            socket->connect_deadline = now + interval;
        }
        // Only the head of each queue is timed. Several deadlines that expire in one pass still
        // give one socketTimeout.
        if (!socket->writes.empty() && now > socket->writes.front().deadline) {
            expired = true;
            socket->writes.front().deadline = now + interval;
        }
        if (!socket->reads.empty() && now > socket->reads.front().deadline) {
            expired = true;
            socket->reads.front().deadline = now + interval;
        }
        if (expired) XoSocketPost(socket->owner, XoNAME("socketTimeout"), {socket->name});
        // The connect deadline counts too, so that a connect that hangs is told in time.
        if (connecting) next = std::min(next, socket->connect_deadline);
        if (!socket->writes.empty()) next = std::min(next, socket->writes.front().deadline);
        if (!socket->reads.empty()) next = std::min(next, socket->reads.front().deadline);
    }
    return next;
}

void XoSocketsCloseForObject() {
    if (s_table.empty()) return;
    XoIOCheckSockets(XoSystemGetCurrentTime());
    // closeAndReport does not take sockets out of the table itself; the closed ones leave in a
    // later scan.
    for (XoSocket* socket : s_table)
        if (!socket->owner.isValid() && socket->hasHandle()) socket->closeAndReport();
}

void XoSocketsShutdown() {
    // Taking the last entry each time needs no shifting and does not depend on s_dispatching.
    while (!s_table.empty())
        XoSocketTableRemove(s_table.size() - 1);
    s_request_library.clear();
}

bool XoSocketsKeepAlive() {
    // Lookups are counted apart from the table.
    if (XoResolvePendingCount() > 0) return true;
    if (s_table.empty()) return false;
    XoIOCheckSockets(XoSystemGetCurrentTime());
    XoObject* library = s_request_library.get();
    // With no request library set, any socket left after the scan keeps the run going.
    for (const XoSocket* socket : s_table)
        if (library == nullptr || !socket->owner.refersTo(library)) return true;
    return false;
}

void XoSocketsSetRequestLibrary(XoObject* library) {
    s_request_library.assign(library);
}

namespace {

// The address of one end of the socket's handle (getsockname or getpeername).
bool EndAddress(const XoSocket* socket, int (*query)(int, sockaddr*, socklen_t*), std::string& r_address) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (!socket->hasHandle() || query(socket->handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        r_address.clear();
        return false;
    }
    r_address = XoAddressToString(address.sin_addr);
    return true;
}

} // namespace

bool XoSocketGetLocalAddress(const XoSocket* socket, std::string& r_address) {
    return EndAddress(socket, getsockname, r_address);
}

bool XoSocketGetPeerAddress(const XoSocket* socket, std::string& r_address) {
    // A datagram peer shares its listening socket's handle: its peer is the address it was made for.
    if (socket->shared_handle) {
        r_address = XoAddressToString(socket->peer_address.sin_addr);
        return true;
    }
    return EndAddress(socket, getpeername, r_address);
}

// A counter rather than a flag, so dispatches may nest: the scan removes sockets again only when
// each begin has met its end.
void XoSocketsDispatchBegin() {
    s_dispatching++;
}

void XoSocketsDispatchEnd() {
    s_dispatching--;
}

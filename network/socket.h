// Sockets: the socket object and the table of open sockets, opening, connecting, listening,
// accepting and closing, moving bytes through the read and write queues, and the readiness
// dispatch on the main loop's poll.
//
// Everything runs on the main thread. Sockets are non-blocking; the system interface's poll
// asks the table which descriptors to watch (XoSocketsPollPrepare) and hands back what became
// ready (XoSocketsPollDispatch). A connected stream socket is watched for reading only while a
// read is pending, so unread data waits in the kernel. Everything a socket tells a script is a
// pending message for its owner, delivered by the main loop; an owner that no longer exists
// silently loses its messages. A blocking read or write waits in the engine's wait loop, which
// keeps the rest of the engine running.
//
// Memory is bounded: a socket buffers at most kXoSocketBufferLimit received bytes (beyond it
// the socket fails with "Out of memory"), and a listening datagram socket keeps at most
// kXoDatagramPeerLimit peer sockets (datagrams of further senders still arrive by message).
#pragma once

#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "objects/object_handle.h"

#include <netinet/in.h>
#include <poll.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class XoExecContext;
class XoObject;
struct XoSecureChannel;

inline constexpr uint32_t kXoSocketBufferLimit = 64u << 20;
inline constexpr uint32_t kXoDatagramPeerLimit = 1024;
// The most sockets the table holds at once.
inline constexpr uint32_t kXoSocketTableLimit = 65535;

struct XoSocketReadRequest {
    // With a terminator the count is not used; once satisfied, the bytes to hand out.
    uint32_t count = 0;
    bool has_terminator = false;
    std::string terminator;
    double deadline = 0;
    XoObjectHandle owner;
    XoAutoRef<XoName> message;
};

struct XoSocketWriteRequest {
    double deadline = 0;
    XoObjectHandle owner;
    XoAutoRef<XoName> message;
    std::string bytes;
    size_t sent = 0;
    bool secure = false;
};

// The resolve states of a client socket.
enum : uint32_t {
    kXoSocketResolveNone = 0,
    kXoSocketResolving = 1,
    kXoSocketConnecting = 2,
    kXoSocketClosedWhileResolving = 3,
    kXoSocketResolveFailed = 4,
};

// The flags of the secure state.
enum : uint16_t {
    kXoSecureEstablished = 2,
    kXoSecureConnectPending = 4,
    kXoSecureReadWaits = 8,
    kXoSecureWriteWaits = 16,
    kXoSecureAcceptPending = 64,
};

class XoSocket {
  public:
    XoSocket() = default;
    ~XoSocket();
    XoSocket(const XoSocket&) = delete;
    XoSocket& operator=(const XoSocket&) = delete;

    // The bytes received and not yet handed out.
    size_t buffered() const { return m_buffer.size() - m_buffer_start; }
    const char* bufferData() const { return m_buffer.data() + m_buffer_start; }
    void consume(size_t count);
    // Appends, within kXoSocketBufferLimit; false when the limit would be passed.
    bool append(const char* bytes, size_t count);
    // Receives up to `count` bytes straight onto the end of the buffer (receiveBytes' answer in
    // r_received); false when the buffer cannot grow by that much.
    bool receiveIntoBuffer(size_t count, long& r_received);
    void clearBuffer();

    bool hasHandle() const { return handle >= 0; }
    bool hasError() const { return has_error; }
    void setError(const std::string& text);

    // The readiness the socket waits for, as poll() events (0: not watched).
    short wantedEvents() const;

    void acceptConnection();
    // Closes the handle and tells the owner: socketError with the error text, else socketClosed
    // once the buffer is empty (no message while a blocking read or write waits: it reports).
    void closeAndReport();
    void closeHandle();
    void readReady();
    void writeReady();
    void deliverReads();
    // Whether the head read request is satisfied; sets its count to the bytes to hand out.
    bool readRequestReady();
    // Byte moves through the secure channel when there is one. Answer the bytes moved, 0 for
    // the end of the stream, -1 for would-block and -2 for a failure (the error text set).
    long sendBytes(const char* bytes, size_t count, bool secure);
    long receiveBytes(char* bytes, size_t count);

    std::string name;
    bool closing = false;
    bool busy = false;
    bool datagram = false;
    bool listening = false;
    bool read_posted = false;
    bool activity = false;
    bool connected = false;
    bool shared_handle = false;
    uint32_t resolve_state = kXoSocketResolveNone;
    XoObjectHandle owner;
    XoNameRef message = nullptr;
    std::deque<XoSocketReadRequest> reads;
    std::deque<XoSocketWriteRequest> writes;
    bool has_error = false;
    std::string error;
    double connect_deadline = 0;
    int handle = -1;
    std::string secure_host;
    bool has_local_address = false;
    std::string local_address;
    uint16_t secure_state = 0;
    bool verify = false;
    bool secure = false;
    XoSecureChannel* channel = nullptr;
    // A listening datagram socket: the socket its peers share the handle of; peers count here.
    XoSocket* parent = nullptr;
    uint32_t peers = 0;
    // Where a datagram peer sends.
    sockaddr_in peer_address{};
    // Identifies the socket to lookups that finish after it is gone.
    uint64_t serial = 0;
    // socketClosed is told once.
    bool closed_reported = false;
    // The secure channel ended behind bytes taken at the same readiness: the socket ends at the
    // next turn of the poll (no readiness comes for it).
    bool secure_end_seen = false;
    // The blocking write's request has been sent whole (it may be gone with the handle since).
    bool blocking_write_sent = false;

  private:
    std::string m_buffer;
    size_t m_buffer_start = 0;
};

// The table, in the order of creation.
std::vector<XoSocket*>& XoSocketTable();
// Appends; false when the table is full (the socket is then the caller's).
bool XoSocketTableAdd(XoSocket* socket);
void XoSocketTableRemove(size_t index);

// A client socket ("host:port[|id]"); with a message it resolves and connects in the
// background and the message comes once connected. None with the result set on failure.
XoSocket* XoSocketOpen(const std::string& name, const std::string* local_address, bool datagram,
                       XoObject* owner, XoNameRef message, bool secure, bool verify, const std::string& host);
// A listening socket on the port (0: the system's choice, read back into the name).
XoSocket* XoSocketListen(uint16_t port, XoObject* owner, XoNameRef message, bool datagram, bool secure);
void XoSocketRequestClose(XoSocket* socket);
// A read: a value (the data, as native text) for a blocking read, none with a message or on
// failure (the result then says why).
bool XoSocketRead(XoSocket* socket, XoObject* reader, uint32_t count, const std::string* terminator,
                  XoNameRef message, XoStringRef& r_data);
void XoSocketWrite(const std::string& bytes, XoSocket* socket, XoObject* writer, XoNameRef message);

// Runs the timeout scan at the current time, then finds the socket by name (caseless).
bool XoIOFindSocket(const std::string& name, size_t& r_index);
// The timeout scan: drops the dead sockets, posts socketTimeout; answers the next time it is due.
double XoIOCheckSockets(double now);
// Closes and reports the sockets whose owner is gone (called when an object is deleted).
void XoSocketsCloseForObject();
// Destroys every socket, last first (engine shutdown).
void XoSocketsShutdown();
// Whether sockets keep a run going: a live socket after the scan, or a lookup not answered.
// The sockets of the request library (below) do not count: a request's handler waits for its
// answer itself, and the connections the library keeps for later requests wait for nobody.
bool XoSocketsKeepAlive();
// The object whose sockets serve requests that their callers wait for (the URL library).
void XoSocketsSetRequestLibrary(XoObject* library);

// The numeric IPv4 address of the local or the remote end; the remote form is false without
// a peer.
bool XoSocketGetLocalAddress(const XoSocket* socket, std::string& r_address);
bool XoSocketGetPeerAddress(const XoSocket* socket, std::string& r_address);

// The poll's two halves. Prepare runs the reads the engine asked for, appends the descriptors
// to watch and answers whether some socket had activity (the poll then does not wait).
bool XoSocketsPollPrepare(std::vector<pollfd>& x_descriptors);
// Dispatches the readiness of the entries from `first` on (those Prepare appended).
void XoSocketsPollDispatch(const std::vector<pollfd>& descriptors, size_t first);
// Counts the readiness dispatched, so that a wait that takes any event ends on it.
uint64_t XoSocketsReadinessCount();

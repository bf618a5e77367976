// The single-instance hand-over over Unix sockets. A hand-over is one connection: the new start
// sends "TVH1", the length of the command line (32 bits, little-endian) and its UTF-8 bytes; the
// running instance answers with 8 bytes (little-endian): 0 refused, 1 accepted, otherwise the
// window it brought to the front. A thread of the running instance accepts connections, checks
// the peer and reads the whole request within the time-out; the main thread sends "relaunch"
// when its wait dispatches and writes the answer.
#include "platform/x11/single_instance.h"

#include "exec/message_digest.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "platform/x11/x11_screen_internal.h"
#include "runtime/display.h"
#include "runtime/notify_queue.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "stacks/stack.h"
#include "stacks/stack_window.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

constexpr char kMagic[4] = {'T', 'V', 'H', '1'};
// The longest command line a hand-over carries.
constexpr uint32_t kMaxCommandLine = 1u << 20;

struct Listener {
    int socket = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
    std::string path;
};

Listener* s_listener = nullptr;
std::atomic<uint32_t> s_received{0};
std::atomic<uint32_t> s_refused_peers{0};
bool s_exit_registered = false;

// A request read by the listener's thread, answered by the main thread.
struct Request {
    int connection = -1;
    std::string command_line;
};

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Waits for the descriptor until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, double deadline) {
    for (;;) {
        double left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd ready{fd, events, 0};
        int count = poll(&ready, 1, int(left) + 1);
        if (count > 0) return (ready.revents & (events | POLLHUP | POLLERR)) != 0;
        if (count < 0 && errno != EINTR) return false;
    }
}

bool ReadAll(int fd, void* data, size_t size, double deadline) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        if (!WaitFor(fd, POLLIN, deadline)) return false;
        ssize_t count = recv(fd, bytes, size, MSG_DONTWAIT);
        if (count == 0) return false;
        if (count < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        bytes += count;
        size -= size_t(count);
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size, double deadline) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT, deadline)) return false;
        ssize_t count = send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        bytes += count;
        size -= size_t(count);
    }
    return true;
}

// Whether the other end of a connected socket is this process's user.
bool PeerIsSameUser(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) return false;
    return peer.uid == geteuid();
}

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; i++) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// The key of this executable and stack: the MD5 of the executable's identity (its device and
// file number, else its path) and of the stack's name.
bool InstanceKey(XoStringRef name, std::string& r_key) {
    uint8_t identity[32] = {};
    struct stat info {};
    if (stat("/proc/self/exe", &info) == 0) {
        uint64_t words[2] = {uint64_t(info.st_dev), uint64_t(info.st_ino)};
        std::memcpy(identity, words, sizeof words);
    } else {
        char path[4096];
        ssize_t length = readlink("/proc/self/exe", path, sizeof path);
        if (length <= 0 || length >= ssize_t(sizeof path)) return false;
        if (!XoMD5Buffer(path, size_t(length), identity)) return false;
    }
    char* bytes = nullptr;
    uint32_t count = 0;
    if (name == nullptr || !XoStringConvertToWellFormedUTF8(name, bytes, count)) return false;
    bool digested = XoMD5Buffer(bytes, count, identity + 16);
    XoMemoryDeleteArray(bytes);
    uint8_t key[16];
    if (!digested || !XoMD5Buffer(identity, sizeof identity, key)) return false;
    r_key = "tarvish-" + Hex(key, sizeof key);
    return true;
}

// A folder only this user can enter: an existing one must be ours, a real folder and closed to
// others.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

bool MakeAddress(const std::string& path, sockaddr_un& r_address) {
    r_address = {};
    r_address.sun_family = AF_UNIX;
    if (path.size() >= sizeof r_address.sun_path) return false;
    std::memcpy(r_address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Hands the command line to the instance listening at the path. Refused or unreachable: false;
// a socket nobody listens on is removed.
bool HandOver(const std::string& path, const std::string& command_line) {
    sockaddr_un address;
    if (!MakeAddress(path, address)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    double deadline = NowMs() + kXoSingleInstanceTimeoutMs;
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!connected && errno == ECONNREFUSED) {
        // Its owner has gone: the socket is stale.
        close(fd);
        unlink(path.c_str());
        return false;
    }
    if (!connected && (errno == EINPROGRESS || errno == EAGAIN)) {
        int error = 0;
        socklen_t length = sizeof error;
        connected = WaitFor(fd, POLLOUT, deadline) &&
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    bool accepted = false;
    // Our arguments go only to an instance of our own user.
    if (connected && PeerIsSameUser(fd)) {
        uint8_t header[8];
        std::memcpy(header, kMagic, 4);
        uint32_t size = uint32_t(command_line.size());
        for (int i = 0; i < 4; i++)
            header[4 + i] = uint8_t(size >> (8 * i));
        uint8_t answer[8];
        if (WriteAll(fd, header, sizeof header, deadline) &&
            WriteAll(fd, command_line.data(), command_line.size(), deadline) &&
            ReadAll(fd, answer, sizeof answer, deadline)) {
            uint64_t value = 0;
            for (int i = 0; i < 8; i++)
                value |= uint64_t(answer[i]) << (8 * i);
            accepted = value != kXoSingleInstanceRefused;
        }
    }
    close(fd);
    return accepted;
}

void Answer(int connection, uint64_t value) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; i++)
        bytes[i] = uint8_t(value >> (8 * i));
    WriteAll(connection, bytes, sizeof bytes, NowMs() + kXoSingleInstanceTimeoutMs);
    close(connection);
}

// Main thread: "relaunch" to the home stack with the words of the command line.
void RunRequest(void* context, bool cancelled) {
    auto* request = static_cast<Request*>(context);
    uint64_t answer = kXoSingleInstanceRefused;
    XoStack* home = Xodispatcher != nullptr ? Xodispatcher->getFirstStack() : nullptr;
    if (!cancelled && home != nullptr) {
        XoParameter* first = nullptr;
        XoParameter** tail = &first;
        bool made = true;
        for (const std::string& word : XoSingleInstanceSplitCommandLine(request->command_line)) {
            XoAutoRef<XoString> text;
            auto* parameter = new (std::nothrow) XoParameter();
            if (parameter == nullptr ||
                !XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(word.data()), uint32_t(word.size()),
                                         kXoStringEncodingUTF8, false, text.out())) {
                delete parameter;
                made = false;
                break;
            }
            parameter->setValue(text.get());
            *tail = parameter;
            tail = &parameter->next;
        }
        if (made) {
            XoResultClear();
            uint32_t status = home->sendMessage(XoNAME("relaunch"), first, true, false, false);
            if (status == kXoMessageStatusHandled) {
                XoAutoRef<XoString> result;
                XoExecContext exec;
                bool background =
                    exec.convertToString(XoResultFetchValue(), result.out()) &&
                    XoStringIsEqualToCString(result.get(), "background", kXoStringOptionsCaseless);
                answer = kXoSingleInstanceAccepted;
                if (!background) {
                    XoStack* front = XoStack::From(Xodefaultstack.get());
                    if (front != nullptr && front->getWindow() != nullptr) {
                        answer = front->getWindow()->window.handle;
                        if (auto* screen = dynamic_cast<XoX11Screen*>(Xoscreen))
                            screen->raiseStackWindow(front, true);
                    }
                }
            }
            XoResultClear();
        }
        XoParameterListDelete(first);
    }
    Answer(request->connection, answer);
    delete request;
}

void Serve(Listener* listener) {
    for (;;) {
        pollfd ready[2] = {{listener->socket, POLLIN, 0}, {listener->wake[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready[1].revents != 0) return;
        if ((ready[0].revents & POLLIN) == 0) continue;
        int connection = accept4(listener->socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) continue;
        // Another user's start gets nothing: not even an answer.
        if (!PeerIsSameUser(connection)) {
            s_refused_peers++;
            close(connection);
            continue;
        }
        double deadline = NowMs() + kXoSingleInstanceTimeoutMs;
        uint8_t header[8];
        uint32_t size = 0;
        bool read =
            ReadAll(connection, header, sizeof header, deadline) && std::memcmp(header, kMagic, 4) == 0;
        if (read)
            for (int i = 0; i < 4; i++)
                size |= uint32_t(header[4 + i]) << (8 * i);
        auto* request = read && size <= kMaxCommandLine ? new (std::nothrow) Request() : nullptr;
        if (request != nullptr) {
            request->connection = connection;
            request->command_line.resize(size);
            if (ReadAll(connection, request->command_line.data(), size, deadline)) {
                s_received++;
                if (XoNotifyPush(RunRequest, request, false, true, true)) continue;
            }
            delete request;
        }
        close(connection);
    }
}

void StopAtExit() {
    XoSingleInstanceStop();
}

} // namespace

std::string XoSingleInstanceCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        bool quote = argument.empty() || argument.find_first_of(" \t\r\n") != std::string::npos;
        line += quote ? "\"" + argument + "\"" : argument;
    }
    return line;
}

std::vector<std::string> XoSingleInstanceSplitCommandLine(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0, n = text.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < n) {
        while (i < n && space(text[i]))
            i++;
        if (i >= n) break;
        std::string word;
        if (text[i] == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos) end = n;
            word = text.substr(i + 1, end - i - 1);
            i = end < n ? end + 1 : n;
        } else {
            size_t start = i;
            while (i < n && !space(text[i]))
                i++;
            word = text.substr(start, i - start);
        }
        for (char& c : word)
            if (c == '\\') c = '/';
        words.push_back(std::move(word));
    }
    return words;
}

namespace {

// The longest socket name in a folder: "/tarvish-", the key's 32 digits, "-", a process id of
// up to 10 digits and ".sock".
constexpr size_t kLongestSocketName = 9 + 32 + 1 + 10 + 5;

// Whether every socket of the folder has a path that a socket address holds.
bool SocketsFit(const std::string& folder) {
    return folder.size() + kLongestSocketName < sizeof(sockaddr_un{}.sun_path);
}

// The private fallback folder "tarvish-UID" under the temporary folder; empty when it cannot be
// made ours.
std::string FallbackFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/tarvish-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    return IsPrivateFolder(folder) ? folder : std::string();
}

} // namespace

std::string XoSingleInstanceFolder() {
    // A folder whose sockets would have paths too long for an address is passed over for the
    // next, so that the hand-over works wherever the runtime folder lies.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && SocketsFit(runtime) && IsPrivateFolder(runtime))
        return runtime;
    const char* temporary = std::getenv("TMPDIR");
    if (temporary != nullptr && temporary[0] == '/') {
        std::string folder = FallbackFolder(temporary);
        if (!folder.empty() && SocketsFit(folder)) return folder;
        if (!folder.empty()) rmdir(folder.c_str());
    }
    std::string folder = FallbackFolder("/tmp");
    return SocketsFit(folder) ? folder : std::string();
}

namespace {

// The sockets of the running instances of the key.
std::vector<std::string> InstanceSockets(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> sockets;
    if (DIR* listing = opendir(folder.c_str())) {
        while (dirent* entry = readdir(listing)) {
            std::string file = entry->d_name;
            if (file.compare(0, prefix.size(), prefix) == 0 && file.size() > 5 &&
                file.compare(file.size() - 5, 5, ".sock") == 0)
                sockets.push_back(folder + "/" + file);
        }
        closedir(listing);
    }
    return sockets;
}

} // namespace

bool XoSingleInstanceHandOverTo(const std::string& path, const std::string& command_line) {
    return HandOver(path, command_line);
}

bool XoSingleInstanceHandOver(XoStringRef name, const std::string& command_line) {
    std::string folder = XoSingleInstanceFolder();
    std::string key;
    if (folder.empty() || !InstanceKey(name, key)) return false;
    for (const std::string& path : InstanceSockets(folder, key + "-"))
        if (HandOver(path, command_line)) return true;
    return false;
}

bool XoSingleInstanceRelaunch(XoStringRef name, const std::string& command_line) {
    if (s_listener != nullptr) return false;
    if (XoSingleInstanceHandOver(name, command_line)) return true;
    std::string folder = XoSingleInstanceFolder();
    std::string key;
    if (folder.empty() || !InstanceKey(name, key)) return false;
    std::string prefix = key + "-";

    // None took it: this process becomes an instance.
    auto* listener = new (std::nothrow) Listener();
    if (listener == nullptr) return false;
    listener->path = folder + "/" + prefix + std::to_string(getpid()) + ".sock";
    sockaddr_un address;
    listener->socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool listening = listener->socket >= 0 && MakeAddress(listener->path, address) &&
                     pipe2(listener->wake, O_CLOEXEC) == 0;
    if (listening) {
        unlink(listener->path.c_str());
        // The socket is the user's alone from the moment it exists.
        mode_t mask = umask(077);
        listening = bind(listener->socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        umask(mask);
        listening = listening && listen(listener->socket, 8) == 0;
    }
    if (listening) {
        try {
            listener->thread = std::thread(Serve, listener);
        } catch (...) {
            listening = false;
        }
    }
    if (!listening) {
        if (listener->socket >= 0) {
            close(listener->socket);
            unlink(listener->path.c_str());
        }
        for (int fd : listener->wake)
            if (fd >= 0) close(fd);
        delete listener;
        return false;
    }
    s_listener = listener;
    if (!s_exit_registered) s_exit_registered = std::atexit(StopAtExit) == 0;
    return false;
}

void XoSingleInstanceStop() {
    Listener* listener = s_listener;
    if (listener == nullptr) return;
    s_listener = nullptr;
    char byte = 0;
    if (write(listener->wake[1], &byte, 1) < 0) {
        // The thread also ends when the pipe closes below.
    }
    if (listener->thread.joinable()) listener->thread.join();
    close(listener->socket);
    unlink(listener->path.c_str());
    close(listener->wake[0]);
    close(listener->wake[1]);
    // The fallback folder goes with its last socket (a folder still in use is not empty).
    std::string folder = listener->path.substr(0, listener->path.rfind('/'));
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || folder != runtime) rmdir(folder.c_str());
    delete listener;
}

std::string XoSingleInstanceSocketPath() {
    return s_listener != nullptr ? s_listener->path : std::string();
}

uint32_t XoSingleInstanceReceivedCount() {
    return s_received;
}

uint32_t XoSingleInstanceRefusedPeerCount() {
    return s_refused_peers;
}

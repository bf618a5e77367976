// Secure channels over OpenSSL 3: the per-socket context with its certificate authorities, the
// non-blocking handshake with server name indication, verification with its error texts, and
// moving bytes through the channel.
#include "network/secure_channel.h"

#include "exec/random_generator.h"
#include "network/socket.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <poll.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstring>
#include <new>

// Runs TLS for a socket on top of OpenSSL. XoSocketMakeSecure only marks the socket; the first
// receive or send then starts the handshake, which builds the channel, its context and its SSL
// object and is repeated until it completes or fails. After that, receive and send move bytes and
// record in "want" the readiness OpenSSL needs next, which XoSecureChannelWantedEvents hands to
// the polling code. Failure texts gather in last_error or OpenSSL's error queue and reach the
// socket through SetFailure. XoSecureChannelShutdown must run before XoSecureChannelFree if the
// peer is to get a closing alert.
struct XoSecureChannel {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    // The last verification or setup failure of this socket, taken by the error text.
    std::string last_error;
    // The readiness the last channel call asked for.
    short want = 0;
    // The host the certificate must name.
    std::string host;
};

namespace {

// Set only when every step of EnsureLoaded has succeeded, so a failed start is tried again by the
// next context.
bool s_loaded = false;
// The slot in which each SSL object stores its XoSocket, so that VerifyCallback can find its way
// back to the socket.
int s_socket_index = -1;
// Newline-separated paths shared by all sockets; empty selects the system's store.
std::string s_certificate_paths;

// Starts the library once and seeds its generator (and the engine's random seed) from the
// system's random source.
bool EnsureLoaded() {
    if (s_loaded) return true;
    if (OPENSSL_init_ssl(0, nullptr) != 1) return false;
    unsigned char seed[16] = {};
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for, so the loop continues from where the last
    // call stopped until all 16 are there.
    while (filled < sizeof seed) {
        ssize_t got = getrandom(seed + filled, sizeof seed - filled, 0);
        if (got <= 0) return false;
        filled += static_cast<size_t>(got);
    }
    RAND_seed(seed, sizeof seed);
    int32_t engine_seed = 0;
    std::memcpy(&engine_seed, seed, sizeof engine_seed);
    XoRandomSeed(engine_seed);
    s_socket_index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    s_loaded = s_socket_index >= 0;
    return s_loaded;
}

std::string LibraryErrorText() {
    // Takes the earliest queued error, which is usually the cause of the later ones, and drops the
    // rest so that they can't be blamed on a later call.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return {};
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Records the failed certificate in the channel of its socket.
int VerifyCallback(int passed, X509_STORE_CTX* store) {
    // OpenSSL calls this for certificates that passed as well; only failures are recorded.
    if (passed) return 1;
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* socket = ssl != nullptr ? static_cast<XoSocket*>(SSL_get_ex_data(ssl, s_socket_index)) : nullptr;
    if (socket == nullptr || socket->channel == nullptr) return 0;
    X509* certificate = X509_STORE_CTX_get_current_cert(store);
    char issuer[256] = {};
    char subject[256] = {};
    if (certificate != nullptr) {
        X509_NAME_oneline(X509_get_issuer_name(certificate), issuer, sizeof issuer);
        X509_NAME_oneline(X509_get_subject_name(certificate), subject, sizeof subject);
    }
    int error = X509_STORE_CTX_get_error(store);
    // The text waits in last_error until SSL_connect has returned and SetFailure moves it to the
    // socket. It takes precedence there over the library's more general error.
    socket->channel->last_error =
        "-Error with certificate at depth: " + std::to_string(X509_STORE_CTX_get_error_depth(store)) +
        "\n  issuer   = " + issuer + "\n  subject  = " + subject + "\n  err " + std::to_string(error) + ":" +
        X509_verify_cert_error_string(error) + "\n";
    return 0;
}

bool IsFolder(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as a folder; the same holds for
    // files in IsFile.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The certificates of sslCertificates (files, or the ".pem" files of folders), else the
// system's store. CRLs among them are checked from then on.
bool LoadCertificateAuthorities(SSL_CTX* context, std::string& r_error) {
    if (s_certificate_paths.empty()) {
        if (SSL_CTX_set_default_verify_paths(context) != 1) {
            r_error = "Error loading default CAs";
            return false;
        }
        return true;
    }
    size_t start = 0;
    // Setting start to end + 1 ends the loop after the last path. With "a.pem\nb.pem" (11
    // characters) the first path ends at 5 and start becomes 6; the second ends at 11 and start
    // becomes 12, which is past the size.
    while (start <= s_certificate_paths.size()) {
        size_t end = s_certificate_paths.find('\n', start);
        if (end == std::string::npos) end = s_certificate_paths.size();
        std::string path = s_certificate_paths.substr(start, end - start);
        start = end + 1;
        // Lists with CR LF line ends leave a carriage return on each path, which would make stat
        // fail.
        if (!path.empty() && path.back() == '\r') path.pop_back();
        if (path.empty()) continue;
        if (IsFile(path)) {
            // A file named explicitly must load, or the whole setup fails, unlike the files found
            // in a folder below.
            if (SSL_CTX_load_verify_locations(context, path.c_str(), nullptr) != 1) {
                r_error = "Error loading CA file and/or directory " + path;
                return false;
            }
        } else if (IsFolder(path)) {
            DIR* folder = opendir(path.c_str());
            if (folder == nullptr) {
                r_error = "Error loading CA file and/or directory " + path;
                return false;
            }
            while (dirent* entry = readdir(folder)) {
                std::string name = entry->d_name;
                std::string file = path + "/" + name;
                // The length test keeps the pointer arithmetic inside the name; the last four
                // characters are compared without regard to case, so "CA.PEM" is taken too.
                if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".pem") != 0 ||
                    !IsFile(file))
                    continue;
                // A single file that fails to load is skipped.
                if (SSL_CTX_load_verify_locations(context, file.c_str(), nullptr) != 1) ERR_clear_error();
            }
            closedir(folder);
        } else {
            r_error = "Error loading CA file and/or directory " + path;
            return false;
        }
    }
    // CRLs that were given are effective.
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); i++)
        if (X509_OBJECT_get_type(sk_X509_OBJECT_value(objects, i)) == X509_LU_CRL) {
            // With this flag OpenSSL checks the peer's own certificate against a CRL and fails it
            // when no CRL for its issuer is found. Setting it without any CRL loaded would
            // therefore reject every verified peer. One CRL is enough to decide, hence the break.
            X509_STORE_set_flags(store, X509_V_FLAG_CRL_CHECK);
            break;
        }
    return true;
}

bool EnsureContext(XoSocket* socket) {
    XoSecureChannel* channel = socket->channel;
    // The context is built once per channel, so repeated handshake calls reuse it and later
    // changes to the certificate paths don't reach it.
    if (channel->context != nullptr) return true;
    if (!EnsureLoaded()) {
        channel->last_error = "cannot load SSL library";
        return false;
    }
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) return false;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // Only raises the level: a system configuration that already demands more than 2 is kept.
    if (SSL_CTX_get_security_level(context) < 2) SSL_CTX_set_security_level(context, 2);
    // Servers that end the connection without the closing alert are common; HTTP finds
    // truncation by its own lengths.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Partial writes let SSL_write report fewer bytes than given once some have gone out. The
    // moving buffer mode lets a retried write come from another address, as happens when the
    // caller's buffer was reallocated; without it OpenSSL fails such a retry.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // The context belongs to this function until the end, so a failure frees it here and
    // channel->context never points to a half-configured one.
    if (!LoadCertificateAuthorities(context, channel->last_error)) {
        SSL_CTX_free(context);
        return false;
    }
    SSL_CTX_set_verify(context, socket->verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, VerifyCallback);
    SSL_CTX_set_verify_depth(context, 9);
    channel->context = context;
    return true;
}

bool IsAddressLiteral(const std::string& host) {
    in_addr address{};
    in6_addr address6{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 ||
           inet_pton(AF_INET6, host.c_str(), &address6) == 1;
}

// 0 when the certificate names the host and its chain verified, else a verification code.
long CheckHostName(SSL* ssl, const std::string& host) {
    // This call returns a reference of our own, so each path out must free the certificate;
    // X509_free accepts null.
    X509* certificate = SSL_get1_peer_certificate(ssl);
    if (certificate == nullptr || host.empty()) {
        X509_free(certificate);
        return X509_V_ERR_APPLICATION_VERIFICATION;
    }
    bool matched = false;
    if (IsAddressLiteral(host)) {
        // An address is named by an address entry only.
        matched = X509_check_ip_asc(certificate, host.c_str(), 0) == 1;
    } else {
        auto* names = static_cast<GENERAL_NAMES*>(
            X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
        for (int i = 0; names != nullptr && i < sk_GENERAL_NAME_num(names) && !matched; i++) {
            const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
            if (name->type != GEN_DNS) continue;
            const unsigned char* data = ASN1_STRING_get0_data(name->d.dNSName);
            // Built with the stored length, since the entry may contain a zero byte; that byte
            // then stays in the text and takes part in the comparison instead of cutting the name
            // short.
            std::string text(reinterpret_cast<const char*>(data),
                             static_cast<size_t>(ASN1_STRING_length(name->d.dNSName)));
            matched = XoSslMatchHostName(text, host);
        }
        GENERAL_NAMES_free(names);
        if (!matched) {
            char common[256] = {};
            if (X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, common,
                                          sizeof common) > 0)
                matched = XoSslMatchHostName(common, host);
        }
    }
    X509_free(certificate);
    // A matching name alone isn't enough: the result of the chain verification is what gets
    // returned, and it is X509_V_OK (0) only when that passed too.
    return matched ? SSL_get_verify_result(ssl) : X509_V_ERR_APPLICATION_VERIFICATION;
}

// The failure of a channel call: the stored verification text, else the library's, else none.
void SetFailure(XoSocket* socket) {
    // The stored text is cleared as it is taken, so it is reported once. When neither source has a
    // text the socket gets no error, which is why callers test has_error afterwards.
    std::string text = socket->channel->last_error;
    socket->channel->last_error.clear();
    if (text.empty()) text = LibraryErrorText();
    if (!text.empty()) socket->setError(text);
}

// What a channel call's answer means: bytes moved, try again at the readiness it asks for
// (recorded), or the library's error code.
constexpr int kMoved = -1;
// Both markers are negative because the SSL_ERROR codes that Outcome can also return are zero or
// greater.
constexpr int kTryAgain = -2;
int Outcome(XoSecureChannel* channel, int answer) {
    if (answer > 0) {
        channel->want = 0;
        return kMoved;
    }
    int error = SSL_get_error(channel->ssl, answer);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return error;
    // The direction follows what TLS needs, not the call made: a write may have to wait for
    // incoming data and then records POLLIN.
    channel->want = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
    return kTryAgain;
}

bool MatchLabel(const char* pattern, size_t pattern_length, const char* host, size_t host_length) {
    if (pattern_length == 0) return host_length == 0;
    if (*pattern == '*') {
        for (size_t skip = 0; skip <= host_length; skip++)
            if (MatchLabel(pattern + 1, pattern_length - 1, host + skip, host_length - skip)) return true;
        return false;
    }
    return host_length > 0 && *pattern == *host &&
           MatchLabel(pattern + 1, pattern_length - 1, host + 1, host_length - 1);
}

} // namespace

bool XoSslMatchHostName(const std::string& pattern, const std::string& host) {
    size_t p = 0;
    size_t h = 0;
    while (p < pattern.size() && h < host.size()) {
        size_t p_end = pattern.find('.', p);
        size_t h_end = host.find('.', h);
        p_end = p_end == std::string::npos ? pattern.size() : p_end + 1;
        h_end = h_end == std::string::npos ? host.size() : h_end + 1;
        if (!MatchLabel(pattern.data() + p, p_end - p, host.data() + h, h_end - h)) return false;
        p = p_end;
        h = h_end;
    }
    // Both names must be used up together; otherwise a pattern that is merely the beginning of the
    // host, or the reverse, would match.
    return p == pattern.size() && h == host.size();
}

void XoSecureSetCertificatePaths(const std::string& paths) {
    // Takes effect for contexts created from now on; channels that already have one keep their
    // authorities.
    s_certificate_paths = paths;
}

const std::string& XoSecureGetCertificatePaths() {
    return s_certificate_paths;
}

void XoSocketMakeSecure(XoSocket* socket, bool verify, const std::string& host) {
    // A second call changes nothing, so the verify setting and host of the first one stand.
    if (socket->secure) return;
    socket->secure = true;
    // Nothing is sent here. The pending bit makes the next receive or send run the handshake
    // before any data.
    socket->secure_state |= kXoSecureConnectPending;
    socket->verify = verify;
    if (verify) socket->secure_host = host;
}

// Makes one attempt at the handshake and is called again while it is pending. True means finished
// or still under way, told apart by kXoSecureEstablished and kXoSecureConnectPending; false means
// it failed, possibly without an error text on the socket.
bool XoSecureChannelHandshake(XoSocket* socket) {
    // Cleared first and set again only when OpenSSL has to wait, so a failed handshake isn't
    // started over by the next receive or send.
    socket->secure_state &= static_cast<uint16_t>(~kXoSecureConnectPending);
    if (socket->channel == nullptr) {
        socket->channel = new (std::nothrow) XoSecureChannel();
        if (socket->channel == nullptr) {
            socket->setError("Out of memory");
            return false;
        }
    }
    XoSecureChannel* channel = socket->channel;
    if (!EnsureContext(socket)) {
        SetFailure(socket);
        return false;
    }
    if (channel->ssl == nullptr) {
        channel->ssl = SSL_new(channel->context);
        if (channel->ssl == nullptr) {
            SetFailure(socket);
            return false;
        }
        SSL_set_connect_state(channel->ssl);
        SSL_set_fd(channel->ssl, socket->handle);
        // Must come before SSL_connect, during which VerifyCallback reads this slot to find the
        // channel.
        SSL_set_ex_data(channel->ssl, s_socket_index, socket);
        std::string host = socket->secure_host.empty() ? socket->name : socket->secure_host;
        size_t cut = host.find(':');
        // Cuts at the first colon, else at the "|", else keeps everything, since substr with npos
        // takes the whole text. "example.com:443|a" and "example.com|a" both give "example.com".
        host = host.substr(0, cut != std::string::npos ? cut : host.find('|'));
        channel->host = host;
        // Server name indication names hosts, never addresses.
        if (!host.empty() && !IsAddressLiteral(host))
            SSL_ctrl(channel->ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                     const_cast<char*>(host.c_str()));
    }
    // SSL_get_error also looks at the thread's error queue, so an error left by earlier work would
    // make a plain "try again" look like a failure. The receive and send calls clear it for the
    // same reason.
    ERR_clear_error();
    int done = SSL_connect(channel->ssl);
    if (done == 1) {
        channel->want = 0;
        if (socket->verify) {
            // OpenSSL has checked the chain during SSL_connect but was given no host to compare,
            // so the name is checked here, before the channel counts as established.
            long code = CheckHostName(channel->ssl, channel->host);
            if (code != X509_V_OK) {
                socket->setError(X509_verify_cert_error_string(code));
                return false;
            }
        }
        socket->secure_state |= kXoSecureEstablished;
        return true;
    }
    int error = SSL_get_error(channel->ssl, done);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
        SetFailure(socket);
        return false;
    }
    channel->want = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
    socket->secure_state |= kXoSecureConnectPending;
    return true;
}

// Answers the number of bytes read, 0 for the end of the stream, -1 for "try again later" and -2
// when the socket has an error. While the handshake is pending a call only advances it and answers
// -1 even if it just finished, so the caller has to call again for data.
long XoSecureChannelReceive(XoSocket* socket, char* bytes, size_t count) {
    // A handshake that failed without a reason ends like an orderly close.
    if ((socket->secure_state & kXoSecureConnectPending) != 0)
        return XoSecureChannelHandshake(socket) ? -1 : socket->has_error ? -2 : 0;
    XoSecureChannel* channel = socket->channel;
    if (channel == nullptr || channel->ssl == nullptr) return 0;
    ERR_clear_error();
    // SSL_read takes an int, so the count is capped at 1 << 30 (1073741824); a larger request
    // simply gets fewer bytes.
    int received = SSL_read(channel->ssl, bytes, static_cast<int>(std::min<size_t>(count, 1 << 30)));
    int error = Outcome(channel, received);
    if (error == kMoved) return received;
    if (error == kTryAgain) return -1;
    // The peer has closed its side with a closing alert, so this is a normal end and sets no
    // error.
    if (error == SSL_ERROR_ZERO_RETURN) return 0;
    SetFailure(socket);
    // A channel that ends without a reason ends like an orderly close.
    return socket->has_error ? -2 : 0;
}

// Uses the receive call's codes, except that a failure without a reason gets a general text and
// -2, since unsent data must not pass for an orderly end.
long XoSecureChannelSend(XoSocket* socket, const char* bytes, size_t count) {
    if ((socket->secure_state & kXoSecureConnectPending) != 0) {
        if (XoSecureChannelHandshake(socket)) return -1;
        if (!socket->has_error) socket->setError("SSL handshake failed");
        return -2;
    }
    XoSecureChannel* channel = socket->channel;
    if (channel == nullptr || channel->ssl == nullptr) return 0;
    ERR_clear_error();
    // May accept only part of the bytes; the caller must send the remainder from the returned
    // count onwards.
    int sent = SSL_write(channel->ssl, bytes, static_cast<int>(std::min<size_t>(count, 1 << 30)));
    int error = Outcome(channel, sent);
    if (error == kMoved) return sent;
    if (error == kTryAgain) return -1;
    SetFailure(socket);
    if (!socket->has_error) socket->setError("SSL write failed");
    return -2;
}

short XoSecureChannelWantedEvents(const XoSocket* socket) {
    if (!socket->secure || !socket->connected) return 0;
    // What the last channel call asked for goes first, because polling for the direction of the
    // queued data could wait for the wrong event.
    if (socket->channel != nullptr && socket->channel->want != 0) return socket->channel->want;
    // A handshake that has not started begins by writing.
    if ((socket->secure_state & kXoSecureConnectPending) != 0 &&
        (!socket->reads.empty() || !socket->writes.empty()))
        return POLLOUT;
    return 0;
}

size_t XoSecureChannelPending(const XoSocket* socket) {
    if (socket->channel == nullptr || socket->channel->ssl == nullptr) return 0;
    // Counts bytes OpenSSL has already decrypted and holds. They have left the descriptor, so poll
    // doesn't report them and a caller relying on it alone could wait with data at hand.
    int pending = SSL_pending(socket->channel->ssl);
    return pending > 0 ? static_cast<size_t>(pending) : 0;
}

void XoSecureChannelShutdown(XoSocket* socket) {
    XoSecureChannel* channel = socket->channel;
    if (channel == nullptr || channel->ssl == nullptr) return;
    // Sends the closing alert without waiting for the peer's. SSL_shutdown is an error during an
    // unfinished handshake, hence the test; whatever it queues is dropped, as the socket is
    // closing anyway.
    if ((socket->secure_state & kXoSecureEstablished) != 0) SSL_shutdown(channel->ssl);
    ERR_clear_error();
}

void XoSecureChannelFree(XoSocket* socket) {
    XoSecureChannel* channel = socket->channel;
    if (channel == nullptr) return;
    // Both free functions accept null, so a channel whose setup stopped halfway can be released
    // here too.
    SSL_free(channel->ssl);
    SSL_CTX_free(channel->context);
    delete channel;
    // Resetting the pointer makes a second call return at once and lets the other channel
    // functions see that there is no channel.
    socket->channel = nullptr;
    socket->secure_state = 0;
}

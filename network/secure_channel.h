// The secure channel a socket may carry: TLS over OpenSSL 3, client side. A secure socket
// starts with its handshake pending; the first read or write readiness drives the handshake in
// steps, then bytes move through the channel.
//
// Policy: TLS 1.2 at least, OpenSSL's default ciphers at security level 2 or higher. With
// verification (the default) the peer's chain must verify against the certificates of
// sslCertificates (files, or folders of ".pem" files) or else the system's store, and the host
// name must match a name of the certificate; CRLs found among the given certificates are
// checked. The server name is sent for host names, never for address literals. Each socket
// keeps the text of its own last verification failure.
#pragma once

#include <cstddef>
#include <string>

class XoSocket;

// Marks a plain socket secure with its handshake pending (a secure socket is left as it is).
void XoSocketMakeSecure(XoSocket* socket, bool verify, const std::string& host);
// One step of the pending handshake; false when it failed (the socket's error text set, or
// none for a channel that ended without a reason).
bool XoSecureChannelHandshake(XoSocket* socket);
// Bytes through the channel: the count moved, 0 for the end of the channel, -1 to try again
// at the next readiness, -2 for a failure (the socket's error text set when there is one).
long XoSecureChannelReceive(XoSocket* socket, char* bytes, size_t count);
long XoSecureChannelSend(XoSocket* socket, const char* bytes, size_t count);
// The poll events the channel waits for (0: none of its own).
short XoSecureChannelWantedEvents(const XoSocket* socket);
// Decrypted bytes the channel holds that no poll would announce.
size_t XoSecureChannelPending(const XoSocket* socket);
// Sends the closing alert when the channel is up (the handle is closed by the caller).
void XoSecureChannelShutdown(XoSocket* socket);
// Frees the channel and its context; the secure state flags are cleared.
void XoSecureChannelFree(XoSocket* socket);

// The certificate paths scripts add (sslCertificates), one per line; empty for the system's.
void XoSecureSetCertificatePaths(const std::string& paths);
const std::string& XoSecureGetCertificatePaths();
// The host-name match of certificate names (label by label, "*" for any run within a label,
// exact comparison otherwise).
bool XoSslMatchHostName(const std::string& pattern, const std::string& host);

// The secure channel a socket may carry (TLS over OpenSSL 3): what the socket layer calls.
#pragma once

class XoSocket;

// Sends the closing alert when the channel is up (the handle is closed by the caller).
void XoSecureChannelShutdown(XoSocket* socket);
// Frees the channel and its context.
void XoSecureChannelFree(XoSocket* socket);

// Secure channels: not in this build yet; no socket ever carries one.
#include "network/secure_channel.h"

#include "network/socket.h"

void XoSecureChannelShutdown(XoSocket*) {}

void XoSecureChannelFree(XoSocket* socket) {
    socket->channel = nullptr;
}

// What the socket layer's own files share: the messages to owners, the platform's error
// numbers as the engine reports them, and the table lookups of the readiness dispatch.
#pragma once

#include "network/socket.h"

#include <initializer_list>
#include <string>

// Posts the message, due now, to the target with the texts as parameters (native text);
// nothing when the target no longer exists or there is no display.
void XoSocketPost(const XoObjectHandle& target, XoNameRef message, std::initializer_list<std::string> texts);
// socketClosed to the socket's owner, once in the socket's life.
void XoSocketPostClosed(XoSocket* socket);
// The number "Error %d on socket" reports for an errno: the socket error numbering the engine's
// scripts know (10000 and up), the errno itself where that numbering has none.
int XoSocketErrorNumber(int error);
// A new socket with a serial of its own; null when memory ran out.
XoSocket* XoSocketCreate();
// The socket of that name without running the scan first; null when none.
XoSocket* XoSocketFindQuietly(const std::string& name);
// While the poll dispatches, no socket leaves the table.
void XoSocketsDispatchBegin();
void XoSocketsDispatchEnd();
// A counted reference to the name, or null for none.
inline XoNameRef XoSocketRetainName(XoNameRef name) {
    return name != nullptr ? XoValueRetainAs(name) : nullptr;
}
// Sends the datagrams written while the socket's host was being looked up.
void XoSocketFlushDatagrams(XoSocket* socket);
// Whether "the result" is empty text.
bool XoResultIsEmptyText();

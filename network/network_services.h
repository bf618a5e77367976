// The network operations the script language calls: the URL commands (load, unload, post,
// delete), the URL library's messages, host names and addresses, and sockets.
//
// Sockets are those of the socket layer (socket.h); host names are looked up on worker threads
// (host_resolve.h). Messages for URLs travel the executing object's message path; when nothing
// handles them nothing more happens.
//
// Every operation takes the execution context first; results come back through the last, out
// argument (a new reference the caller owns, written only on success). Soft failures are texts
// in "the result"; hard ones are execution errors, with the context's status at error.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/value.h"

#include <cstdint>

class XoExecContext;

// Sends the message with the values as parameters along the executing object's message path
// (no object: nothing handles it). False with the status at error when the handler failed.
bool XoNetworkSendMessage(XoExecContext& context, const char* message, const XoValueRef* values,
                          uint32_t count);

// A command that no handler answered, when it is one of the URL library's own commands (such as
// downloadURLToFile) and the library is not in use yet: puts it into use and answers true, so
// that the caller sends the command once more.
bool XoNetworkUseLibraryFor(XoExecContext& context, XoNameRef name, bool is_function);

// Sends "getCachedURLs" and answers "the result" as a string.
void XoNetworkEvalCachedUrls(XoExecContext& context, XoStringRef& r_string);
// Sends "getURLStatus" with the URL and answers "the result" as a string.
void XoNetworkEvalUrlStatus(XoExecContext& context, XoStringRef url, XoStringRef& r_string);
// The system's DNS servers, one per line; error 680 when networking is refused.
void XoNetworkEvalDnsServers(XoExecContext& context, XoStringRef& r_string);

// The local or remote address of an open socket, or "not an open socket" (the result is left
// alone).
void XoNetworkEvalHostAddress(XoExecContext& context, XoNameRef socket, XoStringRef& r_string);
void XoNetworkEvalPeerAddress(XoExecContext& context, XoNameRef socket, XoStringRef& r_string);
// The name of the host part of an address (before a colon or "|"); empty with the result
// "invalid host address" when it has none. Error 680 when networking is refused (tested before
// any lookup goes out).
void XoNetworkEvalHostAddressToName(XoExecContext& context, XoStringRef address, XoStringRef& r_string);
// The IPv4 addresses of a host name, one per line; empty with the result "invalid host
// address" when it has none. With a callback message (not empty) the answer is empty and the
// message comes later with the host text and the addresses. Error 680 when networking is refused.
void XoNetworkEvalHostNameToAddress(XoExecContext& context, XoStringRef host, XoNameRef message,
                                    XoStringRef& r_string);
// This machine's host name (at most 64 characters).
void XoNetworkEvalHostName(XoExecContext& context, XoStringRef& r_string);
// The proxy for the URL by the loaded proxy auto-configuration script (its __FindProxyForURL);
// empty when none is loaded or it fails. The form with a script discards the loaded one and
// loads the new one (proxy_script.h: capped in time and memory, two natives only).
void XoNetworkEvalHttpProxyForUrl(XoExecContext& context, XoStringRef url, XoStringRef host,
                                  XoStringRef& r_string);
void XoNetworkEvalHttpProxyForUrlWithPac(XoExecContext& context, XoStringRef url, XoStringRef host,
                                         XoStringRef script, XoStringRef& r_string);
// The open sockets, one per line.
void XoNetworkEvalOpenSockets(XoExecContext& context, XoStringRef& r_string);

// Empty the result, put empty into "it", then listen on the port ("it" becomes its name): error
// 680 when networking is refused. Secure listeners answer "not supported" (no server certificate
// can be given).
void XoNetworkExecAcceptConnectionsOnPort(XoExecContext& context, uint16_t port, XoNameRef message);
void XoNetworkExecAcceptDatagramConnectionsOnPort(XoExecContext& context, uint16_t port, XoNameRef message);
void XoNetworkExecAcceptSecureConnectionsOnPort(XoExecContext& context, uint16_t port, XoNameRef message,
                                                bool verify);
// Open a socket to "host:port[|id]": error 680 when networking is refused; "socket is already
// open"; otherwise the socket layer's texts.
void XoNetworkExecOpenSocket(XoExecContext& context, XoNameRef name, XoNameRef from_address,
                             XoNameRef message, XoNameRef end_host, bool verify);
void XoNetworkExecOpenSecureSocket(XoExecContext& context, XoNameRef name, XoNameRef from_address,
                                   XoNameRef message, XoNameRef end_host, bool verify);
void XoNetworkExecOpenDatagramSocket(XoExecContext& context, XoNameRef name, XoNameRef from_address,
                                     XoNameRef message, XoNameRef end_host, bool verify);
// "socket is not open" when no open socket has the name.
void XoNetworkExecCloseSocket(XoExecContext& context, XoNameRef socket);
void XoNetworkExecReadFromSocketFor(XoExecContext& context, XoNameRef socket, uint32_t count, uint32_t unit,
                                    XoNameRef message);
void XoNetworkExecReadFromSocketUntil(XoExecContext& context, XoNameRef socket, XoStringRef sentinel,
                                      XoNameRef message);
void XoNetworkExecWriteToSocket(XoExecContext& context, XoNameRef socket, XoStringRef data,
                                XoNameRef message);

// "file:" and "binfile:" URLs delete the file (error 679 when disk access is refused; the result
// "can't delete that file" when it fails, else emptied); "resfile:" answers "not supported";
// any other valid URL sends "deleteURL"; anything else sets "invalid URL: %@".
void XoNetworkExecDeleteUrl(XoExecContext& context, XoStringRef url);
// Send "loadURL" (URL, message name) or "unloadURL" (URL).
void XoNetworkExecLoadUrl(XoExecContext& context, XoStringRef url, XoNameRef message);
void XoNetworkExecUnloadUrl(XoExecContext& context, XoStringRef url);
// An invalid URL sets "invalid URL: %@"; otherwise "postURL" (data, URL) is sent and "it"
// becomes the URL result variable's value.
void XoNetworkExecPostToUrl(XoExecContext& context, XoValueRef data, XoStringRef url);
// The result becomes the value (plain mode) and the URL result variable the URL result.
void XoNetworkExecReturnWithUrlResult(XoExecContext& context, XoValueRef value, XoValueRef url_result);

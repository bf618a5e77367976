// The global properties that steer the network layer: the socket time-out (milliseconds to
// scripts, kept in seconds), the local address sockets bind to, datagram broadcasts, the URL
// library's answer (read only) and the proxy and header settings, which the engine only keeps.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>
#include <string>

class XoExecContext;

// The time-out of connects, reads, writes and synchronous lookups, in seconds (10 at start).
double XoNetworkSocketTimeoutSeconds();
// The local address sockets bind to, as native text (empty when none is set).
std::string XoNetworkDefaultInterfaceText();
// Whether datagram sockets are opened with broadcasts allowed.
bool XoNetworkAllowsBroadcasts();

void XoNetworkGetSocketTimeoutInterval(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoNetworkSetSocketTimeoutInterval(XoExecContext& context, XoNameRef key, uint32_t value);
void XoNetworkGetDefaultNetworkInterface(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoNetworkSetDefaultNetworkInterface(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoNetworkGetAllowDatagramBroadcasts(XoExecContext& context, XoNameRef key, bool& r_value);
void XoNetworkSetAllowDatagramBroadcasts(XoExecContext& context, XoNameRef key, bool value);
void XoNetworkGetUrlResponse(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoNetworkGetHttpProxy(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoNetworkSetHttpProxy(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoNetworkGetHttpHeaders(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoNetworkSetHttpHeaders(XoExecContext& context, XoNameRef key, XoStringRef value);
// The certificate files and folders secure sockets verify against, one per line.
void XoNetworkGetSslCertificates(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoNetworkSetSslCertificates(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoNetworkGetFtpProxy(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoNetworkSetFtpProxy(XoExecContext& context, XoNameRef key, XoStringRef value);

// Host and port texts and name resolution: "host:port" parsing (a port is a number or a service
// name of the engine's own table), socket names reduced to IPv4 socket addresses, and the slow
// platform lookups (getaddrinfo, getnameinfo) on short-lived worker threads. A lookup either
// waits for its thread inside the engine's wait loop, which keeps timers, pending messages and
// notifications running, or hands its answer to a completion that runs on the main thread
// later, through the notification queue. Every lookup asks for IPv4 addresses only.
#pragma once

#include "foundation/values/value.h"

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The port of a service name of the engine's table (exact, case-sensitive, first row wins);
// false when it names none.
bool XoServiceNameLookup(std::string_view name, uint16_t& r_port);
// The number of rows of the table (its rows are checked by the tests).
uint32_t XoServiceNameTableCount();

// Splits "host:port" at the first colon. No colon: the whole text is the host and the port is
// left as it was (r_has_port false). An empty host comes back empty. A bad port sets the result
// to "not a valid port" (or "not a valid host:port string") and answers false.
bool XoHostPortParse(std::string_view text, std::string& r_host, uint16_t& r_port, bool& r_has_port);

// The host part of a socket name: what lies before the first colon, itself before the first "|".
std::string XoSocketNameHost(std::string_view name);

// A socket name ("host:port|id"; port 80 when none) resolved to an IPv4 address, waiting.
// False with the result set by the parser, or with an empty result when the host has no address.
bool XoSocketAddressResolveSync(std::string_view name, sockaddr_in& r_address);
// The same, for a host text and a port.
bool XoHostResolveToSockaddr(const std::string& host, uint16_t port, sockaddr_in& r_address);

// Completion of an asynchronous forward lookup, on the main thread: every IPv4 address found in
// the platform's order (all of them, in one list), or success false with an empty list.
using XoResolveCompletion = void (*)(void* context, bool success, const std::vector<in_addr>& addresses);
// Starts a lookup of the host on a worker thread. `cancel` (may be null) is called instead of
// the completion when the engine shuts down first. False when the thread could not start.
bool XoResolveHostNameAsync(const std::string& host, XoResolveCompletion completion, void (*cancel)(void*),
                            void* context);
// The asynchronous lookups not answered yet (they keep a run going).
uint32_t XoResolvePendingCount();
// Every IPv4 address of the host, waiting in the engine's wait loop (at most `limit_seconds`
// when it is not 0); false when it has none or the wait ended first.
bool XoResolveHostNameSync(const std::string& host, std::vector<in_addr>& r_addresses,
                           double limit_seconds = 0);
// The name of an address (getnameinfo; the platform may answer the numeric form), waiting.
bool XoResolveAddressSync(const sockaddr_in& address, std::string& r_name);

// The numeric form of an address ("127.0.0.1"), and with a colon and the port.
std::string XoAddressToString(const in_addr& address);
std::string XoAddressWithPortToString(const sockaddr_in& address);
// A dotted IPv4 text, strictly; false for anything else.
bool XoAddressParseNumeric(const std::string& text, in_addr& r_address);

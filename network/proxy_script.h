// Proxy auto-configuration scripts. A proxy script is outside code: it runs in a Duktape heap of
// its own with only two native functions, "__dnsResolve" (the first IPv4 address of a host,
// looked up with a time-out) and "__myIpAddress" (the address of the first interface that is up
// and not the loopback one), under a time cap on every run (the interpreter's interrupt) and a
// cap on its heap (a counting allocator). A script that fails, runs too long or grows too large
// answers nothing.
#pragma once

#include <cstddef>
#include <string>

// The caps of one proxy script.
inline constexpr double kXoProxyScriptSeconds = 2.0;
inline constexpr size_t kXoProxyScriptHeapLimit = 16u << 20;
inline constexpr double kXoProxyScriptLookupSeconds = 2.0;

// Drops the loaded script, then loads this one (an empty text loads none). False when the heap
// cannot be made, a native cannot be defined or the script fails.
bool XoProxyScriptLoad(const std::string& text);
// The text __FindProxyForURL answers for the URL and host; empty without a loaded script or
// when the call fails.
std::string XoProxyScriptFind(const std::string& url, const std::string& host);
// Frees the loaded script (engine shutdown).
void XoProxyScriptRelease();

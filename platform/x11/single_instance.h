// The single-instance hand-over: a program whose main stack handles "relaunch" runs once per
// executable and stack. The running instance listens on a Unix socket of its own in the user's
// runtime folder ($XDG_RUNTIME_DIR, else a 0700 folder "tarvish-UID" in the temporary folder),
// named after the executable's identity and the stack's name; a second start connects to each
// such socket in turn, hands over its command line and ends when one takes it. Both ends check
// that the other is the same user (SO_PEERCRED); every step has a time-out of a few seconds; a
// socket nobody listens on any more is stale and removed.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>
#include <string>
#include <vector>

// The hand-over's time-out, for connecting, sending and waiting for the answer.
inline constexpr int kXoSingleInstanceTimeoutMs = 5000;

// What a running instance answers: refused (the new start runs as a further instance),
// accepted, or accepted with the window it brought to the front.
enum : uint64_t {
    kXoSingleInstanceRefused = 0,
    kXoSingleInstanceAccepted = 1,
};

// The arguments after the program name as one command line: a word with white space in it (or
// an empty one) in double quotes. The reading has no escape, so a double quote inside a word
// does not travel whole.
std::string XoSingleInstanceCommandLine(const std::vector<std::string>& arguments);
// The receiver's reading of a command line: every "\" becomes "/"; a word in double quotes runs
// to the closing quote (the quotes dropped), other words run to the next white space.
std::vector<std::string> XoSingleInstanceSplitCommandLine(const std::string& text);

// Hands the command line to a running instance of this executable for the named stack; true
// when one took it (the caller then ends with exit code 0). Otherwise this process becomes the
// instance: it listens for later starts until XoSingleInstanceStop or the process's end, and
// each hand-over it receives sends "relaunch" with the words of the command line to the home
// stack while the main loop dispatches.
bool XoSingleInstanceRelaunch(XoStringRef name, const std::string& command_line);
// The hand-over alone: every running instance of this executable for the stack is tried in
// turn; true when one took the command line. Nothing is registered.
bool XoSingleInstanceHandOver(XoStringRef name, const std::string& command_line);
// One attempt at the instance listening at the path: false when it refused, did not answer in
// time, is another user's, or is gone (its stale socket is then removed).
bool XoSingleInstanceHandOverTo(const std::string& path, const std::string& command_line);
// Stops listening and removes this instance's socket (also run at exit).
void XoSingleInstanceStop();
// The folder the sockets live in (created 0700 when it is the fallback); empty when there is
// no safe one.
std::string XoSingleInstanceFolder();
// The socket path this process listens on; empty when it does not.
std::string XoSingleInstanceSocketPath();
// How many hand-overs this instance has received and how many it refused because the peer
// was another user, for tests.
uint32_t XoSingleInstanceReceivedCount();
uint32_t XoSingleInstanceRefusedPeerCount();

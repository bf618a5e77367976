// The network layer's global properties. The proxy settings are only kept for the URL library;
// the system's proxy setting lives in a registry key that only Windows has, so httpProxy starts
// empty here.
#include "network/network_properties.h"

#include "exec/regex.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "network/secure_channel.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"

#include <cmath>

namespace {

// Script reads and writes of the network properties end in the static values below, which the
// whole process shares and the code here changes without a lock. Getters hand out a fresh copy,
// and setters replace the stored text only once the new copy exists. The certificate list is
// passed on to the secure channel code, and the URL answer is read from a script global. The three
// plain functions without a context give C++ callers the time-out, the local interface and the
// broadcast flag. Failures travel in the context's status, so a setter that does several steps
// must look at it between them.
double s_timeout_seconds = 10.0;
XoStringRef s_default_interface = nullptr;
bool s_allow_broadcasts = false;
XoStringRef s_http_proxy = nullptr;
XoStringRef s_http_headers = nullptr;
XoStringRef s_ftp_host = nullptr;
uint16_t s_ftp_port = 0;

// Only marks the context; it does not leave the caller, so each use is followed by a return or is
// the last step.
void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// A null store means the property was never set or was cleared, and it reads as the empty string.
void Answer(XoExecContext& context, XoStringRef stored, XoStringRef& r_value) {
    if (!XoStringCopy(stored != nullptr ? stored : kXoEmptyString, r_value)) Fail(context);
}

// The copy is made before the old text is released, so running out of memory leaves the property
// as it was. On the first set the old text is null.
void Keep(XoExecContext& context, XoStringRef& x_stored, XoStringRef value) {
    XoStringRef copy = nullptr;
    if (!XoStringCopy(value, copy)) return Fail(context);
    XoValueRelease(x_stored);
    x_stored = copy;
}

// Whether the text holds a dotted IPv4 address anywhere. The pattern is compiled once.
bool HoldsDottedAddress(XoExecContext& context, XoStringRef text, bool& r_holds) {
    // False means the search itself failed and the status is set; "no address found" is a true
    // answer with r_holds false. Callers must test both.
    static XoRegexMatch* s_pattern = nullptr;
    if (s_pattern == nullptr) {
        XoAutoRef<XoString> pattern;
        if (!XoStringCreateWithCString("\\b(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
                                       "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
                                       "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
                                       "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b",
                                       pattern.out()) ||
            !XoRegexCompile(pattern.get(), true, s_pattern)) {
            Fail(context);
            return false;
        }
    }
    if (!XoRegexExecute(s_pattern, text, 0, XoStringGetLength(text), r_holds)) {
        Fail(context);
        return false;
    }
    return true;
}

// A whole decimal number from 0 to 65535.
bool ParsePort(XoStringRef text, uint16_t& r_port) {
    uint32_t length = XoStringGetLength(text);
    // Five digits at most keep the sum at 99999 or less, so it cannot overflow. "00080" gives 80,
    // "000080" is refused for its length and "65536" by the range test below.
    if (length == 0 || length > 5) return false;
    uint32_t port = 0;
    for (uint32_t i = 0; i < length; i++) {
        XoUnichar c = XoStringGetCharAtIndex(text, i);
        if (c < '0' || c > '9') return false;
        port = port * 10 + (c - '0');
    }
    if (port > 65535) return false;
    // Written only on success; the FTP proxy setter relies on this to keep its old port after bad
    // text.
    r_port = static_cast<uint16_t>(port);
    return true;
}

} // namespace

double XoNetworkSocketTimeoutSeconds() {
    return s_timeout_seconds;
}

// Returns a string of its own, so a later change of the property does not touch what the caller
// holds.
std::string XoNetworkDefaultInterfaceText() {
    if (s_default_interface == nullptr) return {};
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(s_default_interface, length);
    return chars != nullptr ? std::string(chars, length) : std::string();
}

bool XoNetworkAllowsBroadcasts() {
    return s_allow_broadcasts;
}

void XoNetworkGetSslCertificates(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    // The secure channel code holds this list; no second copy is kept here that could drift from
    // it.
    const std::string& paths = XoSecureGetCertificatePaths();
    if (!XoStringCreateWithNativeChars(paths.data(), static_cast<uint32_t>(paths.size()), r_value))
        Fail(context);
}

void XoNetworkSetSslCertificates(XoExecContext&, XoNameRef, XoStringRef value) {
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(value, length);
    XoSecureSetCertificatePaths(chars != nullptr ? std::string(chars, length) : std::string());
}

void XoNetworkGetSocketTimeoutInterval(XoExecContext&, XoNameRef, uint32_t& r_value) {
    // Rounds instead of truncating, because seconds times 1000 can land just below the whole
    // number that was set.
    r_value = static_cast<uint32_t>(std::lround(s_timeout_seconds * 1000));
}

// Below one millisecond the interval is one millisecond.
void XoNetworkSetSocketTimeoutInterval(XoExecContext&, XoNameRef, uint32_t value) {
    // 2500 is stored as 2.5 and 0 as 0.001, so the time-out is never zero.
    s_timeout_seconds = (value < 1 ? 1 : value) / 1000.0;
}

void XoNetworkGetDefaultNetworkInterface(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    Answer(context, s_default_interface, r_value);
}

// Empty clears it; any other text must hold a dotted IPv4 address, and is kept whole.
void XoNetworkSetDefaultNetworkInterface(XoExecContext& context, XoNameRef, XoStringRef value) {
    if (XoStringIsEmpty(value)) {
        XoValueRelease(s_default_interface);
        // The pointer must become null here, or the next getter or setter would use released text.
        s_default_interface = nullptr;
        return;
    }
    bool holds = false;
    // The search has already set the error status, and the old interface stays in force.
    if (!HoldsDottedAddress(context, value, holds)) return;
    // Text such as "eth0" ends here with an error that carries the text, before anything is
    // replaced.
    if (!holds) return context.raiseError(kXoExecErrorNetworkInterface, value);
    Keep(context, s_default_interface, value);
}

void XoNetworkGetAllowDatagramBroadcasts(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = s_allow_broadcasts;
}

void XoNetworkSetAllowDatagramBroadcasts(XoExecContext&, XoNameRef, bool value) {
    s_allow_broadcasts = value;
}

// The URL library's last answer, as text.
void XoNetworkGetUrlResponse(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    XoNameRef name = XoNAME("Xourlresult");
    // Ensures the global instead of just looking it up, so the property can be read before any URL
    // request has stored an answer.
    XoVariable* variable = name != nullptr ? XoVariableEnsureGlobal(name) : nullptr;
    if (variable == nullptr || !context.convertToString(variable->getValue(), r_value)) Fail(context);
}

void XoNetworkGetHttpProxy(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    Answer(context, s_http_proxy, r_value);
}

void XoNetworkSetHttpProxy(XoExecContext& context, XoNameRef, XoStringRef value) {
    Keep(context, s_http_proxy, value);
}

void XoNetworkGetHttpHeaders(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    Answer(context, s_http_headers, r_value);
}

void XoNetworkSetHttpHeaders(XoExecContext& context, XoNameRef, XoStringRef value) {
    Keep(context, s_http_headers, value);
}

// "host:port", or empty while no host is set.
void XoNetworkGetFtpProxy(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    // The host can be empty as well as null: setting ":8080" stores an empty host and the port
    // 8080, yet reads back as empty.
    if (s_ftp_host == nullptr || XoStringIsEmpty(s_ftp_host)) return Answer(context, nullptr, r_value);
    if (!XoStringFormat(r_value, "%@:%d", s_ftp_host, static_cast<int>(s_ftp_port))) Fail(context);
}

// The text before the first colon is the host; after it, a whole number from 0 to 65535 is the
// port (anything else keeps the port). Without a colon the port is 80.
void XoNetworkSetFtpProxy(XoExecContext& context, XoNameRef, XoStringRef value) {
    uint32_t colon = 0;
    // Whether there was a colon is asked separately, because the divided parts alone do not tell
    // "proxy" from "proxy:". The first sets port 80, the second keeps the port, and "proxy:3128"
    // sets 3128.
    bool has_colon = XoStringFirstIndexOfChar(value, ':', 0, kXoStringOptionsExact, colon);
    XoAutoRef<XoString> host, port;
    if (!XoStringDivideAtChar(value, ':', kXoStringOptionsExact, host.out(), port.out()))
        return Fail(context);
    Keep(context, s_ftp_host, host.get());
    // Keep returns nothing, so its failure shows only in the context. Stopping here prevents a new
    // port from being paired with the old host.
    if (context.hasError()) return;
    if (!has_colon)
        s_ftp_port = 80;
    else
        ParsePort(port.get(), s_ftp_port);
}

// The network operations of the script language over a build without a socket layer: URL
// commands through the message path and local files, host lookups through the platform's
// resolver, and sockets that are never open.
#include "network/network_services.h"

#include "exec/library_security.h"

#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "network/url_verbs.h"
#include "objects/object.h"
#include "platform/win32api/resolver_config.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>

namespace {

// What listening and connecting answer while the engine has no socket layer.
constexpr const char* kNoSockets = "sockets are not available";
constexpr const char* kInvalidHost = "invalid host address";

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

bool MakeString(XoExecContext& context, const std::string& text, XoStringRef& r_string) {
    if (XoStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), r_string)) return true;
    Fail(context);
    return false;
}

// The host part of a socket name: the text before the first colon, itself before the first "|".
bool HostPart(XoExecContext& context, XoStringRef name, std::string& r_host) {
    char* chars = nullptr;
    if (!XoStringConvertToCString(name, chars)) {
        Fail(context);
        return false;
    }
    r_host.assign(chars, std::strcspn(chars, ":|"));
    XoMemoryDeleteArray(chars);
    return true;
}

// The IPv4 addresses of the host in dotted form, in the resolver's order; false when none.
bool ResolveIPv4(const std::string& host, std::string& r_lines) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
    std::string lines;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        char dotted[INET_ADDRSTRLEN];
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof dotted) == nullptr) continue;
        if (!lines.empty()) lines += '\n';
        lines += dotted;
    }
    freeaddrinfo(found);
    r_lines = lines;
    return !lines.empty();
}

// The answer of a lookup: the text with the result cleared, or empty with "invalid host address".
void AnswerLookup(XoExecContext& context, bool found, const std::string& text, XoStringRef& r_string) {
    XoAutoRef<XoString> answer;
    if (!MakeString(context, found ? text : std::string(), answer.out())) return;
    if (found)
        context.clearResult();
    else if (!context.setResultCString(kInvalidHost))
        return;
    r_string = answer.take();
}

// The global that holds the URL library's answer; null when memory ran out.
XoVariable* UrlResultVariable() {
    XoNameRef name = XoNAME("Xourlresult");
    return name != nullptr ? XoVariableEnsureGlobal(name) : nullptr;
}

void AnswerEmpty(XoStringRef& r_string) {
    r_string = XoValueRetainAs(kXoEmptyString);
}

// "the result" as a string, after a message to the URL library.
void AnswerResult(XoExecContext& context, XoStringRef& r_string) {
    if (!context.convertToString(XoResultFetchValue(), r_string)) Fail(context);
}

void RefuseListening(XoExecContext& context) {
    context.clearResult();
    context.clearIt();
    if (!context.ensureNetworkAllowed()) return;
    context.setResultCString(kNoSockets);
}

void RefuseOpening(XoExecContext& context) {
    if (!context.ensureNetworkAllowed()) return;
    context.setResultCString(kNoSockets);
}

} // namespace

bool XoNetworkSendMessage(XoExecContext& context, const char* message, const XoValueRef* values,
                          uint32_t count) {
    if (context.object == nullptr) return true;
    XoParameter* parameters = nullptr;
    XoParameter** tail = &parameters;
    for (uint32_t i = 0; i < count; i++) {
        auto* parameter = new (std::nothrow) XoParameter();
        if (parameter == nullptr) {
            XoParameterListDelete(parameters);
            XoErrorThrowOutOfMemory();
            Fail(context);
            return false;
        }
        parameter->setValue(values[i]);
        *tail = parameter;
        tail = &parameter->next;
    }
    // Sent as a script sends: the handlers answer through "the result", and a failure is the
    // statement's to report.
    XoNameRef name = XoNAME(message);
    uint32_t status = name != nullptr ? context.object->sendMessage(name, parameters, true, true, false)
                                      : kXoExecStatusError;
    XoParameterListDelete(parameters);
    if (status == kXoExecStatusError) {
        Fail(context);
        return false;
    }
    return true;
}

void XoNetworkEvalCachedUrls(XoExecContext& context, XoStringRef& r_string) {
    if (XoNetworkSendMessage(context, "getCachedURLs", nullptr, 0)) AnswerResult(context, r_string);
}

void XoNetworkEvalUrlStatus(XoExecContext& context, XoStringRef url, XoStringRef& r_string) {
    XoValueRef parameters[] = {url};
    if (XoNetworkSendMessage(context, "getURLStatus", parameters, 1)) AnswerResult(context, r_string);
}

void XoNetworkEvalDnsServers(XoExecContext& context, XoStringRef& r_string) {
    if (!context.ensureNetworkAllowed()) return;
    XoAutoRef<XoData> bytes;
    std::string lines;
    XoStringRef path = XoSTR("/etc/resolv.conf");
    if (path == nullptr) {
        Fail(context);
        return;
    }
    if (XoSFileGetContents(path, bytes.out())) {
        lines = XoWin32ResolverNameServers(std::string_view(
            reinterpret_cast<const char*>(XoDataGetBytePtr(bytes.get())), XoDataGetLength(bytes.get())));
    } else if (XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoOutOfMemoryErrorTypeInfo) {
        Fail(context);
        return;
    } else {
        // No resolver configuration: no servers.
        XoErrorReset();
    }
    MakeString(context, lines, r_string);
}

void XoNetworkEvalHostAddress(XoExecContext& context, XoNameRef, XoStringRef& r_string) {
    if (!XoStringCreateWithCString("not an open socket", r_string)) Fail(context);
}

void XoNetworkEvalPeerAddress(XoExecContext& context, XoNameRef, XoStringRef& r_string) {
    if (!XoStringCreateWithCString("not an open socket", r_string)) Fail(context);
}

void XoNetworkEvalHostAddressToName(XoExecContext& context, XoStringRef address, XoStringRef& r_string) {
    std::string host;
    if (!HostPart(context, address, host)) return;
    std::string dotted;
    char name[NI_MAXHOST] = {};
    bool found = false;
    if (ResolveIPv4(host, dotted)) {
        sockaddr_in socket_address{};
        socket_address.sin_family = AF_INET;
        std::string first = dotted.substr(0, dotted.find('\n'));
        found = inet_pton(AF_INET, first.c_str(), &socket_address.sin_addr) == 1 &&
                getnameinfo(reinterpret_cast<const sockaddr*>(&socket_address), sizeof socket_address, name,
                            sizeof name, nullptr, 0, NI_NAMEREQD) == 0;
    }
    // The permission is tested after the lookup: a refused lookup drops its answer.
    if (!context.ensureNetworkAllowed()) return;
    AnswerLookup(context, found, name, r_string);
}

void XoNetworkEvalHostNameToAddress(XoExecContext& context, XoStringRef host, XoNameRef message,
                                    XoStringRef& r_string) {
    if (!context.ensureNetworkAllowed()) return;
    if (message != nullptr && XoStringGetLength(XoNameGetString(message)) > 0) {
        // A lookup that answers later needs the event loop of the socket layer.
        if (!context.setResultCString(kInvalidHost)) return;
        AnswerEmpty(r_string);
        return;
    }
    std::string part;
    std::string lines;
    if (!HostPart(context, host, part)) return;
    bool found = ResolveIPv4(part, lines);
    AnswerLookup(context, found, lines, r_string);
}

void XoNetworkEvalHostName(XoExecContext& context, XoStringRef& r_string) {
    char name[65] = {};
    if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    if (!XoStringCreateWithNativeChars(name, static_cast<uint32_t>(std::strlen(name)), r_string))
        Fail(context);
}

void XoNetworkEvalHttpProxyForUrl(XoExecContext&, XoStringRef, XoStringRef, XoStringRef& r_string) {
    AnswerEmpty(r_string);
}

void XoNetworkEvalHttpProxyForUrlWithPac(XoExecContext&, XoStringRef, XoStringRef, XoStringRef,
                                         XoStringRef& r_string) {
    // The proxy script would need a script engine, which this build does not have: no script is
    // loaded, and the answer is that of no script.
    AnswerEmpty(r_string);
}

void XoNetworkEvalOpenSockets(XoExecContext&, XoStringRef& r_string) {
    AnswerEmpty(r_string);
}

void XoNetworkExecAcceptConnectionsOnPort(XoExecContext& context, uint16_t, XoNameRef) {
    RefuseListening(context);
}

void XoNetworkExecAcceptDatagramConnectionsOnPort(XoExecContext& context, uint16_t, XoNameRef) {
    RefuseListening(context);
}

void XoNetworkExecAcceptSecureConnectionsOnPort(XoExecContext& context, uint16_t, XoNameRef, bool) {
    RefuseListening(context);
}

void XoNetworkExecOpenSocket(XoExecContext& context, XoNameRef, XoNameRef, XoNameRef, XoNameRef, bool) {
    RefuseOpening(context);
}

void XoNetworkExecOpenSecureSocket(XoExecContext& context, XoNameRef, XoNameRef, XoNameRef, XoNameRef, bool) {
    RefuseOpening(context);
}

void XoNetworkExecOpenDatagramSocket(XoExecContext& context, XoNameRef, XoNameRef, XoNameRef, XoNameRef,
                                     bool) {
    RefuseOpening(context);
}

void XoNetworkExecCloseSocket(XoExecContext& context, XoNameRef) {
    context.setResultCString("socket is not open");
}

void XoNetworkExecSecureSocket(XoExecContext& context, XoNameRef, bool, XoNameRef) {
    context.setResultCString("socket is not open");
}

void XoNetworkExecReadFromSocketFor(XoExecContext& context, XoNameRef, uint32_t, uint32_t, XoNameRef) {
    context.setResultCString("socket is not open");
}

void XoNetworkExecReadFromSocketUntil(XoExecContext& context, XoNameRef, XoStringRef, XoNameRef) {
    context.setResultCString("socket is not open");
}

void XoNetworkExecWriteToSocket(XoExecContext& context, XoNameRef, XoStringRef, XoNameRef) {
    context.setResultCString("socket is not open");
}

void XoNetworkExecDeleteUrl(XoExecContext& context, XoStringRef url) {
    uint32_t path_start = 0;
    XoUrlLocalForm form = XoUrlGetLocalForm(url, path_start);
    if (form == kXoUrlLocalFormFile || form == kXoUrlLocalFormBinFile) {
        if (!context.ensureDiskAllowed()) return;
        XoAutoRef<XoString> path;
        if (!XoStringCopySubstring(url, {path_start, XoStringGetLength(url) - path_start}, path.out())) {
            Fail(context);
            return;
        }
        if (XoSFileDelete(path.get())) {
            context.clearResult();
            return;
        }
        if (XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoOutOfMemoryErrorTypeInfo) {
            Fail(context);
            return;
        }
        XoErrorReset();
        context.setResultCString("can't delete that file");
        return;
    }
    if (form == kXoUrlLocalFormResFile) {
        // This host's files have no resource data to empty.
        context.setResultCString("not supported");
        return;
    }
    if (!XoUrlIsValid(url)) {
        XoUrlSetInvalidResult(context, url);
        return;
    }
    XoValueRef parameters[] = {url};
    XoNetworkSendMessage(context, "deleteURL", parameters, 1);
}

void XoNetworkExecLoadUrl(XoExecContext& context, XoStringRef url, XoNameRef message) {
    XoValueRef parameters[] = {url, message != nullptr ? static_cast<XoValueRef>(message) : kXoEmptyString};
    XoNetworkSendMessage(context, "loadURL", parameters, 2);
}

void XoNetworkExecUnloadUrl(XoExecContext& context, XoStringRef url) {
    XoValueRef parameters[] = {url};
    XoNetworkSendMessage(context, "unloadURL", parameters, 1);
}

void XoNetworkExecPostToUrl(XoExecContext& context, XoValueRef data, XoStringRef url) {
    if (!XoUrlIsValid(url)) {
        XoUrlSetInvalidResult(context, url);
        return;
    }
    // The answer of an earlier request must not pass for this one when nothing answers.
    XoVariable* result = UrlResultVariable();
    if (result == nullptr) {
        Fail(context);
        return;
    }
    result->setValue(kXoEmptyString);
    XoValueRef parameters[] = {data, url};
    if (!XoNetworkSendMessage(context, "postURL", parameters, 2)) return;
    context.setIt(result->getValue());
}

void XoNetworkExecReturnWithUrlResult(XoExecContext& context, XoValueRef value, XoValueRef url_result) {
    XoVariable* variable = UrlResultVariable();
    if (variable == nullptr || !context.setResult(value)) {
        Fail(context);
        return;
    }
    variable->setValue(url_result);
}

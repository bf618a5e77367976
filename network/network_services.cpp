// The network operations of the script language: the socket commands and host functions over
// the socket layer, and the URL commands through the message path and local files.
#include "network/network_services.h"

#include "exec/library_engine.h"
#include "exec/library_security.h"

#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "network/host_resolve.h"
#include "network/proxy_script.h"
#include "network/secure_channel.h"
#include "network/socket.h"
#include "network/socket_messages.h"
#include "network/url_verbs.h"
#include "objects/dispatch.h"
#include "objects/object.h"
#include "platform/win32api/resolver_config.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Script commands and functions for sockets, name lookups and URLs arrive here with an execution
// context and leave their outcome in its result, its "it" variable, its status or a returned
// string. Socket operations find their socket by name in the shared socket table, where new
// sockets must be added before scripts can reach them. URL operations become messages to the
// current object, after the embedded library has been put into use once. Handlers answer through
// "the result" or a global that the URL response property also reads. Operations that open sockets
// or look up names ask for network permission first.
extern const char kXoUrlLibraryScript[];

namespace {

constexpr const char* kInvalidHost = "invalid host address";

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

bool MakeString(XoExecContext& context, const std::string& text, XoStringRef& r_string) {
    // The size is passed along, so the text needs no terminator. A failure sets the status, and
    // callers only have to return.
    if (XoStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), r_string)) return true;
    Fail(context);
    return false;
}

// The host part of a socket name: the text before the first colon, itself before the first "|".
bool HostPart(XoExecContext& context, XoStringRef name, std::string& r_host) {
    // The converted characters belong to this function and are deleted after the copy into r_host.
    char* chars = nullptr;
    if (!XoStringConvertToCString(name, chars)) {
        Fail(context);
        return false;
    }
    // Stops at whichever separator comes first: "localhost:80|a" gives "localhost", and so does
    // "localhost|a:80". Text that starts with a separator gives an empty host.
    r_host.assign(chars, std::strcspn(chars, ":|"));
    XoMemoryDeleteArray(chars);
    return true;
}

// The answer of a lookup: the text with the result cleared, or empty with "invalid host address".
void AnswerLookup(XoExecContext& context, bool found, const std::string& text, XoStringRef& r_string) {
    // The answer is held locally until the result has been set too, so r_string is not filled when
    // either step fails.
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
    // The network properties read the same global by the same name to answer the URL response, so
    // both names must change together.
    XoNameRef name = XoNAME("Xourlresult");
    return name != nullptr ? XoVariableEnsureGlobal(name) : nullptr;
}

void AnswerEmpty(XoStringRef& r_string) {
    // Takes a reference of its own, since the caller owns what it gets in r_string, as with a
    // newly made string.
    r_string = XoValueRetainAs(kXoEmptyString);
}

// "the result" as a string, after a message to the URL library.
void AnswerResult(XoExecContext& context, XoStringRef& r_string) {
    if (!context.convertToString(XoResultFetchValue(), r_string)) Fail(context);
}

// The read units that read up to a delimiter (the read statement's codes).
enum : uint32_t {
    kUnitItem = 9,
    kUnitLine = 10,
    kUnitWord = 16,
};

// An empty name counts as no name. This decides whether a socket command answers by message and
// whether a local address is used.
bool HasText(XoNameRef name) {
    return name != nullptr && XoStringGetLength(XoNameGetString(name)) > 0;
}

// The 8-bit native characters of a text.
std::string NativeText(XoStringRef text) {
    // Null text, and text that yields no native characters, both come back as an empty string, so
    // callers need no null test.
    uint32_t length = 0;
    const char* chars = text != nullptr ? XoStringGetNativeCharPtrAndLength(text, length) : nullptr;
    return chars != nullptr ? std::string(chars, length) : std::string();
}

std::string NativeText(XoNameRef name) {
    return name != nullptr ? NativeText(XoNameGetString(name)) : std::string();
}

std::string AddressLines(const std::vector<in_addr>& addresses) {
    std::string lines;
    for (const in_addr& address : addresses) {
        // Line breaks go between addresses only, so one address has no trailing break and an empty
        // list gives empty text.
        if (!lines.empty()) lines += '\n';
        lines += XoAddressToString(address);
    }
    return lines;
}

// The open socket of that name; null with the result "socket is not open" when there is none.
XoSocket* FindOpen(XoExecContext& context, XoNameRef name) {
    size_t index = 0;
    if (XoIOFindSocket(NativeText(name), index)) return XoSocketTable()[index];
    // Callers return on null without clearing the result, which is how this text reaches the
    // script.
    context.setResultCString("socket is not open");
    return nullptr;
}

void AnswerAddress(XoExecContext& context, XoNameRef name, bool peer, XoStringRef& r_string) {
    size_t index = 0;
    // Here a missing socket is reported in the returned string itself, unlike FindOpen, which uses
    // the result.
    std::string address = "not an open socket";
    if (XoIOFindSocket(NativeText(name), index)) {
        XoSocket* socket = XoSocketTable()[index];
        if (peer)
            XoSocketGetPeerAddress(socket, address);
        else
            XoSocketGetLocalAddress(socket, address);
    }
    MakeString(context, address, r_string);
}

// A lookup of hostNameToAddress that answers by message.
struct NameLookup {
    XoObjectHandle owner;
    XoNameRef message = nullptr;
    std::string host;
    ~NameLookup() { XoValueRelease(message); }
};

void NameLookupDone(void* record, bool success, const std::vector<in_addr>& addresses) {
    // Takes ownership at once, so the record is freed when this function returns. A failed lookup
    // still sends the message, with the host and an empty address list, so the script is not left
    // waiting.
    std::unique_ptr<NameLookup> lookup(static_cast<NameLookup*>(record));
    XoSocketPost(lookup->owner, lookup->message,
                 {lookup->host, success ? AddressLines(addresses) : std::string()});
}

void NameLookupCancelled(void* record) {
    // Shutdown path: the record is freed and no message is posted.
    delete static_cast<NameLookup*>(record);
}

void Open(XoExecContext& context, XoNameRef name, XoNameRef from, XoNameRef message, XoNameRef host,
          bool datagram, bool secure, bool verify) {
    if (!context.ensureNetworkAllowed()) return;
    std::string text = NativeText(name);
    size_t index = 0;
    // Names are the keys of the socket table, so a name in use is refused before any new socket is
    // made.
    if (XoIOFindSocket(text, index)) {
        context.setResultCString("socket is already open");
        return;
    }
    // Cleared before the open, so that a reason the open itself leaves in the result is not wiped
    // out.
    context.clearResult();
    std::string local = NativeText(from);
    // A missing or empty local address is passed as null, not as empty text, and an empty message
    // name likewise.
    XoSocket* socket = XoSocketOpen(text, HasText(from) ? &local : nullptr, datagram, context.object,
                                    HasText(message) ? message : nullptr, secure, verify, NativeText(host));
    // Once added, the socket belongs to the table. If adding fails it is still owned here and must
    // be deleted.
    if (socket != nullptr && !XoSocketTableAdd(socket)) {
        delete socket;
        context.setResultCString("can't create socket");
    }
}

void Listen(XoExecContext& context, uint16_t port, XoNameRef message, bool datagram) {
    // Both are cleared before the permission test, so no value from an earlier command is left
    // behind when this one stops early.
    context.clearResult();
    context.clearIt();
    if (!context.ensureNetworkAllowed()) return;
    XoSocket* socket =
        XoSocketListen(port, context.object, HasText(message) ? message : nullptr, datagram, false);
    if (socket == nullptr) return;
    if (!XoSocketTableAdd(socket)) {
        // The table did not take the listener, so it is deleted here and "it" stays empty.
        delete socket;
        context.setResultCString("can't create socket");
        return;
    }
    // The listener's name goes into "it", since the other socket commands find a socket by its
    // name.
    XoAutoRef<XoString> it;
    if (!MakeString(context, socket->name, it.out())) return;
    context.setIt(it.get());
}

void Read(XoExecContext& context, XoNameRef name, uint32_t count, const std::string* terminator,
          XoNameRef message) {
    XoSocket* socket = FindOpen(context, name);
    if (socket == nullptr) return;
    bool with_message = HasText(message);
    // A datagram socket can only be read with a message. The test comes before the result is
    // cleared and before any read starts.
    if (socket->datagram && !with_message) return context.raiseError(kXoExecErrorReadDatagram, nullptr);
    context.clearResult();
    XoAutoRef<XoString> data;
    bool got =
        XoSocketRead(socket, context.object, count, terminator, with_message ? message : nullptr, data.out());
    // With a message the data is delivered later, so "it" is left untouched. Without one, a failed
    // read sets "it" to empty.
    if (with_message) return;
    context.setIt(got ? static_cast<XoValueRef>(data.get()) : kXoEmptyString);
}

// The built-in URL library, put into use the first time a URL message is sent: a script-only
// stack "UrlLibrary" made from the text the build embeds. A script may still handle the
// messages itself, earlier in the message path, or in a library stack of its own.
bool EnsureUrlLibrary(XoExecContext& context) {
    // True only for the one call that put the library into use; later calls answer false, even
    // though the library is there. Without a dispatcher the flag stays unset, so a later call can
    // still try. Once it is set, a failure is not tried again.
    static bool s_tried = false;
    if (s_tried || Xodispatcher == nullptr) return false;
    s_tried = true;
    // The embedded text must end in a zero, as the C string functions read it. Text starting with
    // "script " loses everything up to its first line break: from "script X", a break and "on a"
    // only "on a" remains. Other text is used whole.
    const char* text = kXoUrlLibraryScript;
    // The header line of the stack file is not script.
    if (std::strncmp(text, "script ", 7) == 0 && std::strchr(text, '\n') != nullptr)
        text = std::strchr(text, '\n') + 1;
    XoAutoRef<XoString> name, script;
    XoStack* stack = nullptr;
    if (!XoStringCreateWithCString("UrlLibrary", name.out()) ||
        !XoStringCreateWithCString(text, script.out()) ||
        !XoStackCreateFromScript(name.get(), kXoEmptyString, stack)) {
        // The pending error is dropped, so a library that cannot be built does not fail the
        // statement. The message is still sent and a script may handle it.
        XoErrorReset();
        return false;
    }
    // Start using parses the script.
    stack->setScriptValue(script.get());
    // A context of its own keeps the status of this start apart from that of the statement being
    // run.
    XoExecContext start(context.object, nullptr, nullptr);
    XoEngineExecStartUsingStack(start, stack);
    // Library stacks that scripts started, earlier or later, come before it in the message path.
    if (XoUsingContains(stack)) XoUsingPrepend(stack);
    // Reached only after the stack was created; every earlier exit leaves the request library
    // unset.
    XoSocketsSetRequestLibrary(stack);
    return true;
}

} // namespace

// Answers true only when this very call loaded the library for a listed command. A caller that
// looks the command up again on true therefore repeats at most once. Functions are never looked
// for here.
bool XoNetworkUseLibraryFor(XoExecContext& context, XoNameRef name, bool is_function) {
    // Names are compared without regard to case, so "downloadurltofile" is found too.
    static const char* const kLibraryCommands[] = {"downloadURLToFile"};
    if (is_function || Xodispatcher == nullptr) return false;
    for (const char* command : kLibraryCommands)
        if (XoStringIsEqualToCString(XoNameGetString(name), command, kXoStringOptionsCaseless))
            return EnsureUrlLibrary(context);
    return false;
}

bool XoNetworkSendMessage(XoExecContext& context, const char* message, const XoValueRef* values,
                          uint32_t count) {
    // With no object there is nothing to send to. This counts as success, and the caller goes on
    // with whatever the result already holds.
    if (context.object == nullptr) return true;
    // The answer is ignored on purpose: false also means the library was loaded before, and the
    // message goes out in each case.
    EnsureUrlLibrary(context);
    XoParameter* parameters = nullptr;
    // Points at the link to fill next: first the list head, then the next field of the last
    // parameter. Values therefore keep their order, and an empty list needs no special case.
    XoParameter** tail = &parameters;
    for (uint32_t i = 0; i < count; i++) {
        auto* parameter = new (std::nothrow) XoParameter();
        if (parameter == nullptr) {
            // Frees the parameters linked so far; the one that failed was never added to the list.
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
    // A name that could not be made takes the same path as a failed send, so the parameters are
    // freed below in both cases.
    uint32_t status = name != nullptr ? context.object->sendMessage(name, parameters, true, true, false)
                                      : kXoExecStatusError;
    // The list is still owned here after the send, and is deleted before the status test so that
    // neither exit leaks it.
    XoParameterListDelete(parameters);
    if (status == kXoExecStatusError) {
        Fail(context);
        return false;
    }
    return true;
}

void XoNetworkEvalCachedUrls(XoExecContext& context, XoStringRef& r_string) {
    // The result is read only after a send that did not fail. Otherwise r_string stays unset and
    // the status carries the error.
    if (XoNetworkSendMessage(context, "getCachedURLs", nullptr, 0)) AnswerResult(context, r_string);
}

void XoNetworkEvalUrlStatus(XoExecContext& context, XoStringRef url, XoStringRef& r_string) {
    // The array must outlive the call only, since the send is over when XoNetworkSendMessage
    // returns.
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
        // The parser gets a view with an explicit length into the bytes, so they need no
        // terminator but must stay alive during the call.
        lines = XoWin32ResolverNameServers(std::string_view(
            reinterpret_cast<const char*>(XoDataGetBytePtr(bytes.get())), XoDataGetLength(bytes.get())));
    } else if (XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoOutOfMemoryErrorTypeInfo) {
        // Running out of memory is kept pending and fails the statement, while a file that cannot
        // be read is an ordinary case that answers empty text.
        Fail(context);
        return;
    } else {
        // No resolver configuration: no servers.
        XoErrorReset();
    }
    MakeString(context, lines, r_string);
}

void XoNetworkEvalHostAddress(XoExecContext& context, XoNameRef socket, XoStringRef& r_string) {
    AnswerAddress(context, socket, false, r_string);
}

void XoNetworkEvalPeerAddress(XoExecContext& context, XoNameRef socket, XoStringRef& r_string) {
    AnswerAddress(context, socket, true, r_string);
}

void XoNetworkEvalHostAddressToName(XoExecContext& context, XoStringRef address, XoStringRef& r_string) {
    // The permission comes before any lookup goes out.
    if (!context.ensureNetworkAllowed()) return;
    std::string host;
    if (!HostPart(context, address, host)) return;
    // Zeroed first and filled by the forward lookup. The port is passed as 0 because only the
    // address matters for finding a name.
    sockaddr_in socket_address{};
    std::string name;
    // The second lookup runs only if the first gave an address, so a host that does not resolve
    // goes straight to "invalid host address".
    bool found =
        XoHostResolveToSockaddr(host, 0, socket_address) && XoResolveAddressSync(socket_address, name);
    AnswerLookup(context, found, name, r_string);
}

void XoNetworkEvalHostNameToAddress(XoExecContext& context, XoStringRef host, XoNameRef message,
                                    XoStringRef& r_string) {
    if (!context.ensureNetworkAllowed()) return;
    std::string part;
    if (!HostPart(context, host, part)) return;
    // An empty message name means wait for the answer, the same as no name at all.
    if (message != nullptr && XoStringGetLength(XoNameGetString(message)) > 0) {
        // The answer comes later, as the message to this object with the host text unchanged.
        auto* lookup = new (std::nothrow) NameLookup();
        if (lookup == nullptr) return Fail(context);
        lookup->owner.assign(context.object);
        lookup->message = XoSocketRetainName(message);
        // Keeps the full text while the lookup uses only the host part: for "localhost:80" it asks
        // for "localhost", but the message carries "localhost:80".
        lookup->host = NativeText(host);
        // When the lookup starts, the record passes to the completion or cancel function and must
        // not be touched here again. If the host is empty or the start fails, neither will run, so
        // it is deleted here.
        if (part.empty() || !XoResolveHostNameAsync(part, NameLookupDone, NameLookupCancelled, lookup)) {
            delete lookup;
            if (!context.setResultCString(kInvalidHost)) return;
        } else {
            context.clearResult();
        }
        // The function still needs a value at once; the addresses come later in the message.
        AnswerEmpty(r_string);
        return;
    }
    std::vector<in_addr> addresses;
    // An empty host is never looked up. The list is then empty, and AnswerLookup sets the result
    // to "invalid host address".
    bool found = !part.empty() && XoResolveHostNameSync(part, addresses);
    AnswerLookup(context, found, AddressLines(addresses), r_string);
}

void XoNetworkEvalHostName(XoExecContext& context, XoStringRef& r_string) {
    // The buffer is zeroed and one byte is held back from the call, because a name cut to fit may
    // come without a terminator. Up to 64 characters can be taken, and a failed call gives an
    // empty name.
    char name[65] = {};
    if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
    if (!XoStringCreateWithNativeChars(name, static_cast<uint32_t>(std::strlen(name)), r_string))
        Fail(context);
}

void XoNetworkEvalHttpProxyForUrl(XoExecContext& context, XoStringRef url, XoStringRef host,
                                  XoStringRef& r_string) {
    // Takes no script, so the answer comes from whichever proxy script was loaded last.
    MakeString(context, XoProxyScriptFind(NativeText(url), NativeText(host)), r_string);
}

void XoNetworkEvalHttpProxyForUrlWithPac(XoExecContext& context, XoStringRef url, XoStringRef host,
                                         XoStringRef script, XoStringRef& r_string) {
    // A script that cannot be loaded leaves none loaded; the answer is then empty.
    XoProxyScriptLoad(NativeText(script));
    // The load has to come first, because this lookup works with the loaded script. That script is
    // not unloaded afterwards, so later calls without a script use it as well.
    XoNetworkEvalHttpProxyForUrl(context, url, host, r_string);
}

void XoNetworkEvalOpenSockets(XoExecContext& context, XoStringRef& r_string) {
    // Sockets are checked before the list is built, so the names reflect the state after that
    // check.
    XoIOCheckSockets(XoSystemGetCurrentTime());
    std::string lines;
    for (XoSocket* socket : XoSocketTable()) {
        // A closing socket can still be in the table, but is no longer listed. With a, b and c in
        // the table and b closing, the answer is a and c on two lines.
        if (socket->closing) continue;
        if (!lines.empty()) lines += '\n';
        lines += socket->name;
    }
    MakeString(context, lines, r_string);
}

void XoNetworkExecAcceptConnectionsOnPort(XoExecContext& context, uint16_t port, XoNameRef message) {
    Listen(context, port, message, false);
}

void XoNetworkExecAcceptDatagramConnectionsOnPort(XoExecContext& context, uint16_t port, XoNameRef message) {
    Listen(context, port, message, true);
}

void XoNetworkExecAcceptSecureConnectionsOnPort(XoExecContext& context, uint16_t, XoNameRef, bool) {
    // Clears both as the other listeners do, so after "not supported" a script finds "it" empty
    // and cannot mistake an old value for a listener's name.
    context.clearResult();
    context.clearIt();
    if (!context.ensureNetworkAllowed()) return;
    // No server certificate can be given, so a secure listener would accept plain connections.
    context.setResultCString("not supported");
}

void XoNetworkExecOpenSocket(XoExecContext& context, XoNameRef name, XoNameRef from_address,
                             XoNameRef message, XoNameRef end_host, bool) {
    // The three flags are datagram, secure and verify, in that order. Verification means nothing
    // for a plain socket, so the unnamed parameter is dropped.
    Open(context, name, from_address, message, end_host, false, false, false);
}

void XoNetworkExecOpenSecureSocket(XoExecContext& context, XoNameRef name, XoNameRef from_address,
                                   XoNameRef message, XoNameRef end_host, bool verify) {
    // The only one of the three open commands that passes the script's choice of verification on.
    Open(context, name, from_address, message, end_host, false, true, verify);
}

void XoNetworkExecOpenDatagramSocket(XoExecContext& context, XoNameRef name, XoNameRef from_address,
                                     XoNameRef message, XoNameRef end_host, bool) {
    // Datagram sockets are opened without encryption here, so secure and verify are both false.
    Open(context, name, from_address, message, end_host, true, false, false);
}

void XoNetworkExecCloseSocket(XoExecContext& context, XoNameRef name) {
    XoSocket* socket = FindOpen(context, name);
    if (socket == nullptr) return;
    // Asks for a close instead of deleting the socket, which still belongs to the table. Until it
    // is removed, the open sockets list leaves out those marked as closing.
    XoSocketRequestClose(socket);
    context.clearResult();
}

void XoNetworkExecSecureSocket(XoExecContext& context, XoNameRef name, bool verify, XoNameRef host) {
    XoSocket* socket = FindOpen(context, name);
    if (socket == nullptr) return;
    // The host goes along as text and is empty when the script named none.
    XoSocketMakeSecure(socket, verify, NativeText(host));
    context.clearResult();
}

void XoNetworkExecReadFromSocketFor(XoExecContext& context, XoNameRef socket, uint32_t count, uint32_t unit,
                                    XoNameRef message) {
    // Items, lines and words read up to their delimiter; any other unit counts bytes.
    const char* terminator = unit == kUnitItem   ? ","
                             : unit == kUnitLine ? "\n"
                             : unit == kUnitWord ? " "
                                                 : nullptr;
    // Unit 10 reads up to a line break with count 0. A unit outside the three, with count 16,
    // reads with count 16 and no terminator.
    if (terminator != nullptr) {
        std::string text(terminator);
        Read(context, socket, 0, &text, message);
    } else {
        Read(context, socket, count, nullptr, message);
    }
}

void XoNetworkExecReadFromSocketUntil(XoExecContext& context, XoNameRef socket, XoStringRef sentinel,
                                      XoNameRef message) {
    // Null and empty differ: null passes no terminator at all, whereas empty text is passed on as
    // an empty terminator.
    if (sentinel == nullptr) return Read(context, socket, 0, nullptr, message);
    std::string text = NativeText(sentinel);
    Read(context, socket, 0, &text, message);
}

void XoNetworkExecWriteToSocket(XoExecContext& context, XoNameRef name, XoStringRef data, XoNameRef message) {
    XoSocket* socket = FindOpen(context, name);
    if (socket == nullptr) return;
    // Cleared before the write, so that anything the write reports in the result is still there
    // for the script.
    context.clearResult();
    XoSocketWrite(NativeText(data), socket, context.object, HasText(message) ? message : nullptr);
}

void XoNetworkExecDeleteUrl(XoExecContext& context, XoStringRef url) {
    uint32_t path_start = 0;
    // The form picks one of three paths: local files are deleted directly, resource files are
    // refused, and the rest goes out as a message if the URL is valid. Disk permission is asked
    // for local files only.
    XoUrlLocalForm form = XoUrlGetLocalForm(url, path_start);
    if (form == kXoUrlLocalFormFile || form == kXoUrlLocalFormBinFile) {
        if (!context.ensureDiskAllowed()) return;
        XoAutoRef<XoString> path;
        // The rest of the URL from path_start is the path. For "file:/tmp/a.txt" with path_start
        // 5, that is 15 - 5 = 10 characters, "/tmp/a.txt".
        if (!XoStringCopySubstring(url, {path_start, XoStringGetLength(url) - path_start}, path.out())) {
            Fail(context);
            return;
        }
        if (XoSFileDelete(path.get())) {
            context.clearResult();
            return;
        }
        // Running out of memory fails the statement. Any other reason is reset and becomes a
        // result text, so a script can go on after a file that cannot be deleted.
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
    // Checked before sending, so handlers of "deleteURL" are not called with text that is no URL.
    if (!XoUrlIsValid(url)) {
        XoUrlSetInvalidResult(context, url);
        return;
    }
    XoValueRef parameters[] = {url};
    XoNetworkSendMessage(context, "deleteURL", parameters, 1);
}

void XoNetworkExecLoadUrl(XoExecContext& context, XoStringRef url, XoNameRef message) {
    // Two parameters are always sent; without a message the second is empty, so handlers see the
    // same shape each time.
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
    // Without the global there is nowhere to read an answer from, so the command fails before
    // anything is sent.
    if (result == nullptr) {
        Fail(context);
        return;
    }
    result->setValue(kXoEmptyString);
    XoValueRef parameters[] = {data, url};
    // After a failed send "it" keeps its old value. After a send that nothing handled, "it"
    // becomes empty, because the global was emptied above.
    if (!XoNetworkSendMessage(context, "postURL", parameters, 2)) return;
    context.setIt(result->getValue());
}

void XoNetworkExecReturnWithUrlResult(XoExecContext& context, XoValueRef value, XoValueRef url_result) {
    XoVariable* variable = UrlResultVariable();
    // The result is set before the global is written, so if setting it fails the old URL answer
    // stays in place.
    if (variable == nullptr || !context.setResult(value)) {
        Fail(context);
        return;
    }
    variable->setValue(url_result);
}

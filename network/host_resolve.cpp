// Host and port parsing, the service-name table and the lookups on worker threads.
#include "network/host_resolve.h"

#include "network/network_properties.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "runtime/notify_queue.h"
#include "script/interpreter/exec_context.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <thread>

namespace {

// Turns host names, ports and service names into IPv4 socket addresses and back. Lookups that may
// block run on detached threads: the synchronous ones wait in RunWaiting, while the asynchronous
// ones send an AsyncLookup record through the notification queue to AsyncLookupDone. A synchronous
// wait can be given up while its thread still runs, so that thread works on shared copies and
// never on the caller's variables. Socket names have the form host:port|suffix, where port and
// suffix may be absent and the port then falls back to 80.
struct ServiceRow {
    const char* name;
    // In host byte order; XoHostResolveToSockaddr converts it when it fills an address.
    uint16_t port;
};

// Searched in order; "echo" occurs twice and its first row wins.
constexpr ServiceRow kServiceNames[] = {
    {"tcpmux", 1},
    {"echo", 7},
    {"discard", 9},
    {"sink", 9},
    {"null", 9},
    {"systat", 11},
    {"users", 11},
    {"daytime", 13},
    {"netstat", 15},
    {"qotd", 17},
    {"quote", 17},
    {"msp", 18},
    {"chargen", 19},
    {"ftp-data", 20},
    {"ftp", 21},
    {"fsp", 21},
    {"fspd", 21},
    {"ssh", 22},
    {"telnet", 23},
    {"private", 24},
    {"smtp", 25},
    {"mail", 25},
    {"unassigned", 26},
    {"timserver", 37},
    {"time", 37},
    {"rlp", 39},
    {"nameserver", 42},
    {"name", 42},
    {"whois", 43},
    {"re-mail-ck", 50},
    {"domain", 53},
    {"mtp", 57},
    {"bootps", 67},
    {"bootpc", 68},
    {"tftp", 69},
    {"gopher", 70},
    {"rje", 77},
    {"finger", 79},
    {"http", 80},
    {"www", 80},
    {"link", 87},
    {"ttylink", 87},
    {"kerberos", 88},
    {"kerberos5", 88},
    {"krb5", 88},
    {"supdup", 95},
    {"reserved", 100},
    {"hostnames", 101},
    {"hostname", 101},
    {"iso-tsap", 102},
    {"tsap", 102},
    {"csnet-ns", 105},
    {"3com-tsmux", 106},
    {"poppassd", 106},
    {"rtelnet", 107},
    {"pop-2", 109},
    {"postoffice", 109},
    {"pop-3", 110},
    {"portmapper", 111},
    {"sunrpc", 111},
    {"authentication", 113},
    {"auth", 113},
    {"tap", 113},
    {"sftp", 115},
    {"uucp-path", 117},
    {"nntp", 119},
    {"readnews", 119},
    {"ntp", 123},
    {"netbios-ns", 137},
    {"netbios-dgm", 138},
    {"netbios-ssn", 139},
    {"imap", 143},
    {"imap2", 143},
    {"snmp", 161},
    {"snmp-trap", 162},
    {"snmptrap", 162},
    {"cmip-man", 163},
    {"cmip-agent", 164},
    {"xdmcp", 177},
    {"nextstep", 178},
    {"bgp", 179},
    {"prospero", 191},
    {"irc", 194},
    {"smux", 199},
    {"at-rtmp", 201},
    {"at-nbp", 202},
    {"at-echo", 204},
    {"at-zis", 206},
    {"qmtp", 209},
    {"wais", 210},
    {"z3950", 210},
    {"ipx", 213},
    {"imap3", 220},
    {"rpc2portmap", 369},
    {"codaauth2", 370},
    {"ulistserv", 372},
    {"https", 443},
    {"snpp", 444},
    {"saft", 487},
    {"npmp-local", 610},
    {"npmp-gui", 611},
    {"hmmp-ind", 612},
    {"exec", 512},
    {"biff", 512},
    {"login", 513},
    {"who", 513},
    {"shell", 514},
    {"syslog", 514},
    {"printer", 515},
    {"talk", 517},
    {"ntalk", 518},
    {"route", 520},
    {"router", 520},
    {"routerd", 520},
    {"timed", 525},
    {"timeserver", 525},
    {"tempo", 526},
    {"newdate", 526},
    {"courier", 530},
    {"rpc", 530},
    {"conference", 531},
    {"chat", 531},
    {"netnews", 532},
    {"netwall", 533},
    {"uucp", 540},
    {"uucpd", 540},
    {"afpovertcp", 548},
    {"remotefs", 556},
    {"klogin", 543},
    {"kshell", 544},
    {"krcmd", 544},
    {"kerberos-adm", 749},
    {"webster", 765},
    {"ingreslock", 1524},
    {"prospero-np", 1525},
    {"datametrics", 1645},
    {"sa-msg-port", 1646},
    {"radius", 1812},
    {"radacct", 1813},
    {"cvspserver", 2401},
    {"venus", 2430},
    {"venus-se", 2431},
    {"codasrv", 2432},
    {"codasrv-se", 2433},
    {"mysql", 3306},
    {"rfe", 5002},
    {"cfengine", 5308},
    {"bbs", 7000},
    {"kerberos4", 750},
    {"kerberos_master", 751},
    {"passwd_server", 752},
    {"krb_prop", 754},
    {"krbupdate", 760},
    {"kpasswd", 761},
    {"kpop", 1109},
    {"knetd", 2053},
    {"zephyr-srv", 2102},
    {"zephyr-clt", 2103},
    {"zephyr-hm", 2104},
    {"eklogin", 2105},
    {"supfilesrv", 871},
    {"supfiledbg", 1127},
    {"rtmp", 1},
    {"nbp", 2},
    {"echo", 4},
    {"zip", 6},
    {"mailq", 174},
    {"ssmtp", 465},
    {"gdomap", 538},
    {"snews", 563},
    {"ssl-ldap", 636},
    {"omirr", 808},
    {"rsync", 873},
    {"simap", 993},
    {"spop3", 995},
    {"socks", 1080},
    {"rmtcfg", 1236},
    {"xtel", 1313},
    {"support", 1529},
    {"cfinger", 2003},
    {"ninstall", 2150},
    {"afbackup", 2988},
    {"icp", 3130},
    {"postgres", 5432},
    {"fax", 4557},
    {"hylafax", 4559},
    {"noclog", 5354},
    {"hostmon", 5355},
    {"ircd", 6667},
    {"webcache", 8080},
    {"tproxy", 8081},
    {"mandelspawn", 9359},
    {"amanda", 10080},
    {"kamanda", 10081},
    {"amandaidx", 10082},
    {"amidxtape", 10083},
    {"isdnlog", 20011},
    {"vboxd", 20012},
    {"binkp", 24554},
    {"asp", 27374},
    {"tfido", 60177},
    {"fido", 60179},
    {"linuxconf", 98},
    {"swat", 901},
};

// A port text that reads as a number: an optional sign, digits with an optional fraction.
bool ParseNumber(std::string_view text, double& r_number) {
    // An empty text is no number, and neither is one longer than 64 characters. The caller then
    // tries it as a service name.
    if (text.empty() || text.size() > 64) return false;
    // strtod needs a terminating zero, which a string_view does not promise.
    std::string copy(text);
    char* end = nullptr;
    double number = std::strtod(copy.c_str(), &end);
    // The whole text must be used up, so "80x" is refused. strtod skips leading blanks by itself,
    // hence the separate search for them.
    if (end != copy.c_str() + copy.size() || copy.find_first_of(" \t\n") != std::string::npos ||
        !std::isfinite(number))
        return false;
    r_number = number;
    return true;
}

// The IPv4 addresses of getaddrinfo, in its order.
bool LookUp(const std::string& host, std::vector<in_addr>& r_addresses) {
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Asking for one socket type keeps getaddrinfo from listing the same address once for each
    // type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr)
            r_addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
    freeaddrinfo(found);
    // Success promises at least one address, which lets XoHostResolveToSockaddr take the first
    // without checking.
    return !r_addresses.empty();
}

// Does nothing: pushing it serves only to end the wait in RunWaiting.
void WakeOnly(void*, bool) {}

// Runs the work on a thread of its own and waits for it in the engine's wait loop, without
// dispatching: timers and notifications go on; an interrupt gives up the wait (the thread then
// ends on its own). False when it could not start or the wait was given up.
bool RunWaiting(std::function<void()> work, double limit = 0) {
    // Owned jointly by the waiting caller and the thread, so it outlives whichever of them ends
    // first.
    struct State {
        std::atomic<bool> done{false};
        std::function<void()> work;
    };
    std::shared_ptr<State> state;
    try {
        // Both the allocation and the start of the thread can throw, and either counts as not
        // started.
        state = std::make_shared<State>();
        state->work = std::move(work);
        std::thread([state] {
            state->work();
            // Pairs with the acquiring loads below: once the caller sees true, it also sees
            // everything the work has written.
            state->done.store(true, std::memory_order_release);
            // A notification ends the waiting turn at once.
            if (!XoNotifyPush(WakeOnly, nullptr, false, false, false)) XoNotifyWake();
        }).detach();
    } catch (...) {
        return false;
    }
    // A limit of 0 or less means no deadline, marked by an end of 0.
    const double end = limit > 0 ? XoSystemGetCurrentTime() + limit : 0;
    while (!state->done.load(std::memory_order_acquire)) {
        if (end > 0 && XoSystemGetCurrentTime() > end) return false;
        // Without a screen the wait goes in steps of a millisecond; with one it follows the socket
        // timeout.
        double slice = Xoscreen != nullptr ? XoNetworkSocketTimeoutSeconds() : 0.001;
        // Shortens the step to the time that is left, but not below a millisecond. With 0.2
        // seconds left and a step of 10, it waits 0.2.
        if (end > 0) slice = std::fmin(slice, std::fmax(0.001, end - XoSystemGetCurrentTime()));
        // The second look at done lets finished work count as a success even when the interrupt
        // arrives in the same turn.
        if (XoScreenWaitFor(slice, false, true) && !state->done.load(std::memory_order_acquire)) return false;
    }
    return true;
}

// The asynchronous lookups whose answer has not reached the main thread yet.
uint32_t s_pending_lookups = 0;

// One lookup on its way. The caller fills it, the worker adds the result, and the main thread
// frees it in AsyncLookupDone.
struct AsyncLookup {
    std::string host;
    bool success = false;
    std::vector<in_addr> addresses;
    // Called without a check, so it must not be null; cancel may be.
    XoResolveCompletion completion = nullptr;
    void (*cancel)(void*) = nullptr;
    void* context = nullptr;
};

void AsyncLookupDone(void* record, bool cancelled) {
    // Takes ownership, so the record is freed on both ways out, after its callback has returned.
    std::unique_ptr<AsyncLookup> lookup(static_cast<AsyncLookup*>(record));
    // Counted down before the callbacks, so one that asks XoResolvePendingCount no longer finds
    // its own lookup in the number.
    if (s_pending_lookups > 0) s_pending_lookups--;
    if (cancelled) {
        if (lookup->cancel != nullptr) lookup->cancel(lookup->context);
        return;
    }
    // Also called when the lookup failed, then with false and no addresses.
    lookup->completion(lookup->context, lookup->success, lookup->addresses);
}

} // namespace

// The comparison is exact, so "http" gives 80 and "HTTP" is not found. r_port keeps its value when
// there is no match.
bool XoServiceNameLookup(std::string_view name, uint16_t& r_port) {
    for (const ServiceRow& row : kServiceNames)
        if (name == row.name) {
            r_port = row.port;
            return true;
        }
    return false;
}

// Counts rows, not different names, so both rows of "echo" are included.
uint32_t XoServiceNameTableCount() {
    return static_cast<uint32_t>(std::size(kServiceNames));
}

// Splits at the first colon and reads the rest as a number or else as a service name: "host:8080"
// gives 8080 and "host:http" gives 80. "host:" is refused, since an empty port is neither. The
// results are written only on success, and without a colon r_port is left as it was, so callers
// must look at r_has_port.
bool XoHostPortParse(std::string_view text, std::string& r_host, uint16_t& r_port, bool& r_has_port) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        r_host.assign(text);
        r_has_port = false;
        return true;
    }
    std::string_view port_text = text.substr(colon + 1);
    double number = 0;
    uint16_t port = 0;
    if (ParseNumber(port_text, number)) {
        // Negative numbers wrap as unsigned 32-bit values, so they fail as too large.
        if (number != std::floor(number) || number < 0 || number > 65535) {
            XoResultSetCString("not a valid port");
            return false;
        }
        port = static_cast<uint16_t>(number);
    } else if (!XoServiceNameLookup(port_text, port)) {
        XoResultSetCString("not a valid port");
        return false;
    }
    r_host.assign(text.substr(0, colon));
    r_port = port;
    r_has_port = true;
    return true;
}

// Cuts at the bar first and then at the colon, so "host:80|main" gives "host". Where a mark is
// missing, find answers npos and substr keeps the whole text.
std::string XoSocketNameHost(std::string_view name) {
    name = name.substr(0, name.find('|'));
    return std::string(name.substr(0, name.find(':')));
}

bool XoSocketAddressResolveSync(std::string_view name, sockaddr_in& r_address) {
    std::string host;
    uint16_t port = 80;
    bool has_port = false;
    // The suffix has to go first, or "80|main" would be taken as the port and refused.
    if (!XoHostPortParse(name.substr(0, name.find('|')), host, port, has_port)) return false;
    if (!has_port) port = 80;
    return XoHostResolveToSockaddr(host, port, r_address);
}

// Uses the first address found. r_address is written only on success.
bool XoHostResolveToSockaddr(const std::string& host, uint16_t port, sockaddr_in& r_address) {
    if (host.empty()) return false;
    std::vector<in_addr> addresses;
    if (!XoResolveHostNameSync(host, addresses)) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Socket addresses hold the port in network byte order.
    address.sin_port = htons(port);
    address.sin_addr = addresses.front();
    r_address = address;
    return true;
}

// When this answers false, neither callback is called and the context stays with the caller. After
// true, the record belongs to the worker and then to the queue, so it must not be touched here
// again.
bool XoResolveHostNameAsync(const std::string& host, XoResolveCompletion completion, void (*cancel)(void*),
                            void* context) {
    auto* lookup = new (std::nothrow) AsyncLookup();
    if (lookup == nullptr) return false;
    try {
        lookup->host = host;
        lookup->completion = completion;
        lookup->cancel = cancel;
        lookup->context = context;
        std::thread([lookup] {
            lookup->success = LookUp(lookup->host, lookup->addresses);
            // The answer runs on the main thread; a queue that has ended drops it.
            if (!XoNotifyPush(AsyncLookupDone, lookup, false, false, true)) delete lookup;
        }).detach();
    } catch (...) {
        // Reached when copying the host or starting the thread threw, so no worker holds the
        // record.
        delete lookup;
        return false;
    }
    // The worker leaves this counter alone; only the main thread's AsyncLookupDone takes the
    // lookup off again.
    s_pending_lookups++;
    return true;
}

uint32_t XoResolvePendingCount() {
    return s_pending_lookups;
}

bool XoResolveHostNameSync(const std::string& host, std::vector<in_addr>& r_addresses, double limit_seconds) {
    // A dotted address names itself: no thread is needed.
    in_addr numeric{};
    if (XoAddressParseNumeric(host, numeric)) {
        // Replaces whatever the caller's list held, as the copy at the end does.
        r_addresses.assign(1, numeric);
        return true;
    }
    // Shared with the worker, which may still write here after an interrupt or the time limit has
    // made this function return.
    auto found = std::make_shared<std::vector<in_addr>>();
    auto success = std::make_shared<bool>(false);
    // The host is captured by value for the same reason: the caller's string may be gone before
    // the lookup ends.
    if (!RunWaiting([host, found, success] { *success = LookUp(host, *found); }, limit_seconds) || !*success)
        return false;
    r_addresses = *found;
    return true;
}

// Waits without a time limit, so only an interrupt ends it early. r_name is written only on
// success.
bool XoResolveAddressSync(const sockaddr_in& address, std::string& r_name) {
    auto name = std::make_shared<std::string>();
    auto success = std::make_shared<bool>(false);
    bool ran = RunWaiting([address, name, success] {
        // With no flags set, getnameinfo answers the dotted number for an address that has no
        // name.
        char buffer[64] = {};
        *success = getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, buffer,
                               sizeof buffer, nullptr, 0, 0) == 0;
        if (*success) *name = buffer;
    });
    if (!ran || !*success) return false;
    r_name = *name;
    return true;
}

std::string XoAddressToString(const in_addr& address) {
    // Room for the longest dotted address, 15 characters, and its terminating zero.
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, dotted, sizeof dotted);
    return dotted;
}

std::string XoAddressWithPortToString(const sockaddr_in& address) {
    return XoAddressToString(address.sin_addr) + ":" + std::to_string(ntohs(address.sin_port));
}

// Accepts only four decimal parts. A short form such as "127.1" is refused here, and
// XoResolveHostNameSync then passes it on to getaddrinfo.
bool XoAddressParseNumeric(const std::string& text, in_addr& r_address) {
    return inet_pton(AF_INET, text.c_str(), &r_address) == 1;
}

// The "networkInterfaces" global property: the IPv4 addresses of the machine's network adapters,
// one a line, in the order the system lists its interfaces (the loopback interface, which is
// no adapter, left out).
#include "exec/stored_properties.h"

#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

void XoNetworkGetNetworkInterfaces(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        // No list: no addresses.
        r_value = text.take();
        return;
    }
    bool made = true;
    for (ifaddrs* entry = interfaces; made && entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        char address[INET_ADDRSTRLEN] = {};
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &ipv4->sin_addr, address, sizeof address) == nullptr) continue;
        made = XoStringAppendFormat(text.get(), XoStringIsEmpty(text.get()) ? "%s" : "\n%s", address);
    }
    freeifaddrs(interfaces);
    if (!made) {
        context.status = kXoExecStatusError;
        return;
    }
    r_value = text.take();
}

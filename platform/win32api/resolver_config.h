// The resolver configuration (/etc/resolv.conf): the stand-in for the DNS server list of the
// network adapters.
#pragma once

#include <string>
#include <string_view>

// The servers of the text's "nameserver" lines, one per line: the word after the key and its
// blanks, up to a blank, CR, "#" or ";" (a line with no word there names none).
std::string XoWin32ResolverNameServers(std::string_view text);

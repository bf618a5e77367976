// Shortcuts as freedesktop desktop entries: a file target becomes Type=Application with an Exec
// line (and its folder as Path), a folder target Type=Link with a file URL.
#pragma once

#include <string>

// The entry's file name: a trailing ".lnk" becomes ".desktop".
std::string XoWin32ShellLinkFileName(const std::string& alias);
// Writes the entry for the target (host paths) at the alias, replacing a file there.
bool XoWin32CreateShellLink(const std::string& target, const std::string& alias);
// The target named by an entry's text: the program of an Exec line (the first argument, its
// quoting undone) or a file URL's path. False for anything else.
bool XoWin32ParseShellLink(const std::string& text, std::string& r_target);
// The target of an entry written as above (the program of an Exec line, or a file URL's path).
bool XoWin32ResolveShellLink(const std::string& alias, std::string& r_target);

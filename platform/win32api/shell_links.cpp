// Desktop entries. An Exec argument is quoted as the desktop entry format asks (double quotes,
// with '"', '`', '$' and '\' escaped by a backslash, '%' doubled), and then escaped again as a
// string value of the key file (each '\' doubled). URLs are percent-encoded.
#include "platform/win32api/shell_links.h"

#include "foundation/io/confined_writes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Turns a target path into the text of a desktop entry and back again. Creation picks the entry
// type by asking the file system whether the target is a folder, encodes the path for that type
// and writes the file in one go. Resolving maps the alias to the same file name, reads the file
// and hands its text to the parser, which picks the decoder by the Type line. Each encoder has its
// decoder here, so a change to one side needs the same change to the other.
std::string QuoteExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    // This second pass also doubles the backslashes the first one added: "$" ends up as two
    // backslashes and "$", and a single backslash as four.
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

// Undoes QuoteExecArgument for the first argument of an Exec value.
bool FirstExecArgument(const std::string& value, std::string& r_argument) {
    // The key file layer comes off first, the reverse of the order in which it was put on. A
    // backslash at the very end has nothing to escape and stays.
    std::string unescaped;
    for (size_t i = 0; i < value.size(); i++) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
            continue;
        }
        unescaped += value[i];
    }
    std::string argument;
    size_t i = 0;
    if (!unescaped.empty() && unescaped[0] == '"') {
        for (i = 1; i < unescaped.size() && unescaped[i] != '"'; i++) {
            if (unescaped[i] == '\\' && i + 1 < unescaped.size()) i++;
            argument += unescaped[i];
            // The first "%" is already appended, so skipping its twin turns "100%%" into "100%"; a
            // single "%" is kept.
            if (unescaped[i] == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') i++;
        }
        // The loop ran out of text before a closing quote, so the value is rejected.
        if (i >= unescaped.size()) return false;
    } else {
        // Without an opening quote the argument ends at the first space: "prog %f" gives "prog".
        for (; i < unescaped.size() && unescaped[i] != ' '; i++)
            argument += unescaped[i];
    }
    if (argument.empty()) return false;
    r_argument = argument;
    return true;
}

std::string FileURL(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // The bytes are taken as unsigned so that those above 127 shift to a table index from 0 to 15.
    // A space (0x20) becomes "%20", and a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

// Returns -1 for a character that is no hex digit, since 0 is a valid digit value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool PathOfFileURL(const std::string& url, std::string& r_path) {
    if (url.compare(0, 7, "file://") != 0) return false;
    std::string path;
    for (size_t i = 7; i < url.size(); i++) {
        // Both digits must lie inside the text. A "%" without two hex digits after it is copied as
        // it stands.
        int high = i + 2 < url.size() ? HexValue(url[i + 1]) : -1;
        int low = i + 2 < url.size() ? HexValue(url[i + 2]) : -1;
        if (url[i] == '%' && high >= 0 && low >= 0) {
            path += char(high * 16 + low);
            i += 2;
        } else {
            path += url[i];
        }
    }
    if (path.empty() || path[0] != '/') return false;
    r_path = path;
    return true;
}

// A key file value holds no line break.
std::string OneLine(const std::string& text) {
    // A break inside a value would start a new line, which a reader could take for another key.
    // Each break character becomes one space, so CR LF gives two.
    std::string line;
    for (char c : text)
        line += c == '\n' || c == '\r' ? ' ' : c;
    return line;
}

} // namespace

std::string XoWin32ShellLinkFileName(const std::string& alias) {
    // The match is case-sensitive, and any other name comes back unchanged.
    if (alias.size() >= 4 && alias.compare(alias.size() - 4, 4, ".lnk") == 0)
        return alias.substr(0, alias.size() - 4) + ".desktop";
    return alias;
}

bool XoWin32CreateShellLink(const std::string& target, const std::string& alias) {
    if (target.empty() || alias.empty()) return false;
    std::string file = XoWin32ShellLinkFileName(alias);
    // With no "/" in the name, rfind gives npos, and adding 1 wraps to 0, so the whole name is
    // taken.
    std::string name = file.substr(file.rfind('/') + 1);
    // A file called just ".desktop" keeps its name, because cutting the suffix would leave Name
    // empty.
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0) name.resize(name.size() - 8);
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder. A target that cannot
    // be examined is treated as a program.
    bool folder = stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode);

    std::ostringstream entry;
    entry << "[Desktop Entry]\n";
    if (folder) {
        entry << "Type=Link\n"
              << "Name=" << OneLine(name) << "\n"
              << "URL=" << FileURL(target) << "\n";
    } else {
        entry << "Type=Application\n"
              << "Name=" << OneLine(name) << "\n"
              << "Exec=" << OneLine(QuoteExecArgument(target)) << "\n";
        size_t slash = target.rfind('/');
        // "/opt/app/run" gives the Path "/opt/app"; "/run" or a bare name gets no Path line.
        if (slash != std::string::npos && slash > 0)
            entry << "Path=" << OneLine(target.substr(0, slash)) << "\n";
    }
    // Never half an entry, nor a temporary left beside it when the process is killed.
    std::string text = entry.str();
    return XoSWriteWholeFile(file, text.data(), text.size(), 0644) == 0;
}

bool XoWin32ResolveShellLink(const std::string& alias, std::string& r_target) {
    std::ifstream entry(XoWin32ShellLinkFileName(alias), std::ios::binary);
    if (!entry) return false;
    std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
    return XoWin32ParseShellLink(text, r_target);
}

bool XoWin32ParseShellLink(const std::string& text, std::string& r_target) {
    std::istringstream entry(text);
    std::string line;
    bool in_entry = false;
    std::string type;
    std::string exec;
    std::string url;
    while (std::getline(entry, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Keys count only below this exact header, so an Exec line in another group cannot
            // replace the main one. If a key repeats within the group, the last one wins.
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        if (!in_entry) continue;
        if (line.compare(0, 5, "Type=") == 0) type = line.substr(5);
        if (line.compare(0, 5, "Exec=") == 0) exec = line.substr(5);
        if (line.compare(0, 4, "URL=") == 0) url = line.substr(4);
    }
    // Type decides which key is read, whatever order the lines came in. A missing key leaves an
    // empty string, which both decoders reject.
    if (type == "Link") return PathOfFileURL(url, r_target);
    if (type == "Application") return FirstExecArgument(exec, r_target);
    return false;
}

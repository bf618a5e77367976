// Special folders from the XDG base and user folders, and private temporary files.
#include "platform/win32api/special_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace {

std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool Home(std::string& r_home) {
    std::string home = Environment("HOME");
    if (home.empty() || home[0] != '/') return false;
    r_home = WithoutTrailingSlash(home);
    return true;
}

// An XDG base folder: the variable when it names an absolute folder, else the default below
// the home folder.
bool BaseFolder(const char* variable, const char* below_home, std::string& r_folder) {
    std::string value = Environment(variable);
    if (!value.empty() && value[0] == '/') {
        r_folder = WithoutTrailingSlash(value);
        return true;
    }
    std::string home;
    if (!Home(home)) return false;
    r_folder = home + below_home;
    return true;
}

// The value of a user-dirs.dirs line KEY="VALUE" with its shell escapes undone (\", \\, \$ and
// \` stand for the character; a quote or a lone backslash elsewhere makes the line no value),
// and whether it begins with the home folder ("$HOME" alone or before a "/", not escaped). The
// line may end with CR LF.
bool UserDirsValue(std::string line, const std::string& key, std::string& r_value, bool& r_from_home) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string prefix = key + "=\"";
    if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
        return false;
    std::string value;
    for (size_t i = prefix.size(); i + 1 < line.size(); i++) {
        char c = line[i];
        if (c == '"') return false;
        if (c == '\\') {
            if (i + 2 >= line.size() || std::string("\"\\$`").find(line[i + 1]) == std::string::npos)
                return false;
            c = line[++i];
        }
        value.push_back(c);
    }
    r_from_home = line.compare(prefix.size(), 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/');
    r_value = value;
    return true;
}

// A user folder from user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop": "$HOME" alone or before a
// "/", or an absolute path), else the default name below the home folder.
bool UserFolder(const char* key, const char* fallback, std::string& r_folder) {
    std::string home;
    if (!Home(home)) return false;
    std::string config;
    if (BaseFolder("XDG_CONFIG_HOME", "/.config", config)) {
        std::ifstream dirs(config + "/user-dirs.dirs");
        std::string line;
        while (std::getline(dirs, line)) {
            std::string value;
            bool from_home = false;
            if (!UserDirsValue(line, key, value, from_home) || value.find('\0') != std::string::npos)
                continue;
            if (from_home)
                value = home + value.substr(5);
            else if (value.empty() || value[0] != '/')
                continue;
            r_folder = WithoutTrailingSlash(value);
            return true;
        }
    }
    r_folder = home + "/" + fallback;
    return true;
}

} // namespace

std::string XoWin32SystemRoot() {
    std::string root = Environment("TARVISH_SYSTEM_ROOT");
    if (root.empty() || root[0] != '/') return std::string();
    root = WithoutTrailingSlash(root);
    return root == "/" ? std::string() : root;
}

std::string XoWin32TemporaryFolder() {
    std::string folder = Environment("TMPDIR");
    if (folder.empty() || folder[0] != '/') folder = "/tmp";
    return WithoutTrailingSlash(folder);
}

bool XoWin32GetSpecialFolder(uint32_t number, std::string& r_folder) {
    std::string data;
    switch (number) {
    case kXoFolderDesktop:
        return UserFolder("XDG_DESKTOP_DIR", "Desktop", r_folder);
    case kXoFolderDocuments:
        return UserFolder("XDG_DOCUMENTS_DIR", "Documents", r_folder);
    case kXoFolderPrograms:
    case kXoFolderStartMenu:
        if (!BaseFolder("XDG_DATA_HOME", "/.local/share", data)) return false;
        r_folder = data + "/applications";
        return true;
    case kXoFolderFonts:
        if (!BaseFolder("XDG_DATA_HOME", "/.local/share", data)) return false;
        r_folder = data + "/fonts";
        return true;
    case kXoFolderApplicationData:
    case kXoFolderLocalApplicationData:
        return BaseFolder("XDG_DATA_HOME", "/.local/share", r_folder);
    case kXoFolderCommonPrograms:
    case kXoFolderCommonDesktop:
        r_folder = XoWin32SystemRoot() + "/usr/share/applications";
        return true;
    case kXoFolderCommonApplicationData:
        r_folder = XoWin32SystemRoot() + "/var/lib";
        return true;
    case kXoFolderProgramFiles:
        r_folder = XoWin32SystemRoot() + "/opt";
        return true;
    case kXoFolderSystem:
        r_folder = "/usr/lib";
        return true;
    case kXoFolderHome:
        return Home(r_folder);
    default:
        return false;
    }
}

namespace {

// The process's private temporary folder, made at the first temporary file.
std::mutex g_temporary_lock;
std::string g_temporary_folder;

} // namespace

bool XoWin32CreateTemporaryFile(std::string& r_path) {
    std::lock_guard<std::mutex> hold(g_temporary_lock);
    std::string& folder = g_temporary_folder;
    struct stat info {};
    // The private folder is made again if someone removed it.
    if (folder.empty() || lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::string pattern = XoWin32TemporaryFolder() + "/tarvish-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return false;
        folder = pattern;
    }
    std::string name = folder + "/tmpXXXXXX";
    int descriptor = mkstemp(name.data());
    if (descriptor < 0) return false;
    close(descriptor);
    r_path = name;
    return true;
}

void XoWin32RemoveTemporaryFolder() {
    std::lock_guard<std::mutex> hold(g_temporary_lock);
    // Only an empty folder goes: the files in it are the scripts' to keep or delete.
    if (!g_temporary_folder.empty() && rmdir(g_temporary_folder.c_str()) == 0) g_temporary_folder.clear();
}

// Replacement files over mkstemp and rename; the delete test over lstat and access; the create
// test over an unnamed file (O_TMPFILE).
#include "platform/win32api/file_replacement.h"

#include "foundation/io/confined_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t CurrentUmask() {
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

} // namespace

bool XoWin32CreateReplacementFile(const std::string& target, int& r_descriptor, std::string& r_path) {
    size_t slash = target.find_last_of('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return false;
    std::string folder = FolderOf(target);
    std::string pattern = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
    int descriptor = XoSCreateUniqueFile(pattern);
    if (descriptor < 0) return false;
    r_descriptor = descriptor;
    r_path = pattern;
    return true;
}

bool XoWin32CommitReplacementFile(int descriptor, const std::string& path, const std::string& target) {
    struct stat info;
    // A confined target that is a link takes the new file's mode (the rename replaces the link).
    mode_t mode = XoSStatForWriting(target, info) == 0 && S_ISREG(info.st_mode) ? (info.st_mode & 07777)
                                                                                : (0666 & ~CurrentUmask());
    return fchmod(descriptor, mode) == 0 && XoSRenamePath(path, target, true) == 0;
}

bool XoWin32CanDeleteFile(const std::string& path) {
    struct stat info;
    if (path.empty() || lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    std::string folder = FolderOf(path);
    struct stat folder_info;
    if (access(folder.c_str(), W_OK | X_OK) != 0 || stat(folder.c_str(), &folder_info) != 0) return false;
    // In a sticky folder only the owners of the file or the folder (or root) may remove it.
    uid_t user = geteuid();
    if ((folder_info.st_mode & S_ISVTX) != 0 && user != 0 && info.st_uid != user &&
        folder_info.st_uid != user)
        return false;
    return true;
}

bool XoWin32CanCreateIn(const std::string& folder) {
    struct stat info;
    if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // An unnamed file needs what a new entry needs (write and search rights on the folder, a
    // writable file system, an inode), costs no folder block and leaves no name behind.
    int descriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        close(descriptor);
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    std::string probe = (folder.back() == '/' ? folder : folder + "/") + ".tvprobe.XXXXXX";
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) return false;
    rmdir(name.data());
    return true;
}

bool XoWin32JoinBelowFolder(const std::string& folder, const std::string& relative, std::string& r_target) {
    if (folder.empty() || relative.empty() || relative[0] == '/') return false;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        parts.push_back(part);
        start = end + 1;
    }
    std::string base = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    std::string parent = base;
    for (size_t i = 0; i + 1 < parts.size(); i++)
        parent += "/" + parts[i];
    // The target's folder as the last walk found it: while its path still leads to that same
    // folder (and no link ends it), the levels above it are not walked again. An extraction
    // writes many files into each folder.
    thread_local std::string checked;
    thread_local dev_t checked_device = 0;
    thread_local ino_t checked_inode = 0;
    struct stat info;
    bool known = parent == checked && lstat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                 info.st_dev == checked_device && info.st_ino == checked_inode;
    if (!known) {
        checked.clear();
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
        std::string path = base;
        for (size_t i = 0; i + 1 < parts.size(); i++) {
            path += "/" + parts[i];
            if (lstat(path.c_str(), &info) != 0) {
                if (errno != ENOENT || XoSMakeFolder(path, 0777) != 0) return false;
                if (lstat(path.c_str(), &info) != 0) return false;
            }
            if (!S_ISDIR(info.st_mode)) return false;
        }
        checked = parent;
        checked_device = info.st_dev;
        checked_inode = info.st_ino;
    }
    std::string path = parent + "/" + parts.back();
    // The last name may not be a folder or a link either: the rename would land through it.
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
    r_target = path;
    return true;
}

// Confined writes over openat(2) and its family: the walk from the anchor's descriptor opens
// every folder with O_NOFOLLOW, so a link planted anywhere below the anchor stops the write.
#include "foundation/io/confined_writes.h"
#include "foundation/io/system_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Confinement {
    std::string folder;
    // The deepest level of the folder that existed when it was confined: it and the levels
    // above it were there before and are trusted; everything below it is walked.
    std::string anchor;
};

std::mutex g_lock;
std::vector<Confinement> g_confinements;

// A folder's descriptor, closed when its last holder lets it go: the walk's cache and the paths
// acting in the folder share it, so a folder forgotten while a path acts in it stays open until
// that path is done (no descriptor number is ever reused under a holder).
struct FolderDescriptor {
    int descriptor;
    explicit FolderDescriptor(int opened) : descriptor(opened) {}
    ~FolderDescriptor() { close(descriptor); }
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;
};

// The folders of the last confined paths walked, kept for the next paths in the same folders
// (an install writes many files into each of its folders, and its record into the install
// folder between them). Forgotten when this process removes or renames a folder through these
// calls; a folder that was removed shows as unlinked.
struct WalkedFolder {
    std::string path;
    std::shared_ptr<const FolderDescriptor> folder;
};
constexpr size_t kWalkedFolders = 64;
WalkedFolder g_walked[kWalkedFolders];
size_t g_walked_next = 0;

void ForgetWalkedFolder() {
    std::lock_guard<std::mutex> hold(g_lock);
    for (WalkedFolder& walked : g_walked) {
        walked.folder.reset();
        walked.path.clear();
    }
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The path is the folder or lies inside it.
bool AtOrInside(const std::string& path, const std::string& folder) {
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// Opens the deepest existing level of the path (by name: the levels at and above an anchor are
// trusted) and answers its descriptor, or -1; r_level is that level.
int OpenDeepestLevel(const std::string& path, std::string& r_level) {
    r_level = path;
    for (;;) {
        int descriptor = open(r_level.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0) return descriptor;
        if ((errno != ENOENT && errno != ENOTDIR) || r_level == "/") return -1;
        r_level = ParentOf(r_level);
    }
}

} // namespace

bool XoSConfineWrites(const std::string& folder) {
    std::string path = WithoutTrailingSlash(folder);
    if (path.empty() || path[0] != '/') {
        errno = EINVAL;
        return false;
    }
    for (size_t at = 0; (at = path.find('/', at)) != std::string::npos; at++) {
        std::string level = path.substr(at + 1, path.find('/', at + 1) - at - 1);
        if (level == "." || level == "..") {
            errno = EINVAL;
            return false;
        }
    }
    std::string anchor;
    int descriptor = OpenDeepestLevel(path, anchor);
    if (descriptor < 0) return false;
    close(descriptor);
    ForgetWalkedFolder();
    std::lock_guard<std::mutex> hold(g_lock);
    g_confinements.push_back({path, anchor});
    return true;
}

void XoSEndConfinedWrites() {
    ForgetWalkedFolder();
    std::lock_guard<std::mutex> hold(g_lock);
    g_confinements.clear();
}

namespace {

// The anchor of the confined folder whose line the path lies on, strictly below the anchor (the
// deepest anchor when several are), or the empty string.
std::string AnchorOf(const std::string& target) {
    std::string anchor;
    std::lock_guard<std::mutex> hold(g_lock);
    for (const Confinement& confinement : g_confinements) {
        if (target == confinement.anchor || !AtOrInside(target, confinement.anchor)) continue;
        if (!AtOrInside(target, confinement.folder) && !AtOrInside(confinement.folder, target)) continue;
        if (confinement.anchor.size() > anchor.size()) anchor = confinement.anchor;
    }
    return anchor;
}

} // namespace

XoSConfinedPath::XoSConfinedPath(const std::string& path) {
    std::string target = WithoutTrailingSlash(path);
    std::string anchor = AnchorOf(target);
    if (anchor.empty()) {
        m_folder = AT_FDCWD;
        m_name = path;
        return;
    }
    m_confined = true;
    size_t slash = target.find_last_of('/');
    std::string parent = target.substr(0, slash);
    std::string last = target.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") {
        errno = EINVAL;
        return;
    }
    // The walk starts at the deepest folder walked before that holds the target (the install
    // folder, for the files of its many subfolders), else at the anchor, or at its deepest level
    // left when this process removed it (an uninstall before a reinstall does): the levels made
    // again are walked too.
    std::string start_level;
    int folder = -1;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // The target's own folder when it was walked (most targets), else the deepest one
        // walked on its way.
        const WalkedFolder* nearest = nullptr;
        for (const WalkedFolder& walked : g_walked) {
            if (walked.folder != nullptr && walked.path == parent) {
                nearest = &walked;
                break;
            }
        }
        if (nearest == nullptr) {
            for (const WalkedFolder& walked : g_walked) {
                if (walked.folder == nullptr) continue;
                if (!AtOrInside(parent, walked.path) || !AtOrInside(walked.path, anchor)) continue;
                if (nearest == nullptr || walked.path.size() > nearest->path.size()) nearest = &walked;
            }
        }
        struct stat info {};
        if (nearest != nullptr && fstat(nearest->folder->descriptor, &info) == 0 && info.st_nlink > 0) {
            if (nearest->path == parent) {
                m_hold = nearest->folder;
                m_folder = nearest->folder->descriptor;
                m_name = last;
                return;
            }
            folder = fcntl(nearest->folder->descriptor, F_DUPFD_CLOEXEC, 0);
            if (folder >= 0) start_level = nearest->path;
        }
    }
    if (folder < 0) folder = OpenDeepestLevel(anchor, start_level);
    if (folder < 0) return;
    std::vector<std::string> levels;
    size_t start = start_level == "/" ? 1 : start_level.size() + 1;
    while (start <= target.size()) {
        size_t end = target.find('/', start);
        if (end == std::string::npos) end = target.size();
        std::string level = target.substr(start, end - start);
        if (level == "." || level == "..") {
            close(folder);
            errno = EINVAL;
            return;
        }
        if (!level.empty()) levels.push_back(level);
        start = end + 1;
    }
    for (size_t i = 0; folder >= 0 && i + 1 < levels.size(); i++) {
        int next = openat(folder, levels[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int error = errno;
        close(folder);
        folder = next;
        errno = error;
    }
    if (folder < 0) return;
    auto shared = std::make_shared<const FolderDescriptor>(folder);
    m_hold = shared;
    m_folder = folder;
    m_name = levels.back();
    std::lock_guard<std::mutex> hold(g_lock);
    WalkedFolder* slot = &g_walked[g_walked_next];
    for (WalkedFolder& walked : g_walked)
        if (walked.path == parent) slot = &walked;
    if (slot == &g_walked[g_walked_next]) g_walked_next = (g_walked_next + 1) % kWalkedFolders;
    slot->folder = shared;
    slot->path = parent;
}

XoSConfinedPath::~XoSConfinedPath() = default;

int XoSOpenForWriting(const std::string& path, int flags, unsigned mode) {
    XoSSettlePendingWrites();
    XoSConfinedPath at(path);
    if (at.folder() == -1) return -1;
    return openat(at.folder(), at.name(), flags | (at.confined() ? O_NOFOLLOW : 0), mode_t(mode));
}

int XoSMakeFolder(const std::string& path, unsigned mode) {
    XoSConfinedPath at(path);
    if (at.folder() == -1) return -1;
    return mkdirat(at.folder(), at.name(), at.confined() ? 0755 : mode_t(mode));
}

int XoSRemoveFolder(const std::string& path) {
    XoSConfinedPath at(path);
    if (at.folder() == -1) return -1;
    int removed = unlinkat(at.folder(), at.name(), AT_REMOVEDIR);
    if (removed == 0 && at.confined()) ForgetWalkedFolder();
    return removed;
}

int XoSRemoveFile(const std::string& path) {
    XoSSettlePendingWrites();
    XoSConfinedPath at(path);
    if (at.folder() == -1) return -1;
    return unlinkat(at.folder(), at.name(), 0);
}

namespace {

int Rename(const XoSConfinedPath& source, const XoSConfinedPath& target, bool replace) {
    if (replace) return renameat(source.folder(), source.name(), target.folder(), target.name());
    if (renameat2(source.folder(), source.name(), target.folder(), target.name(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the atomic form: test first, then rename.
    struct stat info {};
    if (fstatat(target.folder(), target.name(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(source.folder(), source.name(), target.folder(), target.name());
}

} // namespace

int XoSRenamePath(const std::string& from, const std::string& to, bool replace) {
    XoSSettlePendingWrites();
    XoSConfinedPath source(from);
    XoSConfinedPath target(to);
    if (source.folder() == -1 || target.folder() == -1) return -1;
    // A folder moved takes the walked folders below it along.
    struct stat info {};
    bool folder =
        fstatat(source.folder(), source.name(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
    int renamed = Rename(source, target, replace);
    if (renamed == 0 && folder) ForgetWalkedFolder();
    return renamed;
}

int XoSChangeMode(const std::string& path, unsigned mode) {
    XoSConfinedPath at(path);
    if (at.folder() == -1) return -1;
    if (!at.confined()) return fchmodat(at.folder(), at.name(), mode_t(mode), 0);
    // The C library's no-follow form opens the name without following a link and changes the
    // mode of what it opened, so a link swapped in between is never followed.
    if (fchmodat(at.folder(), at.name(), mode_t(mode), AT_SYMLINK_NOFOLLOW) == 0) return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return -1;
    struct stat info {};
    if (fstatat(at.folder(), at.name(), &info, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (S_ISLNK(info.st_mode)) {
        errno = ELOOP;
        return -1;
    }
    // No such form here (no /proc): the folder was walked without links; change by name.
    return fchmodat(at.folder(), at.name(), mode_t(mode), 0);
}

int XoSStatForWriting(const std::string& path, struct stat& r_info) {
    XoSConfinedPath at(path);
    if (at.folder() == -1) return -1;
    return fstatat(at.folder(), at.name(), &r_info, at.confined() ? AT_SYMLINK_NOFOLLOW : 0);
}

namespace {

// The last six characters of the name replaced by random letters and digits.
bool RandomLetters(std::string& x_name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6];
    if (x_name.size() < 6 || getentropy(random, sizeof random) != 0) return false;
    for (size_t i = 0; i < 6; i++)
        x_name[x_name.size() - 6 + i] = kLetters[random[i] % (sizeof kLetters - 1)];
    return true;
}

} // namespace

int XoSCreateUniqueFile(std::string& r_path) {
    if (r_path.size() < 6 || r_path.compare(r_path.size() - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    if (!XoSIsConfined(r_path)) return mkostemp(r_path.data(), O_CLOEXEC);
    for (int attempt = 0; attempt < 100; attempt++) {
        if (!RandomLetters(r_path)) return -1;
        int descriptor = XoSOpenForWriting(r_path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    errno = EEXIST;
    return -1;
}

namespace {

bool WriteAll(int descriptor, const void* bytes, size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        ssize_t written = ::write(descriptor, next, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        size -= size_t(written);
    }
    return true;
}

// An unnamed file is given a name through its link in /proc/self/fd (AT_EMPTY_PATH needs a
// capability a worker may lack). That folder is kept open, so that naming a file walks no path
// to it; a child forked from this process opens its own.
std::atomic<int> g_descriptor_folder{-2};

void ForgetDescriptorFolder() {
    int folder = g_descriptor_folder.exchange(-2);
    if (folder >= 0) close(folder);
}

// This process's /proc/self/fd, or -1 when there is none.
int DescriptorFolder() {
    static const bool registered = pthread_atfork(nullptr, nullptr, ForgetDescriptorFolder) == 0;
    if (!registered) return -1;
    int folder = g_descriptor_folder.load();
    if (folder != -2) return folder;
    int opened = open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (g_descriptor_folder.compare_exchange_strong(folder, opened)) return opened;
    if (opened >= 0) close(opened);
    return folder;
}

bool CanNameUnnamedFiles() {
    return DescriptorFolder() >= 0;
}

// Links the unnamed file in under the name in the folder: linkat(2)'s answer.
int NameUnnamedFile(int file, int folder, const char* name) {
    char self[16];
    std::snprintf(self, sizeof self, "%d", file);
    return linkat(DescriptorFolder(), self, folder, name, AT_SYMLINK_FOLLOW);
}

// Links an unnamed file in under the name when nothing has it yet. 1 when linked, 0 when the
// caller must write through a temporary (the name exists, or no unnamed files here), -1 on failure.
int LinkUnnamedFile(const std::string& path, const void* bytes, size_t size, unsigned mode) {
    if (!CanNameUnnamedFiles()) return 0;
    XoSConfinedPath at(path);
    if (at.folder() == -1) return -1;
    struct stat existing {};
    if (fstatat(at.folder(), at.name(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return 0;
    std::string folder = ".";
    if (!at.confined()) {
        size_t slash = path.find_last_of('/');
        folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    }
    int descriptor = openat(at.folder(), folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? 0 : -1;
    int answer = -1;
    if (WriteAll(descriptor, bytes, size) && fchmod(descriptor, mode_t(mode)) == 0) {
        if (NameUnnamedFile(descriptor, at.folder(), at.name()) == 0)
            answer = 1;
        else if (errno == EEXIST || errno == ENOENT)
            answer = 0;
    }
    int saved = errno;
    if (close(descriptor) != 0 && answer == 1) {
        // The bytes may not have reached the disk: the file goes, so nothing half-written stays.
        saved = errno;
        XoSRemoveFile(path);
        answer = -1;
    }
    errno = saved;
    return answer;
}

} // namespace

int XoSWriteIntoSpecialFile(const std::string& path, const void* bytes, size_t size) {
    // In a confined folder anything planted at the name is replaced, never written through: a pipe
    // there could hold the writer forever.
    struct stat existing {};
    if (XoSIsConfined(path) || stat(path.c_str(), &existing) != 0 || S_ISREG(existing.st_mode) ||
        S_ISDIR(existing.st_mode))
        return 0;
    int descriptor = XoSOpenForWriting(path, O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    bool written = WriteAll(descriptor, bytes, size);
    int saved = errno;
    if (close(descriptor) != 0 && written) {
        written = false;
        saved = errno;
    }
    errno = saved;
    return written ? 1 : -2;
}

int XoSWriteWholeFile(const std::string& path, const void* bytes, size_t size, unsigned mode) {
    if (int special = XoSWriteIntoSpecialFile(path, bytes, size); special != 0) return special == 1 ? 0 : -1;
    int linked = LinkUnnamedFile(path, bytes, size, mode);
    if (linked != 0) return linked == 1 ? 0 : -1;
    std::string temporary = path + ".XXXXXX";
    int descriptor = XoSCreateUniqueFile(temporary);
    if (descriptor < 0) return -1;
    bool written = WriteAll(descriptor, bytes, size) && fchmod(descriptor, mode_t(mode)) == 0;
    int saved = written ? 0 : errno;
    if (close(descriptor) != 0 && written) {
        written = false;
        saved = errno;
    }
    if (written) {
        if (XoSRenamePath(temporary, path, true) == 0) return 0;
        saved = errno;
    }
    XoSRemoveFile(temporary);
    errno = saved;
    return -1;
}

bool XoSIsConfined(const std::string& path) {
    return !AnchorOf(WithoutTrailingSlash(path)).empty();
}

namespace {

// The folder of a path that is not confined, as open(2) takes it.
std::string FolderOfPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

XoSUnnamedFile::~XoSUnnamedFile() = default;

int XoSUnnamedFile::open(const std::string& path) {
    if (!CanNameUnnamedFiles()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    XoSSettlePendingWrites();
    m_path = WithoutTrailingSlash(path);
    m_at = std::make_unique<XoSConfinedPath>(m_path);
    if (m_at->folder() == -1) return -1;
    std::string folder = m_at->confined() ? std::string(".") : FolderOfPath(m_path);
    // Made with the mode any new file gets (0666 less the file-creation mask, or the folder's
    // default access list), so naming it needs no change of mode: nobody can open it by name
    // before it has one.
    m_file = openat(m_at->folder(), folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_file < 0 && (errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;
    return m_file;
}

bool XoSUnnamedFile::commit() {
    if (m_file < 0) return false;
    int file = m_file;
    bool done = NameUnnamedFile(file, m_at->folder(), m_at->name()) == 0;
    if (!done && errno == EEXIST) {
        // The name is taken: a unique temporary beside it, with the mode of the file it replaces
        // (a confined link is replaced, not followed), renamed over it.
        struct stat info {};
        int flags = m_at->confined() ? AT_SYMLINK_NOFOLLOW : 0;
        if (fstatat(m_at->folder(), m_at->name(), &info, flags) == 0 && S_ISREG(info.st_mode) &&
            fchmod(file, info.st_mode & 07777) != 0)
            return false;
        // ".<name>." and six letters, beside the target.
        size_t slash = m_path.find_last_of('/');
        std::string temporary;
        if (!m_at->confined() && slash != std::string::npos) temporary.assign(m_path, 0, slash + 1);
        temporary.push_back('.');
        temporary.append(m_path, slash == std::string::npos ? 0 : slash + 1, std::string::npos);
        temporary.push_back('.');
        temporary += "XXXXXX";
        for (int attempt = 0; attempt < 100 && !done; attempt++) {
            std::string name = temporary;
            if (!RandomLetters(name)) break;
            if (NameUnnamedFile(file, m_at->folder(), name.c_str()) != 0) {
                if (errno == EEXIST) continue;
                break;
            }
            m_temporary = m_at->confined() ? FolderOfPath(m_path) + "/" + name : name;
            done = renameat(m_at->folder(), name.c_str(), m_at->folder(), m_at->name()) == 0;
            if (!done) {
                int saved = errno;
                unlinkat(m_at->folder(), name.c_str(), 0);
                errno = saved;
                break;
            }
        }
    }
    return done;
}

// Named mutexes as flocks on lock files named by a hash of the mutex's name.
#include "platform/win32api/named_mutexes.h"

#include "platform/win32api/special_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

// Whether the folder is a directory this user owns that nobody else may enter.
bool IsPrivateFolder(const std::string& folder) {
    struct stat info;
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

// The folder the mutex's lock file lies in (empty when there is no safe one), and whether it is
// this process's fallback folder, to be removed at exit when nothing else is left in it.
struct LockPlace {
    std::string folder;
    bool fallback = false;
};

LockPlace LockFolder(bool global) {
    if (global) {
        // The system's own folder for lock files (sticky, writable by everyone); none is made.
        std::string folder = XoWin32SystemRoot() + "/run/lock";
        struct stat info;
        return {stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? folder : std::string()};
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) return {runtime};
    std::string folder = XoWin32TemporaryFolder() + "/tarvish-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolder(folder) ? LockPlace{folder, true} : LockPlace{};
}

// FNV-1a over the name: a stable file name for any text.
uint64_t NameHash(const std::string& name) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : name) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

struct Held {
    std::string path;
    int descriptor;
    // The per-user fallback folder, removed at exit when nothing else is left in it.
    std::string folder;
};

std::mutex g_held_lock;
// The mutexes this process holds, by name; each lock file stays open until the process ends.
std::map<std::string, Held> g_held;

// At exit each lock file is removed while it is still locked, then unlocked: a process that
// opened it meanwhile finds, once it has the lock, that its file is no longer the one named.
void ReleaseAll() {
    std::lock_guard<std::mutex> hold(g_held_lock);
    for (auto& [name, held] : g_held) {
        unlink(held.path.c_str());
        close(held.descriptor);
        if (!held.folder.empty()) rmdir(held.folder.c_str());
    }
    g_held.clear();
}

// Whether the open file is still the one at the path.
bool StillNamed(int descriptor, const std::string& path) {
    struct stat open_file, named;
    return fstat(descriptor, &open_file) == 0 && lstat(path.c_str(), &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

} // namespace

XoNamedMutexResult XoWin32TakeNamedMutex(const std::string& name) {
    std::lock_guard<std::mutex> hold(g_held_lock);
    if (g_held.count(name) != 0) return XoNamedMutexResult::kTaken;
    bool global = name.compare(0, 7, "Global\\") == 0;
    LockPlace place = LockFolder(global);
    if (place.folder.empty()) return XoNamedMutexResult::kFailed;
    char file[40];
    std::snprintf(file, sizeof file, "/mutex-%016llx.lock", static_cast<unsigned long long>(NameHash(name)));
    std::string path = place.folder + file;
    // A file its holder removed as it ended is made anew.
    for (int attempt = 0; attempt < 100; attempt++) {
        int descriptor = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor < 0) return XoNamedMutexResult::kFailed;
        if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            int error = errno;
            close(descriptor);
            return error == EWOULDBLOCK ? XoNamedMutexResult::kBusy : XoNamedMutexResult::kFailed;
        }
        if (!StillNamed(descriptor, path)) {
            close(descriptor);
            continue;
        }
        static bool registered = std::atexit(ReleaseAll) == 0;
        if (!registered) {
            close(descriptor);
            return XoNamedMutexResult::kFailed;
        }
        g_held[name] = Held{path, descriptor, place.fallback ? place.folder : std::string()};
        return XoNamedMutexResult::kTaken;
    }
    return XoNamedMutexResult::kFailed;
}

// Writes that follow no symbolic link inside the folders a process confines them to (the
// installer's worker confines its writes to the install folder and the shortcut folders, which
// another user may be able to plant links in). A confined folder is anchored at its deepest level
// that existed when it was confined (that level and those above it were there before, are
// trusted and are opened by name, following links). A write to a path below the anchor on the confined
// folder's line (a level on the way to the folder, the folder, or anything inside it) walks the path's
// folders from the anchor, each opened without following a link, and acts on the last name relative to its
// folder without following a link there either; folders it makes are 0755. Other paths take the plain calls.
// Host paths; the calls answer as the host calls do (-1 or false with errno set). The system
// layer's file calls and the platform layer's go through these.
#pragma once

#include <sys/stat.h>

#include <cstddef>

#include <memory>
#include <string>

// Confines the writes at and below the folder (an absolute host path without "." or ".." levels).
// False when no level of it can be opened.
bool XoSConfineWrites(const std::string& folder);
// Ends every confinement (tests).
void XoSEndConfinedWrites();

// A path's folder, opened by the walk from its anchor, and its last name.
class XoSConfinedPath {
  public:
    explicit XoSConfinedPath(const std::string& path);
    ~XoSConfinedPath();
    XoSConfinedPath(const XoSConfinedPath&) = delete;
    XoSConfinedPath& operator=(const XoSConfinedPath&) = delete;

    // Whether the path lies below a confined folder's anchor.
    bool confined() const { return m_confined; }
    // The folder to act in: AT_FDCWD for a path that is not confined, -1 when the walk met a link
    // or a missing folder (errno set).
    int folder() const { return m_folder; }
    // The last name, or the whole path when it is not confined.
    const char* name() const { return m_name.c_str(); }

  private:
    bool m_confined = false;
    int m_folder = -1;
    std::string m_name;
    // The walked folder's descriptor, shared with the walk's cache (closed by the last holder).
    std::shared_ptr<const void> m_hold;
};

// A new file written whole or not at all: the bytes go into an unnamed file in the path's folder
// (reached as the confined calls reach it), linked in under the name once written; a name taken
// meanwhile is replaced through a unique temporary beside it, renamed over it with its own mode.
// Where the file system has no unnamed files, open fails with EOPNOTSUPP and the caller takes
// another way. The descriptor is the caller's: closed without a commit, it leaves nothing behind
// (nor does a process killed before the commit).
class XoSUnnamedFile {
  public:
    XoSUnnamedFile() = default;
    ~XoSUnnamedFile();
    XoSUnnamedFile(const XoSUnnamedFile&) = delete;
    XoSUnnamedFile& operator=(const XoSUnnamedFile&) = delete;

    // Opens the unnamed file for writing, with the mode a new file gets (0666 less the
    // file-creation mask, or as the folder's default access list gives); its descriptor, or -1
    // (errno set).
    int open(const std::string& path);
    // Gives the file its name (a file it replaces keeps its own mode): false when it could not
    // be named.
    bool commit();
    // The temporary the commit renamed over a file in the way (a host path), or empty.
    const std::string& temporary() const { return m_temporary; }

  private:
    std::unique_ptr<XoSConfinedPath> m_at;
    std::string m_path;
    std::string m_temporary;
    int m_file = -1;
};

// open(2), with O_NOFOLLOW for a confined path.
int XoSOpenForWriting(const std::string& path, int flags, unsigned mode);
// mkdir(2): a confined folder is made 0755 (less the file-creation mask), others with the mode.
int XoSMakeFolder(const std::string& path, unsigned mode);
// rmdir(2) and unlink(2).
int XoSRemoveFolder(const std::string& path);
int XoSRemoveFile(const std::string& path);
// rename(2) over the target (replace) or refusing an existing target (EEXIST).
int XoSRenamePath(const std::string& from, const std::string& to, bool replace);
// chmod(2); a confined path that is a link is refused (ELOOP).
int XoSChangeMode(const std::string& path, unsigned mode);
// lstat(2) for a confined path, stat(2) for others.
int XoSStatForWriting(const std::string& path, struct stat& r_info);
// mkstemp(3) for a path ending in "XXXXXX" (replaced in place): mode 0600, O_CLOEXEC.
int XoSCreateUniqueFile(std::string& r_path);
// Writes the bytes into the device, pipe or socket that the path names (through links), unless
// the path is confined: moving a new file over such a target would put a regular file in its
// place, a "/dev/null" among them. 1 when written, 0 when the path names no such file (nothing
// done); with errno, -1 when it cannot be opened and -2 when the bytes cannot be written.
int XoSWriteIntoSpecialFile(const std::string& path, const void* bytes, size_t size);
// Writes a file whole under the name, with the mode. While nothing has the name, the bytes go
// into an unnamed file in its folder that is linked in under the name once written, so a process
// killed meanwhile leaves nothing behind; over an existing file (or where the file system has no
// unnamed files) into a unique temporary beside it that is renamed over it; a device, pipe or
// socket takes the bytes itself. 0, or -1 with errno.
int XoSWriteWholeFile(const std::string& path, const void* bytes, size_t size, unsigned mode);
// Whether writes to the path are confined.
bool XoSIsConfined(const std::string& path);

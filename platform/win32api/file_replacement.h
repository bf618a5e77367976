// Writing a file whole or not at all, the delete and create tests: a new temporary file beside the file
// it will replace (in the same folder, so that the rename is atomic), the rename over the
// target, and whether a file could be deleted by this user now. Host paths.
#pragma once

#include <string>

// Makes "<folder>/.<name>.XXXXXX" (unpredictable, mode 0600) for the target and answers its
// open descriptor and path.
bool XoWin32CreateReplacementFile(const std::string& target, int& r_descriptor, std::string& r_path);
// Gives the temporary file the target's mode (an existing target's, else 0666 less the umask)
// and renames it over the target. The descriptor stays the caller's. (No flush to disk: the
// rename keeps a failed write from replacing the target; crash safety is the file system's.)
bool XoWin32CommitReplacementFile(int descriptor, const std::string& path, const std::string& target);
// An existing file (not a folder) whose folder lets this user remove it.
bool XoWin32CanDeleteFile(const std::string& path);
// Whether this user can make an entry in the existing folder now: an unnamed file is made in it
// and dropped (nothing is left behind, even when the process is killed); where the file system
// has no unnamed files, a uniquely named folder is made and removed.
bool XoWin32CanCreateIn(const std::string& folder);
// Walks `relative` (components separated by "/", no "." or ".." and not absolute) below the
// folder, making the missing folders on the way; a component that is a symbolic link or not a
// folder refuses. Answers the target's host path. The levels are not walked again for the next
// target in the same folder while its path still leads to the folder the walk found.
bool XoWin32JoinBelowFolder(const std::string& folder, const std::string& relative, std::string& r_target);
